/*
 * Checks how scored rows are paired with columns, how context words are scored against a word set,
 * how inputs of one group are walked, and which capabilities share a signature. The margin rules
 * run as a table of named cases, while the others are single tests on small hand-made inputs.
 * Models and inputs come from the shared fixtures, and each test builds its own data, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ask_placement_fixtures.hpp"
#include "tal/ask/assign.hpp"

namespace {

using namespace tal::ask;
using Pairs = std::vector<std::pair<size_t, size_t>>;
using Positions = std::vector<size_t>;

struct MarginCase {
    const char* name;
    ScoreMatrix scores;
    // A ratio between the best score and its nearest rival, not a difference: 2.0 over 1.7 is
    // about 1.18 and misses 1.25, while 2.0 over 1.5 is about 1.33 and passes.
    float margin;
    // Each pair is row, then column. Vectors are compared whole, so the order of the results is
    // checked too.
    Pairs pairs;
    Positions rows;
    Positions columns;
};
class AssignByMargin : public ::testing::TestWithParam<MarginCase> {};
TEST_P(AssignByMargin, PlacesOnlyClearWinners) {
    const auto& c = GetParam();
    MarginAssignment a = assign_by_margin(c.scores, c.scores.size(), c.margin);
    EXPECT_EQ(a.pairs, c.pairs);
    EXPECT_EQ(a.unplaced_rows, c.rows);
    EXPECT_EQ(a.unplaced_columns, c.columns);
}
// Used to show that a NaN score neither wins a place nor blocks another score as a rival.
const float nan = std::nanf("");
INSTANTIATE_TEST_SUITE_P(
    Table, AssignByMargin,
    ::testing::Values(MarginCase{"single_pair", {{2.0f}}, 1.25f, {{0, 0}}, {}, {}},
                      MarginCase{"row_rival_sets_row_aside", {{2.0f, 1.7f}}, 1.25f, {}, {0}, {0, 1}},
                      MarginCase{"row_rival_below_best", {{2.0f, 1.5f}}, 1.25f, {{0, 0}}, {}, {1}},
                      MarginCase{"equal_rows_set_column_aside", {{3.0f}, {3.0f}}, 1.25f, {}, {0, 1}, {0}},
                      // A placed column's score still counts as a rival of a later row.
                      MarginCase{"placed_column_still_rivals", {{5.0f, 0.0f}, {4.0f, 3.0f}}, 1.25f, {{0, 0}}, {1}, {1}},
                      MarginCase{"zero_negative_nan_never_chosen", {{0.0f, -1.0f, nan}}, 1.5f, {}, {0}, {0, 1, 2}},
                      MarginCase{"nan_rival_ignored", {{2.0f, nan}}, 1.5f, {{0, 0}}, {}, {1}},
                      MarginCase{"two_clear_pairs", {{1.0f, 4.0f}, {3.0f, 0.5f}}, 1.5f, {{0, 1}, {1, 0}}, {}, {}},
                      MarginCase{"no_rows", {}, 1.25f, {}, {}, {}},
                      MarginCase{"no_columns", {{}, {}}, 1.25f, {}, {0, 1}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContextOverlapScore, FirstOccurrenceAndFactors) {
    WordMap<float> factors{{"rate", 0.1f}, {"growth", 2.0f}};
    WordSet words{"rate", "growth", "plain"};
    // rate counts once, at its first weight, with the factor raised to 0.5; plain has no factor.
    std::vector<ContextWord> context{
        {"rate", 1.0f}, {"growth", 0.8f}, {"rate", 1.5f}, {"plain", 0.5f}, {"other", 1.0f}};
    // The sum is 0.5 + 1.6 + 0.5 = 2.6. The word "other" adds nothing because it is not in the
    // set.
    EXPECT_FLOAT_EQ(context_overlap_score(context, words, factors), 1.0f * 0.5f + 0.8f * 2.0f + 0.5f * 1.0f);
    EXPECT_EQ(context_overlap_score({}, words, factors), 0.0f);
    EXPECT_EQ(context_overlap_score(context, {}, factors), 0.0f);
}

TEST(NextUnplacedInput, WalksOneGroupPastPlacedInputs) {
    using ask_fixtures::in;
    std::vector<tal::ProcedureInput> inputs{in("a", "", "x"), in("v", "vector", "x"), in("b", "integer", "x"),
                                            in("c", "number", "x"), in("m", "choice", "x")};
    // b is already placed, so the walk goes from a straight to c.
    PlacedValues placed{{"b", tal::InputValue::number(1.0)}};
    // The object remembers its position, so the three calls below depend on their order; the last
    // finds nothing left and gives a null pointer.
    UnplacedInputs numbers(inputs, InputGroup::Number);
    EXPECT_EQ(numbers.next_unplaced_input(placed)->symbol, "a");  // an empty type is a number
    EXPECT_EQ(numbers.next_unplaced_input(placed)->symbol, "c");
    EXPECT_EQ(numbers.next_unplaced_input(placed), nullptr);
    EXPECT_EQ(unplaced_inputs(inputs, InputGroup::List, {}).size(), 1u);
    EXPECT_EQ(unplaced_inputs(inputs, InputGroup::Choice, {}).front()->symbol, "m");
}

TEST(SameSignatureCapabilities, RequiredThenFullSignature) {
    using ask_fixtures::in;
    using ask_fixtures::procedure;
    std::vector<tal::ProcedureInput> counts_and_base{in("counts", "vector", "counts"), in("base", "choice", "base")};
    std::vector<tal::ProcedureInput> with_optional = counts_and_base;
    // The one input built with a final false. Procedure b matches the shorter list without it, and
    // a and c match the longer list although they lack it.
    with_optional.push_back(in("extra", "number", "extra", false));
    tal::Model model = ask_fixtures::model_of(
        {procedure("a", "A", "", counts_and_base, {}), procedure("b", "B", "", with_optional, {}),
         procedure("c", "C", "", counts_and_base, {}), procedure("d", "D", "", {in("n", "integer", "n")}, {})});
    SearchIndex index = build_search_index(model);
    EXPECT_EQ(same_signature_capabilities(index, counts_and_base), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(same_signature_capabilities(index, with_optional), (std::vector<std::string>{"a", "b", "c"}));
    // An empty index gives an empty list rather than an error.
    EXPECT_EQ(same_signature_capabilities(SearchIndex{}, counts_and_base), (std::vector<std::string>{}));
}

}  // namespace
