// The kinetics figures on the bundled model: which answers give a figure, the runs each spends,
// and the marks, legends and captions they show.
#include <gtest/gtest.h>

#include "tal/figures/drawing.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "figs_test_util.hpp"
#include "figure_context.hpp"
#include "figures/kinetics_figures.hpp"
#include "tal/figures/records.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using bio::test::answered;
using bio::test::BuilderCase;
using bio::test::elements_of;
using bio::test::row_name;
using bio::test::solved;
using bio::test::solved_context;
using bio::test::typed;
using tal::json::Value;

class KinBuilders : public ::testing::TestWithParam<BuilderCase> {};
// A row's fields run: name, figure builder, context, whether a figure is expected, the model runs
// expected, then fragments to look for in the caption and in the SVG. The SVG fragments keep their
// angle brackets, as in ">I = 0<", so that a label has to match as a whole element text and not as
// part of a longer one.
TEST_P(KinBuilders, FigureRunsAndTexts) { bio::test::check_builder_case(GetParam()); }

// These inputs are JSON text, just as a caller would type them, and many tests below share them.
const std::pair<std::string, std::string> s4 = {"S", "[1, 2, 4, 8]"};
// The rates lie exactly on v = 10 S / (1 + S): S = 1 gives 5, S = 4 gives 8. A solved fit
// therefore returns Vmax = 10 and Km = 1, and the labels and captions expected below depend on
// those round numbers. Changing one value here changes the expected texts of several rows.
const std::pair<std::string, std::string> v4 = {"v", "[5, 6.6666666667, 8, 8.8888888889]"};

// Ready-made results for rows built with answered, which sets the answer by hand instead of
// computing it. That lets a row pair measurements with results the solver need not give for them,
// such as Km = 0 or S = 0 beside Vmax = 10.
std::vector<std::pair<std::string, Value>> fit(double vmax, double km) {
    return {{"Vmax", Value::number(vmax)}, {"Km", Value::number(km)}};
}

