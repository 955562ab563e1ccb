// The chart toolkit of the model figures: axes and ticks, marks, tables and bar panels, value rows,
// residue strips and the text helpers, against worked values.
#include <gtest/gtest.h>

#include "tal/figures/drawing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "figs_test_util.hpp"
#include "figures/kit_chart.hpp"

namespace {

// Checks drawing helpers by running them on small inputs and reading the SVG text they return back
// as elements, strings and boxes. Most chart tests build a Plot with plot_frame, let a draw
// function append to its body, legend and points, and then query that body by tag and class.
// Tables, strips and value rows return a Drawn instead, whose y tells where the next block may
// start. Expected coordinates follow from one frame that spans x 84 to 500 and y 44 to 280, with y
// growing downwards, so a change to that geometry shifts expected numbers throughout.
BIO_PRINT_ROWS_BY_NAME()

using bio::test::elements_of;
using bio::test::row_name;
using namespace bio::figs;

const double nan = std::numeric_limits<double>::quiet_NaN();

// ---- axes and ticks ----

struct RangeCase {
    const char* name;
    // Ends as the caller gives them: they may be equal, reversed or, for a logarithmic axis, not
    // positive.
    Point range;
    bool log;
    bool padded;
    // Ends of the axis after widening and padding, compared to within 1e-12.
    double low;
    double high;
    // Labels in drawing order from left to right; an empty list means the axis shows no tick at
    // all.
    std::vector<std::string> tick_labels;
};
class AxisRange : public ::testing::TestWithParam<RangeCase> {};
TEST_P(AxisRange, WidensPadsAndTicks) {
    const RangeCase& c = GetParam();
    // The two ranges come first, then the log flags for x and y, then the padding flags for x and
    // y. Only the x axis varies here; y stays a plain 0 to 1.
    Plot plot = plot_frame(c.range, {0, 1}, c.log, false, c.padded, false, "x", "y", "");
    EXPECT_NEAR(plot.x.low, c.low, 1e-12);
    EXPECT_NEAR(plot.x.high, c.high, 1e-12);
    std::vector<std::string> labels;
    // Tick labels of both axes share the class talp-t. The x labels stand on the baseline 300, 20
    // pixels below the frame's foot at 280, so filtering on y keeps the labels of the y axis out
    // of the list.
    for (const auto& t : elements_of(plot.body, "text", "talp-t"))
        if (t.at("y") == "300") labels.push_back(t.text);
    EXPECT_EQ(labels, c.tick_labels);
}
// Equal ends are widened first and then padded by a twentieth of the width: 5 becomes 4.5 to 5.5,
// then 4.45 to 5.55, and 0 becomes -1 to 1, then -1.1 to 1.1. On a log axis the widening goes by
// factors: 10 becomes 1 to 100, and padding gives 1 × 0.8 and 100 × 1.25. Six decades are labelled
// at every second power, a short span at 1, 2 and 5 times a power, and 3 to 4 holds none of these.
// Reversed ends come out in rising order.
INSTANTIATE_TEST_SUITE_P(
    FigsCommon, AxisRange,
    ::testing::Values(
        RangeCase{"equal_ends_padded", {5, 5}, false, true, 4.45, 5.55, {"4.6", "4.8", "5", "5.2", "5.4"}},
        RangeCase{"zero_range_padded", {0, 0}, false, true, -1.1, 1.1, {"-1", "-0.5", "0", "0.5", "1"}},
        RangeCase{
            "unit_padded_first_tick_zero", {1, 0}, false, true, -0.05, 1.05, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        RangeCase{"log_six_decades", {1, 1e6}, true, false, 1, 1e6, {"1", "100", "1e+04", "1e+06"}},
        RangeCase{"log_one_power_inside", {2, 50}, true, false, 2, 50, {"2", "5", "10", "20", "50"}},
        RangeCase{"log_no_tick", {3, 4}, true, false, 3, 4, {}},
        RangeCase{"log_low_not_positive", {0, 100}, true, false, 1, 100, {"1", "10", "100"}},
        RangeCase{"log_equal_ends_padded", {10, 10}, true, true, 0.8, 125, {"1", "10", "100"}}),
    row_name<RangeCase>);

struct TicksCase {
    const char* name;
    double low;
    double high;
    std::vector<double> ticks;
};
class LinearTicks : public ::testing::TestWithParam<TicksCase> {};
TEST_P(LinearTicks, Values) {
    const TicksCase& c = GetParam();
    // Calls the tick function directly, without a plot, so the values are seen before they are
    // formatted as labels.
    std::vector<double> got = tal::linear_ticks(c.low, c.high, tal::model_ticks);
    // Stops here on a wrong count, because the loop below indexes the expected ticks by the
    // positions of the returned ones.
    ASSERT_EQ(got.size(), c.ticks.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-12) << i;
}
// From 0 to 11.5 the ticks step by 2 and stop at 10, since 12 lies outside. A span that is
// negative, zero or infinite yields no usable step, so the low end comes back as the only tick.
INSTANTIATE_TEST_SUITE_P(FigsCommon, LinearTicks,
                         ::testing::Values(TicksCase{"step_two", 0, 11.5, {0, 2, 4, 6, 8, 10}},
                                           TicksCase{"reversed", 2, 1, {2}}, TicksCase{"empty_span", 5, 5, {5}},
                                           TicksCase{"infinite_span", 0, INFINITY, {0}}),
                         row_name<TicksCase>);

TEST(FigsCommon, RangesOfValues) {
    // Zero and negative values have no logarithm, so positive_range passes over them and 5 alone
    // remains as both ends. The parentheses around Point keep the comma in its braces from
    // splitting the macro's arguments.
    EXPECT_EQ(positive_range(std::vector<double>{-1, 0, 5}), (Point{5, 5}));
    // With no finite value to measure, the range falls back to 0 to 1, so a frame can still be
    // drawn; a list holding just NaN and infinity is treated like an empty one.
    EXPECT_EQ(finite_range(std::vector<double>{}), (Point{0, 1}));
    EXPECT_EQ(finite_range(std::vector<double>{nan, INFINITY}), (Point{0, 1}));
    // A NaN between finite values must not spoil the comparison: the ends are still -2 and 3.
    EXPECT_EQ(finite_range(std::vector<double>{3, nan, -2}), (Point{-2, 3}));
}

TEST(FigsCommon, FrameElements) {
    // Seventy letters without a space give the x title no place to break, and "a<b" checks that
    // titles are escaped.
    Plot plot = plot_frame({0, 10}, {0, 1}, false, false, false, false, std::string(70, 'x'), "a<b", "");
    auto frame = elements_of(plot.body, "rect", "talp-f");
    ASSERT_EQ(frame.size(), 1u);
    // The frame's width is 500 − 84.
    EXPECT_EQ(frame[0].at("width"), "416");
    auto titles = elements_of(plot.body, "text", "talp-l");
    ASSERT_EQ(titles.size(), 2u);
    // One word wider than the room ends in "…" where the font reaches the room's edge.
    EXPECT_EQ(titles[0].text, tal::shorten_to_width(std::string(70, 'x'), 2 * (520 - 292 - 4), 15,
                                                    tal::FigureFace::sans_bold));
    EXPECT_EQ(titles[1].text, "a&lt;b");
    // The y title is turned about the point (16, 162), where 162 is the middle of the frame's
    // height, (44 + 280) / 2.
    EXPECT_EQ(titles[1].at("transform"), "translate(16,162.0) rotate(-90)");
    // An empty heading leaves no element behind, not even an empty one.
    EXPECT_TRUE(elements_of(plot.body, "text", "talp-mt").empty());
    // The clip path carries the literal word CLIPID as its id in the plot's body; code that
    // handles the body can rely on finding that text.
    EXPECT_NE(plot.body.find("<clipPath id=\"CLIPID\">"), std::string::npos);
}

// ---- marks ----

TEST(FigsCommon, CurveBreaksAtPointsThatCannotBeDrawn) {
    Plot plot = plot_frame({1, 3}, {1, 3}, false, false, false, false, "", "", "");
    // The NaN in the middle leaves one drawable point on either side of the gap.
    std::vector<Point> points = {{1, 1}, {2, nan}, {3, 3}};
    draw_curve(plot, points, "talp-c", "data", true);
    auto paths = elements_of(plot.body, "path", "talp-c");
    ASSERT_EQ(paths.size(), 1u);
    // Both points begin a subpath with M and there is no L, because a line across the gap would
    // suggest data that is not there. The corners also show the mapping: (1, 1) goes to (84, 280)
    // and (3, 3) to (500, 44).
    EXPECT_EQ(paths[0].at("d"), "M84.0,280.0 M500.0,44.0 ");
    EXPECT_EQ(paths[0].at("stroke-dasharray"), "6 4");
    ASSERT_EQ(plot.legend.size(), 1u);
    // The undrawable point is not recorded either. The recorded points are what the legend's
    // placement has to avoid.
    EXPECT_EQ(plot.points.size(), 2u);

    Plot log_plot = plot_frame({1, 3}, {1, 100}, false, true, false, false, "", "", "");
    // Neither 0 nor -1 has a place on a logarithmic y axis, so nothing of this curve can be drawn.
    // Its legend entry must then be missing too, or the legend would name a line the reader cannot
    // find.
    std::vector<Point> below = {{1, 0}, {2, -1}};
    draw_curve(log_plot, below, "talp-c", "none", false);
    EXPECT_TRUE(log_plot.legend.empty());
    EXPECT_TRUE(elements_of(log_plot.body, "path", "talp-c").empty());
}

TEST(FigsCommon, DotsWithinTheRangeTolerance) {
    Plot plot = plot_frame({0, 10}, {0, 10}, false, false, false, false, "", "", "");
    // The first dot lies 1e-12 beyond the right end, about what rounding in a calculation leaves,
    // and is still drawn. The second lies 1e-8 beyond and counts as outside; the third has no
    // finite height.
    std::vector<Point> points = {{10 + 1e-13 * 10, 5}, {10 * (1 + 1e-9), 5}, {5, INFINITY}};
    draw_dots(plot, points, "talp-d", 3.5);
    auto dots = elements_of(plot.body, "circle", "talp-d");
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].at("r"), "3.5");
    // The overshoot vanishes in the one printed decimal, so the dot sits exactly on the frame's
    // right edge.
    EXPECT_EQ(dots[0].at("cx"), "500.0");
}

