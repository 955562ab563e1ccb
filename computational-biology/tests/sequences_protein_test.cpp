// The weighing, melting, charge, protein-scale and distance procedures: through the engine's JSON
// solve entry with every input typed as text, and through the compute functions for the
// procedures' own messages (the engine's checks of lengths, choices and numbers come first there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "bio/lib.hpp"
#include "bio_test_util.hpp"
#include "solve_table.hpp"
#include "framework/validators.hpp"
#include "procedures/sequences_protein.hpp"
#include "tables/tables.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"
#include "tal/py/repr.hpp"

namespace {

// Checks calculations on nucleic-acid and protein sequences against fixed results, by two
// table-driven routes and a few single tests. A SolveCase row becomes JSON text through the small
// input builders, goes through solve_outcome, and has its outcome and then its values or message
// compared as text. A DirectCase row holds a lambda that calls a compute function with runtime
// values, and expect_result compares the returned value or error. The single tests replay the
// documented forms, measure the work the edit distance spends, compare that distance with plain
// table counts, and add up chain masses in two ways. The work limit is shared state, so the test
// that changes it keeps a copy and puts it back at the end.
BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// The expected results hang on this exact text, so changing one letter breaks the mass, extinction
// and instability rows. It holds 152 residues, among them one W, eight Y and three C. That gives
// 5500 + 8 * 1490 = 17420 for the reduced extinction, and 125 more, 17545, for the cystine form,
// because three cysteines make only one pair.
const char* const kProtein152 =
    "MAEGEITTFTALTEKFNLPPGNYKKPKLLYCSNGGHFLRILPDGTVDGTRDRSDQHIQLQLSAESVGEVYIKSTETGQYLAMDTSGLLYGSQTPSEECLFLERLEENHYNTYT"
    "SKKHAEKNWFVGLKKNGSCKRGPRTHYGQKAILFLPLPV";

// Builds the long inputs that sit just at or just over a length limit. The string constructor
// takes the count first and the letter second; swapped arguments would still compile, through
// conversion, and give a different text.
std::string repeat(char c, size_t n) { return std::string(n, c); }

// ---- through the engine ----

struct SolveCase {
    // Becomes part of the test's name through row_name. GoogleTest needs such names to be unique
    // within one suite and made of letters, digits and underscores.
    const char* name;
    std::string key;
    // Put into the request as it stands, so it must already be valid JSON. The builders below
    // write each field as a quoted string, numbers included.
    std::string inputs;  // the request's inputs object
    std::string outcome;
    // Compared as text, so the kind of number matters: a count is written 0 and a ratio 0.0. For a
    // procedure's message, leave out the capability's name and the closing full stop, which the
    // test adds.
    std::string expected;       // the compact "values" on success, the message otherwise
    // When true, the expected message is compared whole, so it must carry its own closing full
    // stop. When false, the message is taken as the procedure's own and gets the capability's name
    // in front and a full stop behind.
    bool engine_check = false;  // the engine's own input check answers, before any procedure runs
};

// Looks the display name up in the model entry, so that renaming a capability does not break the
// rows here. An unknown key gives a text that no real message would begin with, and the failed
// comparison then shows which key was wrong.
std::string capability_name(const std::string& key) {
    for (const tal::Procedure& p : bio::model_entry().procedures)
        if (p.key == key) return p.name;
    return "no capability " + key;
}

class SolveSequences : public ::testing::TestWithParam<SolveCase> {};

// Runs one row. The branch follows the expected outcome, not the one received, so a wrong outcome
// is reported first with the whole answer, and the check for the missing field then ends the test.
TEST_P(SolveSequences, GivesTheExpectedValueOrRefusal) {
    const SolveCase& c = GetParam();
    const std::string answer = solve_outcome(c.key, c.inputs);
    tal::json::ParseResult parsed = tal::json::parse(answer);
    // An assertion that ends the test, because the lines below follow the parsed value and the
    // pointers found in it.
    ASSERT_TRUE(parsed.ok()) << answer;
    const tal::json::Value* outcome = parsed.value->find("outcome");
    ASSERT_NE(outcome, nullptr) << answer;
    EXPECT_EQ(outcome->text(), c.outcome) << answer;
    if (c.outcome == "SOLVED") {
        const tal::json::Value* values = parsed.value->find("values");
        ASSERT_NE(values, nullptr) << answer;
        // Writing the values back as compact JSON makes one comparison cover the names, their
        // order, the numbers and their printed digits.
        EXPECT_EQ(tal::json::write(*values), c.expected);
    } else {
        // The engine shows a procedure's message after the capability's name.
        const tal::json::Value* message = parsed.value->find("message");
        ASSERT_NE(message, nullptr) << answer;
        // With "seq1 must be letters only" as the expected text, the message has to read as the
        // capability's name, a colon and a space, that text, and a full stop.
        EXPECT_EQ(message->text(), c.engine_check ? c.expected : capability_name(c.key) + ": " + c.expected + ".");
    }
}

// The builders paste their arguments between quotes without escaping them, so the texts given must
// hold no quote, backslash or control character.
std::string seq_input(const std::string& seq) { return R"({"seq":")" + seq + R"("})"; }
std::string pair_input(const std::string& a, const std::string& b) {
    return R"({"seq1":")" + a + R"(","seq2":")" + b + R"("})";
}
// The numbers are passed as text so that forms such as "inf" and "-5" reach the engine just as a
// user would type them. The engine refuses the first as not a number, while the second is read and
// left for the procedure to refuse.
std::string nn_input(const char* seq, const char* na, const char* c1, const char* c2) {
    return std::string(R"({"seq":")") + seq + R"(","Na":")" + na + R"(","dnac1":")" + c1 + R"(","dnac2":")" + c2 +
           R"("})";
}
std::string charge_input(const std::string& seq, const char* ph) {
    return R"({"seq":")" + seq + R"(","pH":")" + ph + R"("})";
}
std::string mass_input(const char* seq, const char* molecule, const char* strands) {
    return std::string(R"({"seq":")") + seq + R"(","molecule":")" + molecule + R"(","strands":")" + strands + R"("})";
}

const std::string kSolved = "SOLVED";
const std::string kInvalid = "INVALID_INPUT";

// Each bond in a chain takes off one water, and a double strand adds the complement, weighed as a
// chain of its own. ATGC has a complement of the same make-up, so its 2507.6054 is twice
// 1253.8027. For the single letter A there is no bond: 331.2218 for A plus 322.2085 for its
// partner T gives 653.4303. Absorbance is extinction over mass, as in 17420 / 17103.1617 = 1.0185.
// The engine accepts "dna" for the choice, though the compute function itself takes only "DNA".
INSTANTIATE_TEST_SUITE_P(
    Masses, SolveSequences,
    ::testing::Values(
        SolveCase{"dna_single", "bio_nucleic_acid_mass", mass_input("AGC", "DNA", "single"), kSolved,
                  R"([["mass",949.6095,""]])"},
        SolveCase{"rna_single", "bio_nucleic_acid_mass", mass_input("AGC", "RNA", "single"), kSolved,
                  R"([["mass",997.6077,""]])"},
        SolveCase{"dna_double", "bio_nucleic_acid_mass", mass_input("ATGC", "DNA", "double"), kSolved,
                  R"([["mass",2507.6054,""]])"},
        SolveCase{"one_letter_double", "bio_nucleic_acid_mass", mass_input("A", "DNA", "double"), kSolved,
                  R"([["mass",653.4303,""]])"},
        SolveCase{"one_letter_single", "bio_nucleic_acid_mass", mass_input("A", "DNA", "single"), kSolved,
                  R"([["mass",331.2218,""]])"},
        SolveCase{"lower_case_and_choice", "bio_nucleic_acid_mass", mass_input("agc", "dna", "single"), kSolved,
                  R"([["mass",949.6095,""]])"},
        SolveCase{"molecule_unknown", "bio_nucleic_acid_mass", mass_input("AGC", "DNX", "single"), kInvalid,
                  "molecule: one of DNA, RNA; got 'DNX'.", true},
        SolveCase{"seq_empty", "bio_nucleic_acid_mass", mass_input("", "DNA", "single"), kInvalid,
                  "seq: needs at least 1 entries, got 0.", true},
        SolveCase{"seq_too_long", "bio_protein_mass", seq_input(repeat('A', 100001)), kInvalid,
                  "seq: allows at most 100000 entries, got 100001.", true},
        SolveCase{"u_in_dna", "bio_nucleic_acid_mass", mass_input("AGU", "DNA", "single"), kInvalid,
                  "seq must be a DNA sequence of A, C, G and T only"},
        SolveCase{"t_in_rna", "bio_nucleic_acid_mass", mass_input("ACGT", "RNA", "single"), kInvalid,
                  "seq must be an RNA sequence of A, C, G and U only"},
        SolveCase{"protein_152", "bio_protein_mass", seq_input(kProtein152), kSolved, R"([["mass",17103.1617,""]])"},
        SolveCase{"protein_g", "bio_protein_mass", seq_input("G"), kSolved, R"([["mass",75.0666,""]])"},
        SolveCase{"protein_x", "bio_protein_mass", seq_input("MKX"), kInvalid,
                  "seq must be a protein sequence of the 20 standard one-letter amino-acid codes"},
        SolveCase{
            "extinction_mwycc", "bio_protein_extinction", seq_input("MWYCC"), kSolved,
            R"([["eps_reduced",6990,""],["eps_cystines",7115,""],["abs_reduced",9.9165787321,""],["abs_cystines",10.093913831,""]])"},
        SolveCase{
            "extinction_152", "bio_protein_extinction", seq_input(kProtein152), kSolved,
            R"([["eps_reduced",17420,""],["eps_cystines",17545,""],["abs_reduced",1.01852513036,""],["abs_cystines",1.02583372056,""]])"},
        SolveCase{"extinction_none", "bio_protein_extinction", seq_input("A"), kSolved,
                  R"([["eps_reduced",0,""],["eps_cystines",0,""],["abs_reduced",0.0,""],["abs_cystines",0.0,""]])"}),
    row_name<SolveCase>);

// The Wallace rows count 2 for each A or T and 4 for each G or C: ACGTTGCAATGCCGTA has eight of
// each kind, so 16 + 32 = 48. In the nearest-neighbour rows, 25 and 50 give k = 25 - 50/2 = 0,
// which is refused for ACGTACGA but accepted for GCGAATTCGC, which is its own reverse complement.
// A row meant to reach the k check must therefore use a sequence that is not self-complementary. A
// dnac2 of zero is allowed, a negative one is not.
INSTANTIATE_TEST_SUITE_P(
    Melting, SolveSequences,
    ::testing::Values(
        SolveCase{"wallace_example", "bio_tm_wallace", seq_input("ACGTTGCAATGCCGTA"), kSolved, R"([["tm",48,""]])"},
        SolveCase{"wallace_second", "bio_tm_wallace", seq_input("AAAAATTTTTGGGGG"), kSolved, R"([["tm",40,""]])"},
        SolveCase{"wallace_lower", "bio_tm_wallace", seq_input("acgt"), kSolved, R"([["tm",12,""]])"},
        SolveCase{"wallace_n", "bio_tm_wallace", seq_input("ACGN"), kInvalid,
                  "seq must be a DNA sequence of A, C, G and T only"},
        SolveCase{"nn_example", "bio_tm_nearest_neighbor", nn_input("CGTTCCAAAGATGTGGGCATGAGCTTAC", "50", "25", "25"),
                  kSolved, R"([["tm",60.3209194992,""]])"},
        SolveCase{"nn_self_complementary", "bio_tm_nearest_neighbor", nn_input("GCGAATTCGC", "100", "500", "0"),
                  kSolved, R"([["tm",39.5272675469,""]])"},
        SolveCase{"nn_high_salt", "bio_tm_nearest_neighbor", nn_input("ACGTTGCA", "1000", "200", "100"), kSolved,
                  R"([["tm",34.302109424,""]])"},
        SolveCase{"nn_all_at", "bio_tm_nearest_neighbor", nn_input("TTTTAAAA", "50", "25", "25"), kSolved,
                  R"([["tm",-10.2663749186,""]])"},
        SolveCase{"nn_two_letters", "bio_tm_nearest_neighbor", nn_input("AC", "50", "25", "0"), kSolved,
                  R"([["tm",-167.856644027,""]])"},
        SolveCase{"nn_short_self_complementary", "bio_tm_nearest_neighbor", nn_input("AT", "50", "25", "25"), kSolved,
                  R"([["tm",-220.607395073,""]])"},
        SolveCase{"nn_one_letter", "bio_tm_nearest_neighbor", nn_input("A", "50", "25", "25"), kInvalid,
                  "the sequence needs at least 2 bases"},
        SolveCase{"nn_na_zero", "bio_tm_nearest_neighbor", nn_input("ACGT", "0", "25", "25"), kInvalid,
                  "Na must be a positive number"},
        SolveCase{"nn_na_infinite", "bio_tm_nearest_neighbor", nn_input("ACGT", "inf", "25", "25"), kInvalid,
                  "Na: 'inf' is not a number; write the value in mM, the unit of Na.", true},
        SolveCase{"nn_na_negative", "bio_tm_nearest_neighbor", nn_input("ACGT", "-5", "25", "25"), kInvalid,
                  "Na must be a positive number"},
        SolveCase{"nn_dnac2_negative", "bio_tm_nearest_neighbor", nn_input("ACGT", "50", "25", "-1"), kInvalid,
                  "dnac2 must be zero or positive"},
        SolveCase{"nn_k_not_positive", "bio_tm_nearest_neighbor", nn_input("ACGTACGA", "50", "25", "50"), kInvalid,
                  "dnac1 must exceed dnac2/2 (k = c1 - c2/2 must be positive)"},
        SolveCase{"nn_k_self_complementary", "bio_tm_nearest_neighbor", nn_input("GCGAATTCGC", "50", "25", "50"),
                  kSolved, R"([["tm",29.762020196,""]])"}),
    row_name<SolveCase>);

// G and A have no charged side chain, so their different points show that the end groups' pK
// depends on the residue. The arginine rows straddle the top of the pH range. INGAR's charge at pH
// 14, about -0.9901 in the direct cases, shows that one arginine still carries about 0.0099 there.
// A hundred carry 0.990, less than the -1 of the carboxyl end, so the charge reaches zero just
// before 14. With 101 they carry about 1.0000, the amino end tips the sum above zero, and no root
// is left.
INSTANTIATE_TEST_SUITE_P(
    Charge, SolveSequences,
    ::testing::Values(SolveCase{"ingar_ph7", "bio_protein_net_charge", charge_input("INGAR", "7"), kSolved,
                                R"([["charge",0.760091614289,""]])"},
                      SolveCase{"ingar_ph8", "bio_protein_net_charge", charge_input("INGAR", "8"), kSolved,
                                R"([["charge",0.240188563431,""]])"},
                      SolveCase{"ingar_lower", "bio_protein_net_charge", charge_input("ingar", "7"), kSolved,
                                R"([["charge",0.760091614289,""]])"},
                      SolveCase{"peter", "bio_protein_net_charge", charge_input("PETER", "4.53"), kSolved,
                                R"([["charge",0.00279562756338,""]])"},
                      SolveCase{"ph_below", "bio_protein_net_charge", charge_input("INGAR", "-0.001"), kInvalid,
                                "pH must lie between 0 and 14"},
                      SolveCase{"ph_nan", "bio_protein_net_charge", charge_input("INGAR", "nan"), kInvalid,
                                "pH: 'nan' is not a number; write only the value of pH (pH of the solution (0 to 14)).",
                                true},
                      SolveCase{"ph_above", "bio_protein_net_charge", charge_input("INGAR", "14.001"), kInvalid,
                                "pH must lie between 0 and 14"},
                      SolveCase{"pi_ingar", "bio_isoelectric_point", seq_input("INGAR"), kSolved,
                                R"([["pI",9.7500246377,""],["charge_at_7",0.760091614289,""]])"},
                      SolveCase{"pi_peter", "bio_isoelectric_point", seq_input("PETER"), kSolved,
                                R"([["pI",4.5320880784,""],["charge_at_7",-1.03586020838,""]])"},
                      SolveCase{"pi_glycine", "bio_isoelectric_point", seq_input("G"), kSolved,
                                R"([["pI",5.525,""],["charge_at_7",-0.239898385811,""]])"},
                      SolveCase{"pi_alanine", "bio_isoelectric_point", seq_input("A"), kSolved,
                                R"([["pI",5.57,""],["charge_at_7",-0.204125412146,""]])"},
                      SolveCase{"pi_100_arginines", "bio_isoelectric_point", seq_input(repeat('R', 100)), kSolved,
                                R"([["pI",13.9956353347,""],["charge_at_7",99.7591016242,""]])"},
                      SolveCase{"pi_101_arginines", "bio_isoelectric_point", seq_input(repeat('R', 101)), kInvalid,
                                "no root in the interval"}),
    row_name<SolveCase>);

// When several letters are equally common, the alphabetically first one wins, not the first in the
// text: MKV gives K. Percentages are rounded, 33.3333333333, while aromaticity keeps its full
// digits, 0.3333333333333333. Aromatic means F, W or Y, so MFWYAK gives 3 / 6 = 0.5. The long
// expected text is two raw strings that the compiler joins, so no comma may stand between them.
INSTANTIATE_TEST_SUITE_P(
    Composition, SolveSequences,
    ::testing::Values(
        SolveCase{
            "composition_mkv", "bio_amino_acid_composition", seq_input("MKV"), kSolved,
            R"([["percent",{"A":0.0,"C":0.0,"D":0.0,"E":0.0,"F":0.0,"G":0.0,"H":0.0,"I":0.0,"K":33.3333333333,"L":0.0,"M":33.3333333333,)"
            R"("N":0.0,"P":0.0,"Q":0.0,"R":0.0,"S":0.0,"T":0.0,"V":33.3333333333,"W":0.0,"Y":0.0},""],["most_common","K",""],["length",3,""]])"},
        SolveCase{"aromaticity_aaf", "bio_aromaticity", seq_input("AAF"), kSolved,
                  R"([["aromaticity",0.3333333333333333,""],["aromatic_count",1,""]])"},
        SolveCase{"aromaticity_mfwyak", "bio_aromaticity", seq_input("MFWYAK"), kSolved,
                  R"([["aromaticity",0.5,""],["aromatic_count",3,""]])"},
        SolveCase{"aromaticity_gggg", "bio_aromaticity", seq_input("GGGG"), kSolved,
                  R"([["aromaticity",0.0,""],["aromatic_count",0,""]])"},
        SolveCase{"aromaticity_fwy", "bio_aromaticity", seq_input("FWY"), kSolved,
                  R"([["aromaticity",1.0,""],["aromatic_count",3,""]])"},
        SolveCase{"aromaticity_blank", "bio_aromaticity", seq_input("MK V"), kInvalid,
                  "seq must be a protein sequence of the 20 standard one-letter amino-acid codes"}),
    row_name<SolveCase>);

// Gravy is the mean of the residues' values: MKTLLIL sums to 13.2, and 13.2 / 7 = 1.885714. The
// instability index is 10 / length times the sum over neighbouring pairs, so AA with a pair weight
// of 1.0 gives 10 / 2 * 1.0 = 5.0, and a single residue has no pair to use. The lone B is refused
// for its letter, which shows that letters are checked before length. The structure classes
// overlap: L counts as both helix and sheet, so the fractions may add up to more than 1.
INSTANTIATE_TEST_SUITE_P(
    Scales, SolveSequences,
    ::testing::Values(
        SolveCase{"gravy_mktllil", "bio_gravy", seq_input("MKTLLIL"), kSolved, R"([["gravy",1.88571428571,""]])"},
        SolveCase{"gravy_ddeekr", "bio_gravy", seq_input("DDEEKR"), kSolved, R"([["gravy",-3.73333333333,""]])"},
        SolveCase{"gravy_lower", "bio_gravy", seq_input("mktllil"), kSolved, R"([["gravy",1.88571428571,""]])"},
        SolveCase{"gravy_w", "bio_gravy", seq_input("W"), kSolved, R"([["gravy",-0.9,""]])"},
        SolveCase{"instability_ac", "bio_instability_index", seq_input("AC"), kSolved, R"([["index",224.7,""]])"},
        SolveCase{"instability_aa", "bio_instability_index", seq_input("AA"), kSolved, R"([["index",5.0,""]])"},
        SolveCase{"instability_152", "bio_instability_index", seq_input(kProtein152), kSolved,
                  R"([["index",41.9802631579,""]])"},
        SolveCase{"instability_one", "bio_instability_index", seq_input("A"), kInvalid,
                  "the protein needs at least 2 residues"},
        SolveCase{"instability_bad_letter", "bio_instability_index", seq_input("B"), kInvalid,
                  "seq must be a protein sequence of the 20 standard one-letter amino-acid codes"},
        SolveCase{"structure_example", "bio_secondary_structure_fraction", seq_input("EMALKNPGSD"), kSolved,
                  R"([["helix",0.5,""],["turn",0.5,""],["sheet",0.1,""]])"},
        SolveCase{"structure_vvvv", "bio_secondary_structure_fraction", seq_input("VVVV"), kSolved,
                  R"([["helix",0.0,""],["turn",0.0,""],["sheet",1.0,""]])"},
        SolveCase{"structure_l", "bio_secondary_structure_fraction", seq_input("L"), kSolved,
                  R"([["helix",1.0,""],["turn",0.0,""],["sheet",1.0,""]])"},
        SolveCase{"structure_none", "bio_secondary_structure_fraction", seq_input("CHQR"), kSolved,
                  R"([["helix",0.0,""],["turn",0.0,""],["sheet",0.0,""]])"},
        SolveCase{"structure_ecc", "bio_secondary_structure_fraction", seq_input("ECC"), kSolved,
                  R"([["helix",0.3333333333333333,""],["turn",0.0,""],["sheet",0.0,""]])"}),
    row_name<SolveCase>);

// Hamming compares position by position after folding case: 7 differences in 17 letters give 7 /
// 17 = 0.4118, and the identity is the remaining 10 / 17. The edit distance is bounded by the
// product of the two lengths: 100000 * 40 is exactly 4 000 000 and passes, while 100000 * 41 and
// 2000 * 2001 are refused. The last row breaks two rules at once, with 41 characters and a digit
// among them, and expects the letter message, so letters are checked before the product.
INSTANTIATE_TEST_SUITE_P(
    Distances, SolveSequences,
    ::testing::Values(
        SolveCase{"hamming_example", "bio_hamming_distance", pair_input("GAGCCTACTAACGGGAT", "CATCGTAATGACGGCCT"),
                  kSolved,
                  R"([["mismatches",7,""],["p_distance",0.4117647058823529,""],["identity",0.5882352941176471,""]])"},
        SolveCase{"hamming_same", "bio_hamming_distance", pair_input("ACGT", "ACGT"), kSolved,
                  R"([["mismatches",0,""],["p_distance",0.0,""],["identity",1.0,""]])"},
        SolveCase{"hamming_lower", "bio_hamming_distance", pair_input("acgt", "ACGT"), kSolved,
                  R"([["mismatches",0,""],["p_distance",0.0,""],["identity",1.0,""]])"},
        SolveCase{"hamming_lengths", "bio_hamming_distance", pair_input("ACGT", "ACG"), kInvalid,
                  "the two aligned sequences must have the same length"},
        SolveCase{"hamming_gap", "bio_hamming_distance", pair_input("AC-T", "ACGT"), kInvalid,
                  "seq1 must be letters only"},
        SolveCase{"edit_kitten", "bio_edit_distance", pair_input("KITTEN", "SITTING"), kSolved,
                  R"([["distance",3,""]])"},
        SolveCase{"edit_gattaca", "bio_edit_distance", pair_input("GATTACA", "GCATGCT"), kSolved,
                  R"([["distance",4,""]])"},
        SolveCase{"edit_lower", "bio_edit_distance", pair_input("kitten", "SITTING"), kSolved,
                  R"([["distance",3,""]])"},
        SolveCase{"edit_same_letter", "bio_edit_distance", pair_input("Q", "Q"), kSolved, R"([["distance",0,""]])"},
        SolveCase{"edit_product_at_limit", "bio_edit_distance", pair_input(repeat('A', 100000), repeat('A', 40)),
                  kSolved, R"([["distance",99960,""]])"},
        SolveCase{"edit_too_long", "bio_edit_distance", pair_input(repeat('A', 2000), repeat('A', 2001)), kInvalid,
                  "sequences too long (length product at most 4 000 000)"},
        SolveCase{"edit_too_long_other_way", "bio_edit_distance", pair_input(repeat('A', 100000), repeat('A', 41)),
                  kInvalid, "sequences too long (length product at most 4 000 000)"},
        SolveCase{"edit_bad_seq2_first", "bio_edit_distance", pair_input(repeat('A', 100000), repeat('A', 40) + "1"),
                  kInvalid, "seq2 must be letters only"}),
    row_name<SolveCase>);

// ---- the compute functions called directly ----

struct DirectCase {
    const char* name;
    // Stored as a callable so that the computation runs inside the test body, where a failure
    // belongs to its own row, and not while the table of cases is being built.
    std::function<ValueResult()> call;
    // Either Repr, the exact printed form of the result, or Fails, the kind of error together with
    // its message.
    Expected expected;
};

class ComputeDirectly : public ::testing::TestWithParam<DirectCase> {};

TEST_P(ComputeDirectly, GivesTheProceduresOwnResults) {
    const DirectCase& c = GetParam();
    expect_result(c.call(), c.expected);
}

// The engine turns "nan" and "inf" down as text, so the procedures' own checks for such numbers
// can only be reached by handing the values over directly.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Gives the three names under which the fractions are reported. Their positions carry the meaning:
// helix, then turn, then sheet.
PyValue order() { return T({S("helix"), S("turn"), S("sheet")}); }

// Several rows break more than one rule to fix the order of the checks. For the nucleic-acid mass
// it is molecule, strands, then sequence; for melting, length comes before the concentrations; for
// charge, the sequence comes before pH. Moving a check changes which message the caller sees.
// Choices must match exactly here: "dna", "DNA " and "Double" are all refused. For pH the integer
// 0 is accepted but the boolean true is not, so it is not treated as the number 1.
INSTANTIATE_TEST_SUITE_P(
    Procedures, ComputeDirectly,
    ::testing::Values(
        DirectCase{"mass_molecule_lower",
                   [] { return bio::compute_bio_nucleic_acid_mass(S("AGC"), S("dna"), S("single")); },
                   Fails(ErrorKind::Value, "molecule must be DNA or RNA")},
        DirectCase{"mass_molecule_before_strands",
                   [] { return bio::compute_bio_nucleic_acid_mass(S(""), S("DNA "), S("triple")); },
                   Fails(ErrorKind::Value, "molecule must be DNA or RNA")},
        DirectCase{"mass_strands_before_seq",
                   [] { return bio::compute_bio_nucleic_acid_mass(S(""), S("RNA"), S("Double")); },
                   Fails(ErrorKind::Value, "strands must be single or double")},
        DirectCase{"mass_empty_seq", [] { return bio::compute_bio_nucleic_acid_mass(S(""), S("RNA"), S("double")); },
                   Fails(ErrorKind::Value, "seq must be a sequence of letters")},
        DirectCase{"mass_rna_double",
                   [] { return bio::compute_bio_nucleic_acid_mass(S("acgu"), S("RNA"), S("double")); },
                   Repr("{'mass': 2607.5474}")},
        DirectCase{
            "extinction_ints", [] { return bio::compute_bio_protein_extinction(S("MWYCC")); },
            Repr(
                "{'eps_reduced': 6990, 'eps_cystines': 7115, 'abs_reduced': 9.9165787321, 'abs_cystines': 10.093913831}")},
        DirectCase{"wallace_int", [] { return bio::compute_bio_tm_wallace(S("ACGTTGCAATGCCGTA")); },
                   Repr("{'tm': 48}")},
        DirectCase{"wallace_not_text", [] { return bio::compute_bio_tm_wallace(I(5)); },
                   Fails(ErrorKind::Value, "seq must be a sequence of letters")},
        DirectCase{"nn_length_first",
                   [] { return bio::compute_bio_tm_nearest_neighbor(S("A"), F(0.0), F(0.0), F(-1.0)); },
                   Fails(ErrorKind::Value, "the sequence needs at least 2 bases")},
        DirectCase{"nn_na_nan",
                   [] { return bio::compute_bio_tm_nearest_neighbor(S("ACGT"), F(kNaN), F(25.0), F(25.0)); },
                   Fails(ErrorKind::Value, "Na must be a positive number")},
        DirectCase{"nn_dnac1_zero",
                   [] { return bio::compute_bio_tm_nearest_neighbor(S("ACGT"), F(50.0), F(0.0), F(25.0)); },
                   Fails(ErrorKind::Value, "dnac1 must be a positive number")},
        DirectCase{"nn_dnac2_infinite",
                   [] { return bio::compute_bio_tm_nearest_neighbor(S("ACGT"), F(50.0), F(25.0), F(kInf)); },
                   Fails(ErrorKind::Value, "dnac2 must be a finite number")},
        DirectCase{"nn_dnac2_minus_one",
                   [] { return bio::compute_bio_tm_nearest_neighbor(S("ACGT"), F(50.0), F(25.0), F(-1.0)); },
                   Fails(ErrorKind::Value, "dnac2 must be zero or positive")},
        DirectCase{"nn_k_equal",
                   [] { return bio::compute_bio_tm_nearest_neighbor(S("ACGTACGA"), F(50.0), F(25.0), F(50.0)); },
                   Fails(ErrorKind::Value, "dnac1 must exceed dnac2/2 (k = c1 - c2/2 must be positive)")},
        DirectCase{"nn_example",
                   [] {
                       // The same inputs as the engine's nn_example row, with numbers in place of
                       // text. Both must give 60.3209194992, which shows that the way through the
                       // engine adds no change of its own.
                       return bio::compute_bio_tm_nearest_neighbor(S("CGTTCCAAAGATGTGGGCATGAGCTTAC"), F(50.0), F(25.0),
                                                                   F(25.0));
                   },
                   Repr("{'tm': 60.3209194992}")},
        DirectCase{"nn_without_salt_correction",
                   [] {
                       // Calls the function beneath the procedure, because only there can the salt
                       // correction be switched off. At 50 mM the correction accounts for 75.8628
                       // - 60.3209, about 15.54 degrees.
                       ValueResult tm = bio::tables::nearest_neighbor_tm(S("CGTTCCAAAGATGTGGGCATGAGCTTAC"), F(50.0),
                                                                         F(25.0), F(25.0), B(false));
                       // The table function returns its value unrounded, so it is tidied here to
                       // print in the short form the procedures use. An error is passed on as it
                       // is, since there is then no value to tidy.
                       return tm.has_value() ? bio::tidy_value(*tm) : tm;
                   },
                   Repr("75.8628100788")},
        DirectCase{"charge_ph_nan", [] { return bio::compute_bio_protein_net_charge(S("INGAR"), F(kNaN)); },
                   Fails(ErrorKind::Value, "pH must be a finite number")},
        DirectCase{"charge_ph_bool", [] { return bio::compute_bio_protein_net_charge(S("INGAR"), B(true)); },
                   Fails(ErrorKind::Value, "pH must be a finite number")},
        DirectCase{"charge_ph_zero", [] { return bio::compute_bio_protein_net_charge(S("INGAR"), I(0)); },
                   Repr("{'charge': 1.99971820949}")},
        DirectCase{"charge_ph_fourteen", [] { return bio::compute_bio_protein_net_charge(S("INGAR"), F(14.0)); },
                   Repr("{'charge': -0.990098693638}")},
        DirectCase{
            "charge_seq_before_ph", [] { return bio::compute_bio_protein_net_charge(S("INGARX"), F(kNaN)); },
            Fails(ErrorKind::Value, "seq must be a protein sequence of the 20 standard one-letter amino-acid codes")},
        DirectCase{"charge_lone_e", [] { return bio::compute_bio_protein_net_charge(S("E"), F(7.0)); },
                   Repr("{'charge': -1.15793510153}")},
        DirectCase{"pi_ingar", [] { return bio::compute_bio_isoelectric_point(S("INGAR")); },
                   Repr("{'pI': 9.7500246377, 'charge_at_7': 0.760091614289}")},
        DirectCase{
            "composition_maaak", [] { return bio::compute_bio_amino_acid_composition(S("MAAAK")); },
            Repr(
                "{'percent': {'A': 60.0, 'C': 0.0, 'D': 0.0, 'E': 0.0, 'F': 0.0, 'G': 0.0, 'H': 0.0, 'I': 0.0, 'K': 20.0, 'L': 0.0, "
                "'M': 20.0, 'N': 0.0, 'P': 0.0, 'Q': 0.0, 'R': 0.0, 'S': 0.0, 'T': 0.0, 'V': 0.0, 'W': 0.0, 'Y': 0.0}, "
                "'most_common': 'A', 'length': 5}")},
        DirectCase{
            "composition_mkv", [] { return bio::compute_bio_amino_acid_composition(S("MKV")); },
            Repr(
                "{'percent': {'A': 0.0, 'C': 0.0, 'D': 0.0, 'E': 0.0, 'F': 0.0, 'G': 0.0, 'H': 0.0, 'I': 0.0, 'K': 33.3333333333, "
                "'L': 0.0, 'M': 33.3333333333, 'N': 0.0, 'P': 0.0, 'Q': 0.0, 'R': 0.0, 'S': 0.0, 'T': 0.0, 'V': 33.3333333333, "
                "'W': 0.0, 'Y': 0.0}, 'most_common': 'K', 'length': 3}")},
        DirectCase{
            "composition_tie_mkvl", [] { return bio::compute_bio_amino_acid_composition(S("mkvl")); },
            Repr(
                "{'percent': {'A': 0.0, 'C': 0.0, 'D': 0.0, 'E': 0.0, 'F': 0.0, 'G': 0.0, 'H': 0.0, 'I': 0.0, 'K': 25.0, "
                "'L': 25.0, 'M': 25.0, 'N': 0.0, 'P': 0.0, 'Q': 0.0, 'R': 0.0, 'S': 0.0, 'T': 0.0, 'V': 25.0, "
                "'W': 0.0, 'Y': 0.0}, 'most_common': 'K', 'length': 4}")},
        DirectCase{
            "composition_all_twenty", [] { return bio::compute_bio_amino_acid_composition(S("YWVTSRQPNMLKIHGFEDCA")); },
            Repr(
                "{'percent': {'A': 5.0, 'C': 5.0, 'D': 5.0, 'E': 5.0, 'F': 5.0, 'G': 5.0, 'H': 5.0, 'I': 5.0, 'K': 5.0, "
                "'L': 5.0, 'M': 5.0, 'N': 5.0, 'P': 5.0, 'Q': 5.0, 'R': 5.0, 'S': 5.0, 'T': 5.0, 'V': 5.0, "
                "'W': 5.0, 'Y': 5.0}, 'most_common': 'A', 'length': 20}")},
        DirectCase{"aromaticity_unrounded", [] { return bio::compute_bio_aromaticity(S("AAF")); },
                   Repr("{'aromaticity': 0.3333333333333333, 'aromatic_count': 1}")},
        DirectCase{
            "aromaticity_x", [] { return bio::compute_bio_aromaticity(S("AXF")); },
            Fails(ErrorKind::Value, "seq must be a protein sequence of the 20 standard one-letter amino-acid codes")},
        DirectCase{"instability_one", [] { return bio::compute_bio_instability_index(S("A")); },
                   Fails(ErrorKind::Value, "the protein needs at least 2 residues")},
        DirectCase{"structure_custom_order",
                   [] {
                       // The names are paired with the fractions by position, and the shorter list
                       // ends the pairing. Two names therefore take helix 0.5 and turn 0.5, and
                       // the sheet fraction of 0.1 is left out of the result.
                       return bio::compute_bio_secondary_structure_fraction(S("EMALKNPGSD"), T({S("a"), S("b")}));
                   },
                   Repr("{'a': 0.5, 'b': 0.5}")},
        DirectCase{"structure_default_order",
                   [] { return bio::compute_bio_secondary_structure_fraction(S("ECC"), order()); },
                   Repr("{'helix': 0.3333333333333333, 'turn': 0.0, 'sheet': 0.0}")},
        DirectCase{"hamming_seq1_first", [] { return bio::compute_bio_hamming_distance(S(""), S("A-")); },
                   Fails(ErrorKind::Value, "seq1 must be a sequence of letters")},
        DirectCase{"hamming_seq2_named", [] { return bio::compute_bio_hamming_distance(S("AC"), S("A-")); },
                   Fails(ErrorKind::Value, "seq2 must be letters only")},
        DirectCase{"hamming_ints",
                   [] { return bio::compute_bio_hamming_distance(S("GAGCCTACTAACGGGAT"), S("CATCGTAATGACGGCCT")); },
                   Repr("{'mismatches': 7, 'p_distance': 0.4117647058823529, 'identity': 0.5882352941176471}")},
        DirectCase{"edit_int", [] { return bio::compute_bio_edit_distance(S("KITTEN"), S("SITTING")); },
                   Repr("{'distance': 3}")},
        DirectCase{
            "edit_too_long",
            [] { return bio::compute_bio_edit_distance(S(repeat('A', 2000).c_str()), S(repeat('C', 2001).c_str())); },
            Fails(ErrorKind::Value, "sequences too long (length product at most 4 000 000)")},
        DirectCase{"edit_letter_absent",
                   [] { return bio::compute_bio_edit_distance(S("G"), S(repeat('A', 100000).c_str())); },
                   Repr("{'distance': 100000}")},
        DirectCase{"edit_letter_present",
                   [] { return bio::compute_bio_edit_distance(S("A"), S(repeat('A', 100000).c_str())); },
                   Repr("{'distance': 99999}")}),
    row_name<DirectCase>);

// Every documented question of these capabilities that reads as solved, and each of its variants,
// solves with the values it documents.
TEST(DocumentedForms, SolveWithTheirInputs) {
    // A capability added to the suites above is replayed here only once its key is in this set.
    // The comparison at the end also requires each key listed to have at least one documented
    // form.
    const std::set<std::string> keys = {"bio_nucleic_acid_mass",   "bio_protein_mass",
                                        "bio_protein_extinction",  "bio_tm_wallace",
                                        "bio_tm_nearest_neighbor", "bio_protein_net_charge",
                                        "bio_isoelectric_point",   "bio_amino_acid_composition",
                                        "bio_aromaticity",         "bio_gravy",
                                        "bio_instability_index",   "bio_secondary_structure_fraction",
                                        "bio_hamming_distance",    "bio_edit_distance"};
    std::set<std::string> documented;
    // Writes the stored inputs back to JSON and wraps them in a full request, so each form goes
    // through the same entry point as a real question.
    auto solve_inputs = [](const std::string& key, const tal::json::Value& inputs) {
        const std::string request = R"({"key":")" + key + R"(","inputs":)" + tal::json::write(inputs) + "}";
        return tal::solve_json(bio::model_entry(), request);
    };
    for (const tal::json::Value& form : bio::model_entry().forms) {
        const tal::json::Value* key = form.find("key");
        // The model's forms cover other capabilities as well; those without a key, or with a key
        // outside the set, are passed over.
        if (key == nullptr || keys.count(key->text()) == 0) continue;
        documented.insert(key->text());
        // A matching form has to be documented as solved, so adding a documented refusal for one
        // of these keys fails here. The form must also carry its inputs and checks, because the
        // pointers found are followed directly.
        EXPECT_EQ(form.find("outcome")->text(), "SOLVED");
        std::string answer = solve_inputs(key->text(), *form.find("inputs"));
        EXPECT_NE(answer.find(R"("outcome":"SOLVED")"), std::string::npos) << answer;
        // Each check is a variant of the question with its own inputs, sent under the form's key.
        // A form with an empty list of checks is tested by its main inputs alone.
        for (const tal::json::Value& check : form.find("checks")->items()) {
            answer = solve_inputs(key->text(), *check.find("inputs"));
            EXPECT_NE(answer.find(R"("outcome":"SOLVED")"), std::string::npos) << answer;
        }
    }
    // Comparing the sets catches a key that is misspelt or has no documented form; without this
    // the loop would skip it and the test would still pass.
    EXPECT_EQ(documented, keys);
}

// The edit distance of the largest square pair agrees with a plain two-row count.
// Each cell costs five work units (three additions, two comparisons), whether the table holds
// machine integers or runtime values; one unit short of the whole, the limit stops it.
TEST(EditDistance, SpendsFiveUnitsACellAndStopsAtTheLimit) {
    // A reference to the limit the runtime itself uses, so assigning to it changes what the
    // following calls may spend. The copy on the next line is what allows the earlier state to be
    // put back.
    auto& work = tal::py::work_limit();
    const tal::py::WorkLimit saved = work;
    // A fresh object resets the count and the limit together, so that each measurement starts from
    // the same state.
    work = tal::py::WorkLimit{};
    ASSERT_TRUE(bio::compute_bio_edit_distance(S("KITTEN"), S("KITTEN")).has_value());
    // Holds the whole cost of a 6 by 6 run, cells included. It serves as a baseline, so that work
    // common to both runs cancels out in the subtraction below.
    const uint64_t checks = work.counter;
    work = tal::py::WorkLimit{};
    ASSERT_TRUE(bio::compute_bio_edit_distance(S("KITTEN"), S("SITTING")).has_value());
    const uint64_t needed = work.counter;
    // Going from KITTEN to SITTING adds one column of six cells: 5 * 42 - 5 * 36 = 30 units.
    EXPECT_EQ(needed - checks, 5u * 6 * 7 - 5u * 6 * 6);
    // The limit is inclusive: a run that needs exactly the permitted number of units finishes, and
    // one unit less stops it with an error.
    for (uint64_t room : {needed, needed - 1}) {
        work = tal::py::WorkLimit{};
        work.limit = room;
        auto r = bio::compute_bio_edit_distance(S("KITTEN"), S("SITTING"));
        EXPECT_EQ(r.has_value(), room == needed);
        // The error may be read only when there is no value.
        if (!r.has_value()) {
            EXPECT_EQ(r.error().message, "work limit");
        }
    }
    // Puts the shared limit back, so later tests in the same process do not inherit the tight one
    // set in the loop.
    work = saved;
}

// Two texts of 2000 letters make a product of exactly 4 000 000, the largest the procedure
// accepts. The expected distance is counted here independently, so the test needs no stored
// number.
TEST(EditDistance, LargestSquarePairMatchesAPlainCount) {
    std::string a, b;
    for (int i = 0; i < 2000; ++i) {
        // The added i / 3 shifts the pattern every three letters, and i / 7 does the same for the
        // other text every seven, so neither merely repeats four letters. The first text starts
        // ATGGC and the second ACGTA. No random source is involved, so the pair is the same on
        // every run.
        a.push_back("ACGT"[(i * 7 + i / 3) % 4]);
        b.push_back("ACGT"[(i * 5 + i / 7) % 4]);
    }
    std::vector<int64_t> prev(b.size() + 1), cur(b.size() + 1);
    // Row zero: turning an empty text into the first j letters of b takes j insertions.
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<int64_t>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        // Column zero: turning the first i letters of a into an empty text takes i deletions. It
        // has to be set before the inner loop, which reads cur[j - 1] from j = 1 on.
        cur[0] = static_cast<int64_t>(i);
        // The three candidates are a deletion from above, an insertion from the left, and the
        // diagonal, which costs 1 only when the letters differ.
        for (size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
        // After the swap prev holds the row just finished, which is why the answer is read from
        // the end of prev and not of cur.
        std::swap(prev, cur);
    }
    expect_result(bio::compute_bio_edit_distance(S(a.c_str()), S(b.c_str())),
                  Repr("{'distance': " + std::to_string(prev.back()) + "}"));
}

}  // namespace

