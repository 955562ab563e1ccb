// Points of a two-column matrix input, and vectors from the origin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/figures/points.hpp"

namespace {

using tal::AnswerOutput;
using tal::InputValue;
using tal::json::Value;

using figfix::has;
constexpr auto parse = figfix::parse_json;
// Keeps the tables below short; the unit defaults to empty, so just the vectors that must be told
// apart by unit name one.
tal::InputSpec spec(const char* symbol, const char* type, const char* unit = "") {
    return figfix::pack_spec(symbol, type, unit);
}

// Declares the specs of every symbol these tests enter, whichever of them a test supplies, so the
// inputs alone decide what is drawn. The units matter: u and v share m, while k is in s and so
// cannot be drawn on the same axes.
tal::EngineFigureContext context(tal::InputList inputs, std::vector<AnswerOutput> outputs) {
    tal::EngineFigureContext c;
    c.input_specs = {spec("X", "matrix"),      spec("G", "matrix"),      spec("w", "vector"),
                     spec("b", "number"),      spec("x0", "vector"),     spec("u", "vector", "m"),
                     spec("v", "vector", "m"), spec("k", "vector", "s"), spec("net", "edges")};
    c.inputs = std::move(inputs);
    c.outputs = std::move(outputs);
    c.answer_summary = "summary";
    return c;
}

// Collects the class of each circle in drawing order, by reading from the opening text to the next
// quote. The order lets a test tie a class to a row or a vector; a circle whose first attribute is
// not its class is passed over.
std::vector<std::string> circle_classes(const std::string& svg) {
    std::vector<std::string> classes;
    const std::string open = "<circle class=\"";
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        size_t start = at + open.size();
        classes.push_back(svg.substr(start, svg.find('"', start) - start));
    }
    return classes;
}

// Labels 0, 1 and 2 take talp-d, talp-d2 and talp-d3, so the five labels 0, 1, 1, 0, 2 give the
// class list below row by row. A swapped or dropped row would change that list.
TEST(PointsFigure, RowsColouredByLabelsWithLegend) {
    auto figure = tal::points_figure(
        context({{"X", InputValue::text("0 0; 1 1; 2 0; 3 1; 4 4")}}, {{"cluster", "", "", parse("[0, 1, 1, 0, 2]")}}));
    ASSERT_TRUE(figure);
    EXPECT_EQ(circle_classes(figure->body),
              (std::vector<std::string>{"talp-d", "talp-d2", "talp-d2", "talp-d", "talp-d3"}));
    EXPECT_TRUE(has(figure->body, ">cluster 2</text>"));
    EXPECT_EQ(figure->title, "The points of X in the plane");
    EXPECT_EQ(figure->caption, "The 5 rows of X as points (first column across, second up), coloured by cluster.");
    figfix::Rendered r = figfix::render_svg(
        tal::svg_document("talr-t-1", figure->title, figure->caption, 340, figure->body));
    EXPECT_TRUE(r.ok) << r.error;
    // No figure comes from two rows with a single number as the answer, nor, below, from rows of
    // three columns, which have no place in a plane.
    EXPECT_FALSE(
        tal::points_figure(context({{"X", InputValue::text("0 0; 1 1")}}, {{"y", "", "", Value::number(1.0)}})));
    EXPECT_FALSE(tal::points_figure(context({{"X", InputValue::text("0 0 1; 1 1 1; 2 2 2")}}, {})));
}

// With w = (1, -1) and b = 0.5 the line is x - y + 0.5 = 0, that is y = x + 0.5, which passes
// among the points and shows as the dashed stroke. There are no outputs here, so the caption has
// no colouring clause.
TEST(PointsFigure, SquaresStarsAndTheSeparatingLine) {
    auto figure = tal::points_figure(context({{"X", InputValue::text("0 0; 1 1; 2 0")},
                                              {"G", InputValue::text("1 0; 0 1")},
                                              {"w", InputValue::text("1, -1")},
                                              {"b", InputValue::text("0.5")},
                                              {"x0", InputValue::text("1.5, 2")}},
                                             {}));
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->caption,
              "The 3 rows of X as points (first column across, second up). Squares: G (2 points). "
              "Star: x0 = (1.5, 2). Line: where w.x + b = 0.");
    EXPECT_TRUE(has(figure->body, "stroke-dasharray=\"6 4\""));
    EXPECT_TRUE(has(figure->body, "<path class=\"talp-m talp-hk\""));
    // A zero w turns w.x + b = 0 into 1 = 0, which no point satisfies, so nothing dashed may be
    // drawn. The points themselves still make a figure.
    auto flat = tal::points_figure(context(
        {{"X", InputValue::text("0 0; 1 1; 2 0")}, {"w", InputValue::text("0, 0")}, {"b", InputValue::text("1")}}, {}));
    ASSERT_TRUE(flat);
    EXPECT_FALSE(has(flat->body, "stroke-dasharray"));
    EXPECT_NE(flat->caption.find(" Line: where w.x + b = 0."), std::string::npos);
    // The same three points with an edge list beside them give no figure at all.
    EXPECT_FALSE(
        tal::points_figure(context({{"X", InputValue::text("0 0; 1 1; 2 0")}, {"net", InputValue::text("A-B")}}, {})));
}

