// The labels of worked examples' figures as drawn: cut only at a word or by their room, and never
// reading as another label. Each row once read otherwise (in the row's comment).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "figs_test_util.hpp"
#include "tal/figures.hpp"
#include "tal/json.hpp"

namespace {

struct LabelCase {
    const char* name;
    const char* key;
    const char* inputs;
    const char* title;
    // Texts the figure draws, one after the other in its document (others may stand between).
    std::vector<std::string> drawn;
};

// The texts of the figure of that title, in document order.
std::vector<std::string> drawn_texts(const LabelCase& c) {
    bio::register_model();
    const std::string request = std::string(R"({"key": ")") + c.key + R"(", "inputs": )" + c.inputs +
                                R"(, "clock": false})";
    auto parsed = tal::json::parse(tal::figures_for_request(bio::model_entry(), request));
    EXPECT_TRUE(parsed.ok() && parsed.value->is_array());
    std::vector<std::string> texts;
    if (!parsed.ok() || !parsed.value->is_array()) return texts;
    for (const tal::json::Value& record : parsed.value->items()) {
        if (record.find("title")->text() != c.title) continue;
        for (const bio::test::Element& e : bio::test::elements_of(record.find("svg")->text(), "text"))
            texts.push_back(e.text);
    }
    return texts;
}

class FigureLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(FigureLabels, ReadApartAndCutAtAWordOrByTheirRoom) {
    const LabelCase& c = GetParam();
    const std::vector<std::string> texts = drawn_texts(c);
    ASSERT_FALSE(texts.empty()) << "no figure \"" << c.title << "\"";
    auto at = texts.begin();
    for (const std::string& want : c.drawn) {
        at = std::find(at, texts.end(), want);
        ASSERT_NE(at, texts.end()) << "\"" << want << "\" is not drawn (in this order) among "
                                   << ::testing::PrintToString(texts);
        ++at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, FigureLabels,
    ::testing::Values(
        // The prefixes' columns once read "…T", "…A" beside "…AT", "…AA": they are their lengths.
        LabelCase{"hamming_prefix_columns",
                  "bio_hamming_distance",
                  R"({"seq1": "GAGCCTACTAACGGGAT", "seq2": "CATCGTAATGACGGCCT"})",
                  "Number of differing sites for the prefixes of seq1 and seq2",
                  {"GAGCCTACTAACGGGAT", "1", "2", "4", "6", "8", "9", "11", "13", "15", "17"}},
        // "…C" (for ACGTAC) once read like the column "AC" where the room was two characters (the
        // engine's side-label table holds that room); here "…TAC" reads as no other column.
        LabelCase{"semiglobal_prefix_columns",
                  "bio_semiglobal_alignment_score",
                  R"({"seq1": "TTTTACGTACGGGG", "seq2": "ACGTAC", "match": 1, "mismatch": -1, "gap": -1})",
                  "Optimal semi-global alignment score for the prefixes of seq1 and seq2",
                  {"TTTTACGTACGGGG", "A", "AC", "ACG", "ACGT", "ACGTA", "\u2026TAC"}},
        // "EMALKNPGSD (g…" was cut inside "(given)", then "(given)" left out: it takes a second line.
        LabelCase{"secondary_structure_given_peptide",
                  "bio_secondary_structure_fraction",
                  R"({"seq": "EMALKNPGSD"})",
                  "Secondary-structure propensities of four peptides",
                  {"EMALKNPGSD", "(given)", "VIVYTFWE", "AELKKLLEEA", "NPGDGSPN"}},
        // "[2, 3, 4, 2, ...]" left out a fifth value that took no more room than "...".
        LabelCase{
            "neighbour_joining_branches",
            "bio_neighbor_joining",
            R"({"D": "[[0, 5, 9, 9, 8], [5, 0, 10, 10, 9], [9, 10, 0, 8, 7], [9, 10, 8, 0, 3], [8, 9, 7, 3, 0]]"})",
            "The computed terminal branch length of each taxon, in input order",
            {"total_length = 17;  branch = [2, 3, 4, 2, 1]"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