struct MarkerCase {
    const char* name;
    // Data coordinates, which on this test's plot equal pixels counted from the frame's lower left
    // corner.
    double x;
    double y;
    std::string label;
    const char* side;  // where the label stands from the ring: "above right", "below" or "left"
};
class Marker : public ::testing::TestWithParam<MarkerCase> {};
TEST_P(Marker, LabelBesideTheRing) {
    const MarkerCase& c = GetParam();
    // Ranges of 416 by 236 match the frame's size in pixels, so one data unit is one pixel and the
    // expected distances need no scaling.
    Plot plot = plot_frame({0, 416}, {0, 236}, false, false, false, false, "", "", "");
    draw_marker(plot, c.label, c.x, c.y);
    ASSERT_EQ(elements_of(plot.body, "circle", "talp-m").size(), 1u);
    // The drawing is kept in a named variable because label points into its list of texts.
    const tal::FigureDrawing drawn = tal::read_drawing(plot.body);
    const tal::DrawnText* label = nullptr;
    // The labels in the table are letters, so none of them can be mistaken for a numeric tick
    // label.
    for (const tal::DrawnText& t : drawn.texts)
        if (t.text == c.label) label = &t;
    ASSERT_NE(label, nullptr);
    const tal::DrawnBox b = label->bounds();
    // The ring's centre in drawing coordinates. For the first row, x 396 and y 120 give (480,
    // 160).
    const double px = 84 + c.x, py = 280 - c.y;
    // Whatever side is chosen, the whole label has to lie within the frame, not just its anchor.
    EXPECT_TRUE((tal::DrawnBox{84, 44, 500, 280}.holds(b)));
    for (const tal::DrawnSegment& s : drawn.strokes) EXPECT_FALSE(tal::text_meets_segment(*label, s));
    // Turned into a string so that the comparisons below compare text and not addresses.
    const std::string side = c.side;
    // The label keeps 6 pixels from the ring's centre. Above means a smaller y, so it is the lower
    // edge of the text's box, y1, that has to clear py − 6.
    if (side == "above right") { EXPECT_TRUE(b.y1 <= py - 6 && b.x0 >= px + 6); }
    if (side == "below") { EXPECT_GE(b.y0, py + 6); }
    if (side == "left") { EXPECT_LE(b.x1, px - 6); }
}
// Data x = px − 84 and y = 280 − py on this plot.
INSTANTIATE_TEST_SUITE_P(FigsCommon, Marker,
                         ::testing::Values(MarkerCase{"left_of_the_right_edge", 396, 120, "abcdefghij", "left"},
                                           MarkerCase{"below_when_near_the_top", 100, 220, "ab", "below"},
                                           MarkerCase{"above_otherwise", 100, 100, "ab", "above right"}),
                         row_name<MarkerCase>);

