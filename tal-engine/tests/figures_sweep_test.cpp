/*
 * Checks the steps that turn one input into a curve: choosing a range around the user's value,
 * picking the values in it and their order of evaluation, then laying out axes, path and legend.
 * Most tests start from a plain candidate and set the one or two fields whose rule they check.
 * candidate_values depends on the same fields as sweep_range, so a change to a range rule can also
 * move the values expected further down.
 */
#include "tal/figures/sweep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using tal::SweepCandidate;

// Fields not set here keep their defaults: no bounds, no step, and neither geometric nor wide.
SweepCandidate candidate(double v, bool integer = false) {
    SweepCandidate c;
    c.name = "x";
    c.value = v;
    c.integer = integer;
    return c;
}

TEST(SweepRange, RulesAndBounds) {
    struct Case {
        SweepCandidate c;
        std::pair<double, double> range;
    };
    // The plain range of 2 is 0.5 to 3.5, and the minimum of 1 lifts its low end to 1.
    SweepCandidate bounded = candidate(2);
    bounded.has_minimum = true;
    bounded.minimum = 1;
    SweepCandidate stepped = candidate(5);
    stepped.step = 0.5;
    SweepCandidate geometric = candidate(3);
    geometric.geometric = true;
    SweepCandidate wide = candidate(0);
    wide.wide = true;
    // The maximum of -5 lies below the low end of 0.5. The range then runs one unit up from the
    // low end, to 1.5, so it is neither empty nor reversed.
    SweepCandidate capped = candidate(2);
    capped.has_maximum = true;
    capped.maximum = -5;
    // Whole numbers 3 and -3 reach four to each side, but for 3 the low end stops at 0; 12 reaches
    // twenty to each side and does pass 0. Other values reach 75% of their size, so 2 gives 2 ±
    // 1.5, and 0, which has no size, gets ± 1. A step of 0.5 gives eight steps each way, and a
    // geometric range goes from a tenth to ten times the value.
    const Case cases[] = {
        {candidate(3, true), {0, 7}},
        {candidate(-3, true), {-7, 1}},
        {candidate(12, true), {-8, 32}},
        {candidate(2), {0.5, 3.5}},
        {candidate(-2), {-3.5, -0.5}},
        {candidate(0), {-1, 1}},
        {bounded, {1, 3.5}},
        {stepped, {1, 9}},
        {geometric, {0.3, 30}},
        {wide, {-3, 3}},
        {capped, {0.5, 1.5}},
    };
    for (const Case& c : cases) {
        auto [low, high] = tal::sweep_range(c.c);
        EXPECT_DOUBLE_EQ(low, c.range.first) << c.c.value;
        EXPECT_DOUBLE_EQ(high, c.range.second) << c.c.value;
    }
}

TEST(CandidateValues, RangesStepsIntegersAndTheUsersValue) {
    // Four even values from 0.5 to 3.5 miss the user's 2, so it is inserted in order and the list
    // grows to five.
    EXPECT_EQ(tal::candidate_values(candidate(2), 4), (std::vector<double>{0.5, 1.5, 2, 2.5, 3.5}));
    SweepCandidate stepped = candidate(5);
    // With a step, the values are the nearest multiples around the user's own: two steps down and
    // two up for five values.
    stepped.step = 1;
    EXPECT_EQ(tal::candidate_values(stepped, 5), (std::vector<double>{3, 4, 5, 6, 7}));
    // Whole numbers advance by a whole stride, here 3. The value 3 falls on it and is not
    // repeated, while 4 does not and is added between 3 and 6.
    EXPECT_EQ(tal::candidate_values(candidate(3, true), 3), (std::vector<double>{0, 3, 6}));
    EXPECT_EQ(tal::candidate_values(candidate(4, true), 3), (std::vector<double>{0, 3, 4, 6}));
    SweepCandidate given = candidate(1);
    // Explicit values replace the range and the requested count. They keep their given order, and
    // NaN is dropped.
    given.explicit_values = std::vector<double>{3, NAN, 1, 2};
    EXPECT_EQ(tal::candidate_values(given, 9), (std::vector<double>{3, 1, 2}));
    SweepCandidate geometric = candidate(10);
    geometric.geometric = true;
    // The user's 10 is already the middle value, so it must not appear a second time.
    std::vector<double> g = tal::candidate_values(geometric, 3);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_DOUBLE_EQ(g[0], 1);
    EXPECT_DOUBLE_EQ(g[1], 10);
    EXPECT_DOUBLE_EQ(g[2], 100);
}

