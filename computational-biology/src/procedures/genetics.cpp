/*
 * Computes population and Mendelian genetics results from Python-style values: map distances,
 * population size, drift, selection, equilibrium tests, sequence diversity, inbreeding and
 * crosses. The compute functions check their inputs first, then work in exact integers and
 * fractions or in doubles, and return a dict of named results or an error. Where the work is
 * exact, conversion to float is left to the end. Text inputs pass through a reader first:
 * sequences become per-column counts, a pedigree becomes a numbered graph that the kinship
 * recursion walks, and genotypes become ordered allele pairs. Later steps rely on what those
 * readers refused, so the checks must stay ahead of the arithmetic.
 */
#include "procedures/genetics.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "framework/validators.hpp"
#include "framework/values.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/convert.hpp"
#include "tal/py/format_value.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/pyfrac.hpp"
#include "tal/py/rational.hpp"
#include "tal/py/str_methods.hpp"
#include "tal/text.hpp"

namespace bio {

namespace msg {
// Messages that contain {} are templates for fmt::format and need one argument per placeholder;
// the others are used as they stand. The limits quoted in the texts are repeated as numbers in the
// checks below, so the two must change together.
constexpr std::string_view map_choice = "map must be haldane or kosambi";
constexpr std::string_view recombination_range = "the recombination fraction must lie in [0, 0.5)";
constexpr std::string_view map_distance_negative = "the map distance must be zero or positive";
constexpr std::string_view breeders_range =
    "N_m and N_f must be whole numbers of breeding males and females (at least 1)";
constexpr std::string_view generations_too_few = "give the sizes of at least 2 generations";
constexpr std::string_view sample_copies_range = "n must be a whole number of sampled gene copies (2 to 100000)";
constexpr std::string_view coalescent_overflow = "Ne is too large: the expected times pass the largest number";
constexpr std::string_view subpopulations_too_few = "give the allele frequency in at least 2 subpopulations";
constexpr std::string_view allele_monomorphic = "the allele must be polymorphic overall (0 < mean p < 1)";
constexpr std::string_view diploid_n_range = "N must be a whole number of diploid individuals (1 to 100000)";
constexpr std::string_view fixation_copies_range = "i must be a whole number of copies between 1 and 2N - 1";
constexpr std::string_view generations_whole = "t must be a whole number of generations";
constexpr std::string_view moran_n_range = "N must be a whole number of individuals (2 to 100000)";
constexpr std::string_view moran_mutants_range = "i must be a whole number of mutants between 1 and N - 1";
constexpr std::string_view generations_range = "t must be a whole number of generations, 0 to 100000";
constexpr std::string_view selection_too_negative = "s must be greater than -1 (fitness 1 + s must be positive)";
constexpr std::string_view not_overdominant =
    "heterozygote advantage needs w_Aa greater than both homozygote fitnesses";
constexpr std::string_view mu_range = "mu must lie in (0, 0.01]";
constexpr std::string_view s_range = "s must lie in [0.01, 1]";
constexpr std::string_view h_range = "h must lie in [0, 1]";
constexpr std::string_view no_balance = "mutation is too strong relative to selection: no low-frequency balance";
constexpr std::string_view haplotype_counts_range = "haplotype counts must be whole numbers >= 0";
constexpr std::string_view haplotypes_none = "at least one haplotype is needed";
constexpr std::string_view loci_monomorphic = "both loci must be polymorphic";
constexpr std::string_view whole_at_least_zero = "{} must be a whole number >= 0";
constexpr std::string_view individuals_none = "at least one individual is needed";
constexpr std::string_view alleles_missing_expected =
    "both alleles must be present (otherwise the expected counts are zero)";
constexpr std::string_view exact_test_size = "between 1 and 1000 individuals";
constexpr std::string_view alleles_missing = "both alleles must be present";
constexpr std::string_view aligned_not_text = "give the aligned sequences separated by spaces";
constexpr std::string_view sequences_too_few = "at least {} sequences are needed";
constexpr std::string_view sequences_not_dna = "sequences must be DNA (A, C, G, T) without gaps";
constexpr std::string_view sequences_unaligned = "the sequences must be aligned (equal lengths)";
constexpr std::string_view no_segregating_site = "Tajima's D needs at least one segregating site";
constexpr std::string_view pedigree_edge_shape = "pedigree edges are parent-child pairs without weights";
constexpr std::string_view own_parent = "an individual cannot be its own parent";
constexpr std::string_view parent_twice = "{} is listed twice as a parent of {}";
constexpr std::string_view parents_not_two = "{} must have exactly two parents listed (founders have none)";
constexpr std::string_view pedigree_cycle = "the pedigree has a cycle";
constexpr std::string_view not_in_pedigree = "{} is not in the pedigree";
constexpr std::string_view genotype_shape = "{} must be letter pairs, one pair per locus (e.g. AaBb)";
constexpr std::string_view genotype_mixed_locus = "{}: '{}{}' is not one locus (both letters must name the same gene)";
constexpr std::string_view genotype_repeated_locus = "{}: each locus must use a different letter";
constexpr std::string_view genotype_too_many_loci = "{}: at most 6 loci";
constexpr std::string_view genotypes_differ = "every genotype must list the same loci in the same order";
}  // namespace msg

using tal::ErrorKind;
using tal::PyError;
using tal::py::Kind;
using tal::py::ValuePair;
using tal::py::ValueVector;

namespace py = tal::py;

namespace {

// Some functions, compute_bio_ne_sex_ratio among them, return py::make_dict directly and skip the
// tidy_outputs pass.
ValueResult tidy_dict(std::vector<ValuePair> entries) { return tidy_outputs(py::make_dict(std::move(entries))); }

// An int (bool included) within [low, high], bounds compared only once the kind test passed.
tal::PyResult<bool> int_within(const PyValue& v, const PyValue& low, const PyValue& high) {
    // A value of the wrong kind gives false, not an error, so the caller can answer with its own
    // message. A bool counts as 0 or 1, as in Python.
    if (!(v.is_int_like() || v.is(Kind::Bool))) return false;
    bool ok = TRY(py::less_equal(low, v));
    if (ok) ok = TRY(py::less_equal(v, high));
    return ok;
}

// The kind test of int_within without the bounds, for inputs that have no upper limit or whose
// limit is another input, such as the copy count i below 2N.
bool is_integer(const PyValue& v) { return v.is_int_like() || v.is(Kind::Bool); }

// The user's map function, compared exactly: no case folding, no trimming.
tal::PyResult<bool> is_haldane(const PyValue& map) {
    // A value that is not a string is not read as one; it ends at the same message as a misspelt
    // map name.
    bool is_text = map.is(Kind::Str);
    std::string_view text = is_text ? std::string_view(map.as<py::PyStr>().text) : std::string_view();
    if (text != "haldane" && text != "kosambi") return PyError{ErrorKind::Value, std::string(msg::map_choice)};
    return text == "haldane";
}

}  // namespace

// Returns log|e^x - 1| without overflow or loss near zero. For x up to 30 expm1 keeps the small
// differences; above that e^x - 1 is rewritten as e^x (1 - e^-x), so x = 1000 gives 1000 although
// e^1000 does not fit a double. At x = 0 the result is minus infinity.
double log_abs_expm1(double x) {
    if (x <= 0) return std::log(-std::expm1(x));
    if (x <= 30) return std::log(std::expm1(x));
    return x + std::log1p(-std::exp(-x));
}

// ---------------------------------------------------------------------------------------------
// Map functions

ValueResult compute_bio_map_distance(PyValue r, PyValue map) {
    TRY(check_finite(str_value("r"), py::make_tuple(ValueVector{r})));
    // Zero is allowed and 0.5 is not: at 0.5 the Haldane form takes the log of zero and the
    // Kosambi form divides by zero.
    bool in_range = TRY(py::less_equal(int_value(0), r));
    if (in_range) in_range = TRY(py::less_than(r, float_value(0.5)));
    if (!in_range) return fail(msg::recombination_range);
    bool haldane = TRY(is_haldane(map));
    double x = TRY(py::to_float(r));
    // The distance in Morgans. For r = 0.1 Haldane gives -0.5 ln(0.8) = 0.1116 and Kosambi gives
    // 0.25 ln(1.2 / 0.8) = 0.1014, that is 11.16 and 10.14 cM after the factor of 100.
    double d = haldane ? -0.5 * std::log1p(-2 * x) : 0.25 * std::log((1 + 2 * x) / (1 - 2 * x));
    return tidy_dict({{str_value("d_cM"), float_value(100 * d)}});
}

// The inverse of compute_bio_map_distance. A long distance rounds to exactly r = 0.5, which that
// function refuses, so a round trip works for moderate distances but not for something like 10000
// cM.
ValueResult compute_bio_recombination_fraction(PyValue d_cM, PyValue map) {
    TRY(check_finite(str_value("d_cM"), py::make_tuple(ValueVector{d_cM})));
    bool in_range = TRY(py::less_equal(int_value(0), d_cM));
    if (!in_range) return fail(msg::map_distance_negative);
    bool haldane = TRY(is_haldane(map));
    // True division of an int or a float by 100 yields a float, which as_float on the next line
    // depends on.
    PyValue morgans = TRY(py::truediv_values(d_cM, int_value(100)));
    double d = morgans.as_float();
    // For 10 cM, d = 0.1: Haldane gives 0.5 (1 - e^-0.2) = 0.0906 and Kosambi gives 0.5 tanh(0.2)
    // = 0.0987. expm1 keeps the digits that 1 - e^x would lose at short distances.
    double r = haldane ? -0.5 * std::expm1(-2 * d) : 0.5 * std::tanh(2 * d);
    return tidy_dict({{str_value("r"), float_value(r)}});
}

// ---------------------------------------------------------------------------------------------
// Effective population size

ValueResult compute_bio_ne_sex_ratio(PyValue N_m, PyValue N_f) {
    // The kind test comes first, so the bounds are compared on integers. With at least one breeder
    // of each sex the census below cannot be zero.
    bool ok = is_integer(N_m) && is_integer(N_f);
    if (ok) ok = TRY(py::less_equal(int_value(1), N_m));
    if (ok) ok = TRY(py::less_equal(int_value(1), N_f));
    if (!ok) return fail(msg::breeders_range);
    PyValue four_m = TRY(py::mul_values(int_value(4), N_m));
    PyValue top = TRY(py::mul_values(four_m, N_f));
    PyValue census = TRY(py::add_values(N_m, N_f));
    // Ne = 4 N_m N_f / (N_m + N_f), held as an exact fraction so that large counts lose nothing
    // before the final conversion. With 10 males and 40 females it is 1600 / 50 = 32, and the
    // ratio to the census is 32 / 50 = 0.64.
    PyValue ne = TRY(fraction(top, census));
    PyValue census_again = TRY(py::add_values(N_m, N_f));
    PyValue ratio = TRY(py::truediv_values(ne, census_again));
    PyValue ne_float = TRY(py::builtin_float(ne));
    PyValue ratio_float = TRY(py::builtin_float(ratio));
    return py::make_dict({{str_value("Ne"), ne_float}, {str_value("Ne_over_N"), ratio_float}});
}

ValueResult compute_bio_ne_fluctuating_size(PyValue sizes) {
    // The kind is tested before the size, because the items can be read from a list alone.
    bool ok = sizes.is(Kind::List) && sizes.as<py::PyList>().items.size() >= 2;
    if (!ok) return fail(msg::generations_too_few);
    ValueVector whole;
    // The lower bound of 1 keeps the reciprocals and the 1 / (2n) shares below defined.
    for (const PyValue& s : sizes.as<py::PyList>().items)
        push_value(whole, TRY(check_whole(str_value("sizes"), s, int_value(1))));
    ValueVector reciprocals;
    for (const PyValue& n : whole) push_value(reciprocals, TRY(fraction(int_value(1), n)));
    PyValue total = TRY(py::builtin_sum(py::make_list(std::move(reciprocals))));
    PyValue g = TRY(fraction(int_value(static_cast<int64_t>(whole.size())), int_value(1)));
    // Ne is the harmonic mean of the sizes, so small generations dominate it. Sizes 10 and 1000
    // give 2 / (1/10 + 1/1000) = 2000 / 101, about 19.8, where the plain mean would be 505.
    PyValue ne = TRY(py::truediv_values(g, total));
    double retained = 1.0;
    for (const PyValue& n : whole) {
        PyValue twice = TRY(py::mul_values(int_value(2), n));
        PyValue share = TRY(py::truediv_values(int_value(1), twice));
        // Heterozygosity shrinks by 1 - 1/(2n) in a generation of size n, and the factors multiply
        // over the list. Sizes 10 and 1000 keep 0.95 * 0.9995 = 0.949525. Unlike Ne, this product
        // is taken in doubles.
        retained = retained * (1 - share.as_float());
    }
    PyValue ne_float = TRY(py::builtin_float(ne));
    return tidy_dict({{str_value("Ne"), ne_float}, {str_value("retained"), float_value(retained)}});
}

// ---------------------------------------------------------------------------------------------
// Coalescent times

ValueResult compute_bio_coalescent_times(PyValue n, PyValue Ne) {
    // The cap on n also bounds the list of terms built below, and the lower limit of 2 leaves at
    // least one term in it.
    bool ok = TRY(int_within(n, int_value(2), int_value(100000)));
    if (!ok) return fail(msg::sample_copies_range);
    TRY(check_positive(str_value("Ne"), py::make_tuple(ValueVector{Ne})));
    int64_t copies = TRY(py::to_i64(n));
    ValueVector terms;
    terms.reserve(static_cast<size_t>(copies - 1));
    // The sum runs over k = 1 .. n - 1, one term per number of lineages above one. math_fsum then
    // adds the rounded terms without piling up further rounding error.
    for (int64_t k = 1; k < copies; ++k) terms.push_back(float_value(1.0 / static_cast<double>(k)));
    PyValue harmonic = TRY(py::math_fsum(py::make_list(std::move(terms))));
    PyValue four_ne = TRY(py::mul_values(int_value(4), Ne));
    PyValue share = TRY(py::truediv_values(int_value(1), n));
    PyValue rest = TRY(py::sub_values(int_value(1), share));
    // The time to the common ancestor is 4 Ne (1 - 1/n) and the total branch length is 4 Ne times
    // the harmonic sum. For n = 10 and Ne = 1000 these are 4000 * 0.9 = 3600 and 4000 * 2.828968,
    // about 11316.
    PyValue t_mrca = TRY(py::mul_values(four_ne, rest));
    PyValue four_ne_again = TRY(py::mul_values(int_value(4), Ne));
    PyValue total = TRY(py::mul_values(four_ne_again, harmonic));
    // A finite Ne close to the largest double can still overflow once multiplied by 4 and by the
    // harmonic sum, so the results are tested as well as the input.
    if (overflowed(t_mrca) || overflowed(total)) return fail(msg::coalescent_overflow);
    return tidy_dict({{str_value("t_mrca"), t_mrca}, {str_value("total_length"), total}});
}

// ---------------------------------------------------------------------------------------------
// Fixation index

ValueResult compute_bio_fst(PyValue p) {
    bool ok = p.is(Kind::List) && p.as<py::PyList>().items.size() >= 2;
    if (!ok) return fail(msg::subpopulations_too_few);
    const ValueVector& items = p.as<py::PyList>().items;
    // Both ends are closed here: a subpopulation may have lost the allele (0) or be fixed for it
    // (1). Only the overall mean has to lie strictly between.
    for (const PyValue& x : items) TRY(check_fraction(str_value("p"), x, py::make_bool(false), py::make_bool(false)));
    const PyValue count = int_value(static_cast<int64_t>(items.size()));
    PyValue sum = TRY(py::builtin_sum(p));
    // The plain mean gives subpopulations equal weight whatever their sizes.
    PyValue pbar = TRY(py::truediv_values(sum, count));
    bool polymorphic = TRY(py::less_than(int_value(0), pbar));
    if (polymorphic) polymorphic = TRY(py::less_than(pbar, int_value(1)));
    // A mean of 0 or 1 would make HT zero, and FST divides by HT.
    if (!polymorphic) return fail(msg::allele_monomorphic);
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
    // HS is the mean of 2p(1 - p) over the subpopulations, and HT is the same expression at the
    // mean frequency. For p = 0.2 and 0.6, HS = (0.32 + 0.48) / 2 = 0.40, HT = 2 * 0.4 * 0.6 =
    // 0.48 and FST = 0.08 / 0.48 = 0.1667.
    PyValue fst = TRY(py::truediv_values(gap, ht));
    return tidy_dict({{str_value("HS"), hs}, {str_value("HT"), ht}, {str_value("FST"), fst}});
}

// ---------------------------------------------------------------------------------------------
// Drift

ValueResult compute_bio_drift_heterozygosity(PyValue N, PyValue i, PyValue t) {
    bool ok = TRY(int_within(N, int_value(1), int_value(100000)));
    if (!ok) return fail(msg::diploid_n_range);
    // N diploids carry 2N gene copies, so the allowed range of i depends on N and can be tested
    // only after N has passed.
    PyValue copies = TRY(py::mul_values(int_value(2), N));
    ok = is_integer(i);
    if (ok) ok = TRY(py::less_than(int_value(0), i));
    if (ok) ok = TRY(py::less_than(i, copies));
    if (!ok) return fail(msg::fixation_copies_range);
    ok = TRY(int_within(t, int_value(0), int_value(100000)));
    if (!ok) return fail(msg::generations_whole);
    // The starting heterozygosity 2pq is formed from exact fractions and rounded once.
    PyValue p = TRY(fraction(i, copies));
    PyValue twice_p = TRY(py::mul_values(int_value(2), p));
    PyValue q = TRY(py::sub_values(int_value(1), p));
    PyValue h0_exact = TRY(py::mul_values(twice_p, q));
    PyValue h0 = TRY(py::builtin_float(h0_exact));
    // From here the work is in floats. An exact fraction raised to a power t of up to 100000 could
    // grow to hundreds of thousands of digits.
    PyValue loss = TRY(py::truediv_values(int_value(1), copies));
    PyValue kept = TRY(py::sub_values(int_value(1), loss));
    PyValue retained = TRY(py::pow_values(kept, t));
    // H_t = H0 (1 - 1/(2N))^t. For N = 10, i = 5 and t = 10, H0 = 2 * 0.25 * 0.75 = 0.375, the
    // retained share is 0.95^10 = 0.5987 and H_t is about 0.2245. With t = 0 the share is 1 and
    // H_t equals H0.
    PyValue h_t = TRY(py::mul_values(h0, retained));
    return tidy_dict({{str_value("H0"), h0}, {str_value("H_t"), h_t}, {str_value("retained"), retained}});
}

ValueResult compute_bio_moran_fixation(PyValue N, PyValue i, PyValue r) {
    bool ok = TRY(int_within(N, int_value(2), int_value(100000)));
    if (!ok) return fail(msg::moran_n_range);
    ok = is_integer(i);
    if (ok) ok = TRY(py::less_than(int_value(0), i));
    if (ok) ok = TRY(py::less_than(i, N));
    if (!ok) return fail(msg::moran_mutants_range);
    TRY(check_positive(str_value("r"), py::make_tuple(ValueVector{r})));
    // At r = 1 the general formula below is 0 / 0; its limit, the starting share i / N, is
    // returned instead.
    if (py::values_equal(r, int_value(1))) {
        PyValue rho = TRY(py::truediv_values(i, N));
        return tidy_dict({{str_value("rho"), rho}});
    }
    double lambda = std::log(TRY(py::to_float(r)));
    double mutants = static_cast<double>(TRY(py::to_i64(i)));
    double size = static_cast<double>(TRY(py::to_i64(N)));
    // The fixation probability is (1 - r^-i) / (1 - r^-N), taken as a difference of logs. Absolute
    // values are enough, since both parts have the same sign. For r < 1 and a large N, r^-N would
    // overflow, while its log stays finite. With N = 10, i = 1 and r = 2 the result is 0.5 / (1 -
    // 1/1024), about 0.5005.
    double a = log_abs_expm1(-mutants * lambda);
    double b = log_abs_expm1(-size * lambda);
    return tidy_dict({{str_value("rho"), float_value(std::exp(a - b))}});
}

// ---------------------------------------------------------------------------------------------
// Selection recurrences

namespace {

// The generation count of the recurrences: an int within [0, 100000].
tal::PyResult<int64_t> generations(const PyValue& t) {
    // The limit bounds the running time too, because the recurrences loop once per generation.
    bool ok = TRY(int_within(t, int_value(0), int_value(100000)));
    if (!ok) return PyError{ErrorKind::Value, std::string(msg::generations_range)};
    return py::to_i64(t);
}

// Gives a name to the bare flags of check_fraction: true leaves the end point out of the range,
// false lets it in.
PyValue open_end(bool open) { return py::make_bool(open); }

}  // namespace

ValueResult compute_bio_haploid_selection(PyValue p0, PyValue s, PyValue t) {
    TRY(check_fraction(str_value("p0"), p0, open_end(true), open_end(true)));
    TRY(check_finite(str_value("s"), py::make_tuple(ValueVector{s})));
    // With s above -1 the fitness 1 + s is positive, and so is the divisor 1 + s p for p between 0
    // and 1.
    bool viable = TRY(py::less_than(int_value(-1), s));
    if (!viable) return fail(msg::selection_too_negative);
    int64_t steps = TRY(generations(t));
    double p = TRY(py::to_float(p0));
    double gain = TRY(py::to_float(s));
    // One generation maps p to p(1 + s) / (1 + s p), so p0 = 0.5 with s = 0.1 becomes 0.55 / 1.05
    // = 0.5238. Stepping keeps p a frequency throughout, whereas the closed form needs (1 + s)^t,
    // which overflows for long runs. With t = 0 the loop is skipped and p0 comes back.
    for (int64_t k = 0; k < steps; ++k) {
        double a = 1 + gain;
        double n = p * a;
        double b = gain * p;
        double d = 1 + b;
        p = n / d;
    }
    return tidy_dict({{str_value("p_t"), float_value(p)}});
}

ValueResult compute_bio_recessive_lethal(PyValue q0, PyValue t) {
    TRY(check_fraction(str_value("q0"), q0, open_end(true), open_end(false)));
    int64_t steps = TRY(generations(t));
    double q = TRY(py::to_float(q0));
    // With the recessive homozygotes removed, q becomes q / (1 + q): 1/2, 1/3, 1/4 and so on.
    // After t steps this equals q0 / (1 + t q0), so the decline slows as q gets small.
    for (int64_t k = 0; k < steps; ++k) q = q / (1 + q);
    return tidy_dict({{str_value("q_t"), float_value(q)}});
}

ValueResult compute_bio_heterozygote_advantage(PyValue w_AA, PyValue w_Aa, PyValue w_aa) {
    TRY(check_positive(str_value("fitness"), py::make_tuple(ValueVector{w_AA, w_Aa, w_aa})));
    // Both homozygotes must be strictly less fit. This puts the equilibrium between 0 and 1 and
    // makes both terms of the divisor positive.
    bool overdominant = TRY(py::less_than(w_AA, w_Aa));
    if (overdominant) overdominant = TRY(py::less_than(w_aa, w_Aa));
    if (!overdominant) return fail(msg::not_overdominant);
    PyValue n = TRY(py::sub_values(w_Aa, w_aa));
    PyValue twice = TRY(py::mul_values(int_value(2), w_Aa));
    PyValue less_aa = TRY(py::sub_values(twice, w_AA));
    // The divisor is (w_Aa - w_AA) + (w_Aa - w_aa), written as 2 w_Aa - w_AA - w_aa. For fitnesses
    // 0.9, 1 and 0.8 the equilibrium is 0.2 / (2 - 0.9 - 0.8) = 0.667.
    PyValue d = TRY(py::sub_values(less_aa, w_aa));
    PyValue p_eq = TRY(py::truediv_values(n, d));
    return tidy_dict({{str_value("p_eq"), p_eq}});
}

// ---------------------------------------------------------------------------------------------
// Mutation-selection balance

namespace {

// The one-generation model behind the balance search, where q is the frequency of the allele
// selected against. change follows the recurrence step by step and serves for the bracket check;
// scaled_change has the same sign and steers the bisection.
struct Balance {
    double mu, s, h;

