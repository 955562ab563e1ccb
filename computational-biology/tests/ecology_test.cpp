// The ecology procedures: every worked example and edge case through the engine's JSON solve entry
// (inputs typed as a user types them), and the procedures' own checks by direct calls where the
// engine's coercion answers first.
//
// The solved values were checked against an independent Python computation (exact fractions,
// math.fsum) and agree bit for bit. scikit-bio 0.5.8 and SciPy 1.10 compute the same indices on
// the same samples and agree to every printed digit, except where this code converts an exact
// fraction once or rounds to 12 digits and they work in floats: ACE [1, 2, 3] 3.5999999999999996
// and [1, 2] 2.9999999999999996 (here 3.6 and 3.0), Good's coverage [1, 2] 0.6666666666666667
// (here the float nearest 2/3), Simpson [1, 1, 1] 0.6666666666666667 (here the float nearest
// 2/3), inverse Simpson [3, 2, 1] 2.571428571428571 (here the float nearest 18/7), Shannon [7]
// -0.0 and Pielou [10, 10, 10, 10] 1.0000000000000002 (here 0.0 and 1.0), species-area c
// 10.000000000000002 (here 10.0).
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "bio/lib.hpp"
#include "bio_test_util.hpp"
#include "solve_table.hpp"
#include "procedures/ecology.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/value.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// ---- through the engine ----

// A count list of n ones, as the quoted text a user would type.
std::string quoted_ones(int n) {
    // The text opens with its quote and the first one, so the loop below adds only n - 1 further
    // entries: n = 3 gives "1, 1, 1" in quotes. An n below 1 would still give a single one, so
    // this helper cannot build an empty list.
    std::string text = "\"1";
    for (int i = 1; i < n; ++i) text += ", 1";
    // The closing quote makes the result a complete JSON string, which lets the too-long rows
    // paste it straight after "counts": or "x": without any escaping of their own.
    return text + "\"";
}

// One request to the engine and the answer it must give. The two texts are std::string rather than
// const char* because goods_too_long and beta_too_long join their inputs from pieces at run time,
// with 501 entries against the engine's limit of 500.
struct SolveCase {
    // gtest wants parameter names that are unique within one instantiation and made of letters,
    // digits and underscores, so a new row's name must follow that pattern too. The same name may
    // appear in the other tables, as ace_threshold_zero does, since those feed separate suites.
    const char* name;
    // The key selects the procedure, and with it the primary output that the answer names in
    // solved_for. The primary is not always the first entry of values: Simpson lists D first but
    // answers with simpson, and the species-area fit lists c first but answers with z.
    const char* key;
    // Numbers and lists are written as quoted text, so each row also passes through the engine's
    // own reading of that text. This is why "nan", "a" or an n of "2.5" is refused here before the
    // procedure sees it, and why "Classic" is accepted as classic.
    std::string inputs;    // the request's "inputs" object
    // The shape of a refusal shows which layer gave it. One from the engine's input reading starts
    // with the input's name and has no solved_for; one from the procedure starts with the
    // procedure's title and has it. Whole-number outputs keep their type in values while the
    // primary is written as a float: Petersen with 100 * 80 / 12 = 666.67 is floored and appears
    // as 666.0 in value and 666 in values.
    std::string expected;  // the whole outcome, or for a solved one its text up to "values" included
};

