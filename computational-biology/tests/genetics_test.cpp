// The genetics procedures: every worked example and edge case through the engine's JSON solve entry
// (inputs typed as a user types them), and the procedures' own checks by direct calls where the
// engine's coercion answers first.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "bio/lib.hpp"
#include "bio_test_util.hpp"
#include "solve_table.hpp"
#include "procedures/genetics.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/py/builtins_numeric.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// ---- through the engine ----

struct SolveCase {
    // Label of the row; the test body does not read it. Keep it unique within the table and to
    // letters, digits and underscores, which is what GoogleTest demands of the name of a
    // parameterised test.
    const char* name;
    // Identifier of the procedure, handed to solve_outcome as it stands. It is not the title shown
    // to users: refusals start with the title, which is why the k_ constants below exist beside
    // the keys.
    const char* key;
    // An owning string and not a pointer, because some rows build their request with cross,
    // pedigree_request or ones_200; a pointer into such a temporary would dangle once the table
    // was built. Numbers inside it are quoted, so the engine has to convert text before the
    // procedure sees a value.
    std::string inputs;    // the request's "inputs" object
    std::string expected;  // a solved answer's "values" list, or the whole message of a refusal
};

// Passes the text through unchanged and exists to mark a row as a solved answer, the counterpart
// of refused. The digits matter: most results are written to 12 significant digits, such as
// 0.316060279414, while rows such as 2.6666666666666665 hold the full double, so a row also
// records whether the procedure rounds.
std::string values(const char* rows) { return rows; }
// Adds the colon after the title and the closing full stop, so rows give the bare message without
// either. With k_fst and "p must be a finite number" the result is "Fixation index FST from
// subpopulation allele frequencies: p must be a finite number." The rows of k_direct use the bare
// message alone, since no engine wraps it there.
std::string refused(const char* name, const char* message) { return std::string(name) + ": " + message + "."; }

// Haldane's distance is -50 ln(1 - 2r), so r = 0.2 gives -50 ln 0.6 = 25.54; Kosambi's is 25 ln((1
// + 2r) / (1 - 2r)) = 21.18. Both grow without limit towards r = 0.5, hence the half-open range:
// the largest double below one half still answers, with 1836.84 under Haldane. The row for r =
// 1e-10 expects the second-order digit in 1.0000000001e-08, which is lost if 1 - 2r is rounded
// before the logarithm is taken.
const char* const k_map = "Map distance from a recombination fraction";
// The inverse of the map distance: Haldane gives (1 - exp(-d/50)) / 2, so 50 cM yields 0.31606,
// and Kosambi gives tanh(d/50) / 2 = 0.3808. Large distances settle at 0.5 instead of being
// refused, even 1e300. The round-trip row feeds back 25.5412811883, the distance found for r =
// 0.2, and must return 0.2.
const char* const k_recombination = "Recombination fraction from a map distance";
const char* const k_sex_ratio = "Effective population size with unequal sex ratio";
// Ne is the harmonic mean, so one small generation dominates: 3 / (1/1000 + 1/10 + 1/1000) =
// 29.41. The retained share multiplies 1 - 1/(2N) over the generations, here 0.9995 * 0.95 *
// 0.9995 = 0.9490502375; for 200 sizes of 1 it is 0.5^200, about 6.2e-61. Whole-valued floats such
// as 10.0 pass, while 2.5 and 0 are refused.
const char* const k_fluctuating = "Effective size of a fluctuating population";
// The time to the common ancestor is 4 Ne (1 - 1/n) and the total length is 4 Ne times the sum of
// 1/i for i from 1 to n - 1. For n = 3 and Ne = 1000 that is 2666.67 and 4000 * 1.5 = 6000. Ne may
// be a fraction, as 0.5 shows. With Ne = 1e308 the products pass the largest double, and the
// answer must be a refusal, not an infinity.
const char* const k_coalescent = "Expected coalescence times";
// HS is the plain mean of 2p(1 - p) over the subpopulations, HT is the same expression at the mean
// p, and FST is (HT - HS) / HT. For 0.2 and 0.8: HS = 0.32, mean p = 0.5, HT = 0.5, FST = 0.18 /
// 0.5 = 0.36. A mean p of 0 or 1 makes HT zero and the division undefined, so those inputs are
// refused.
const char* const k_fst = "Fixation index FST from subpopulation allele frequencies";
// Starting from p = i / 2N, H0 is 2p(1 - p) and each generation multiplies it by 1 - 1/(2N): N =
// 10, i = 10, t = 1 gives 0.5 * 0.95 = 0.475. Very long runs may underflow to 0.0, which is an
// answer and not a refusal. The row with N = 100001 and i = 300000 breaks two limits and expects
// the message about N, so N has to be checked before i.
const char* const k_drift = "Loss of heterozygosity by genetic drift";
// For relative fitness r the probability is (1 - r^-i) / (1 - r^-N): r = 2, i = 1, N = 10 gives
// 0.5 / (1 - 1/1024) = 0.500489. At r = 1 this is 0/0 and the limit i/N applies, which the row
// just above 1 must also approach. The rows with r = 0.99 and N = 100000, and with r = 1e300, have
// powers beyond the range of a double and still expect 0.0 and 1.0.
const char* const k_moran = "Fixation probability in the Moran process";
// Each generation multiplies the odds p / (1 - p) by 1 + s. From p0 = 0.5 with s = -0.5 over three
// generations the odds fall from 1 to 1/8, hence p = 1/9 = 0.111. The factor must stay positive,
// so s = -1 is refused. Both ends of p0 are refused too, although the message only says "between 0
// and 1".
const char* const k_haploid = "Allele frequency under haploid (genic) selection";
// The frequency after t generations is q0 / (1 + t q0): 0.1 over ten generations gives 0.1 / 2 =
// 0.05. The range is open at 0 but closed at 1, so a start of q0 = 1 answers with 0.5 after one
// generation. This differs from p0 of the haploid model, where 1 is refused although the wording
// of the message is the same.
const char* const k_lethal = "Decline of a recessive lethal allele";
// The equilibrium is (w_Aa - w_aa) / ((w_Aa - w_AA) + (w_Aa - w_aa)), so 0.8, 1, 0.6 gives 0.4 /
// 0.6 = 0.667. The row with w_Aa = 2 gives 1.4 / 2.6 = 0.538 and would fail if the heterozygote
// were taken to have fitness 1. The row with w_aa = 0 also lacks the advantage and expects the
// positivity message, which fixes the order of the two checks.
const char* const k_overdominance = "Equilibrium under heterozygote advantage";
// With h = 0 the balance is sqrt(mu / s): 0.0001 and 1 give 0.01. With h = 1 and s = 1 it equals
// mu. A result of one half or more is refused: 0.01 / 0.04 = 0.25 has the root 0.5 and is turned
// down, while s = 0.0401 gives 0.4994 and passes. The limits on mu, s and h each have a row just
// outside them, and mu and s also have rows at the limit itself.
const char* const k_balance = "Mutation-selection balance";
// D is the AB frequency less the product of the allele frequencies: 0.4 - 0.5 * 0.5 = 0.15. D'
// divides by the largest size D could have with those frequencies, here 0.25, and keeps the sign;
// r2 is 0.0225 / 0.0625 = 0.36. The bound differs by sign: for counts 1, 2, 3, 4, D is 0.1 - 0.3 *
// 0.4 = -0.02 and the divisor is 0.12, giving -0.1667. A locus with one allele would make a
// divisor zero, so it is refused.
const char* const k_ld = "Linkage disequilibrium D, D' and r^2";
// The allele frequency comes from the counts, p = (2 * 298 + 489) / 2000 = 0.5425, and the
// expected counts are n p^2, 2npq and n q^2. The p-value uses one degree of freedom: chi2 = 1
// gives 0.3173. F is 1 - Ho/He, so it is 1 without heterozygotes and -1 for a single heterozygote.
// If one allele is absent some expected counts are zero and chi2 cannot be formed, hence the
// refusal.
const char* const k_hw = "Hardy-Weinberg chi-square test";
// Probabilities are taken with the allele counts held fixed, and the p-value adds the outcomes no
// likelier than the observed one. Counts 2, 0, 2 have four copies of each allele: 70 arrangements,
// 6 of them without heterozygotes, so 6/70 = 0.0857. For 2, 1, 2 the outcomes with 1, 3 and 5
// heterozygotes weigh 60, 160 and 32 of 252; 60 and 32 count, giving 92/252 = 0.365. The row of
// three 64-bit maxima needs a total that does not wrap round past the limit of 1000.
const char* const k_exact = "Hardy-Weinberg exact test";
// Theta is S divided by the sum of 1/i for i from 1 to n - 1: three sequences with S = 2 give 2 /
// 1.5 = 1.333, and a quarter of that per site for length 4. A site counts once however many
// letters it shows, so AC AG AT has S = 1. Letters are checked before lengths, since AA- is both
// gapped and too short and the gap message is expected. Lower case and any run of blanks, tabs or
// newlines are accepted.
const char* const k_watterson = "Watterson's estimator of theta";
// Here k is the mean number of differences over all pairs and pi is k per site. AAAA, AAAT, AATT
// differ by 1, 2 and 1, so k = 4/3 and pi = 1/3. Unlike Watterson's S, a site with three letters
// adds one for each differing pair: AC AG AT gives k = 1, where theta is 0.667. These rows expect
// the full double and not 12 digits.
const char* const k_diversity = "Nucleotide diversity";
// D is k less S divided by the same harmonic sum as Watterson's, over the standard deviation of
// that difference. In the worked row k = 10/6 and S = 3 over 11/6 is 1.636, so D is slightly
// positive; one odd sequence among four gives k = 0.5 against 0.545 and D is negative. Without a
// segregating site there is nothing to divide by. The row with three sequences, one holding an N,
// shows that the count is checked before the letters.
const char* const k_tajima = "Tajima's D";
// F is the kinship of the two parents, with a common ancestor's own inbreeding carried along. In
// pedigree_inbred_ancestor the half-breeding A has F = 0.25, so X and Y share (1 + 0.25) / 8
// through A and 1/8 through B, together 0.28125. Edges may come in any order. A repeated edge is
// reported before the number of parents is counted, and a bad ancestor is named even when the
// question is about its descendant.
const char* const k_pedigree = "Inbreeding coefficient from a pedigree";
// The loci are independent and the shares multiply: Aa x Aa shows the dominant form in 3/4, so two
// such loci give 0.5625 for all dominant, 9 genotypes and 9:3:3:1. The ratio is in lowest terms,
// in descending order, and drops classes that cannot occur: AaBb x AAbb has 4 genotypes but only
// the two phenotypes of 1:1. Loci must be listed in the same order by both parents; the order of
// the two letters within a pair is free.
const char* const k_phenotypes = "Phenotype ratio of a cross (complete dominance)";
// The probability is the product over the loci: AaBb x AaBb gives AaBB with 1/2 * 1/4 = 1/8. The
// fraction is reduced, and an impossible offspring is written 0/1, not refused. When a parent and
// the offspring are both malformed, as with A1 and A-, the message is about the parent.
const char* const k_genotype = "Probability of an offspring genotype in a cross";