TEST(FigsCommon, LabelsStayOnTheCanvas) {
    // No frame is needed: the labels are held to the canvas and not to a plot area.
    Plot plot;
    draw_label(plot, "middle", "talp-lt", std::string(5, 'a'), 10, 2);     // w = 38
    draw_label(plot, "start", "talp-mt", std::string(10, 'a'), 480, 400);  // w = 90
    // An empty label adds no element, which is why two are found and not three.
    draw_label(plot, "end", "talp-t", "", 100, 100);
    auto labels = elements_of(plot.body, "text");
    ASSERT_EQ(labels.size(), 2u);
    // Centred text of width 38 reaches 19 to each side, and 4 pixels stay free at the canvas edge:
    // 19 + 4 = 23. The baseline moves from 2 down to 14, so that the letters do not rise above the
    // top.
    EXPECT_EQ(labels[0].at("x"), "23.0");
    EXPECT_EQ(labels[0].at("y"), "14.0");
    // Text of width 90 that starts at 480 would run past the canvas width of 520, so its start
    // moves back to 520 − 90 − 4 = 426. The baseline 400 is pulled up to 336.
    EXPECT_EQ(labels[1].at("x"), "426.0");
    EXPECT_EQ(labels[1].at("y"), "336.0");
}

TEST(FigsCommon, ReferenceLineOnlyInsideTheAxis) {
    Plot plot = plot_frame({0, 1}, {0, 10}, false, false, false, false, "", "", "");
    // The value 40 lies beyond the axis end of 10. Line and label are both left out, since a label
    // without its line would mark nothing.
    draw_reference_line(plot, "40: unstable above", 40);
    EXPECT_TRUE(elements_of(plot.body, "path").empty());
    EXPECT_TRUE(elements_of(plot.body, "text", "talp-lt").empty());
    draw_reference_line(plot, "0", 5);
    auto line = elements_of(plot.body, "path", "talp-c4");
    ASSERT_EQ(line.size(), 1u);
    // The value 5 is the middle of 0 to 10, hence the height 162 halfway between 44 and 280, and
    // the line spans the whole frame.
    EXPECT_EQ(line[0].at("d"), "M84,162.0 L500,162.0");
    EXPECT_EQ(line[0].at("stroke-dasharray"), "5 4");
    // The label sits on the line, ending at its right end, clear of it.
    const tal::FigureDrawing drawn = tal::read_drawing(plot.body);
    ASSERT_FALSE(drawn.texts.empty());
    // Taken by position and not by its text, since the axes also carry tick labels that read "0".
    // This relies on the label being the last text drawn.
    const tal::DrawnText& label = drawn.texts.back();
    EXPECT_EQ(label.text, "0");
    // The text's lower edge stays at least 3 pixels above the line.
    EXPECT_LE(label.bounds().y1, 162.0 - 3 + 0.05);  // one decimal of rounding
    EXPECT_LE(label.bounds().x1, 496.5);
    for (const tal::DrawnSegment& s : drawn.strokes) EXPECT_FALSE(tal::text_meets_segment(label, s));
}