// Two ACE rows show what the numbers pin down. For [1, 2, 3] the coverage is 1 - 1/6 = 5/6, so 3 /
// (5/6) = 3.6; the variation term comes to 3.6 * 8/30 - 1 = -0.04 and must be floored at 0, or the
// result would fall below 3.6. For [1, 1, 2, 3, 10, 20, 50] five species are rare with 17
// individuals and coverage 15/17, giving 2 + 17/3 + (34/15) * (25/24) = 361/36.
const SolveCase k_solve[] = {
    SolveCase{
        "ace_worked", "bio_ace", R"j({"counts":"1, 1, 2, 3, 5, 8, 20, 50","rare_threshold":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":9.719298245614034,"unit":"","solved_for":"ace","values":[["ace",9.719298245614034,""]])j"},
    SolveCase{
        "ace_no_rare", "bio_ace", R"j({"counts":"12, 15, 20","rare_threshold":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":3.0,"unit":"","solved_for":"ace","values":[["ace",3.0,""]])j"},
    SolveCase{
        "ace_floor", "bio_ace", R"j({"counts":"1, 2, 3","rare_threshold":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":3.6,"unit":"","solved_for":"ace","values":[["ace",3.6,""]])j"},
    SolveCase{
        "ace_no_singletons_all_rare", "bio_ace", R"j({"counts":"2, 2, 2, 40","rare_threshold":"50"})j",
        R"j({"outcome":"SOLVED","message":"","value":4.0,"unit":"","solved_for":"ace","values":[["ace",4.0,""]])j"},
    SolveCase{
        "ace_one_rare", "bio_ace", R"j({"counts":"2","rare_threshold":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"ace","values":[["ace",1.0,""]])j"},
    SolveCase{
        "ace_abundant_and_rare", "bio_ace", R"j({"counts":"2, 2, 2, 40","rare_threshold":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":4.0,"unit":"","solved_for":"ace","values":[["ace",4.0,""]])j"},
    SolveCase{
        "ace_two", "bio_ace", R"j({"counts":"1, 2","rare_threshold":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":3.0,"unit":"","solved_for":"ace","values":[["ace",3.0,""]])j"},
    SolveCase{
        "ace_zeros_ignored", "bio_ace", R"j({"counts":"0, 1, 1, 2, 3, 5, 8, 20, 50","rare_threshold":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":9.719298245614034,"unit":"","solved_for":"ace","values":[["ace",9.719298245614034,""]])j"},
    SolveCase{
        "ace_threshold_11", "bio_ace", R"j({"counts":"1, 1, 2, 3, 5, 8, 20, 50","rare_threshold":"11"})j",
        R"j({"outcome":"SOLVED","message":"","value":9.719298245614034,"unit":"","solved_for":"ace","values":[["ace",9.719298245614034,""]])j"},
    SolveCase{
        // A count equal to the threshold is rare: 10 joins [1, 1, 2, 3], so 361/36, not 8.79.
        "ace_count_at_threshold", "bio_ace", R"j({"counts":"1, 1, 2, 3, 10, 20, 50","rare_threshold":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":10.027777777777779,"unit":"","solved_for":"ace","values":[["ace",10.027777777777779,""]])j"},
    SolveCase{
        "ace_only_singleton_rare", "bio_ace", R"j({"counts":"1, 50","rare_threshold":"10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"ACE species richness estimator: the only rare species are singletons, so ACE is undefined (use the bias-corrected Chao1).","value":null,"unit":null,"solved_for":"ace"})j"},
    SolveCase{
        "ace_two_singletons", "bio_ace", R"j({"counts":"1, 1","rare_threshold":"3"})j",
        R"j({"outcome":"INVALID_INPUT","message":"ACE species richness estimator: the only rare species are singletons, so ACE is undefined (use the bias-corrected Chao1).","value":null,"unit":null,"solved_for":"ace"})j"},
    SolveCase{
        "ace_negative", "bio_ace", R"j({"counts":"0.0, -2.0","rare_threshold":"10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"ACE species richness estimator: counts must be a whole number of at least 0.","value":null,"unit":null,"solved_for":"ace"})j"},
    SolveCase{
        "ace_all_zero", "bio_ace", R"j({"counts":"0, 0","rare_threshold":"10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"ACE species richness estimator: counts: at least one species must have a positive count.","value":null,"unit":null,"solved_for":"ace"})j"},
    SolveCase{
        "ace_fraction", "bio_ace", R"j({"counts":"5, 2.5","rare_threshold":"10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"ACE species richness estimator: counts must be a whole number of at least 0.","value":null,"unit":null,"solved_for":"ace"})j"},
    SolveCase{
        "ace_nan", "bio_ace", R"j({"counts":"nan","rare_threshold":"10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"counts: 'nan' is not a finite number.","value":null,"unit":null})j"},
    SolveCase{
        "ace_inf", "bio_ace", R"j({"counts":"3, inf","rare_threshold":"10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"counts: 'inf' is not a finite number.","value":null,"unit":null})j"},
    SolveCase{
        "ace_empty", "bio_ace", R"j({"counts":"","rare_threshold":"10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"counts: needs at least 1 entries, got 0.","value":null,"unit":null})j"},
    SolveCase{"ace_letters", "bio_ace", R"j({"counts":"a, b","rare_threshold":"10"})j",
              R"j({"outcome":"INVALID_INPUT","message":"counts: 'a' is not a number.","value":null,"unit":null})j"},
    SolveCase{
        "ace_threshold_zero", "bio_ace", R"j({"counts":"1, 2","rare_threshold":"0"})j",
        R"j({"outcome":"INVALID_INPUT","message":"rare_threshold: must be at least 1, got 0.","value":null,"unit":null})j"},
    SolveCase{
        "shannon_even_e", "bio_shannon_diversity", R"j({"counts":"10, 10, 10, 10","base":"e"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.38629436112,"unit":"","solved_for":"H","values":[["H",1.38629436112,""],["evenness",1.0,""],["effective_number",4.0,""]])j"},
    SolveCase{
        "shannon_base2", "bio_shannon_diversity", R"j({"counts":"50, 30, 20","base":"2"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.48547529723,"unit":"","solved_for":"H","values":[["H",1.48547529723,""],["evenness",0.937230563216,""],["effective_number",2.80009407285,""]])j"},
    SolveCase{
        "shannon_base10", "bio_shannon_diversity", R"j({"counts":"50, 30, 20","base":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.447172622283,"unit":"","solved_for":"H","values":[["H",0.447172622283,""],["evenness",0.937230563216,""],["effective_number",2.80009407285,""]])j"},
    SolveCase{
        "shannon_pair_bits", "bio_shannon_diversity", R"j({"counts":"1, 1","base":"2"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"H","values":[["H",1.0,""],["evenness",1.0,""],["effective_number",2.0,""]])j"},
    SolveCase{
        "shannon_one_species", "bio_shannon_diversity", R"j({"counts":"7","base":"e"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"H","values":[["H",0.0,""],["evenness",1.0,""],["effective_number",1.0,""]])j"},
    SolveCase{
        "shannon_zeros", "bio_shannon_diversity", R"j({"counts":"50, 0, 30, 20","base":"2"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.48547529723,"unit":"","solved_for":"H","values":[["H",1.48547529723,""],["evenness",0.937230563216,""],["effective_number",2.80009407285,""]])j"},
    SolveCase{"shannon_base_ln", "bio_shannon_diversity", R"j({"counts":"50, 30, 20","base":"ln"})j",
              R"j({"outcome":"INVALID_INPUT","message":"base: one of e, 2, 10; got 'ln'.","value":null,"unit":null})j"},
    SolveCase{
        "simpson_even_infinite", "bio_simpson_diversity", R"j({"counts":"10, 10, 10, 10","estimator":"infinite"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.75,"unit":"","solved_for":"simpson","values":[["D",0.25,""],["simpson",0.75,""],["inverse",4.0,""]])j"},
    SolveCase{
        "simpson_finite", "bio_simpson_diversity", R"j({"counts":"3, 2, 1","estimator":"finite"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.7333333333333333,"unit":"","solved_for":"simpson","values":[["D",0.26666666666666666,""],["simpson",0.7333333333333333,""],["inverse",3.75,""]])j"},
    SolveCase{
        "simpson_infinite", "bio_simpson_diversity", R"j({"counts":"3, 2, 1","estimator":"infinite"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.6111111111111112,"unit":"","solved_for":"simpson","values":[["D",0.3888888888888889,""],["simpson",0.6111111111111112,""],["inverse",2.5714285714285716,""]])j"},
    SolveCase{
        "simpson_two_finite", "bio_simpson_diversity", R"j({"counts":"2, 1","estimator":"finite"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.6666666666666666,"unit":"","solved_for":"simpson","values":[["D",0.3333333333333333,""],["simpson",0.6666666666666666,""],["inverse",3.0,""]])j"},
    SolveCase{
        "simpson_one_species", "bio_simpson_diversity", R"j({"counts":"5","estimator":"finite"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"simpson","values":[["D",1.0,""],["simpson",0.0,""],["inverse",1.0,""]])j"},
    SolveCase{
        "simpson_single_individual_infinite", "bio_simpson_diversity", R"j({"counts":"1","estimator":"infinite"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"simpson","values":[["D",1.0,""],["simpson",0.0,""],["inverse",1.0,""]])j"},
    SolveCase{
        "simpson_single_individual_finite", "bio_simpson_diversity", R"j({"counts":"1","estimator":"finite"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Simpson diversity indices: the finite-sample estimator needs at least 2 individuals.","value":null,"unit":null,"solved_for":"simpson"})j"},
    SolveCase{
        "simpson_singletons_finite", "bio_simpson_diversity", R"j({"counts":"1, 1, 1","estimator":"finite"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Simpson diversity indices: every species is a singleton: the finite-sample dominance is 0 and its inverse undefined.","value":null,"unit":null,"solved_for":"simpson"})j"},
    SolveCase{"simpson_singletons_infinite", "bio_simpson_diversity", R"j({"counts":"1, 1, 1","estimator":"infinite"})j", R"j({"outcome":"SOLVED","message":"","value":0.6666666666666666,"unit":"","solved_for":"simpson","values":[["D",0.3333333333333333,""],["simpson",0.6666666666666666,""],["inverse",3.0,""]])j"},
    SolveCase{
        "simpson_zeros", "bio_simpson_diversity", R"j({"counts":"3, 0, 2, 1","estimator":"finite"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.7333333333333333,"unit":"","solved_for":"simpson","values":[["D",0.26666666666666666,""],["simpson",0.7333333333333333,""],["inverse",3.75,""]])j"},
    SolveCase{
        "brillouin_worked", "bio_brillouin_diversity", R"j({"counts":"5, 3, 2"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.783201418051,"unit":"","solved_for":"H_B","values":[["H_B",0.783201418051,""]])j"},
    SolveCase{
        "brillouin_pair", "bio_brillouin_diversity", R"j({"counts":"1, 1"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.34657359028,"unit":"","solved_for":"H_B","values":[["H_B",0.34657359028,""]])j"},
    SolveCase{
        "brillouin_one", "bio_brillouin_diversity", R"j({"counts":"1"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"H_B","values":[["H_B",0.0,""]])j"},
    SolveCase{
        "brillouin_one_species", "bio_brillouin_diversity", R"j({"counts":"7"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"H_B","values":[["H_B",0.0,""]])j"},
    SolveCase{
        "brillouin_five", "bio_brillouin_diversity", R"j({"counts":"1, 2, 3, 4, 5"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.16325461073,"unit":"","solved_for":"H_B","values":[["H_B",1.16325461073,""]])j"},
    SolveCase{
        "brillouin_large", "bio_brillouin_diversity", R"j({"counts":"10000, 10000"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.692888303178,"unit":"","solved_for":"H_B","values":[["H_B",0.692888303178,""]])j"},
    SolveCase{
        "brillouin_at_bound", "bio_brillouin_diversity", R"j({"counts":"200000"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"H_B","values":[["H_B",0.0,""]])j"},
    SolveCase{
        "brillouin_beyond_bound", "bio_brillouin_diversity", R"j({"counts":"100000, 100001"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Brillouin diversity index: at most 200000 individuals.","value":null,"unit":null,"solved_for":"H_B"})j"},
    SolveCase{
        "brillouin_beyond_64_bits", "bio_brillouin_diversity",
        R"j({"counts":"9223372036854775807, 9223372036854775807"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Brillouin diversity index: at most 200000 individuals.","value":null,"unit":null,"solved_for":"H_B"})j"},
    SolveCase{
        "brillouin_one_huge_count", "bio_brillouin_diversity", R"j({"counts":"1e18"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Brillouin diversity index: at most 200000 individuals.","value":null,"unit":null,"solved_for":"H_B"})j"},
    SolveCase{
        "dominance_worked", "bio_dominance_indices", R"j({"counts":"50, 30, 20"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"berger_parker","values":[["berger_parker",0.5,""],["mcintosh",0.426176221892,""]])j"},
    SolveCase{
        "dominance_even", "bio_dominance_indices", R"j({"counts":"25, 25, 25, 25"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.25,"unit":"","solved_for":"berger_parker","values":[["berger_parker",0.25,""],["mcintosh",0.555555555556,""]])j"},
    SolveCase{
        "dominance_pair", "bio_dominance_indices", R"j({"counts":"1, 1"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"berger_parker","values":[["berger_parker",0.5,""],["mcintosh",1.0,""]])j"},
    SolveCase{
        "dominance_one_species", "bio_dominance_indices", R"j({"counts":"2"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"berger_parker","values":[["berger_parker",1.0,""],["mcintosh",0.0,""]])j"},
    SolveCase{
        "dominance_zeros", "bio_dominance_indices", R"j({"counts":"3, 0, 0"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"berger_parker","values":[["berger_parker",1.0,""],["mcintosh",0.0,""]])j"},
    SolveCase{
        "dominance_ten_one", "bio_dominance_indices", R"j({"counts":"10, 1"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.909090909091,"unit":"","solved_for":"berger_parker","values":[["berger_parker",0.909090909091,""],["mcintosh",0.123659765787,""]])j"},
    // Squares and sums beyond the float range are still computed, not failed.
    SolveCase{
        "dominance_square_beyond_float", "bio_dominance_indices", R"j({"counts":"1e155"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"berger_parker","values":[["berger_parker",1.0,""],["mcintosh",0.0,""]])j"},
    SolveCase{
        "dominance_largest_float", "bio_dominance_indices", R"j({"counts":"1e308"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"berger_parker","values":[["berger_parker",1.0,""],["mcintosh",0.0,""]])j"},
    SolveCase{
        "dominance_pair_of_huge", "bio_dominance_indices", R"j({"counts":"1e155, 1e155"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"berger_parker","values":[["berger_parker",0.5,""],["mcintosh",0.292893218813,""]])j"},
    SolveCase{
        "dominance_total_beyond_float", "bio_dominance_indices", R"j({"counts":"1e308, 1e308"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"berger_parker","values":[["berger_parker",0.5,""],["mcintosh",0.292893218813,""]])j"},
    SolveCase{
        "dominance_single", "bio_dominance_indices", R"j({"counts":"0, 1"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Berger-Parker and McIntosh indices: at least 2 individuals are needed.","value":null,"unit":null,"solved_for":"berger_parker"})j"},
    SolveCase{
        "richness_worked", "bio_richness_indices", R"j({"counts":"10, 20, 30, 40"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.651441722855,"unit":"","solved_for":"margalef","values":[["margalef",0.651441722855,""],["menhinick",0.4,""]])j"},
    SolveCase{
        "richness_ones", "bio_richness_indices", R"j({"counts":"1, 1, 1, 1"})j",
        R"j({"outcome":"SOLVED","message":"","value":2.16404256133,"unit":"","solved_for":"margalef","values":[["margalef",2.16404256133,""],["menhinick",2.0,""]])j"},
    SolveCase{
        "richness_one_species", "bio_richness_indices", R"j({"counts":"2"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"margalef","values":[["margalef",0.0,""],["menhinick",0.707106781187,""]])j"},
    SolveCase{
        "richness_zeros", "bio_richness_indices", R"j({"counts":"5, 0, 5"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.434294481903,"unit":"","solved_for":"margalef","values":[["margalef",0.434294481903,""],["menhinick",0.632455532034,""]])j"},
    SolveCase{
        "richness_pair", "bio_richness_indices", R"j({"counts":"1, 1"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.44269504089,"unit":"","solved_for":"margalef","values":[["margalef",1.44269504089,""],["menhinick",1.41421356237,""]])j"},
    SolveCase{
        "richness_single", "bio_richness_indices", R"j({"counts":"0, 0, 1"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Margalef and Menhinick richness indices: at least 2 individuals are needed (ln N must be positive).","value":null,"unit":null,"solved_for":"margalef"})j"},
    SolveCase{
        "goods_worked", "bio_goods_coverage", R"j({"counts":"1, 1, 2, 6"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.8,"unit":"","solved_for":"coverage","values":[["coverage",0.8,""]])j"},
    SolveCase{
        "goods_no_singletons", "bio_goods_coverage", R"j({"counts":"5, 5"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"coverage","values":[["coverage",1.0,""]])j"},
    SolveCase{
        "goods_only_singletons", "bio_goods_coverage", R"j({"counts":"1, 1, 1"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"coverage","values":[["coverage",0.0,""]])j"},
    SolveCase{
        "goods_single", "bio_goods_coverage", R"j({"counts":"1"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"coverage","values":[["coverage",0.0,""]])j"},
    SolveCase{
        "goods_two_thirds", "bio_goods_coverage", R"j({"counts":"1, 2"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.6666666666666666,"unit":"","solved_for":"coverage","values":[["coverage",0.6666666666666666,""]])j"},
    SolveCase{
        "goods_five_sixths", "bio_goods_coverage", R"j({"counts":"1, 2, 3"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.8333333333333334,"unit":"","solved_for":"coverage","values":[["coverage",0.8333333333333334,""]])j"},
    SolveCase{
        "goods_zeros", "bio_goods_coverage", R"j({"counts":"0, 1, 3"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.75,"unit":"","solved_for":"coverage","values":[["coverage",0.75,""]])j"},
    SolveCase{
        "goods_nineteen", "bio_goods_coverage", R"j({"counts":"1, 1, 1, 2, 2, 5, 10"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.8636363636363636,"unit":"","solved_for":"coverage","values":[["coverage",0.8636363636363636,""]])j"},
    SolveCase{
        "chao1_classic", "bio_chao1", R"j({"counts":"1, 1, 1, 2, 2, 5, 10","form":"classic"})j",
        R"j({"outcome":"SOLVED","message":"","value":9.25,"unit":"","solved_for":"chao1","values":[["chao1",9.25,""],["s_obs",7,""],["singletons",3,""],["doubletons",2,""]])j"},
    SolveCase{"chao1_bias_corrected", "bio_chao1", R"j({"counts":"1, 1, 1, 2, 2, 5, 10","form":"bias_corrected"})j", R"j({"outcome":"SOLVED","message":"","value":8.0,"unit":"","solved_for":"chao1","values":[["chao1",8.0,""],["s_obs",7,""],["singletons",3,""],["doubletons",2,""]])j"},
    SolveCase{
        "chao1_no_doubletons", "bio_chao1", R"j({"counts":"1, 1, 3","form":"classic"})j",
        R"j({"outcome":"SOLVED","message":"","value":4.0,"unit":"","solved_for":"chao1","values":[["chao1",4.0,""],["s_obs",3,""],["singletons",2,""],["doubletons",0,""]])j"},
    SolveCase{
        "chao1_no_singletons", "bio_chao1", R"j({"counts":"2, 2, 5","form":"classic"})j",
        R"j({"outcome":"SOLVED","message":"","value":3.0,"unit":"","solved_for":"chao1","values":[["chao1",3.0,""],["s_obs",3,""],["singletons",0,""],["doubletons",2,""]])j"},
    SolveCase{
        "chao1_one_singleton", "bio_chao1", R"j({"counts":"1, 5","form":"bias_corrected"})j",
        R"j({"outcome":"SOLVED","message":"","value":2.0,"unit":"","solved_for":"chao1","values":[["chao1",2.0,""],["s_obs",2,""],["singletons",1,""],["doubletons",0,""]])j"},
    SolveCase{
        "chao1_zeros", "bio_chao1", R"j({"counts":"0, 1, 1, 2","form":"classic"})j",
        R"j({"outcome":"SOLVED","message":"","value":5.0,"unit":"","solved_for":"chao1","values":[["chao1",5.0,""],["s_obs",3,""],["singletons",2,""],["doubletons",1,""]])j"},
    SolveCase{
        "chao1_only_singletons", "bio_chao1", R"j({"counts":"1, 1, 1, 1","form":"classic"})j",
        R"j({"outcome":"SOLVED","message":"","value":10.0,"unit":"","solved_for":"chao1","values":[["chao1",10.0,""],["s_obs",4,""],["singletons",4,""],["doubletons",0,""]])j"},
    SolveCase{
        "chao1_unrounded", "bio_chao1", R"j({"counts":"1, 2, 2, 2","form":"classic"})j",
        R"j({"outcome":"SOLVED","message":"","value":4.166666666666667,"unit":"","solved_for":"chao1","values":[["chao1",4.166666666666667,""],["s_obs",4,""],["singletons",1,""],["doubletons",3,""]])j"},
    SolveCase{
        "chao1_one_species", "bio_chao1", R"j({"counts":"5","form":"classic"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"chao1","values":[["chao1",1.0,""],["s_obs",1,""],["singletons",0,""],["doubletons",0,""]])j"},
    SolveCase{
        "rarefaction_worked", "bio_rarefaction", R"j({"counts":"2, 1, 1","n":"2"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.8333333333333333,"unit":"","solved_for":"expected_species","values":[["expected_species",1.8333333333333333,""]])j"},
    SolveCase{
        "rarefaction_all", "bio_rarefaction", R"j({"counts":"10, 5, 1","n":"16"})j",
        R"j({"outcome":"SOLVED","message":"","value":3.0,"unit":"","solved_for":"expected_species","values":[["expected_species",3.0,""]])j"},
    SolveCase{
        "rarefaction_one", "bio_rarefaction", R"j({"counts":"10, 5, 1","n":"1"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"expected_species","values":[["expected_species",1.0,""]])j"},
    SolveCase{
        "rarefaction_three", "bio_rarefaction", R"j({"counts":"3, 1, 1","n":"2"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.7,"unit":"","solved_for":"expected_species","values":[["expected_species",1.7,""]])j"},
    SolveCase{
        "rarefaction_fifteen", "bio_rarefaction", R"j({"counts":"10, 5, 1","n":"15"})j",
        R"j({"outcome":"SOLVED","message":"","value":2.9375,"unit":"","solved_for":"expected_species","values":[["expected_species",2.9375,""]])j"},
    SolveCase{
        "rarefaction_zeros", "bio_rarefaction", R"j({"counts":"5, 0, 3","n":"2"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.5357142857142858,"unit":"","solved_for":"expected_species","values":[["expected_species",1.5357142857142858,""]])j"},
    SolveCase{
        "rarefaction_too_many", "bio_rarefaction", R"j({"counts":"10, 5, 1","n":"17"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Rarefied species richness: n must be a whole number from 1 to the number of individuals.","value":null,"unit":null,"solved_for":"expected_species"})j"},
    SolveCase{
        "rarefaction_at_bound", "bio_rarefaction", R"j({"counts":"99999, 1","n":"50000"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.5,"unit":"","solved_for":"expected_species","values":[["expected_species",1.5,""]])j"},
    SolveCase{
        "rarefaction_beyond_bound", "bio_rarefaction", R"j({"counts":"100001","n":"1"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Rarefied species richness: at most 100000 individuals.","value":null,"unit":null,"solved_for":"expected_species"})j"},
    SolveCase{
        "rarefaction_both_fail", "bio_rarefaction", R"j({"counts":"100001","n":"200000"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Rarefied species richness: n must be a whole number from 1 to the number of individuals.","value":null,"unit":null,"solved_for":"expected_species"})j"},
    SolveCase{
        "species_area_worked", "bio_species_area", R"j({"A":"1, 10, 100, 1000","S":"10, 20, 40, 80"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.301029995664,"unit":"","solved_for":"z","values":[["c",10.0,""],["z",0.301029995664,""],["r2",1.0,""]])j"},
    SolveCase{
        "species_area_two", "bio_species_area", R"j({"A":"2, 8","S":"5, 10"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"z","values":[["c",3.53553390593,""],["z",0.5,""],["r2",1.0,""]])j"},
    SolveCase{
        "species_area_constant", "bio_species_area", R"j({"A":"1, 10","S":"5, 5"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"z","values":[["c",5.0,""],["z",0.0,""],["r2",1.0,""]])j"},
    SolveCase{
        "species_area_noisy", "bio_species_area", R"j({"A":"1, 2, 4, 8","S":"3, 5, 4, 9"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.443295940728,"unit":"","solved_for":"z","values":[["c",3.04039757369,""],["z",0.443295940728,""],["r2",0.725275557902,""]])j"},
    SolveCase{
        "species_area_fractional", "bio_species_area", R"j({"A":"1, 4","S":"2.5, 5"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"z","values":[["c",2.5,""],["z",0.5,""],["r2",1.0,""]])j"},
    SolveCase{
        "species_area_equal_areas", "bio_species_area", R"j({"A":"5, 5","S":"1, 2"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Species-area relationship fit: the x values must not all be equal.","value":null,"unit":null,"solved_for":"z"})j"},
    SolveCase{
        "species_area_zero_area", "bio_species_area", R"j({"A":"0, 10","S":"1, 2"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Species-area relationship fit: areas and species counts must be a positive number.","value":null,"unit":null,"solved_for":"z"})j"},
    SolveCase{
        "species_area_lengths", "bio_species_area", R"j({"A":"1, 10, 100","S":"1, 2"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Species-area relationship fit: A and S must be lists of equal length.","value":null,"unit":null,"solved_for":"z"})j"},
    SolveCase{
        "species_area_overflow", "bio_species_area", R"j({"A":"1e-300, 1e-290","S":"1e300, 1e308"})j", R"j({"outcome":"INVALID_INPUT","message":"Species-area relationship fit: the numbers in A and S are too large or too small for this computation (a step of it passes the range of floating-point numbers, about 1e-308 to 1e308).","value":null,"unit":null,"solved_for":"z"})j"},
    SolveCase{
        "beta_worked", "bio_beta_diversity", R"j({"x":"6, 7, 4, 0","y":"10, 0, 6, 3"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.4444444444444444,"unit":"","solved_for":"bray_curtis","values":[["bray_curtis",0.4444444444444444,""],["jaccard",0.5,""],["sorensen",0.3333333333333333,""]])j"},
    SolveCase{
        "beta_identical", "bio_beta_diversity", R"j({"x":"1, 2","y":"1, 2"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"","solved_for":"bray_curtis","values":[["bray_curtis",0.0,""],["jaccard",0.0,""],["sorensen",0.0,""]])j"},
    SolveCase{
        "beta_disjoint", "bio_beta_diversity", R"j({"x":"1, 0","y":"0, 1"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"bray_curtis","values":[["bray_curtis",1.0,""],["jaccard",1.0,""],["sorensen",1.0,""]])j"},
    SolveCase{
        "beta_reordered", "bio_beta_diversity", R"j({"x":"1, 2, 3","y":"3, 2, 1"})j",
        R"j({"outcome":"SOLVED","message":"","value":0.3333333333333333,"unit":"","solved_for":"bray_curtis","values":[["bray_curtis",0.3333333333333333,""],["jaccard",0.0,""],["sorensen",0.0,""]])j"},
    SolveCase{
        "beta_fractional", "bio_beta_diversity", R"j({"x":"0.5, 0","y":"0, 0.25"})j",
        R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"","solved_for":"bray_curtis","values":[["bray_curtis",1.0,""],["jaccard",1.0,""],["sorensen",1.0,""]])j"},
    SolveCase{
        "beta_lengths", "bio_beta_diversity", R"j({"x":"1, 2","y":"1, 2, 3"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Beta diversity between two samples: x and y must list the same species in the same order.","value":null,"unit":null,"solved_for":"bray_curtis"})j"},
    SolveCase{
        "beta_zeros_x", "bio_beta_diversity", R"j({"x":"0, 0","y":"1, 2"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Beta diversity between two samples: each sample needs at least one species.","value":null,"unit":null,"solved_for":"bray_curtis"})j"},
    SolveCase{
        "beta_zeros_y", "bio_beta_diversity", R"j({"x":"1, 2","y":"0, 0"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Beta diversity between two samples: each sample needs at least one species.","value":null,"unit":null,"solved_for":"bray_curtis"})j"},
    SolveCase{
        "beta_negative", "bio_beta_diversity", R"j({"x":"1, -1","y":"1, 2"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Beta diversity between two samples: abundances must be zero or positive.","value":null,"unit":null,"solved_for":"bray_curtis"})j"},
    SolveCase{"beta_infinite", "bio_beta_diversity", R"j({"x":"1, inf","y":"1, 2"})j",
              R"j({"outcome":"INVALID_INPUT","message":"x: 'inf' is not a finite number.","value":null,"unit":null})j"},
    SolveCase{"beta_negative_then_nan", "bio_beta_diversity", R"j({"x":"-1, nan","y":"1, 2"})j",
              R"j({"outcome":"INVALID_INPUT","message":"x: 'nan' is not a finite number.","value":null,"unit":null})j"},
    SolveCase{
        "petersen_worked", "bio_petersen_estimate", R"j({"M":"100","C":"80","R":"12"})j",
        R"j({"outcome":"SOLVED","message":"","value":666.0,"unit":"","solved_for":"N_mle","values":[["N_mle",666,""]])j"},
    SolveCase{
        "petersen_tie", "bio_petersen_estimate", R"j({"M":"50","C":"40","R":"10"})j",
        R"j({"outcome":"SOLVED","message":"","value":200.0,"unit":"","solved_for":"N_mle","values":[["N_mle",200,""]])j"},
    SolveCase{
        "petersen_too_many", "bio_petersen_estimate", R"j({"M":"10","C":"5","R":"6"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Mark-recapture population estimate (Petersen MLE): R cannot exceed M or C.","value":null,"unit":null,"solved_for":"N_mle"})j"},
    SolveCase{
        "petersen_equal", "bio_petersen_estimate", R"j({"M":"5","C":"5","R":"5"})j",
        R"j({"outcome":"SOLVED","message":"","value":5.0,"unit":"","solved_for":"N_mle","values":[["N_mle",5,""]])j"},
    SolveCase{
        "petersen_large", "bio_petersen_estimate", R"j({"M":"10000000000","C":"10000000000","R":"1"})j",
        R"j({"outcome":"SOLVED","message":"","value":1e+20,"unit":"","solved_for":"N_mle","values":[["N_mle",100000000000000000000,""]])j"},
    SolveCase{"petersen_zero_r", "bio_petersen_estimate", R"j({"M":"10","C":"5","R":"0"})j",
              R"j({"outcome":"INVALID_INPUT","message":"R: must be at least 1, got 0.","value":null,"unit":null})j"},
    SolveCase{
        "schumacher_worked", "bio_schumacher_eschmeyer", R"j({"C":"10, 10, 10","R":"0, 2, 3","M":"0, 10, 18"})j",
        R"j({"outcome":"SOLVED","message":"","value":57.2972972972973,"unit":"","solved_for":"N","values":[["N",57.2972972972973,""]])j"},
    SolveCase{
        "schumacher_two", "bio_schumacher_eschmeyer", R"j({"C":"50, 40","R":"0, 10","M":"0, 50"})j",
        R"j({"outcome":"SOLVED","message":"","value":200.0,"unit":"","solved_for":"N","values":[["N",200.0,""]])j"},
    SolveCase{
        "schumacher_lengths", "bio_schumacher_eschmeyer", R"j({"C":"10, 10","R":"0, 2, 3","M":"0, 10, 18"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Schumacher-Eschmeyer multiple-census estimate: C, R and M need one value per sampling occasion (at least 2).","value":null,"unit":null,"solved_for":"N"})j"},
    SolveCase{
        "schumacher_catch_zero", "bio_schumacher_eschmeyer", R"j({"C":"0, 10","R":"0, 2","M":"0, 10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Schumacher-Eschmeyer multiple-census estimate: catches must be whole numbers >= 1.","value":null,"unit":null,"solved_for":"N"})j"},
    SolveCase{
        "schumacher_catch_half", "bio_schumacher_eschmeyer", R"j({"C":"10, 2.5","R":"0, 2","M":"0, 10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Schumacher-Eschmeyer multiple-census estimate: catches must be whole numbers >= 1.","value":null,"unit":null,"solved_for":"N"})j"},
    SolveCase{
        "schumacher_recapture_over", "bio_schumacher_eschmeyer", R"j({"C":"10, 10","R":"0, 11","M":"0, 10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Schumacher-Eschmeyer multiple-census estimate: recaptures must be whole numbers from 0 to the catch.","value":null,"unit":null,"solved_for":"N"})j"},
    SolveCase{
        "schumacher_marked_negative", "bio_schumacher_eschmeyer", R"j({"C":"10, 10","R":"0, 2","M":"0, -1"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Schumacher-Eschmeyer multiple-census estimate: marked animals at large must be whole numbers >= 0.","value":null,"unit":null,"solved_for":"N"})j"},
    SolveCase{
        "schumacher_first_failure", "bio_schumacher_eschmeyer", R"j({"C":"10, 2.5","R":"-1, 0","M":"0, 0"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Schumacher-Eschmeyer multiple-census estimate: recaptures must be whole numbers from 0 to the catch.","value":null,"unit":null,"solved_for":"N"})j"},
    SolveCase{
        "schumacher_no_recapture", "bio_schumacher_eschmeyer", R"j({"C":"10, 10","R":"0, 0","M":"0, 10"})j",
        R"j({"outcome":"INVALID_INPUT","message":"Schumacher-Eschmeyer multiple-census estimate: no marked animal was ever recaptured: the population cannot be estimated.","value":null,"unit":null,"solved_for":"N"})j"},
    SolveCase{
        "schumacher_unmarked_recapture", "bio_schumacher_eschmeyer", R"j({"C":"10, 10","R":"0, 2","M":"0, 0"})j", R"j({"outcome":"INVALID_INPUT","message":"Schumacher-Eschmeyer multiple-census estimate: no marked animal was ever recaptured: the population cannot be estimated.","value":null,"unit":null,"solved_for":"N"})j"},
    SolveCase{"schumacher_first_marked", "bio_schumacher_eschmeyer", R"j({"C":"10, 10","R":"1, 2","M":"5, 10"})j",
              R"j({"outcome":"SOLVED","message":"","value":50.0,"unit":"","solved_for":"N","values":[["N",50.0,""]])j"},
    SolveCase{"schumacher_nan", "bio_schumacher_eschmeyer", R"j({"C":"10, nan","R":"0, 2","M":"0, 10"})j",
              R"j({"outcome":"INVALID_INPUT","message":"C: 'nan' is not a finite number.","value":null,"unit":null})j"},
    SolveCase{"ace_bool_like_text", "bio_ace", R"j({"counts":"true","rare_threshold":"10"})j",
              R"j({"outcome":"INVALID_INPUT","message":"counts: 'true' is not a number.","value":null,"unit":null})j"},
    SolveCase{
        "chao1_form_case_folded_by_the_engine", "bio_chao1", R"j({"counts":"1, 2","form":"Classic"})j",
        R"j({"outcome":"SOLVED","message":"","value":2.5,"unit":"","solved_for":"chao1","values":[["chao1",2.5,""],["s_obs",2,""],["singletons",1,""],["doubletons",1,""]])j"},
    SolveCase{
        "simpson_estimator_other", "bio_simpson_diversity", R"j({"counts":"1, 2","estimator":"exact"})j",
        R"j({"outcome":"INVALID_INPUT","message":"estimator: one of infinite, finite; got 'exact'.","value":null,"unit":null})j"},
    SolveCase{
        "rarefaction_n_fraction", "bio_rarefaction", R"j({"counts":"10, 5","n":"2.5"})j",
        R"j({"outcome":"INVALID_INPUT","message":"n: expected a whole number written exactly, got '2.5'.","value":null,"unit":null})j"},
    SolveCase{
        "petersen_large_r", "bio_petersen_estimate", R"j({"M":"7","C":"9","R":"7"})j",
        R"j({"outcome":"SOLVED","message":"","value":9.0,"unit":"","solved_for":"N_mle","values":[["N_mle",9,""]])j"},
    SolveCase{
        "goods_too_long", "bio_goods_coverage", std::string(R"j({"counts":)j") + quoted_ones(501) + R"j(})j",
        R"j({"outcome":"INVALID_INPUT","message":"counts: allows at most 500 entries, got 501.","value":null,"unit":null})j"},
    SolveCase{
        "beta_too_long", "bio_beta_diversity",
        std::string(R"j({"x":)j") + quoted_ones(501) + R"j(,"y":)j" + quoted_ones(501) + R"j(})j",
        R"j({"outcome":"INVALID_INPUT","message":"x: allows at most 500 entries, got 501.","value":null,"unit":null})j"},
};

