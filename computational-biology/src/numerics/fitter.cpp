/*
 * Fits three parameters to observations by least squares. fit_least_squares holds a current point
 * and its cost, has linearise build the normal equations there, damps their diagonal, solves them
 * and takes the step only if it is feasible and lowers the cost; unless an error stops it, it ends
 * in polish_fit, which repeats undamped steps. solve_normal_equations has two routes that must
 * stay in step, one on plain doubles and one on runtime values. Errors travel up through TRY, but
 * a Value error from the solver steers both loops instead of ending the fit.
 */
#include "numerics/fitter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "numerics/range.hpp"
#include "framework/function_value.hpp"
#include "framework/messages.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/containers.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tal/pymath.hpp"

namespace bio {

using tal::ErrorKind;
using tal::PyError;
using tal::py::Kind;
using tal::py::make_float;
using tal::py::make_int;
using tal::py::make_list;
using tal::py::PyValue;
using tal::py::ValueResult;
using tal::py::ValueVector;

namespace {

constexpr int k_parameters = 3;

PyValue idx(int64_t i) { return make_int(i); }

// container[i]; an index inside a list or tuple is read directly, as get_item would read it.
ValueResult item(const PyValue& container, int64_t i) {
    // Negative indexes and those past the end fall through to get_item, which decides what they
    // mean or which error they give.
    if (i >= 0 && (container.is(Kind::List) || container.is(Kind::Tuple))) {
        const ValueVector& items = container.is(Kind::List) ? container.as<tal::py::PyList>().items
                                                            : container.as<tal::py::PyTuple>().items;
        if (static_cast<size_t>(i) < items.size()) return items[static_cast<size_t>(i)];
    }
    return tal::py::get_item(container, idx(i));
}

ValueResult item2(const PyValue& matrix, int64_t i, int64_t j) {
    PyValue row = TRY(item(matrix, i));
    return item(row, j);
}

ValueResult call1(const PyValue& f, const PyValue& x) {
    PyValue args[] = {x};
    return tal::py::call_value(f, args);
}

ValueResult abs_of(const PyValue& x) { return tal::py::builtin_abs(x); }

ValueResult max2(const PyValue& a, const PyValue& b) {
    PyValue args[] = {a, b};
    return tal::py::min_max(args, true);
}

ValueResult max3(const PyValue& a, const PyValue& b, const PyValue& c) {
    PyValue args[] = {a, b, c};
    return tal::py::min_max(args, true);
}

// values, jacobian = model(p)
tal::PyResult<std::pair<PyValue, PyValue>> evaluate(const PyValue& model, const PyValue& p) {
    PyValue result = TRY(call1(model, p));
    ValueVector parts = TRY(tal::py::collect_items(result));
    if (parts.size() != 2) return PyError{ErrorKind::Value, std::string(msg::unpack)};
    return std::pair<PyValue, PyValue>{parts[0], parts[1]};
}

// The pairs of zip(a, b) in order.
tal::PyResult<ValueVector> zip_pairs(const PyValue& a, const PyValue& b) {
    PyValue args[] = {a, b};
    PyValue zipped = TRY(tal::py::builtin_zip(args));
    return tal::py::collect_items(zipped);
}

// The argument must be a tuple of at least two items, as zip yields; neither the kind nor the
// length is checked here.
tal::PyResult<std::pair<PyValue, PyValue>> pair_of(const PyValue& tuple) {
    const ValueVector& items = tuple.as<tal::py::PyTuple>().items;
    return std::pair<PyValue, PyValue>{items[0], items[1]};
}

// The items of two lists side by side, as zip(a, b) pairs them; none when either is no list.
struct ListPairs {
    const ValueVector* a = nullptr;
    const ValueVector* b = nullptr;
    // The shorter list sets the length, so surplus items of the longer one are ignored, just as
    // zip ignores them.
    size_t size() const { return std::min(a->size(), b->size()); }
};
std::optional<ListPairs> list_pairs(const PyValue& a, const PyValue& b) {
    if (!a.is(Kind::List) || !b.is(Kind::List)) return std::nullopt;
    return ListPairs{&a.as<tal::py::PyList>().items, &b.as<tal::py::PyList>().items};
}

// cost(q) = fsum((y_k - f_k) ** 2 for y_k, f_k in zip(y, values))
ValueResult cost_of(const PyValue& model, const PyValue& y, const PyValue& q) {
    auto [values, jacobian] = TRY(evaluate(model, q));
    ValueVector terms;
    auto term = [&](const PyValue& yk, const PyValue& fk) -> tal::PyResult<bool> {
        PyValue r = TRY(tal::py::sub_values(yk, fk));
        terms.push_back(TRY(tal::py::pow_values(r, make_int(2))));
        return true;
    };
    // Two lists are walked in place; zip builds the same pairs for anything else.
    if (std::optional<ListPairs> lists = list_pairs(y, values)) {
        terms.reserve(lists->size());
        for (size_t k = 0; k < lists->size(); ++k) TRY(term((*lists->a)[k], (*lists->b)[k]));
    } else {
        for (const PyValue& pair : TRY(zip_pairs(y, values))) {
            auto [yk, fk] = TRY(pair_of(pair));
            TRY(term(yk, fk));
        }
    }
    return tal::py::math_fsum_items(terms);
}

// A is the sum over observations of row[i] * row[j], and g the sum of row[i] * (y_k - f_k). With
// that sign g points downhill, so the solution of A delta = g is added to p, not subtracted. One
// observation with row (1, 2, 3) and residual 2 gives A = [[1, 2, 3], [2, 4, 6], [3, 6, 9]] and g
// = [2, 4, 6].
struct Linearisation {
    PyValue A;  // the normal matrix, 3 lists of 3
    PyValue g;  // the gradient, a list of 3
};

// r, A and g at p.
tal::PyResult<Linearisation> linearise(const PyValue& model, const PyValue& y, const PyValue& p) {
    auto [values, jacobian] = TRY(evaluate(model, p));
    ValueVector residuals;
    if (std::optional<ListPairs> lists = list_pairs(y, values)) {
        residuals.reserve(lists->size());
        for (size_t k = 0; k < lists->size(); ++k)
            residuals.push_back(TRY(tal::py::sub_values((*lists->a)[k], (*lists->b)[k])));
    } else {
        for (const PyValue& pair : TRY(zip_pairs(y, values))) {
            auto [yk, fk] = TRY(pair_of(pair));
            residuals.push_back(TRY(tal::py::sub_values(yk, fk)));
        }
    }
    // Wrapped as a runtime list so that it can be paired with the jacobian below; since r is a
    // list, the in-place route there depends on the jacobian alone.
    PyValue r = make_list(std::move(residuals));
    ValueVector rows = TRY(tal::py::collect_items(jacobian));
    // One buffer serves every sum of products below.
    ValueVector products;
    products.reserve(rows.size());
    ValueVector A;
    for (int i = 0; i < k_parameters; ++i) {
        ValueVector a_row;
        for (int j = 0; j < k_parameters; ++j) {
            products.clear();
            for (const PyValue& row : rows) {
                PyValue ri = TRY(item(row, i));
                PyValue rj = TRY(item(row, j));
                products.push_back(TRY(tal::py::mul_values(ri, rj)));
            }
            a_row.push_back(TRY(tal::py::math_fsum_items(products)));
        }
        A.push_back(make_list(std::move(a_row)));
    }
    ValueVector g;
    ValueVector pairs;
    if (std::optional<ListPairs> lists = list_pairs(jacobian, r)) {
        for (int i = 0; i < k_parameters; ++i) {
            products.clear();
            for (size_t k = 0; k < lists->size(); ++k) {
                PyValue ri = TRY(item((*lists->a)[k], i));
                products.push_back(TRY(tal::py::mul_values(ri, (*lists->b)[k])));
            }
            g.push_back(TRY(tal::py::math_fsum_items(products)));
        }
        return Linearisation{make_list(std::move(A)), make_list(std::move(g))};
    }
    pairs = TRY(zip_pairs(jacobian, r));
    for (int i = 0; i < k_parameters; ++i) {
        products.clear();
        for (const PyValue& pair : pairs) {
            auto [row, rk] = TRY(pair_of(pair));
            PyValue ri = TRY(item(row, i));
            products.push_back(TRY(tal::py::mul_values(ri, rk)));
        }
        g.push_back(TRY(tal::py::math_fsum_items(products)));
    }
    return Linearisation{make_list(std::move(A)), make_list(std::move(g))};
}

// t[i] = p[i] + delta[i]
ValueResult step_to(const PyValue& p, const PyValue& delta) {
    // Builds a new list and leaves p alone, which matters because p may still be the caller's
    // start and must survive a rejected step.
    ValueVector t;
    for (int i = 0; i < k_parameters; ++i) {
        PyValue pi = TRY(item(p, i));
        PyValue di = TRY(item(delta, i));
        t.push_back(TRY(tal::py::add_values(pi, di)));
    }
    return make_list(std::move(t));
}

// max over i of |delta[i]| / max(|scale[i]|, 1e-300)
ValueResult relative_step(const PyValue& delta, const PyValue& scale) {
    // The floor of 1e-300 keeps a parameter that is exactly zero from causing a division by zero.
    // For delta (0.5, -1, 0) and scale (10, 4, 0) the three ratios are 0.05, 0.25 and 0, so the
    // result is 0.25.
    ValueVector s;
    for (int i = 0; i < k_parameters; ++i) {
        PyValue di = TRY(item(delta, i));
        PyValue num = TRY(abs_of(di));
        PyValue si = TRY(item(scale, i));
        PyValue abs_scale = TRY(abs_of(si));
        PyValue den = TRY(max2(abs_scale, make_float(1e-300)));
        s.push_back(TRY(tal::py::truediv_values(num, den)));
    }
    return max3(s[0], s[1], s[2]);
}

// The 3 x 3 system of floats, as rows of doubles with g as a fourth column; nothing for any other shape.
std::optional<std::array<std::array<double, 4>, 3>> float_system(const PyValue& M, const PyValue& g) {
    // Gives the items only if the value is a list of exactly n floats. A single integer or other
    // number refuses the whole system, which then goes through the runtime operations.
    auto floats_of = [](const PyValue& list, size_t n) -> const ValueVector* {
        if (!list.is(Kind::List)) return nullptr;
        const ValueVector& items = list.as<tal::py::PyList>().items;
        if (items.size() != n) return nullptr;
        for (const PyValue& x : items)
            if (!x.is(Kind::Float)) return nullptr;
        return &items;
    };
    const ValueVector* g_items = floats_of(g, k_parameters);
    if (!M.is(Kind::List) || M.as<tal::py::PyList>().items.size() != k_parameters || !g_items) return std::nullopt;
    std::array<std::array<double, 4>, 3> a{};
    for (size_t i = 0; i < k_parameters; ++i) {
        const ValueVector* row = floats_of(M.as<tal::py::PyList>().items[i], k_parameters);
        if (!row) return std::nullopt;
        for (size_t j = 0; j < k_parameters; ++j) a[i][j] = (*row)[j].as_float();
        a[i][3] = (*g_items)[i].as_float();
    }
    return a;
}

// solve_normal_equations on a system of floats: the same elimination, comparisons and sums in the
// same order on doubles, each charged and failing as its value operation would.
ValueResult solve_float_system(std::array<std::array<double, 4>, 3> a) {
    for (size_t col = 0; col < k_parameters; ++col) {
        // max(range(col, 3), key=abs(a[r][col])): the first of equal keys wins.
        size_t pivot = col;
        // The strict comparison below keeps the earliest row among equal magnitudes. A NaN never
        // compares as larger, and a NaN already held as best_key is never replaced, so the order
        // of the operands matters here.
        double best_key = std::fabs(a[col][col]);
        for (size_t r = col + 1; r < k_parameters; ++r) {
            double this_key = std::fabs(a[r][col]);
            if (!tal::py::charge_unit()) return tal::py::work_limit_error();
            if (best_key < this_key) {
                pivot = r;
                best_key = this_key;
            }
        }
        if (!tal::py::charge_unit()) return tal::py::work_limit_error();
        // This test comes before the divisions by the pivot, so they never meet a zero. A NaN
        // pivot is not below the bound and passes on into the elimination.
        if (std::fabs(a[pivot][col]) < 1e-300)
            return PyError{ErrorKind::Value, std::string(msg::singular_normal_equations)};
        std::swap(a[col], a[pivot]);
        for (size_t r = col + 1; r < k_parameters; ++r) {
            // The factor is taken before the inner loop, because that loop starts at col and
            // overwrites a[r][col], the very entry the factor is made from.
            double f = TRY(tal::py::div_floats(a[r][col], a[col][col]));
            // The bound is inclusive: column 3 holds g and must undergo the same row operations as
            // the matrix.
            for (size_t c = col; c <= k_parameters; ++c) {
                double product = TRY(tal::py::mul_floats(f, a[col][c]));
                a[r][c] = TRY(tal::py::sub_floats(a[r][c], product));
            }
        }
    }
    std::array<double, 3> x{0.0, 0.0, 0.0};
    // Back substitution runs from the last row up, so each x[j] with j > i is final when row i
    // reads it. The unsigned counter is tested before it is lowered, which gives 2, 1, 0 and then
    // stops without wrapping.
    for (size_t i = k_parameters; i-- > 0;) {
        // sum() of no products is the integer 0, which the subtraction reads as 0.0.
        tal::pymath::CompensatedSum sum(0.0);
        for (size_t j = i + 1; j < k_parameters; ++j) sum.add(TRY(tal::py::mul_floats(a[i][j], x[j])));
        double products = i + 1 < k_parameters ? sum.result() : 0.0;
        double numerator = TRY(tal::py::sub_floats(a[i][k_parameters], products));
        x[i] = TRY(tal::py::div_floats(numerator, a[i][i]));
    }
    return make_list({make_float(x[0]), make_float(x[1]), make_float(x[2])});
}

}  // namespace

// Takes the double route when M and g are wholly floats, otherwise the same steps on runtime
// values. For M = [[0, 2, 0], [4, 0, 0], [0, 0, 5]] and g = [6, 8, 10], column 0 picks row 1 as
// pivot and swaps it up, the later columns need no swap, and back substitution gives 10 / 5 = 2, 6
// / 2 = 3 and 8 / 4 = 2, so x = [2, 3, 2].
ValueResult solve_normal_equations(const PyValue& M, const PyValue& g) {
    if (auto system = float_system(M, g)) return solve_float_system(*system);
    ValueVector rows;
    for (int i = 0; i < k_parameters; ++i) {
        PyValue m_row = TRY(item(M, i));
        // The items are gathered into a new row, so the elimination never writes to M. Each row of
        // M must have three items, since the entry of g appended here is later read at index 3.
        ValueVector augmented = TRY(tal::py::collect_items(m_row));
        augmented.push_back(TRY(item(g, i)));
        rows.push_back(make_list(std::move(augmented)));
    }
    PyValue a = make_list(std::move(rows));
    for (int64_t col = 0; col < k_parameters; ++col) {
        PyValue candidates = make_list(range_values(col, k_parameters, 1));
        // The key reads the matrix as it stands after the previous columns were eliminated, so it
        // is made anew for each column.
        PyValue key = make_function([a, col](std::span<const PyValue> args) -> ValueResult {
            PyValue entry = TRY(item2(a, args[0].as_int(), col));
            return tal::py::builtin_abs(entry);
        });
        PyValue pivot = TRY(tal::py::max_key(candidates, key));
        PyValue pivot_entry = TRY(item2(a, pivot.as_int(), col));
        PyValue magnitude = TRY(abs_of(pivot_entry));
        bool singular = TRY(tal::py::less_than(magnitude, make_float(1e-300)));
        if (singular) return PyError{ErrorKind::Value, std::string(msg::singular_normal_equations)};
        // Both rows are fetched before either is stored; storing first would lose one of them.
        // When the pivot is already in place, the two stores put the same row back.
        PyValue row_col = TRY(item(a, col));
        PyValue row_pivot = TRY(item(a, pivot.as_int()));
        TRY(tal::py::set_item(a, idx(col), row_pivot));
        TRY(tal::py::set_item(a, pivot, row_col));
        for (const PyValue& r : range_values(col + 1, k_parameters, 1)) {
            PyValue arc = TRY(item2(a, r.as_int(), col));
            PyValue acc = TRY(item2(a, col, col));
            PyValue f = TRY(tal::py::truediv_values(arc, acc));
            PyValue row_r = TRY(item(a, r.as_int()));
            PyValue pivot_row = TRY(item(a, col));
            for (int64_t c = col; c <= k_parameters; ++c) {
                PyValue arc2 = TRY(item(row_r, c));
                PyValue apc = TRY(item(pivot_row, c));
                PyValue product = TRY(tal::py::mul_values(f, apc));
                PyValue difference = TRY(tal::py::sub_values(arc2, product));
                TRY(tal::py::set_item(row_r, idx(c), difference));
            }
        }
    }
    PyValue x = make_list({make_float(0.0), make_float(0.0), make_float(0.0)});
    for (int64_t i = k_parameters - 1; i >= 0; --i) {
        ValueVector products;
        for (int64_t j = i + 1; j < k_parameters; ++j) {
            PyValue aij = TRY(item2(a, i, j));
            PyValue xj = TRY(item(x, j));
            products.push_back(TRY(tal::py::mul_values(aij, xj)));
        }
        // For the last row the list is empty and the sum is the integer 0, which leaves the
        // right-hand side as it is.
        PyValue s = TRY(tal::py::builtin_sum(make_list(std::move(products))));
        PyValue rhs = TRY(item2(a, i, k_parameters));
        PyValue diagonal = TRY(item2(a, i, i));
        PyValue numerator = TRY(tal::py::sub_values(rhs, s));
        PyValue xi = TRY(tal::py::truediv_values(numerator, diagonal));
        TRY(tal::py::set_item(x, idx(i), xi));
    }
    return x;
}

ValueResult fit_least_squares(const PyValue& model, const PyValue& start, const PyValue& y, const PyValue& feasible) {
    PyValue lambda = make_float(0.001);
    PyValue p = start;
    PyValue cost = TRY(cost_of(model, y, p));
    // Each pass that goes on to the next has accepted one step, so this bounds the accepted steps,
    // not the solves. Running out of passes is no error: the point reached is polished and
    // returned.
    for (int iteration = 0; iteration < 2000; ++iteration) {
        Linearisation lin = TRY(linearise(model, y, p));
        PyValue delta, t, new_cost;
        // Retries from the same point with growing damping. A and g stay valid throughout because
        // p does not change, so only the damped matrix, the step and its cost are worked out
        // again. The loop is left by an improvement, by the damping limit or by an error.
        for (;;) {
            ValueVector m_rows;
            for (int i = 0; i < k_parameters; ++i) {
                ValueVector m_row;
                for (int j = 0; j < k_parameters; ++j) {
                    PyValue aij = TRY(item2(lin.A, i, j));
                    PyValue damping = make_float(0.0);
                    // Scaling by the entry itself makes the damping relative to each parameter:
                    // with lambda 0.001 a diagonal entry of 4 becomes 4.004. Elsewhere 0.0 is
                    // added, which also turns integer entries into floats.
                    if (i == j) damping = TRY(tal::py::mul_values(lambda, aij));
                    m_row.push_back(TRY(tal::py::add_values(aij, damping)));
                }
                m_rows.push_back(make_list(std::move(m_row)));
            }
            ValueResult solved = solve_normal_equations(make_list(std::move(m_rows)), lin.g);
            if (solved) delta = std::move(*solved);
            else if (solved.error().kind == ErrorKind::Value) delta = PyValue();
            else return std::move(solved).error();
            t = tal::py::truth_value(delta) ? TRY(step_to(p, delta)) : PyValue();
            // Feasibility is asked before the cost, so the model is not evaluated at a trial point
            // that feasible refuses. Without a step neither function is called.
            PyValue ok = tal::py::truth_value(t) ? TRY(call1(feasible, t)) : t;
            if (tal::py::truth_value(ok)) {
                new_cost = TRY(cost_of(model, y, t));
                // The comparison is strict, so an equal cost is a rejection, and so is a NaN cost.
                // This keeps the cost falling from one accepted point to the next.
                bool better = TRY(tal::py::less_than(new_cost, cost));
                if (better) break;
            }
            lambda = TRY(tal::py::mul_values(lambda, make_int(10)));
            bool gave_up = TRY(tal::py::less_than(make_float(1e20), lambda));
            // From the initial lambda it takes about 24 rejections in a row to pass 1e20. By then
            // the steps are negligibly small, and p is still the last accepted point, or start if
            // none was accepted.
            if (gave_up) return polish_fit(model, p, y, feasible);
        }
        // Measured against the old point, so this must run before p is replaced; polish_fit
        // measures against the new one.
        PyValue step = TRY(relative_step(delta, p));
        bool converged = TRY(tal::py::less_than(step, make_float(1e-15)));
        // The point and its cost move together, since later trials are compared with this cost.
        p = t;
        cost = new_cost;
        PyValue lowered = TRY(tal::py::truediv_values(lambda, make_int(10)));
        // The floor keeps lambda above zero. Once at zero, multiplying by 10 could not raise it,
        // and a run of rejections would never reach the limit that ends the inner loop.
        lambda = TRY(max2(lowered, make_float(1e-15)));
        // Tested only now, so that the last small step is part of the point handed to the polish.
        if (converged) return polish_fit(model, p, y, feasible);
    }
    return polish_fit(model, p, y, feasible);
}

// Takes undamped steps without comparing costs; the size of the step alone decides when to stop. A
// singular system or an infeasible trial returns the last good point instead of an error, so start
// itself comes back if the first step fails that way.
ValueResult polish_fit(const PyValue& model, const PyValue& start, const PyValue& y, const PyValue& feasible) {
    PyValue p = start;
    // Infinity lets a first step of finite size pass the shrinking test, as there is no earlier
    // step to compare with.
    PyValue prev = make_float(std::numeric_limits<double>::infinity());
    for (int iteration = 0; iteration < 60; ++iteration) {
        Linearisation lin = TRY(linearise(model, y, p));
        ValueResult solved = solve_normal_equations(lin.A, lin.g);
        if (!solved) {
            if (solved.error().kind == ErrorKind::Value) return p;
            return std::move(solved).error();
        }
        PyValue delta = std::move(*solved);
        PyValue t = TRY(step_to(p, delta));
        PyValue ok = TRY(call1(feasible, t));
        if (!tal::py::truth_value(ok)) return p;
        PyValue step = TRY(relative_step(delta, t));
        // The step is taken before the two stopping tests, so the point returned includes the step
        // that triggered them. With relative steps of 1e-6, 1e-12 and 1e-12 the third is applied
        // and then ends the loop, because it did not shrink.
        p = t;
        bool tiny = TRY(tal::py::less_than(step, make_float(1e-16)));
        if (tiny) return p;
        bool not_shrinking = TRY(tal::py::less_equal(prev, step));
        if (not_shrinking) return p;
        prev = step;
    }
    return p;
}

}  // namespace bio
