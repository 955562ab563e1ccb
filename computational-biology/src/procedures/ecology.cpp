/*
 * Computes ecological indices and population estimates over Python-style values: diversity,
 * dominance, richness, coverage, rarefaction, a species-area fit, dissimilarity of two samples and
 * mark-recapture sizes. The procedures that take a count vector first pass it through
 * check_counts, which drops zeros, so later steps can rely on a non-empty list of positive counts.
 * Much of the arithmetic stays in exact ints and Fractions and becomes a float in the last steps,
 * so the guards before each division matter more than rounding. Bad input ends a procedure early
 * through fail, require or TRY, usually with a text from msg. Rarefaction also reads and charges a
 * shared work counter.
 */
#include "procedures/ecology.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/validators.hpp"
#include "framework/values.hpp"
#include "procedures/line_fit.hpp"
#include "tables/tables.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/convert.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/format_value.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/math_call.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/pyfrac.hpp"
#include "tal/py/rational.hpp"

namespace bio {

namespace msg {
// Texts holding {} go through fmt::format with the input's label or name; the others are handed to
// fail as they stand.
constexpr std::string_view counts_not_list = "{} must be a list of counts";
constexpr std::string_view counts_all_zero = "{}: at least one species must have a positive count";
constexpr std::string_view rare_threshold_range = "rare_threshold must be a whole number >= 1";
constexpr std::string_view ace_only_singletons =
    "the only rare species are singletons, so ACE is undefined (use the bias-corrected Chao1)";
constexpr std::string_view base_choice = "base must be e, 2 or 10";
constexpr std::string_view estimator_choice = "estimator must be infinite or finite";
constexpr std::string_view finite_needs_two = "the finite-sample estimator needs at least 2 individuals";
constexpr std::string_view all_singletons =
    "every species is a singleton: the finite-sample dominance is 0 and its inverse undefined";
// The figure here repeats the literal limit tested in compute_bio_brillouin_diversity, so the two
// must change together.
constexpr std::string_view individuals_200000 = "at most 200000 individuals";
constexpr std::string_view rarefaction_n_range = "n must be a whole number from 1 to the number of individuals";
// This limit appears as a literal in compute_bio_rarefaction too, and again in the range checks of
// binomial and expected_species_exact. Raising one without the others would let a request past the
// polite refusal and into a TAL_VERIFY.
constexpr std::string_view individuals_100000 = "at most 100000 individuals";
constexpr std::string_view species_area_shape = "A and S must be lists of equal length";
constexpr std::string_view samples_shape = "x and y must list the same species in the same order";
constexpr std::string_view abundance_negative = "abundances must be zero or positive";
constexpr std::string_view sample_empty = "each sample needs at least one species";
constexpr std::string_view whole_at_least_one = "{} must be a whole number >= 1";
constexpr std::string_view recaptures_exceed = "R cannot exceed M or C";
constexpr std::string_view schnabel_shape = "C, R and M need one value per sampling occasion (at least 2)";
constexpr std::string_view catches_range = "catches must be whole numbers >= 1";
constexpr std::string_view recaptures_range = "recaptures must be whole numbers from 0 to the catch";
constexpr std::string_view marked_range = "marked animals at large must be whole numbers >= 0";
constexpr std::string_view never_recaptured =
    "no marked animal was ever recaptured: the population cannot be estimated";
}  // namespace msg

using tal::ErrorKind;
using tal::PyError;
using tal::py::Kind;
using tal::py::ValuePair;
using tal::py::ValueVector;

namespace py = tal::py;

namespace {

// The items of a list or tuple the caller has already tested.
const ValueVector& items_of(const PyValue& v) {
    // The result is a reference into the object behind v, so v has to outlive it. That is why the
    // procedures keep the list from check_counts in a local while they walk its items.
    return v.is(Kind::List) ? v.as<py::PyList>().items : v.as<py::PyTuple>().items;
}

PyValue list_of(ValueVector items) { return py::make_list(std::move(items)); }

// Follows Python's sum: ints add exactly without overflow, and an empty vector gives the int 0,
// which count_equal relies on when nothing matches.
ValueResult sum_of(ValueVector items) { return py::builtin_sum(list_of(std::move(items))); }

ValueResult result_dict(std::vector<ValuePair> entries) { return py::make_dict(std::move(entries)); }

ValueResult len_of(const PyValue& v) { return py::builtin_len(v); }

// C(n, k) for ints already checked to lie within [0, 100000]: the exact int that math_comb gives,
// by GMP's binomial, which takes milliseconds where a quotient of range products takes tens.
ValueResult binomial(const PyValue& n, const PyValue& k) {
    int64_t top = TRY(py::to_i64(n));
    int64_t bottom = TRY(py::to_i64(k));
    // The lower bounds also matter for the casts below, since a negative value would wrap to a
    // huge unsigned long.
    TAL_VERIFY(0 <= top && top <= 100000 && 0 <= bottom && bottom <= 100000);
    // Arises in rarefaction when fewer than n individuals lie outside a species. With counts 3 and
    // 1 and n = 2, the first species leaves one other individual, C(1, 2) = 0, and so it turns up
    // in every subsample.
    if (bottom > top) return int_value(0);
    py::BigInt value;
    mpz_bin_uiui(value.get_mpz_t(), static_cast<unsigned long>(top), static_cast<unsigned long>(bottom));
    return py::int_from_bigint(std::move(value));
}

// The product of `factors`, multiplied in pairs so that the big multiplications meet operands of
// similar size.
py::BigInt product_of(std::vector<py::BigInt> factors) {
    // The empty product is 1; without this case front() below would read from an empty vector.
    if (factors.empty()) return py::BigInt(1);
    while (factors.size() > 1) {
        size_t half = 0;
        // Works in place: half never runs ahead of i, so a write lands on a slot whose old value
        // has already been used. Five factors a b c d e become ab, cd, e, then abcd, e, then
        // abcde.
        for (size_t i = 0; i + 1 < factors.size(); i += 2) factors[half++] = factors[i] * factors[i + 1];
        // An odd factor at the end has no partner and moves on to the next round unchanged. The
        // size is at least 3 here, so half lies below the last index and the move is not onto
        // itself.
        if (factors.size() % 2 == 1) factors[half++] = std::move(factors.back());
        factors.resize(half);
    }
    return std::move(factors.front());
}

// The sum over the counts c of 1 - C(N - c, n) / C(N, n) as one exact Fraction: (k C(N, n) - the
// sum of the C(N - c, n)) / C(N, n) over k counts, the same rational that adding the k Fractions
// gives. The binomials of the distinct N - c are taken in increasing order, each from the one
// before by C(b, n) = C(a, n) (a + 1)...b / ((a + 1 - n)...(b - n)), so only the first costs a
// full binomial. nullopt when a count is not a small int (the steps then run as documented).
std::optional<ValueResult> expected_species_exact(const ValueVector& counts, const PyValue& n_total, const PyValue& n,
                                                  const PyValue& subsamples) {
    // The caller accepts any n that is int-like, which need not mean Kind::Int, so this test comes
    // before as_int.
    if (!n_total.is(Kind::Int) || !n.is(Kind::Int)) return std::nullopt;
    const int64_t total = n_total.as_int(), drawn = n.as_int();
    std::vector<int64_t> others;
    others.reserve(counts.size());
    for (const PyValue& count : counts) {
        if (!count.is(Kind::Int)) return std::nullopt;
        // Individuals that do not belong to this species. The counts add up to N, so the
        // difference cannot drop below 0.
        others.push_back(total - count.as_int());
        TAL_VERIFY(0 <= others.back() && others.back() <= 100000);
    }
    std::vector<int64_t> distinct = others;
    // The ascending order serves three steps: unique needs equal values side by side, the
    // recurrence only moves upward, and lower_bound searches this vector at the end.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Fresh entries are 0, which is already the right value for the sizes the loop skips.
    std::vector<py::BigInt> missing(distinct.size());  // C(a, n) for each distinct a, ascending
    // Stays at -1 until the first nonzero binomial has been computed; after that it holds the a to
    // which current belongs.
    int64_t at = -1;
    py::BigInt current;
    for (size_t i = 0; i < distinct.size(); ++i) {
        const int64_t a = distinct[i];
        // Skipping is also needed for the recurrence, as a binomial of 0 cannot be scaled up to a
        // nonzero one.
        if (a < drawn) continue;  // C(a, n) is 0
        if (at < 0) {
            mpz_bin_uiui(current.get_mpz_t(), static_cast<unsigned long>(a), static_cast<unsigned long>(drawn));
        } else {
            // For counts 5, 3, 2 and n = 3 the others are 5, 7, 8. C(5, 3) = 10; going to 7
            // multiplies by 6 * 7 = 42 and divides by 3 * 4 = 12, giving 35 = C(7, 3); going to 8
            // gives 35 * 8 / 5 = 56. The multiplication has to come first, because mpz_divexact is
            // only correct when the division leaves no remainder.
            current *= py::range_product(at + 1, a);
            mpz_divexact(current.get_mpz_t(), current.get_mpz_t(),
                         py::range_product(at + 1 - drawn, a - drawn).get_mpz_t());
        }
        at = a;
        missing[i] = current;
    }
    py::BigInt missing_sum(0);
    // Walks the counts with their repeats, so two species of equal size both add their binomial
    // although it was computed once.
    for (int64_t a : others)
        missing_sum +=
            missing[static_cast<size_t>(std::lower_bound(distinct.begin(), distinct.end(), a) - distinct.begin())];
    py::BigInt all_subsamples = *py::to_bigint(subsamples);
    // In the example above C(10, 3) = 120, so the numerator is 3 * 120 - (10 + 35 + 56) = 259 and
    // the expected number of species is 259/120, about 2.16.
    py::BigInt numerator = all_subsamples * static_cast<long>(counts.size()) - missing_sum;
    return fraction(py::int_from_bigint(std::move(numerator)), subsamples);
}

// The int 1 once for every count equal to `which`, summed.
ValueResult count_equal(const ValueVector& counts, int64_t which) {
    // Collects a 1 for each match and sums them, so the tally comes back as a PyValue ready for
    // the exact arithmetic of the callers. No match gives 0.
    ValueVector ones;
    const PyValue wanted = int_value(which);
    for (const PyValue& c : counts)
        if (py::values_equal(c, wanted)) push_value(ones, int_value(1));
    return sum_of(std::move(ones));
}

// float(v) == int(v): whole, for a number the caller has not tested yet.
tal::PyResult<bool> is_whole(const PyValue& v) {
    // A value that either conversion rejects ends in an error, not in false. Otherwise 3.0 equals
    // 3 and passes, while 2.5 is compared with 2 and does not.
    PyValue as_float = TRY(py::builtin_float(v));
    PyValue as_int = TRY(py::builtin_int(v));
    return py::values_equal(as_float, as_int);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The counts reader

ValueResult check_counts(const PyValue& counts, const PyValue& name) {
    std::string label = TRY(py::format_value(name, ""));
    bool shaped = counts.is(Kind::List) || counts.is(Kind::Tuple);
    // The type has to be settled before the length is asked for and before items_of is used below,
    // as items_of treats whatever is not a list as a tuple.
    if (shaped) {
        PyValue length = TRY(len_of(counts));
        shaped = TRY(py::less_equal(int_value(1), length));
    }
    if (!shaped) return fail(fmt::format(msg::counts_not_list, label));
    ValueVector converted;
    // Every entry is checked before zeros are dropped, so a bad entry is refused wherever it
    // stands in the list.
    for (const PyValue& item : items_of(counts)) push_value(converted, TRY(check_whole(name, item, int_value(0))));
    // Zeros mean a species that was looked for and not seen. Dropping them turns [3, 0, 5] into
    // [3, 5], so the length of the result is the number of observed species.
    ValueVector kept;
    for (const PyValue& c : converted) {
        bool positive = TRY(py::less_than(int_value(0), c));
        if (positive) push_value(kept, c);
    }
    // Refusing here guarantees the callers a total of at least 1, which they use as a divisor.
    if (kept.empty()) return fail(fmt::format(msg::counts_all_zero, label));
    return list_of(std::move(kept));
}

// ---------------------------------------------------------------------------------------------
// ACE

ValueResult compute_bio_ace(PyValue counts_in, PyValue rare_threshold, PyValue) {
    // The estimate is S_abund + S_rare / C + (f1 / C) gamma2, where C = 1 - f1 / N_rare. With
    // counts 1, 2, 3, 20 and threshold 10: S_rare = 3, S_abund = 1, f1 = 1, N_rare = 6 and C =
    // 5/6, which leads to 1 + 3.6 + 0 = 4.6.
    PyValue counts = TRY(check_counts(counts_in, str_value("counts")));
    const ValueVector& all = items_of(counts);
    // The comparison runs only for int-like values, so a string or float gets the range message
    // and not a comparison error.
    bool threshold_ok = rare_threshold.is_int_like();
    if (threshold_ok) threshold_ok = TRY(py::less_equal(int_value(1), rare_threshold));
    if (!threshold_ok) return fail(msg::rare_threshold_range);

    ValueVector rare;
    for (const PyValue& c : all) {
        bool is_rare = TRY(py::less_equal(c, rare_threshold));
        if (is_rare) push_value(rare, c);
    }
    const PyValue s_rare = int_value(static_cast<int64_t>(rare.size()));
    // Counting over all species is the same as counting over the rare ones, because the threshold
    // is at least 1 and so every singleton is rare.
    PyValue f1 = TRY(count_equal(all, 1));
    // If there are no rare species, f1 and s_rare are both 0 and would compare equal; this test
    // lets that case through to the branch below. When the rare species are all singletons, f1
    // equals N_rare, the coverage becomes 0 and the divisions by it would fail.
    bool has_singletons = TRY(py::less_than(int_value(0), f1));
    if (has_singletons && py::values_equal(f1, s_rare)) return fail(msg::ace_only_singletons);
    PyValue s_abund = TRY(py::sub_values(int_value(static_cast<int64_t>(all.size())), s_rare));
    // With no rare species N_rare would be 0 and could not divide f1. Nothing needs correcting
    // then, so the estimate is the number of abundant species.
    if (py::values_equal(s_rare, int_value(0))) {
        PyValue observed = TRY(py::builtin_float(s_abund));
        return result_dict({{str_value("ace"), observed}});
    }

    PyValue n_rare = TRY(sum_of(rare));
    PyValue singleton_share = TRY(fraction(f1, n_rare));
    PyValue coverage = TRY(py::sub_values(int_value(1), singleton_share));
    ValueVector pairs;
    for (const PyValue& n : rare) {
        // A singleton contributes 1 * 0 = 0, so only species seen at least twice enter this sum.
        PyValue less_one = TRY(py::sub_values(n, int_value(1)));
        push_value(pairs, TRY(py::mul_values(n, less_one)));
    }
    PyValue pair_sum = TRY(sum_of(std::move(pairs)));
    PyValue top_int = TRY(py::mul_values(s_rare, pair_sum));
    PyValue top = TRY(fraction(top_int, int_value(1)));
    PyValue bottom = TRY(py::mul_values(coverage, n_rare));
    // N_rare - 1 cannot be 0: a rare total of 1 would mean a lone singleton, which was refused
    // above.
    PyValue n_rare_less_one = TRY(py::sub_values(n_rare, int_value(1)));
    bottom = TRY(py::mul_values(bottom, n_rare_less_one));
    // For the counts 1, 2, 3 the pair sum is 0 + 2 + 6 = 8, so top is 3 * 8 = 24 and bottom is 5/6
    // * 6 * 5 = 25.
    PyValue ratio = TRY(py::truediv_values(top, bottom));
    PyValue gamma2 = TRY(py::sub_values(ratio, int_value(1)));
    PyValue zero = TRY(fraction(int_value(0), int_value(1)));
    // Here 24/25 - 1 = -1/25 is raised to 0. A negative value would otherwise pull the estimate
    // down through the singleton term.
    bool negative = TRY(py::less_than(gamma2, zero));  // max keeps the first of equal values
    if (negative) gamma2 = zero;

    PyValue scaled_rare = TRY(py::truediv_values(s_rare, coverage));
    PyValue scaled_singletons = TRY(py::truediv_values(f1, coverage));
    PyValue variation = TRY(py::mul_values(scaled_singletons, gamma2));
    PyValue ace = TRY(py::add_values(s_abund, scaled_rare));
    ace = TRY(py::add_values(ace, variation));
    PyValue estimate = TRY(py::builtin_float(ace));
    return result_dict({{str_value("ace"), estimate}});
}

// ---------------------------------------------------------------------------------------------
// Shannon

ValueResult compute_bio_shannon_diversity(PyValue counts_in, PyValue base, PyValue) {
    PyValue counts = TRY(check_counts(counts_in, str_value("counts")));
    const ValueVector& all = items_of(counts);
    PyValue bases = TRY(tables::LOG_BASES());
    // Membership is tested first so that the lookup of the same key further down cannot miss and
    // surface as a key error.
    bool known = TRY(py::contains(bases, base));
    if (!known) return fail(msg::base_choice);
    PyValue n_total = TRY(sum_of(all));

    ValueVector terms;
    for (const PyValue& n : all) {
        // Both n and N are positive, so p lies in (0, 1] and its logarithm is defined.
        PyValue p = TRY(py::truediv_values(n, n_total));
        PyValue p_again = TRY(py::truediv_values(n, n_total));
        PyValue log_p = TRY(py::math_call("log", p_again));
        push_value(terms, TRY(py::mul_values(p, log_p)));
    }
    PyValue total = TRY(fsum_of(std::move(terms)));
    // This is the entropy in natural logarithms. Only H is rescaled to the chosen base; evenness
    // and the effective number are taken from hn, so they do not depend on base. Counts 1 and 1
    // give hn = ln 2, evenness 1 and an effective number of 2.
    PyValue hn = TRY(py::neg_value(total));
    const PyValue species = int_value(static_cast<int64_t>(all.size()));

    PyValue b = TRY(py::get_item(bases, base));
    PyValue log_b = TRY(py::math_call("log", b));
    PyValue h = TRY(py::truediv_values(hn, log_b));
    PyValue evenness = py::make_float(1.0);
    // A single species has ln 1 = 0 as the divisor, so its evenness is fixed at 1 and the division
    // is skipped.
    if (!py::values_equal(species, int_value(1))) {
        PyValue log_s = TRY(py::math_call("log", species));
        evenness = TRY(py::truediv_values(hn, log_s));
    }
    PyValue effective = TRY(py::math_call("exp", hn));
    PyValue result = TRY(result_dict(
        {{str_value("H"), h}, {str_value("evenness"), evenness}, {str_value("effective_number"), effective}}));
    return tidy_outputs(result);
}

// ---------------------------------------------------------------------------------------------
// Simpson

ValueResult compute_bio_simpson_diversity(PyValue counts_in, PyValue estimator, PyValue) {
    // For counts 3 and 1 the infinite form gives D = (9 + 1) / 16 = 0.625 and an inverse of 1.6;
    // the finite form gives D = (6 + 0) / (4 * 3) = 0.5 and an inverse of 2.
    PyValue counts = TRY(check_counts(counts_in, str_value("counts")));
    const ValueVector& all = items_of(counts);
    PyValue choices = py::make_tuple({str_value("infinite"), str_value("finite")});
    bool known = TRY(py::contains(choices, estimator));
    if (!known) return fail(msg::estimator_choice);
    PyValue n_total = TRY(sum_of(all));

    PyValue d;
    if (py::values_equal(estimator, str_value("finite"))) {
        // One individual would make the denominator N(N - 1) zero.
        bool enough = TRY(py::less_equal(int_value(2), n_total));
        if (!enough) return fail(msg::finite_needs_two);
        ValueVector pairs;
        for (const PyValue& n : all) {
            PyValue less_one = TRY(py::sub_values(n, int_value(1)));
            push_value(pairs, TRY(py::mul_values(n, less_one)));
        }
        PyValue pair_sum = TRY(sum_of(std::move(pairs)));
        PyValue n_less_one = TRY(py::sub_values(n_total, int_value(1)));
        PyValue all_pairs = TRY(py::mul_values(n_total, n_less_one));
        d = TRY(fraction(pair_sum, all_pairs));
        // D is 0 exactly when every count is 1, and 1 / D below would then divide by zero. The
        // infinite form needs no such test, since the squares of positive counts have a positive
        // sum.
        bool positive = TRY(py::less_than(int_value(0), d));
        if (!positive) return fail(msg::all_singletons);
    } else {
        ValueVector squares;
        for (const PyValue& n : all) push_value(squares, TRY(py::mul_values(n, n)));
        PyValue square_sum = TRY(sum_of(std::move(squares)));
        PyValue n_squared = TRY(py::mul_values(n_total, n_total));
        d = TRY(fraction(square_sum, n_squared));
    }
    // Both derived values come from the exact D, before anything is rounded to a float.
    PyValue diversity = TRY(py::sub_values(int_value(1), d));
    PyValue inverse = TRY(py::truediv_values(int_value(1), d));
    PyValue d_float = TRY(py::builtin_float(d));
    PyValue diversity_float = TRY(py::builtin_float(diversity));
    PyValue inverse_float = TRY(py::builtin_float(inverse));
    return result_dict(
        {{str_value("D"), d_float}, {str_value("simpson"), diversity_float}, {str_value("inverse"), inverse_float}});
}

// ---------------------------------------------------------------------------------------------
// Brillouin

ValueResult compute_bio_brillouin_diversity(PyValue counts_in, PyValue) {
    PyValue counts = TRY(check_counts(counts_in, str_value("counts")));
    const ValueVector& all = items_of(counts);
    PyValue n_total = TRY(sum_of(all));
    // The exact factorial stops at this size; a larger collection is a property of the question,
    // refused as such rather than failing inside the computation.
    bool within = TRY(py::less_equal(n_total, int_value(200000)));
    if (!within) return fail(msg::individuals_200000);
    PyValue m = TRY(py::math_factorial(n_total));
    // N! // n_1! // n_2! ... is N! // (n_1! n_2! ...) for positive integers: one division by the
    // product costs a few multiplications where a division per count, each on millions of bits,
    // costs hundreds. Equal counts share one factorial, raised to the number of them.
    struct Factorial {
        // When empty, the entry never matches in the search below, so such a count keeps a
        // factorial of its own.
        std::optional<int64_t> count;  // the count when it is a small int
        py::BigInt value;
        unsigned long times = 1;
    };
    std::vector<Factorial> distinct;
    for (const PyValue& n : all) {
        // The search is linear, yet the list stays short: different small-int counts number at
        // most 631, because 1 + 2 + ... + 632 = 200028 already passes the limit on N.
        std::optional<int64_t> count = n.is(Kind::Int) ? std::optional<int64_t>(n.as_int()) : std::nullopt;
        auto seen = std::find_if(distinct.begin(), distinct.end(),
                                 [&](const Factorial& f) { return count && f.count == count; });
        if (seen != distinct.end()) {
            ++seen->times;
            continue;
        }
        distinct.push_back(Factorial{count, *py::to_bigint(TRY(py::math_factorial(n)))});
    }
    std::vector<py::BigInt> factors;
    factors.reserve(distinct.size());
    for (Factorial& f : distinct) {
        // The power is written back over its own operand, which GMP permits. After the move on the
        // next line the entries of distinct are spent.
        if (f.times > 1) mpz_pow_ui(f.value.get_mpz_t(), f.value.get_mpz_t(), f.times);
        factors.push_back(std::move(f.value));
    }
    // The quotient is a multinomial coefficient, so the floor division drops nothing. For counts
    // 2, 2, 1 it is 120 / (2!^2 * 1!) = 30, and the index is ln 30 / 5, about 0.68.
    m = TRY(py::floordiv_values(m, py::int_from_bigint(product_of(std::move(factors)))));
    // The int goes to log directly, not by way of a float: for large collections m lies far
    // outside the range of a double.
    PyValue log_m = TRY(py::math_call("log", m));
    PyValue h_b = TRY(py::truediv_values(log_m, n_total));
    PyValue result = TRY(result_dict({{str_value("H_B"), h_b}}));
    return tidy_outputs(result);
}

// ---------------------------------------------------------------------------------------------
// Berger-Parker and McIntosh

namespace {

// Only the success of the conversion is used; the error from a value too large for a float is
// dropped and selects the scaled formula.
bool fits_float(const PyValue& whole) { return py::builtin_float(whole).has_value(); }

// (N - U) / (N - sqrt N) with U = sqrt(sum of squares), each square root of a float.
ValueResult mcintosh_index(const PyValue& n_total, const PyValue& square_sum) {
    // For counts 3 and 1: U = sqrt 10 = 3.162, so the index is (4 - 3.162) / (4 - 2), about 0.42.
    PyValue u = TRY(py::math_call("sqrt", square_sum));
    PyValue top = TRY(py::sub_values(n_total, u));
    PyValue root_n = TRY(py::math_call("sqrt", n_total));
    PyValue bottom = TRY(py::sub_values(n_total, root_n));
    return py::truediv_values(top, bottom);
}

// The same index for counts whose squares pass the float range: U / N = sqrt(sum / N^2) is taken
// from the exact quotient of the ints, which is at most 1, so nothing overflows. Beyond the float
// range N itself is so large that 1 / sqrt N vanishes beside 1.
ValueResult mcintosh_index_scaled(const PyValue& n_total, const PyValue& square_sum) {
    PyValue n_squared = TRY(py::mul_values(n_total, n_total));
    // The division takes the two ints as they are, since converting either one to a float first
    // could overflow.
    PyValue ratio = TRY(py::truediv_values(square_sum, n_squared));
    PyValue u_over_n = TRY(py::math_call("sqrt", ratio));
    // With N out of float range neither U nor sqrt N can be formed below. Dividing top and bottom
    // by N and neglecting 1 / sqrt N leaves 1 - U / N.
    if (!fits_float(n_total)) return py::sub_values(int_value(1), u_over_n);
    PyValue n_float = TRY(py::builtin_float(n_total));
    // Recovers U as a float. For counts 3 and 1 this is 4 * sqrt(10/16) = 3.162, the same value
    // the direct formula uses.
    PyValue u = TRY(py::mul_values(n_float, u_over_n));
    PyValue top = TRY(py::sub_values(n_float, u));
    PyValue root_n = TRY(py::math_call("sqrt", n_float));
    PyValue bottom = TRY(py::sub_values(n_float, root_n));
    return py::truediv_values(top, bottom);
}

}  // namespace

ValueResult compute_bio_dominance_indices(PyValue counts_in, PyValue) {
    PyValue counts = TRY(check_counts(counts_in, str_value("counts")));
    const ValueVector& all = items_of(counts);
    PyValue n_total = TRY(sum_of(all));
    // At N = 1 the divisor N - sqrt N would be 0; from 2 upward it is positive.
    bool enough = TRY(py::less_equal(int_value(2), n_total));
    TRY(require(py::make_bool(enough), str_value("at least 2 individuals are needed")));
    ValueVector squares;
    for (const PyValue& n : all) push_value(squares, TRY(py::mul_values(n, n)));
    PyValue square_sum = TRY(sum_of(std::move(squares)));
    // The span holds one argument, the list itself, so this works like Python's max(counts) and
    // not like a maximum over several arguments.
    PyValue largest = TRY(py::min_max(std::span<const PyValue>(&counts, 1), true));
    PyValue berger_parker = TRY(py::truediv_values(largest, n_total));
    // Testing the sum of squares covers N as well: each positive count is at most its own square,
    // so N never exceeds that sum.
    PyValue mcintosh = TRY(fits_float(square_sum) ? mcintosh_index(n_total, square_sum)
                                                  : mcintosh_index_scaled(n_total, square_sum));
    PyValue result = TRY(result_dict({{str_value("berger_parker"), berger_parker}, {str_value("mcintosh"), mcintosh}}));
    return tidy_outputs(result);
}

// ---------------------------------------------------------------------------------------------
// Margalef and Menhinick

ValueResult compute_bio_richness_indices(PyValue counts_in, PyValue) {
    // For counts 4, 3, 2, 1 there are S = 4 species and N = 10 individuals, giving 3 / ln 10 =
    // 1.30 and 4 / sqrt 10 = 1.26.
    PyValue counts = TRY(check_counts(counts_in, str_value("counts")));
    PyValue n_total = TRY(sum_of(items_of(counts)));
    // Measured on the list from check_counts, so species entered with a zero do not raise the
    // richness.
    PyValue species = TRY(len_of(counts));
    bool enough = TRY(py::less_equal(int_value(2), n_total));
    TRY(require(py::make_bool(enough), str_value("at least 2 individuals are needed (ln N must be positive)")));
    PyValue others = TRY(py::sub_values(species, int_value(1)));
    PyValue log_n = TRY(py::math_call("log", n_total));
    PyValue margalef = TRY(py::truediv_values(others, log_n));
    PyValue root_n = TRY(py::math_call("sqrt", n_total));
    PyValue menhinick = TRY(py::truediv_values(species, root_n));
    PyValue result = TRY(result_dict({{str_value("margalef"), margalef}, {str_value("menhinick"), menhinick}}));
    return tidy_outputs(result);
}

// ---------------------------------------------------------------------------------------------
// Good's coverage

ValueResult compute_bio_goods_coverage(PyValue counts_in) {
    PyValue counts = TRY(check_counts(counts_in, str_value("counts")));
    const ValueVector& all = items_of(counts);
    PyValue f1 = TRY(count_equal(all, 1));
    PyValue n_total = TRY(sum_of(all));
    // Counts 5, 3, 1, 1 have two singletons among 10 individuals, so the coverage is 1 - 2/10 =
    // 0.8. A sample made up of singletons gives 0, which is a valid answer here and not an error.
    PyValue share = TRY(fraction(f1, n_total));
    PyValue exact = TRY(py::sub_values(int_value(1), share));
    PyValue coverage = TRY(py::builtin_float(exact));
    return result_dict({{str_value("coverage"), coverage}});
}

// ---------------------------------------------------------------------------------------------
// Chao1

ValueResult compute_bio_chao1(PyValue counts_in, PyValue form, PyValue) {
    // For counts 1, 1, 1, 2, 5 there are 5 species, f1 = 3 and f2 = 1. The classic form gives 5 +
    // 9/2 = 9.5 and the bias-corrected one 5 + (3 * 2) / (2 * 2) = 6.5.
    PyValue counts = TRY(check_counts(counts_in, str_value("counts")));
    const ValueVector& all = items_of(counts);
    PyValue choices = py::make_tuple({str_value("bias_corrected"), str_value("classic")});
    bool known = TRY(py::contains(choices, form));
    TRY(require(py::make_bool(known), str_value("form must be bias_corrected or classic")));
    PyValue s_obs = TRY(len_of(counts));
    PyValue f1 = TRY(count_equal(all, 1));
    PyValue f2 = TRY(count_equal(all, 2));

    // A request for the classic form falls back to the bias-corrected one when f1 or f2 is 0,
    // without telling the caller. With f2 = 0 the classic divisor 2 f2 would be zero.
    bool classic = py::values_equal(form, str_value("classic")) && py::truth_value(f1) && py::truth_value(f2);
    PyValue top, bottom;
    if (classic) {
        top = TRY(py::mul_values(f1, f1));
        bottom = TRY(py::mul_values(int_value(2), f2));
    } else {
        // With no singletons this factor is -1, but the product with f1 is still 0, so the
        // estimate equals the observed number of species. The divisor 2 (f2 + 1) is at least 2.
        PyValue f1_less_one = TRY(py::sub_values(f1, int_value(1)));
        top = TRY(py::mul_values(f1, f1_less_one));
        PyValue f2_plus_one = TRY(py::add_values(f2, int_value(1)));
        bottom = TRY(py::mul_values(int_value(2), f2_plus_one));
    }
    PyValue extra = TRY(fraction(top, bottom));
    PyValue exact = TRY(py::add_values(s_obs, extra));
    PyValue chao1 = TRY(py::builtin_float(exact));
    return result_dict({{str_value("chao1"), chao1},
                        {str_value("s_obs"), s_obs},
                        {str_value("singletons"), f1},
                        {str_value("doubletons"), f2}});
}

// ---------------------------------------------------------------------------------------------
// Rarefaction

ValueResult compute_bio_rarefaction(PyValue counts_in, PyValue n, PyValue) {
    PyValue counts = TRY(check_counts(counts_in, str_value("counts")));
    const ValueVector& all = items_of(counts);
    PyValue n_total = TRY(sum_of(all));
    // The tests run from type to bounds, each only if the one before passed, so a value of the
    // wrong type is reported as out of range instead of failing in a comparison.
    bool n_ok = n.is_int_like();
    if (n_ok) n_ok = TRY(py::less_equal(int_value(1), n));
    if (n_ok) n_ok = TRY(py::less_equal(n, n_total));
    if (!n_ok) return fail(msg::rarefaction_n_range);
    // Has to come before the first call of binomial, which verifies this bound and does not report
    // it to the user. As n is at most N, the test covers n too.
    bool small_enough = TRY(py::less_equal(n_total, int_value(100000)));
    if (!small_enough) return fail(msg::individuals_100000);

    // The number of ways to draw n of the N individuals. It is at least 1 because 1 <= n <= N, so
    // it can serve as a denominator.
    PyValue subsamples = TRY(binomial(n_total, n));
    // Starts out as None, and that is how the code below recognises that the short computation did
    // not run.
    PyValue expected;
    // The steps below cost three work units a count (two subtractions, one addition of the sum);
    // the shorter road charges them at once, and leaves the steps to run when they would not fit.
    const uint64_t units = 3 * all.size();
    py::WorkLimit& work = py::work_limit();
    // The first comparison keeps the subtraction from going below zero when the counter has
    // already passed its limit.
    if (work.counter <= work.limit && work.limit - work.counter >= units) {
        if (auto exact = expected_species_exact(all, n_total, n, subsamples)) {
            // The units are charged only after the result has been unwrapped. A nullopt charges
            // nothing here and leaves the whole computation to the steps below.
            expected = TRY(std::move(*exact));
            work.counter += units;
        }
    }
    if (expected.is(Kind::None)) {
        ValueVector terms;
        for (const PyValue& count : all) {
            // Each term is the chance that a species appears in the subsample: 1 minus the share
            // of draws made up of other species only. For counts 3 and 1 with n = 2 there are 6
            // draws; the terms are 1 - 0/6 and 1 - 3/6, so 1.5 species are expected.
            PyValue others = TRY(py::sub_values(n_total, count));
            PyValue missing = TRY(binomial(others, n));
            PyValue missed = TRY(fraction(missing, subsamples));
            push_value(terms, TRY(py::sub_values(int_value(1), missed)));
        }
        expected = TRY(sum_of(std::move(terms)));
    }
    PyValue expected_float = TRY(py::builtin_float(expected));
    return result_dict({{str_value("expected_species"), expected_float}});
}

// ---------------------------------------------------------------------------------------------
// Species-area fit

ValueResult compute_bio_species_area(PyValue A, PyValue S, PyValue) {
    // Only lists are accepted here, whereas check_counts also takes tuples. The type test guards
    // the items_of calls on the next line.
    bool shaped = A.is(Kind::List) && S.is(Kind::List);
    if (shaped) shaped = items_of(A).size() == items_of(S).size();
    if (shaped) {
        PyValue length = TRY(len_of(A));
        shaped = TRY(py::less_equal(int_value(2), length));
    }
    if (!shaped) return fail(msg::species_area_shape);
    const PyValue name = str_value("areas and species counts");
    // All values of both lists are checked before any logarithm is taken, and areas and species
    // counts share one name in the error.
    for (const PyValue* list : {&A, &S})
        for (const PyValue& v : items_of(*list)) TRY(check_positive(name, py::make_tuple({v})));

    // Fits S = c A^z as the straight line ln S = ln c + z ln A. The slope is z directly, while the
    // intercept has to go through exp to give c. Areas 1 and 100 with 10 and 100 species give z =
    // 0.5 and c = 10.
    ValueVector x, y;
    for (const PyValue& a : items_of(A)) push_value(x, TRY(py::math_call("log", a)));
    for (const PyValue& s : items_of(S)) push_value(y, TRY(py::math_call("log", s)));
    Line line = TRY(fit_line(x, y));
    PyValue c = TRY(py::math_call("exp", line.intercept));
    PyValue result = TRY(result_dict({{str_value("c"), c}, {str_value("z"), line.slope}, {str_value("r2"), line.r2}}));
    return tidy_outputs(result);
}

// ---------------------------------------------------------------------------------------------
// Beta diversity

ValueResult compute_bio_beta_diversity(PyValue x, PyValue y, PyValue) {
    // Species are matched by position alone, so equal length is the only part of the required
    // ordering that can be checked.
    bool shaped = x.is(Kind::List) && y.is(Kind::List);
    if (shaped) shaped = items_of(x).size() == items_of(y).size();
    if (shaped) {
        PyValue length = TRY(len_of(x));
        shaped = TRY(py::less_equal(int_value(1), length));
    }
    if (!shaped) return fail(msg::samples_shape);
    const PyValue name = str_value("abundance");
    for (const PyValue* list : {&x, &y}) {
        for (const PyValue& v : items_of(*list)) {
            // Finiteness is tested before the sign, so NaN and infinity are reported as such and
            // never reach the sums.
            TRY(check_finite(name, py::make_tuple({v})));
            bool non_negative = TRY(py::less_equal(int_value(0), v));
            if (!non_negative) return fail(msg::abundance_negative);
        }
    }
    const ValueVector& xs = items_of(x);
    const ValueVector& ys = items_of(y);
    // Each sample must hold at least one positive abundance. That makes all three divisors below
    // positive: the sum of totals, the species present in either sample and the two sample sizes
    // together.
    for (const ValueVector* sample : {&xs, &ys}) {
        bool present = false;
        for (size_t i = 0; i < sample->size() && !present; ++i)
            present = TRY(py::less_than(int_value(0), (*sample)[i]));
        if (!present) return fail(msg::sample_empty);
    }

    // For x = 6, 0, 4 and y = 2, 3, 5 the absolute differences add to 8 and the totals to 20, so
    // Bray-Curtis is 0.4. Identical samples give 0, and samples sharing no species give 1.
    ValueVector differences, totals;
    for (size_t i = 0; i < xs.size(); ++i) {
        PyValue difference = TRY(py::sub_values(xs[i], ys[i]));
        push_value(differences, TRY(py::builtin_abs(difference)));
        push_value(totals, TRY(py::add_values(xs[i], ys[i])));
    }
    PyValue top = TRY(fsum_of(std::move(differences)));
    PyValue bottom = TRY(fsum_of(std::move(totals)));
    PyValue bray_curtis = TRY(py::truediv_values(top, bottom));

    // Jaccard and Sorensen use presence alone; the size of an abundance no longer matters from
    // here on.
    std::vector<bool> in_x, in_y;
    for (const PyValue& v : xs) in_x.push_back(TRY(py::less_than(int_value(0), v)));
    for (const PyValue& v : ys) in_y.push_back(TRY(py::less_than(int_value(0), v)));
    int64_t only_one = 0, either = 0, size_x = 0, size_y = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        // The bools add as 0 or 1. In the same example one species is in y only, three occur in
        // either sample and the sizes are 2 and 3, so Jaccard is 1/3 and Sorensen 1/5.
        only_one += in_x[i] != in_y[i];
        either += in_x[i] || in_y[i];
        size_x += in_x[i];
        size_y += in_y[i];
    }
    PyValue jaccard_exact = TRY(fraction(int_value(only_one), int_value(either)));
    PyValue sorensen_exact = TRY(fraction(int_value(only_one), int_value(size_x + size_y)));
    PyValue jaccard = TRY(py::builtin_float(jaccard_exact));
    PyValue sorensen = TRY(py::builtin_float(sorensen_exact));
    return result_dict(
        {{str_value("bray_curtis"), bray_curtis}, {str_value("jaccard"), jaccard}, {str_value("sorensen"), sorensen}});
}

// ---------------------------------------------------------------------------------------------
// Petersen

ValueResult compute_bio_petersen_estimate(PyValue M, PyValue C, PyValue R, PyValue) {
    // Checked in this order, so the message names the first of M, C and R that is not a whole
    // number of at least 1. The check on R also keeps it from being a zero divisor.
    const std::pair<std::string_view, const PyValue*> inputs[] = {{"M", &M}, {"C", &C}, {"R", &R}};
    for (const auto& [name, value] : inputs) {
        bool ok = value->is_int_like();
        if (ok) ok = TRY(py::less_equal(int_value(1), *value));
        if (!ok) return fail(fmt::format(msg::whole_at_least_one, name));
    }
    bool c_smaller = TRY(py::less_than(C, M));  // min keeps the first of equal values
    const PyValue& smaller = c_smaller ? C : M;
    // Recaptured animals belong both to the marked ones and to the second catch, so R is bounded
    // by the smaller of the two.
    bool within = TRY(py::less_equal(R, smaller));
    if (!within) return fail(msg::recaptures_exceed);
    PyValue product = TRY(py::mul_values(M, C));
    // The estimate is rounded down to a whole animal: M = 50, C = 40 and R = 9 give 2000 / 9,
    // reported as 222.
    PyValue estimate = TRY(py::floordiv_values(product, R));
    return result_dict({{str_value("N_mle"), estimate}});
}

// ---------------------------------------------------------------------------------------------
// Schumacher-Eschmeyer

ValueResult compute_bio_schumacher_eschmeyer(PyValue C, PyValue R, PyValue M, PyValue) {
    // The lists are parallel, with index t standing for one sampling occasion. The estimate is the
    // sum of C M^2 over the sum of R M: C = 10, 20 with R = 0, 4 and M = 0, 10 gives 2000 / 40 =
    // 50.
    bool shaped = C.is(Kind::List) && R.is(Kind::List) && M.is(Kind::List);
    if (shaped) shaped = items_of(C).size() == items_of(R).size();
    if (shaped) shaped = items_of(R).size() == items_of(M).size();
    if (shaped) {
        PyValue length = TRY(len_of(C));
        shaped = TRY(py::less_equal(int_value(2), length));
    }
    if (!shaped) return fail(msg::schnabel_shape);
    const ValueVector& cs = items_of(C);
    const ValueVector& rs = items_of(R);
    const ValueVector& ms = items_of(M);
    for (size_t t = 0; t < cs.size(); ++t) {
        // Wholeness is tested before the bounds for each value, and the catch is settled first
        // because the bound on recaptures depends on it.
        bool ok = TRY(is_whole(cs[t]));
        if (ok) ok = TRY(py::less_equal(int_value(1), cs[t]));
        if (!ok) return fail(msg::catches_range);
        ok = TRY(is_whole(rs[t]));
        if (ok) ok = TRY(py::less_equal(int_value(0), rs[t]));
        if (ok) ok = TRY(py::less_equal(rs[t], cs[t]));
        if (!ok) return fail(msg::recaptures_range);
        ok = TRY(is_whole(ms[t]));
        if (ok) ok = TRY(py::less_equal(int_value(0), ms[t]));
        if (!ok) return fail(msg::marked_range);
    }
    ValueVector recapture_terms;
    for (size_t t = 0; t < cs.size(); ++t) {
        // The checks above let whole floats such as 4.0 through. Converting to int keeps the
        // products and sums exact and gives fraction ints to work with.
        PyValue r = TRY(py::builtin_int(rs[t]));
        PyValue m = TRY(py::builtin_int(ms[t]));
        push_value(recapture_terms, TRY(py::mul_values(r, m)));
    }
    PyValue s_rm = TRY(sum_of(std::move(recapture_terms)));
    // The sum is 0 when each occasion has no recaptures or no marked animals at large, and it is
    // the denominator of the estimate.
    bool recaptured = TRY(py::less_than(int_value(0), s_rm));
    if (!recaptured) return fail(msg::never_recaptured);
    ValueVector catch_terms;
    for (size_t t = 0; t < cs.size(); ++t) {
        PyValue c = TRY(py::builtin_int(cs[t]));
        PyValue m = TRY(py::builtin_int(ms[t]));
        // An occasion with no marked animals adds 0 here and to the recapture sum, so a first
        // sample taken before any marking has no influence on the result.
        PyValue m_squared = TRY(py::pow_values(m, int_value(2)));
        push_value(catch_terms, TRY(py::mul_values(c, m_squared)));
    }
    PyValue s_cm2 = TRY(sum_of(std::move(catch_terms)));
    PyValue exact = TRY(fraction(s_cm2, s_rm));
    PyValue estimate = TRY(py::builtin_float(exact));
    return result_dict({{str_value("N"), estimate}});
}

}  // namespace bio