// Three circles stand for five vectors: u and v as inputs (talp-d4) and the answer s (talp-d3).
// The zero vector z has no direction to draw and is just named in the caption, and k is left out
// of both because its unit differs.
TEST(VectorsFigure, FromTheOriginWithOneUnit) {
    auto figure = tal::points_figure(
        context({{"u", InputValue::text("1, 0")}, {"v", InputValue::text("0, 1")}, {"k", InputValue::text("2, 2")}},
                {{"s", "m", "", parse("[1, 1]")}, {"z", "m", "", parse("[0, 0]")}}));
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "The vectors in the plane");
    EXPECT_EQ(figure->caption,
              "Each vector drawn from the origin: u = (1, 0), v = (0, 1), s = (1, 1) (answers drawn "
              "bold). Zero (not drawn): z.");
    EXPECT_EQ(circle_classes(figure->body), (std::vector<std::string>{"talp-d4", "talp-d4", "talp-d3"}));
    // Two drawable input vectors are not enough when the answer is a single number.
    EXPECT_FALSE(tal::points_figure(context({{"u", InputValue::text("1, 0")}, {"v", InputValue::text("0, 1")}},
                                            {{"y", "", "", Value::number(1.0)}})));
}

// The inputs u and v are written as a user enters them, while s is JSON, since it stands for a
// computed output.
struct VectorCase {
    const char* name;
    const char* u;
    const char* v;
    const char* s;  // the answer's vector
};

class VectorNames : public ::testing::TestWithParam<VectorCase> {};

// Every vector's name is drawn, clear of every arrow, the frame and the other texts, wherever the
// tips fall and even when two tips are one.
TEST_P(VectorNames, StandClearOfEverything) {
    const VectorCase& c = GetParam();
    auto figure = tal::points_figure(
        context({{"u", InputValue::text(c.u)}, {"v", InputValue::text(c.v)}}, {{"s", "m", "", parse(c.s)}}));
    ASSERT_TRUE(figure);
    const tal::FigureDrawing d = tal::read_drawing(figure->body);
    // Counted so that the checks in the loop cannot pass merely because a name was left out of the
    // drawing.
    size_t names = 0;
    for (size_t i = 0; i < d.texts.size(); ++i) {
        const tal::DrawnText& t = d.texts[i];
        // Each comparison adds 0 or 1, and the prefixes exclude one another, so a text counts once
        // at most. The opening bracket keeps other texts that merely begin with the same letter
        // out of the count.
        names += t.text.starts_with("u (") || t.text.starts_with("v (") || t.text.starts_with("s (");
        for (const tal::DrawnSegment& line : d.strokes)
            EXPECT_FALSE(tal::text_meets_segment(t, line)) << t.text << " meets a " << line.css_class << " line";
        // Starting at i + 1 compares each pair of texts once and never a text with itself.
        for (size_t j = i + 1; j < d.texts.size(); ++j)
            EXPECT_FALSE(tal::texts_meet(t, d.texts[j])) << t.text << " meets " << d.texts[j].text;
    }
    EXPECT_EQ(names, 3u);
}

// The tips coincide, lie 0.01 apart, or differ hugely in size: beside -4000 the tips at (-5, -3)
// fall almost on the origin. The names become test names, so they must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tips, VectorNames,
                         ::testing::Values(VectorCase{"two_tips_are_one", "10, 0", "10, 0", "[10, 0]"},
                                           VectorCase{"tip_at_the_top", "0, 2", "0.5, 0.5", "[0.6667, 0.3333]"},
                                           VectorCase{"all_negative", "-5, -3", "-0.001, -4000", "[-5, -3]"},
                                           VectorCase{"close_tips", "1, 1", "1.01, 1", "[1, 1.01]"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