// Pastes the genotypes between JSON quotes without escaping, so an argument must not hold a quote
// or a backslash. A call with Aa and aa gives {"parent1":"Aa","parent2":"aa"}.
std::string cross(const char* parent1, const char* parent2) {
    return std::string(R"({"parent1":")") + parent1 + R"(","parent2":")" + parent2 + R"("})";
}
// The three-genotype form, for the procedure that asks about one offspring; the phenotype
// procedure takes the two-argument overload.
std::string cross(const char* parent1, const char* parent2, const char* offspring) {
    return std::string(R"({"parent1":")") + parent1 + R"(","parent2":")" + parent2 + R"(","offspring":")" + offspring +
           R"("})";
}
// The two probabilities come in as text so that a row fixes the exact digits; std::to_string on a
// double would write six decimals, turning 0.5625 into 0.562500. The counts are whole numbers and
// carry no decimal point in the answer, so std::to_string is fit for them.
std::string phenotypes(const char* dominant, const char* recessive, int genotypes, int classes, const char* ratio) {
    return std::string(R"([["p_all_dominant",)") + dominant + R"(,""],["p_all_recessive",)" + recessive +
           R"(,""],["n_genotypes",)" + std::to_string(genotypes) + R"(,""],["n_phenotypes",)" +
           std::to_string(classes) + R"(,""],["ratio",")" + ratio + R"(",""]])";
}
// The probability is inserted bare, as a JSON number, and the fraction between quotes, as text.
// Both are given by the row, so that 0.125 and 1/8 are checked independently of each other.
std::string genotype(const char* probability, const char* fraction) {
    return std::string(R"([["probability",)") + probability + R"(,""],["fraction",")" + fraction + R"(",""]])";
}

// n generations of full-sib mating from the founders P and Q, four edges each: generation g has
// the sibs Mg and Fg, children of the sibs of the generation before.
std::string full_sib_chain(int generations) {
    // The founders act as generation zero and have no parents listed. M1 and F1 are therefore not
    // inbred, M2 has F = 0.25 and M3 has 0.375, the values that the rows for full sibs and for two
    // generations expect from shorter pedigrees.
    std::string edges, mother = "P", father = "Q";
    for (int g = 1; g <= generations; ++g) {
        std::string m = "M" + std::to_string(g), f = "F" + std::to_string(g);
        // Writes both parents for each child, since the procedure demands exactly two parents for
        // anyone who is not a founder. The first pass adds "P-M1, Q-M1, P-F1, Q-F1, ".
        for (const std::string& child : {m, f}) edges += mother + "-" + child + ", " + father + "-" + child + ", ";
        // The parents move on only after the edges of both children are written; moving them
        // earlier would make M1 its own parent.
        mother = m;
        father = f;
    }
    // Drops the comma and blank left after the last edge. It needs at least one generation: with
    // none the string is empty and the subtraction wraps round to a huge size.
    edges.resize(edges.size() - 2);
    return edges;
}

// Wraps an edge list in the request object, again without escaping. The individual must be spelled
// exactly as in the edges, because names are matched by case.
std::string pedigree_request(const std::string& edges, const char* individual) {
    return R"({"pedigree":")" + edges + R"(","individual":")" + individual + R"("})";
}

// 200 sizes of 1, as typed.
std::string ones_200() {
    // The opening quote of the JSON text goes in here with the first size; the closing one is
    // added in the return statement.
    std::string text = "\"1";
    // Counts from 1 because the first size is already there, which makes 199 more and 200 in all.
    for (int i = 1; i < 200; ++i) text += ", 1";
    return R"({"sizes":)" + text + "\"}";
}

