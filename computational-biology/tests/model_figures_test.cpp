// The figure entry: its table of keys, what it gives for keys without figures, the order of two
// figures, and the window lengths it chooses.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "figure_context.hpp"
#include "figures/model_figures.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using bio::test::row_name;
using bio::test::solved_context;
using bio::test::typed;

// Checks the key table against the model's procedures from both sides: first the table's own size,
// key lengths and builder counts, then that the table and a fixed list of keys without figures
// divide the procedures between them. Adding a procedure to the model fails the last loop until
// its key is in one of the two, and a new table entry also changes the totals below.
TEST(ModelFigures, KeyTable) {
    std::span<const bio::FigureKeyInfo> table = bio::figure_key_table();
    ASSERT_EQ(table.size(), 62u);
    size_t two = 0;
    size_t builders = 0;
    std::set<std::string> keys;
    for (const bio::FigureKeyInfo& entry : table) {
        // The longest key allowed is 32 characters. The key_longer_than_any row further down uses
        // a 33-character key, one past this bound, so a change here affects what that row covers.
        EXPECT_GE(entry.key.size(), 7u);
        EXPECT_LE(entry.key.size(), 32u);
        two += entry.builders == 2;
        builders += entry.builders;
        // The set drops repeats, so its size equals the table's only when no key is listed twice.
        keys.emplace(entry.key);
    }
    EXPECT_EQ(two, 14u);
    // The total ties in with the count above: 14 entries with two builders give 28, and the other
    // 48 entries add 48, which fits one builder each.
    EXPECT_EQ(builders, 76u);
    EXPECT_EQ(keys.size(), 62u);
    // The other 21 capabilities have no model figures; every capability of the model is one or the other.
    const std::set<std::string> without = {"bio_brillouin_diversity",
                                           "bio_dominance_indices",
                                           "bio_goods_coverage",
                                           "bio_jukes_cantor_distance",
                                           "bio_kimura_distance",
                                           "bio_leslie_growth_rate",
                                           "bio_map_distance",
                                           "bio_michaelis_menten_time",
                                           "bio_moran_fixation",
                                           "bio_mutation_selection_balance",
                                           "bio_nucleic_acid_mass",
                                           "bio_petersen_estimate",
                                           "bio_protein_net_charge",
                                           "bio_rarefaction",
                                           "bio_recombination_fraction",
                                           "bio_richness_indices",
                                           "bio_shannon_diversity",
                                           "bio_simpson_diversity",
                                           "bio_tm_nearest_neighbor",
                                           "bio_tm_wallace",
                                           "bio_tree_count"};
    ASSERT_EQ(without.size(), 21u);
    for (const std::string& key : without) EXPECT_EQ(keys.count(key), 0u) << key;
    // Each count is 0 or 1, so a sum of 1 means the key is in exactly one set: 0 is a procedure
    // nobody classified, 2 is one listed in both.
    for (const tal::Procedure& procedure : bio::model_entry().procedures)
        EXPECT_EQ(keys.count(procedure.key) + without.count(procedure.key), 1u) << procedure.key;
}

struct EntryCase {
    const char* name;
    const char* key;
    std::vector<std::pair<std::string, std::string>> inputs;
    // Passed to solved_context, so a row can start with part of the run count already used.
    uint32_t runs_made;
    // The expected record kinds in the order they are returned; an empty list means no figure at
    // all.
    std::vector<std::string> kinds;
    std::string first_caption_has;
};
class Entry : public ::testing::TestWithParam<EntryCase> {};
// Builds a solved context from the row, asks for its figures and compares the kinds as a whole
// list, so a missing, extra or swapped figure fails alike.
TEST_P(Entry, KindsInOrder) {
    const EntryCase& c = GetParam();
    tal::FigureContext context = solved_context(c.key, typed(c.inputs), c.runs_made);
    // Read before the call because model_figures takes the context itself and the count is
    // compared afterwards.
    uint32_t before = context.runs;
    std::vector<tal::FigureRecord> records = bio::model_figures(context);
    std::vector<std::string> kinds;
    for (const tal::FigureRecord& r : records) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, c.kinds);
    // Only rows that start from zero runs and expect no figures must leave the count untouched.
    // The row starting at 399 is left out of this check, and so are rows that do produce figures.
    if (c.runs_made == 0 && c.kinds.empty()) {
        EXPECT_EQ(context.runs, before);
    }
    // The emptiness test guards records[0]: a kinds mismatch above is a non-fatal EXPECT, so the
    // test still gets here when no record came back.
    if (!records.empty() && !c.first_caption_has.empty()) {
        EXPECT_NE(records[0].caption.find(c.first_caption_has), std::string::npos) << records[0].caption;
    }
}

// Makes a repeatable protein sequence of exact length n, for rows where the length decides the
// window.
std::string letters(size_t n) {
    std::string s;
    // 7 and 20 share no factor, so the index visits all 20 letters before repeating: 0, 7, 14, 1
    // gives A, I, R, C.
    for (size_t i = 0; i < n; ++i) s += "ACDEFGHIKLMNPQRSTVWY"[(i * 7) % 20];
    return s;
}

// Window counts follow length - window + 1: 29 letters with a 3-letter window give 27, and 30 with
// a 9-letter window give 22. The 29 and 30 rows sit on both sides of the length where the window
// changes. With "AT" the profile is absent yet the sequence figure still comes, so one empty
// builder must not stop the next. The aromatic rows have 3 + 38 = 41 letters, which are drawn, and
// 301, which are not.
INSTANTIATE_TEST_SUITE_P(
    ModelFigures, Entry,
    ::testing::Values(
        EntryCase{"no_figures", "bio_shannon_diversity", {{"counts", "[10, 10, 10, 10]"}, {"base", "e"}}, 0, {}, ""},
        EntryCase{"not_a_capability", "bio_nope", {{"seq", "ACGT"}}, 0, {}, ""},
        EntryCase{"key_longer_than_any", "bio_secondary_structure_fraction_", {{"seq", "ACGT"}}, 0, {}, ""},
        EntryCase{"both_in_order", "bio_gc_content", {{"seq", "ATGCGCGA"}}, 0, {"profile", "sequence"}, ""},
        EntryCase{"first_gives_nothing", "bio_gc_content", {{"seq", "AT"}}, 0, {"sequence"}, ""},
        EntryCase{"gravy_29", "bio_gravy", {{"seq", letters(29)}}, 0, {"profile"}, "one 3-letter window (27 windows)"},
        EntryCase{"gravy_30", "bio_gravy", {{"seq", letters(30)}}, 0, {"profile"}, "one 9-letter window (22 windows)"},
        EntryCase{"instability_29",
                  "bio_instability_index",
                  {{"seq", letters(29)}},
                  0,
                  {"profile"},
                  "one 14-letter window (16 windows)"},
        EntryCase{"instability_30",
                  "bio_instability_index",
                  {{"seq", letters(30)}},
                  0,
                  {"profile"},
                  "one 20-letter window (11 windows)"},
        EntryCase{"transcription_after_399_runs",
                  "bio_transcription",
                  {{"seq", "ATGGCTTAA"}, {"strand", "coding"}},
                  399,
                  {},
                  ""},
        EntryCase{"aromatic_41_letters",
                  "bio_aromaticity",
                  {{"seq", "FWY" + std::string(38, 'A')}},
                  0,
                  {"sequence"},
                  "written 20 residues per row"},
        EntryCase{"aromatic_301_letters", "bio_aromaticity", {{"seq", std::string(301, 'A')}}, 0, {}, ""}),
    row_name<EntryCase>);

}  // namespace