TEST(EvaluationOrder, EndsFirstThenMidpointsBreadthFirst) {
    // After the two ends, each round halves the gaps left by the one before. The first five of
    // nine, 0 8 4 2 6, already form an even grid, so a sweep cut short there still spans the whole
    // range.
    EXPECT_EQ(tal::evaluation_order(9), (std::vector<size_t>{0, 8, 4, 2, 6, 1, 3, 5, 7}));
    EXPECT_EQ(tal::evaluation_order(5), (std::vector<size_t>{0, 4, 2, 1, 3}));
    EXPECT_EQ(tal::evaluation_order(2), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(tal::evaluation_order(1), (std::vector<size_t>{0}));
    EXPECT_TRUE(tal::evaluation_order(0).empty());
    // 41 points do not halve evenly down to the last round. Sorting the order shows that no index
    // is lost or repeated.
    std::vector<size_t> big = tal::evaluation_order(41);
    std::sort(big.begin(), big.end());
    for (size_t i = 0; i < 41; ++i) EXPECT_EQ(big[i], i);
}

TEST(CandidateRefText, NamesEntriesCellsAndTextNumbers) {
    SweepCandidate entry = candidate(1);
    entry.location = tal::CandidateLocation::Element;
    // Stored indexes count from 0, and the shown ones from 1.
    entry.index = 2;
    EXPECT_EQ(tal::candidate_ref_text(entry), "x[3]");
    SweepCandidate cell = entry;
    cell.name = "D";
    cell.matrix = true;
    cell.columns = 3;
    // Cells are numbered row by row: with 3 columns, index 4 is row 4 / 3 = 1 and column 4 % 3 =
    // 1, shown from 1 as [2,2].
    cell.index = 4;
    EXPECT_EQ(tal::candidate_ref_text(cell), "D[2,2]");
    EXPECT_EQ(tal::candidate_ref_text(candidate(1)), "x");
    SweepCandidate in_text = candidate(12);
    in_text.name = "label";
    // The positions 2 and 4 enclose "12" in the text, with the end exclusive.
    in_text.text_number = tal::TextNumber{"a 12", 2, 4};
    EXPECT_EQ(tal::candidate_ref_text(in_text), "the number in label");
}

TEST(PlaneAxes, EqualScaleAndWidenedSinglePoint) {
    // A single point has no span to scale, so each axis is widened by a tenth of its value: 2 ±
    // 0.2 and 3 ± 0.3.
    auto [x, y] = tal::plane_axes({2}, {3});
    EXPECT_DOUBLE_EQ(x.low, 1.8);
    EXPECT_DOUBLE_EQ(x.high, 2.2);
    EXPECT_DOUBLE_EQ(y.low, 2.7);
    EXPECT_DOUBLE_EQ(y.high, 3.3);
    // The y span of 2 grows by 8% at each end to 2.32. The x axis has 408 pixels against 234, so
    // it must cover more units than its data needs to keep one unit equally long on both.
    auto [x2, y2] = tal::plane_axes({0, 1}, {0, 2});
    EXPECT_DOUBLE_EQ(y2.high - y2.low, 2 * 0.58 * 2);
    EXPECT_NEAR((x2.high - x2.low) / 408, (y2.high - y2.low) / 234, 1e-12);
    EXPECT_EQ(x2.low_px, 96);
    // The low end of y has the larger pixel number because svg coordinates grow downwards.
    EXPECT_EQ(y2.low_px, 278);
}

TEST(PathData, PenLiftsAtGapsAndSignJumps) {
    // On these axes x = 1 is halfway from 96 to 504, at 300, and y = 0.5 is halfway from 278 to
    // 44, at 161. A point marked false is left out, and the next one starts with a new M instead
    // of a line.
    tal::FigureAxis x{0, 2, 96, 504, false}, y{0, 1, 278, 44, false};
    EXPECT_EQ(tal::path_data({{true, 0, 0}, {false, 1, 0}, {true, 2, 1}}, x, y), "M96.0,278.0 M504.0,44.0");
    EXPECT_EQ(tal::path_data({{true, 0, 0}, {true, 1, 0.5}}, x, y), "M96.0,278.0 L300.0,161.0");
    EXPECT_EQ(tal::path_data({}, x, y), "");
    // 1/x across x = 0: the jump from -1/0.1 to 1/0.1 is not drawn as a line.
    tal::FigureAxis xs{-1, 1, 96, 504, false}, ys{-10, 10, 278, 44, false};
    std::string d = tal::path_data({{true, -0.5, -2}, {true, -0.1, -10}, {true, 0.1, 10}, {true, 0.5, 2}}, xs, ys);
    EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 2) << d;
    // 0 has no logarithm, so that point is skipped. On the log axis 10 lies midway between 1 and
    // 100, at pixel 300.
    tal::FigureAxis logx{1, 100, 96, 504, true};
    EXPECT_EQ(tal::path_data({{true, 0, 0.5}, {true, 10, 0.5}}, logx, y), "M300.0,161.0");
}