// Several rows fail two checks at once and so fix which one answers. In rarefaction_both_fail, n =
// 200000 is reported before the 100000-individual bound. In schumacher_first_failure, the
// recapture of -1 on the first occasion is reported before the catch of 2.5 on the second, so the
// lists are checked occasion by occasion and not one whole list after another. Reordering checks
// in a procedure changes these answers.
class EcologySolve : public ::testing::TestWithParam<SolveCase> {
protected:
    // gtest calls this once, before the first test of the suite, so it also happens when a filter
    // picks a single row. solve_outcome receives only a key and the inputs, so the model has to be
    // registered by then; EcologyWork needs no such step because it hands the model entry to the
    // engine itself.
    static void SetUpTestSuite() { bio::register_model(); }
};

// Solved answers are compared up to the end of values, and refusals are compared whole. Because
// the comparison is on text, it covers the message, the units, the order of the outputs and each
// printed digit together.
TEST_P(EcologySolve, GivesTheExpectedValueOrRefusal) {
    const SolveCase& c = GetParam();
    // This is a copy the test may shorten, not a reference, because a solved answer is cut in
    // place before it is compared.
    std::string outcome = solve_outcome(c.key, c.inputs);
    // Only a solved answer is shortened. A refusal keeps all its text, so an unexpected extra
    // field in one would make the row fail.
    if (outcome.starts_with(R"({"outcome":"SOLVED")")) {
        // The search finds where values has just closed: an answer continuing as
        // [["ace",3.0,""]],"target" is cut right after the two closing brackets, which is how the
        // expected texts end. What follows from target onwards is not checked by this suite.
        size_t end = outcome.find(R"(,"target")");
        // This has to stop the test, not merely record a failure: if the marker is absent, end is
        // npos and the resize below would throw a length error. The full answer is printed so that
        // a change in its layout can be seen at once.
        ASSERT_NE(end, std::string::npos) << outcome;
        outcome.resize(end);
    }
    // Floats are compared as written, with no tolerance. A last-digit change such as
    // 3.5999999999999996 for 3.6, or an integer 7 turning into 7.0, fails the row. Rounding is
    // therefore part of what is pinned: Shannon's H for [50, 30, 20] is written to 12 digits,
    // while Chao1's 4.166666666666667 keeps the full float.
    EXPECT_EQ(outcome, c.expected);
}