TEST(FigsCommon, LegendBoxOrRow) {
    Plot empty = plot_frame({0, 1}, {0, 1}, false, false, false, false, "", "", "");
    // The entry is set by hand, without a curve, so no recorded point stands in the way of the
    // box.
    empty.legend = {{"talp-c", "curve"}};
    auto box = elements_of(finish_plot(empty), "rect", "talp-ka");
    ASSERT_EQ(box.size(), 1u);
    // Top right, wholly inside the frame.
    const double box_right = std::stod(box[0].at("x")) + std::stod(box[0].at("width"));
    // The left edge lies in the right half of the frame, and the right edge keeps 4 to 8 pixels
    // from the frame's edge at 500.
    EXPECT_GT(std::stod(box[0].at("x")), 300);
    EXPECT_LE(box_right, 500 - 4);
    EXPECT_GE(box_right, 500 - 8);
    // Four pixels below the frame's top at 44.
    EXPECT_EQ(box[0].at("y"), "48.0");

    // Copies the same plot, legend entry included, so that the recorded points are the one thing
    // that differs.
    Plot busy = empty;
    // Points every 2 pixels across the full width, in two bands near the top and two near the
    // foot, leave no free corner for a box. They are given in pixels, the unit the recorded points
    // are kept in.
    for (double x = 84; x <= 500; x += 2)
        for (double y : {48.0, 60.0, 250.0, 262.0}) busy.points.emplace_back(x, y);
    std::string body = finish_plot(busy);
    EXPECT_TRUE(elements_of(body, "rect", "talp-ka").empty());
    auto row = elements_of(body, "text", "talp-lt");
    ASSERT_EQ(row.size(), 1u);
    // The row stands above the frame, whose top is at 44, and so covers no data.
    EXPECT_EQ(row[0].at("y"), "38.0");
    // An entry takes its text's width plus 42 pixels and the row ends at the frame's right edge,
    // 500. The line sample starts 4 pixels into the entry and runs 4 pixels above the text's
    // baseline, at 38 − 4 = 34.
    EXPECT_NE(body.find(" d=\"M" + fixed1(500 - (tal::figure_text_width("curve", 13) + 42) + 4) + ",34.0 "),
              std::string::npos);
}

// ---- tables, bar panels and value rows ----

TEST(FigsCommon, TableLayout) {
    // All 16 cells hold 1 at first; one is then made negative and one made the largest, so that
    // sign and shade can be told apart.
    std::vector<std::vector<TableCell>> four(4, std::vector<TableCell>(4, 1.0));
    four[1][2] = -3.0;
    four[3][3] = 6.0;
    Drawn t = matrix_table_svg(four, {"a", "b", "c", "d"}, {}, "rows", "", "", std::nullopt, {}, 4);
    auto cells = elements_of(t.body, "rect", "talp-hp");
    // Fifteen cells are not negative and share one class. The sign picks the class, the size picks
    // the opacity.
    ASSERT_EQ(cells.size(), 15u);
    // Four squares of 52 pixels are 208 wide and centred on 280, so the first starts at 280 − 104
    // = 176. One of the 52 pixels stays free as a gap, which leaves 51.
    EXPECT_EQ(cells[0].at("x"), "176.0");
    EXPECT_EQ(cells[0].at("width"), "51.0");
    auto negative = elements_of(t.body, "rect", "talp-hn");
    ASSERT_EQ(negative.size(), 1u);
    // The shade goes by size without sign: -3 is measured against the largest size in the table,
    // 6.
    EXPECT_EQ(negative[0].at("fill-opacity"), "0.41");
    // Space above the cells, four rows of 52 and a margin below them.
    EXPECT_DOUBLE_EQ(t.y, 38 + 4 * 52 + 16);

    // Squares of 14 pixels hold no three digits even at the least size: they show their shade alone.
    // Two digits stand in them a size smaller than the cells' 8.
    std::vector<std::vector<TableCell>> sixty(60, std::vector<TableCell>(60, 123.0));
    Drawn big = matrix_table_svg(sixty, {}, {}, "", "", "", std::nullopt, {}, 4);
    EXPECT_TRUE(elements_of(big.body, "text", "talp-ht").empty());
    // Sixty squares of 14 pixels are 840 wide; centred on 280 they start at 280 − 420 = -140. The
    // table is not squeezed below its least square size, even though it then passes the canvas
    // edge.
    EXPECT_EQ(elements_of(big.body, "rect", "talp-hp")[0].at("x"), "-140.0");
    // One two-digit number among the three-digit ones shows that fitting is decided cell by cell.
    sixty[0][0] = 12.0;
    auto values = elements_of(matrix_table_svg(sixty, {}, {}, "", "", "", std::nullopt, {}, 4).body, "text", "talp-ht");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].at("font-size"), "7");
    EXPECT_EQ(values[0].text, "12");
}