TEST(DrawLegend, LastFourLabelledItemsRightAligned) {
    std::string svg;
    // The item with an empty label does not count towards the four, so b, c, d and e remain and a
    // is left out.
    tal::draw_legend(
        svg, {{"a", "talp-b"}, {"b", "talp-b2"}, {"", "talp-b3"}, {"c", "talp-b4"}, {"d", "talp-b"}, {"e", "talp-b2"}});
    EXPECT_EQ(svg.find(">a<"), std::string::npos);
    // A swatch, 4 px, the label as wide as the font sets it, 14 px to the next swatch (or the edge).
    EXPECT_NE(svg.find("<rect class=\"talp-b2\" x=\"466.0\" y=\"28\" width=\"12\" height=\"10\"/><text "
                       "class=\"talp-lt\" x=\"482.0\" y=\"37\">e</text>"),
              std::string::npos);
    EXPECT_GT(svg.find(">b<"), svg.find(">c<"));
    EXPECT_LT(svg.find(">d<"), svg.find(">c<"));  // drawn from the last item leftwards
}

TEST(SortAscending, StableForShortAndLongLists) {
    std::vector<double> values;
    // 17 and 45 share no factor, so this yields each number from 0 to 44 once in mixed order, and
    // sorted entry i must equal i.
    for (int i = 0; i < 45; ++i) values.push_back((i * 17) % 45);
    tal::sort_ascending(values);
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], static_cast<double>(i));
    // Comparisons with NaN are false, so it has no defined place in the order and only the length
    // is checked.
    std::vector<double> with_nan = {3, NAN, 1};
    tal::sort_ascending(with_nan);  // never loops or reads out of range
    EXPECT_EQ(with_nan.size(), 3u);
}

TEST(WholeNumbersOnly, EntriesOfWholeListsMayTakeWholeNumbersOnly) {
    // One candidate and the expected verdict; values is the whole list that the entry value
    // belongs to.
    struct Row {
        const char* name;
        std::vector<double> values;
        double value;
        bool element, integer, expected;
    };
    // An entry qualifies when it and its whole list are finite whole numbers and it is not marked
    // as an integer yet. One fraction such as 0.5 elsewhere in the list is enough to rule it out,
    // and an input that is not a list entry does not qualify.
    const std::vector<Row> rows = {
        {"count in a list of counts", {2, 1, 1}, 2, true, false, true},
        {"zero count", {0, 5}, 0, true, false, true},
        {"fraction elsewhere in the list", {2, 0.5, 1}, 2, true, false, false},
        {"fractional entry", {2.5, 1}, 2.5, true, false, false},
        {"whole input", {}, 10, false, false, false},
        {"already an integer", {3, 4}, 3, true, true, false},
        {"infinite neighbour", {3, INFINITY}, 3, true, false, false},
    };
    for (const Row& row : rows) {
        SweepCandidate c = candidate(row.value, row.integer);
        if (row.element) c.location = tal::CandidateLocation::Element;
        c.values = row.values;
        EXPECT_EQ(tal::may_take_whole_numbers_only(c), row.expected) << row.name;
    }
}

TEST(WholeNumbersOnly, SweptAtDistinctWholeNumbersAroundTheValue) {
    SweepCandidate c = candidate(2);
    c.location = tal::CandidateLocation::Element;
    c.values = {2, 1, 1};
    // wide and step are set beforehand to show that the call clears them; left in place, they
    // would ask for a range or spacing that does not suit whole numbers.
    c.wide = true;
    c.step = 0.5;
    tal::sweep_whole_numbers(c);
    EXPECT_TRUE(c.integer);
    EXPECT_FALSE(c.wide || c.geometric || c.scan_outward || c.step.has_value());
    // The range around 2 ends at 2 + 4 = 6 and stops at 0 below, so it holds seven whole numbers.
    // Asking for 41 must not repeat any of them or add fractions.
    std::vector<double> values = tal::candidate_values(c, 41);
    EXPECT_EQ(values, (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
