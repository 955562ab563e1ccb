// Marks of the worked examples' figures that once read wrong: an arrow's head in another colour than
// its shaft or apart from it (flux balance), a dot touching the frame and a value written across a bar
// (the exact Hardy-Weinberg test), a legend label nearer another swatch than its own (the
// Hardy-Weinberg test), and grid lines running through a legend's box.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "figure_corpus.hpp"
#include "tal/figures/text_measure.hpp"

namespace {

using namespace talvio;
using namespace talvio::figure_corpus;

// Finds marks in the SVG text of the figures with regular expressions and checks their geometry as
// numbers, in the document's own units, without rendering anything. Each test takes its figures
// from every_figure, either all of them or those of one capability, and the pointers handed out
// here point into that shared list. The patterns spell out class names and attribute order, so
// markup written another way is not matched rather than reported. The counts of arrows, dots,
// labels and legend boxes are there to fail when a pattern no longer finds its marks.
std::vector<const LabelledFigure*> figures_of(const std::string& capability) {
    std::vector<const LabelledFigure*> out;
    for (const LabelledFigure& f : every_figure())
        if (f.label == capability) out.push_back(&f);
    return out;
}

// Letters and separators are skipped and a minus belongs to its number, so "M10,20 A5,5 0 0 1
// 30,40" gives nine numbers, arc flags included. Callers that want the end point take the last
// two.
std::vector<double> numbers_of(const std::string& text) {
    static const std::regex number("-?[0-9]+(\\.[0-9]+)?");
    std::vector<double> out;
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
        out.push_back(std::strtod(it->str().c_str(), nullptr));
    return out;
}

TEST(FigureMarks, FluxArrowHeadsTakeTheirShaftsColourAndMeetTheirShafts) {
    const auto figures = figures_of("bio_flux_balance_analysis");
    ASSERT_FALSE(figures.empty());
    // A shaft (line or arc) followed by its head: the head's class and the shaft's last point.
    static const std::regex arrow(
        "<path class=\"(talp-[a-z0-9]+)\"(?: fill=\"none\")? d=\"([^\"]*)\"/><path class=\"(talp-[a-z0-9]+)\" "
        "d=\"M([-0-9.]+),([-0-9.]+) L([-0-9.]+),([-0-9.]+) L([-0-9.]+),([-0-9.]+) Z\"/>");
    size_t arrows = 0;
    for (const LabelledFigure* f : figures) {
        const std::string& svg = f->entry.svg;
        for (std::sregex_iterator it(svg.begin(), svg.end(), arrow), end; it != end; ++it) {
            const std::smatch& m = *it;
            ++arrows;
            const std::string shaft = m[1].str(), head = m[3].str();
            // The expected head depends on the shaft's class: talp-c takes a talp-d head, and any
            // other shaft must have talp-kd.
            EXPECT_EQ(head, shaft == "talp-c" ? "talp-d" : "talp-kd") << m[0].str();
            const std::vector<double> shaft_points = numbers_of(m[2].str());
            ASSERT_GE(shaft_points.size(), 2u);
            // The last two numbers are the end point for a line and an arc alike, whatever stands
            // before them.
            const double end_x = shaft_points[shaft_points.size() - 2], end_y = shaft_points.back();
            // The head's path starts at one corner and the two L points are the ends of its base,
            // so their midpoint is where the shaft should arrive. Base corners at (10,4) and
            // (10,8) give (10,6).
            const double base_x = (std::stod(m[6].str()) + std::stod(m[8].str())) / 2;
            const double base_y = (std::stod(m[7].str()) + std::stod(m[9].str())) / 2;
            EXPECT_LE(std::hypot(end_x - base_x, end_y - base_y), 0.2) << "a head apart from its shaft: " << m[0].str();
        }
    }
    // Without a minimum the test would pass on a drawing in which the pattern matched no arrow at
    // all.
    EXPECT_GE(arrows, 3u);
}

struct Rect {
    double x0, y0, x1, y1;
};

// The pattern is set inside a group of its own, so an alternation such as "talp-b|talp-b4" stays
// within the quotes and must match the whole class. It must not contain a capturing group, as that
// would move the attributes away from group 2. A rectangle lacking one of its four numbers is left
// out.
std::vector<Rect> rects_of_class(const std::string& svg, const std::string& pattern) {
    const std::regex rect("<rect class=\"(" + pattern + ")\"([^>]*)/>");
    std::vector<Rect> out;
    for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
        const std::string a = (*it)[2].str();
        auto x = attribute(a, "x"), y = attribute(a, "y"), w = attribute(a, "width"), h = attribute(a, "height");
        if (x && y && w && h) out.push_back({*x, *y, *x + *w, *y + *h});
    }
    return out;
}