// Several rows break two rules at once and so pin which check speaks first; reordering the checks
// in a procedure changes the message and fails them. The table is built while the program starts,
// before the fixture registers the model, so the helpers that fill it may only put text together
// and must not call the engine.
const SolveCase k_solve[] = {
    {"map_haldane", "bio_map_distance", R"({"r":"0.2","map":"haldane"})", values(R"([["d_cM",25.5412811883,""]])")},
    {"map_kosambi", "bio_map_distance", R"({"r":"0.2","map":"kosambi"})", values(R"([["d_cM",21.1824465097,""]])")},
    {"map_haldane_037", "bio_map_distance", R"({"r":"0.37","map":"haldane"})",
     values(R"([["d_cM",67.3536823983,""]])")},
    {"map_kosambi_037", "bio_map_distance", R"({"r":"0.37","map":"kosambi"})",
     values(R"([["d_cM",47.5239690298,""]])")},
    {"map_haldane_01", "bio_map_distance", R"({"r":"0.1","map":"haldane"})", values(R"([["d_cM",11.1571775657,""]])")},
    {"map_kosambi_01", "bio_map_distance", R"({"r":"0.1","map":"kosambi"})", values(R"([["d_cM",10.1366277027,""]])")},
    {"map_zero", "bio_map_distance", R"({"r":"0","map":"kosambi"})", values(R"([["d_cM",0.0,""]])")},
    {"map_below_half_haldane", "bio_map_distance", R"({"r":"0.49999999999999994","map":"haldane"})",
     values(R"([["d_cM",1836.84002848,""]])")},
    {"map_below_half_kosambi", "bio_map_distance", R"({"r":"0.49999999999999994","map":"kosambi"})",
     values(R"([["d_cM",935.748693756,""]])")},
    {"map_tiny", "bio_map_distance", R"({"r":"1e-10","map":"haldane"})", values(R"([["d_cM",1.0000000001e-08,""]])")},
    {"map_half", "bio_map_distance", R"({"r":"0.5","map":"haldane"})",
     refused(k_map, "the recombination fraction must lie in [0, 0.5)")},
    {"map_above_half", "bio_map_distance", R"({"r":"0.6","map":"haldane"})",
     refused(k_map, "the recombination fraction must lie in [0, 0.5)")},
    {"map_negative", "bio_map_distance", R"({"r":"-0.1","map":"haldane"})",
     refused(k_map, "the recombination fraction must lie in [0, 0.5)")},
    {"recombination_haldane", "bio_recombination_fraction", R"({"d_cM":"50","map":"haldane"})",
     values(R"([["r",0.316060279414,""]])")},
    {"recombination_kosambi", "bio_recombination_fraction", R"({"d_cM":"50","map":"kosambi"})",
     values(R"([["r",0.380797077978,""]])")},
    {"recombination_51_haldane", "bio_recombination_fraction", R"({"d_cM":"51","map":"haldane"})",
     values(R"([["r",0.319702529913,""]])")},
    {"recombination_51_kosambi", "bio_recombination_fraction", R"({"d_cM":"51","map":"kosambi"})",
     values(R"([["r",0.384933267954,""]])")},
    {"recombination_10_haldane", "bio_recombination_fraction", R"({"d_cM":"10","map":"haldane"})",
     values(R"([["r",0.090634623461,""]])")},
    {"recombination_10_kosambi", "bio_recombination_fraction", R"({"d_cM":"10","map":"kosambi"})",
     values(R"([["r",0.0986876601125,""]])")},
    {"recombination_zero", "bio_recombination_fraction", R"({"d_cM":"0","map":"haldane"})",
     values(R"([["r",0.0,""]])")},
    {"recombination_tiny", "bio_recombination_fraction", R"({"d_cM":"1e-08","map":"haldane"})",
     values(R"([["r",9.999999999e-11,""]])")},
    {"recombination_saturates", "bio_recombination_fraction", R"({"d_cM":"1000000","map":"kosambi"})",
     values(R"([["r",0.5,""]])")},
    {"recombination_1500", "bio_recombination_fraction", R"({"d_cM":"1500","map":"haldane"})",
     values(R"([["r",0.5,""]])")},
    {"recombination_huge", "bio_recombination_fraction", R"({"d_cM":"1e300","map":"haldane"})",
     values(R"([["r",0.5,""]])")},
    {"recombination_round_trip", "bio_recombination_fraction", R"({"d_cM":"25.5412811883","map":"haldane"})",
     values(R"([["r",0.2,""]])")},
    {"recombination_negative", "bio_recombination_fraction", R"({"d_cM":"-1","map":"haldane"})",
     refused(k_recombination, "the map distance must be zero or positive")},

    {"sex_ratio_worked", "bio_ne_sex_ratio", R"({"N_m":"10","N_f":"90"})",
     values(R"([["Ne",36.0,""],["Ne_over_N",0.36,""]])")},
    {"sex_ratio_equal", "bio_ne_sex_ratio", R"({"N_m":"50","N_f":"50"})",
     values(R"([["Ne",100.0,""],["Ne_over_N",1.0,""]])")},
    {"sex_ratio_unrounded", "bio_ne_sex_ratio", R"({"N_m":"1","N_f":"2"})",
     values(R"([["Ne",2.6666666666666665,""],["Ne_over_N",0.8888888888888888,""]])")},
    {"sex_ratio_3_7", "bio_ne_sex_ratio", R"({"N_m":"3","N_f":"7"})",
     values(R"([["Ne",8.4,""],["Ne_over_N",0.84,""]])")},
    {"sex_ratio_one_male", "bio_ne_sex_ratio", R"({"N_m":"1","N_f":"1000000"})",
     values(R"([["Ne",3.999996000004,""],["Ne_over_N",3.999992000012e-06,""]])")},
    {"fluctuating_worked", "bio_ne_fluctuating_size", R"({"sizes":"1000, 10, 1000"})",
     values(R"([["Ne",29.4117647059,""],["retained",0.9490502375,""]])")},
    {"fluctuating_constant", "bio_ne_fluctuating_size", R"({"sizes":"20, 20"})",
     values(R"([["Ne",20.0,""],["retained",0.950625,""]])")},
    {"fluctuating_1_2_3", "bio_ne_fluctuating_size", R"({"sizes":"1, 2, 3"})",
     values(R"([["Ne",1.63636363636,""],["retained",0.3125,""]])")},
    {"fluctuating_200_ones", "bio_ne_fluctuating_size", ones_200(),
     values(R"([["Ne",1.0,""],["retained",6.22301527786e-61,""]])")},
    {"fluctuating_whole_floats", "bio_ne_fluctuating_size", R"({"sizes":"10.0, 20.0"})",
     values(R"([["Ne",13.3333333333,""],["retained",0.92625,""]])")},
    {"fluctuating_zero", "bio_ne_fluctuating_size", R"({"sizes":"10, 0"})",
     refused(k_fluctuating, "sizes must be a whole number of at least 1")},
    {"fluctuating_fraction", "bio_ne_fluctuating_size", R"({"sizes":"10, 2.5"})",
     refused(k_fluctuating, "sizes must be a whole number of at least 1")},

    {"coalescent_two", "bio_coalescent_times", R"({"n":"2","Ne":"1000"})",
     values(R"([["t_mrca",2000.0,""],["total_length",4000.0,""]])")},
    {"coalescent_worked", "bio_coalescent_times", R"({"n":"10","Ne":"10000"})",
     values(R"([["t_mrca",36000.0,""],["total_length",113158.730159,""]])")},
    {"coalescent_three", "bio_coalescent_times", R"({"n":"3","Ne":"1000"})",
     values(R"([["t_mrca",2666.66666667,""],["total_length",6000.0,""]])")},
    {"coalescent_eleven", "bio_coalescent_times", R"({"n":"11","Ne":"10000"})",
     values(R"([["t_mrca",36363.6363636,""],["total_length",117158.730159,""]])")},
    {"coalescent_ne_overflows", "bio_coalescent_times", R"({"n":"2","Ne":"1e308"})",
     refused(k_coalescent, "Ne is too large: the expected times pass the largest number")},
    {"coalescent_largest", "bio_coalescent_times", R"({"n":"100000","Ne":"1"})",
     values(R"([["t_mrca",3.99996,""],["total_length",48.3605445195,""]])")},
    {"coalescent_half", "bio_coalescent_times", R"({"n":"2","Ne":"0.5"})",
     values(R"([["t_mrca",1.0,""],["total_length",2.0,""]])")},
    {"coalescent_too_many", "bio_coalescent_times", R"({"n":"100001","Ne":"1"})",
     refused(k_coalescent, "n must be a whole number of sampled gene copies (2 to 100000)")},
    {"coalescent_ne_zero", "bio_coalescent_times", R"({"n":"2","Ne":"0"})",
     refused(k_coalescent, "Ne must be a positive number")},
    {"coalescent_ne_negative", "bio_coalescent_times", R"({"n":"2","Ne":"-5"})",
     refused(k_coalescent, "Ne must be a positive number")},

    {"fst_worked", "bio_fst", R"({"p":"0.2, 0.8"})", values(R"([["HS",0.32,""],["HT",0.5,""],["FST",0.36,""]])")},
    {"fst_equal", "bio_fst", R"({"p":"0.5, 0.5, 0.5"})", values(R"([["HS",0.5,""],["HT",0.5,""],["FST",0.0,""]])")},
    {"fst_fixed_apart", "bio_fst", R"({"p":"0.0, 1.0"})", values(R"([["HS",0.0,""],["HT",0.5,""],["FST",1.0,""]])")},
    {"fst_all_absent", "bio_fst", R"({"p":"0.0, 0.0"})",
     refused(k_fst, "the allele must be polymorphic overall (0 < mean p < 1)")},
    {"fst_all_fixed", "bio_fst", R"({"p":"1.0, 1.0"})",
     refused(k_fst, "the allele must be polymorphic overall (0 < mean p < 1)")},
    {"fst_above_one", "bio_fst", R"({"p":"0.2, 1.2"})", refused(k_fst, "p must be a fraction between 0 and 1")},

    {"drift_worked", "bio_drift_heterozygosity", R"({"N":"10","i":"10","t":"1"})",
     values(R"([["H0",0.5,""],["H_t",0.475,""],["retained",0.95,""]])")},
    {"drift_hundred", "bio_drift_heterozygosity", R"({"N":"50","i":"20","t":"100"})",
     values(R"([["H0",0.32,""],["H_t",0.117130349207,""],["retained",0.366032341273,""]])")},
    {"drift_no_time", "bio_drift_heterozygosity", R"({"N":"1","i":"1","t":"0"})",
     values(R"([["H0",0.5,""],["H_t",0.5,""],["retained",1.0,""]])")},
    {"drift_one_generation", "bio_drift_heterozygosity", R"({"N":"1","i":"1","t":"1"})",
     values(R"([["H0",0.5,""],["H_t",0.25,""],["retained",0.5,""]])")},
    {"drift_underflow", "bio_drift_heterozygosity", R"({"N":"1","i":"1","t":"100000"})",
     values(R"([["H0",0.5,""],["H_t",0.0,""],["retained",0.0,""]])")},
    {"drift_largest", "bio_drift_heterozygosity", R"({"N":"100000","i":"1","t":"100000"})",
     values(R"([["H0",9.99995e-06,""],["H_t",6.06526868896e-06,""],["retained",0.606529901545,""]])")},
    {"drift_i_below_2n", "bio_drift_heterozygosity", R"({"N":"10","i":"19","t":"0"})",
     values(R"([["H0",0.095,""],["H_t",0.095,""],["retained",1.0,""]])")},
    {"drift_i_2n", "bio_drift_heterozygosity", R"({"N":"10","i":"20","t":"5"})",
     refused(k_drift, "i must be a whole number of copies between 1 and 2N - 1")},
    {"drift_n_too_large", "bio_drift_heterozygosity", R"({"N":"100001","i":"300000","t":"1"})",
     refused(k_drift, "N must be a whole number of diploid individuals (1 to 100000)")},
    {"drift_t_too_large", "bio_drift_heterozygosity", R"({"N":"10","i":"1","t":"100001"})",
     refused(k_drift, "t must be a whole number of generations")},

    {"moran_neutral", "bio_moran_fixation", R"({"N":"10","i":"1","r":"1"})", values(R"([["rho",0.1,""]])")},
    {"moran_worked", "bio_moran_fixation", R"({"N":"10","i":"1","r":"2"})", values(R"([["rho",0.500488758553,""]])")},
    {"moran_deleterious", "bio_moran_fixation", R"({"N":"10","i":"1","r":"0.5"})",
     values(R"([["rho",0.000977517106549,""]])")},
    {"moran_five", "bio_moran_fixation", R"({"N":"10","i":"5","r":"3"})", values(R"([["rho",0.995901639344,""]])")},
    {"moran_large_n", "bio_moran_fixation", R"({"N":"100000","i":"1","r":"1.01"})",
     values(R"([["rho",0.00990099009901,""]])")},
    {"moran_underflow", "bio_moran_fixation", R"({"N":"100000","i":"1","r":"0.99"})", values(R"([["rho",0.0,""]])")},
    {"moran_huge_fitness", "bio_moran_fixation", R"({"N":"10","i":"9","r":"1e300"})", values(R"([["rho",1.0,""]])")},
    {"moran_near_neutral", "bio_moran_fixation", R"({"N":"10","i":"1","r":"1.000000000001"})",
     values(R"([["rho",0.1,""]])")},
    {"moran_i_n", "bio_moran_fixation", R"({"N":"10","i":"10","r":"2"})",
     refused(k_moran, "i must be a whole number of mutants between 1 and N - 1")},
    {"moran_n_too_large", "bio_moran_fixation", R"({"N":"100001","i":"1","r":"2"})",
     refused(k_moran, "N must be a whole number of individuals (2 to 100000)")},
    {"moran_r_zero", "bio_moran_fixation", R"({"N":"10","i":"1","r":"0"})",
     refused(k_moran, "r must be a positive number")},
    {"moran_r_negative", "bio_moran_fixation", R"({"N":"10","i":"1","r":"-2"})",
     refused(k_moran, "r must be a positive number")},

    {"haploid_worked", "bio_haploid_selection", R"({"p0":"0.5","s":"1","t":"1"})",
     values(R"([["p_t",0.666666666667,""]])")},
    {"haploid_ten", "bio_haploid_selection", R"({"p0":"0.1","s":"0.1","t":"10"})",
     values(R"([["p_t",0.223719171702,""]])")},
    {"haploid_no_time", "bio_haploid_selection", R"({"p0":"0.5","s":"1","t":"0"})", values(R"([["p_t",0.5,""]])")},
    {"haploid_against", "bio_haploid_selection", R"({"p0":"0.5","s":"-0.5","t":"3"})",
     values(R"([["p_t",0.111111111111,""]])")},
    {"haploid_fixes", "bio_haploid_selection", R"({"p0":"0.3","s":"1000000","t":"5"})", values(R"([["p_t",1.0,""]])")},
    {"haploid_longest", "bio_haploid_selection", R"({"p0":"0.5","s":"0","t":"100000"})", values(R"([["p_t",0.5,""]])")},
    {"haploid_p0_zero", "bio_haploid_selection", R"({"p0":"0","s":"1","t":"1"})",
     refused(k_haploid, "p0 must be a fraction between 0 and 1")},
    {"haploid_p0_one", "bio_haploid_selection", R"({"p0":"1","s":"1","t":"1"})",
     refused(k_haploid, "p0 must be a fraction between 0 and 1")},
    {"haploid_s_minus_one", "bio_haploid_selection", R"({"p0":"0.5","s":"-1","t":"1"})",
     refused(k_haploid, "s must be greater than -1 (fitness 1 + s must be positive)")},
    {"haploid_t_too_long", "bio_haploid_selection", R"({"p0":"0.5","s":"1","t":"100001"})",
     refused(k_haploid, "t must be a whole number of generations, 0 to 100000")},
    {"lethal_worked", "bio_recessive_lethal", R"({"q0":"0.5","t":"1"})", values(R"([["q_t",0.333333333333,""]])")},
    {"lethal_ten", "bio_recessive_lethal", R"({"q0":"0.1","t":"10"})", values(R"([["q_t",0.05,""]])")},
    {"lethal_fixed_start", "bio_recessive_lethal", R"({"q0":"1","t":"1"})", values(R"([["q_t",0.5,""]])")},
    {"lethal_longest", "bio_recessive_lethal", R"({"q0":"1","t":"100000"})", values(R"([["q_t",9.999900001e-06,""]])")},
    {"lethal_zero", "bio_recessive_lethal", R"({"q0":"0","t":"1"})",
     refused(k_lethal, "q0 must be a fraction between 0 and 1")},
    {"overdominance_worked", "bio_heterozygote_advantage", R"({"w_AA":"0.8","w_Aa":"1","w_aa":"0.6"})",
     values(R"([["p_eq",0.666666666667,""]])")},
    {"overdominance_sickle", "bio_heterozygote_advantage", R"({"w_AA":"0.89","w_Aa":"1","w_aa":"0.2"})",
     values(R"([["p_eq",0.879120879121,""]])")},
    {"overdominance_two", "bio_heterozygote_advantage", R"({"w_AA":"0.8","w_Aa":"2","w_aa":"0.6"})",
     values(R"([["p_eq",0.538461538462,""]])")},
    {"overdominance_tie", "bio_heterozygote_advantage", R"({"w_AA":"1","w_Aa":"1","w_aa":"0.6"})",
     refused(k_overdominance, "heterozygote advantage needs w_Aa greater than both homozygote fitnesses")},
    {"overdominance_homozygote_fitter", "bio_heterozygote_advantage", R"({"w_AA":"1","w_Aa":"0.9","w_aa":"0.8"})",
     refused(k_overdominance, "heterozygote advantage needs w_Aa greater than both homozygote fitnesses")},
    {"overdominance_zero", "bio_heterozygote_advantage", R"({"w_AA":"1","w_Aa":"0.9","w_aa":"0"})",
     refused(k_overdominance, "fitness must be a positive number")},
    {"overdominance_negative_first", "bio_heterozygote_advantage", R"({"w_AA":"-1","w_Aa":"2","w_aa":"0.5"})",
     refused(k_overdominance, "fitness must be a positive number")},
    {"balance_worked", "bio_mutation_selection_balance", R"({"mu":"0.0001","s":"1","h":"0"})",
     values(R"([["q_eq",0.01,""]])")},
    {"balance_additive", "bio_mutation_selection_balance", R"({"mu":"1e-5","s":"0.1","h":"0.5"})",
     values(R"([["q_eq",0.00019999800002,""]])")},
    {"balance_dominant", "bio_mutation_selection_balance", R"({"mu":"0.0001","s":"1","h":"1"})",
     values(R"([["q_eq",0.0001,""]])")},
    {"balance_strong_mutation", "bio_mutation_selection_balance", R"({"mu":"0.01","s":"1","h":"0"})",
     values(R"([["q_eq",0.1,""]])")},
    {"balance_weak_selection", "bio_mutation_selection_balance", R"({"mu":"0.001","s":"0.01","h":"0"})",
     values(R"([["q_eq",0.316227766017,""]])")},
    {"balance_s_lowest", "bio_mutation_selection_balance", R"({"mu":"0.0001","s":"0.01","h":"0"})",
     values(R"([["q_eq",0.1,""]])")},
    {"balance_h_highest", "bio_mutation_selection_balance", R"({"mu":"0.0001","s":"0.01","h":"1"})",
     values(R"([["q_eq",0.0101010205134,""]])")},
    {"balance_near_half", "bio_mutation_selection_balance", R"({"mu":"0.01","s":"0.0401","h":"0"})",
     values(R"([["q_eq",0.499376169439,""]])")},
    // Balances far below the resolution of the one-generation change itself are still resolved.
    {"balance_tiny_recessive", "bio_mutation_selection_balance", R"({"mu":"1e-200","s":"1","h":"0"})",
     values(R"([["q_eq",1e-100,""]])")},
    {"balance_tiny_dominant", "bio_mutation_selection_balance", R"({"mu":"1e-300","s":"1","h":"1"})",
     values(R"([["q_eq",1e-300,""]])")},
    {"balance_mu_zero", "bio_mutation_selection_balance", R"({"mu":"0","s":"1","h":"0"})",
     refused(k_balance, "mu must lie in (0, 0.01]")},
    {"balance_mu_high", "bio_mutation_selection_balance", R"({"mu":"0.0101","s":"1","h":"0"})",
     refused(k_balance, "mu must lie in (0, 0.01]")},
    {"balance_s_low", "bio_mutation_selection_balance", R"({"mu":"0.0001","s":"0.009","h":"0"})",
     refused(k_balance, "s must lie in [0.01, 1]")},
    {"balance_s_high", "bio_mutation_selection_balance", R"({"mu":"0.0001","s":"1.5","h":"0"})",
     refused(k_balance, "s must lie in [0.01, 1]")},
    {"balance_h_negative", "bio_mutation_selection_balance", R"({"mu":"0.0001","s":"1","h":"-0.1"})",
     refused(k_balance, "h must lie in [0, 1]")},
    {"balance_h_high", "bio_mutation_selection_balance", R"({"mu":"0.0001","s":"1","h":"1.1"})",
     refused(k_balance, "h must lie in [0, 1]")},
    {"balance_above_half", "bio_mutation_selection_balance", R"({"mu":"0.01","s":"0.01","h":"0"})",
     refused(k_balance, "mutation is too strong relative to selection: no low-frequency balance")},
    {"balance_exactly_half", "bio_mutation_selection_balance", R"({"mu":"0.01","s":"0.04","h":"0"})",
     refused(k_balance, "mutation is too strong relative to selection: no low-frequency balance")},
    {"ld_worked", "bio_linkage_disequilibrium", R"({"n_AB":"40","n_Ab":"10","n_aB":"10","n_ab":"40"})",
     values(R"([["D",0.15,""],["D_prime",0.6,""],["r2",0.36,""]])")},
    {"ld_none", "bio_linkage_disequilibrium", R"({"n_AB":"25","n_Ab":"25","n_aB":"25","n_ab":"25"})",
     values(R"([["D",0.0,""],["D_prime",0.0,""],["r2",0.0,""]])")},
    {"ld_negative", "bio_linkage_disequilibrium", R"({"n_AB":"10","n_Ab":"40","n_aB":"40","n_ab":"10"})",
     values(R"([["D",-0.15,""],["D_prime",-0.6,""],["r2",0.36,""]])")},
    {"ld_unrounded", "bio_linkage_disequilibrium", R"({"n_AB":"41","n_Ab":"10","n_aB":"10","n_ab":"40"})",
     values(R"([["D",0.15096559160866582,""],["D_prime",0.6039215686274509,""],["r2",0.364721261053441,""]])")},
    {"ld_small", "bio_linkage_disequilibrium", R"({"n_AB":"3","n_Ab":"1","n_aB":"2","n_ab":"4"})",
     values(R"([["D",0.1,""],["D_prime",0.5,""],["r2",0.16666666666666666,""]])")},
    {"ld_small_negative", "bio_linkage_disequilibrium", R"({"n_AB":"1","n_Ab":"2","n_aB":"3","n_ab":"4"})",
     values(R"([["D",-0.02,""],["D_prime",-0.16666666666666666,""],["r2",0.007936507936507936,""]])")},
    {"ld_complete", "bio_linkage_disequilibrium", R"({"n_AB":"30","n_Ab":"0","n_aB":"0","n_ab":"70"})",
     values(R"([["D",0.21,""],["D_prime",1.0,""],["r2",1.0,""]])")},
    {"ld_complete_negative", "bio_linkage_disequilibrium", R"({"n_AB":"0","n_Ab":"30","n_aB":"70","n_ab":"0"})",
     values(R"([["D",-0.21,""],["D_prime",-1.0,""],["r2",1.0,""]])")},
    {"ld_monomorphic", "bio_linkage_disequilibrium", R"({"n_AB":"5","n_Ab":"5","n_aB":"0","n_ab":"0"})",
     refused(k_ld, "both loci must be polymorphic")},
    {"ld_empty", "bio_linkage_disequilibrium", R"({"n_AB":"0","n_Ab":"0","n_aB":"0","n_ab":"0"})",
     refused(k_ld, "at least one haplotype is needed")},
    {"hw_worked", "bio_hardy_weinberg_test", R"({"n_AA":"298","n_Aa":"489","n_aa":"213"})",
     values(
         R"([["p",0.5425,""],["q",0.4575,""],["exp_AA",294.30625,""],["exp_Aa",496.3875,""],["exp_aa",209.30625,""],["chi2",0.221489587647,""],["p_value",0.637907263782,""],["Ho",0.489,""],["He",0.4963875,""],["F",0.0148825262522,""]])")},
    {"hw_no_heterozygotes", "bio_hardy_weinberg_test", R"({"n_AA":"50","n_Aa":"0","n_aa":"50"})",
     values(
         R"([["p",0.5,""],["q",0.5,""],["exp_AA",25.0,""],["exp_Aa",50.0,""],["exp_aa",25.0,""],["chi2",100.0,""],["p_value",1.52397060483e-23,""],["Ho",0.0,""],["He",0.5,""],["F",1.0,""]])")},
    {"hw_exact_proportions", "bio_hardy_weinberg_test", R"({"n_AA":"25","n_Aa":"50","n_aa":"25"})",
     values(
         R"([["p",0.5,""],["q",0.5,""],["exp_AA",25.0,""],["exp_Aa",50.0,""],["exp_aa",25.0,""],["chi2",0.0,""],["p_value",1.0,""],["Ho",0.5,""],["He",0.5,""],["F",0.0,""]])")},
    {"hw_one_heterozygote", "bio_hardy_weinberg_test", R"({"n_AA":"0","n_Aa":"1","n_aa":"0"})",
     values(
         R"([["p",0.5,""],["q",0.5,""],["exp_AA",0.25,""],["exp_Aa",0.5,""],["exp_aa",0.25,""],["chi2",1.0,""],["p_value",0.317310507863,""],["Ho",1.0,""],["He",0.5,""],["F",-1.0,""]])")},
    {"hw_one_allele", "bio_hardy_weinberg_test", R"({"n_AA":"10","n_Aa":"0","n_aa":"0"})",
     refused(k_hw, "both alleles must be present (otherwise the expected counts are zero)")},
    {"hw_other_allele", "bio_hardy_weinberg_test", R"({"n_AA":"0","n_Aa":"0","n_aa":"7"})",
     refused(k_hw, "both alleles must be present (otherwise the expected counts are zero)")},
    {"hw_empty", "bio_hardy_weinberg_test", R"({"n_AA":"0","n_Aa":"0","n_aa":"0"})",
     refused(k_hw, "at least one individual is needed")},

    {"watterson_worked", "bio_watterson_theta", R"({"seqs":"AAAA AAAT AATT"})",
     values(R"([["S",2,""],["theta",1.33333333333,""],["theta_site",0.333333333333,""]])")},
    {"watterson_two", "bio_watterson_theta", R"({"seqs":"ACGT ACGA"})",
     values(R"([["S",1,""],["theta",1.0,""],["theta_site",0.25,""]])")},
    {"watterson_three_letters", "bio_watterson_theta", R"({"seqs":"AC AG AT"})",
     values(R"([["S",1,""],["theta",0.666666666667,""],["theta_site",0.333333333333,""]])")},
    {"watterson_one_site", "bio_watterson_theta", R"({"seqs":"A C"})",
     values(R"([["S",1,""],["theta",1.0,""],["theta_site",1.0,""]])")},
    {"watterson_lower_case", "bio_watterson_theta", R"({"seqs":"acgt ACGA"})",
     values(R"([["S",1,""],["theta",1.0,""],["theta_site",0.25,""]])")},
    {"watterson_tabs_and_lines", "bio_watterson_theta", R"({"seqs":"ACGT\tACGA\n  "})",
     values(R"([["S",1,""],["theta",1.0,""],["theta_site",0.25,""]])")},
    {"watterson_identical", "bio_watterson_theta", R"({"seqs":"AAAA AAAA"})",
     values(R"([["S",0,""],["theta",0.0,""],["theta_site",0.0,""]])")},
    {"watterson_one", "bio_watterson_theta", R"({"seqs":"AAAA"})",
     refused(k_watterson, "at least 2 sequences are needed")},
    {"watterson_n", "bio_watterson_theta", R"({"seqs":"AAAA AANA"})",
     refused(k_watterson, "sequences must be DNA (A, C, G, T) without gaps")},
    {"watterson_gap", "bio_watterson_theta", R"({"seqs":"AAAA AA-A"})",
     refused(k_watterson, "sequences must be DNA (A, C, G, T) without gaps")},
    {"watterson_rna", "bio_watterson_theta", R"({"seqs":"ACGU ACGA"})",
     refused(k_watterson, "sequences must be DNA (A, C, G, T) without gaps")},
    {"watterson_unaligned", "bio_watterson_theta", R"({"seqs":"AAAA AAA"})",
     refused(k_watterson, "the sequences must be aligned (equal lengths)")},
    {"watterson_letters_before_lengths", "bio_watterson_theta", R"({"seqs":"AAAA AA-"})",
     refused(k_watterson, "sequences must be DNA (A, C, G, T) without gaps")},
    {"diversity_worked", "bio_nucleotide_diversity", R"({"seqs":"AAAA AAAT AATT"})",
     values(R"([["k",1.3333333333333333,""],["pi",0.3333333333333333,""]])")},
    {"diversity_two", "bio_nucleotide_diversity", R"({"seqs":"ACGT ACGA"})",
     values(R"([["k",1.0,""],["pi",0.25,""]])")},
    {"diversity_four", "bio_nucleotide_diversity", R"({"seqs":"ACGTACGT ACGTACGA ACGAACGA ACGTACGT"})",
     values(R"([["k",1.1666666666666667,""],["pi",0.14583333333333334,""]])")},
    {"diversity_three_letters", "bio_nucleotide_diversity", R"({"seqs":"AC AG AT"})",
     values(R"([["k",1.0,""],["pi",0.5,""]])")},
    {"diversity_one_site", "bio_nucleotide_diversity", R"({"seqs":"A C"})", values(R"([["k",1.0,""],["pi",1.0,""]])")},
    {"diversity_identical", "bio_nucleotide_diversity", R"({"seqs":"AAAA AAAA"})",
     values(R"([["k",0.0,""],["pi",0.0,""]])")},
    {"diversity_one", "bio_nucleotide_diversity", R"({"seqs":"AAAA"})",
     refused(k_diversity, "at least 2 sequences are needed")},
    {"diversity_unaligned", "bio_nucleotide_diversity", R"({"seqs":"AAAA AAA"})",
     refused(k_diversity, "the sequences must be aligned (equal lengths)")},
    {"tajima_worked", "bio_tajima_d", R"({"seqs":"AAAAAA AAAAAT AAAATT AAATTT"})",
     values(R"([["D",0.167655795034,""],["k",1.66666666667,""]])")},
    {"tajima_one_site", "bio_tajima_d", R"({"seqs":"ACGTACGTAA ACGTACGTAA ACGTACGTAA TCGTACGTAA"})",
     values(R"([["D",-0.612372435696,""],["k",0.5,""]])")},
    {"tajima_four_letters", "bio_tajima_d", R"({"seqs":"A C G T"})",
     values(R"([["D",6.12372435696,""],["k",1.0,""]])")},
    {"tajima_five", "bio_tajima_d", R"({"seqs":"AC AG AT CA CC"})", values(R"([["D",3.28238304613,""],["k",1.5,""]])")},
    {"tajima_lower_case_lines", "bio_tajima_d", R"({"seqs":"ac\nag\tat   ca cc"})",
     values(R"([["D",3.28238304613,""],["k",1.5,""]])")},
    {"tajima_three", "bio_tajima_d", R"({"seqs":"AAAA AAAT AATT"})",
     refused(k_tajima, "at least 4 sequences are needed")},
    {"tajima_three_count_first", "bio_tajima_d", R"({"seqs":"AAAA AAAT AANT"})",
     refused(k_tajima, "at least 4 sequences are needed")},
    {"tajima_identical", "bio_tajima_d", R"({"seqs":"AAAA AAAA AAAA AAAA"})",
     refused(k_tajima, "Tajima's D needs at least one segregating site")},
    {"tajima_n", "bio_tajima_d", R"({"seqs":"AAAA AAAT AATT AANT"})",
     refused(k_tajima, "sequences must be DNA (A, C, G, T) without gaps")},
    {"tajima_unaligned", "bio_tajima_d", R"({"seqs":"AAAA AAAT AATT AAT"})",
     refused(k_tajima, "the sequences must be aligned (equal lengths)")},

    {"pedigree_full_sibs", "bio_pedigree_inbreeding", R"({"pedigree":"P-S, Q-S, P-D, Q-D, S-X, D-X","individual":"X"})",
     values(R"([["F",0.25,""]])")},
    {"pedigree_parent_offspring", "bio_pedigree_inbreeding", R"({"pedigree":"A-C, B-C, A-D, C-D","individual":"D"})",
     values(R"([["F",0.25,""]])")},
    {"pedigree_half_sibs", "bio_pedigree_inbreeding", R"({"pedigree":"P-S, Q-S, P-D, R-D, S-X, D-X","individual":"X"})",
     values(R"([["F",0.125,""]])")},
    {"pedigree_two_generations", "bio_pedigree_inbreeding",
     R"({"pedigree":"P-S, Q-S, P-D, Q-D, S-X, D-X, S-Y, D-Y, X-Z, Y-Z","individual":"Z"})",
     values(R"([["F",0.375,""]])")},
    {"pedigree_inbred_ancestor", "bio_pedigree_inbreeding",
     R"({"pedigree":"P-S, Q-S, P-D, Q-D, S-A, D-A, A-X, B-X, A-Y, B-Y, X-Z, Y-Z","individual":"Z"})",
     values(R"([["F",0.28125,""]])")},
    {"pedigree_founder", "bio_pedigree_inbreeding", R"({"pedigree":"P-S, Q-S, P-D, Q-D, S-X, D-X","individual":"P"})",
     values(R"([["F",0.0,""]])")},
    {"pedigree_unrelated_parents", "bio_pedigree_inbreeding",
     R"({"pedigree":"P-S, Q-S, P-D, Q-D, S-X, D-X","individual":"S"})", values(R"([["F",0.0,""]])")},
    {"pedigree_child_before_parents", "bio_pedigree_inbreeding",
     R"({"pedigree":"S-X, D-X, P-S, Q-S, P-D, Q-D","individual":"X"})", values(R"([["F",0.25,""]])")},
    // A path sum over this chain would enumerate some 2^50 pairs of paths; F follows from the
    // sib-mating recurrence F' = (1 + 2F + F_before) / 4, here F of M50.
    {"pedigree_fifty_generations", "bio_pedigree_inbreeding", pedigree_request(full_sib_chain(50), "M50"),
     values(R"([["F",0.9999707333841146,""]])")},
    {"pedigree_missing", "bio_pedigree_inbreeding", R"({"pedigree":"P-S, Q-S, P-D, Q-D, S-X, D-X","individual":"Z"})",
     refused(k_pedigree, "Z is not in the pedigree")},
    {"pedigree_one_parent", "bio_pedigree_inbreeding", R"({"pedigree":"P-S, S-X, D-X","individual":"X"})",
     refused(k_pedigree, "S must have exactly two parents listed (founders have none)")},
    {"pedigree_three_parents", "bio_pedigree_inbreeding", R"({"pedigree":"P-S, Q-S, R-S","individual":"S"})",
     refused(k_pedigree, "S must have exactly two parents listed (founders have none)")},
    {"pedigree_twice", "bio_pedigree_inbreeding", R"({"pedigree":"P-S, P-S","individual":"S"})",
     refused(k_pedigree, "P is listed twice as a parent of S")},
    {"pedigree_twice_before_count", "bio_pedigree_inbreeding", R"({"pedigree":"P-S, P-S, Q-S","individual":"S"})",
     refused(k_pedigree, "P is listed twice as a parent of S")},
    {"pedigree_own_parent", "bio_pedigree_inbreeding", R"({"pedigree":"A-A","individual":"A"})",
     refused(k_pedigree, "an individual cannot be its own parent")},
    {"pedigree_cycle", "bio_pedigree_inbreeding", R"({"pedigree":"A-B, C-B, B-A, D-A","individual":"A"})",
     refused(k_pedigree, "the pedigree has a cycle")},

    {"exact_worked", "bio_hardy_weinberg_exact_test", R"({"n_AA":"2","n_Aa":"0","n_aa":"2"})",
     values(R"([["p_value",0.08571428571428572,""],["p_observed",0.08571428571428572,""]])")},
    {"exact_most_likely", "bio_hardy_weinberg_exact_test", R"({"n_AA":"1","n_Aa":"2","n_aa":"1"})",
     values(R"([["p_value",1.0,""],["p_observed",0.6857142857142857,""]])")},
    {"exact_one_heterozygote", "bio_hardy_weinberg_exact_test", R"({"n_AA":"0","n_Aa":"1","n_aa":"0"})",
     values(R"([["p_value",1.0,""],["p_observed",1.0,""]])")},
    {"exact_odd", "bio_hardy_weinberg_exact_test", R"({"n_AA":"2","n_Aa":"1","n_aa":"2"})",
     values(R"([["p_value",0.36507936507936506,""],["p_observed",0.23809523809523808,""]])")},
    {"exact_largest_balanced", "bio_hardy_weinberg_exact_test", R"({"n_AA":"250","n_Aa":"500","n_aa":"250"})",
     values(R"([["p_value",1.0,""],["p_observed",0.05043112115646028,""]])")},
    {"exact_no_heterozygotes", "bio_hardy_weinberg_exact_test", R"({"n_AA":"500","n_Aa":"0","n_aa":"500"})",
     values(R"([["p_value",1.3196690976572097e-301,""],["p_observed",1.3196690976572097e-301,""]])")},
    {"exact_all_heterozygotes", "bio_hardy_weinberg_exact_test", R"({"n_AA":"0","n_Aa":"1000","n_aa":"0"})",
     values(R"([["p_value",5.3635552016991766e-300,""],["p_observed",5.231588291933456e-300,""]])")},
    {"exact_empty", "bio_hardy_weinberg_exact_test", R"({"n_AA":"0","n_Aa":"0","n_aa":"0"})",
     refused(k_exact, "between 1 and 1000 individuals")},
    {"exact_too_many", "bio_hardy_weinberg_exact_test", R"({"n_AA":"1001","n_Aa":"0","n_aa":"0"})",
     refused(k_exact, "between 1 and 1000 individuals")},
    {"exact_sum_beyond_64_bits", "bio_hardy_weinberg_exact_test",
     R"({"n_AA":"9223372036854775807","n_Aa":"9223372036854775807","n_aa":"9223372036854775807"})",
     refused(k_exact, "between 1 and 1000 individuals")},
    {"exact_one_allele", "bio_hardy_weinberg_exact_test", R"({"n_AA":"7","n_Aa":"0","n_aa":"0"})",
     refused(k_exact, "both alleles must be present")},
    {"exact_other_allele", "bio_hardy_weinberg_exact_test", R"({"n_AA":"0","n_Aa":"0","n_aa":"7"})",
     refused(k_exact, "both alleles must be present")},

    {"phenotype_dihybrid", "bio_cross_phenotype_ratio", cross("AaBb", "AaBb"),
     phenotypes("0.5625", "0.0625", 9, 4, "9:3:3:1")},
    {"phenotype_testcross", "bio_cross_phenotype_ratio", cross("Aa", "aa"), phenotypes("0.5", "0.5", 2, 2, "1:1")},
    {"phenotype_trihybrid", "bio_cross_phenotype_ratio", cross("AaBbCc", "AaBbCc"),
     phenotypes("0.421875", "0.015625", 27, 8, "27:9:9:9:3:3:3:1")},
    {"phenotype_3_3_1_1", "bio_cross_phenotype_ratio", cross("AaBb", "Aabb"),
     phenotypes("0.375", "0.125", 6, 4, "3:3:1:1")},
    {"phenotype_dihybrid_testcross", "bio_cross_phenotype_ratio", cross("AaBb", "aabb"),
     phenotypes("0.25", "0.25", 4, 4, "1:1:1:1")},
    {"phenotype_one_locus_fixed", "bio_cross_phenotype_ratio", cross("AaBb", "AAbb"),
     phenotypes("0.5", "0.0", 4, 2, "1:1")},
    {"phenotype_all_dominant", "bio_cross_phenotype_ratio", cross("AA", "aa"), phenotypes("1.0", "0.0", 1, 1, "1")},
    {"phenotype_all_recessive", "bio_cross_phenotype_ratio", cross("aa", "aa"), phenotypes("0.0", "1.0", 1, 1, "1")},
    {"phenotype_letter_order", "bio_cross_phenotype_ratio", cross("aAbB", "AaBb"),
     phenotypes("0.5625", "0.0625", 9, 4, "9:3:3:1")},
    {"phenotype_six_loci", "bio_cross_phenotype_ratio", cross("AaBbCcDdEeFf", "AaBbCcDdEeFf"),
     phenotypes(
         "0.177978515625", "0.000244140625", 729, 64,
         "729:243:243:243:243:243:243:81:81:81:81:81:81:81:81:81:81:81:81:81:81:81:27:27:27:27:27:27:27:27:27:27:27:27:27:27:27:27:27:27:27:27:9:9:9:9:9:9:9:9:9:9:9:9:9:9:9:3:3:3:3:3:3:1")},
    {"phenotype_gene_order", "bio_cross_phenotype_ratio", cross("AaBb", "BbAa"),
     refused(k_phenotypes, "every genotype must list the same loci in the same order")},
    {"phenotype_fewer_loci", "bio_cross_phenotype_ratio", cross("AaBb", "Aa"),
     refused(k_phenotypes, "every genotype must list the same loci in the same order")},
    {"phenotype_not_a_locus", "bio_cross_phenotype_ratio", cross("Ab", "Aa"),
     refused(k_phenotypes, "parent1: 'Ab' is not one locus (both letters must name the same gene)")},
    {"phenotype_not_a_locus_second", "bio_cross_phenotype_ratio", cross("Aa", "Ab"),
     refused(k_phenotypes, "parent2: 'Ab' is not one locus (both letters must name the same gene)")},
    {"phenotype_first_bad_pair", "bio_cross_phenotype_ratio", cross("Abab", "Aa"),
     refused(k_phenotypes, "parent1: 'Ab' is not one locus (both letters must name the same gene)")},
    {"phenotype_seven_loci", "bio_cross_phenotype_ratio", cross("AaBbCcDdEeFfGg", "Aa"),
     refused(k_phenotypes, "parent1: at most 6 loci")},
    {"phenotype_gene_twice", "bio_cross_phenotype_ratio", cross("AaBbAA", "Aa"),
     refused(k_phenotypes, "parent1: each locus must use a different letter")},
    {"phenotype_gene_twice_same_pair", "bio_cross_phenotype_ratio", cross("Aaaa", "Aa"),
     refused(k_phenotypes, "parent1: each locus must use a different letter")},
    {"phenotype_odd", "bio_cross_phenotype_ratio", cross("Aab", "Aa"),
     refused(k_phenotypes, "parent1 must be letter pairs, one pair per locus (e.g. AaBb)")},
    {"phenotype_blank", "bio_cross_phenotype_ratio", cross("Aa Bb", "Aa"),
     refused(k_phenotypes, "parent1 must be letter pairs, one pair per locus (e.g. AaBb)")},
    {"phenotype_digit", "bio_cross_phenotype_ratio", cross("Aa", "A1"),
     refused(k_phenotypes, "parent2 must be letter pairs, one pair per locus (e.g. AaBb)")},
    {"phenotype_beyond_ascii", "bio_cross_phenotype_ratio", cross("Aa", "\u00c4\u00e4"),
     refused(k_phenotypes, "parent2 must be letter pairs, one pair per locus (e.g. AaBb)")},
    {"genotype_monohybrid", "bio_cross_genotype_probability", cross("Aa", "Aa", "Aa"), genotype("0.5", "1/2")},
    {"genotype_letter_order", "bio_cross_genotype_probability", cross("Aa", "Aa", "aA"), genotype("0.5", "1/2")},
    {"genotype_dihybrid", "bio_cross_genotype_probability", cross("AaBb", "AaBb", "AaBB"), genotype("0.125", "1/8")},
    {"genotype_trihybrid", "bio_cross_genotype_probability", cross("AaBbCc", "aaBbCC", "aabbCc"),
     genotype("0.0625", "1/16")},
    {"genotype_testcross", "bio_cross_genotype_probability", cross("AaBb", "aabb", "aaBb"), genotype("0.25", "1/4")},
    {"genotype_impossible", "bio_cross_genotype_probability", cross("AA", "AA", "aa"), genotype("0.0", "0/1")},
    {"genotype_certain", "bio_cross_genotype_probability", cross("AA", "aa", "Aa"), genotype("1.0", "1/1")},
    {"genotype_six_heterozygous", "bio_cross_genotype_probability",
     cross("AaBbCcDdEeFf", "AaBbCcDdEeFf", "AaBbCcDdEeFf"), genotype("0.015625", "1/64")},
    {"genotype_six_dominant", "bio_cross_genotype_probability", cross("AaBbCcDdEeFf", "AaBbCcDdEeFf", "AABBCCDDEEFF"),
     genotype("0.000244140625", "1/4096")},
    {"genotype_fewer_loci", "bio_cross_genotype_probability", cross("AaBb", "Aa", "Aa"),
     refused(k_genotype, "every genotype must list the same loci in the same order")},
    {"genotype_other_gene", "bio_cross_genotype_probability", cross("Aa", "Aa", "Bb"),
     refused(k_genotype, "every genotype must list the same loci in the same order")},
    {"genotype_parent_first", "bio_cross_genotype_probability", cross("A1", "Aa", "A-"),
     refused(k_genotype, "parent1 must be letter pairs, one pair per locus (e.g. AaBb)")},
    {"genotype_offspring_named", "bio_cross_genotype_probability", cross("Aa", "Aa", "Ab"),
     refused(k_genotype, "offspring: 'Ab' is not one locus (both letters must name the same gene)")},
};

