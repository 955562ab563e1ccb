#include <gtest/gtest.h>

#include "tal/figures/drawing.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/bar_chart.hpp"
#include "tal/figures/line_plot.hpp"

namespace {

using tal::BarGroup;
using tal::PlotSeries;

bool has(const std::string& svg, const std::string& part) { return svg.find(part) != std::string::npos; }

void renders(const std::string& body) {
    figfix::Rendered r = figfix::render_svg(tal::svg_document("talr-t-1", "t", "d", 340, body));
    EXPECT_TRUE(r.ok) << r.error;
}

std::string fixed(double x) { return tal::fixed1(x); }

// Whether the value text is drawn once, over the bar spanning [x0, x1] and beyond its end (above
// it, or below it for a hanging bar), inside the frame.
bool value_stands_beyond(const std::string& svg, const std::string& value, double x0, double x1, bool above) {
    const tal::FigureDrawing d = tal::read_drawing(svg);
    const tal::DrawnText* label = nullptr;
    for (const tal::DrawnText& t : d.texts)
        if (t.text == value && t.bounds().x0 >= 96) label = &t;
    if (label == nullptr) return false;
    const tal::DrawnBox b = label->bounds();
    if (!(tal::DrawnBox{96, 44, 504, 278}.holds(b)) || b.x0 < x0 || b.x1 > x1) return false;
    const std::string rect = "<rect class=\"talp-b\" x=\"" + tal::fixed1(x0) + "\" y=\"";
    const size_t at = svg.find(rect);
    if (at == std::string::npos) return false;
    const double top = std::stod(svg.substr(at + rect.size()));
    const size_t h = svg.find("height=\"", at);
    const double bottom = top + std::stod(svg.substr(h + 8));
    return above ? b.y1 < top : b.y0 > bottom;
}

TEST(BarChart, SingleBarLabelsAndEmptyCharts) {
    std::string svg = tal::bar_chart_svg({"only"}, {{"g", {2.0}}}, {}, "x", "y", "note");
    EXPECT_TRUE(has(svg, "<rect class=\"talp-b\" x=\"270.0\" y=\"")) << svg;
    EXPECT_TRUE(has(svg, "width=\"59.0\""));
    EXPECT_TRUE(has(svg, "<text class=\"talp-t\" x=\"300.0\" y=\"298\" text-anchor=\"middle\">only</text>"));
    EXPECT_TRUE(value_stands_beyond(svg, "2", 270, 329, true)) << svg;
    EXPECT_FALSE(has(svg, "talp-lt"));
    renders(svg);
    EXPECT_EQ(tal::bar_chart_svg({}, {{"g", {1.0}}}, {}, "", "", ""), "");
    EXPECT_EQ(tal::bar_chart_svg({"a"}, {}, {}, "", "", ""), "");
    EXPECT_EQ(tal::bar_chart_svg({"a"}, {{"g", {std::nullopt}}}, {}, "", "", ""), "");
}

double bar_y(double v, double low, double high, bool log) {
    double t = log ? (std::log10(v) - std::log10(low)) / (std::log10(high) - std::log10(low))
                   : (v - low) / (high - low);
    return 278 - 234 * t;
}

TEST(BarChart, LinearAndLogarithmicScales) {
    std::string log_svg = tal::bar_chart_svg({"a", "b"}, {{"g", {5.0, 60000.0}}}, {}, "", "", "");
    EXPECT_TRUE(has(log_svg, "y=\"" + fixed(bar_y(60000, 5 / 1.3, 78000, true)) + "\"")) << log_svg;
    EXPECT_TRUE(has(log_svg, "y=\"" + fixed(bar_y(5, 5 / 1.3, 78000, true)) + "\""));
    // A linear scale from below zero, its top leaving room above the longest bar for its value.
    std::string linear = tal::bar_chart_svg({"a", "b"}, {{"g", {5.0, 40000.0}}}, {}, "", "", "");
    EXPECT_TRUE(value_stands_beyond(linear, "4e+04", 372, 431, true)) << linear;
    EXPECT_TRUE(value_stands_beyond(linear, "5", 168, 227, true)) << linear;
    std::string zeros = tal::bar_chart_svg({"a"}, {{"g", {0.0}}}, {}, "", "", "");
    EXPECT_TRUE(has(zeros, "y=\"161.0\" width=\"59.0\" height=\"0.5\"")) << zeros;
    std::string negative = tal::bar_chart_svg({"a", "b"}, {{"g", {-2.0, 2.0}}}, {}, "", "", "");
    // -2 hangs from the zero line, half way down the even scale; its value stands below its lower end.
    const std::string hanging = "<rect class=\"talp-b\" x=\"168.0\" y=\"";
    ASSERT_TRUE(has(negative, hanging)) << negative;
    EXPECT_NEAR(std::stod(negative.substr(negative.find(hanging) + hanging.size())), 161, 1) << negative;
    EXPECT_TRUE(value_stands_beyond(negative, "-2", 168, 227, false)) << negative;
    EXPECT_TRUE(value_stands_beyond(negative, "2", 372, 431, true)) << negative;
    renders(log_svg);
    renders(negative);
}

TEST(BarChart, ManyCategoriesGroupsAndHighlights) {
    std::vector<std::string> categories;
    BarGroup group{"g", {}};
    for (int i = 0; i < 20; ++i) {
        categories.push_back("category" + std::to_string(i));
        group.values.push_back(i + 1.0);
    }
    std::string many = tal::bar_chart_svg(categories, {group}, {}, "", "", "");
    // Names that share their start keep the end that tells them apart.
    EXPECT_TRUE(has(many, ">\u2026ory0</text>"));
    EXPECT_TRUE(has(many, ">\u2026ory2</text>"));
    size_t labels = 0;
    for (size_t at = many.find("y=\"298\""); at != std::string::npos; at = many.find("y=\"298\"", at + 1)) ++labels;
    EXPECT_EQ(labels, 10u);
    EXPECT_FALSE(has(many, "talp-bt"));

    BarGroup a{"first", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}}, b{"second", {1.0, 2.0}},
        c{"third", {3.0, 3.0, 3.0, 3.0, 3.0, 3.0}};
    std::string three = tal::bar_chart_svg({"1", "2", "3", "4", "5", "6"}, {a, b, c}, {}, "", "", "");
    EXPECT_FALSE(has(three, "talp-bt"));
    EXPECT_TRUE(has(three, "class=\"talp-b3\""));
    EXPECT_TRUE(has(three, ">second</text>"));