// ValuesIn makes one test per row, so a new case needs only a new table entry. The prefix Ecology
// is shared with the other two instantiations; the suite names keep their tests apart.
INSTANTIATE_TEST_SUITE_P(Ecology, EcologySolve, ::testing::ValuesIn(k_solve), row_name<SolveCase>);

// ---- the procedures' own checks ----

PyValue no_option() { return B(false); }
// Builds an integer too large for any C++ integer literal by converting its decimal text as
// Python's int() does. The result is unwrapped on the spot, so digits must be text that converts,
// and the helper is for fixed literals in the rows only.
PyValue big(const char* digits) { return *tal::py::builtin_int(S(digits)); }
// At namespace scope, the lambdas in k_direct can use this value without capturing it. A capture
// would stop them from converting to the plain function pointer that DirectCase stores.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
// Infinity gets its own constant because the procedures do not all treat it as they treat NaN: the
// Schumacher-Eschmeyer rows below end in different error kinds for the two.
const double inf_value = std::numeric_limits<double>::infinity();

// One direct call and its result, with no engine in between. This reaches checks that the engine's
// reading of text would answer first, such as a threshold of 0, and value types that text input
// does not produce, such as a bool inside a list.
struct DirectCase {
    const char* name;
    // A plain function pointer, so each row is a lambda without captures. The call is made inside
    // the test body, not while the table is being built, so a failing row is reported under its
    // own test.
    ValueResult (*run)();
    // Either Repr, with the Python-style text of a successful result, or Fails, with the error
    // kind and message. The messages here lack the procedure title and the final full stop that
    // the same refusals carry in k_solve, so those are added on the way through the engine.
    Expected expected;
};