TEST(FigureMarks, ExactTestDotsStandClearOfTheFrameAndItsLabelOffTheBars) {
    const auto figures = figures_of("bio_hardy_weinberg_exact_test");
    ASSERT_FALSE(figures.empty());
    const std::string& svg = figures.front()->entry.svg;
    static const std::regex dot("<circle class=\"talp-d2\" cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\" r=\"([0-9.]+)\"/>");
    size_t dots = 0;
    for (std::sregex_iterator it(svg.begin(), svg.end(), dot), end; it != end; ++it) {
        ++dots;
        // cy - r is the dot's highest point, since y grows downward. With the frame's top at 44, a
        // dot at cy 52 with radius 4 reaches 48 and passes; with radius 8 it reaches 44 and fails.
        const double cy = std::stod((*it)[2].str()), r = std::stod((*it)[3].str());
        EXPECT_GE(cy - r, 44 + 1) << "a dot touches the frame's top: " << it->str();
    }
    EXPECT_GE(dots, 2u);
    // The marked value's label ("2: 0.6857") stands off every bar.
    std::vector<TextAt> texts;
    // Just the list of texts is wanted here; the rewritten document is dropped.
    with_text_ids(svg, texts);
    const std::vector<Rect> bars = rects_of_class(svg, "talp-b|talp-b4");
    ASSERT_FALSE(bars.empty());
    size_t labels = 0;
    for (const TextAt& t : texts) {
        const double x = attribute(t.attributes, "x").value_or(0), y = attribute(t.attributes, "y").value_or(0);
        // The header above the plot is no marked value.
        if (t.content.find(": ") == std::string::npos || text_attribute(t.attributes, "class") != "talp-mt" || y <= 40)
            continue;
        ++labels;
        // The width is an estimate of 9.03 units per byte of text: "2: 0.6857" has nine, so it
        // counts as 81.27 wide.
        const double width = 9.03 * double(t.content.size());
        const std::string anchor = text_attribute(t.attributes, "text-anchor").value_or("start");
        // The anchor says which point of the text x marks. A middle-anchored label of width 81.27
        // at x = 100 runs from about 59.4 to 140.6.
        const double x0 = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
        // y is the baseline, so the box reaches 11 units up for the digits and 3 down.
        const Rect label{x0, y - 11, x0 + width, y + 3};
        // The comparisons are strict, so a label that just touches a bar's edge does not count as
        // written across it.
        for (const Rect& b : bars)
            EXPECT_FALSE(label.x0 < b.x1 && b.x0 < label.x1 && label.y0 < b.y1 && b.y0 < label.y1)
                << "\"" << t.content << "\" is written across a bar";
    }
    EXPECT_EQ(labels, 1u);
}