// A number wider than its square is drawn smaller, then with fewer digits: it keeps two pixels of
// the square free on each side and never runs into the number beside it. Numbers that fit are
// written at the cells' size, as ever.
TEST(FigsCommon, TableNumbersNeverRunTogether) {
    // Local to this test, since several tables go through the same check in a loop and just the
    // name is reported.
    struct Grid {
        const char* name;
        std::vector<std::vector<TableCell>> rows;
        std::vector<std::string> row_labels;
    };
    // The grids press on the width in different ways: a mix of short and long numbers, long row
    // labels that take room from the squares, and many columns with extreme exponents.
    const std::vector<Grid> grids = {
        // The drift figure's rows: 0.0052 fits its 52-pixel square, 2.7e-05 did not.
        {"drift",
         {{0.905, 0.0052, 2.7e-05, 7.1e-10, 1.7e-46, 0.00593}, {0.9, 0.5, 0.25, 0.125, 0.0625, 1}},
         {"N 5", "N 10"}},
        {"long_labels_narrow_squares",
         {std::vector<TableCell>(12, -1.23456e-05), std::vector<TableCell>(12, 123456789.0),
          std::vector<TableCell>(12, 0.000123)},
         {"a very long row label"}},
        {"sixteen_columns", {std::vector<TableCell>(16, -0.0123), std::vector<TableCell>(16, 1e300)}, {}},
    };
    for (const Grid& g : grids) {
        Drawn t = matrix_table_svg(g.rows, g.row_labels, {}, "rows", "columns", "heading", std::nullopt, {}, 3);
        const std::vector<bio::test::CellNumber> cells = bio::test::cell_numbers(t.body);
        // Guards against a check that passes because it found no numbers to look at.
        EXPECT_FALSE(cells.empty()) << g.name;
        // Faults are added as failures that do not stop the test, so one run lists all crowded
        // cells of all grids.
        for (const std::string& fault : bio::test::crowded_cell_numbers(cells, 1.4, 4))
            ADD_FAILURE() << g.name << ": " << fault;
    }
    Drawn drift = matrix_table_svg(grids[0].rows, grids[0].row_labels, {}, "", "", "", std::nullopt, {}, 3);
    const std::vector<bio::test::CellNumber> cells = bio::test::cell_numbers(drift.body);
    // Two rows of six; the indices below count row by row, so cells[7] is the second number of the
    // second row.
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[1].text, "0.0052");
    EXPECT_EQ(cells[1].font, 13);
    EXPECT_EQ(cells[2].text, "2.7e-05");
    // Two sizes smaller is enough for this number, so it keeps its digits. Its neighbours stay at
    // 13: one wide number does not shrink the rest.
    EXPECT_EQ(cells[2].font, 11);
    EXPECT_EQ(cells[7].text, "0.5");
    EXPECT_EQ(cells[7].font, 13);
}

TEST(FigsCommon, TableEmptyCellsPathAndRing) {
    // An empty optional marks a cell without a value, which is different from a cell holding 0.
    std::vector<std::vector<TableCell>> rows = {{0.0, std::nullopt, std::nullopt}};
    // The ring goes round one cell, while the path lists the cells it passes through in order;
    // here both include the first cell.
    Drawn t = matrix_table_svg(rows, {}, {"x", ""}, "", "cols", "heading", CellPosition{0, 0}, {{0, 0}, {0, 1}}, 4);
    // With 0 as the only number there is no largest size to divide by. The cell still gets a faint
    // shade, which sets it apart from an empty one.
    EXPECT_EQ(elements_of(t.body, "rect", "talp-hp")[0].at("fill-opacity"), "0.06");
    EXPECT_EQ(elements_of(t.body, "rect", "talp-f").size(), 1u);  // the unlabelled third column
    // One mark for each of the two cells on the path.
    EXPECT_EQ(elements_of(t.body, "rect", "talp-k").size(), 2u);
    auto ring = elements_of(t.body, "rect", "talp-c2");
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].at("style"), "stroke-width:3");
    EXPECT_EQ(elements_of(t.body, "text", "talp-mt").size(), 1u);
    Drawn none = matrix_table_svg({}, {}, {}, "", "", "", std::nullopt, {}, 4);
    // A table without rows draws nothing at all, and its y is then 100.
    EXPECT_EQ(none.body, "");
    EXPECT_EQ(none.y, 100);
}

struct TickCase {
    const char* name;
    Point y_range;
    // Whether the tick numbers are expected to carry a reduced font size of their own.
    bool smaller;
};
class ValueTicks : public ::testing::TestWithParam<TickCase> {};