// Runs the shared count reader alone. The second argument is the name that starts its error
// messages, as in "counts must be a list of counts". The ACE and Chao1 rows further down meet the
// same messages through their procedures.
ValueResult counts_of(PyValue counts) { return bio::check_counts(counts, S("counts")); }

// Some rows call a procedure with values the engine never passes (a tuple, a bool, a text, an int
// below the pack's minimum), since every procedure checks its own inputs again.
const DirectCase k_direct[] = {
    {"reader_drops_zeros",
     [] {
         // The reader does two things at once: it drops species with a count of zero and turns
         // whole floats into integers. The order of the remaining species is kept, so 10.0, 0.0,
         // 3.0 becomes [10, 3].
         return counts_of(L({F(10.0), F(0.0), F(3.0)}));
     },
     Repr("[10, 3]")},
    {"reader_takes_tuple",
     [] {
         // A tuple is as good as a list here, and integers are as good as whole floats. That is a
         // property of the count reader only: the species-area and Schumacher-Eschmeyer procedures
         // refuse a tuple.
         return counts_of(T({I(4), I(1)}));
     },
     Repr("[4, 1]")},
    {"reader_one_species", [] { return counts_of(L({F(7.0)})); }, Repr("[7]")},
    {"reader_minus_zero",
     [] {
         // Negative zero compares equal to zero, so it is not a negative count. It is dropped like
         // any other zero and leaves [4]; a check on the sign bit instead of the value would
         // refuse this list.
         return counts_of(L({F(-0.0), F(4.0)}));
     },
     Repr("[4]")},
    {"reader_big_count", [] { return counts_of(L({F(1e20)})); }, Repr("[100000000000000000000]")},
    {"reader_empty", [] { return counts_of(L({})); }, Fails(ErrorKind::Value, "counts must be a list of counts")},
    {"reader_number", [] { return counts_of(F(3.0)); }, Fails(ErrorKind::Value, "counts must be a list of counts")},
    {"reader_text", [] { return counts_of(S("1, 2")); }, Fails(ErrorKind::Value, "counts must be a list of counts")},
    {"reader_fraction",
     [] {
         // A fraction is refused, not cut down to 2. One bad entry fails the whole list, even
         // though the 5 before it is valid.
         return counts_of(L({F(5.0), F(2.5)}));
     },
     Fails(ErrorKind::Value, "counts must be a whole number of at least 0")},
    {"reader_negative",
     [] {
         // A negative count gives the same message as a fraction, since being whole and being at
         // least 0 are reported as one rule.
         return counts_of(L({F(3.0), F(-1.0)}));
     },
     Fails(ErrorKind::Value, "counts must be a whole number of at least 0")},
    {"reader_nan", [] { return counts_of(L({F(nan_value)})); },
     Fails(ErrorKind::Value, "counts must be a whole number of at least 0")},
    {"reader_infinity", [] { return counts_of(L({F(inf_value)})); },
     Fails(ErrorKind::Value, "counts must be a whole number of at least 0")},
    {"reader_bool",
     [] {
         // In Python a bool is a kind of int, and true would pass as a count of 1 in a plain
         // numeric test. The reader has to look for bool explicitly to refuse it.
         return counts_of(L({F(1.0), B(true)}));
     },
     Fails(ErrorKind::Value, "counts must be a whole number of at least 0")},
    {"reader_converts_before_dropping",
     [] {
         // This row fixes the order of the steps. Each entry is validated before zeros are
         // dropped, so -2 is reported as a bad count. If entries that are not positive were
         // filtered out first, the list would be empty and the message would be the one about
         // needing a positive count, as in the next row.
         return counts_of(L({F(0.0), F(-2.0)}));
     },
     Fails(ErrorKind::Value, "counts must be a whole number of at least 0")},
    {"reader_all_zero",
     [] {
         // Each entry is valid, yet nothing is left once the zeros are dropped. The refusal comes
         // from the reader itself, so a procedure that gets a list back from it always has at
         // least one species and a total above zero to divide by.
         return counts_of(L({F(0.0), F(0.0)}));
     },
     Fails(ErrorKind::Value, "counts: at least one species must have a positive count")},

    {"ace_threshold_zero",
     [] {
         // The procedure has its own lower limit for the threshold. Through the engine the same
         // value is stopped earlier, with the message "must be at least 1, got 0", so only a
         // direct call reaches this wording.
         return bio::compute_bio_ace(L({F(1.0), F(2.0)}), I(0), no_option());
     },
     Fails(ErrorKind::Value, "rare_threshold must be a whole number >= 1")},
    {"ace_threshold_negative",
     [] {
         // Negative thresholds fall under the same check as zero, so the limit is a lower bound
         // and not just a test against 0.
         return bio::compute_bio_ace(L({F(1.0), F(2.0)}), I(-3), no_option());
     },
     Fails(ErrorKind::Value, "rare_threshold must be a whole number >= 1")},
    {"ace_threshold_float",
     [] {
         // The value 10.0 is whole but its type is float, and the threshold must be an actual
         // integer. Counts are more lenient: there 10.0 is accepted and converted.
         return bio::compute_bio_ace(L({F(1.0), F(2.0)}), F(10.0), no_option());
     },
     Fails(ErrorKind::Value, "rare_threshold must be a whole number >= 1")},
    {"ace_counts_before_threshold", [] { return bio::compute_bio_ace(L({F(0.0)}), I(0), no_option()); },
     Fails(ErrorKind::Value, "counts: at least one species must have a positive count")},
    {"shannon_base_number", [] { return bio::compute_bio_shannon_diversity(L({F(1.0)}), F(2.0), no_option()); },
     Fails(ErrorKind::Value, "base must be e, 2 or 10")},
    {"shannon_base_ln", [] { return bio::compute_bio_shannon_diversity(L({F(1.0)}), S("ln"), no_option()); },
     Fails(ErrorKind::Value, "base must be e, 2 or 10")},
    {"simpson_estimator", [] { return bio::compute_bio_simpson_diversity(L({F(1.0)}), S("exact"), no_option()); },
     Fails(ErrorKind::Value, "estimator must be infinite or finite")},
    {"brillouin_beyond_factorial",
     [] {
         // The limit applies to the total, not to a single count: both entries are well below
         // 200000, but together they make 200001. The row brillouin_at_bound in k_solve holds the
         // other side of the edge, where exactly 200000 individuals are still accepted.
         return bio::compute_bio_brillouin_diversity(L({F(100000.0), F(100001.0)}), no_option());
     },
     Fails(ErrorKind::Value, "at most 200000 individuals")},
    {"chao1_form_case_matters",
     [] {
         // The procedure compares the form exactly, capital letters included. The engine folds the
         // case first, which is why the same "Classic" is solved in k_solve, giving 2 + 1/2 = 2.5
         // for these two counts. A caller that skips the engine must pass the lower-case word.
         return bio::compute_bio_chao1(L({F(1.0), F(2.0)}), S("Classic"), no_option());
     },
     Fails(ErrorKind::Value, "form must be bias_corrected or classic")},
    {"chao1_counts_before_form", [] { return bio::compute_bio_chao1(L({F(0.5)}), S("other"), no_option()); },
     Fails(ErrorKind::Value, "counts must be a whole number of at least 0")},
    {"rarefaction_n_float",
     [] {
         // As with ACE's threshold, a whole float is not enough: n must be an integer by type. The
         // value 2 itself would be in range here, since the sample has 15 individuals.
         return bio::compute_bio_rarefaction(L({F(10.0), F(5.0)}), F(2.0), no_option());
     },
     Fails(ErrorKind::Value, "n must be a whole number from 1 to the number of individuals")},
    {"rarefaction_n_zero",
     [] {
         // The low end of the range from 1 to the number of individuals. The high end is covered
         // through the engine, where 17 is refused and 16 accepted for a sample of 16.
         return bio::compute_bio_rarefaction(L({F(10.0), F(5.0)}), I(0), no_option());
     },
     Fails(ErrorKind::Value, "n must be a whole number from 1 to the number of individuals")},
    {"species_area_tuple",
     [] {
         // The two inputs have the same length and valid numbers, so it is the container type
         // alone that is refused. The message speaks of equal length because one check covers the
         // type, the length match and, as the next row shows, the minimum of two pairs.
         return bio::compute_bio_species_area(T({F(1.0), F(2.0)}), L({F(1.0), F(2.0)}), no_option());
     },
     Fails(ErrorKind::Value, "A and S must be lists of equal length")},
    {"species_area_one_pair", [] { return bio::compute_bio_species_area(L({F(1.0)}), L({F(1.0)}), no_option()); },
     Fails(ErrorKind::Value, "A and S must be lists of equal length")},
    {"species_area_count_bool",
     [] {
         // A bool is refused as a species count although it would act as 1 in arithmetic, which
         // matches the rule the count reader applies.
         return bio::compute_bio_species_area(L({F(1.0), F(2.0)}), L({F(1.0), B(true)}), no_option());
     },
     Fails(ErrorKind::Value, "areas and species counts must be a positive number")},
    {"species_area_overflow",
     [] {
         // The inputs are valid and the failure comes from the result. In powers of ten the slope
         // is 8/10 = 0.8 and the intercept is 300 + 0.8 * 300 = 540, so c would be about 1e540,
         // past the largest float. The procedure passes the overflow on as such; the engine turns
         // it into the long message about numbers too large or too small seen in k_solve.
         return bio::compute_bio_species_area(L({F(1e-300), F(1e-290)}), L({F(1e300), F(1e308)}), no_option());
     },
     Fails(ErrorKind::Overflow, "")},
    {"beta_negative_before_nan",
     [] {
         // The negative first entry is reported even though a NaN follows it. Through the engine
         // the same pair gives the opposite answer, in beta_negative_then_nan, because there all
         // the text is read before the procedure starts and "nan" is refused at that point.
         return bio::compute_bio_beta_diversity(L({F(-1.0), F(nan_value)}), L({F(1.0), F(2.0)}), no_option());
     },
     Fails(ErrorKind::Value, "abundances must be zero or positive")},
    {"beta_nan",
     [] {
         // NaN is neither below zero nor above it, so a test for negative values alone would let
         // it through and spoil the sums. This row holds the separate check for finite numbers.
         return bio::compute_bio_beta_diversity(L({F(1.0), F(nan_value)}), L({F(1.0), F(2.0)}), no_option());
     },
     Fails(ErrorKind::Value, "abundance must be a finite number")},
    {"beta_infinity_in_y",
     [] {
         // Infinity passes a test for negative values, and here it is the last entry of the second
         // sample. The finite check must therefore cover y as well as x, and run to the end of the
         // list.
         return bio::compute_bio_beta_diversity(L({F(1.0), F(2.0)}), L({F(1.0), F(inf_value)}), no_option());
     },
     Fails(ErrorKind::Value, "abundance must be a finite number")},
    {"beta_empty", [] { return bio::compute_bio_beta_diversity(L({}), L({}), no_option()); },
     Fails(ErrorKind::Value, "x and y must list the same species in the same order")},
    {"beta_zeros_before_x_is_read",
     [] {
         // With both samples all zero, the total abundance and the number of species present are
         // 0, and the distances would divide 0 by 0. The check for an empty sample has to come
         // before that division. In a valid case such as beta_worked, the differences 4 + 7 + 2 +
         // 3 = 16 are divided by the total 36 to give 0.444.
         return bio::compute_bio_beta_diversity(L({F(0.0), F(0.0)}), L({F(0.0), F(0.0)}), no_option());
     },
     Fails(ErrorKind::Value, "each sample needs at least one species")},
    {"petersen_m_and_r_zero", [] { return bio::compute_bio_petersen_estimate(I(0), I(5), I(0), no_option()); },
     Fails(ErrorKind::Value, "M must be a whole number >= 1")},
    {"petersen_r_zero", [] { return bio::compute_bio_petersen_estimate(I(10), I(5), I(0), no_option()); },
     Fails(ErrorKind::Value, "R must be a whole number >= 1")},
    {"petersen_c_float", [] { return bio::compute_bio_petersen_estimate(I(10), F(5.0), I(1), no_option()); },
     Fails(ErrorKind::Value, "C must be a whole number >= 1")},
    {"petersen_big_inputs",
     [] {
         // M and C are each beyond 64 bits, and M * C / R must still be exact. The digits of 3/7
         // repeat as 428571; the expected integer ends in 42 where the next digits would be 857,
         // which shows that the quotient is floored and not rounded. A float would keep only about
         // 16 of these digits.
         return bio::compute_bio_petersen_estimate(big("10000000000000000000000"), big("30000000000000000000000"), I(7),
                                                   no_option());
     },
     Repr("{'N_mle': 42857142857142857142857142857142857142857142}")},
    {"schumacher_nan_catch",
     [] {
         // The message is Python's own for int(nan), not one of the procedure's texts. So the
         // catch is converted to an integer as part of the test for whole numbers, and the
         // conversion fails before the comparison with 1 gets a say. Through the engine, "nan" is
         // refused earlier with the input's name.
         return bio::compute_bio_schumacher_eschmeyer(L({F(10.0), F(nan_value)}), L({F(0.0), F(2.0)}),
                                                      L({F(0.0), F(10.0)}), no_option());
     },
     Fails(ErrorKind::Value, "cannot convert float NaN to integer")},
    {"schumacher_infinite_marked",
     [] {
         // Converting infinity to an integer is an overflow error in Python, whereas NaN is a
         // value error, hence the different kind from the row above. The count reader differs
         // again: it reports both as an ordinary bad count.
         return bio::compute_bio_schumacher_eschmeyer(L({F(10.0), F(10.0)}), L({F(0.0), F(2.0)}),
                                                      L({F(0.0), F(inf_value)}), no_option());
     },
     Fails(ErrorKind::Overflow, "")},
    {"schumacher_tuple",
     [] {
         // Only C is a tuple, and all three inputs hold two entries, so the type by itself
         // triggers the refusal. The message is the one used for lengths because type and length
         // share one check, as in the species-area fit.
         return bio::compute_bio_schumacher_eschmeyer(T({F(10.0), F(10.0)}), L({F(0.0), F(2.0)}), L({F(0.0), F(10.0)}),
                                                      no_option());
     },
     Fails(ErrorKind::Value, "C, R and M need one value per sampling occasion (at least 2)")},
    {"schumacher_one_occasion",
     [] { return bio::compute_bio_schumacher_eschmeyer(L({F(10.0)}), L({F(0.0)}), L({F(0.0)}), no_option()); },
     Fails(ErrorKind::Value, "C, R and M need one value per sampling occasion (at least 2)")},
};