    // q' - q for selection (fitnesses 1, 1 - hs, 1 - s) followed by mutation A -> a.
    double change(double q) const {
        double p = 1 - q;
        // Mean fitness over the genotypes, which rescales the frequencies after selection so that
        // they sum to 1.
        double mean = ((p * p) + ((2 * p) * q) * (1 - h * s)) + (q * q) * (1 - s);
        double selected = ((p * q) * (1 - h * s) + (q * q) * (1 - s)) / mean;
        // Mutation acts after selection and turns a share mu of the remaining A copies into a.
        double next = selected + mu * (1 - selected);
        return next - q;
    }

    // The change times the mean fitness, rearranged so that no term cancels against q: its sign is
    // the change's, and it stays exact to a few units in the last place however small mu and the
    // balance are, where the change itself loses mu beside q once q is far above mu.
    double scaled_change(double q) const {
        double p = 1 - q;
        double mean = 1 - (((2 * p) * q) * h + q * q) * s;
        // This is mean * (next - q) multiplied out by hand, so a change to the model in change has
        // to be worked through here too. For h = 0 it reduces to (1 - q)(mu - s q^2), whose root
        // is sqrt(mu / s): mu = 0.0001 and s = 1 balance at q = 0.01.
        return mu * (mean - q) - ((q * s) * p) * (h * (1 - 2 * q) + q) + ((mu * q) * s) * (p * h + q);
    }
};

}  // namespace

ValueResult compute_bio_mutation_selection_balance(PyValue mu, PyValue s, PyValue h) {
    TRY(check_finite(str_value("mu"), py::make_tuple(ValueVector{mu})));
    bool ok = TRY(py::less_than(int_value(0), mu));
    if (ok) ok = TRY(py::less_equal(mu, float_value(0.01)));
    if (!ok) return fail(msg::mu_range);
    // s and h share one loop but differ in lower bound and message: s starts at 0.01, h at 0.
    const std::pair<std::string_view, const PyValue*> bounded[] = {{"s", &s}, {"h", &h}};
    for (const auto& [name, value] : bounded) {
        const PyValue low = name == "s" ? float_value(0.01) : int_value(0);
        // The kind is tested before the comparisons, so text or a list gets the range message and
        // not a comparison error.
        ok = value->is_int_like() || value->is(Kind::Bool) || value->is(Kind::Float);
        if (ok) ok = TRY(py::less_equal(low, *value));
        if (ok) ok = TRY(py::less_equal(*value, int_value(1)));
        if (!ok) return fail(name == "s" ? msg::s_range : msg::h_range);
    }
    const Balance balance{TRY(py::to_float(mu)), TRY(py::to_float(s)), TRY(py::to_float(h))};
    // At q = 0 the scaled change equals mu, which is positive. A negative change at 0.5 therefore
    // brackets a root between the two. Writing the test as a negation also refuses a NaN.
    if (!(balance.change(0.5) < 0)) return fail(msg::no_balance);
    // Bisection to the last representable split: a balance as small as mu = 1e-300 lies some 1000
    // halvings below 0.5, so no fixed short cap is set; the split ends within about 1100 steps.
    double lo = 0.0, hi = 0.5;
    // Throughout the loop the scaled change is positive at lo and negative at hi, so a sign change
    // stays between them.
    for (;;) {
        double m = 0.5 * (lo + hi);
        // The midpoint rounds to one of the ends once no double lies between them.
        if (m == lo || m == hi) break;
        double value = balance.scaled_change(m);
        if (value == 0) return tidy_dict({{str_value("q_eq"), float_value(m)}});
        if (value > 0) lo = m;
        else hi = m;
    }
    return tidy_dict({{str_value("q_eq"), float_value(0.5 * (lo + hi))}});
}

// ---------------------------------------------------------------------------------------------
// Linkage disequilibrium

ValueResult compute_bio_linkage_disequilibrium(PyValue n_AB, PyValue n_Ab, PyValue n_aB, PyValue n_ab) {
    for (const PyValue* count : {&n_AB, &n_Ab, &n_aB, &n_ab}) {
        bool ok = is_integer(*count);
        if (ok) ok = TRY(py::less_equal(int_value(0), *count));
        if (!ok) return fail(msg::haplotype_counts_range);
    }
    // The total is an exact int, so huge counts cannot wrap around.
    PyValue n = TRY(py::builtin_sum(py::make_list(ValueVector{n_AB, n_Ab, n_aB, n_ab})));
    bool any = TRY(py::less_equal(int_value(1), n));
    if (!any) return fail(msg::haplotypes_none);
    PyValue a_count = TRY(py::add_values(n_AB, n_Ab));
    PyValue pA = TRY(fraction(a_count, n));
    PyValue b_count = TRY(py::add_values(n_AB, n_aB));
    PyValue pB = TRY(fraction(b_count, n));
    // Both alleles must be present at both loci; otherwise the divisors of D' and r2 below would
    // be zero.
    bool ok = TRY(py::less_than(int_value(0), pA));
    if (ok) ok = TRY(py::less_than(pA, int_value(1)));
    if (ok) ok = TRY(py::less_than(int_value(0), pB));
    if (ok) ok = TRY(py::less_than(pB, int_value(1)));
    if (!ok) return fail(msg::loci_monomorphic);
    const PyValue one = int_value(1);
    PyValue pAB = TRY(fraction(n_AB, n));
    PyValue expected = TRY(py::mul_values(pA, pB));
    // D is the observed AB share minus the share expected if the loci were independent. Counts 40,
    // 10, 10, 40 give pA = pB = 0.5 and D = 0.4 - 0.25 = 0.15.
    PyValue D = TRY(py::sub_values(pAB, expected));
    PyValue qA = TRY(py::sub_values(one, pA));
    PyValue qB = TRY(py::sub_values(one, pB));
    bool positive = TRY(py::less_than(int_value(0), D));
    // The largest |D| possible at these allele frequencies depends on its sign: min(pA qB, qA pB)
    // when D is positive, min(pA pB, qA qB) otherwise. It is a positive number, so D' keeps the
    // sign of D. In the example above it is 0.25 and D' = 0.15 / 0.25 = 0.6.
    PyValue first = positive ? TRY(py::mul_values(pA, qB)) : TRY(py::mul_values(pA, pB));
    PyValue second = positive ? TRY(py::mul_values(qA, pB)) : TRY(py::mul_values(qA, qB));
    bool second_smaller = TRY(py::less_than(second, first));
    const PyValue& dmax = second_smaller ? second : first;
    PyValue d_prime = float_value(0.0);
    // D is an exact fraction, so this equality holds precisely when the loci are independent in
    // the sample, free of rounding noise.
    if (!py::values_equal(D, int_value(0))) d_prime = TRY(py::builtin_float(TRY(py::truediv_values(D, dmax))));
    PyValue square = TRY(py::mul_values(D, D));
    PyValue bottom = TRY(py::mul_values(pA, qA));
    bottom = TRY(py::mul_values(bottom, pB));
    bottom = TRY(py::mul_values(bottom, qB));
    // r2 = D^2 / (pA qA pB qB); the example gives 0.0225 / 0.0625 = 0.36.
    PyValue r2 = TRY(py::truediv_values(square, bottom));
    return py::make_dict({{str_value("D"), TRY(py::builtin_float(D))},
                          {str_value("D_prime"), d_prime},
                          {str_value("r2"), TRY(py::builtin_float(r2))}});
}

// ---------------------------------------------------------------------------------------------
// Hardy-Weinberg chi-square test

namespace {

// Genotype counts are ints (of any size) of at least 0; the first that is not is named.
ValueResult check_genotype_counts(const PyValue& n_AA, const PyValue& n_Aa, const PyValue& n_aa) {
    // The name travels with its value so that the message can say which count is wrong. On success
    // the returned value is empty and callers look at the error alone.
    const std::pair<std::string_view, const PyValue*> counts[] = {{"n_AA", &n_AA}, {"n_Aa", &n_Aa}, {"n_aa", &n_aa}};
    for (const auto& [name, value] : counts) {
        bool ok = is_integer(*value);
        if (ok) ok = TRY(py::less_equal(int_value(0), *value));
        if (!ok) return fail(fmt::format(msg::whole_at_least_zero, name));
    }
    return PyValue();
}

}  // namespace

ValueResult compute_bio_hardy_weinberg_test(PyValue n_AA, PyValue n_Aa, PyValue n_aa) {
    TRY(check_genotype_counts(n_AA, n_Aa, n_aa));
    const PyValue one = int_value(1), two = int_value(2);
    PyValue N = TRY(py::add_values(TRY(py::add_values(n_AA, n_Aa)), n_aa));
    bool any = TRY(py::less_equal(one, N));
    if (!any) return fail(msg::individuals_none);
    PyValue alleles = TRY(py::add_values(TRY(py::mul_values(two, n_AA)), n_Aa));
    PyValue twice_n = TRY(py::mul_values(two, N));
    // AA individuals carry two copies of the allele and heterozygotes one, out of 2N copies.
    PyValue p = TRY(fraction(alleles, twice_n));
    // With both alleles present p and q are above zero, so the expected counts and He can be
    // divided by.
    bool both = TRY(py::less_than(int_value(0), p));
    if (both) both = TRY(py::less_than(p, one));
    if (!both) return fail(msg::alleles_missing_expected);
    PyValue q = TRY(py::sub_values(one, p));
    PyValue e_AA = TRY(py::mul_values(TRY(py::mul_values(N, p)), p));
    PyValue e_Aa = TRY(py::mul_values(TRY(py::mul_values(twice_n, p)), q));
    PyValue e_aa = TRY(py::mul_values(TRY(py::mul_values(N, q)), q));
    ValueVector terms;
    // The statistic is summed in exact fractions. Counts 30, 40, 30 give p = 0.5, expected counts
    // 25, 50, 25 and chi2 = 1 + 2 + 1 = 4.
    for (const auto& [observed, expected] :
         {std::pair{&n_AA, &e_AA}, std::pair{&n_Aa, &e_Aa}, std::pair{&n_aa, &e_aa}}) {
        PyValue gap = TRY(py::sub_values(*observed, *expected));
        PyValue square = TRY(py::mul_values(gap, gap));
        push_value(terms, TRY(py::truediv_values(square, *expected)));
    }
    PyValue chi2 = TRY(py::builtin_sum(py::make_list(std::move(terms))));
    PyValue ho = TRY(fraction(n_Aa, N));
    PyValue he = TRY(py::mul_values(TRY(py::mul_values(two, p)), q));
    // F compares observed with expected heterozygosity: 1 - 0.4 / 0.5 = 0.2 for the counts above.
    // An excess of heterozygotes makes it negative.
    PyValue f = TRY(py::sub_values(one, TRY(py::truediv_values(ho, he))));
    PyValue chi2_float = TRY(py::builtin_float(chi2));
    // The upper tail of a chi-square variable with one degree of freedom equals erfc(sqrt(x / 2)),
    // which needs no general gamma function. A chi2 of 4 gives about 0.0455.
    double p_value = std::erfc(std::sqrt(chi2_float.as_float() / 2));
    return tidy_dict({{str_value("p"), TRY(py::builtin_float(p))},
                      {str_value("q"), TRY(py::builtin_float(q))},
                      {str_value("exp_AA"), TRY(py::builtin_float(e_AA))},
                      {str_value("exp_Aa"), TRY(py::builtin_float(e_Aa))},
                      {str_value("exp_aa"), TRY(py::builtin_float(e_aa))},
                      {str_value("chi2"), chi2_float},
                      {str_value("p_value"), float_value(p_value)},
                      {str_value("Ho"), TRY(py::builtin_float(ho))},
                      {str_value("He"), TRY(py::builtin_float(he))},
                      {str_value("F"), TRY(py::builtin_float(f))}});
}

// ---------------------------------------------------------------------------------------------
// Hardy-Weinberg exact test

ValueResult compute_bio_hardy_weinberg_exact_test(PyValue n_AA, PyValue n_Aa, PyValue n_aa) {
    TRY(check_genotype_counts(n_AA, n_Aa, n_aa));
    // The sums of counts of any size stay exact ints until they are known to be small.
    PyValue N = TRY(py::add_values(TRY(py::add_values(n_AA, n_Aa)), n_aa));
    // The limit of 1000 is tested on the exact sum, before the conversions to int64 and the
    // factorial table sized by N.
    bool sized = TRY(py::less_equal(int_value(1), N));
    if (sized) sized = TRY(py::less_equal(N, int_value(1000)));
    if (!sized) return fail(msg::exact_test_size);
    PyValue copies_A = TRY(py::add_values(TRY(py::mul_values(int_value(2), n_AA)), n_Aa));
    PyValue copies = TRY(py::mul_values(int_value(2), N));
    bool both = TRY(py::less_than(int_value(0), copies_A));
    if (both) both = TRY(py::less_than(copies_A, copies));
    if (!both) return fail(msg::alleles_missing);
    const int64_t n = TRY(py::to_i64(N));
    const int64_t n_A = TRY(py::to_i64(copies_A));
    // n_A and n_B add up to 2n, so both are even or both are odd. n_Aa shares that parity because
    // n_A = 2 n_AA + n_Aa, and the halvings in weight_of therefore leave no remainder.
    const int64_t n_B = 2 * n - n_A;
    const int64_t observed = TRY(py::to_i64(n_Aa));
    // Levene's probabilities share the denominator C(2N, n_A), so they are compared and summed as
    // their integer weights N! 2^h / (hom_A! h! hom_B!).
    std::vector<py::BigInt> factorial(static_cast<size_t>(n) + 1);
    // Indexes up to n are enough: h cannot exceed the smaller allele count, which is at most n,
    // and the homozygote counts are smaller still.
    factorial[0] = 1;
    for (int64_t i = 1; i <= n; ++i) factorial[static_cast<size_t>(i)] = factorial[static_cast<size_t>(i - 1)] * i;
    // The weight of a sample with h heterozygotes at the fixed allele counts. The three group
    // sizes add up to n, so the division is a multinomial coefficient and exact; the shift
    // multiplies by 2^h for the two ways a heterozygote can receive its alleles.
    auto weight_of = [&](int64_t h) {
        py::BigInt below = factorial[static_cast<size_t>((n_A - h) / 2)] * factorial[static_cast<size_t>(h)];
        below *= factorial[static_cast<size_t>((n_B - h) / 2)];
        py::BigInt weight = factorial[static_cast<size_t>(n)] / below;
        mpz_mul_2exp(weight.get_mpz_t(), weight.get_mpz_t(), static_cast<mp_bitcnt_t>(h));
        return weight;
    };
    const py::BigInt observed_weight = weight_of(observed);
    py::BigInt tail = 0;
    // Starts at the parity of n_A and steps by 2, which visits just the heterozygote counts that
    // these allele counts permit.
    for (int64_t h = n_A % 2; h <= std::min(n_A, n_B); h += 2) {
        py::BigInt weight = weight_of(h);
        // Integers make ties exact: an outcome as likely as the observed one is counted, and so is
        // the observed one itself.
        if (weight <= observed_weight) tail += weight;
    }
    py::BigInt total;
    // The weights over the possible h add up to C(2n, n_A), so the total needs no second loop. For
    // counts 1, 0, 1 the weights are 2 at h = 0 and 4 at h = 2, the total is C(4, 2) = 6 and the
    // p-value is 2/6.
    mpz_bin_uiui(total.get_mpz_t(), static_cast<unsigned long>(2 * n), static_cast<unsigned long>(n_A));
    PyValue p_value = py::make_fraction(py::Rational(tail, total));
    PyValue p_observed = py::make_fraction(py::Rational(observed_weight, total));
    return py::make_dict({{str_value("p_value"), TRY(py::builtin_float(p_value))},
                          {str_value("p_observed"), TRY(py::builtin_float(p_observed))}});
}

// ---------------------------------------------------------------------------------------------
// Aligned DNA sequences

namespace {

// The sequences of the text, split at white space and upper-cased, each DNA and all one length.
tal::PyResult<std::vector<std::string>> read_aligned_sequences(const PyValue& text, int64_t minimum) {
    if (!text.is(Kind::Str)) return PyError{ErrorKind::Value, std::string(msg::aligned_not_text)};
    // With no separator given, split treats a run of white space as one break and yields no empty
    // pieces, so line breaks and double spaces do no harm.
    PyValue pieces = TRY(py::str_method(text.as<py::PyStr>().text, "split", {}));
    std::vector<std::string> seqs;
    for (const PyValue& piece : pieces.as<py::PyList>().items)
        seqs.push_back(tal::text::to_upper(piece.as<py::PyStr>().text));
    // The number of sequences is tested first, then the letters, then the lengths, so a text with
    // several faults reports them in that order. Callers ask for at least 2, which makes the later
    // uses of front() valid.
    if (static_cast<int64_t>(seqs.size()) < minimum)
        return PyError{ErrorKind::Value, fmt::format(msg::sequences_too_few, std::to_string(minimum))};
    for (const std::string& seq : seqs) {
        // Gaps and ambiguity codes such as N are refused outright, which lets variation_of assume
        // four letters.
        bool dna = !seq.empty() && seq.find_first_not_of("ACGT") == std::string::npos;
        if (!dna) return PyError{ErrorKind::Value, std::string(msg::sequences_not_dna)};
    }
    for (const std::string& seq : seqs)
        if (seq.size() != seqs.front().size()) return PyError{ErrorKind::Value, std::string(msg::sequences_unaligned)};
    return seqs;
}

// The segregating columns and the differing letters summed over all pairs, counted column by column
// from the letter counts: a column with counts c differs in n(n-1)/2 - sum c(c-1)/2 pairs. This is
// the pair-by-pair count in time linear in the text.
struct Variation {
    int64_t segregating = 0;
    int64_t pair_differences = 0;
};

// Expects what read_aligned_sequences guarantees: at least one sequence, equal lengths and the
// letters A, C, G and T. Every letter other than A, C or G would be counted as T.
Variation variation_of(const std::vector<std::string>& seqs) {
    const int64_t n = static_cast<int64_t>(seqs.size());
    const int64_t pairs = n * (n - 1) / 2;
    Variation v;
    for (size_t column = 0; column < seqs.front().size(); ++column) {
        int64_t counts[4] = {0, 0, 0, 0};
        for (const std::string& seq : seqs) {
            switch (seq[column]) {
            case 'A': ++counts[0]; break;
            case 'C': ++counts[1]; break;
            case 'G': ++counts[2]; break;
            default: ++counts[3]; break;
            }
        }
        int64_t same = 0, letters = 0;
        for (int64_t c : counts) {
            // A column A, A, C, C has 6 pairs, of which 1 + 1 = 2 match, leaving 4 that differ.
            same += c * (c - 1) / 2;
            letters += c > 0;
        }
        // A site adds one here however many different letters it shows.
        v.segregating += letters > 1;
        v.pair_differences += pairs - same;
    }
    return v;
}

// The exact mean number of pairwise differences, as a Fraction.
ValueResult mean_pairwise_differences(const std::vector<std::string>& seqs, const Variation& v) {
    // At least two sequences are needed, or the number of pairs is zero. Both callers ensure that
    // through the minimum they pass to the reader.
    const int64_t n = static_cast<int64_t>(seqs.size());
    return fraction(int_value(v.pair_differences), int_value(n * (n - 1) / 2));
}

// The exactly rounded sum of 1/i (or 1/i^2) for i = 1 .. n - 1.
ValueResult harmonic(int64_t n, bool squared) {
    ValueVector terms;
    // The terms are rounded to doubles one by one and the sum of those is rounded once. For n = 4
    // the plain sum is 1 + 1/2 + 1/3 = 1.8333 and the squared one is 1 + 1/4 + 1/9 = 1.3611.
    for (int64_t i = 1; i < n; ++i) terms.push_back(float_value(1.0 / static_cast<double>(squared ? i * i : i)));
    return py::math_fsum(py::make_list(std::move(terms)));
}

}  // namespace

ValueResult compute_bio_watterson_theta(PyValue seqs, PyValue) {
    std::vector<std::string> set = TRY(read_aligned_sequences(seqs, 2));
    const Variation v = variation_of(set);
    double a_n = TRY(harmonic(static_cast<int64_t>(set.size()), false)).as_float();
    // Dividing by a_n corrects for sample size, since larger samples show more segregating sites.
    // Three sites among 4 sequences give 3 / 1.8333 = 1.636; with 2 sequences a_n is 1 and theta
    // equals S.
    double theta = static_cast<double>(v.segregating) / a_n;
    double theta_site = theta / static_cast<double>(set.front().size());
    return tidy_dict({{str_value("S"), int_value(v.segregating)},
                      {str_value("theta"), float_value(theta)},
                      {str_value("theta_site"), float_value(theta_site)}});
}

ValueResult compute_bio_nucleotide_diversity(PyValue seqs) {
    std::vector<std::string> set = TRY(read_aligned_sequences(seqs, 2));
    // k stays a fraction until the dict is built, so the per-site value is rounded once as well.
    // AA, AA and AT differ in 2 of 3 pairs at one site: k = 2/3 and pi = 1/3.
    PyValue k = TRY(mean_pairwise_differences(set, variation_of(set)));
    PyValue per_site = TRY(py::truediv_values(k, int_value(static_cast<int64_t>(set.front().size()))));
    return py::make_dict(
        {{str_value("k"), TRY(py::builtin_float(k))}, {str_value("pi"), TRY(py::builtin_float(per_site))}});
}

ValueResult compute_bio_tajima_d(PyValue seqs, PyValue) {
    // Four is the smallest usable sample: with two or three sequences c1 and c2 both work out to
    // zero, and D would be divided by a zero variance.
    std::vector<std::string> set = TRY(read_aligned_sequences(seqs, 4));
    const Variation v = variation_of(set);
    // Without a segregating site both the numerator and the variance are zero.
    if (v.segregating < 1) return fail(msg::no_segregating_site);
    double k = TRY(py::builtin_float(TRY(mean_pairwise_differences(set, v)))).as_float();
    const int64_t n = static_cast<int64_t>(set.size());
    const double a1 = TRY(harmonic(n, false)).as_float();
    const double a2 = TRY(harmonic(n, true)).as_float();
    const double nf = static_cast<double>(n);
    // Constants of Tajima's variance formula, which depend on the sample size alone. For n = 4, b1
    // = 5/9, c1 = 5/9 - 6/11 = 0.0101 and e1 = 0.00551. The integer products are formed before the
    // division, so each quotient is rounded once.
    const double b1 = static_cast<double>(n + 1) / static_cast<double>(3 * (n - 1));
    const double b2 = static_cast<double>(2 * (n * n + n + 3)) / static_cast<double>((9 * n) * (n - 1));
    const double c1 = b1 - 1 / a1;
    const double c2 = (b2 - static_cast<double>(n + 2) / (a1 * nf)) + a2 / (a1 * a1);
    const double e1 = c1 / a1;
    const double e2 = c2 / (a1 * a1 + a2);
    const double S = static_cast<double>(v.segregating);
    const double variance = e1 * S + (e2 * S) * static_cast<double>(v.segregating - 1);
    // D compares two estimates of diversity, the mean pairwise difference and S / a1, and is
    // positive when the first is larger. Four sequences with three sites split two against two
    // have k = 2 and S / a1 = 1.636, which gives D of about 2.01.
    const double D = (k - S / a1) / std::sqrt(variance);
    return tidy_dict({{str_value("D"), float_value(D)}, {str_value("k"), float_value(k)}});
}

// ---------------------------------------------------------------------------------------------
// Pedigree inbreeding

namespace {

// Individuals by number in order of first appearance, each child with its two parents.
struct Pedigree {
    std::vector<std::string> names;
    // The inverse of names: index[names[i]] is i, and parents[i] belongs to the same individual.
    std::unordered_map<std::string, size_t> index;
    std::vector<std::vector<size_t>> parents;  // empty for a founder
    std::vector<size_t> children_in_order;     // children in order of first appearance as a child