// Needed only by the rows that go through the engine, which looks a procedure up by its key. The
// direct rows further down call the functions themselves and do without it.
class GeneticsSolve : public ::testing::TestWithParam<SolveCase> {
protected:
    // GoogleTest calls this once before the first test of the suite, not once for each row, so the
    // model is registered a single time for the whole table.
    static void SetUpTestSuite() { bio::register_model(); }
};

// Runs one row: the key and the request go to the engine, and the outcome, solved or refused, is
// held against the single expected text. One body serves both kinds of row, so a procedure that
// answers where it should refuse fails in the same way as one with a wrong number.
TEST_P(GeneticsSolve, GivesTheExpectedValueOrRefusal) {
    const SolveCase& c = GetParam();
    expect_values_or_refusal(solve_outcome(c.key, c.inputs), c.expected);
}

// Turns each row into a test of its own, so a failure in one does not stop the rest. ValuesIn
// copies the rows, and row_name supplies the label in place of a running index.
INSTANTIATE_TEST_SUITE_P(Genetics, GeneticsSolve, ::testing::ValuesIn(k_solve), row_name<SolveCase>);

// ---- the procedures' own checks ----

const double nan_value = std::numeric_limits<double>::quiet_NaN();
// Kept at namespace scope so that the lambdas in the table below can read it without a capture.
const double inf_value = std::numeric_limits<double>::infinity();

