// Complex answers in the plane, with the tracks of the roots while one input is varied, on a stub
// capability that answers the roots of z^2 + k z + 1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures_stub_model.hpp"
#include "tal/figures/complex_roots.hpp"
#include "tal/figures/sweep.hpp"

namespace {

using figfix::has;
using tal::Complex;
using tal::InputValue;
using tal::OutputRow;
using tal::json::Value;

// An output counts as complex when its value is an object with "re" and "im"; a plain number does
// not, as a later test shows.
Value complex_value(double re, double im) {
    return Value::object({{"re", Value::number(re)}, {"im", Value::number(im)}});
}

// The roots of z^2 + k z + 1; the second is left out above k = 1.5 to leave gaps in its track.
std::vector<OutputRow> roots(const tal::TypedInputs& in) {
    // The input is entered as the text "1" but arrives here already converted to a double.
    double k = std::get<double>(in.at("k").value);
    double d = k * k - 4;
    // A negative d gives a conjugate pair, otherwise the roots are real and lie "spread" to either
    // side of re. For k = 1, d is -3, re is -0.5 and im is sqrt(3) / 2 = 0.866, the numbers
    // expected in the captions.
    double re = -k / 2, im = d < 0 ? std::sqrt(-d) / 2 : 0;
    double spread = d < 0 ? 0 : std::sqrt(d) / 2;
    std::vector<OutputRow> rows = {{"z1", complex_value(re + spread, im)}};
    // A string in place of the object cannot be read as a point, yet the evaluation itself
    // succeeds, so z1 keeps its point at the same k.
    rows.push_back({"z2", k > 1.5 ? Value::string("none") : complex_value(re - spread, -im)});
    return rows;
}

// Collects what follows each occurrence of "open" up to the next quote. The search text must
// therefore end with the opening quote of the attribute wanted, as in <path class=" for the
// classes of all paths.
std::vector<std::string> attribute_values(const std::string& svg, const std::string& open) {
    std::vector<std::string> values;
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        size_t start = at + open.size();
        values.push_back(svg.substr(start, svg.find('"', start) - start));
    }
    return values;
}

// Each point is written as x,y with a single comma, so the commas count the points, whichever path
// commands stand between them.
size_t path_points(const std::string& d) { return static_cast<size_t>(std::count(d.begin(), d.end(), ',')); }

// Draws the figure for k = 1 with a chosen limit. The budget is local to draw(), so its count is
// copied to "used", where the test can read it even if no figure came back.
struct ComplexRoots : ::testing::Test {
    tal::Model model = figfix::stub_model();
    uint64_t used = 0;
    void SetUp() override {
        figfix::t_demo = {};
        figfix::t_demo.rows = roots;
    }
    std::optional<tal::DrawnFigure> draw(uint64_t limit, bool with_candidate = true) {
        tal::EngineFigureContext context = figfix::stub_context(model, {{"k", InputValue::text("1")}});
        // An empty list means that there is nothing to vary: the roots are then drawn without
        // tracks.
        std::vector<tal::SweepCandidate> ranked;
        if (with_candidate) ranked = tal::collect_candidates(context.inputs, context.input_specs, 400);
        tal::FigureBudget budget = figfix::stub_budget(model, limit);
        auto figure = tal::complex_roots_figure(context, budget, ranked);
        used = budget.used;
        return figure;
    }
};

TEST(ComplexSweep, PointsForTheEvaluationsLeft) {
    struct Case {
        uint64_t left;
        size_t points;
    };
    // The count stays between 2 and 31 here: nothing left still asks for 2 points, and 200 left
    // for 31. Small budgets may be used up entirely (5 gives 5), while 20 and 33 both give 9.
    for (Case c : {Case{20, 9}, Case{100, 30}, Case{200, 31}, Case{2, 2}, Case{0, 2}, Case{5, 5}, Case{33, 9}})
        EXPECT_EQ(tal::complex_sweep_points(c.left), c.points) << c.left;
}

TEST_F(ComplexRoots, TracksWithGapsTitleAndCaption) {
    auto figure = draw(100);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "The roots in the complex plane as k varies");
    EXPECT_EQ(figure->caption,
              "Your inputs give z1 = -0.5 + 0.866i, z2 = -0.5 - 0.866i. The lines trace each root as k "
              "runs from 0.25 to 1.75 (the other inputs as entered).");
    std::vector<std::string> paths = attribute_values(figure->body, "<path class=\"");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "talp-c");
    EXPECT_EQ(paths[1], "talp-c2");
    std::vector<std::string> d = attribute_values(figure->body, "\" d=\"");
    ASSERT_EQ(d.size(), 2u);
    // The first root can be read at every k, so its track has one point for each evaluation spent.
    EXPECT_EQ(path_points(d[0]), used);
    EXPECT_LT(path_points(d[1]), used);  // the second root is not read above k = 1.5
    // The sweep runs from 0.25 to 1.75 and z2 is missing only above 1.5, so most of its track must
    // remain.
    EXPECT_GT(path_points(d[1]), 2u);
    EXPECT_TRUE(has(figure->body, ">z2 = -0.5 - 0.866i</text>"));
    // Both roots have modulus 1 here, since they are conjugate and their product is 1. Lying on
    // the unit circle is thus not what makes the figure draw it.
    EXPECT_FALSE(has(figure->body, "stroke-dasharray"));
    std::string svg = tal::svg_document("talr-t-1", figure->title, figure->caption, 340, figure->body);
    figfix::Rendered r = figfix::render_svg(svg);
    EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(ComplexRoots, BudgetCutsTheSweepNotTheDots) {
    struct Case {
        uint64_t limit;
        size_t evaluations;
    };
    // The limits and counts repeat those of the table for complex_sweep_points, which ties the
    // evaluations really spent to the planned number of points.
    for (Case c : {Case{2, 2}, Case{20, 9}, Case{100, 30}, Case{200, 31}}) {
        auto figure = draw(c.limit);
        ASSERT_TRUE(figure) << c.limit;
        EXPECT_LE(used, c.limit);
        // Adding 1 to "used" avoids subtracting from an unsigned count. Together the two bounds
        // accept one evaluation more or less than planned.
        EXPECT_GE(used + 1, c.evaluations) << c.limit;  // the user's value may join the sweep values
        EXPECT_LE(used, c.evaluations + 1) << c.limit;
    }
    auto without = draw(400, false);
    ASSERT_TRUE(without);
    // Without a candidate no evaluation is spent although 400 are allowed; the dots come from the
    // answer already at hand.
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(without->title, "The roots in the complex plane");
    EXPECT_EQ(without->caption, "Your inputs give z1 = -0.5 + 0.866i, z2 = -0.5 - 0.866i.");
    EXPECT_FALSE(has(without->body, "<path"));
}

