// The label placer and what it reads: a drawn body read back as strokes, texts, plots and marks; a
// label put where it meets none of them, smaller or standing away with a leader when it must; axes
// moved out to hold their marks whole; and titles shortened without leaving a bracket open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tal/figures/drawing.hpp"
#include "tal/figures/kit.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/placer.hpp"

namespace {

using tal::DrawnBox;

// A plot of 84..500 x 44..280 with its frame and clip, as the chart kits draw it.
const std::string frame =
    "<rect class=\"talp-f\" x=\"84\" y=\"44\" width=\"416\" height=\"236\"/>"
    "<clipPath id=\"CLIPID\"><rect x=\"84\" y=\"44\" width=\"416\" height=\"236\"/></clipPath>";
const DrawnBox room{84, 44, 500, 280};

TEST(FigureDrawing, ReadsStrokesTextsPlotsAndMarks) {
    const tal::FigureDrawing d = tal::read_drawing(
        frame +
        "<line class=\"talp-g\" x1=\"84\" y1=\"100\" x2=\"500\" y2=\"100\"/>"
        "<g clip-path=\"url(#CLIPID)\"><path class=\"talp-c\" d=\"M0,100 L300,100 L300,200\"/></g>"
        "<circle class=\"talp-m\" cx=\"300\" cy=\"200\" r=\"6\"/>"
        "<text class=\"talp-mt\" x=\"10\" y=\"30\" text-anchor=\"end\">a &amp; b</text>"
        "<text class=\"talp-l\" transform=\"translate(16,162) rotate(-90)\" text-anchor=\"middle\">Rate</text>");
    ASSERT_EQ(d.plots.size(), 1u);
    // The frame's four edges and the curve's two pieces; the grid is read apart from the strokes,
    // and the curve is clipped to its plot.
    ASSERT_EQ(d.strokes.size(), 6u);
    ASSERT_EQ(d.grid.size(), 1u);
    EXPECT_NEAR(d.strokes[4].a.x, 84, 1e-9);
    ASSERT_EQ(d.marks.size(), 1u);
    EXPECT_EQ(d.marks[0].r, 6);
    ASSERT_EQ(d.texts.size(), 2u);
    EXPECT_EQ(d.texts[0].text, "a & b");
    EXPECT_EQ(d.texts[0].font_px, 15);
    EXPECT_EQ(d.texts[0].face, tal::FigureFace::mono);
    EXPECT_NEAR(d.texts[0].bounds().x1, 10, 1e-9);
    // A quarter turn stands the title on its end: narrow and tall, around y 162.
    const DrawnBox title = d.texts[1].bounds();
    EXPECT_LT(title.x1 - title.x0, 16);
    EXPECT_NEAR((title.y0 + title.y1) / 2, 162, 1e-6);
}

struct SizeCase {
    const char* name;
    const char* text;
    double font_px;
};

class TextSize : public ::testing::TestWithParam<SizeCase> {};

// The size a text is read at is the one the renderer sets: its own style, then its class's rule,
// and a font-size attribute only when the class sets no size.
TEST_P(TextSize, FollowsTheRenderersCascade) {
    const SizeCase& c = GetParam();
    const tal::FigureDrawing d = tal::read_drawing(c.text);
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0].font_px, c.font_px);
    EXPECT_NEAR(d.texts[0].bounds().x1 - d.texts[0].bounds().x0,
                tal::figure_text_width(d.texts[0].text, c.font_px, d.texts[0].face), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cascade, TextSize,
    ::testing::Values(
        SizeCase{"class_size", "<text class=\"talp-mt\">abc</text>", 15},
        SizeCase{"attribute_loses_to_class", "<text class=\"talp-mt\" font-size=\"10\">abc</text>", 15},
        SizeCase{"style_beats_class", "<text class=\"talp-mt\" style=\"font-size:10px\">abc</text>", 10},
        SizeCase{"style_beats_both",
                 "<text class=\"talp-t\" font-size=\"20\" style=\"fill:red;font-size:9px\">abc</text>", 9},
        SizeCase{"attribute_where_class_sets_none", "<text class=\"talp-ht\" font-size=\"10\">abc</text>", 10},
        SizeCase{"unknown_class_attribute", "<text class=\"nope\" font-size=\"11\">abc</text>", 11},
        SizeCase{"nothing_set", "<text>abc</text>", 12}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    std::string body;  // drawn before the label, inside the frame
    double x, y;
    bool expect_leader;
    bool expect_smaller;
};

class PlaceLabel : public ::testing::TestWithParam<PlaceCase> {};

// Wherever it lands, the label meets nothing drawn, stays in its plot and keeps clear of its mark.
TEST_P(PlaceLabel, MeetsNothingDrawn) {
    const PlaceCase& c = GetParam();
    const std::string body = frame + c.body + "<circle class=\"talp-m\" cx=\"" + std::to_string(c.x) + "\" cy=\"" +
                             std::to_string(c.y) + "\" r=\"6\"/>";
    tal::LabelRequest request{"S = Km = 1", "talp-mt", {c.x, c.y}, 6, room, false, {}, {}, 0};
    const tal::PlacedLabel placed = tal::place_label(body, request);
    EXPECT_TRUE(placed.clear);
    const tal::FigureDrawing before = tal::read_drawing(body), after = tal::read_drawing(body + placed.svg);
    ASSERT_EQ(after.texts.size(), before.texts.size() + 1);
    const tal::DrawnText& label = after.texts.back();
    EXPECT_EQ(label.text, "S = Km = 1");
    EXPECT_TRUE(room.holds(label.bounds()));
    for (const tal::DrawnSegment& s : after.strokes) EXPECT_FALSE(tal::text_meets_segment(label, s)) << s.css_class;
    for (size_t i = 0; i + 1 < after.texts.size(); ++i) EXPECT_FALSE(tal::texts_meet(label, after.texts[i]));
    const DrawnBox b = label.bounds();
    const double dx = std::max({b.x0 - c.x, 0.0, c.x - b.x1}), dy = std::max({b.y0 - c.y, 0.0, c.y - b.y1});
    EXPECT_GT(std::hypot(dx, dy), 6);
    EXPECT_EQ(placed.svg.starts_with("<line"), c.expect_leader) << placed.svg;
    EXPECT_EQ(placed.svg.find("font-size") != std::string::npos, c.expect_smaller) << placed.svg;
}

// A fence of horizontal lines every `gap` pixels around y, leaving room only where the case says.
std::string fence(double y0, double y1, double gap) {
    std::string out;
    for (double y = y0; y <= y1; y += gap)
        out += "<path class=\"talp-c\" d=\"M84," + std::to_string(y) + " L500," + std::to_string(y) + "\"/>";
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PlaceLabel,
    ::testing::Values(PlaceCase{"open_plot_takes_above_right", "", 200, 150, false, false},
                      // A curve running up to the right through the first place: the label takes the next.
                      PlaceCase{"curve_through_above_right", "<path class=\"talp-c\" d=\"M200,150 L300,120\"/>", 200,
                                150, false, false},
                      // The marked point at the top right corner: above is outside the plot, right is the frame.
                      PlaceCase{"corner_takes_below_left", "", 490, 52, false, false},
                      // Lines 17 px apart round the point: no place beside it is clear, so it stands away.
                      PlaceCase{"between_close_lines_stands_away", fence(116.5, 190, 17), 200, 150, true, false},
                      // Lines 8 px apart around the point: nothing fits near it, so it stands away with a leader.
                      PlaceCase{"crowded_stands_away", fence(110, 190, 8), 200, 150, true, false},
                      // Walls 90 px apart across and 46 px apart down: the label fits beside its point only
                      // once smaller, and stands there rather than away.
                      PlaceCase{"walls_close_round_takes_smaller",
                                "<path class=\"talp-c\" d=\"M110,44 L110,280\"/>"
                                "<path class=\"talp-c\" d=\"M290,44 L290,280\"/>"
                                "<path class=\"talp-c\" d=\"M84,127 L500,127\"/>"
                                "<path class=\"talp-c\" d=\"M84,173 L500,173\"/>",
                                200, 150, false, true},
                      // Another text where it would go first.
                      PlaceCase{"another_text_in_the_way", "<text class=\"talp-mt\" x=\"209\" y=\"141\">Vmax</text>",
                                200, 150, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceLabel, ALineLabelSitsAlongItsLine) {
    // A reference line 4 px below the top frame: above it the frame strikes the label, so it goes below.
    const std::string body = frame + "<path class=\"talp-c4\" d=\"M84,48 L500,48\"/>";
    tal::LabelRequest request{"Vmax", "talp-lt", {496, 48}, 0, room, true, {}, {}, 0};
    const tal::PlacedLabel placed = tal::place_label(body, request);
    EXPECT_TRUE(placed.clear);
    EXPECT_GT(placed.box.y0, 48);
    EXPECT_LE(placed.box.x1, 496.5);
}

struct CentredCase {
    const char* name;
    std::vector<DrawnBox> keep_clear;
    bool above;
};

class CentredLabel : public ::testing::TestWithParam<CentredCase> {};

// A bar's value stands centred over its point's end: above, or below when above is taken.
TEST_P(CentredLabel, StandsCentredOnItsPoint) {
    const CentredCase& c = GetParam();
    tal::LabelRequest request;
    request.text = "0.0625";
    request.css_class = "talp-vt";
    request.at = {200, 150};
    request.room = room;
    request.centred = true;
    request.keep_clear = c.keep_clear;
    const tal::PlacedLabel placed = tal::place_label(frame, request);
    EXPECT_TRUE(placed.clear);
    EXPECT_NEAR((placed.box.x0 + placed.box.x1) / 2, 200, 0.01);
    if (c.above) EXPECT_LT(placed.box.y1, 150);
    else EXPECT_GT(placed.box.y0, 150);
    for (const DrawnBox& b : c.keep_clear) EXPECT_FALSE(placed.box.meets(b));
}

INSTANTIATE_TEST_SUITE_P(Bars, CentredLabel,
                         ::testing::Values(CentredCase{"open_takes_above", {}, true},
                                           // Its own bar stands below the point: still above.
                                           CentredCase{"own_bar_below", {{180, 150, 220, 280}}, true},
                                           // A negative bar's end: the bar is above, so the value goes below.
                                           CentredCase{"own_bar_above", {{180, 44, 220, 150}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A point low at the left edge of its plot, on the zero line, with a line rising through it and a
// dashed wall 96 px to its right: nothing beside it is clear and its label is wider than the room
// beside the wall, so it leads, at a smaller size, to a place over the point, slid inside the frame.
TEST(PlaceLabel, AnEdgePointLeadsToASmallerLabelSlidInside) {
    const std::string body = frame +
                             "<path class=\"talp-c4\" d=\"M84,269.3 L500,269.3\"/>"
                             "<path class=\"talp-c4\" d=\"M198.6,44 L198.6,280\"/>"
                             "<path class=\"talp-c\" d=\"M90,276.5 L500,46\"/>"
                             "<circle class=\"talp-d3\" cx=\"102.9\" cy=\"269.3\" r=\"5\"/>";
    tal::LabelRequest request;
    request.text = "-1/Km = -0.6778";
    request.css_class = "talp-mt";
    request.at = {102.9, 269.3};
    request.clearance = 5;
    request.room = room;
    const tal::PlacedLabel placed = tal::place_label(body, request);
    EXPECT_TRUE(placed.clear);
    EXPECT_TRUE(placed.svg.starts_with("<line")) << placed.svg;
    EXPECT_NE(placed.svg.find("font-size"), std::string::npos) << placed.svg;
    const tal::FigureDrawing after = tal::read_drawing(body + placed.svg);
    const tal::DrawnText& label = after.texts.back();
    EXPECT_TRUE(room.holds(label.bounds()));
    for (const tal::DrawnSegment& s : after.strokes)
        EXPECT_FALSE(tal::text_meets_segment(label, s)) << s.css_class << " " << s.a.x << "," << s.a.y;
}

TEST(PlaceLabel, NoRoomAnywhereTakesTheLeastCrowded) {
    tal::LabelRequest request{
        "a label far too long for its plot", "talp-mt", {100, 100}, 6, {90, 90, 110, 110}, false, {}, {}, 0};
    const tal::PlacedLabel placed = tal::place_label(frame, request);
    EXPECT_FALSE(placed.clear);
    EXPECT_NE(placed.svg.find("a label far too long"), std::string::npos);
}

struct HoldCase {
    const char* name;
    tal::FigureAxis axis;
    std::vector<double> values;
    double radius;
};

class AxisHolding : public ::testing::TestWithParam<HoldCase> {};

TEST_P(AxisHolding, EveryValueLiesRadiusInside) {
    const HoldCase& c = GetParam();
    const tal::FigureAxis held = tal::axis_holding(c.axis, c.values, c.radius);
    EXPECT_LE(held.low, c.axis.low);
    EXPECT_GE(held.high, c.axis.high);
    for (double v : c.values) {
        const double px = tal::axis_position(held, v);
        EXPECT_GE(std::fabs(px - held.low_px), c.radius - 1e-3) << v;
        EXPECT_GE(std::fabs(held.high_px - px), c.radius - 1e-3) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, AxisHolding,
                         ::testing::Values(
                             // Shannon's sweep: the marked H = 1.386 was the axis's top.
                             HoldCase{"marked_value_at_the_top", {1.30, 1.3863, 278, 44, false}, {1.3863, 1.31}, 8},
                             HoldCase{"end_points_at_both_ends", {4, 16, 96, 504, false}, {4, 10, 16}, 4},
                             HoldCase{"value_beyond_the_axis", {0, 1, 96, 504, false}, {1.2, -0.1}, 8},
                             HoldCase{"logarithmic", {1, 1000, 278, 44, true}, {1, 1000}, 8},
                             HoldCase{"already_held", {0, 10, 96, 504, false}, {5}, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AxisHolding, AnAxisAlreadyHoldingItsValuesIsUnchanged) {
    const tal::FigureAxis axis{0, 10, 96, 504, false};
    const tal::FigureAxis held = tal::axis_holding(axis, {5, std::nan(""), INFINITY}, 8);
    EXPECT_EQ(held.low, 0);
    EXPECT_EQ(held.high, 10);
}

struct TitleCase {
    const char* name;
    const char* text;
    size_t n;
    const char* expected;
};

class ShortenTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ShortenTitle, KeepsWholeWordsAndClosedBrackets) {
    const TitleCase& c = GetParam();
    EXPECT_EQ(tal::shorten_title(c.text, c.n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ShortenTitle,
    ::testing::Values(TitleCase{"fits", "GC content", 50, "GC content"},
                      TitleCase{"aside_dropped",
                                "Kimura two-parameter distance (substitutions per site, transitions and transversions)",
                                50, "Kimura two-parameter distance"},
                      TitleCase{"cut_after_a_word",
                                "Fraction of heterozygosity retained under drift in a small population", 40,
                                "Fraction of heterozygosity retained..."},
                      TitleCase{"bracket_in_the_middle", "Rates (a, b) of every species observed in the sample", 20,
                                "Rates of every..."},
                      TitleCase{"one_long_word", "Supercalifragilisticexpialidocious", 10, "Superca..."}),
    [](const auto& info) { return std::string(info.param.name); });

struct GridCase {
    const char* name;
    std::string body;
    size_t grid_pieces;  // grid lines drawn after the break
    bool unchanged;      // the body comes back as it was, to the byte
};

class GridUnderTexts : public ::testing::TestWithParam<GridCase> {};

// The grid gives way where a text stands on it: no text meets a grid line afterwards, a line is cut
// into the pieces beside its texts, a line no text stands on is left as written, and lines other
// than the grid are never cut (a label keeps clear of those itself).
TEST_P(GridUnderTexts, BreaksWhereATextStands) {
    const GridCase& c = GetParam();
    const std::string out = tal::grid_broken_under_texts(c.body);
    if (c.unchanged) {
        EXPECT_EQ(out, c.body);
    }
    const tal::FigureDrawing before = tal::read_drawing(c.body), after = tal::read_drawing(out);
    EXPECT_EQ(after.grid.size(), c.grid_pieces) << out;
    EXPECT_EQ(after.strokes.size(), before.strokes.size()) << out;
    for (const tal::DrawnText& t : after.texts)
        for (const tal::DrawnSegment& g : after.grid)
            EXPECT_FALSE(tal::text_meets_segment(t, g, 1))
                << t.text << " meets " << g.a.x << "," << g.a.y << " - " << g.b.x << "," << g.b.y << " in " << out;
    // Every piece lies on a line of the grid as written.
    for (const tal::DrawnSegment& g : after.grid) {
        bool on_a_line = false;
        for (const tal::DrawnSegment& line : before.grid) {
            const double cross_a = (line.b.x - line.a.x) * (g.a.y - line.a.y) -
                                   (line.b.y - line.a.y) * (g.a.x - line.a.x);
            const double cross_b = (line.b.x - line.a.x) * (g.b.y - line.a.y) -
                                   (line.b.y - line.a.y) * (g.b.x - line.a.x);
            const double length = std::hypot(line.b.x - line.a.x, line.b.y - line.a.y);
            on_a_line = on_a_line || (std::abs(cross_a) / length < 0.1 && std::abs(cross_b) / length < 0.1);
        }
        EXPECT_TRUE(on_a_line) << g.a.x << "," << g.a.y << " - " << g.b.x << "," << g.b.y;
    }
}

const std::string across = "<line class=\"talp-g\" x1=\"84\" y1=\"100\" x2=\"500\" y2=\"100\"/>";
const std::string upright = "<line class=\"talp-g\" x1=\"250\" y1=\"44\" x2=\"250\" y2=\"280\"/>";

INSTANTIATE_TEST_SUITE_P(
    Grid, GridUnderTexts,
    ::testing::Values(
        GridCase{"no_text", across + upright, 2, true},
        GridCase{"text_off_the_grid", across + "<text class=\"talp-mt\" x=\"120\" y=\"200\">far</text>", 1, true},
        GridCase{"text_across_a_line", across + "<text class=\"talp-mt\" x=\"200\" y=\"105\">H = 1.386</text>", 2,
                 false},
        GridCase{"text_across_an_upright_line",
                 upright + "<text class=\"talp-lt\" x=\"250\" y=\"150\" text-anchor=\"middle\">your full input</text>",
                 2, false},
        GridCase{"text_at_a_lines_end", across + "<text class=\"talp-mt\" x=\"470\" y=\"105\">end</text>", 1, false},
        GridCase{"two_texts_on_one_line",
                 across + "<text class=\"talp-mt\" x=\"150\" y=\"105\">a</text>" +
                     "<text class=\"talp-mt\" x=\"300\" y=\"105\">b</text>",
                 3, false},
        GridCase{"a_short_line_under_a_long_text",
                 "<line class=\"talp-g\" x1=\"200\" y1=\"100\" x2=\"210\" y2=\"100\"/>"
                 "<text class=\"talp-mt\" x=\"150\" y=\"105\">a long label over it</text>",
                 0, false},
        GridCase{"turned_title",
                 across + "<text class=\"talp-l\" transform=\"translate(90,100) rotate(-90)\" "
                          "text-anchor=\"middle\">Rate</text>",
                 1, false},
        GridCase{"kept_inside_its_clip_group",
                 frame + "<g clip-path=\"url(#CLIPID)\">" + across +
                     "</g><text class=\"talp-mt\" x=\"200\" y=\"105\">x</text>",
                 2, false},
        GridCase{"a_drawn_line_is_no_grid",
                 "<line class=\"talp-c\" x1=\"84\" y1=\"100\" x2=\"500\" y2=\"100\"/>"
                 "<text class=\"talp-mt\" x=\"200\" y=\"105\">on it</text>",
                 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