TEST(FigureMarks, EachLegendLabelStandsNearerItsOwnSwatch) {
    for (const LabelledFigure& f : every_figure()) {
        const std::string& svg = f.entry.svg;
        // A legend row at the top (the engine's and the model's): a swatch then its label.
        static const std::regex item("<rect class=\"(talp-[a-z0-9]+)\" x=\"([-0-9.]+)\" y=\"28\" width=\"12\" "
                                     "height=\"10\"/><text class=\"talp-lt\" x=\"([-0-9.]+)\" y=\"3[78]\">([^<]*)</text>");
        // The two lists run in parallel: entry i of each comes from the same match, which is how a
        // label knows its own swatch.
        std::vector<std::pair<double, double>> swatches;  // x0, x1
        std::vector<std::pair<double, std::string>> labels;
        for (std::sregex_iterator it(svg.begin(), svg.end(), item), end; it != end; ++it) {
            const double x = std::stod((*it)[2].str());
            // 12 is the swatch width that the pattern demands.
            swatches.emplace_back(x, x + 12);
            labels.emplace_back(std::stod((*it)[3].str()), (*it)[4].str());
        }
        for (size_t i = 0; i < labels.size(); ++i) {
            // The distance from the right edge of the label's own swatch to the start of its text.
            const double own = labels[i].first - swatches[i].second;
            const double right_end = labels[i].first + tal::figure_text_width(labels[i].second, 13);
            for (size_t k = 0; k < swatches.size(); ++k) {
                if (k == i) continue;
                // A swatch beyond the text is measured from the text's end, any other from the
                // text's start. With swatches at 100 to 112 and from 172, and a label from 117 to
                // 160, the own distance is 5 and the gap 12. A swatch that begins under the text
                // gives a negative gap and so fails.
                const double gap = swatches[k].first >= right_end ? swatches[k].first - right_end
                                                                  : labels[i].first - swatches[k].second;
                EXPECT_LT(own, gap) << f.label << "#" << f.entry.slug << ": \"" << labels[i].second
                                    << "\" stands nearer another swatch";
            }
        }
    }
}

TEST(FigureMarks, NoGridLineCrossesALegendBox) {
    size_t boxes = 0;
    for (const LabelledFigure& f : every_figure()) {
        const std::string& svg = f.entry.svg;
        const std::vector<Rect> legends = rects_of_class(svg, "talp-ka");
        static const std::regex legend_rect("<rect class=\"talp-ka\"[^>]*data-legend=\"1\"/>");
        // Figures without a rectangle marked data-legend="1" are skipped; the class alone does not
        // make a rectangle a legend box.
        if (!std::regex_search(svg, legend_rect)) continue;
        static const std::regex grid("<line class=\"talp-g\" x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"([-0-9.]+)\" "
                                     "y2=\"([-0-9.]+)\"/>");
        for (std::sregex_iterator r(svg.begin(), svg.end(), legend_rect), end; r != end; ++r) {
            ++boxes;
            const std::string a = r->str();
            const double x = attribute(a, "x").value_or(0), y = attribute(a, "y").value_or(0);
            const Rect box{x, y, x + attribute(a, "width").value_or(0), y + attribute(a, "height").value_or(0)};
            // The default-constructed end iterator serves for both patterns, as it is not tied to
            // a text or an expression.
            for (std::sregex_iterator g(svg.begin(), svg.end(), grid); g != end; ++g) {
                const double x1 = std::stod((*g)[1].str()), y1 = std::stod((*g)[2].str());
                const double x2 = std::stod((*g)[3].str()), y2 = std::stod((*g)[4].str());
                // Grid lines are horizontal or vertical: one inside the box's inner part crosses it.
                const bool crosses = std::max(std::min(x1, x2), box.x0 + 1) < std::min(std::max(x1, x2), box.x1 - 1) &&
                                     std::max(std::min(y1, y2), box.y0 + 1) <= std::min(std::max(y1, y2), box.y1 - 1);
                EXPECT_FALSE(crosses) << f.label << "#" << f.entry.slug << ": " << g->str();
            }
        }
    }
    // At least one legend box must have been seen, or the loops above would have compared nothing.
    EXPECT_GT(boxes, 0u);
}

}  // namespace
