// The alignment table: its size bounds and run budget, the traced path, the ring and the captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "figs_test_util.hpp"
#include "figure_context.hpp"
#include "figures/alignment_figures.hpp"

namespace {

// Builds the alignment table figure from solved problems and checks the drawing by counting and
// measuring its SVG elements by class. Each row of the table test names a model key, a table mode
// and typed inputs, sets how many runs are already used, and goes through one shared body; the
// single tests look closer at the path, the ring and the row labels. Runs are checked along with
// the picture, because each inner cell costs a run of the model and a refused table must cost
// none.
BIO_PRINT_ROWS_BY_NAME()

using bio::DpTableMode;
using bio::test::elements_of;
using bio::test::row_name;
using bio::test::solved_context;
using bio::test::typed;

// A row that is not drawn leaves caption_has empty and its counts at 0; the test returns before it
// reads them.
struct TableCase {
    const char* name;
    const char* key;
    DpTableMode mode;
    std::vector<std::pair<std::string, std::string>> inputs;
    // Runs already used before the builder is called. With 400 - 258 used, 258 are left and the 16
    // × 16 table is drawn for 256 of them; with 257 left it is refused, although 256 would cover
    // its cells.
    uint32_t runs_made;
    bool drawn;
    uint32_t runs_spent;
    std::string caption_has;
    // Includes the edge row and column where the mode has them: KITTEN by SITTING fills 7 × 8 = 56
    // cells for 6 × 7 = 42 runs. The prefix mode has no edges, so 9 × 6 = 54 is both its cells and
    // its runs.
    size_t filled_cells;
    // Two equal strings of sixteen give 17: sixteen diagonal steps and the cell they start from. 0
    // states that no path is outlined.
    int path_cells;  // -1: not checked here
};
class DpTable : public ::testing::TestWithParam<TableCase> {};
TEST_P(DpTable, Drawn) {
    const TableCase& c = GetParam();
    tal::FigureContext context = solved_context(c.key, typed(c.inputs), c.runs_made);
    bio::Figure figure = bio::dp_table_figure(context, c.mode, "T", "Head");
    // The context's count already holds runs_made, so only the difference belongs to the builder.
    // It is checked before the early return, so a refused table is also held to 0 runs.
    EXPECT_EQ(context.runs - c.runs_made, c.runs_spent);
    ASSERT_EQ(figure.has_value(), c.drawn);
    if (!figure) return;
    EXPECT_NE(figure->caption.find(c.caption_has), std::string::npos) << figure->caption;
    EXPECT_EQ(elements_of(figure->svg, "text", "talp-ht").size(), c.filled_cells);
    if (c.path_cells >= 0) {
        EXPECT_EQ(elements_of(figure->svg, "rect", "talp-k").size(), size_t(c.path_cells));
    }
}

// The longest string that is drawn. The row with one more letter pairs it with a single "A", which
// needs just 17 runs, so its refusal comes from the length and not from the budget.
const std::string sixteen = "ACGTACGTACGTACGT";
const std::vector<std::pair<std::string, std::string>> linear_costs = {
    {"match", "1"}, {"mismatch", "-1"}, {"gap", "-2"}};

// Takes the sequences by value and appends the costs to that copy, so the shared cost list stays
// unchanged between rows.
std::vector<std::pair<std::string, std::string>> with(std::vector<std::pair<std::string, std::string>> seqs,
                                                      const std::vector<std::pair<std::string, std::string>>& rest) {
    seqs.insert(seqs.end(), rest.begin(), rest.end());
    return seqs;
}

// In the row "kitten" against "KITTEN" the model returns distance 0, but the trace compares the
// letters as typed and finds none equal. No path then fits the values, so the caption drops the
// sentence about it and no cell is outlined.
INSTANTIATE_TEST_SUITE_P(
    FiguresAlign, DpTable,
    ::testing::Values(
        TableCase{"kitten_sitting",
                  "bio_edit_distance",
                  DpTableMode::EditDistance,
                  {{"seq1", "KITTEN"}, {"seq2", "SITTING"}},
                  0,
                  true,
                  42,
                  "(42 runs); the top row and left column are the distances to the empty string. The outlined cells "
                  "trace one optimal path back through cells that satisfy the recurrence; the ringed bottom-right cell "
                  "is the returned distance 3. Your inputs",
                  56,
                  -1},
        TableCase{"trace_compares_as_typed",
                  "bio_edit_distance",
                  DpTableMode::EditDistance,
                  {{"seq1", "kitten"}, {"seq2", "KITTEN"}},
                  0,
                  true,
                  36,
                  "(36 runs); the top row and left column are the distances to the empty string. The ringed "
                  "bottom-right cell is the returned distance 0. Your inputs",
                  49,
                  0},
        TableCase{"sixteen_by_sixteen",
                  "bio_edit_distance",
                  DpTableMode::EditDistance,
                  {{"seq1", sixteen}, {"seq2", sixteen}},
                  400 - 258,
                  true,
                  256,
                  "(256 runs)",
                  289,
                  17},
        TableCase{"too_few_runs_left",
                  "bio_edit_distance",
                  DpTableMode::EditDistance,
                  {{"seq1", sixteen}, {"seq2", sixteen}},
                  400 - 257,
                  false,
                  0,
                  "",
                  0,
                  0},
        TableCase{"seventeen_characters",
                  "bio_edit_distance",
                  DpTableMode::EditDistance,
                  {{"seq1", sixteen + "A"}, {"seq2", "A"}},
                  0,
                  false,
                  0,
                  "",
                  0,
                  0},
        TableCase{"global_linear_path", "bio_global_alignment_score", DpTableMode::GlobalLinear,
                  with({{"seq1", "GATTACA"}, {"seq2", "GCATGCU"}}, linear_costs), 0, true, 49,
                  "(49 runs); the top row and left column are the all-gap scores. The outlined cells trace one optimal "
                  "path",
                  64, -1},
        TableCase{"global_affine_without_edges", "bio_global_alignment_affine", DpTableMode::GlobalPrefixes,
                  with({{"seq1", "ACGTTTACG"}, {"seq2", "ACGACG"}},
                       {{"match", "2"}, {"mismatch", "-1"}, {"open", "-5"}, {"extend", "-1"}}),
                  0, true, 54, "(54 runs). The ringed bottom-right cell is the returned score 5.", 54, 0},
        TableCase{"semiglobal_free_ends", "bio_semiglobal_alignment_score", DpTableMode::Semiglobal,
                  with({{"seq1", "TTACG"}, {"seq2", "ACG"}}, linear_costs), 0, true, 15,
                  "(15 runs); end gaps are free, so the edge row and column are 0. The ringed bottom-right cell is "
                  "the returned score 3.",
                  24, 0}),
    row_name<TableCase>);

// The path holds the positions from the bottom-right cell to (0, 0) with one cell per step.
TEST(FiguresAlign, GlobalLinearPathCells) {
    auto context = solved_context("bio_global_alignment_score",
                                  typed(with({{"seq1", "GATTACA"}, {"seq2", "GCATGCU"}}, linear_costs)));
    bio::Figure figure = bio::dp_table_figure(context, DpTableMode::GlobalLinear, "T", "Head");
    ASSERT_TRUE(figure);
    auto path = elements_of(figure->svg, "rect", "talp-hk");
    // Both sequences have seven letters, so even a path of diagonal steps alone visits 7 + 1 = 8
    // cells; each gap in the path makes it longer.
    ASSERT_GE(path.size(), 8u);
    auto cells = elements_of(figure->svg, "rect", "talp-hp");
    auto negative = elements_of(figure->svg, "rect", "talp-hn");
    // Cells carry one of two classes, and together they must cover the 8 × 8 table with its edges.
    EXPECT_EQ(cells.size() + negative.size(), 64u);
    // Both sides come to the left edge of one cell: the path outline is set 0.5 inside it and the
    // ring 1 outside. The first outlined cell therefore shares its column with the ringed one,
    // which shows that the path is listed from its end.
    EXPECT_EQ(path.front().number("x") - 0.5, elements_of(figure->svg, "rect", "talp-c2")[0].number("x") + 1);
}

// A local table rings the first cell that reaches the optimum, not the bottom-right one.
TEST(FiguresAlign, LocalRingsTheFirstOptimum) {
    auto context = solved_context(
        "bio_local_alignment_score",
        typed({{"seq1", "ACGTT"}, {"seq2", "ACGAA"}, {"match", "2"}, {"mismatch", "-1"}, {"gap", "-2"}}));
    bio::Figure figure = bio::dp_table_figure(context, DpTableMode::Local, "T", "Head");
    ASSERT_TRUE(figure);
    auto ring = elements_of(figure->svg, "rect", "talp-c2");
    ASSERT_EQ(ring.size(), 1u);
    // The score 6 is first reached at prefixes 3 and 3 ("ACG"): row 3, column 3 of the 6 x 6 table.
    auto values = elements_of(figure->svg, "text", "talp-ht");
    // Five letters each way plus the edges make 6 × 6 values, listed row by row, so row r and
    // column c stand at r * 6 + c.
    ASSERT_EQ(values.size(), 36u);
    EXPECT_EQ(values[3 * 6 + 3].text, "6");
    // Adding 1 to the ring's x gives the cell's left edge, and the value's text stands 26 to the
    // right of that.
    EXPECT_DOUBLE_EQ(ring[0].number("x") + 1 + 26, values[3 * 6 + 3].number("x"));
    EXPECT_NE(figure->caption.find("The ringed cell is the first where the returned optimum 6 is reached"),
              std::string::npos);
}

TEST(FiguresAlign, LabelsAsTyped) {
    auto context = solved_context("bio_edit_distance", typed({{"seq1", "ab"}, {"seq2", "b"}}));
    bio::Figure figure = bio::dp_table_figure(context, DpTableMode::EditDistance, "T", "Head");
    ASSERT_TRUE(figure);
    std::vector<std::string> rows;
    // Column and row labels share this class; the row labels are the ones anchored at their end.
    // The "-" in front stands for the empty prefix.
    for (const auto& t : elements_of(figure->svg, "text", "talp-bt"))
        if (t.at("text-anchor") == "end") rows.push_back(t.text);
    EXPECT_EQ(rows, (std::vector<std::string>{"-", "a", "b"}));
}

}  // namespace