    // Returns the number of a name, adding the name as a founder when it is new. It may grow
    // parents and move its elements, so references into that vector do not survive a call.
    size_t number_of(const std::string& name) {
        auto [it, added] = index.try_emplace(name, names.size());
        if (added) {
            names.push_back(name);
            parents.emplace_back();
        }
        return it->second;
    }
};

tal::PyResult<Pedigree> read_pedigree(const PyValue& edges) {
    Pedigree pedigree;
    std::vector<bool> is_child;
    // An input that is not a list reads as a pedigree without individuals, and the caller then
    // reports the requested individual as not in it.
    const ValueVector& items = edges.is(Kind::List) ? edges.as<py::PyList>().items : ValueVector{};
    for (const PyValue& edge : items) {
        bool pair = edge.is(Kind::Tuple) && edge.as<py::PyTuple>().items.size() == 2;
        if (pair) pair = edge.as<py::PyTuple>().items[0].is(Kind::Str) && edge.as<py::PyTuple>().items[1].is(Kind::Str);
        if (!pair) return PyError{ErrorKind::Value, std::string(msg::pedigree_edge_shape)};
        const std::string& parent = edge.as<py::PyTuple>().items[0].as<py::PyStr>().text;
        const std::string& child = edge.as<py::PyTuple>().items[1].as<py::PyStr>().text;
        if (parent == child) return PyError{ErrorKind::Value, std::string(msg::own_parent)};
        size_t c = pedigree.number_of(child);
        size_t p = pedigree.number_of(parent);
        // The flags grow along with the numbering, so c is a valid index just below.
        is_child.resize(pedigree.names.size(), false);
        if (!is_child[c]) {
            is_child[c] = true;
            pedigree.children_in_order.push_back(c);
        }
        // This reference is taken after both number_of calls, because either could have moved the
        // elements of parents.
        std::vector<size_t>& listed = pedigree.parents[c];
        if (std::find(listed.begin(), listed.end(), p) != listed.end())
            return PyError{ErrorKind::Value, fmt::format(msg::parent_twice, parent, child)};
        listed.push_back(p);
    }
    // A missing or a third parent shows up here, once the edges have been read, since they may
    // come in any order. Afterwards an individual has either no parents or two, which Kinship
    // depends on.
    for (size_t c : pedigree.children_in_order)
        if (pedigree.parents[c].size() != 2)
            return PyError{ErrorKind::Value, fmt::format(msg::parents_not_two, pedigree.names[c])};
    // The upward walk from every child, without recursion: a name met again on the current chain
    // closes a cycle.
    enum class Mark : uint8_t { None, Visiting, Done };
    // Visiting marks the individuals on the current chain and Done those whose ancestors have been
    // walked. Two states would not do: a shared ancestor is met twice in a valid pedigree and must
    // not pass for a cycle.
    std::vector<Mark> mark(pedigree.names.size(), Mark::None);
    for (size_t start : pedigree.children_in_order) {
        if (mark[start] == Mark::Done) continue;
        // An entry holds an individual and the position of its next parent to visit, which takes
        // the place of a call stack on deep pedigrees.
        std::vector<std::pair<size_t, size_t>> chain = {{start, 0}};
        mark[start] = Mark::Visiting;
        while (!chain.empty()) {
            auto& [x, next] = chain.back();
            if (next < pedigree.parents[x].size()) {
                // The position advances before emplace_back, which may move the chain and leave x
                // and next dangling; neither is used again in this pass.
                size_t q = pedigree.parents[x][next++];
                if (mark[q] == Mark::Done) continue;
                if (mark[q] == Mark::Visiting) return PyError{ErrorKind::Value, std::string(msg::pedigree_cycle)};
                mark[q] = Mark::Visiting;
                chain.emplace_back(q, 0);
            } else {
                mark[x] = Mark::Done;
                chain.pop_back();
            }
        }
    }
    return pedigree;
}

// Coefficients of kinship by the exact recursion over a parents-first order: for two individuals,
// the later one in that order is no ancestor of the other, so their kinship is the mean of its
// parents' kinships with the other. The inbreeding coefficient of a child is its parents' kinship;
// this equals Wright's sum over non-overlapping paths, term for term, in time polynomial in the
// size of the pedigree where the path sum grows exponentially with its depth.
class Kinship {
public:
    // Ranks individuals so that parents come before their children, with the same kind of explicit
    // stack as read_pedigree. The walk has no cycle check of its own and relies on the reader
    // having refused cycles. The pedigree is held by reference and must outlive this object.
    explicit Kinship(const Pedigree& pedigree) : m_pedigree(pedigree), m_rank(pedigree.names.size()) {
        const size_t n = pedigree.names.size();
        std::vector<bool> placed(n, false);
        size_t next_rank = 0;
        for (size_t start = 0; start < n; ++start) {
            std::vector<std::pair<size_t, size_t>> chain = {{start, 0}};
            while (!chain.empty()) {
                auto& [x, next] = chain.back();
                // An individual reached along two lines may already have its rank, and then the
                // repeated entry is just dropped.
                if (placed[x]) {
                    chain.pop_back();
                } else if (next < pedigree.parents[x].size()) {
                    chain.emplace_back(pedigree.parents[x][next++], 0);
                } else {
                    placed[x] = true;
                    m_rank[x] = next_rank++;
                    chain.pop_back();
                }
            }
        }
        // One slot per ordered pair, so memory grows with the square of the number of individuals.
        // The table is not resized later, which keeps the slot references in kinship valid during
        // its recursion.
        m_memo.resize(n * n);
    }