namespace {

// The unit-cost table cell by cell, as its definition reads.
int64_t edit_distance_by_cells(const std::string& a, const std::string& b) {
    // Two rows are enough, because a cell reads only the row above and the cell to its left. The
    // extra place in each stands for the empty prefix.
    std::vector<int64_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int64_t>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int64_t>(i);
        for (size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
        // If a is empty the loop never runs, and previous still holds row zero, so the result is
        // the length of b. If b is empty, each round leaves only the value i, and the result is
        // the length of a.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}  // namespace

// The distance is computed 64 rows at a time: lengths on both sides of each word's edge, a
// letter absent from the other text, texts of one letter, and random texts of two and of four.
TEST(EditDistance, AgreesWithTheTableCellByCell) {
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failure can
    // be repeated anywhere. Taking the remainder, rather than a library distribution, keeps the
    // letters the same across standard libraries.
    std::mt19937_64 random(5);
    // Draws one number for each letter. The alphabet must not be empty, since its size is the
    // divisor; with the alphabet "A" every draw gives the same letter.
    auto text = [&](size_t length, std::string_view alphabet) {
        std::string out(length, 'A');
        for (char& c : out) c = alphabet[random() % alphabet.size()];
        return out;
    };
    // The lengths fall just below, on and just above multiples of 64, where a carry between words
    // or a partly filled last word could go wrong; 300 rows need five words. Zero is included
    // because the table function is called directly and must give a value for empty texts too.
    for (size_t n : {0, 1, 2, 63, 64, 65, 127, 128, 129, 300})
        for (size_t m : {0, 1, 63, 64, 65, 130, 257})
            for (std::string_view alphabet : {"A", "AC", "ACGT", "ACDEFGHIKLMNPQRSTVWY"}) {
                // The first text is fully drawn before the second, so reordering these calls or
                // the loops changes all the later texts. That alters which pairs are tried, but
                // not what is expected of them, since the reference is worked out from the same
                // pair.
                const std::string a = text(n, alphabet), b = text(m, alphabet);
                auto got = bio::edit_distance_table(S(a.c_str()), S(b.c_str()));
                ASSERT_TRUE(got.has_value());
                // Comparing the printed form also checks that the result is an integer. On failure
                // the alphabet, the sizes and both texts are shown, enough to rebuild the case.
                ASSERT_EQ(tal::py::repr_value(*got), std::to_string(edit_distance_by_cells(a, b)))
                    << alphabet << " " << n << "x" << m << " " << a << " " << b;
            }
}

// A chain's mass reads each letter's mass once from the table; the sum is the same as adding the
// letters' masses one by one from a list of the letters.
TEST(ChainMass, TheTextAndItsLettersWeighTheSame) {
    // Fetched once and handed to both calls, so any difference can only come from the way the
    // letters are supplied.
    PyValue table = *bio::tables::AMINO_ACID_MASSES();
    // The chains cover a single letter with no bond, a mixed sequence, and long runs of repeated
    // letters, where reusing a mass already looked up matters most.
    for (const char* chain : {"A", "MKTAYIAKQRQISFVKSHFSRQ", "WWWWWWWWWWGGGGGGGGGG"}) {
        tal::py::ValueVector letters;
        // Each letter is wrapped as a text of its own, so the list holds the same one-letter keys
        // that the mass table is searched by.
        for (const char* c = chain; *c != '\0'; ++c) letters.push_back(S(std::string(1, *c).c_str()));
        auto from_text = bio::tables::chain_mass(S(chain), table);
        auto from_letters = bio::tables::chain_mass(tal::py::make_list(letters), table);
        // Both results must hold a value before they are dereferenced below.
        ASSERT_TRUE(from_text.has_value() && from_letters.has_value());
        // The full printed numbers are compared rather than values within a tolerance, so adding
        // the masses in a different order could show up as a difference in the last digits.
        EXPECT_EQ(tal::py::repr_value(*from_text), tal::py::repr_value(*from_letters)) << chain;
    }
    // A letter the table lacks is the lookup's error, from the text as from the letters.
    auto missing = bio::tables::chain_mass(S("AXA"), table);
    // The unknown letter stands between two known ones, so the sum has already begun when the
    // lookup fails; the call must then return the error and not a partial mass.
    ASSERT_FALSE(missing.has_value());
    // The kind is Key because this function does not check the letters beforehand. The
    // protein-mass procedure answers MKX with a message about the sequence instead, so a caller
    // that uses the table function directly has to expect this other kind of error.
    EXPECT_EQ(missing.error().kind, tal::ErrorKind::Key);
}
