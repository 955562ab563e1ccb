#include "procedures/genetics.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/validators.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/convert.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/pyfrac.hpp"

namespace bio {

using tal::ErrorKind;
using tal::PyError;
using tal::py::Kind;
using tal::py::ValuePair;
using tal::py::ValueVector;

namespace py = tal::py;

namespace {

PyValue int_value(int64_t i) { return py::make_int(i); }
PyValue float_value(double d) { return py::make_float(d); }
PyValue str_value(std::string_view s) { return py::make_str(std::string(s)); }

ValueResult fail(std::string_view message) { return PyError{ErrorKind::Value, std::string(message)}; }

ValueResult tidy_dict(std::vector<ValuePair> entries) { return tidy_outputs(py::make_dict(std::move(entries))); }

ValueResult fraction(const PyValue& numerator, const PyValue& denominator) {
    PyValue args[] = {numerator, denominator};
    return py::builtin_fraction(args);
}

// An int (bool included) within [low, high], bounds compared only once the kind test passed.
tal::PyResult<bool> int_within(const PyValue& v, const PyValue& low, const PyValue& high) {
    if (!(v.is_int_like() || v.is(Kind::Bool))) return false;
    bool ok = TRY(py::less_equal(low, v));
    if (ok) ok = TRY(py::less_equal(v, high));
    return ok;
}

bool is_integer(const PyValue& v) { return v.is_int_like() || v.is(Kind::Bool); }

// The user's map function, compared exactly: no case folding, no trimming.
tal::PyResult<bool> is_haldane(const PyValue& map) {
    bool is_text = map.is(Kind::Str);
    std::string_view text = is_text ? std::string_view(map.as<py::PyStr>().text) : std::string_view();
    if (text != "haldane" && text != "kosambi") return PyError{ErrorKind::Value, "map must be haldane or kosambi"};
    return text == "haldane";
}

}  // namespace

double log_abs_expm1(double x) {
    if (x <= 0) return std::log(-std::expm1(x));
    if (x <= 30) return std::log(std::expm1(x));
    return x + std::log1p(-std::exp(-x));
}

// ---------------------------------------------------------------------------------------------
// Map functions

ValueResult compute_bio_map_distance(PyValue r, PyValue map) {
    TRY(check_finite(str_value("r"), py::make_tuple(ValueVector{r})));
    bool in_range = TRY(py::less_equal(int_value(0), r));
    if (in_range) in_range = TRY(py::less_than(r, float_value(0.5)));
    if (!in_range) return fail("the recombination fraction must lie in [0, 0.5)");
    bool haldane = TRY(is_haldane(map));
    double x = TRY(py::to_float(r));
    double d = haldane ? -0.5 * std::log1p(-2 * x) : 0.25 * std::log((1 + 2 * x) / (1 - 2 * x));
    return tidy_dict({{str_value("d_cM"), float_value(100 * d)}});
}

ValueResult compute_bio_recombination_fraction(PyValue d_cM, PyValue map) {
    TRY(check_finite(str_value("d_cM"), py::make_tuple(ValueVector{d_cM})));
    bool in_range = TRY(py::less_equal(int_value(0), d_cM));
    if (!in_range) return fail("the map distance must be zero or positive");
    bool haldane = TRY(is_haldane(map));
    PyValue morgans = TRY(py::truediv_values(d_cM, int_value(100)));
    double d = morgans.as_float();
    double r = haldane ? -0.5 * std::expm1(-2 * d) : 0.5 * std::tanh(2 * d);
    return tidy_dict({{str_value("r"), float_value(r)}});
}

// ---------------------------------------------------------------------------------------------
// Effective population size

ValueResult compute_bio_ne_sex_ratio(PyValue N_m, PyValue N_f) {
    bool ok = is_integer(N_m) && is_integer(N_f);
    if (ok) ok = TRY(py::less_equal(int_value(1), N_m));
    if (ok) ok = TRY(py::less_equal(int_value(1), N_f));
    if (!ok) return fail("N_m and N_f must be whole numbers of breeding males and females (at least 1)");
    PyValue four_m = TRY(py::mul_values(int_value(4), N_m));
    PyValue top = TRY(py::mul_values(four_m, N_f));
    PyValue census = TRY(py::add_values(N_m, N_f));
    PyValue ne = TRY(fraction(top, census));
    PyValue census_again = TRY(py::add_values(N_m, N_f));
    PyValue ratio = TRY(py::truediv_values(ne, census_again));
    PyValue ne_float = TRY(py::builtin_float(ne));
    PyValue ratio_float = TRY(py::builtin_float(ratio));
    return py::make_dict({{str_value("Ne"), ne_float}, {str_value("Ne_over_N"), ratio_float}});
}

ValueResult compute_bio_ne_fluctuating_size(PyValue sizes) {
    bool ok = sizes.is(Kind::List) && sizes.as<py::PyList>().items.size() >= 2;
    if (!ok) return fail("give the sizes of at least 2 generations");
    ValueVector whole;
    for (const PyValue& s : sizes.as<py::PyList>().items)
        push_value(whole, TRY(check_whole(str_value("sizes"), s, int_value(1))));
    ValueVector reciprocals;
    for (const PyValue& n : whole) push_value(reciprocals, TRY(fraction(int_value(1), n)));
    PyValue total = TRY(py::builtin_sum(py::make_list(std::move(reciprocals))));
    PyValue g = TRY(fraction(int_value(static_cast<int64_t>(whole.size())), int_value(1)));
    PyValue ne = TRY(py::truediv_values(g, total));
    double retained = 1.0;
    for (const PyValue& n : whole) {
        PyValue twice = TRY(py::mul_values(int_value(2), n));
        PyValue share = TRY(py::truediv_values(int_value(1), twice));
        retained = retained * (1 - share.as_float());
    }
    PyValue ne_float = TRY(py::builtin_float(ne));
    return tidy_dict({{str_value("Ne"), ne_float}, {str_value("retained"), float_value(retained)}});
}

// ---------------------------------------------------------------------------------------------
// Coalescent times

ValueResult compute_bio_coalescent_times(PyValue n, PyValue Ne) {
    bool ok = TRY(int_within(n, int_value(2), int_value(100000)));
    if (!ok) return fail("n must be a whole number of sampled gene copies (2 to 100000)");
    TRY(check_positive(str_value("Ne"), py::make_tuple(ValueVector{Ne})));
    int64_t copies = TRY(py::to_i64(n));
    ValueVector terms;
    terms.reserve(static_cast<size_t>(copies - 1));
    for (int64_t k = 1; k < copies; ++k) terms.push_back(float_value(1.0 / static_cast<double>(k)));
    PyValue harmonic = TRY(py::math_fsum(py::make_list(std::move(terms))));
    PyValue four_ne = TRY(py::mul_values(int_value(4), Ne));
    PyValue share = TRY(py::truediv_values(int_value(1), n));
    PyValue rest = TRY(py::sub_values(int_value(1), share));
    PyValue t_mrca = TRY(py::mul_values(four_ne, rest));
    PyValue four_ne_again = TRY(py::mul_values(int_value(4), Ne));
    PyValue total = TRY(py::mul_values(four_ne_again, harmonic));
    return tidy_dict({{str_value("t_mrca"), t_mrca}, {str_value("total_length"), total}});
}

// ---------------------------------------------------------------------------------------------
// Fixation index

ValueResult compute_bio_fst(PyValue p) {
    bool ok = p.is(Kind::List) && p.as<py::PyList>().items.size() >= 2;
    if (!ok) return fail("give the allele frequency in at least 2 subpopulations");
    const ValueVector& items = p.as<py::PyList>().items;
    for (const PyValue& x : items) TRY(check_fraction(str_value("p"), x, py::make_bool(false), py::make_bool(false)));
    const PyValue count = int_value(static_cast<int64_t>(items.size()));
    PyValue sum = TRY(py::builtin_sum(p));
    PyValue pbar = TRY(py::truediv_values(sum, count));
    bool polymorphic = TRY(py::less_than(int_value(0), pbar));
    if (polymorphic) polymorphic = TRY(py::less_than(pbar, int_value(1)));
    if (!polymorphic) return fail("the allele must be polymorphic overall (0 < mean p < 1)");
    ValueVector expected;
    for (const PyValue& x : items) {
        PyValue twice = TRY(py::mul_values(int_value(2), x));
        PyValue other = TRY(py::sub_values(int_value(1), x));
        push_value(expected, TRY(py::mul_values(twice, other)));
    }
    PyValue hs_sum = TRY(py::builtin_sum(py::make_list(std::move(expected))));
    PyValue hs = TRY(py::truediv_values(hs_sum, count));
    PyValue twice_bar = TRY(py::mul_values(int_value(2), pbar));
    PyValue other_bar = TRY(py::sub_values(int_value(1), pbar));
    PyValue ht = TRY(py::mul_values(twice_bar, other_bar));
    PyValue gap = TRY(py::sub_values(ht, hs));
    PyValue fst = TRY(py::truediv_values(gap, ht));
    return tidy_dict({{str_value("HS"), hs}, {str_value("HT"), ht}, {str_value("FST"), fst}});
}

// ---------------------------------------------------------------------------------------------
// Drift

ValueResult compute_bio_drift_heterozygosity(PyValue N, PyValue i, PyValue t) {
    bool ok = TRY(int_within(N, int_value(1), int_value(100000)));
    if (!ok) return fail("N must be a whole number of diploid individuals (1 to 100000)");
    PyValue copies = TRY(py::mul_values(int_value(2), N));
    ok = is_integer(i);
    if (ok) ok = TRY(py::less_than(int_value(0), i));
    if (ok) ok = TRY(py::less_than(i, copies));
    if (!ok) return fail("i must be a whole number of copies between 1 and 2N - 1");
    ok = TRY(int_within(t, int_value(0), int_value(100000)));
    if (!ok) return fail("t must be a whole number of generations");
    PyValue p = TRY(fraction(i, copies));
    PyValue twice_p = TRY(py::mul_values(int_value(2), p));
    PyValue q = TRY(py::sub_values(int_value(1), p));
    PyValue h0_exact = TRY(py::mul_values(twice_p, q));
    PyValue h0 = TRY(py::builtin_float(h0_exact));
    PyValue loss = TRY(py::truediv_values(int_value(1), copies));
    PyValue kept = TRY(py::sub_values(int_value(1), loss));
    PyValue retained = TRY(py::pow_values(kept, t));
    PyValue h_t = TRY(py::mul_values(h0, retained));
    return tidy_dict({{str_value("H0"), h0}, {str_value("H_t"), h_t}, {str_value("retained"), retained}});
}

ValueResult compute_bio_moran_fixation(PyValue N, PyValue i, PyValue r) {
    bool ok = TRY(int_within(N, int_value(2), int_value(100000)));
    if (!ok) return fail("N must be a whole number of individuals (2 to 100000)");
    ok = is_integer(i);
    if (ok) ok = TRY(py::less_than(int_value(0), i));
    if (ok) ok = TRY(py::less_than(i, N));
    if (!ok) return fail("i must be a whole number of mutants between 1 and N - 1");
    TRY(check_positive(str_value("r"), py::make_tuple(ValueVector{r})));
    if (py::values_equal(r, int_value(1))) {
        PyValue rho = TRY(py::truediv_values(i, N));
        return tidy_dict({{str_value("rho"), rho}});
    }
    double lambda = std::log(TRY(py::to_float(r)));
    double mutants = static_cast<double>(TRY(py::to_i64(i)));
    double size = static_cast<double>(TRY(py::to_i64(N)));
    double a = log_abs_expm1(-mutants * lambda);
    double b = log_abs_expm1(-size * lambda);
    return tidy_dict({{str_value("rho"), float_value(std::exp(a - b))}});
}

}  // namespace bio
