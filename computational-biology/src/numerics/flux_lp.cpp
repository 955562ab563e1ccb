/*
 * Finds the largest value of c x subject to A x = b and x >= 0, by the two-phase simplex method in
 * exact arithmetic. solve_flux_lp turns the input into Fractions and fills a Tableau with one
 * artificial column per row; phase one drives the artificials to zero, phase two then improves the
 * real objective from the point it left. Both phases work on the same rows and basis, so their
 * order is fixed. Only the optimal value is returned, not x.
 */
#include "numerics/flux_lp.hpp"

#include "framework/function_value.hpp"
#include "framework/messages.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/pyfrac.hpp"
#include "tal/py/repr.hpp"

namespace bio {

using tal::ErrorKind;
using tal::PyError;
using tal::py::make_int;
using tal::py::PyValue;
using tal::py::ValueResult;
using tal::py::ValueVector;

namespace {

ValueResult fraction_of(const PyValue& x) {
    PyValue args[] = {x};
    return tal::py::builtin_fraction(args);
}

// The tableau holds Fractions and ints: their zero is read without a comparison through the runtime.
bool is_exact_zero(const PyValue& x) {
    using tal::py::Kind;
    if (x.kind() == Kind::Int || x.kind() == Kind::Fraction) return !tal::py::truth_value(x);
    return tal::py::values_equal(x, make_int(0));
}

// The working state of one solve: m rows of n + m + 1 entries (structural, artificial, rhs).
struct Tableau {
    size_t m = 0;
    size_t n = 0;
    std::vector<ValueVector> rows;
    // basis[i] is the column that row i solves for: it holds 1 in that row and 0 in the others.
    // Its variable therefore equals the last entry of the row, and columns outside the basis stand
    // for variables at zero.
    std::vector<size_t> basis;

    size_t columns() const { return n + m; }

    // Zero entries are left as they are: dividing zero, or taking f times zero away, gives the same
    // exact value, and the tableau is mostly zeros (each bound row has two entries besides its own).
    tal::PyResult<void> pivot(size_t r, size_t col) {
        // Taken out first, because the loop divides this entry too and turns it into 1; f below is
        // held apart from its row for the same reason.
        PyValue p = rows[r][col];
        std::vector<size_t> nonzero;
        for (size_t k = 0; k < rows[r].size(); ++k) {
            if (is_exact_zero(rows[r][k])) continue;
            rows[r][k] = TRY(tal::py::truediv_values(rows[r][k], p));
            nonzero.push_back(k);
        }
        for (size_t i = 0; i < m; ++i) {
            if (i == r) continue;
            PyValue f = rows[i][col];
            if (is_exact_zero(f)) continue;
            for (size_t k : nonzero) {
                PyValue product = TRY(tal::py::mul_values(f, rows[r][k]));
                rows[i][k] = TRY(tal::py::sub_values(rows[i][k], product));
            }
        }
        basis[r] = col;
        return {};
    }