// This suite has no set-up because the rows call the compute functions and the count reader
// directly and do not look up a model by key.
class EcologyDirect : public ::testing::TestWithParam<DirectCase> {};

// A successful row and a refused row take the same path here; which of the two is wanted is
// decided by the expected value in the row.
TEST_P(EcologyDirect, ChecksItsOwnInputs) {
    const DirectCase& c = GetParam();
    // The call is made here, once per test, and its result goes straight to the comparison. No
    // state is carried from one row to the next by this suite.
    expect_result(c.run(), c.expected);
}

// As with the solve table, each row becomes a test of its own, so one wrong refusal does not hide
// the rows after it.
INSTANTIATE_TEST_SUITE_P(Ecology, EcologyDirect, ::testing::ValuesIn(k_direct), row_name<DirectCase>);

// The exact procedures may reach their values by a shorter road than the documented steps, but
// never by one that spends a different number of work units: figures budget by that count, and
// a limit must stop a computation at the same point. The counts are those of the steps as listed.
struct WorkCase {
    const char* name;
    const char* key;
    // A JSON object written out in full, braces included, because the test pastes it unchanged
    // behind "inputs": when it builds the request.
    std::string inputs;
    // Kept as text and not as a number, so it can be matched digit for digit against the start of
    // the answer. A whole result must be written as the engine writes it: 3.0, not 3.
    const char* value;  // the primary output as the answer writes it
    // The exact number of units the solve must add to the counter. It is the whole cost of the
    // solve_json call, so a change in what is charged anywhere on that path alters it, not just a
    // change inside the procedure.
    uint64_t units;
};