// A row carries a call and not a request: the arguments are built as runtime values, which allows
// a NaN, a bool or a tuple that typed text could not deliver in that form.
struct DirectCase {
    const char* name;
    // A plain function pointer, which a lambda converts to only if it captures nothing. The call
    // is made when the test runs and not when the table is built.
    ValueResult (*run)();
    // Either Fails, with the kind of error and the bare message, or Repr, with the whole result
    // written as a Python dictionary. The text of a Repr fixes the order of the keys as well as
    // the digits.
    Expected expected;
};

// Some rows call a procedure with values the engine never passes (a bool, a text, a float where an
// int is due, an int below the pack's minimum), since every procedure checks its own inputs again.
const DirectCase k_direct[] = {
    {"map_nan", [] { return bio::compute_bio_map_distance(F(nan_value), S("haldane")); },
     Fails(ErrorKind::Value, "r must be a finite number")},
    {"map_bool", [] { return bio::compute_bio_map_distance(B(false), S("haldane")); },
     Fails(ErrorKind::Value, "r must be a finite number")},
    {"map_capital", [] { return bio::compute_bio_map_distance(F(0.2), S("Haldane")); },
     Fails(ErrorKind::Value, "map must be haldane or kosambi")},
    {"map_upper", [] { return bio::compute_bio_map_distance(F(0.2), S("HALDANE")); },
     Fails(ErrorKind::Value, "map must be haldane or kosambi")},
    {"map_blank", [] { return bio::compute_bio_map_distance(F(0.2), S(" haldane")); },
     Fails(ErrorKind::Value, "map must be haldane or kosambi")},
    {"map_number_before_map", [] { return bio::compute_bio_map_distance(F(0.7), S("other")); },
     Fails(ErrorKind::Value, "the recombination fraction must lie in [0, 0.5)")},
    {"map_int", [] { return bio::compute_bio_map_distance(I(0), S("haldane")); }, Repr("{'d_cM': 0.0}")},
    {"recombination_infinite", [] { return bio::compute_bio_recombination_fraction(F(inf_value), S("kosambi")); },
     Fails(ErrorKind::Value, "d_cM must be a finite number")},
    {"recombination_text_map", [] { return bio::compute_bio_recombination_fraction(F(5.0), I(1)); },
     Fails(ErrorKind::Value, "map must be haldane or kosambi")},
    {"sex_ratio_zero", [] { return bio::compute_bio_ne_sex_ratio(I(0), I(5)); },
     Fails(ErrorKind::Value, "N_m and N_f must be whole numbers of breeding males and females (at least 1)")},
    {"sex_ratio_float", [] { return bio::compute_bio_ne_sex_ratio(I(5), F(5.0)); },
     Fails(ErrorKind::Value, "N_m and N_f must be whole numbers of breeding males and females (at least 1)")},
    {"sex_ratio_big",
     [] {
         // 10^23 does not fit in 64 bits, so the integer is made from its decimal text. The result
         // is dereferenced unchecked, which requires text that parses. Ne is 4 * N_m * N_f / (N_m
         // + N_f) = 4e46 / 2e23 = 2e23, and a product taken in 64-bit integers would overflow on
         // the way.
         return bio::compute_bio_ne_sex_ratio(*tal::py::builtin_int(S("100000000000000000000000")),
                                              *tal::py::builtin_int(S("100000000000000000000000")));
     },
     Repr("{'Ne': 2e+23, 'Ne_over_N': 1.0}")},
    {"fluctuating_one", [] { return bio::compute_bio_ne_fluctuating_size(L({F(10.0)})); },
     Fails(ErrorKind::Value, "give the sizes of at least 2 generations")},
    {"fluctuating_tuple",
     [] {
         // Both sizes are valid and there are enough of them; only the container is wrong. A tuple
         // gets the same message as a list that is too short.
         return bio::compute_bio_ne_fluctuating_size(T({F(10.0), F(10.0)}));
     },
     Fails(ErrorKind::Value, "give the sizes of at least 2 generations")},
    {"fluctuating_nan",
     [] {
         // A NaN falls under the whole-number message, as there is no separate one for values that
         // are not finite. The allele frequencies of FST do have one, as fst_nan shows.
         return bio::compute_bio_ne_fluctuating_size(L({F(10.0), F(nan_value)}));
     },
     Fails(ErrorKind::Value, "sizes must be a whole number of at least 1")},
    {"coalescent_one", [] { return bio::compute_bio_coalescent_times(I(1), F(1000.0)); },
     Fails(ErrorKind::Value, "n must be a whole number of sampled gene copies (2 to 100000)")},
    {"coalescent_n_before_ne", [] { return bio::compute_bio_coalescent_times(I(1), F(0.0)); },
     Fails(ErrorKind::Value, "n must be a whole number of sampled gene copies (2 to 100000)")},
    {"coalescent_float_n", [] { return bio::compute_bio_coalescent_times(F(10.0), F(1000.0)); },
     Fails(ErrorKind::Value, "n must be a whole number of sampled gene copies (2 to 100000)")},
    {"coalescent_infinite_ne", [] { return bio::compute_bio_coalescent_times(I(2), F(inf_value)); },
     Fails(ErrorKind::Value, "Ne must be a positive number")},
    {"fst_int_item",
     [] {
         // An int among floats is a proper frequency. HS is (0 + 0.5) / 2 = 0.25, the mean p of
         // 0.25 gives HT = 0.375, and FST is 0.125 / 0.375 = 1/3.
         return bio::compute_bio_fst(L({I(0), F(0.5)}));
     },
     Repr("{'HS': 0.25, 'HT': 0.375, 'FST': 0.333333333333}")},
    {"fst_one_item", [] { return bio::compute_bio_fst(L({F(0.5)})); },
     Fails(ErrorKind::Value, "give the allele frequency in at least 2 subpopulations")},
    {"fst_nan",
     [] {
         // The finite check has to come before the range check: the message expected for a NaN is
         // not the one about lying between 0 and 1.
         return bio::compute_bio_fst(L({F(0.5), F(nan_value)}));
     },
     Fails(ErrorKind::Value, "p must be a finite number")},
    {"fst_bool",
     [] {
         // In Python a bool is also an int, so true could pass for a frequency of 1. It is refused
         // with the message for something that is not a number.
         return bio::compute_bio_fst(L({B(true), F(0.5)}));
     },
     Fails(ErrorKind::Value, "p must be a finite number")},
    {"fst_tiny_not_zero",
     [] {
         // The three equal values add up to 0.30000000000000004 in binary, so their mean lies a
         // shade above 0.1 and HT ends one unit in the last place above HS. That unit, about
         // 2.8e-17, divided by 0.18 gives 1.54e-16. Rounding to 12 significant digits does not
         // remove it, and the row expects the residue, not zero.
         return bio::compute_bio_fst(L({F(0.1), F(0.1), F(0.1)}));
     },
     Repr("{'HS': 0.18, 'HT': 0.18, 'FST': 1.54197642309e-16}")},
    {"drift_float_n", [] { return bio::compute_bio_drift_heterozygosity(F(10.0), I(1), I(1)); },
     Fails(ErrorKind::Value, "N must be a whole number of diploid individuals (1 to 100000)")},
    {"drift_i_zero", [] { return bio::compute_bio_drift_heterozygosity(I(10), I(0), I(1)); },
     Fails(ErrorKind::Value, "i must be a whole number of copies between 1 and 2N - 1")},
    {"drift_t_negative", [] { return bio::compute_bio_drift_heterozygosity(I(10), I(1), I(-1)); },
     Fails(ErrorKind::Value, "t must be a whole number of generations")},
    {"moran_infinite", [] { return bio::compute_bio_moran_fixation(I(10), I(1), F(inf_value)); },
     Fails(ErrorKind::Value, "r must be a positive number")},
    {"moran_bool", [] { return bio::compute_bio_moran_fixation(I(10), I(1), B(true)); },
     Fails(ErrorKind::Value, "r must be a positive number")},
    {"moran_n_one", [] { return bio::compute_bio_moran_fixation(I(1), I(1), F(2.0)); },
     Fails(ErrorKind::Value, "N must be a whole number of individuals (2 to 100000)")},
    {"moran_int_fitness", [] { return bio::compute_bio_moran_fixation(I(10), I(1), I(1)); }, Repr("{'rho': 0.1}")},
    {"haploid_s_nan", [] { return bio::compute_bio_haploid_selection(F(0.5), F(nan_value), I(1)); },
     Fails(ErrorKind::Value, "s must be a finite number")},
    {"haploid_p0_infinite", [] { return bio::compute_bio_haploid_selection(F(inf_value), F(1.0), I(1)); },
     Fails(ErrorKind::Value, "p0 must be a finite number")},
    {"haploid_t_float", [] { return bio::compute_bio_haploid_selection(F(0.5), F(1.0), F(1.0)); },
     Fails(ErrorKind::Value, "t must be a whole number of generations, 0 to 100000")},
    {"haploid_t_negative", [] { return bio::compute_bio_haploid_selection(F(0.5), F(1.0), I(-1)); },
     Fails(ErrorKind::Value, "t must be a whole number of generations, 0 to 100000")},
    {"lethal_nan", [] { return bio::compute_bio_recessive_lethal(F(nan_value), I(1)); },
     Fails(ErrorKind::Value, "q0 must be a finite number")},
    {"lethal_above_one", [] { return bio::compute_bio_recessive_lethal(F(1.5), I(1)); },
     Fails(ErrorKind::Value, "q0 must be a fraction between 0 and 1")},
    {"overdominance_bool", [] { return bio::compute_bio_heterozygote_advantage(B(true), F(2.0), F(0.5)); },
     Fails(ErrorKind::Value, "fitness must be a positive number")},
    {"balance_mu_nan", [] { return bio::compute_bio_mutation_selection_balance(F(nan_value), F(1.0), F(0.0)); },
     Fails(ErrorKind::Value, "mu must be a finite number")},
    {"balance_mu_infinite", [] { return bio::compute_bio_mutation_selection_balance(F(inf_value), F(1.0), F(0.0)); },
     Fails(ErrorKind::Value, "mu must be a finite number")},
    {"balance_s_nan", [] { return bio::compute_bio_mutation_selection_balance(F(0.0001), F(nan_value), F(0.0)); },
     Fails(ErrorKind::Value, "s must lie in [0.01, 1]")},
    {"balance_h_text", [] { return bio::compute_bio_mutation_selection_balance(F(0.0001), F(1.0), S("0")); },
     Fails(ErrorKind::Value, "h must lie in [0, 1]")},
    {"balance_smallest_mu", [] { return bio::compute_bio_mutation_selection_balance(F(5e-324), F(1.0), F(1.0)); },
     Repr("{'q_eq': 5e-324}")},
    {"ld_float_count", [] { return bio::compute_bio_linkage_disequilibrium(I(1), F(2.0), I(3), I(4)); },
     Fails(ErrorKind::Value, "haplotype counts must be whole numbers >= 0")},
    {"ld_negative_count", [] { return bio::compute_bio_linkage_disequilibrium(I(1), I(2), I(-3), I(4)); },
     Fails(ErrorKind::Value, "haplotype counts must be whole numbers >= 0")},
    {"hw_negative_names_first", [] { return bio::compute_bio_hardy_weinberg_test(I(5), I(-1), I(-2)); },
     Fails(ErrorKind::Value, "n_Aa must be a whole number >= 0")},
    {"hw_float", [] { return bio::compute_bio_hardy_weinberg_test(F(5.0), I(1), I(2)); },
     Fails(ErrorKind::Value, "n_AA must be a whole number >= 0")},
    {"hw_beyond_64_bits",
     [] {
         // 10^22 is beyond 64 bits, so the count has to be made from text. The same value serves
         // for both homozygotes.
         PyValue big = *tal::py::builtin_int(S("10000000000000000000000"));
         // With no heterozygotes among 2e22 individuals, p is 0.5 and the expected counts are
         // 5e21, 1e22 and 5e21. The chi-square is 5e21 + 1e22 + 5e21 = 2e22, whose p-value is too
         // small for a double and comes out as 0.0.
         return bio::compute_bio_hardy_weinberg_test(big, I(0), big);
     },
     Repr(
         "{'p': 0.5, 'q': 0.5, 'exp_AA': 5e+21, 'exp_Aa': 1e+22, 'exp_aa': 5e+21, 'chi2': 2e+22, 'p_value': 0.0, 'Ho': 0.0, 'He': 0.5, 'F': 1.0}")},
    {"watterson_blank_text", [] { return bio::compute_bio_watterson_theta(S("   "), B(false)); },
     Fails(ErrorKind::Value, "at least 2 sequences are needed")},
    {"watterson_not_text", [] { return bio::compute_bio_watterson_theta(I(3), B(false)); },
     Fails(ErrorKind::Value, "give the aligned sequences separated by spaces")},
    {"diversity_exact_whole", [] { return bio::compute_bio_nucleotide_diversity(S("ACGT ACGA")); },
     Repr("{'k': 1.0, 'pi': 0.25}")},
    {"tajima_not_text", [] { return bio::compute_bio_tajima_d(N(), B(true)); },
     Fails(ErrorKind::Value, "give the aligned sequences separated by spaces")},
    {"pedigree_weighted",
     [] {
         // The second edge has a third element. Even a weight of 1.0 is refused, so the test is on
         // the shape of the edge and not on the value of the weight.
         return bio::compute_bio_pedigree_inbreeding(L({T({S("P"), S("S")}), T({S("Q"), S("S"), F(1.0)})}), S("S"));
     },
     Fails(ErrorKind::Value, "pedigree edges are parent-child pairs without weights")},
    {"pedigree_names_exact",
     [] {
         // P and p are two different parents, which makes S valid; folding the case would report P
         // as listed twice. The question about s then finds nobody of that name, and the message
         // repeats it as it was given.
         return bio::compute_bio_pedigree_inbreeding(L({T({S("P"), S("S")}), T({S("p"), S("S")})}), S("s"));
     },
     Fails(ErrorKind::Value, "s is not in the pedigree")},
    {"exact_bool_counts", [] { return bio::compute_bio_hardy_weinberg_exact_test(B(true), B(true), B(false)); },
     Repr("{'p_value': 1.0, 'p_observed': 1.0}")},
    {"exact_float", [] { return bio::compute_bio_hardy_weinberg_exact_test(I(1), F(1.0), I(1)); },
     Fails(ErrorKind::Value, "n_Aa must be a whole number >= 0")},
    {"phenotype_not_text", [] { return bio::compute_bio_cross_phenotype_ratio(I(1), S("Aa"), B(true)); },
     Fails(ErrorKind::Value, "parent1 must be letter pairs, one pair per locus (e.g. AaBb)")},
    {"phenotype_empty", [] { return bio::compute_bio_cross_phenotype_ratio(S("Aa"), S(""), B(true)); },
     Fails(ErrorKind::Value, "parent2 must be letter pairs, one pair per locus (e.g. AaBb)")},
};