    // One phase: pivots until no allowed column has a positive reduced cost.
    // Phase one admits every column; phase two only the structural ones (j < n).
    tal::PyResult<void> phase(const ValueVector& cost, bool structural_only) {
        for (;;) {
            std::optional<size_t> entering;
            // Rows whose basic column costs nothing add nothing to a reduced cost.
            std::vector<size_t> costly;
            for (size_t i = 0; i < m; ++i)
                if (!is_exact_zero(cost[basis[i]])) costly.push_back(i);
            const size_t allowed = structural_only ? n : columns();
            // The first column with a positive reduced cost enters, not the one with the largest.
            // Together with the tie-break on leaving rows this is Bland's rule, which prevents
            // endless cycling when pivots leave the objective unchanged.
            for (size_t j = 0; j < allowed && !entering; ++j) {
                PyValue d = cost[j];
                PyValue sum = make_int(0);
                for (size_t i : costly) {
                    if (is_exact_zero(rows[i][j])) continue;
                    PyValue product = TRY(tal::py::mul_values(cost[basis[i]], rows[i][j]));
                    sum = TRY(tal::py::add_values(sum, product));
                }
                d = TRY(tal::py::sub_values(d, sum));
                bool positive = TRY(tal::py::less_than(make_int(0), d));
                if (positive) entering = j;
            }
            if (!entering) return {};
            size_t col = *entering;
            ValueVector candidates;
            for (size_t i = 0; i < m; ++i) {
                // Only rows with a positive entry limit how far the entering variable can grow. If
                // there are none, the objective rises without bound.
                bool positive = TRY(tal::py::less_than(make_int(0), rows[i][col]));
                if (!positive) continue;
                PyValue ratio = TRY(tal::py::truediv_values(rows[i][m + n], rows[i][col]));
                // Tuples compare item by item: the smallest ratio wins, which keeps the right-hand
                // sides from going negative, then the lowest basic column. Basic columns differ,
                // so the row number never decides and is only carried along. Of (2, 4, 0) and (2,
                // 3, 1) the second is smaller, and row 1 leaves.
                candidates.push_back(tal::py::make_tuple(
                    {ratio, make_int(static_cast<int64_t>(basis[i])), make_int(static_cast<int64_t>(i))}));
            }
            if (candidates.empty()) return PyError{ErrorKind::Value, std::string(msg::lp_unbounded)};
            PyValue list = tal::py::make_list(std::move(candidates));
            PyValue args[] = {list};
            PyValue smallest = TRY(tal::py::min_max(args, false));
            size_t leaving = static_cast<size_t>(smallest.as<tal::py::PyTuple>().items[2].as_int());
            TRY(pivot(leaving, col));
        }
    }
};

}  // namespace

// Goes through the shortest decimal text of the float, so 0.1 becomes exactly 1/10 and not the
// binary fraction stored for it.
ValueResult exact_fraction(const PyValue& x) {
    PyValue as_float = TRY(tal::py::builtin_float(x));
    return fraction_of(tal::py::make_str(tal::py::repr_value(as_float)));
}

PyValue exact_fraction_function() {
    return make_function([](std::span<const PyValue> args) -> ValueResult {
        return exact_fraction(args.empty() ? PyValue() : args[0]);
    });
}

// A needs at least one row, as the first one gives n. For A = [[1, 1, 1]], b = [4], c = [3, 2, 0],
// phase one brings in column 0 with ratio 4; in phase two the reduced costs are 0, -1 and -3, so
// it stops at once with x = (4, 0, 0) and value 12.
ValueResult solve_flux_lp(const PyValue& A, const PyValue& b, const PyValue& c) {
    Tableau t;
    PyValue m_value = TRY(tal::py::builtin_len(A));
    t.m = static_cast<size_t>(m_value.as_int());
    PyValue first_row = TRY(tal::py::get_item(A, make_int(0)));
    PyValue n_value = TRY(tal::py::builtin_len(first_row));
    t.n = static_cast<size_t>(n_value.as_int());
    const size_t m = t.m;
    const size_t n = t.n;

    ValueVector a_rows = TRY(tal::py::collect_items(A));
    ValueVector b_items = TRY(tal::py::collect_items(b));
    std::vector<ValueVector> exact_rows;
    for (const PyValue& row : a_rows) {
        ValueVector exact;
        for (const PyValue& entry : TRY(tal::py::collect_items(row))) exact.push_back(TRY(fraction_of(entry)));
        exact_rows.push_back(std::move(exact));
    }
    ValueVector exact_b;
    for (const PyValue& entry : b_items) exact_b.push_back(TRY(fraction_of(entry)));
    if (exact_rows.size() != m || exact_b.size() != m) return PyError{ErrorKind::Index, "list index out of range"};

    // The artificials start out equal to b and must not be negative, so such a row changes sign as
    // a whole: -x0 + x1 = -3 becomes x0 - x1 = 3.
    for (size_t i = 0; i < m; ++i) {
        bool negative = TRY(tal::py::less_than(exact_b[i], make_int(0)));
        if (!negative) continue;
        for (PyValue& entry : exact_rows[i]) entry = TRY(tal::py::neg_value(entry));
        exact_b[i] = TRY(tal::py::neg_value(exact_b[i]));
    }
    for (size_t i = 0; i < m; ++i) {
        if (exact_rows[i].size() != n) return PyError{ErrorKind::Index, "list index out of range"};
        ValueVector row = std::move(exact_rows[i]);
        for (size_t k = 0; k < m; ++k) row.push_back(TRY(fraction_of(make_int(k == i ? 1 : 0))));
        row.push_back(exact_b[i]);
        t.rows.push_back(std::move(row));
        t.basis.push_back(n + i);
    }

    ValueVector phase_one;
    // Maximises minus the sum of the artificials. The best possible value is 0, reached exactly
    // when the constraints can be met.
    for (size_t j = 0; j < n + m; ++j) phase_one.push_back(make_int(j < n ? 0 : -1));
    TRY(t.phase(phase_one, false));

    PyValue artificial = make_int(0);
    for (size_t i = 0; i < m; ++i)
        if (t.basis[i] >= n) artificial = TRY(tal::py::add_values(artificial, t.rows[i][n + m]));
    if (!is_exact_zero(artificial)) return PyError{ErrorKind::Value, std::string(msg::lp_infeasible)};

    // An artificial may remain in the basis at value zero. Swapping it for a structural column
    // with a nonzero entry of either sign is sound, because the row's right-hand side is 0 and no
    // other one changes. A row without such an entry is redundant; it keeps its artificial, and
    // phase two cannot move it.
    for (size_t i = 0; i < m; ++i) {
        if (t.basis[i] < n) continue;
        for (size_t j = 0; j < n; ++j) {
            if (is_exact_zero(t.rows[i][j])) continue;
            TRY(t.pivot(i, j));
            break;
        }
    }

    ValueVector c_items = TRY(tal::py::collect_items(c));
    ValueVector phase_two;
    for (size_t j = 0; j < n; ++j) {
        if (j >= c_items.size()) return PyError{ErrorKind::Index, "list index out of range"};
        phase_two.push_back(TRY(fraction_of(c_items[j])));
    }
    for (size_t j = 0; j < m; ++j) phase_two.push_back(make_int(0));
    TRY(t.phase(phase_two, true));

    ValueVector x(n + m, make_int(0));
    for (size_t i = 0; i < m; ++i) x[t.basis[i]] = t.rows[i][n + m];
    PyValue value = make_int(0);
    for (size_t j = 0; j < n; ++j) {
        PyValue product = TRY(tal::py::mul_values(c_items[j], x[j]));
        value = TRY(tal::py::add_values(value, product));
    }
    return value;
}

}  // namespace bio