TEST_F(ComplexRoots, FirstFourOutputsAndTheUnitCircle) {
    figfix::t_demo.rows = [](const tal::TypedInputs&) {
        std::vector<OutputRow> rows;
        for (int i = 1; i <= 5; ++i) rows.push_back({"r" + std::to_string(i), complex_value(0.1 * i, 0.05)});
        // A plain number next to complex outputs gets no dot. Five complex outputs and this one go
        // in, and four dots are drawn.
        rows.push_back({"radius", Value::number(0.5)});
        return rows;
    };
    auto figure = draw(50);
    ASSERT_TRUE(figure);
    EXPECT_EQ(attribute_values(figure->body, "<circle class=\"talp-m talp-hk\" cx=\"").size(), 4u);
    EXPECT_TRUE(has(figure->body, "stroke-dasharray=\"5 4\""));
    std::string ending = " Dashed: the unit circle.";
    EXPECT_EQ(figure->caption.substr(figure->caption.size() - ending.size()), ending);
    // The fifth output is left out of the caption as well, so the text names only what the plane
    // shows.
    EXPECT_FALSE(has(figure->caption, "r5"));
    figfix::t_demo.rows = [](const tal::TypedInputs&) {
        // Neither a real number nor a text is a complex value, so there is no figure, and this is
        // settled before the sweep spends anything.
        return std::vector<OutputRow>{{"z", Value::number(1.0)}, {"w", Value::string("x")}};
    };
    EXPECT_FALSE(draw(50));
    EXPECT_EQ(used, 0u);
}

TEST(ComplexPlane, UnitCircleTracksAndMarkers) {
    // There are four line classes, so a fifth track is needed to see them start again at talp-c.
    std::vector<tal::ComplexTrack> tracks(5, tal::ComplexTrack{Complex{0.1, 0.1}, Complex{0.2, 0.1}});
    std::vector<tal::ComplexMarker> markers = {{"a", Complex{0.1, 0.1}}, {"b", Complex{0.1, 0.1}}};
    std::string svg = tal::complex_plane_svg(tracks, markers, true, "summary");
    EXPECT_EQ(attribute_values(svg, "<path class=\""),
              (std::vector<std::string>{"talp-c", "talp-c2", "talp-c3", "talp-c4", "talp-c"}));
    // The circle spans −1 to 1 with one scale both ways: its radius fits the axes.
    auto [x, y] = tal::plane_axes({0.0, -1.0, 1.0, 0.1, 0.2}, {0.0, -1.0, 1.0, 0.1});
    // The axes are rebuilt from the same extremes as in the drawing, with -1 and 1 for the circle.
    // The distance from 0 to 1 on an axis is then the circle's radius in pixels, and it must agree
    // on both axes or the circle would not fit them.
    double r = std::fabs(tal::axis_position(x, 1) - tal::axis_position(x, 0));
    EXPECT_NEAR(r, std::fabs(tal::axis_position(y, 1) - tal::axis_position(y, 0)), 0.05);
    EXPECT_LE(x.low, -1.0);
    EXPECT_GE(y.high, 1.0);
    EXPECT_TRUE(has(svg, "r=\"" + tal::fixed1(r) + "\"/>"));
    // Two markers on one point: the dots coincide, the second label stands 16 lower.
    std::vector<std::string> cy = attribute_values(svg, "<circle class=\"talp-m talp-hk\" cx=\"");
    ASSERT_EQ(cy.size(), 2u);
    EXPECT_EQ(cy[0], cy[1]);
    std::vector<std::string> label_y = attribute_values(svg, "<text class=\"talp-mt\" x=\"");
    std::vector<std::string> ys;
    for (const std::string& open : {std::string(">a = 0.1 + 0.1i<"), std::string(">b = 0.1 + 0.1i<")}) {
        // Finds the label by its text, then searches backwards for the nearest y=", which belongs
        // to the same text element; the 3 below skips those three characters.
        size_t at = svg.rfind("y=\"", svg.find(open));
        ys.push_back(svg.substr(at + 3, svg.find('"', at + 3) - at - 3));
    }
    EXPECT_DOUBLE_EQ(std::stod(ys[1]) - std::stod(ys[0]), 16.0);
    EXPECT_TRUE(has(svg, "<clipPath id=\"CLIPID\">"));
    // The body is wrapped into a complete document first, because a renderer cannot take the
    // fragment alone.
    figfix::Rendered rendered = figfix::render_svg(tal::svg_document("talr-t-1", "t", "c", 340, svg));
    EXPECT_TRUE(rendered.ok) << rendered.error;
}

}  // namespace
