/*
 * Computes enzyme-kinetics fits and laws, a chemostat's steady state, Leslie population models and
 * the optimum of a flux balance problem. Procedures check their inputs first, then compute on
 * Python-like values, where TRY returns the first error to the caller, and end in a dict of named
 * results. The nonlinear fits build on each other: the inhibition fit starts from the
 * Michaelis-Menten fit, and it shares its final flatness test with the Hill fit. Equations without
 * a closed solution are wrapped as one-argument function values and given to a bisection with a
 * bracket worked out beforehand. Two inner loops have a float version that must match the general
 * one operation for operation.
 */
#include "procedures/kinetics.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/function_value.hpp"
#include "framework/validators.hpp"
#include "framework/values.hpp"
#include "numerics/fitter.hpp"
#include "numerics/flux_lp.hpp"
#include "numerics/inhibition.hpp"
#include "numerics/range.hpp"
#include "numerics/root.hpp"
#include "procedures/line_fit.hpp"
#include "tal/pymath.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/containers.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/math_call.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"

namespace bio {

namespace msg {
constexpr std::string_view eadie_hofstee_line =
    "the Eadie-Hofstee line must have a negative slope and a positive intercept";
constexpr std::string_view double_reciprocal_line =
    "the double-reciprocal line must have a positive slope and intercept";
constexpr std::string_view hanes_woolf_line = "the Hanes-Woolf line must have a positive slope and intercept";
constexpr std::string_view hill_plot_shape = "S and Y must be lists of equal length (at least 2 points)";
constexpr std::string_view hill_plot_falls = "the Hill plot must rise (positive Hill coefficient)";
constexpr std::string_view substrates_too_few = "at least 3 different substrate concentrations are needed";
constexpr std::string_view km_undetermined =
    "the data do not determine Km (the best fit lies at the edge of the search range)";
constexpr std::string_view conversion_range = "the fraction converted must lie strictly between 0 and 1";
constexpr std::string_view time_overflow = "the time is too large to compute: Vmax is too small for these S0 and Km";
constexpr std::string_view time_negative = "t must be zero or positive";
// The limit of 600 in this text repeats the one tested in compute_bio_michaelis_menten_progress,
// so the two have to change together.
constexpr std::string_view substrate_exhausted =
    "the substrate is exhausted beyond representable precision (Vmax t / Km > 600)";
constexpr std::string_view dilution_too_fast =
    "the dilution rate must be below mu_max (otherwise the culture washes out)";
constexpr std::string_view washout = "washout: the steady-state substrate would exceed the feed concentration";
constexpr std::string_view biomass_overflow = "the biomass is too large to compute: Y is too large for this feed";
constexpr std::string_view leslie_shape = "F needs one fecundity per age class (at least 2) and S one survival fewer";
constexpr std::string_view fecundity_negative = "fecundities must be zero or positive";
constexpr std::string_view survival_range = "survival probabilities must lie in (0, 1]";
constexpr std::string_view no_reproduction = "at least one age class must reproduce";
constexpr std::string_view n0_shape = "n0 needs one number per age class";
constexpr std::string_view population_negative = "population numbers must be zero or positive";
constexpr std::string_view steps_range = "t must be a whole number of time steps (0 to 500)";
constexpr std::string_view not_a_matrix = "S must be a stoichiometric matrix";
constexpr std::string_view network_too_large = "at most 15 metabolites and 20 reactions";
// A format pattern, filled with the name of the offending list and the number of reactions, as in
// "ub needs one value per reaction (3)".
constexpr std::string_view bounds_shape = "{} needs one value per reaction ({})";
constexpr std::string_view bounds_reversed = "every lower bound must not exceed its upper bound";
// The Hill model fails with this when its parameter list does not hold exactly three entries.
constexpr std::string_view unpack = "unpack";
constexpr std::string_view concentrations_too_few = "at least 4 different concentrations are needed";
constexpr std::string_view hill_no_convergence = "the Hill fit did not converge";
constexpr std::string_view inhibition_shape = "S, I and v must be lists of equal length (at least 4 points)";
constexpr std::string_view inhibitor_negative = "inhibitor concentrations must be zero or positive";
constexpr std::string_view inhibitor_levels = "include rates without inhibitor and with inhibitor";
constexpr std::string_view free_substrates_too_few = "at least 3 different S without inhibitor are needed";
constexpr std::string_view inhibition_no_convergence = "the inhibition fit did not converge";
}  // namespace msg

using tal::ErrorKind;
using tal::PyError;
using tal::py::Kind;
using tal::py::ValuePair;
using tal::py::ValueVector;

namespace py = tal::py;

namespace {

// The function values this topic hands to the numerical methods take one argument.
ValueResult wrong_arguments() { return PyError{ErrorKind::Type, "function() takes 1 argument"}; }

// The tidied result dict of a procedure, keys in the order given.
ValueResult tidy_result(std::vector<std::pair<std::string_view, PyValue>> entries) {
    std::vector<ValuePair> pairs;
    for (auto& [key, value] : entries) pairs.emplace_back(str_value(key), std::move(value));
    PyValue dict = py::make_dict(std::move(pairs));
    return tidy_outputs(dict);
}

// The test is strict, so zero does not pass, and neither does NaN, since comparisons with it are
// false. The comparison itself can fail, hence a result and not a plain bool.
tal::PyResult<bool> positive(const PyValue& x) { return py::less_than(int_value(0), x); }

// The item-by-item quotients a_i / b_i.
tal::PyResult<ValueVector> quotients(const ValueVector& a, const ValueVector& b) {
    // Stops at the end of the shorter list. The first division that fails, for example by zero,
    // ends the loop and its error becomes the result.
    ValueVector out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) push_value(out, TRY(py::truediv_values(a[i], b[i])));
    return out;
}

// The reciprocals 1 / x_i, the int 1 over each float.
tal::PyResult<ValueVector> reciprocals(const ValueVector& x) {
    ValueVector out;
    for (const PyValue& item : x) push_value(out, TRY(py::truediv_values(int_value(1), item)));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The linearised fits

ValueResult compute_bio_eadie_hofstee(PyValue S_in, PyValue v_in) {
    // Rewrites v = Vmax S / (Km + S) as v = Vmax - Km (v / S), so the line of v against v / S has
    // slope -Km and intercept Vmax. With S = 2, 8 and v = 5, 8 the x values are 2.5 and 1, the
    // slope is (5 - 8) / 1.5 = -2 and the intercept 10, giving Km = 2 and Vmax = 10.
    RateData data = TRY(check_rate_data(S_in, v_in, 2));
    const ValueVector& v = list_items(data.v);
    ValueVector x = TRY(quotients(v, list_items(data.S)));
    Line line = TRY(fit_line(x, v));
    // A slope of zero or above would mean a Km that is not positive, so such data are refused
    // instead of being reported as a fit.
    bool ok = TRY(py::less_than(line.slope, int_value(0)));
    if (ok) ok = TRY(positive(line.intercept));
    if (!ok) return fail(msg::eadie_hofstee_line);
    PyValue km = TRY(py::neg_value(line.slope));
    return tidy_result({{"Vmax", line.intercept}, {"Km", km}, {"r2", line.r2}});
}

// Uses 1/v = (Km / Vmax)(1/S) + 1/Vmax, so Vmax is the reciprocal of the intercept and Km is slope
// over intercept. For S = 2, 8 and v = 5, 8 the points are (0.5, 0.2) and (0.125, 0.125), the
// slope is 0.2 and the intercept 0.1, hence Vmax = 10 and Km = 2.
ValueResult compute_bio_lineweaver_burk(PyValue S_in, PyValue v_in) {
    RateData data = TRY(check_rate_data(S_in, v_in, 2));
    ValueVector x = TRY(reciprocals(list_items(data.S)));
    ValueVector y = TRY(reciprocals(list_items(data.v)));
    Line line = TRY(fit_line(x, y));
    // The intercept is a divisor in both results below, so this test has to come before them; a
    // zero intercept would otherwise end in a division error instead of the message about the
    // line.
    bool ok = TRY(positive(line.intercept));
    if (ok) ok = TRY(positive(line.slope));
    if (!ok) return fail(msg::double_reciprocal_line);
    PyValue vmax = TRY(py::truediv_values(int_value(1), line.intercept));
    PyValue km = TRY(py::truediv_values(line.slope, line.intercept));
    return tidy_result({{"Vmax", vmax}, {"Km", km}, {"r2", line.r2}});
}

// Uses S/v = S/Vmax + Km/Vmax, so here the slope gives Vmax and intercept over slope gives Km, the
// reverse of the double-reciprocal plot. For S = 2, 8 and v = 5, 8 the y values are 0.4 and 1, the
// slope is 0.1 and the intercept 0.2, again Vmax = 10 and Km = 2.
ValueResult compute_bio_hanes_woolf(PyValue S_in, PyValue v_in) {
    RateData data = TRY(check_rate_data(S_in, v_in, 2));
    const ValueVector& S = list_items(data.S);
    ValueVector y = TRY(quotients(S, list_items(data.v)));
    Line line = TRY(fit_line(S, y));
    bool ok = TRY(positive(line.intercept));
    if (ok) ok = TRY(positive(line.slope));
    if (!ok) return fail(msg::hanes_woolf_line);
    PyValue vmax = TRY(py::truediv_values(int_value(1), line.slope));
    PyValue km = TRY(py::truediv_values(line.intercept, line.slope));
    return tidy_result({{"Vmax", vmax}, {"Km", km}, {"r2", line.r2}});
}

// Fits log10(Y / (1 - Y)) = n log10 S - n log10 K as a straight line. The slope is n, and K is the
// concentration at which the line crosses zero, where Y is one half. With n = 2 and K = 4, S = 4
// gives odds 1 and S = 40 gives odds 100, so z runs from 0 to 2 over one decade.
ValueResult compute_bio_hill_plot(PyValue S, PyValue Y) {
    bool shaped = S.is(Kind::List) && Y.is(Kind::List);
    if (shaped) shaped = list_items(S).size() == list_items(Y).size();
    if (shaped) shaped = 2 <= list_items(S).size();
    if (!shaped) return fail(msg::hill_plot_shape);
    for (const PyValue& s : list_items(S)) TRY(check_positive(str_value("S"), py::make_tuple(ValueVector{s})));
    for (const PyValue& y : list_items(Y))
        TRY(check_fraction(str_value("Y"), y, py::make_bool(true), py::make_bool(true)));
    ValueVector x, z;
    for (const PyValue& s : list_items(S)) push_value(x, TRY(py::math_call("log10", s)));
    // The odds need y strictly between 0 and 1: y = 1 would divide by zero and y = 0 would ask for
    // the logarithm of zero.
    for (const PyValue& y : list_items(Y)) {
        PyValue rest = TRY(py::sub_values(int_value(1), y));
        PyValue odds = TRY(py::truediv_values(y, rest));
        push_value(z, TRY(py::math_call("log10", odds)));
    }
    Line line = TRY(fit_line(x, z));
    // The slope is the divisor in the exponent for K, so a flat line has to be turned away before
    // that step.
    bool rises = TRY(positive(line.slope));
    if (!rises) return fail(msg::hill_plot_falls);
    // Solves 0 = slope x + intercept for x = log10 K and raises 10 to it. In the example above the
    // intercept is about -1.204, and 1.204 / 2 = 0.602 gives K = 4.
    PyValue minus_b = TRY(py::neg_value(line.intercept));
    PyValue exponent = TRY(py::truediv_values(minus_b, line.slope));
    PyValue K = TRY(py::pow_values(int_value(10), exponent));
    return tidy_result({{"n", line.slope}, {"K", K}, {"r2", line.r2}});
}

// ---------------------------------------------------------------------------------------------
// The Michaelis-Menten fit

namespace {

// profile_vmax when Km and every S and v are floats: the same operations in the same order on their
// doubles, each charged and failing as its value operation would. The fits call it hundreds of
// times a solve.
std::optional<ValueResult> profile_vmax_of_floats(const ValueVector& S, const ValueVector& v, const PyValue& Km) {
    auto all_floats = [](const ValueVector& items) {
        return std::all_of(items.begin(), items.end(), [](const PyValue& x) { return x.is(Kind::Float); });
    };
    // An empty optional is not an error; it tells profile_vmax to take its general path. A
    // numerical failure comes back as a filled optional holding the error, so the calculation is
    // not tried a second time.
    if (!Km.is(Kind::Float) || !all_floats(S) || !all_floats(v)) return std::nullopt;
    // The work sits in a lambda so that TRY can return a ValueResult early, which the outer
    // function then wraps in the optional.
    auto run = [&]() -> ValueResult {
        const double km = Km.as_float();
        std::vector<double> x, dx;
        x.reserve(S.size());
        dx.reserve(S.size());
        for (const PyValue& s : S) {
            double sum = TRY(py::add_floats(km, s.as_float()));
            x.push_back(TRY(py::div_floats(s.as_float(), sum)));
        }
        // Computes km + s again in a second loop instead of reusing the first one's sums. The
        // general path does the same, and merging the loops would change which operation fails
        // first and how many are charged.
        for (const PyValue& s : S) {
            double minus_s = -s.as_float();
            double sum = TRY(py::add_floats(km, s.as_float()));
            // A float to the power 2 is a float (or an overflow error, passed on).
            PyValue square = TRY(py::float_pow(sum, 2.0));
            dx.push_back(TRY(py::div_floats(minus_s, square.as_float())));
        }
        // Adds the products through ExactSum, the counterpart of fsum_of in the general path. A
        // plain running total would round differently, and the two paths could then give different
        // last digits.
        auto sum_of_products = [](auto a, auto b, size_t n) -> tal::PyResult<double> {
            tal::pymath::ExactSum sum;
            for (size_t i = 0; i < n; ++i) sum.add(TRY(py::mul_floats(a(i), b(i))));
            return sum.result();
        };
        auto rate = [&](size_t i) { return v[i].as_float(); };
        auto xs = [&](size_t i) { return x[i]; };
        auto dxs = [&](size_t i) { return dx[i]; };
        double A = TRY(sum_of_products(rate, xs, std::min(v.size(), x.size())));
        double B = TRY(sum_of_products(xs, xs, x.size()));
        double C = TRY(sum_of_products(rate, dxs, std::min(v.size(), dx.size())));
        double D = TRY(sum_of_products(xs, dxs, std::min(x.size(), dx.size())));
        double CB = TRY(py::mul_floats(C, B));
        double AD = TRY(py::mul_floats(A, D));
        double G = TRY(py::sub_floats(CB, AD));
        return py::make_tuple(ValueVector{py::make_float(A), py::make_float(B), py::make_float(G)});
    };
    return run();
}

}  // namespace

// For a fixed Km the model is v = Vmax x with x = S / (Km + S), so least squares gives Vmax = A /
// B and explains A² / B of the squared data. dx is the derivative of x by Km, and G = C B - A D
// has the sign of that score's slope when A is positive. With S = 2, 8, v = 5, 8 and Km = 2: A =
// 8.9, B = 0.89, and C B = A D = -1.12585, so G is 0 and Vmax is 10.
ValueResult profile_vmax(const PyValue& S_list, const PyValue& v_list, const PyValue& Km) {
    const ValueVector& S = list_items(S_list);
    const ValueVector& v = list_items(v_list);
    if (std::optional<ValueResult> floats = profile_vmax_of_floats(S, v, Km)) return std::move(*floats);
    ValueVector x, dx;
    x.reserve(S.size());
    dx.reserve(S.size());
    // The order of operations here is a contract with profile_vmax_of_floats: a change in one has
    // to be made in the other, or the results would depend on whether the inputs are floats.
    for (const PyValue& s : S) {
        PyValue sum = TRY(py::add_values(Km, s));
        push_value(x, TRY(py::truediv_values(s, sum)));
    }
    for (const PyValue& s : S) {
        PyValue minus_s = TRY(py::neg_value(s));
        PyValue sum = TRY(py::add_values(Km, s));
        PyValue square = TRY(py::pow_values(sum, int_value(2)));
        push_value(dx, TRY(py::truediv_values(minus_s, square)));
    }
    auto products = [](const ValueVector& a, const ValueVector& b) -> tal::PyResult<ValueVector> {
        ValueVector out;
        out.reserve(std::min(a.size(), b.size()));
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) push_value(out, TRY(py::mul_values(a[i], b[i])));
        return out;
    };
    PyValue A = TRY(fsum_of(TRY(products(v, x))));
    PyValue B = TRY(fsum_of(TRY(products(x, x))));
    PyValue C = TRY(fsum_of(TRY(products(v, dx))));
    PyValue D = TRY(fsum_of(TRY(products(x, dx))));
    PyValue CB = TRY(py::mul_values(C, B));
    PyValue AD = TRY(py::mul_values(A, D));
    PyValue G = TRY(py::sub_values(CB, AD));
    return py::make_tuple(ValueVector{A, B, G});
}

// Tests S0, then Vmax, then Km, and the first failure is the one reported. Success returns an
// empty value with no meaning of its own, so callers wrap the call in TRY and drop the result.
ValueResult check_michaelis_menten_parameters(const PyValue& S0, const PyValue& Vmax, const PyValue& Km) {
    TRY(check_positive(str_value("S0"), py::make_tuple(ValueVector{S0})));
    TRY(check_positive(str_value("Vmax"), py::make_tuple(ValueVector{Vmax})));
    TRY(check_positive(str_value("Km"), py::make_tuple(ValueVector{Km})));
    return PyValue();
}

namespace {

// The value must be a tuple, which is not checked here. The reference points into that tuple, so
// the caller has to keep the value alive while using the items.
const ValueVector& tuple_items(const PyValue& v) { return v.as<py::PyTuple>().items; }

// mm_fit_slope: G of the profile at its argument.
PyValue mm_fit_slope(const PyValue& S, const PyValue& v) {
    // The lists are captured by value, because the function value is called later, from inside the
    // bisection. Entry 2 of the profile is G, which is zero at the best Km.
    return make_function([S, v](std::span<const PyValue> args) -> ValueResult {
        if (args.size() != 1) return wrong_arguments();
        PyValue profile = TRY(profile_vmax(S, v, args[0]));
        return tuple_items(profile)[2];
    });
}

// mm_fit_grid_value: the score at a grid index.
PyValue mm_fit_grid_value(const PyValue& values) {
    // Lets max_key compare indices by their scores, so the search returns the position of the best
    // grid point and its neighbours can be found from it.
    return make_function([values](std::span<const PyValue> args) -> ValueResult {
        if (args.size() != 1) return wrong_arguments();
        return py::get_item(values, args[0]);
    });
}

}  // namespace

// Fits by searching over Km alone, since the best Vmax for any Km follows directly from
// profile_vmax. A coarse grid finds the region of the highest score, then bisection on G refines
// Km, and Vmax is computed last from the refined value.
ValueResult compute_bio_michaelis_menten_fit(PyValue S_in, PyValue v_in) {
    RateData data = TRY(check_rate_data(S_in, v_in, 3));
    // Replicates count once: S = 1, 1, 2 has three points but two concentrations and is refused.
    PyValue distinct = TRY(py::builtin_set(data.S));
    PyValue count = TRY(py::builtin_len(distinct));
    bool enough = TRY(py::less_equal(int_value(3), count));
    if (!enough) return fail(msg::substrates_too_few);

    // The grid runs from a thousandth of the smallest S to a thousand times the largest, in equal
    // ratios, because Km may lie orders of magnitude away from the data. For S between 1 and 100
    // it spans 0.001 to 100000, and neighbouring points differ by a factor of 10^(8/300), about
    // 1.063.
    PyValue smallest = TRY(py::min_max(std::span<const PyValue>(&data.S, 1), false));
    PyValue largest = TRY(py::min_max(std::span<const PyValue>(&data.S, 1), true));
    PyValue lo = TRY(py::mul_values(smallest, py::make_float(0.001)));
    PyValue hi = TRY(py::mul_values(largest, py::make_float(1000.0)));
    PyValue ratio = TRY(py::truediv_values(hi, lo));
    constexpr int64_t steps = 300;
    ValueVector grid, scores;
    for (int64_t i = 0; i <= steps; ++i) {
        PyValue fraction = TRY(py::truediv_values(int_value(i), int_value(steps)));
        PyValue factor = TRY(py::pow_values(ratio, fraction));
        push_value(grid, TRY(py::mul_values(lo, factor)));
    }
    for (const PyValue& K : grid) {
        PyValue profile = TRY(profile_vmax(data.S, data.v, K));
        const ValueVector& abg = tuple_items(profile);
        // The score is A² / B. The residual sum of squares is the sum of v² less this amount, so
        // the highest score marks the smallest residual.
        PyValue square = TRY(py::mul_values(abg[0], abg[0]));
        push_value(scores, TRY(py::truediv_values(square, abg[1])));
    }
    PyValue indices = py::make_list(range_values(0, steps + 1, 1));
    PyValue best = TRY(py::max_key(indices, mm_fit_grid_value(py::make_list(scores))));
    // A best point at either end means the score may still be rising beyond the grid. It would
    // also leave grid[at - 1] or grid[at + 1] outside the list, so this test must stay ahead of
    // the bisection.
    bool interior = TRY(py::less_than(int_value(0), best));
    if (interior) interior = TRY(py::less_than(best, int_value(static_cast<int64_t>(scores.size()) - 1)));
    if (!interior) return fail(msg::km_undetermined);

    int64_t at = TRY(py::to_i64(best));
    // The middle point scores at least as high as both neighbours, so the score has a maximum
    // between them, and G is zero there.
    PyValue km = TRY(bisect_root(mm_fit_slope(data.S, data.v), grid[at - 1], grid[at + 1], int_value(400)));
    PyValue profile = TRY(profile_vmax(data.S, data.v, km));
    PyValue vmax = TRY(py::truediv_values(tuple_items(profile)[0], tuple_items(profile)[1]));
    return tidy_result({{"Vmax", vmax}, {"Km", km}});
}

// ---------------------------------------------------------------------------------------------
// The integrated Michaelis-Menten law

ValueResult compute_bio_michaelis_menten_time(PyValue S0, PyValue Vmax, PyValue Km, PyValue X, PyValue) {
    // Evaluates t = (S0 X - Km ln(1 - X)) / Vmax, where X is the fraction of S0 converted. With S0
    // = 10, Vmax = 2, Km = 5 and X = 0.5 the sum is 5 + 3.466 = 8.466 and t is 4.233.
    TRY(check_michaelis_menten_parameters(S0, Vmax, Km));
    TRY(check_finite(str_value("X"), py::make_tuple(ValueVector{X})));
    // Full conversion takes infinite time under this law: X = 1 would need the logarithm of zero.
    // X = 0 is refused as well.
    bool inside = TRY(py::less_than(int_value(0), X));
    if (inside) inside = TRY(py::less_than(X, int_value(1)));
    if (!inside) return fail(msg::conversion_range);
    PyValue minus_km = TRY(py::neg_value(Km));
    PyValue minus_x = TRY(py::neg_value(X));
    // log1p(-X) keeps the digits of a small X. For X = 1e-18 the difference 1 - X rounds to 1, and
    // its plain logarithm would be 0.
    PyValue log_rest = TRY(py::math_call("log1p", minus_x));
    PyValue a = TRY(py::mul_values(minus_km, log_rest));
    PyValue b = TRY(py::mul_values(S0, X));
    PyValue sum = TRY(py::add_values(a, b));
    PyValue t = TRY(py::truediv_values(sum, Vmax));
    // A tiny Vmax can push the quotient past the largest double: a sum of 10 over 1e-308 is 1e309.
    if (overflowed(t)) return fail(msg::time_overflow);
    return tidy_result({{"t", t}});
}

namespace {

// Constants of the progress equation, where w is Vmax t. The residual functions below copy the
// whole struct into their closures, so they do not depend on the caller's local variables.
struct ProgressTerms {
    PyValue Km, S0, w;
};

// f(P) = Km ln(S0/(S0 - P)) + P - w, rising in the product P.
PyValue progress_residual_log1p(const ProgressTerms& terms) {
    // At P = 0 this is -w, and it grows with P, so one sign change marks the product formed. P has
    // to stay below S0, because log1p needs an argument above -1.
    return make_function([terms](std::span<const PyValue> args) -> ValueResult {
        if (args.size() != 1) return wrong_arguments();
        PyValue minus_km = TRY(py::neg_value(terms.Km));
        PyValue minus_p = TRY(py::neg_value(args[0]));
        PyValue share = TRY(py::truediv_values(minus_p, terms.S0));
        PyValue log_rest = TRY(py::math_call("log1p", share));
        PyValue scaled = TRY(py::mul_values(minus_km, log_rest));
        PyValue with_p = TRY(py::add_values(scaled, args[0]));
        return py::sub_values(with_p, terms.w);
    });
}

// g(u) = Km (ln S0 - u) + S0 - e^u - w, falling in u = ln S.
PyValue progress_residual(const ProgressTerms& terms) {
    // Solving for ln S keeps the relative precision of a substrate that is nearly used up. Taken
    // as S0 - P, a tiny S would be lost to cancellation between two almost equal numbers.
    return make_function([terms](std::span<const PyValue> args) -> ValueResult {
        if (args.size() != 1) return wrong_arguments();
        PyValue log_s0 = TRY(py::math_call("log", terms.S0));
        PyValue gap = TRY(py::sub_values(log_s0, args[0]));
        PyValue scaled = TRY(py::mul_values(terms.Km, gap));
        PyValue with_s0 = TRY(py::add_values(scaled, terms.S0));
        PyValue S = TRY(py::math_call("exp", args[0]));
        PyValue rest = TRY(py::sub_values(with_s0, S));
        return py::sub_values(rest, terms.w);
    });
}

}  // namespace

// Solves Km ln(S0 / S) + S0 - S = Vmax t for the substrate left. It works with whichever of S and
// P is the smaller, and obtains the other by subtracting from S0.
ValueResult compute_bio_michaelis_menten_progress(PyValue S0, PyValue Vmax, PyValue Km, PyValue t, PyValue) {
    TRY(check_michaelis_menten_parameters(S0, Vmax, Km));
    TRY(check_finite(str_value("t"), py::make_tuple(ValueVector{t})));
    bool started = TRY(py::less_equal(int_value(0), t));
    if (!started) return fail(msg::time_negative);
    PyValue w = TRY(py::mul_values(Vmax, t));
    PyValue extent = TRY(py::truediv_values(w, Km));
    // Late in the reaction S falls roughly as e^(-w / Km). At the limit that factor is about
    // 2.7e-261, which a double can still hold, and larger extents are refused.
    bool representable = TRY(py::less_equal(extent, int_value(600)));
    if (!representable) return fail(msg::substrate_exhausted);
    // Nothing has reacted at t = 0, so the answer is S0 itself as a float and no bracket is
    // needed. An S0 of 5 comes back as S = 5.0 and P = 0.0.
    if (py::values_equal(w, int_value(0))) {
        PyValue s = TRY(py::builtin_float(S0));
        return py::make_dict({{str_value("S"), s}, {str_value("P"), py::make_float(0.0)}});
    }

    const ProgressTerms terms{Km, S0, w};
    PyValue f = progress_residual_log1p(terms);
    PyValue half = TRY(py::truediv_values(S0, int_value(2)));
    // f rises with P, so its sign at S0 / 2 tells on which side of the half the root lies. With S0
    // = 10 and Km = 5, f(5) = 8.466 - w: w = 8 leaves P at or below half, while w = 9 takes the
    // branch that solves for S.
    PyValue at_half = TRY(py::call_value(f, std::span<const PyValue>(&half, 1)));
    bool at_most_half = TRY(py::less_equal(int_value(0), at_half));
    PyValue S, P;
    if (at_most_half) {
        // The product never exceeds Vmax t, so a short time brackets the root tightly and the
        // halvings resolve even a product many orders of magnitude below S0.
        PyValue ends[] = {half, w};
        PyValue top = TRY(py::min_max(ends, false));
        P = TRY(bisect_root(f, py::make_float(0.0), top, int_value(400)));
        // P is at most half of S0 here, so this subtraction does not cancel leading digits. The
        // other branch relies on the same fact with S and P exchanged.
        S = TRY(py::sub_values(S0, P));
    } else {
        PyValue g = progress_residual(terms);
        PyValue log_s0 = TRY(py::math_call("log", S0));
        PyValue decay = TRY(py::truediv_values(w, Km));
        // Ignoring saturation gives the fastest possible decay, S0 e^(-w / Km), so the true S
        // cannot be lower. For S0 = 10, Km = 5 and w = 9 that is ln S = 0.503, and the upper end
        // is ln 5 = 1.609.
        PyValue first_order = TRY(py::sub_values(log_s0, decay));
        // The small margin keeps the lower end below the root even when S is so small that
        // rounding could close the gap.
        PyValue lo = TRY(py::sub_values(first_order, py::make_float(1e-9)));
        PyValue half_again = TRY(py::truediv_values(S0, int_value(2)));
        PyValue hi = TRY(py::math_call("log", half_again));
        PyValue u = TRY(bisect_root(g, lo, hi, int_value(400)));
        S = TRY(py::math_call("exp", u));
        P = TRY(py::sub_values(S0, S));
    }
    return tidy_result({{"S", S}, {"P", P}});
}

// ---------------------------------------------------------------------------------------------
// The chemostat

ValueResult compute_bio_chemostat_steady_state(PyValue mu_max, PyValue Ks, PyValue Y, PyValue D, PyValue S0, PyValue) {
    // Growth balances dilution at S = Ks D / (mu_max - D), and the biomass is Y times the
    // substrate consumed. With mu_max = 1, Ks = 0.2, Y = 0.5, D = 0.5 and S0 = 10, S is 0.2 and X
    // is 0.5 * 9.8 = 4.9.
    TRY(check_positive(str_value("mu_max, Ks, Y, D and S0"), py::make_tuple(ValueVector{mu_max, Ks, Y, D, S0})));
    // Must precede the division: D equal to mu_max makes the margin zero, and a larger D would
    // give a negative concentration.
    bool below = TRY(py::less_than(D, mu_max));
    if (!below) return fail(msg::dilution_too_fast);
    PyValue top = TRY(py::mul_values(Ks, D));
    PyValue margin = TRY(py::sub_values(mu_max, D));
    PyValue S = TRY(py::truediv_values(top, margin));
    // S equal to S0 is refused too, since no substrate would be consumed and the biomass would be
    // zero.
    bool fed = TRY(py::less_than(S, S0));
    if (!fed) return fail(msg::washout);
    PyValue used = TRY(py::sub_values(S0, S));
    PyValue X = TRY(py::mul_values(Y, used));
    if (overflowed(X)) return fail(msg::biomass_overflow);
    return tidy_result({{"S", S}, {"X", X}});
}

// ---------------------------------------------------------------------------------------------
// The Leslie models

ValueResult check_leslie_inputs(const PyValue& F, const PyValue& S) {
    // F holds one fecundity per age class, and S[i] is the chance of passing from class i to class
    // i + 1, so S is one shorter than F. Both Leslie procedures depend on this before they index
    // the lists. As with the kinetic check, success returns an empty value.
    bool shaped = F.is(Kind::List) && S.is(Kind::List);
    if (shaped) shaped = 2 <= list_items(F).size();
    if (shaped) shaped = list_items(S).size() + 1 == list_items(F).size();
    if (!shaped) return fail(msg::leslie_shape);
    for (const PyValue& f : list_items(F)) {
        TRY(check_finite(str_value("F"), py::make_tuple(ValueVector{f})));
        bool ok = TRY(py::less_equal(int_value(0), f));
        if (!ok) return fail(msg::fecundity_negative);
    }
    for (const PyValue& s : list_items(S)) {
        TRY(check_finite(str_value("S"), py::make_tuple(ValueVector{s})));
        // Survival may be 1 but not 0.
        bool ok = TRY(positive(s));
        if (ok) ok = TRY(py::less_equal(s, int_value(1)));
        if (!ok) return fail(msg::survival_range);
    }
    // With all fecundities zero the Euler-Lotka sum would be 0 at any r, and the growth rate would
    // have no root to find. One positive entry is enough, so the loop stops at the first.
    bool reproduces = false;
    for (const PyValue& f : list_items(F)) {
        reproduces = TRY(positive(f));
        if (reproduces) break;
    }
    if (!reproduces) return fail(msg::no_reproduction);
    return PyValue();
}

// Multiplies the age vector by the Leslie matrix t times. With F = 1, 2, S = 0.5 and n0 = 10, 4,
// one step gives 1 * 10 + 2 * 4 = 18 newborns and 0.5 * 10 = 5 in the second class, a total of 23.
// With t = 0 the result is n0 as floats.
ValueResult compute_bio_leslie_projection(PyValue F, PyValue S, PyValue n0, PyValue t, PyValue) {
    TRY(check_leslie_inputs(F, S));
    const size_t k = list_items(F).size();
    if (!n0.is(Kind::List) || list_items(n0).size() != k) return fail(msg::n0_shape);
    for (const PyValue& x : list_items(n0)) {
        TRY(check_finite(str_value("n0"), py::make_tuple(ValueVector{x})));
        bool ok = TRY(py::less_equal(int_value(0), x));
        if (!ok) return fail(msg::population_negative);
    }
    // A bool is accepted as a step count, True meaning one step; builtin_int below turns it into
    // an ordinary integer before the loop uses it.
    bool steps_ok = t.is_int_like() || t.is(Kind::Bool);
    if (steps_ok) steps_ok = TRY(py::less_equal(int_value(0), t));
    if (steps_ok) steps_ok = TRY(py::less_equal(t, int_value(500)));
    if (!steps_ok) return fail(msg::steps_range);

    std::vector<ValueVector> L(k, ValueVector(k, py::make_float(0.0)));
    // Fecundities fill the first row and survivals the diagonal below it; the other entries stay
    // 0.0. Individuals in the last class therefore do not survive into another step.
    for (size_t j = 0; j < k; ++j) L[0][j] = TRY(py::builtin_float(list_items(F)[j]));
    for (size_t i = 0; i + 1 < k; ++i) L[i + 1][i] = TRY(py::builtin_float(list_items(S)[i]));
    ValueVector n;
    for (const PyValue& x : list_items(n0)) push_value(n, TRY(py::builtin_float(x)));
    PyValue whole_steps = TRY(py::builtin_int(t));
    const int64_t steps = TRY(py::to_i64(whole_steps));
    for (int64_t step = 0; step < steps; ++step) {
        // The new vector is built apart from n, because every class has to be computed from the
        // numbers of the previous step. Writing into n directly would feed the updated first class
        // into the second.
        ValueVector next;
        for (size_t i = 0; i < k; ++i) {
            ValueVector products;
            for (size_t j = 0; j < k; ++j) push_value(products, TRY(py::mul_values(L[i][j], n[j])));
            push_value(next, TRY(fsum_of(std::move(products))));
        }
        n = std::move(next);
    }
    // The total has to be taken before the vector is moved into the result on the next line.
    PyValue total = TRY(fsum_of(n));
    return tidy_result({{"n_t", py::make_list(std::move(n))}, {"total", total}});
}

namespace {

// g(r) = sum of F_i l_i e^(-(i+1) r), less 1: the Euler-Lotka equation, falling in r.
PyValue euler_lotka(const PyValue& F, const PyValue& l) {
    return make_function([F, l](std::span<const PyValue> args) -> ValueResult {
        if (args.size() != 1) return wrong_arguments();
        ValueVector terms;
        const ValueVector& f = list_items(F);
        const ValueVector& survivorship = list_items(l);
        // The discount uses i + 1 because offspring of class i appear in the projection one step
        // after i steps of survival. A newborn that reproduces in the first class thus counts with
        // e^(-r).
        for (size_t i = 0; i < f.size() && i < survivorship.size(); ++i) {
            PyValue weight = TRY(py::mul_values(f[i], survivorship[i]));
            PyValue x = TRY(py::mul_values(int_value(-static_cast<int64_t>(i + 1)), args[0]));
            PyValue discount = TRY(py::math_call("exp", x));
            push_value(terms, TRY(py::mul_values(weight, discount)));
        }
        PyValue sum = TRY(fsum_of(std::move(terms)));
        return py::sub_values(sum, py::make_float(1.0));
    });
}

}  // namespace

// Finds the dominant growth factor as e^r from the Euler-Lotka equation instead of computing
// eigenvalues. With F = 1, 2 and S = 0.5 the survivorship is 1, 0.5 and R0 = 2. The equation
// becomes 1 = x + x² for x = e^(-r), so lambda1 is about 1.618 and r about 0.481.
ValueResult compute_bio_leslie_growth_rate(PyValue F, PyValue S, PyValue) {
    TRY(check_leslie_inputs(F, S));
    // l[i] is the chance of reaching class i from birth, a running product of the survivals that
    // starts at 1. It ends up as long as F, which the next loop relies on when it indexes both
    // lists together.
    ValueVector l{py::make_float(1.0)};
    for (const PyValue& s : list_items(S)) push_value(l, TRY(py::mul_values(l.back(), s)));
    ValueVector products;
    const ValueVector& f = list_items(F);
    for (size_t i = 0; i < f.size(); ++i) push_value(products, TRY(py::mul_values(f[i], l[i])));
    PyValue R0 = TRY(fsum_of(std::move(products)));

    // The upper end is ln(max(R0, 1)) + 1. It is at least 1, so the sum there is no more than R0
    // e^(-hi), at most 1/e, and g is negative. Without the floor of 1, a small R0 could give a
    // negative hi, where the exponentials amplify the terms instead. R0 = 2 gives hi = 1.693.
    PyValue bounds[] = {R0, py::make_float(1.0)};
    PyValue larger = TRY(py::min_max(bounds, true));
    PyValue log_larger = TRY(py::math_call("log", larger));
    PyValue hi = TRY(py::add_values(log_larger, py::make_float(1.0)));
    PyValue lo = py::make_float(-1.0);
    PyValue g = euler_lotka(F, py::make_list(l));
    // Steps the lower end down by 1 until g is positive there, which completes the bracket. The
    // sum grows without bound as r falls because check_leslie_inputs has ensured a positive
    // fecundity and positive survivals.
    for (;;) {
        PyValue at_lo = TRY(py::call_value(g, std::span<const PyValue>(&lo, 1)));
        bool not_above = TRY(py::less_equal(at_lo, int_value(0)));
        if (!not_above) break;
        lo = TRY(py::sub_values(lo, py::make_float(1.0)));
    }
    PyValue root = TRY(bisect_root(g, lo, hi, int_value(400)));
    PyValue lambda1 = TRY(py::math_call("exp", root));

    ValueVector weights;
    // In a population growing by lambda1 per step, class i was born i steps ago, when births were
    // smaller by lambda1^i, so its weight is l_i / lambda1^i. In the example above the weights 1
    // and 0.309 become shares of about 0.764 and 0.236 once divided by their total.
    for (size_t i = 0; i < l.size(); ++i) {
        PyValue power = TRY(py::pow_values(lambda1, int_value(-static_cast<int64_t>(i))));
        push_value(weights, TRY(py::mul_values(l[i], power)));
    }
    PyValue total = TRY(fsum_of(weights));
    ValueVector stable;
    for (const PyValue& w : weights) push_value(stable, TRY(py::truediv_values(w, total)));
    PyValue r = TRY(py::math_call("log", lambda1));
    return tidy_result({{"lambda1", lambda1}, {"r", r}, {"R0", R0}, {"stable", py::make_list(std::move(stable))}});
}

// ---------------------------------------------------------------------------------------------
// Flux balance analysis

ValueResult compute_bio_flux_balance_analysis(PyValue S, PyValue lb, PyValue ub, PyValue c, PyValue) {
    // Poses the search for the best c · x under S x = 0 and lb <= x <= ub as a program with
    // equality constraints. Each flux is written as x = lb + y, and a slack variable per reaction
    // expresses its upper bound. The constant c · lb is left out of the solver's costs and added
    // back to its optimum.
    bool matrix = S.is(Kind::List) && !list_items(S).empty();
    size_t n = 0;
    if (matrix) {
        // Rows of unequal length mean S is no matrix. The common length is the number of reactions
        // n, against which the bounds and the objective are checked next.
        PyValue first_length = TRY(py::builtin_len(list_items(S)[0]));
        for (const PyValue& row : list_items(S)) {
            PyValue length = TRY(py::builtin_len(row));
            if (!py::values_equal(length, first_length)) {
                matrix = false;
                break;
            }
        }
        n = static_cast<size_t>(TRY(py::to_i64(first_length)));
    }
    if (!matrix) return fail(msg::not_a_matrix);
    const ValueVector& rows = list_items(S);
    const size_t m = rows.size();
    // Both limits are inclusive and are tested before any of the entries are converted.
    if (!(m <= 15 && n <= 20)) return fail(msg::network_too_large);
    for (auto [name, vector] : {std::pair<const char*, const PyValue*>{"lb", &lb}, {"ub", &ub}, {"c", &c}})
        if (!vector->is(Kind::List) || list_items(*vector).size() != n)
            return fail(fmt::format(msg::bounds_shape, name, std::to_string(n)));
    for (const PyValue& row : rows)
        for (const PyValue& entry : list_items(row))
            TRY(check_finite(str_value("S"), py::make_tuple(ValueVector{entry})));
    for (size_t j = 0; j < n; ++j) {
        const PyValue& low = list_items(lb)[j];
        const PyValue& high = list_items(ub)[j];
        // Finiteness is tested before the order, so a NaN bound is reported as such; in the
        // comparison it would look like reversed bounds. Equal bounds are allowed and fix the flux
        // at that value.
        TRY(check_finite(str_value("bounds and objective"), py::make_tuple(ValueVector{low, high, list_items(c)[j]})));
        bool ordered = TRY(py::less_equal(low, high));
        if (!ordered) return fail(msg::bounds_reversed);
    }

    // Matrix, bounds and costs all pass through this conversion before any arithmetic, and the
    // result turns back into a float only at the very end, when the objective is read out.
    const PyValue exact = exact_fraction_function();
    auto to_exact = [&exact](const PyValue& x) { return py::call_value(exact, std::span<const PyValue>(&x, 1)); };
    ValueVector lo, hi;
    for (const PyValue& x : list_items(lb)) push_value(lo, TRY(to_exact(x)));
    for (const PyValue& x : list_items(ub)) push_value(hi, TRY(to_exact(x)));
    std::vector<ValueVector> A;
    for (const PyValue& row : rows) {
        ValueVector converted;
        for (const PyValue& entry : list_items(row)) push_value(converted, TRY(to_exact(entry)));
        A.push_back(std::move(converted));
    }
    const PyValue zero = TRY(exact_fraction(int_value(0)));
    const PyValue one = TRY(exact_fraction(int_value(1)));
    // Rows and right-hand sides are pushed in the same order, first one per metabolite and then
    // one per reaction, and must stay matched. With 2 metabolites and 3 reactions there are 5 rows
    // of 6 columns: 3 for y, then 3 for the slacks.
    ValueVector constraint_rows, rhs;
    for (const ValueVector& row : A) {
        ValueVector extended = row;
        // The steady-state rows do not involve the slack variables, so their columns are zero.
        for (size_t j = 0; j < n; ++j) push_value(extended, zero);
        push_value(constraint_rows, py::make_list(std::move(extended)));
    }
    // Putting x = lb + y into S x = 0 leaves S y = -S lb. For a row 1, -1 with lower bounds 1 and
    // 0 the right-hand side is -1, so the second y must exceed the first by 1.
    for (const ValueVector& row : A) {
        ValueVector products;
        for (size_t j = 0; j < n; ++j) push_value(products, TRY(py::mul_values(row[j], lo[j])));
        PyValue sum = TRY(py::builtin_sum(py::make_list(std::move(products)), int_value(0)));
        push_value(rhs, TRY(py::neg_value(sum)));
    }
    for (size_t j = 0; j < n; ++j) {
        ValueVector unit_row;
        // The unit row is written twice, once over y and once over the slacks, which states y_j +
        // slack_j = ub_j - lb_j. For n = 2 and j = 0 the row is 1 0 1 0; bounds of 2 and 10 give
        // the right-hand side 8.
        for (int copy = 0; copy < 2; ++copy)
            for (size_t i = 0; i < n; ++i) push_value(unit_row, i == j ? one : zero);
        push_value(constraint_rows, py::make_list(std::move(unit_row)));
        push_value(rhs, TRY(py::sub_values(hi[j], lo[j])));
    }
    ValueVector costs;
    for (const PyValue& x : list_items(c)) push_value(costs, TRY(to_exact(x)));
    // Slack variables carry no cost, so they cannot influence which fluxes are best.
    for (size_t j = 0; j < n; ++j) push_value(costs, zero);
    PyValue best = TRY(solve_flux_lp(py::make_list(std::move(constraint_rows)), py::make_list(std::move(rhs)),
                                     py::make_list(std::move(costs))));
    // This is the c · lb that the shift to y removed. Without it, the objective would be wrong
    // whenever a reaction with a nonzero cost has a nonzero lower bound.
    ValueVector at_lower;
    for (size_t j = 0; j < n; ++j) {
        PyValue cost = TRY(to_exact(list_items(c)[j]));
        push_value(at_lower, TRY(py::mul_values(cost, lo[j])));
    }
    PyValue shift = TRY(py::builtin_sum(py::make_list(std::move(at_lower)), int_value(0)));
    PyValue optimum = TRY(py::add_values(best, shift));
    PyValue objective = TRY(py::builtin_float(optimum));
    return py::make_dict({{str_value("objective"), objective}});
}

// ---------------------------------------------------------------------------------------------
// The Hill fit

namespace {

// The fit is accepted where the sum of squares is flat to first order: for every parameter the
// derivative with respect to its logarithm, halved, is at most 1e-9 times the sum of squared data.
tal::PyResult<bool> gradient_is_flat(const PyValue& model, const PyValue& p, const ValueVector& v) {
    // The model must return a pair: the fitted values, and per data point a row of the three
    // derivatives. Both the Hill and the inhibition fit pass such a model with three parameters.
    PyValue fitted = TRY(py::call_value(model, std::span<const PyValue>(&p, 1)));
    const ValueVector& f = list_items(tuple_items(fitted)[0]);
    const ValueVector& J = list_items(tuple_items(fitted)[1]);
    ValueVector r;
    for (size_t i = 0; i < v.size() && i < f.size(); ++i) push_value(r, TRY(py::sub_values(v[i], f[i])));
    ValueVector params = TRY(py::collect_items(p));
    ValueVector scaled;
    for (int64_t j = 0; j < 3; ++j) {
        ValueVector terms;
        for (size_t i = 0; i < r.size(); ++i) {
            // The sum of derivative times residual is, apart from its sign, half the derivative of
            // the sum of squares. Multiplying by the parameter's size makes it a derivative by the
            // logarithm, so parameters of very different magnitude can be held to one bound.
            PyValue entry = TRY(py::get_item(J[i], int_value(j)));
            push_value(terms, TRY(py::mul_values(entry, r[i])));
        }
        PyValue sum = TRY(fsum_of(std::move(terms)));
        PyValue G = TRY(py::builtin_abs(sum));
        PyValue size = TRY(py::builtin_abs(params[static_cast<size_t>(j)]));
        push_value(scaled, TRY(py::mul_values(G, size)));
    }
    PyValue worst = TRY(py::min_max(std::span<const PyValue>(scaled), true));
    ValueVector squares;
    for (const PyValue& rate : v) push_value(squares, TRY(py::mul_values(rate, rate)));
    PyValue scale = TRY(fsum_of(std::move(squares)));
    // The bound scales with the data, so changing the unit of the rates does not change the
    // verdict. Rates of 3 and 4 have a squared sum of 25 and a bound of 2.5e-8.
    PyValue bound = TRY(py::mul_values(py::make_float(1e-9), scale));
    return py::less_equal(worst, bound);
}

}  // namespace

namespace {

// The Hill model's values and rows when its parameters and concentrations are floats and every
// s / K is above 0 (so that (s / K) ** n is a float): the same operations in the same order on their
// doubles, each charged and failing as its value operation would. Nothing when they are not.
std::optional<ValueResult> hill_model_of_floats(const ValueVector& S, const PyValue& vmax_value, const PyValue& K_value,
                                                const PyValue& n_value) {
    if (!vmax_value.is(Kind::Float) || !K_value.is(Kind::Float) || !n_value.is(Kind::Float)) return std::nullopt;
    const double vmax = vmax_value.as_float(), K = K_value.as_float(), n = n_value.as_float();
    // K is tested for zero before the division. The quotient test is written as a negation so that
    // a NaN also falls through to the general path.
    for (const PyValue& s : S)
        if (!s.is(Kind::Float) || K == 0.0 || !(s.as_float() / K > 0.0)) return std::nullopt;
    auto run = [&]() -> ValueResult {
        ValueVector values, rows;
        values.reserve(S.size());
        rows.reserve(S.size());
        for (const PyValue& s_value : S) {
            const double s = s_value.as_float();
            // As with profile_vmax, these steps mirror the general loop in make_hill_model,
            // including the second division s / K, and the two have to be edited together.
            double u = TRY(py::div_floats(s, K));
            double w = TRY(py::float_pow(u, n)).as_float();
            double one_w = TRY(py::add_floats(1.0, w));
            double frac = TRY(py::div_floats(w, one_w));
            values.push_back(py::make_float(TRY(py::mul_floats(vmax, frac))));
            double rest = TRY(py::sub_floats(1.0, frac));
            double q = TRY(py::mul_floats(frac, rest));
            double dk = TRY(py::mul_floats(-vmax, q));
            dk = TRY(py::mul_floats(dk, n));
            dk = TRY(py::div_floats(dk, K));
            double vq = TRY(py::mul_floats(vmax, q));
            double ratio = TRY(py::div_floats(s, K));
            PyValue log_ratio = TRY(py::math_call("log", py::make_float(ratio)));
            double dn = TRY(py::mul_floats(vq, log_ratio.as_float()));
            rows.push_back(py::make_list(ValueVector{py::make_float(frac), py::make_float(dk), py::make_float(dn)}));
        }
        return py::make_tuple(ValueVector{py::make_list(std::move(values)), py::make_list(std::move(rows))});
    };
    return run();
}

}  // namespace

// With w = (s / K)^n and frac = w / (1 + w) the value is Vmax frac. The row holds its derivatives
// by Vmax, K and n: frac, -Vmax q n / K and Vmax q ln(s / K), where q = frac (1 - frac). For Vmax
// = 10, K = 2, n = 2 and s = 2 the value is 5 and the row is 0.5, -2.5, 0.
PyValue make_hill_model(const PyValue& S) {
    return make_function([S](std::span<const PyValue> args) -> ValueResult {
        if (args.size() != 1) return wrong_arguments();
        ValueVector p = TRY(py::collect_items(args[0]));
        if (p.size() != 3) return fail(msg::unpack);
        const PyValue& vmax = p[0];
        const PyValue& K = p[1];
        const PyValue& n = p[2];
        if (std::optional<ValueResult> floats = hill_model_of_floats(list_items(S), vmax, K, n))
            return std::move(*floats);
        ValueVector values, rows;
        for (const PyValue& s : list_items(S)) {
            PyValue u = TRY(py::truediv_values(s, K));
            PyValue w = TRY(py::pow_values(u, n));
            PyValue one_w = TRY(py::add_values(int_value(1), w));
            PyValue frac = TRY(py::truediv_values(w, one_w));
            push_value(values, TRY(py::mul_values(vmax, frac)));
            PyValue rest = TRY(py::sub_values(int_value(1), frac));
            PyValue q = TRY(py::mul_values(frac, rest));
            PyValue minus_vmax = TRY(py::neg_value(vmax));
            PyValue dk = TRY(py::mul_values(minus_vmax, q));
            dk = TRY(py::mul_values(dk, n));
            dk = TRY(py::truediv_values(dk, K));
            PyValue vq = TRY(py::mul_values(vmax, q));
            PyValue ratio = TRY(py::truediv_values(s, K));
            PyValue log_ratio = TRY(py::math_call("log", ratio));
            PyValue dn = TRY(py::mul_values(vq, log_ratio));
            push_value(rows, py::make_list(ValueVector{frac, dk, dn}));
        }
        return py::make_tuple(ValueVector{py::make_list(std::move(values)), py::make_list(std::move(rows))});
    });
}

// Accepts a parameter list when Vmax and K are positive and n lies strictly between 0.05 and 20.
// Later entries are read only if the earlier ones passed, so p2 is still empty when the final
// comparison is skipped.
PyValue hill_parameters_ok() {
    return make_function([](std::span<const PyValue> args) -> ValueResult {
        if (args.size() != 1) return wrong_arguments();
        PyValue p0 = TRY(py::get_item(args[0], int_value(0)));
        bool ok = TRY(positive(p0));
        if (ok) {
            PyValue p1 = TRY(py::get_item(args[0], int_value(1)));
            ok = TRY(positive(p1));
        }
        PyValue p2;
        if (ok) {
            p2 = TRY(py::get_item(args[0], int_value(2)));
            ok = TRY(py::less_than(py::make_float(0.05), p2));
        }
        if (ok) ok = TRY(py::less_than(p2, int_value(20)));
        return py::make_bool(ok);
    });
}

// Estimates starting values from a linearised Hill plot and refines all three parameters together
// by least squares. The result is returned only after gradient_is_flat confirms that the search
// ended at a flat point.
ValueResult compute_bio_hill_fit(PyValue S_in, PyValue v_in, PyValue) {
    RateData data = TRY(check_rate_data(S_in, v_in, 4));
    PyValue distinct = TRY(py::builtin_set(data.S));
    PyValue count = TRY(py::builtin_len(distinct));
    bool enough = TRY(py::less_equal(int_value(4), count));
    if (!enough) return fail(msg::concentrations_too_few);
    const ValueVector& S = list_items(data.S);
    const ValueVector& v = list_items(data.v);

    PyValue largest = TRY(py::min_max(std::span<const PyValue>(&data.v, 1), true));
    // The provisional Vmax sits 10 percent above the largest rate, so that even this rate has a
    // share below 1. Its share is 1 / 1.1, about 0.909, with odds of 10, whose logarithm is
    // finite.
    PyValue V0 = TRY(py::mul_values(largest, py::make_float(1.1)));
    PyValue ceiling = TRY(py::sub_values(int_value(1), py::make_float(0.001)));
    ValueVector x, z;
    for (const PyValue& s : S) push_value(x, TRY(py::math_call("log", s)));
    for (const PyValue& rate : v) {
        PyValue share = TRY(py::truediv_values(rate, V0));
        // Shares are kept within 0.001 and 0.999, so a very small rate cannot dominate the
        // starting line: its log odds stop at about -6.9.
        PyValue low[] = {share, py::make_float(0.001)};
        PyValue raised = TRY(py::min_max(low, true));
        PyValue high[] = {raised, ceiling};
        PyValue y = TRY(py::min_max(high, false));
        PyValue rest = TRY(py::sub_values(int_value(1), y));
        PyValue odds = TRY(py::truediv_values(y, rest));
        push_value(z, TRY(py::math_call("log", odds)));
    }
    Line line = TRY(fit_line(x, z));
    PyValue K0;
    bool rises = TRY(positive(line.slope));
    if (rises) {
        // The plot uses natural logarithms here, so K comes from exp, where the Hill plot
        // procedure raises 10 to the exponent.
        PyValue minus_b = TRY(py::neg_value(line.intercept));
        PyValue exponent = TRY(py::truediv_values(minus_b, line.slope));
        K0 = TRY(py::math_call("exp", exponent));
    } else {
        // A line that does not rise cannot give a usable K, so the search starts from the middle
        // of the sorted concentrations instead: index 2 of 4 or 5 points.
        PyValue sorted = TRY(py::builtin_sorted(data.S, false));
        K0 = TRY(py::get_item(sorted, int_value(static_cast<int64_t>(S.size() / 2))));
    }
    // The starting n is at least 0.5, which keeps a flat or falling line from starting the search
    // below the lower limit in hill_parameters_ok.
    PyValue steepness[] = {line.slope, py::make_float(0.5)};
    PyValue n0 = TRY(py::min_max(steepness, true));
    PyValue start = py::make_list(ValueVector{V0, K0, n0});
    PyValue p = TRY(fit_least_squares(make_hill_model(data.S), start, data.v, hill_parameters_ok()));

    bool converged = TRY(gradient_is_flat(make_hill_model(data.S), p, v));
    if (!converged) return fail(msg::hill_no_convergence);
    ValueVector params = TRY(py::collect_items(p));
    return tidy_result({{"Vmax", params[0]}, {"K", params[1]}, {"n", params[2]}});
}

// ---------------------------------------------------------------------------------------------
// The competitive-inhibition fit

ValueResult compute_bio_competitive_inhibition_fit(PyValue S_in, PyValue I_in, PyValue v_in, PyValue model_option) {
    // Fits Vmax, Km and Ki to rates measured with and without inhibitor. The rates without
    // inhibitor supply the starting Vmax and Km through a Michaelis-Menten fit, and the full data
    // then refine all three parameters.
    bool shaped = S_in.is(Kind::List) && I_in.is(Kind::List) && v_in.is(Kind::List);
    if (shaped) shaped = list_items(S_in).size() == list_items(I_in).size();
    if (shaped) shaped = list_items(I_in).size() == list_items(v_in).size();
    if (shaped) shaped = 4 <= list_items(v_in).size();
    if (!shaped) return fail(msg::inhibition_shape);
    const PyValue name = str_value("every substrate concentration and rate");
    for (const PyValue* list : {&S_in, &v_in})
        for (const PyValue& x : list_items(*list)) TRY(check_positive(name, py::make_tuple(ValueVector{x})));
    for (const PyValue& x : list_items(I_in)) {
        TRY(check_finite(str_value("I"), py::make_tuple(ValueVector{x})));
        bool ok = TRY(py::less_equal(int_value(0), x));
        if (!ok) return fail(msg::inhibitor_negative);
    }
    bool without = false, with = false;
    for (const PyValue& x : list_items(I_in)) without = without || py::values_equal(x, int_value(0));
    if (without)
        for (const PyValue& x : list_items(I_in)) {
            bool above = TRY(positive(x));
            with = with || above;
        }
    if (!(without && with)) return fail(msg::inhibitor_levels);

    auto floats = [](const PyValue& list) -> tal::PyResult<PyValue> {
        ValueVector converted;
        for (const PyValue& item : list_items(list)) push_value(converted, TRY(py::builtin_float(item)));
        return py::make_list(std::move(converted));
    };
    PyValue S = TRY(floats(S_in));
    PyValue I = TRY(floats(I_in));
    PyValue v = TRY(floats(v_in));
    ValueVector free_S, free_v;
    // At I = 0 the inhibitor terms vanish and the plain Michaelis-Menten law holds, so these
    // points can be fitted alone. S and v are copied in step to keep the pairs matched.
    for (size_t j = 0; j < list_items(S).size(); ++j)
        if (py::values_equal(list_items(I)[j], int_value(0))) {
            push_value(free_S, list_items(S)[j]);
            push_value(free_v, list_items(v)[j]);
        }
    // The Michaelis-Menten fit makes a similar check, but its message does not mention the
    // inhibitor; testing here first tells the user which points are lacking.
    PyValue distinct = TRY(py::builtin_set(py::make_list(free_S)));
    PyValue count = TRY(py::builtin_len(distinct));
    bool enough = TRY(py::less_equal(int_value(3), count));
    if (!enough) return fail(msg::free_substrates_too_few);

    // A failure of this first fit, such as an undetermined Km, ends the whole procedure with that
    // fit's message.
    PyValue start = TRY(
        compute_bio_michaelis_menten_fit(py::make_list(std::move(free_S)), py::make_list(std::move(free_v))));
    PyValue start_vmax = TRY(py::get_item(start, str_value("Vmax")));
    PyValue start_km = TRY(py::get_item(start, str_value("Km")));
    // The largest inhibitor concentration serves as the starting Ki. It is positive because the
    // level check above found at least one positive I.
    PyValue start_ki = TRY(py::min_max(std::span<const PyValue>(&I, 1), true));
    // The dispatcher always asks for "competitive"; any other law is the one that scales the whole rate.
    PyValue model = py::values_equal(model_option, str_value("competitive")) ? make_competitive_model(S, I)
                                                                             : make_inhibition_variant_model(S, I);
    // The order Vmax, Km, Ki fixes the meaning of the fitted list, which is read back by position
    // at the end.
    PyValue x0 = py::make_list(ValueVector{start_vmax, start_km, start_ki});
    PyValue p = TRY(fit_least_squares(model, x0, v, params_positive()));
    bool converged = TRY(gradient_is_flat(model, p, list_items(v)));
    if (!converged) return fail(msg::inhibition_no_convergence);
    ValueVector params = TRY(py::collect_items(p));
    return tidy_result({{"Vmax", params[0]}, {"Km", params[1]}, {"Ki", params[2]}});
}

}  // namespace bio