// Rows built with solved take their results from the model; an optional last number is the runs
// already used out of 400. The progress curve needs 101 runs for its points and one for the half
// time, so starting from 299 leaves 101: the figure is still drawn, without the half-time
// sentence. Three starting amounts take 3 x 60 = 180 runs; with 61 left the second curve gets a
// single run and no figure results. The half time is (5 + 2 ln 2) / 1 = 6.386. For the chemostat,
// S = 0.5 / (1 - 0.5) = 1 and X = 0.5 x (10 - 1) = 4.5.
INSTANTIATE_TEST_SUITE_P(
    FiguresKin, KinBuilders,
    ::testing::Values(
        BuilderCase{"mm_fit",
                    bio::michaelis_menten_fit_figure,
                    solved("bio_michaelis_menten_fit", {s4, v4}),
                    true,
                    0,
                    {"Michaelis-Menten fit to 4 measured rates (S = [1, 2, 4, 8])", "Vmax = 10 and Km = 1"},
                    {">Vmax = 10, Km = 1<", ">S = Km = 1<"}},
        BuilderCase{"mm_fit_km_not_positive",
                    bio::michaelis_menten_fit_figure,
                    answered("bio_michaelis_menten_fit", {s4, v4}, fit(10, 0)),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"direct_linear",
                    bio::direct_linear_plot_figure,
                    solved("bio_michaelis_menten_fit", {s4, v4}),
                    true,
                    0,
                    {"Marked: Km = 1, Vmax = 10."},
                    {">lines meet at Km = 1, Vmax = 10<"}},
        BuilderCase{"direct_linear_s_zero",
                    bio::direct_linear_plot_figure,
                    answered("bio_michaelis_menten_fit", {{"S", "[0, 2, 4]"}, {"v", "[1, 2, 3]"}}, fit(10, 1)),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"mm_fit_s_zero_still_drawn",
                    bio::michaelis_menten_fit_figure,
                    answered("bio_michaelis_menten_fit", {{"S", "[0, 2, 4]"}, {"v", "[1, 2, 3]"}}, fit(10, 1)),
                    true,
                    0,
                    {},
                    {}},
        BuilderCase{
            "hill_fit",
            bio::hill_fit_figure,
            solved("bio_hill_fit", {{"S", "[1, 2, 4, 8, 16]"}, {"v", "[0.588235294118, 2, 5, 8, 9.41176470588]"}}),
            true,
            0,
            {},
            {">fit, n = 2<", ">n = 1<", ">S = K = 4<"}},
        BuilderCase{"hill_fit_s_zero",
                    bio::hill_fit_figure,
                    answered("bio_hill_fit", {{"S", "[0, 2]"}, {"v", "[1, 2]"}},
                             {{"Vmax", Value::number(10.0)}, {"K", Value::number(1.0)}, {"n", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"eadie_hofstee",
                    bio::eadie_hofstee_figure,
                    solved("bio_eadie_hofstee", {s4, v4}),
                    true,
                    0,
                    {},
                    {">Vmax = 10<", ">Vmax/Km = 10<", "<circle class=\"talp-d3\""}},
        BuilderCase{"eadie_hofstee_s_zero_listed",
                    bio::eadie_hofstee_figure,
                    answered("bio_eadie_hofstee", {{"S", "[0, 2]"}, {"v", "[1, 2]"}}, fit(10, 2)),
                    true,
                    0,
                    {"plot of S = [0, 2], v = [1, 2]"},
                    {">Vmax/Km = 5<"}},
        BuilderCase{"hanes_woolf",
                    bio::hanes_woolf_figure,
                    solved("bio_hanes_woolf", {s4, v4}),
                    true,
                    0,
                    {},
                    {">Km/Vmax = 0.1<", ">-Km = -1<"}},
        BuilderCase{"lineweaver_burk",
                    bio::lineweaver_burk_figure,
                    solved("bio_lineweaver_burk", {s4, v4}),
                    true,
                    0,
                    {"(r2 = 1)"},
                    {">1/Vmax = 0.1<", ">-1/Km = -1<"}},
        BuilderCase{"lineweaver_burk_without_r2",
                    bio::lineweaver_burk_figure,
                    answered("bio_lineweaver_burk", {s4, v4}, fit(10, 1)),
                    true,
                    0,
                    {"(r2 = nan)"},
                    {}},
        BuilderCase{"hill_plot",
                    bio::hill_plot_figure,
                    solved("bio_hill_plot", {{"S", "[1, 2, 4, 8]"}, {"Y", "[0.0588235294118, 0.2, 0.5, 0.8]"}}),
                    true,
                    0,
                    {},
                    {">S = K = 4<"}},
        BuilderCase{"inhibition",
                    bio::competitive_inhibition_figure,
                    solved("bio_competitive_inhibition_fit",
                           {{"S", "[1, 2, 4, 8, 1, 2, 4, 8]"},
                            {"I", "[0, 0, 0, 0, 2, 2, 2, 2]"},
                            {"v", "[5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273]"}}),
                    true,
                    0,
                    {},
                    {">I = 0<", ">I = 2<", ">Vmax = 10, Km = 1, Ki = 1<"}},
        BuilderCase{"inhibition_reciprocal",
                    bio::inhibition_reciprocal_figure,
                    solved("bio_competitive_inhibition_fit",
                           {{"S", "[1, 2, 4, 8, 1, 2, 4, 8]"},
                            {"I", "[0, 0, 0, 0, 2, 2, 2, 2]"},
                            {"v", "[5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273]"}}),
                    true,
                    0,
                    {},
                    {">common intercept 1/Vmax = 0.1<"}},
        BuilderCase{"inhibition_five_levels",
                    bio::competitive_inhibition_figure,
                    answered("bio_competitive_inhibition_fit",
                             {{"S", "[1, 1, 1, 1, 1]"}, {"I", "[0, 0.5, 1, 2, 3]"}, {"v", "[1, 1, 1, 1, 1]"}},
                             {{"Vmax", Value::number(10.0)}, {"Km", Value::number(1.0)}, {"Ki", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"reciprocal_rate_zero",
                    bio::inhibition_reciprocal_figure,
                    answered("bio_competitive_inhibition_fit", {{"S", "[1, 2]"}, {"I", "[0, 0]"}, {"v", "[0, 1]"}},
                             {{"Vmax", Value::number(10.0)}, {"Km", Value::number(1.0)}, {"Ki", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{
            "progress",
            bio::progress_curve_figure,
            solved("bio_michaelis_menten_progress", {{"S0", "10"}, {"Vmax", "1"}, {"Km", "2"}, {"t", "5"}}),
            true,
            102,
            {"computed by the model at 101 times; half the substrate is converted at t = 6.386 (the model's time "
             "capability). Marked: t = 5, S = 6.016."},
            {">S0 = 10, Vmax = 1, Km = 2<", ">half converted at t = 6.386<"}},
        BuilderCase{
            "progress_half_time_refused",
            bio::progress_curve_figure,
            solved("bio_michaelis_menten_progress", {{"S0", "10"}, {"Vmax", "1"}, {"Km", "2"}, {"t", "5"}}, 299),
            true,
            101,
            {"computed by the model at 101 times. Marked"},
            {}},
        BuilderCase{"progress_starts",
                    bio::progress_curves_range_figure,
                    solved("bio_michaelis_menten_progress", {{"S0", "10"}, {"Vmax", "1"}, {"Km", "2"}, {"t", "5"}}),
                    true,
                    180,
                    {"starting from S0 = 0.4, 4 and 40"},
                    {">S0 = 0.4<", ">S0 = 4<", ">S0 = 40<"}},
        BuilderCase{
            "progress_one_start_only",
            bio::progress_curves_range_figure,
            solved("bio_michaelis_menten_progress", {{"S0", "10"}, {"Vmax", "1"}, {"Km", "2"}, {"t", "5"}}, 400 - 61),
            false,
            61,
            {},
            {}},
        BuilderCase{"chemostat",
                    bio::chemostat_figure,
                    solved("bio_chemostat_steady_state",
                           {{"mu_max", "1"}, {"Ks", "1"}, {"Y", "0.5"}, {"D", "0.5"}, {"S0", "10"}}),
                    true,
                    90,
                    {"Marked: D = 0.5, X = 4.5, S = 1."},
                    {">D = 0.5: X = 4.5, S = 1<", ">biomass X<", ">productivity D X<"}}),
    row_name<BuilderCase>);

// Every label of a linearised plot and of a vertical line stands clear of the lines, the frame and
// the other labels, on whichever side of the middle its point lies.
bool label_clear(const std::string& svg, const std::string& text) {
    // The check works on the drawn geometry read back from the SVG, so it holds for wherever the
    // builder chose to put the label and does not repeat the placement rule.
    const tal::FigureDrawing drawn = tal::read_drawing(svg);
    // The first text equal to the wanted one decides the result; later texts with the same wording
    // still count as obstacles to it.
    for (const tal::DrawnText& t : drawn.texts) {
        if (t.text != text) continue;
        // One stroke touching the label is enough to fail, whatever the stroke belongs to: a
        // curve, an axis or the frame.
        for (const tal::DrawnSegment& s : drawn.strokes)
            if (tal::text_meets_segment(t, s)) return false;
        // Comparing addresses leaves out the label itself, which would otherwise always meet
        // itself. Comparing the wording would also skip a second copy drawn on top of it.
        for (const tal::DrawnText& other : drawn.texts)
            if (&other != &t && tal::texts_meet(t, other)) return false;
        return true;
    }
    // A label that was never drawn counts as not clear, so a missing label fails the test and
    // cannot pass unnoticed.
    return false;
}

TEST(FiguresKin, LinearisedSecondMarkLabelSide) {
    // With x running up to 416 the middle is 208: 200 lies just left of it, 240 to the right, and
    // 416 at the far end, where a label on the outer side would have no room.
    for (double x : {200.0, 240.0, 416.0}) {
        tal::FigureContext context = solved_context("bio_eadie_hofstee", typed({s4, v4}));
        // The points, line and marks are given directly, so the context's own answer does not
        // decide the geometry. Everything sits at y = 0, which puts both marks and the measured
        // point on one level, where their labels compete for the same space.
        tal::FigureRecord record = bio::linearised_plot_figure(context, "T", {{416, 0}}, 0, 0, "x", "y", "",
                                                               {{0, 0, "first"}, {x, 0, "second"}}, "");
        auto labels = elements_of(record.svg, "text", "talp-mt");
        // Both mark labels must exist before their placement is judged; the assertion ends the
        // test at the first x where one is missing.
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_TRUE(label_clear(record.svg, "first")) << x;
        EXPECT_TRUE(label_clear(record.svg, "second")) << x;
    }
}

TEST(FiguresKin, VerticalLineLabelSide) {
    // 208 is the exact middle of the range and 208.5 is just past it, so the two sit on either
    // side of a switch at the middle; 0 and 416 put the line on the frame's own edges.
    for (double x : {208.0, 208.5, 0.0, 416.0}) {
        // A new frame for every x keeps the earlier lines and labels out of the body, since
        // draw_vertical_line adds to the plot it is given.
        bio::figs::Plot plot = bio::figs::plot_frame({0, 416}, {0, 1}, false, false, false, false, "", "", "");
        bio::draw_vertical_line(plot, "here", x);
        auto label = elements_of(plot.body, "text", "talp-lt");
        ASSERT_EQ(label.size(), 1u);
        EXPECT_TRUE(label_clear(plot.body, "here")) << x;
    }
    // A line at x = 2 lies outside the range 0 to 1 and must leave no path at all, neither clamped
    // to the edge nor drawn beyond the frame.
    bio::figs::Plot plot = bio::figs::plot_frame({0, 1}, {0, 1}, false, false, false, false, "", "", "");
    bio::draw_vertical_line(plot, "beyond", 2);
    EXPECT_TRUE(elements_of(plot.body, "path").empty());
}

TEST(FiguresKin, HillPlotHasOneMark) {
    // The results are set by hand because Y contains 0 and 1, for which log(Y / (1 - Y)) is not
    // finite. Only 0.2 and 0.8 can be plotted.
    tal::FigureContext context = bio::test::answered_context("bio_hill_plot",
                                                             typed({{"S", "[1, 2, 4, 8]"}, {"Y", "[0, 0.2, 1, 0.8]"}}),
                                                             {{"n", Value::number(2.0)}, {"K", Value::number(4.0)}});
    bio::Figure figure = bio::hill_plot_figure(context);
    ASSERT_TRUE(figure);
    // The second mark of a linearised plot shows up as a talp-d3 circle, as in the eadie_hofstee
    // row; the Hill plot marks K alone, so none may appear.
    EXPECT_TRUE(elements_of(figure->svg, "circle", "talp-d3").empty());
    EXPECT_EQ(elements_of(figure->svg, "circle", "talp-d2").size(), 2u);  // Y = 0 and Y = 1 are dropped
}

// The measurements' lines cycle through three colours: the fourth takes the first again.
TEST(FiguresKin, DirectLinearClassesCycle) {
    tal::FigureContext context = solved_context("bio_michaelis_menten_fit", typed({s4, v4}));
    bio::Figure figure = bio::direct_linear_plot_figure(context);
    ASSERT_TRUE(figure);
    std::vector<std::string> lines;
    // The class prefix picks out the coloured curves among all paths, and talp-c4 is left out
    // because it is not part of the three-colour cycle under test. The order of the paths in the
    // SVG is the order of the measurements.
    for (const auto& p : elements_of(figure->svg, "path"))
        if (p.at("class").starts_with("talp-c") && p.at("class") != "talp-c4") lines.push_back(p.at("class"));
    EXPECT_EQ(lines, (std::vector<std::string>{"talp-c", "talp-c2", "talp-c3", "talp-c"}));
    std::vector<std::string> dots;
    for (const auto& d : elements_of(figure->svg, "circle"))
        if (d.at("class").starts_with("talp-d")) dots.push_back(d.at("class"));
    // Each of the four measurements has two dots in the colour of its line, drawn next to each
    // other, so the classes come in pairs and the fourth pair returns to the first colour.
    EXPECT_EQ(dots, (std::vector<std::string>{"talp-d", "talp-d", "talp-d2", "talp-d2", "talp-d3", "talp-d3",
                                              "talp-d", "talp-d"}));
}

// True when each segment's ends lie strictly on opposite sides of the other's line. For
// (0,0)-(2,2) and (0,2)-(2,0) both products are -16, so they cross. The strict comparison means
// that segments which merely touch at an end, or lie along one line, do not count; a leader may
// thus begin on the curve its mark sits on.
bool segments_cross(const tal::DrawnSegment& a, const tal::DrawnSegment& b) {
    // The cross product of q - p and r - p: its sign tells on which side of the line through p and
    // q the point r lies, and zero means on the line.
    const auto side = [](tal::DrawnPoint p, tal::DrawnPoint q, tal::DrawnPoint r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    return side(b.a, b.b, a.a) * side(b.a, b.b, a.b) < 0 && side(a.a, a.b, b.a) * side(a.a, a.b, b.b) < 0;
}

// The progress curve's mark sits on the substrate curve: that curve has the mark's colour, and a
// leader from the mark to its label crosses neither curve nor any other line.
TEST(FiguresKin, ProgressMarkTakesItsCurvesColourAndItsLeaderCrossesNoLine) {
    tal::FigureContext context = solved_context(
        "bio_michaelis_menten_progress", typed({{"S0", "10"}, {"Vmax", "1"}, {"Km", "2"}, {"t", "5"}}));
    bio::Figure figure = bio::progress_curve_figure(context);
    ASSERT_TRUE(figure);
    const auto ring = elements_of(figure->svg, "circle", "talp-m");
    // The mark's position is read from this ring, so there must be exactly one before its
    // attributes are used.
    ASSERT_EQ(ring.size(), 1u);
    const tal::DrawnPoint mark{std::stod(ring[0].at("cx")), std::stod(ring[0].at("cy"))};
    const tal::FigureDrawing drawn = tal::read_drawing(figure->svg);
    // The marker's colour is the second series colour: the substrate's curve passes through the mark.
    double nearest = 1e9;
    // Finds the shortest distance from the mark to the curve. Starting from 1e9 makes the check
    // below fail when no stroke has the class talp-c2.
    for (const tal::DrawnSegment& s : drawn.strokes) {
        if (s.css_class != "talp-c2") continue;
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len2 = dx * dx + dy * dy;
        // The fraction along the segment of the point closest to the mark, clamped to 0..1 so that
        // it stays between the ends. For a segment (0,0)-(10,0) and a mark at (4,3), t = 40 / 100
        // = 0.4 and the distance is 3. A segment of zero length would divide by zero, so its start
        // point is used.
        const double t = len2 > 0 ? std::clamp(((mark.x - s.a.x) * dx + (mark.y - s.a.y) * dy) / len2, 0.0, 1.0) : 0;
        nearest = std::min(nearest, std::hypot(s.a.x + t * dx - mark.x, s.a.y + t * dy - mark.y));
    }
    // The curve is drawn as straight pieces between computed times, so the mark may lie slightly
    // off it; 1.5 drawing units allow for that.
    EXPECT_LT(nearest, 1.5) << figure->svg;
    for (const tal::DrawnSegment& leader : drawn.strokes) {
        // A leader is recognised by its second class, hence the space before talp-hk, and by
        // starting within 8 units of the mark, which sets aside leaders belonging to other labels.
        if (!leader.css_class.ends_with(" talp-hk") || std::hypot(leader.a.x - mark.x, leader.a.y - mark.y) > 8) continue;
        for (const tal::DrawnSegment& s : drawn.strokes)
            EXPECT_FALSE(&s != &leader && segments_cross(leader, s))
                << "the leader crosses a " << s.css_class << " line\n" << figure->svg;
    }
}

// A one-letter value axis title stands upright: turned a quarter, "v" reads as ">".
TEST(FiguresKin, OneLetterAxisTitleStandsUpright) {
    tal::FigureContext context = solved_context("bio_eadie_hofstee", typed({s4, v4}));
    bio::Figure figure = bio::eadie_hofstee_figure(context);
    ASSERT_TRUE(figure);
    bool found = false;
    // Other texts share the class talp-l, so the title is picked by its wording, and the flag
    // makes the test fail if no such title was drawn.
    for (const auto& t : elements_of(figure->svg, "text", "talp-l")) {
        if (t.text != "v") continue;
        found = true;
        EXPECT_FALSE(t.attrs.contains("transform")) << figure->svg;
    }
    EXPECT_TRUE(found) << figure->svg;
}

TEST(FiguresKin, ProgressPointsSkipRefusedRuns) {
    // 400 - 57 runs are already used, which leaves 57 for the 60 times asked for below.
    tal::FigureContext context = solved_context(
        "bio_michaelis_menten_progress", typed({{"S0", "10"}, {"Vmax", "1"}, {"Km", "2"}, {"t", "5"}}), 400 - 57);
    std::vector<double> times = tal::sweep_values(60, false, 0, 30);
    std::vector<bio::figs::Point> points = bio::substrate_fraction_points(context, 10, times);
    // The last three runs are refused and their times are left out, with no placeholder in the
    // result and without discarding the 57 points already found.
    EXPECT_EQ(points.size(), 57u);
    // The first time is 0, where nothing has been converted yet, so the fraction of the starting
    // 10 is exactly 1.
    EXPECT_EQ(points.front().second, 1.0);
    // The time is shown to four significant digits, 6.38629 becoming 6.386, and the leading
    // semicolon lets the text be appended to a sentence already begun in the caption.
    EXPECT_EQ(bio::half_time_caption(6.38629),
              "; half the substrate is converted at t = 6.386 (the model's time capability)");
}

}  // namespace