    std::string marked = tal::single_group_bar_chart({"a", "b", "c"}, {"g", {1.0, 2.0, 3.0}}, 2, "", "", "");
    EXPECT_EQ(marked.find("talp-b\""), marked.rfind("talp-b\""));
    EXPECT_LT(marked.find("talp-b4"), marked.find("talp-b\""));
    renders(three);
}

// A category label too wide for its slot breaks at its blank onto a second line under a chart with
// no x title, whole; under an x title it stays on one line, cut at a word.
TEST(BarChart, AWideCategoryLabelTakesTwoLinesOfWholeWords) {
    const std::vector<std::string> peptides = {"EMALKNPGSD (given)", "VIVYTFWE", "AELKKLLEEA", "NPGDGSPN"};
    BarGroup helix{"helix", {0.5, 0.1, 1.0, 0.0}}, turn{"turn", {0.5, 0.0, 0.0, 1.0}}, sheet{"sheet", {0.1, 0.9, 0.0, 0.0}};
    const std::string two = tal::bar_chart_svg(peptides, {helix, turn, sheet}, {}, "", "fraction", "");
    EXPECT_TRUE(has(two, "y=\"298\" text-anchor=\"middle\">EMALKNPGSD</text>")) << two;
    EXPECT_TRUE(has(two, "y=\"313\" text-anchor=\"middle\">(given)</text>")) << two;
    EXPECT_TRUE(has(two, ">VIVYTFWE</text>"));
    EXPECT_FALSE(has(two, "\u2026"));
    renders(two);
    const std::string titled = tal::bar_chart_svg(peptides, {helix, turn, sheet}, {}, "peptide", "fraction", "");
    EXPECT_FALSE(has(titled, "y=\"313\""));
    EXPECT_TRUE(has(titled, ">EMALKNPGSD\u2026</text>")) << titled;
}

