// A capability's input checks alone against a whole solve: on every page and value of the table the
// checks refuse what solving refuses, with the same outcome and message, and accept what it answers.
// Procedures whose work dwarfs their checks (the alignments, the edit distance) stop after them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"
#include "tal/py/value.hpp"

namespace {

// One page to try. A row does not say whether it should be refused: the test takes the answer of
// the full solve as the expected one.
struct CheckRow {
    std::string_view key;
    // Numbers are quoted as well, as in "match":"1". The text goes into the request as it stands,
    // so it must already be valid JSON.
    std::string_view inputs;  // a JSON object, as a page sends its values: texts
};

// Wraps a row into a request, for example
// {"key":"bio_edit_distance","inputs":{"seq1":"KITTEN","seq2":"SITTING"}}. Nothing is escaped, so
// a key must not contain quotes or backslashes.
std::string request_of(const CheckRow& row) {
    return std::string(R"({"key":")") + std::string(row.key) + R"(","inputs":)" + std::string(row.inputs) + "}";
}

class InputChecks : public ::testing::TestWithParam<CheckRow> {};

// Runs the same request through solve_json and check_json and demands agreement. An empty optional
// from check_json means accepted, which must coincide with the SOLVED outcome; otherwise both code
// and message must match.
TEST_P(InputChecks, RefuseWhatSolvingRefusesAndAcceptWhatItAnswers) {
    const std::string request = request_of(GetParam());
    const tal::Model& model = bio::model_entry();
    const std::string solved = tal::solve_json(model, request);
    auto outcome = tal::json::parse(solved);
    ASSERT_TRUE(outcome.ok()) << solved;
    const std::string code = outcome.value->find("outcome")->text();
    std::optional<tal::SolveOutcome> refused = tal::check_json(model, request);
    if (code == "SOLVED") {
        // The message is streamed only on failure, which is exactly when refused holds a value to
        // read.
        EXPECT_FALSE(refused) << "checks refused with: " << refused->message;
        // A solved page has no refusal to compare, so the checks below apply to the other outcomes
        // only.
        return;
    }
    // ASSERT rather than EXPECT, because the next lines dereference refused.
    ASSERT_TRUE(refused) << "checks accepted what solving answers with: " << solved;
    EXPECT_EQ(tal::outcome_code_text(refused->outcome), code);
    EXPECT_EQ(refused->message, outcome.value->find("message")->text());
}

// Valid pages first, then one value changed to each kind of refusal the page can give.
INSTANTIATE_TEST_SUITE_P(
    AlignmentPages, InputChecks,
    ::testing::Values(
        CheckRow{"bio_global_alignment_score",
                 R"j({"seq1":"GATTACA","seq2":"GCATGCU","match":"1","mismatch":"-1","gap":"-1"})j"},
        CheckRow{"bio_global_alignment_score",
                 R"j({"seq1":"GAT TACA","seq2":"GCATGCU","match":"1","mismatch":"-1","gap":"-1"})j"},
        CheckRow{"bio_global_alignment_score",
                 R"j({"seq1":"GATTACA","seq2":"GC4TGCU","match":"1","mismatch":"-1","gap":"-1"})j"},
        CheckRow{"bio_global_alignment_score", R"j({"seq1":"GATTACA","seq2":"GCATGCU","match":"1","mismatch":"-1"})j"},
        CheckRow{"bio_global_alignment_score",
                 R"j({"seq1":"GATTACA","seq2":"GCATGCU","match":"1","mismatch":"-1","gap":"2"})j"},
        CheckRow{"bio_local_alignment_score",
                 R"j({"seq1":"TGTTACGG","seq2":"GGTTGACTA","match":"3","mismatch":"-3","gap":"-2"})j"},
        CheckRow{"bio_local_alignment_score",
                 R"j({"seq1":"TGTTACGG","seq2":"GGTTGACTA","match":"0","mismatch":"-3","gap":"-2"})j"},
        CheckRow{"bio_semiglobal_alignment_score",
                 R"j({"seq1":"TTTTACGTACGGGG","seq2":"acgtac","match":"1","mismatch":"-1","gap":"-1"})j"},
        CheckRow{"bio_global_alignment_affine",
                 R"j({"seq1":"ACGTTTACG","seq2":"ACGACG","match":"2","mismatch":"-1","open":"-5","extend":"-1"})j"},
        CheckRow{"bio_global_alignment_affine",
                 R"j({"seq1":"ACGTTTACG","seq2":"ACGACG","match":"2","mismatch":"-1","open":"5","extend":"-1"})j"},
        CheckRow{"bio_local_alignment_affine",
                 R"j({"seq1":"TTACGTACGTTT","seq2":"GGACG-TTACGTGG","match":"2","mismatch":"-1","open":"-3",)j"
                 R"j("extend":"-1"})j"},
        CheckRow{"bio_edit_distance", R"j({"seq1":"KITTEN","seq2":"SITTING"})j"},
        CheckRow{"bio_edit_distance", R"j({"seq1":"KITTEN","seq2":"SITT ING"})j"},
        CheckRow{"bio_hamming_distance", R"j({"seq1":"GAGCCTACTAACGGGAT","seq2":"CATCGTAATGACGGCCT"})j"},
        CheckRow{"bio_hamming_distance", R"j({"seq1":"GAGCCTACTAACGGGAT","seq2":"CATCG"})j"}));

// Pages are paired: a plain one, then the same procedure with one thing changed, such as a B added
// to the sequence, an empty seq1, a digit in INGAR1 or a space inside the residues.
INSTANTIATE_TEST_SUITE_P(
    ProteinPages, InputChecks,
    ::testing::Values(CheckRow{"bio_protein_global_blosum62",
                               R"j({"seq1":"HEAGAWGHEE","seq2":"PAWHEAE","open":"-10","extend":"-1"})j"},
                      CheckRow{"bio_protein_global_blosum62",
                               R"j({"seq1":"HEAGAWGHEE","seq2":"PAWHEAEB","open":"-10","extend":"-1"})j"},
                      CheckRow{"bio_protein_local_blosum62",
                               R"j({"seq1":"HEAGAWGHEE","seq2":"PAWHEAE","open":"-8","extend":"-8"})j"},
                      CheckRow{"bio_protein_local_blosum62",
                               R"j({"seq1":"","seq2":"PAWHEAE","open":"-8","extend":"-8"})j"},
                      CheckRow{"bio_isoelectric_point", R"j({"seq":"INGAR"})j"},
                      CheckRow{"bio_isoelectric_point", R"j({"seq":"INGAR1"})j"},
                      CheckRow{"bio_protein_mass", R"j({"seq":"MAEGEITTFTALTEK"})j"},
                      CheckRow{"bio_protein_mass", R"j({"seq":"MAEGE ITT"})j"}));

// The variations touch the tree text and its agreement with the other input: a missing closing
// bracket, leaf G in place of F, a taxon Z that is no leaf, leaves without branch lengths, a
// sequence of three letters among fours, a node with three children. The raw strings need the
// delimiter j because a tree ends in a bracket followed by a quote, which would close a plain raw
// string.
INSTANTIATE_TEST_SUITE_P(
    TreePages, InputChecks,
    ::testing::Values(CheckRow{"bio_robinson_foulds", R"j({"tree1":"((A,B),(C,D),(E,F))","tree2":"((A,C),(B,D),(E,F))"})j"},
                      CheckRow{"bio_robinson_foulds", R"j({"tree1":"((A,B),(C,D),(E,F))","tree2":"((A,C),(B,D),(E,F)"})j"},
                      CheckRow{"bio_robinson_foulds", R"j({"tree1":"((A,B),(C,D),(E,F))","tree2":"((A,C),(B,D),(E,G))"})j"},
                      CheckRow{"bio_faith_pd", R"j({"tree":"((A:1,B:2):3,(C:4,D:5):6)","taxa":"A C"})j"},
                      CheckRow{"bio_faith_pd", R"j({"tree":"((A:1,B:2):3,(C:4,D:5):6)","taxa":"A Z"})j"},
                      CheckRow{"bio_faith_pd", R"j({"tree":"((A,B):3,(C:4,D:5):6)","taxa":"A C"})j"},
                      CheckRow{"bio_fitch_parsimony", R"j({"tree":"((A,B),(C,D))","states":"A:AACG B:AATG C:GACT D:GGCT"})j"},
                      CheckRow{"bio_fitch_parsimony", R"j({"tree":"((A,B),(C,D))","states":"A:AACG B:AATG C:GACT D:GGC"})j"},
                      CheckRow{"bio_fitch_parsimony", R"j({"tree":"((A,B,C),D)","states":"A:AACG B:AATG C:GACT D:GGCT"})j"}));

// The checks of an alignment do not fill its table: their runtime steps do not grow with the
// product of the lengths, as the answer's do.
TEST(InputChecksAlone, AlignmentStopsBeforeItsTable) {
    // 2000 letters against the 7 of GATTACA make a table of 14000 cells, large enough for the work
    // of filling it to stand out from that of checking.
    const std::string long_seq(2000, 'A');
    const std::string request = R"({"key":"bio_global_alignment_score","inputs":{"seq1":"GATTACA","seq2":")" +
                                long_seq + R"(","match":"1","mismatch":"-1","gap":"-1"}})";
    const tal::Model& model = bio::model_entry();
    // The counter is read before and after each call and only the difference used, so steps
    // counted earlier do not matter.
    uint64_t before = tal::py::work_limit().counter;
    // The page has to be accepted: a refusal could end the checks early and make their step count
    // say nothing about a valid page.
    ASSERT_FALSE(tal::check_json(model, request));
    const uint64_t checked = tal::py::work_limit().counter - before;
    // Read afresh, so that the steps of checking are not charged to solving.
    before = tal::py::work_limit().counter;
    // Solving must succeed for its count to include the table. The search expects the outcome to
    // be written without a space after the colon.
    ASSERT_NE(tal::solve_json(model, request).find(R"("outcome":"SOLVED")"), std::string::npos);
    const uint64_t solved = tal::py::work_limit().counter - before;
    // At least one step per cell, 14000 in all, which confirms that the counter sees the table
    // being filled.
    EXPECT_GE(solved, 7u * 2000u);
    // Checking must take less than a hundredth of the steps of solving. Multiplying avoids the
    // rounding of an integer division: with 14000 steps solving, 139 checking pass and 140 fail.
    EXPECT_LT(checked * 100, solved) << checked << " steps checking, " << solved << " solving";
}

}  // namespace