// The value ticks' numbers never meet the turned axis title: wide ones are set smaller, all alike.
TEST_P(ValueTicks, StandClearOfTheAxisTitle) {
    const TickCase& c = GetParam();
    Plot plot = plot_frame({0, 1}, c.y_range, false, false, false, false, "x", "population by age class", "");
    const tal::FigureDrawing d = tal::read_drawing(plot.body);
    // Matched by its beginning, so the title is still found if its end has been shortened.
    const auto title = std::find_if(d.texts.begin(), d.texts.end(),
                                    [](const auto& t) { return t.text.starts_with("population"); });
    ASSERT_NE(title, d.texts.end());
    // Compares addresses to leave out the title itself, which would of course meet its own box.
    for (const tal::DrawnText& t : d.texts)
        if (&t != &*title) { EXPECT_FALSE(tal::texts_meet(t, *title)) << t.text; }
    // A reduced size shows as an inline style right after the end anchor. Numbers that fit carry
    // no such style and keep the size their class sets.
    EXPECT_EQ(plot.body.find("text-anchor=\"end\" style=\"font-size:") != std::string::npos, c.smaller) << plot.body;
}
INSTANTIATE_TEST_SUITE_P(FigsCommon, ValueTicks,
                         ::testing::Values(TickCase{"narrow", {0, 10}, false}, TickCase{"millions", {0, 1.6e6}, true},
                                           TickCase{"negative_small", {-2.5e-7, -1.5e-7}, true}),
                         row_name<TickCase>);

TEST(FigsCommon, ALongRowTitleStaysOffTheHeading) {
    // The titles are far longer than the small two by two table beside them, which is what could
    // push the turned row title into the heading.
    Drawn t = matrix_table_svg({{0.0, 0.0}, {0.0, 11.0}}, {"-", "W"}, {"-", "W"}, "first sequence (prefix length down)",
                               "second sequence (prefix length across)", "score = 11", std::nullopt, {}, 4);
    const tal::FigureDrawing d = tal::read_drawing(t.body);
    // Compares each pair of texts once, by starting the inner index after the outer one.
    for (size_t i = 0; i < d.texts.size(); ++i)
        for (size_t j = i + 1; j < d.texts.size(); ++j)
            EXPECT_FALSE(tal::texts_meet(d.texts[i], d.texts[j])) << d.texts[i].text << " meets " << d.texts[j].text;
    // No text may reach below the returned y, because whatever is drawn next starts there.
    for (const tal::DrawnText& text : d.texts) EXPECT_LE(text.bounds().y1, t.y) << text.text;
}

TEST(FigsCommon, BarPanelWithANegativeBar) {
    // An empty list of highlighted bars gives both bars the main class, talp-b.
    std::optional<std::string> body = bar_panel({"up", "down"}, {2, -1}, {}, "value", "");
    ASSERT_TRUE(body);
    auto zero = elements_of(*body, "path", "talp-c4");
    ASSERT_EQ(zero.size(), 1u);
    auto bars = elements_of(*body, "rect", "talp-b");
    ASSERT_EQ(bars.size(), 2u);
    // A negative bar hangs from the zero line, so its top edge, y, is the height of zero and its
    // value lies at the bottom edge.
    double y0 = bars[1].number("y");
    double bottom = y0 + bars[1].number("height");
    auto labels = elements_of(*body, "text", "talp-vt");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].text, "-1");
    // Below its bar and inside the frame, which ends at 280.
    const std::vector<tal::DrawnText> texts = tal::read_drawing(*body).texts;
    // Searched from the end, so that an axis tick reading "-1", drawn earlier, would not be taken
    // for the bar's own label.
    const auto value = std::find_if(texts.rbegin(), texts.rend(), [](const auto& t) { return t.text == "-1"; });
    ASSERT_NE(value, texts.rend());
    const tal::DrawnText& drawn = *value;
    EXPECT_GT(drawn.bounds().x0, bars[1].number("x"));
    EXPECT_GT(drawn.bounds().y0, bottom);
    EXPECT_LT(drawn.bounds().y1, 280);
    // The zero line crosses the whole frame at the height where the negative bar begins.
    EXPECT_EQ(zero[0].at("d"), "M84," + fixed1(y0) + " L500," + fixed1(y0));
}