// No set-up is needed here: the test passes bio::model_entry() to the engine on each call instead
// of relying on a registered model.
class EcologyWork : public ::testing::TestWithParam<WorkCase> {};

// Value and cost are checked in one run. A faster way to a result is acceptable only if the answer
// still reads the same and the counter still moves by the listed amount.
TEST_P(EcologyWork, SpendsTheUnitsOfTheDocumentedSteps) {
    const WorkCase& c = GetParam();
    // Gives, for example, {"key":"bio_rarefaction","inputs":{"counts":"2, 1, 1","n":"2"}}. The
    // first piece is wrapped in std::string because a literal and a const char* cannot be joined
    // with +.
    std::string request = std::string(R"({"key":")") + c.key + R"(","inputs":)" + c.inputs + "}";
    // The counter is read before the solve and subtracted afterwards, so units spent by earlier
    // tests do not count against this row. The difference is unsigned and is meaningful only
    // because the counter is not set back during the solve. Nothing that could spend units should
    // be added between this line and the call.
    const uint64_t before = tal::py::work_limit().counter;
    // The engine is called directly, so that nothing but the solve itself lies between the two
    // readings of the counter.
    std::string outcome = tal::solve_json(bio::model_entry(), request);
    // The comma after the value closes the number: without it an expected 3.0 would also match an
    // answer of 3.05. The assertion stops the test on a mismatch, because the unit count of a
    // refusal or of a wrong result would say nothing about the documented steps.
    ASSERT_TRUE(outcome.starts_with(R"({"outcome":"SOLVED","message":"","value":)" + std::string(c.value) + ","))
        << outcome;
    // The match is exact in both directions. Spending fewer units is as much a failure as spending
    // more, since a limit would then stop the computation at a different point.
    EXPECT_EQ(tal::py::work_limit().counter - before, c.units);
}

// The rows aim at places where a shortcut could change the cost. Repeated counts (7 twice, 40
// twice, 1 twice) invite reusing a result, but each species must still be charged. The
// rarefactions of [2, 1, 1] with n = 2 and [10, 5, 1] with n = 16 both cost 46, though in the
// second no species can be missed and the terms are zero. In [5, 0, 3] the dropped zero leaves two
// species to work on, and the cost is 38. A count of 1000 does not make Brillouin costly: that row
// takes 38.
INSTANTIATE_TEST_SUITE_P(
    Ecology, EcologyWork,
    ::testing::Values(
        WorkCase{"brillouin_worked", "bio_brillouin_diversity", R"j({"counts":"5, 3, 2"})j", "0.783201418051", 28},
        WorkCase{"brillouin_repeated", "bio_brillouin_diversity", R"j({"counts":"7, 0, 7, 3, 1000"})j",
                 "0.0970913203279", 38},
        WorkCase{"rarefaction_worked", "bio_rarefaction", R"j({"counts":"2, 1, 1","n":"2"})j", "1.8333333333333333",
                 46},
        WorkCase{"rarefaction_zeros", "bio_rarefaction", R"j({"counts":"5, 0, 3","n":"2"})j", "1.5357142857142858", 38},
        WorkCase{"rarefaction_repeated", "bio_rarefaction", R"j({"counts":"40, 3, 40, 1, 1, 17","n":"50"})j",
                 "4.851676998431971", 82},
        WorkCase{"rarefaction_all", "bio_rarefaction", R"j({"counts":"10, 5, 1","n":"16"})j", "3.0", 46}),
    row_name<WorkCase>);

}  // namespace