    mpq_class inbreeding(size_t x) {
        const std::vector<size_t>& ps = m_pedigree.parents[x];
        // Founders count as not inbred, which ends the recursion between this method and kinship.
        return ps.empty() ? mpq_class(0) : kinship(ps[0], ps[1]);
    }

private:
    mpq_class kinship(size_t a, size_t b) {
        std::optional<mpq_class>& slot = m_memo[a * m_rank.size() + b];
        if (slot) return *slot;
        mpq_class value;
        if (a == b) {
            // Two draws from the same individual pick the same copy half the time, and otherwise
            // match with its inbreeding coefficient: 1/2 + F/2.
            value = (1 + inbreeding(a)) / 2;
        } else {
            size_t later = m_rank[a] > m_rank[b] ? a : b;
            size_t other = later == a ? b : a;
            const std::vector<size_t>& ps = m_pedigree.parents[later];
            // If the later one is a founder the value stays 0, so founders are unrelated to one
            // another. For a child E of full sibs C and D from founders A and B, kinship(A, D) =
            // (1/2 + 0) / 2 = 1/4, likewise for B, and F of E is 1/4.
            if (!ps.empty()) value = (kinship(ps[0], other) + kinship(ps[1], other)) / 2;
        }
        value.canonicalize();
        // Kinship is symmetric, so the result is stored under both orders and a later call with a
        // and b swapped finds it.
        m_memo[b * m_rank.size() + a] = value;
        slot = value;
        return value;
    }