// No set-up on purpose: these rows call the procedures as ordinary functions and must not depend
// on the model being registered.
class GeneticsDirect : public ::testing::TestWithParam<DirectCase> {};

// The call is made here through the row's function pointer, and the returned error or dictionary
// is compared with no engine wording around it.
TEST_P(GeneticsDirect, ChecksItsOwnInputs) {
    const DirectCase& c = GetParam();
    expect_result(c.run(), c.expected);
}

// A suite of its own, so the direct checks can be filtered and run apart from the rows that need
// the engine.
INSTANTIATE_TEST_SUITE_P(Genetics, GeneticsDirect, ::testing::ValuesIn(k_direct), row_name<DirectCase>);

// The largest text the pack admits, in the shapes that cost most: many short sequences (many pairs)
// and two long ones; both must answer, and agree with the counts they are built from.
TEST(GeneticsSequences, LargestTextsAnswer) {
    // Holds 100000 one-letter sequences, as many as the text limit allows, since each needs a
    // letter and a blank.
    std::string many;
    // Alternates the two letters so that they occur equally often, which makes the expected number
    // of differing pairs easy to work out. Each step adds two characters, 200000 in all.
    for (int i = 0; i < 100000; ++i) many += (i % 2 == 0 ? "A " : "C ");
    // Cuts off the blank after the last letter, leaving 100000 letters and 99999 separators; the
    // number of sequences does not change.
    many.resize(199999);
    // Comparing the sequences pair by pair would take close to 5e9 comparisons, so this call also
    // shows up a change that makes the cost grow with the number of pairs.
    ValueResult d = bio::compute_bio_nucleotide_diversity(S(many.c_str()));
    // Stops the test if the procedure refuses, and prints the refusal, so the comparison below
    // deals only with a real result.
    ASSERT_TRUE(d.has_value()) << repr_of(d);
    // 50000 A and 50000 C: 2.5e9 differing pairs of 4999950000.
    EXPECT_EQ(repr_of(d), "{'k': 0.5000050000500005, 'pi': 0.5000050000500005}");
    // Only the fact that an answer comes back is checked here, on the same text; no value of D is
    // pinned for this size.
    ValueResult t = bio::compute_bio_tajima_d(S(many.c_str()), B(true));
    ASSERT_TRUE(t.has_value()) << repr_of(t);
    // The opposite shape with the same total length: 99999 + 1 + 99999 = 199999 characters. The
    // two sequences differ at every site.
    std::string two = std::string(99999, 'A') + " " + std::string(99999, 'T');
    // With two sequences the harmonic sum is 1, so theta equals S, and 99999 over 99999 sites
    // gives exactly 1.0 per site. S is a count and is written without a decimal point, unlike the
    // two derived values.
    EXPECT_EQ(repr_of(bio::compute_bio_watterson_theta(S(two.c_str()), B(false))),
              "{'S': 99999, 'theta': 99999.0, 'theta_site': 1.0}");
}

}  // namespace