TEST(LinePlot, ThreePointsAndTheirRange) {
    tal::LinePlot plot;
    plot.x_low = 0;
    plot.x_high = 2;
    plot.series = {{"s", {{true, 0, 1}, {true, 1, 2}, {true, 2, 3}}}};
    std::string svg = tal::line_plot_svg(plot);
    double y1 = 278 - 234 * (0.12 / 2.24);
    // The end dots keep their radius and a pixel inside the frame: the x axis reaches a little past 0.
    EXPECT_TRUE(has(svg, "<circle class=\"talp-d\" cx=\"100.0\" cy=\"" + fixed(y1) + "\" r=\"3\"/>")) << svg;
    size_t dots = 0;
    for (size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) ++dots;
    EXPECT_EQ(dots, 3u);
    EXPECT_FALSE(has(svg, "talp-lt"));
    EXPECT_TRUE(has(svg, "<clipPath id=\"CLIPID\">"));
    renders(svg);
}

TEST(LinePlot, LogarithmicYAndEqualXEnds) {
    tal::LinePlot plot;
    plot.x_low = 2;
    plot.x_high = 2;
    plot.series = {{"s", {{true, 2, 1}, {true, 2, 5000}}}};
    std::string svg = tal::line_plot_svg(plot);
    // x 1.776..2.224: the tick 1.8 sits 0.024 / 0.448 of the way across.
    EXPECT_TRUE(has(svg, "x1=\"" + fixed(96 + 408 * (0.024 / 0.448)) + "\"")) << svg;
    // y from 1 / 1.3 to 6500 on a logarithmic axis.
    double y1 = 278 - 234 * (std::log10(1) - std::log10(1 / 1.3)) / (std::log10(6500) - std::log10(1 / 1.3));
    EXPECT_TRUE(has(svg, "cy=\"" + fixed(y1) + "\"")) << svg;
    renders(svg);
}

// A value that is a rounded zero (a steady state at washout computed as 1e-14) leaves the axis
// linear from about 0; values that truly span decades still get a logarithmic one.
TEST(LinePlot, ARoundedZeroKeepsTheAxisLinear) {
    tal::LinePlot plot;
    plot.x_low = 0;
    plot.x_high = 4;
    plot.series = {{"X", {{true, 0, 1.4e-14}, {true, 1, 2}, {true, 2, 5}, {true, 3, 8}, {true, 4, 9}}}};
    std::string svg = tal::line_plot_svg(plot);
    EXPECT_FALSE(has(svg, "e-")) << svg;
    EXPECT_TRUE(has(svg, ">0</text>")) << svg;
    plot.series = {{"X", {{true, 0, 1e-6}, {true, 1, 2}, {true, 2, 5}, {true, 3, 8}, {true, 4, 9}}}};
    EXPECT_TRUE(has(tal::line_plot_svg(plot), ">1e-06</text>"));
}

struct ZigzagCase {
    const char* name;
    std::vector<double> ys;
    size_t marked;
};

class MarkedZigzag : public ::testing::TestWithParam<ZigzagCase> {};

// A series zigzagging across the whole plot leaves no clear place near its points for a long label:
// the value axis then leaves room beyond the marked extreme point, and the label stands there clear
// of every line, whole inside the frame.
TEST_P(MarkedZigzag, TheMarkedPointsLabelStandsClear) {
    const ZigzagCase& c = GetParam();
    tal::LinePlot plot;
    plot.x_low = 0;
    plot.x_high = static_cast<double>(c.ys.size() - 1);
    PlotSeries series{"total", {}};
    for (size_t i = 0; i < c.ys.size(); ++i) series.points.push_back({true, static_cast<double>(i), c.ys[i]});
    plot.series = {series};
    plot.marker = std::pair{static_cast<double>(c.marked), c.ys[c.marked]};
    plot.marker_label = "total = 10 at t = 2";
    const std::string svg = tal::line_plot_svg(plot);
    const tal::FigureDrawing d = tal::read_drawing(svg);
    const auto label = std::find_if(d.texts.begin(), d.texts.end(),
                                    [](const auto& t) { return t.text.starts_with("total"); });
    ASSERT_NE(label, d.texts.end()) << svg;
    EXPECT_TRUE((tal::DrawnBox{96, 44, 504, 278}.holds(label->bounds()))) << svg;
    for (const tal::DrawnSegment& line : d.strokes) EXPECT_FALSE(tal::text_meets_segment(*label, line)) << svg;
    for (const tal::DrawnMark& m : d.marks)
        EXPECT_TRUE((tal::DrawnBox{96, 44, 504, 278}.holds({m.x - m.r, m.y - m.r, m.x + m.r, m.y + m.r}))) << svg;
}