TEST(FigsCommon, BarPanelLabelsAndRefusals) {
    std::vector<std::string> labels(13, "a");
    std::vector<double> values(13, 1.0);
    // Highlights the bars 0 and 99. Index 99 does not exist among 13 bars and is passed over, so
    // one bar has the main class and the other 12 have talp-b4.
    std::optional<std::string> many = bar_panel(labels, values, {0, 99}, "", "");
    ASSERT_TRUE(many);
    // Thirteen bars are too many for numbers on them, so the value labels are dropped altogether.
    EXPECT_TRUE(elements_of(*many, "text", "talp-vt").empty());
    EXPECT_EQ(elements_of(*many, "rect", "talp-b").size(), 1u);
    EXPECT_EQ(elements_of(*many, "rect", "talp-b4").size(), 12u);

    std::optional<std::string> rotated = bar_panel({"a much too long label for a slot", "b"}, {1, 2}, {}, "", "");
    ASSERT_TRUE(rotated);
    auto turned = elements_of(*rotated, "text", "talp-t");
    ASSERT_FALSE(turned.empty());
    // Shortened to end above the figure's foot, at the turned size the style sets.
    EXPECT_EQ(turned[turned.size() - 2].text, "a much too\u2026");
    EXPECT_EQ(turned[turned.size() - 2].at("style"), "font-size:12px");

    // Refused with an empty optional: no bars, lists of different length, and a value that is not
    // finite and so has no height.
    EXPECT_FALSE(bar_panel({}, {}, {}, "", ""));
    EXPECT_FALSE(bar_panel({"a"}, {1, 2}, {}, "", ""));
    EXPECT_FALSE(bar_panel({"a"}, {nan}, {}, "", ""));
}

TEST(FigsCommon, ValueRowsWrapAtItems) {
    // The label "ab:" takes 22.8 px, so a line holds (488 − 22.8) / 8, that is 58 characters.
    std::string item(20, 'x');
    // Two items with their commas take 43 characters; a third would need 43 + 1 + 20 = 64, more
    // than 58, so it moves to the next line. The 70 letters have no place to break and are cut to
    // 55 plus three dots, again 58.
    Drawn rows = draw_value_rows({{"ab:", item + ", " + item + ", " + item}, {"cd:", std::string(70, 'y')}}, 100);
    auto lines = elements_of(rows.body, "text", "talp-vt");
    ASSERT_EQ(lines.size(), 3u);
    // The comma stays at the end of the line, while the space after it is dropped.
    EXPECT_EQ(lines[0].text, item + ", " + item + ",");
    EXPECT_EQ(lines[1].text, item);
    // A wrapped line follows after 18 pixels, a new row after 20: 100, 118, 138, and 158 for
    // whatever comes next.
    EXPECT_EQ(lines[1].at("y"), "118.0");
    EXPECT_EQ(lines[0].at("x"), fixed1(3 * 7.6 + 24));
    EXPECT_EQ(lines[2].text, std::string(55, 'y') + "...");
    EXPECT_EQ(lines[2].at("y"), "138.0");
    EXPECT_DOUBLE_EQ(rows.y, 158);
}

// ---- text helpers ----