    const Pedigree& m_pedigree;
    std::vector<size_t> m_rank;
    std::vector<std::optional<mpq_class>> m_memo;
};

}  // namespace

ValueResult compute_bio_pedigree_inbreeding(PyValue pedigree, PyValue individual) {
    Pedigree read = TRY(read_pedigree(pedigree));
    bool is_text = individual.is(Kind::Str);
    std::string name = is_text ? individual.as<py::PyStr>().text : TRY(py::format_value(individual, ""));
    // A value that is not text is formatted for the message but not looked up, so the number 1
    // does not match an individual named "1".
    auto found = is_text ? read.index.find(name) : read.index.end();
    if (found == read.index.end()) return fail(fmt::format(msg::not_in_pedigree, name));
    Kinship kinship(read);
    PyValue F = py::make_fraction(py::Rational(kinship.inbreeding(found->second)));
    return py::make_dict({{str_value("F"), TRY(py::builtin_float(F))}});
}

// ---------------------------------------------------------------------------------------------
// Mendelian crosses

tal::PyResult<std::vector<tal::LetterPair>> read_genotype_pairs(std::string_view text, std::string_view name) {
    auto read = tal::read_letter_pairs(text);
    if (const auto* fault = std::get_if<tal::LetterPairsFault>(&read)) {
        // Two kinds of fault get different messages: text that does not divide into letter pairs,
        // and a pair whose letters name different genes.
        if (!fault->mixed) return PyError{ErrorKind::Value, fmt::format(msg::genotype_shape, name)};
        return PyError{ErrorKind::Value, fmt::format(msg::genotype_mixed_locus, name, fault->first, fault->second)};
    }
    std::vector<tal::LetterPair> pairs = std::move(std::get<std::vector<tal::LetterPair>>(read));
    bool seen[26] = {};
    for (const auto& [a, b] : pairs) {
        // Upper and lower case map to the same index from 0 to 25, so AaAA is caught as a repeated
        // locus.
        int gene = (a >= 'a' ? a - 'a' : a - 'A');
        if (seen[gene]) return PyError{ErrorKind::Value, fmt::format(msg::genotype_repeated_locus, name)};
        seen[gene] = true;
    }
    // Six loci bound the work in the crosses: the scale reaches at most 4^6 = 4096 and the
    // phenotype classes 2^6 = 64.
    if (pairs.size() > 6) return PyError{ErrorKind::Value, fmt::format(msg::genotype_too_many_loci, name)};
    return pairs;
}

namespace {

// One locus, the dominant (upper-case) allele first.
using Locus = std::pair<char, char>;

using tal::text::ascii_upper;
using tal::text::is_ascii_upper;

Locus ordered(char a, char b) {
    // Upper case before lower case, then by letter.
    auto key = [](char c) { return std::pair{!is_ascii_upper(c), c}; };
    return key(b) < key(a) ? Locus{b, a} : Locus{a, b};
}

tal::PyResult<std::vector<Locus>> read_genotype(const PyValue& text, std::string_view name) {
    if (!text.is(Kind::Str)) return PyError{ErrorKind::Value, fmt::format(msg::genotype_shape, name)};
    std::vector<tal::LetterPair> pairs = TRY(read_genotype_pairs(text.as<py::PyStr>().text, name));
    std::vector<Locus> loci;
    for (const auto& [a, b] : pairs) loci.push_back(ordered(a, b));
    return loci;
}

// Loci are matched by position, so AaBb and BbAa are refused although they name the same genes.
// Comparing the first letters in upper case is enough, because the reader has made sure that both
// letters of a pair name one gene.
ValueResult check_same_loci(std::initializer_list<const std::vector<Locus>*> genotypes) {
    const std::vector<Locus>& reference = **genotypes.begin();
    for (const std::vector<Locus>* g : genotypes) {
        bool same = g->size() == reference.size();
        for (size_t i = 0; same && i < g->size(); ++i)
            same = ascii_upper((*g)[i].first) == ascii_upper(reference[i].first);
        if (!same) return fail(msg::genotypes_differ);
    }
    return PyValue();
}

// Of the four equally likely gamete pairings of two parental loci, those that pass the test.
template <typename Test>
int64_t pairings(const Locus& l1, const Locus& l2, Test test) {
    // The test receives the pair in order, dominant allele first. For Aa x Aa the pairings are AA,
    // Aa, Aa and aa, so a test for a dominant first allele passes 3 of 4.
    int64_t hits = 0;
    for (char x : {l1.first, l1.second})
        for (char y : {l2.first, l2.second}) hits += test(ordered(x, y));
    return hits;
}

ValueResult exact(int64_t numerator, int64_t denominator) {
    return fraction(int_value(numerator), int_value(denominator));
}

// "numerator/denominator" of an exact probability in lowest terms.
std::string fraction_text(int64_t numerator, int64_t denominator) {
    // A zero numerator still reduces properly: gcd(0, 16) is 16, which prints 0/1.
    int64_t g = std::gcd(numerator, denominator);
    if (g == 0) g = 1;
    return std::to_string(numerator / g) + "/" + std::to_string(denominator / g);
}

}  // namespace

ValueResult compute_bio_cross_phenotype_ratio(PyValue parent1, PyValue parent2, PyValue) {
    std::vector<Locus> g1 = TRY(read_genotype(parent1, "parent1"));
    std::vector<Locus> g2 = TRY(read_genotype(parent2, "parent2"));
    TRY(check_same_loci({&g1, &g2}));
    // Every probability is a count over 4 per locus; classes are kept as counts over 4^loci.
    int64_t n_genotypes = 1, dominant = 1, recessive = 1, scale = 1;
    // Starts as one class of weight 1, which the loop splits locus by locus. Multiplying the
    // counts treats the loci as independent.
    std::vector<int64_t> classes = {1};
    for (size_t i = 0; i < g1.size(); ++i) {
        std::vector<Locus> offspring;
        // pairings serves purely as an iterator here: the lambda collects the distinct offspring
        // genotypes and its zero return makes the sum meaningless.
        pairings(g1[i], g2[i], [&](const Locus& l) {
            if (std::find(offspring.begin(), offspring.end(), l) == offspring.end()) offspring.push_back(l);
            return 0;
        });
        n_genotypes *= static_cast<int64_t>(offspring.size());
        int64_t dom = pairings(g1[i], g2[i], [](const Locus& l) { return is_ascii_upper(l.first); });
        int64_t rec = pairings(g1[i], g2[i], [](const Locus& l) { return !is_ascii_upper(l.first); });
        dominant *= dom;
        recessive *= rec;
        scale *= 4;
        std::vector<int64_t> next;
        // A class splits into its dominant and recessive parts at this locus. Parts of weight zero
        // are dropped, so n_phenotypes counts only the classes that can occur.
        for (int64_t x : classes)
            for (int64_t y : {dom, 4 - dom})
                if (y > 0) next.push_back(x * y);
        classes = std::move(next);
    }
    // Starting from 0 works because gcd(0, c) is c.
    int64_t common = 0;
    for (int64_t c : classes) common = std::gcd(common, c);
    // The largest class comes first, so the ratio text does not tell which phenotype a number
    // belongs to. AaBb x AaBb gives the weights 9, 3, 3, 1 and the text 9:3:3:1; AaBb x aabb gives
    // four weights of 4, which reduce to 1:1:1:1.
    std::sort(classes.begin(), classes.end(), std::greater<>());
    std::string ratio;
    for (int64_t c : classes) ratio += (ratio.empty() ? "" : ":") + std::to_string(c / common);
    PyValue p_dom = TRY(exact(dominant, scale));
    PyValue p_rec = TRY(exact(recessive, scale));
    return py::make_dict({{str_value("p_all_dominant"), TRY(py::builtin_float(p_dom))},
                          {str_value("p_all_recessive"), TRY(py::builtin_float(p_rec))},
                          {str_value("n_genotypes"), int_value(n_genotypes)},
                          {str_value("n_phenotypes"), int_value(static_cast<int64_t>(classes.size()))},
                          {str_value("ratio"), str_value(ratio)}});
}

ValueResult compute_bio_cross_genotype_probability(PyValue parent1, PyValue parent2, PyValue offspring) {
    std::vector<Locus> g1 = TRY(read_genotype(parent1, "parent1"));
    std::vector<Locus> g2 = TRY(read_genotype(parent2, "parent2"));
    std::vector<Locus> child = TRY(read_genotype(offspring, "offspring"));
    TRY(check_same_loci({&g1, &g2, &child}));
    int64_t hits = 1, scale = 1;
    for (size_t i = 0; i < g1.size(); ++i) {
        // The child's loci were put in order by the reader as well, so aA matches Aa. For AaBb
        // from AaBb x AaBb the hits are 2 * 2 = 4 out of 16, reported as 0.25 and 1/4. One
        // impossible locus makes the whole product zero.
        hits *= pairings(g1[i], g2[i], [&](const Locus& l) { return l == child[i]; });
        scale *= 4;
    }
    PyValue p = TRY(exact(hits, scale));
    return py::make_dict({{str_value("probability"), TRY(py::builtin_float(p))},
                          {str_value("fraction"), str_value(fraction_text(hits, scale))}});
}

}  // namespace bio