INSTANTIATE_TEST_SUITE_P(Series, MarkedZigzag,
                         ::testing::Values(ZigzagCase{"peak", {10, 5, 10, 5, 10, 5, 10}, 2},
                                           ZigzagCase{"trough", {10, 5, 10, 5, 10, 5, 10}, 3},
                                           ZigzagCase{"negative_peak", {-1, -8, -1, -8, -1, -8, -1, -8, -1}, 4},
                                           ZigzagCase{"one_step", {3, 7}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinePlot, BandsMarkerAndLegend) {
    tal::LinePlot plot;
    plot.x_low = 0;
    plot.x_high = 3;
    plot.bands = {{0, "A"}, {1, "A"}, {2, std::nullopt}, {3, "B"}};
    plot.series = {{"one", {{true, 0, 0}, {true, 3, 1}}}, {"two", {{true, 0, 1}, {true, 3, 0}}}};
    plot.marker = std::pair{3.0, 1.0};
    plot.marker_label = "your value = 1 with a long label";
    std::string svg = tal::line_plot_svg(plot);
    // The axis reaches past 0 and 3 so that the end dots and the marker are drawn whole.
    EXPECT_TRUE(has(svg, "<rect class=\"talp-s\" x=\"100.0\" y=\"44\" width=\"198.0\" height=\"234\"/>")) << svg;
    EXPECT_TRUE(has(svg, "<rect class=\"talp-s2\" x=\"430.0\" y=\"44\" width=\"66.0\" height=\"234\"/>"));
    EXPECT_TRUE(has(svg,
                    "<rect class=\"talp-s\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"/><text "
                    "class=\"talp-lt\" x=\"120\" y=\"254.0\">A</text>"));
    EXPECT_TRUE(has(svg, "y=\"270.0\">B</text>"));
    EXPECT_TRUE(has(svg, ">two</text>"));
    // The marker sits where the first series ends, in the top right corner: every place beside it
    // is crossed by that line or outside the plot, so the label stands away with a leader, clear.
    const tal::FigureDrawing drawn = tal::read_drawing(svg);
    const tal::DrawnText& label = drawn.texts.back();
    EXPECT_EQ(label.text, "your value = 1 with a long label");
    for (const tal::DrawnSegment& s : drawn.strokes) EXPECT_FALSE(tal::text_meets_segment(label, s)) << svg;
    EXPECT_TRUE((tal::DrawnBox{96, 44, 504, 278}.holds(label.bounds())));
    EXPECT_LT(svg.find("talp-s"), svg.find("talp-f"));
    EXPECT_LT(svg.find("<path"), svg.find("talp-m\""));
    renders(svg);
}

TEST(LinePlot, NoPointsMeansNoYAxis) {
    tal::LinePlot plot;
    plot.series = {{"s", {{false, 0, 1}}}};
    std::string svg = tal::line_plot_svg(plot);
    EXPECT_FALSE(has(svg, "clipPath"));
    EXPECT_TRUE(has(svg, "talp-f"));
    renders(svg);
}

TEST(LinePlot, TheBulkSetsTheRangeWhenOneValueIsFarOff) {
    tal::LinePlot plot;
    plot.x_low = 0;
    plot.x_high = 19;
    plot.series.resize(1);
    for (int i = 0; i < 19; ++i) plot.series[0].points.push_back({true, double(i), 10 + i / 18.0});
    plot.series[0].points.push_back({true, 19, 1000});
    std::string svg = tal::line_plot_svg(plot);
    // The tick labels stay within the bulk: no grid line near 1000.
    EXPECT_FALSE(has(svg, ">1000</text>"));
    EXPECT_FALSE(has(svg, "<circle"));  // 20 points: the polyline alone
    renders(svg);
}

}  // namespace