struct TextCase {
    const char* name;
    // The helper's result, already computed when the row is built, so the test body has just two
    // strings to compare.
    std::string got;
    std::string expected;
};
class TextHelpers : public ::testing::TestWithParam<TextCase> {};
TEST_P(TextHelpers, Worked) { EXPECT_EQ(GetParam().got, GetParam().expected); }
// Escaping does not look for existing entities, so "&amp;" is escaped once more; characters XML
// forbids become U+FFFD. Shortening counts characters and not bytes: five é are ten bytes, and a
// limit of 4 keeps one é and three dots. A limit below 3 still gives all three dots. Negative zero
// loses its sign. The product 0.36 × 30 keeps the 17 digits that a double needs to read back
// unchanged, and 1e21 is written out in full without an exponent.
INSTANTIATE_TEST_SUITE_P(
    FigsCommon, TextHelpers,
    ::testing::Values(
        TextCase{"escape", svg_escape("a<b&c>d\"'"), "a&lt;b&amp;c&gt;d&quot;'"},
        TextCase{"escape_entity_again", svg_escape("&amp;"), "&amp;amp;"},
        TextCase{"escape_forbidden_character", svg_escape("a\x07z\xEF\xBF\xBE"), "a\xEF\xBF\xBDz\xEF\xBF\xBD"},
        TextCase{"truncate", tal::shorten_text("abcdefgh", 5), "ab..."},
        TextCase{"truncate_exact", tal::shorten_text("abc", 3), "abc"},
        TextCase{"truncate_to_dots", tal::shorten_text("abcd", 2), "..."},
        TextCase{"truncate_counts_characters", tal::shorten_text("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4),
                 "\xC3\xA9..."},
        TextCase{"whole_number", format_number(4, 2.0), "2"}, TextCase{"fraction", format_number(4, 2.5), "2.5"},
        TextCase{"small", format_number(4, 1.5e-5), "1.5e-05"}, TextCase{"billion", format_number(4, 1e9), "1e+09"},
        TextCase{"negative_zero", format_number(6, -0.0), "0"}, TextCase{"not_a_number", format_number(4, nan), "nan"},
        TextCase{"list", format_list(std::vector<double>{1, 2.5, 1e-7}), "[1, 2.5, 1e-07]"},
        TextCase{"empty_list", format_list(std::vector<double>{}), "[]"},
        TextCase{"list_sig4", format_list_sig4(std::vector<double>{1, 2, 0.333333}), "[1, 2, 0.3333]"},
        TextCase{"replace_char", replace_char("a_b_\xC3\xA9", U'_', "--"), "a--b--\xC3\xA9"},
        TextCase{"chars_round_trip", string_from_chars(collect_chars("x\xC3\xA9y")), "x\xC3\xA9y"},
        TextCase{"shortest_product", shortest(0.36 * 30), "10.799999999999999"},
        TextCase{"shortest_whole", shortest(3), "3"},
        TextCase{"shortest_large", shortest(1e21), "1000000000000000000000"},
        TextCase{"fixed1_non_finite", fixed1(-INFINITY), "-inf"}),
    row_name<TextCase>);

// ---- residue strips ----

struct StripCase {
    const char* name;
    size_t letters;
    size_t per_row;
    std::string pitch;  // a cell's width, pitch − 2
    std::string font;
    // One-based position of the first letter in each row; empty when the strip has a single row.
    std::vector<std::string> row_numbers;
    double next_y;
};
class Strip : public ::testing::TestWithParam<StripCase> {};
TEST_P(Strip, Layout) {
    const StripCase& c = GetParam();
    std::vector<char32_t> letters(c.letters, U'A');
    // The function picks a cell's class from its index and letter. An empty answer stands for an
    // outlined cell, talp-f.
    Drawn strip = residue_strip(
        letters, c.per_row, [](size_t i, char32_t) { return i == 0 ? "talp-b" : ""; }, 10);
    auto cells = elements_of(strip.body, "rect");
    ASSERT_EQ(cells.size(), c.letters);
    EXPECT_EQ(cells[0].at("class"), "talp-b");
    EXPECT_EQ(cells.back().at("class"), "talp-f");
    EXPECT_EQ(cells[0].at("width"), c.pitch);
    // The letter on the shaded first cell takes the cells' ink; those on outlined cells the label grey.
    auto letters_drawn = elements_of(strip.body, "text", "talp-hc");
    // Exactly one letter has the ink class, since just the first cell is shaded.
    ASSERT_EQ(letters_drawn.size(), 1u);
    EXPECT_EQ(letters_drawn[0].at("style"), "font-size:" + c.font + "px;font-weight:600");
    // Every letter keeps the label class; the shaded cell's adds the ink.
    EXPECT_EQ(letters_drawn[0].at("class"), "talp-bt talp-hc");
    // The search matches one class among several, so the shaded letter, which has two, is counted
    // here as well.
    EXPECT_EQ(elements_of(strip.body, "text", "talp-bt").size(), c.letters);
    std::vector<std::string> numbers;
    for (const auto& t : elements_of(strip.body, "text", "talp-t")) numbers.push_back(t.text);
    EXPECT_EQ(numbers, c.row_numbers);
    EXPECT_DOUBLE_EQ(strip.y, c.next_y);
}
// Forty cells at a pitch of 11 and twenty at 22 both fill 440 pixels; ten would get 44 but stop at
// 30. The font fits 0.55 of the pitch, kept between 8 and 15. A row takes its pitch plus 4: three
// rows of 15 below y 10 give 55, and one of 26 gives 36. Zero letters a row counts as one, so the
// two letters take two rows of 34 and end at 78.
INSTANTIATE_TEST_SUITE_P(
    FigsCommon, Strip,
    ::testing::Values(StripCase{"hundred_at_forty", 100, 40, "9.0", "8", {"1", "41", "81"}, 10 + 3 * 15},
                      StripCase{"twenty_at_sixty", 20, 60, "20.0", "12.100000000000001", {}, 36},
                      StripCase{"ten_at_sixty", 10, 60, "28.0", "15", {}, 44},
                      StripCase{"zero_a_row_counts_as_one", 2, 0, "28.0", "15", {"1", "2"}, 78}),
    row_name<StripCase>);

TEST(FigsCommon, StripOfNothingAndEscapedLetters) {
    Drawn none = residue_strip({}, 10, nullptr, 12);
    EXPECT_EQ(none.body, "");
    // Nothing drawn takes no height: y comes back as it was given.
    EXPECT_EQ(none.y, 12);
    std::vector<char32_t> text = {U'<', U'&'};
    // Without a class function the strip is still drawn. The letters here would break the markup
    // if they were written as they are.
    Drawn strip = residue_strip(text, 10, nullptr, 0);
    auto letters = elements_of(strip.body, "text", "talp-bt");
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_EQ(letters[0].text, "&lt;");
    EXPECT_EQ(letters[1].text, "&amp;");
}

TEST(FigsCommon, SwatchLegend) {
    std::string body = swatch_legend({{"talp-b", "F phenylalanine"}, {"talp-b2", "W tryptophan"}}, 46);
    auto squares = elements_of(body, "rect");
    ASSERT_EQ(squares.size(), 2u);
    EXPECT_DOUBLE_EQ(squares[0].number("x"), 60);
    EXPECT_DOUBLE_EQ(squares[1].number("x"), 205);
    // The squares sit 10 pixels above the text's baseline of 46, which lines their 12 pixels up
    // with the letters.
    EXPECT_DOUBLE_EQ(squares[1].number("y"), 36);
    EXPECT_EQ(squares[1].at("width"), "12");
    auto labels = elements_of(body, "text", "talp-lt");
    // The label starts 16 pixels after its square's left edge: 12 for the square and 4 of space.
    EXPECT_DOUBLE_EQ(labels[1].number("x"), 221);
}

}  // namespace
