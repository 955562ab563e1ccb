// Figures drawn from the answer alone: the heat map, the matrix figure, component bars and values
// side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/answer_figures.hpp"
#include "tal/figures/heat_map.hpp"
#include "tal/figures/text_figures.hpp"

namespace {

using tal::AnswerOutput;
using tal::json::Value;

bool has(const std::string& svg, const std::string& part) { return svg.find(part) != std::string::npos; }

// Counts each place where the part starts, overlapping matches included, as the search resumes one
// character after the last hit.
size_t count(const std::string& svg, const std::string& part) {
    size_t n = 0;
    for (size_t at = svg.find(part); at != std::string::npos; at = svg.find(part, at + 1)) ++n;
    return n;
}

// The drawers return a fragment of SVG, not a document, so it is wrapped in one before rendering.
// A failure is recorded without ending the test and prints the renderer's error.
void renders(const std::string& body) {
    figfix::Rendered r = figfix::render_svg(tal::svg_document("talr-t-1", "t", "d", 340, body));
    EXPECT_TRUE(r.ok) << r.error;
}

// The three rows share a height of 210, so each cell is 70 units a side: columns start at x 202,
// 272 and 342, rows at y 52, 122 and 192.
TEST(HeatMap, ThreeByThreeGridWithLabels) {
    std::string svg = tal::heat_map_svg({{1, 2, 3}, {4, -2, 0}, {NAN, 1, 1}}, {"AA", "Aa", "aa"},
                                        {"parent2 AA", "parent2 Aa", "parent2 aa"}, "note");
    EXPECT_TRUE(has(svg, "<text class=\"talp-mt\" x=\"96\" y=\"20\">note</text>"));
    // The value 1 in the first cell. Its rectangle is 69 wide, one less than the cell, which
    // leaves a gap between neighbours, and the number sits at 202 + 35 = 237. The largest size in
    // the grid is 4, and the opacity fits 0.12 + 0.78 × 1/4 = 0.315, shown as 0.32.
    EXPECT_TRUE(has(svg,
                    "<rect class=\"talp-hp\" x=\"202.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" "
                    "fill-opacity=\"0.32\"/><text class=\"talp-ht\" x=\"237.0\" y=\"91.9\" text-anchor=\"middle\" "
                    "font-size=\"14\">1</text>"))
        << svg;
    // The value -2 in the middle cell. Negative values take a class of their own, and the shade
    // goes by size without the sign: 0.12 + 0.78 × 2/4 = 0.51.
    EXPECT_TRUE(has(svg,
                    "<rect class=\"talp-hn\" x=\"272.0\" y=\"122.0\" width=\"69.0\" height=\"69.0\" "
                    "fill-opacity=\"0.51\"/>"));
    // NaN in the last row gets a plain cell of the full 70 units, with no opacity, and must not
    // spoil the maximum that the other shades are scaled by.
    EXPECT_TRUE(has(svg, "<rect class=\"talp-f\" x=\"202.0\" y=\"192.0\" width=\"70.0\" height=\"70.0\"/>"));
    // Row labels end 5 units left of the grid, at 202 - 5 = 197.
    EXPECT_TRUE(has(
        svg, "<text class=\"talp-lt\" x=\"197.0\" y=\"91.0\" text-anchor=\"end\" style=\"font-size:12px\">AA</text>"));
    // A column label a size smaller fits its column whole, so it is not cut.
    EXPECT_TRUE(has(svg,
                    "<text class=\"talp-lt\" x=\"237.0\" y=\"277.0\" text-anchor=\"middle\" style=\"font-size:11px\">"
                    "parent2 AA</text>"));
    renders(svg);
}

// Reads back the drawn axis labels in document order. Row labels are anchored at "end" and column
// labels at "middle", so the anchor picks the axis.
std::vector<std::string> label_texts(const std::string& svg, std::string_view anchor) {
    std::vector<std::string> texts;
    const std::string opening = "<text class=\"talp-lt\"";
    for (size_t at = svg.find(opening); at != std::string::npos; at = svg.find(opening, at + 1)) {
        const size_t end = svg.find('>', at);
        // The search for the anchor is kept within this opening tag; otherwise the anchor of a
        // later element could match.
        if (svg.substr(at, end - at).find(std::string("text-anchor=\"") + std::string(anchor)) == std::string::npos)
            continue;
        texts.push_back(svg.substr(end + 1, svg.find('<', end) - end - 1));
    }
    return texts;
}

// Prefixes of a run of one letter: rows with room show each prefix whole; columns too narrow for
// them show their lengths, so that no two read alike.
TEST(HeatMap, PrefixLabelsTellTheirRowsAndColumnsApart) {
    std::vector<size_t> lengths;
    for (size_t k = 1; k <= 10; ++k) lengths.push_back(k);
    const tal::GridLabels rows = tal::prefix_labels("AAAAAAAAAA", lengths);
    const tal::GridLabels columns = tal::prefix_labels("AAAAAAAGGC", lengths);
    const std::vector<std::vector<double>> grid(10, std::vector<double>(10, 1.0));
    // Both forms of each label are passed in: the whole prefix as the text and the shorter mark to
    // fall back on. Which one is drawn is decided for rows and columns separately, as the next two
    // checks show.
    const std::string svg = tal::heat_map_svg(grid, rows.texts, columns.texts, "", rows.marks, columns.marks);
    EXPECT_EQ(label_texts(svg, "end"), rows.texts);
    EXPECT_EQ(label_texts(svg, "middle"), columns.marks);
    renders(svg);
}

// Covers the ends of the size range: a grid too fine for numbers in its cells, one whose largest
// value is zero, and one without rows.
TEST(HeatMap, LargeGridsZerosAndNoRows) {
    std::vector<std::vector<double>> grid(20, std::vector<double>(30, 1.0));
    std::vector<std::string> rows(20, "r"), columns(30, "c");
    std::string big = tal::heat_map_svg(grid, rows, columns, "");
    EXPECT_FALSE(has(big, "talp-ht"));
    EXPECT_TRUE(has(big, "width=\"11.7\""));  // s = 254 / 20 = 12.7, drawn one unit smaller
    // Cells of 12.7 units are too small for a label each, so half are drawn: 10 of 20 rows and 15
    // of 30 columns.
    EXPECT_EQ(count(big, "text-anchor=\"end\""), 10u);
    // Numbers in cells are anchored in the middle too, so this count is one of column labels only
    // because no cell shows its number here.
    EXPECT_EQ(count(big, "text-anchor=\"middle\""), 15u);
    // With a largest value of zero there is nothing to scale by, and both cells get the faintest
    // shade, 0.12. Empty label lists are accepted and draw no labels.
    std::string zeros = tal::heat_map_svg({{0, 0}}, {}, {}, "");
    EXPECT_EQ(count(zeros, "fill-opacity=\"0.12\""), 2u);
    EXPECT_FALSE(has(zeros, "talp-lt"));
    EXPECT_EQ(tal::heat_map_svg({}, {}, {}, "h"), "<text class=\"talp-mt\" x=\"96\" y=\"20\">h</text>");
    renders(big);
}

// A label that opens with "the", in either case, keeps its wording and gets ", as computed" after
// it. Other labels follow "The computed", with their first letter lowered unless the word is an
// acronym such as DNA.
TEST(ComputedTitle, Titles) {
    EXPECT_EQ(tal::computed_title("the reaction velocity"), "The reaction velocity, as computed");
    EXPECT_EQ(tal::computed_title("THE END"), "THE END, as computed");
    EXPECT_EQ(tal::computed_title("Reaction velocity"), "The computed reaction velocity");
    EXPECT_EQ(tal::computed_title("DNA mass"), "The computed DNA mass");
}

// Builds a context from outputs alone and leaves its other fields at their defaults, which is
// enough for the drawers called here.
tal::EngineFigureContext context_of(std::vector<AnswerOutput> outputs) {
    tal::EngineFigureContext context;
    context.outputs = std::move(outputs);
    context.answer_summary = "summary";
    return context;
}

// The result is used without a check, so the text must be valid JSON.
Value parse(const char* text) { return *tal::json::parse(text).value; }

TEST(MatrixFigure, FirstMatrixOutputThatIsNoEdgeTable) {
    // A single cell is not worth a figure, so a 1 x 1 matrix is refused.
    EXPECT_FALSE(tal::matrix_figure(context_of({{"m", "", "", parse("[[1]]")}})));
    // edge_w comes first and has the same 1 x 2 shape, yet the figure is of D. The title is built
    // from the label, the caption from the name.
    auto wide = tal::matrix_figure(
        context_of({{"edge_w", "", "", parse("[[1, 2]]")}, {"D", "", "distance matrix", parse("[[0, 2]]")}}));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->title, "The computed distance matrix (1 x 2)");
    EXPECT_EQ(wide->caption, "Each cell is one entry of D for your inputs (row by row; shade by size and sign).");
    // Rows of unequal length make no matrix.
    EXPECT_FALSE(tal::matrix_figure(context_of({{"m", "", "", parse("[[1, 2], [3]]")}})));
    renders(wide->body);
}

TEST(ComponentBars, NamedPartsOfOneOutput) {
    // The last argument is the least number of parts worth drawing. The bracketed end of the
    // label, "(by count)", is dropped from both title and caption.
    auto figure = tal::component_bars_figure(context_of({{"comp", "1", "fraction of each base (by count)",
                                                          parse(R"({"A": 0.3, "C": 0.2, "G": 0.2, "T": 0.3})")}}),
                                             2);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->caption, "Fraction of each base for your inputs: A 0.3, C 0.2, G 0.2, T 0.3.");
    EXPECT_EQ(figure->title, "The computed fraction of each base");
    EXPECT_EQ(count(figure->body, "<rect class=\"talp-b\""), 4u);
    // An object with re and im is taken as a complex number, not as parts, even with a third
    // member and a minimum of 1.
    EXPECT_FALSE(tal::component_bars_figure(context_of({{"z", "", "", parse(R"({"re": 1, "im": 2, "x": 3})")}}), 1));
    std::string many = "{";
    // Builds an object of 31 members, k0 to k30. The minimum is 1, so the refusal comes from the
    // upper limit on parts.
    for (int i = 0; i < 31; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": 1";
    many += "}";
    EXPECT_FALSE(tal::component_bars_figure(context_of({{"o", "", "", parse(many.c_str())}}), 1));
    // Text members are not counted as parts: one number remains, which meets a minimum of 1 but
    // not of 2.
    auto mixed = context_of({{"o", "", "", parse(R"({"n": 4, "name": "x"})")}});
    EXPECT_TRUE(tal::component_bars_figure(mixed, 1));
    EXPECT_FALSE(tal::component_bars_figure(mixed, 2));
}

TEST(ValuesSideBySide, TheLargestSetOfOneUnit) {
    // Two values are in g and three in m, so the set in m is drawn although g comes first. An
    // output without a label is described by its name, as in "c (c)".
    auto outputs = context_of({{"a", "g", "", Value::number(1.0)},
                               {"b", "g", "", Value::number(2.0)},
                               {"c", "m", "", Value::number(3.0)},
                               {"d", "m", "depth", Value::number(4.0)},
                               {"e", "m", "", Value::number(5.0)}});
    auto figure = tal::values_side_by_side_figure(outputs, 2);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "The computed values side by side");
    EXPECT_EQ(figure->caption, "Every answer of one unit for your inputs: c (c) = 3; d (depth) = 4; e (e) = 5.");
    EXPECT_TRUE(has(figure->body, ">Value (m)</text>"));
    // Each unit has one value, so no set reaches two. With a minimum of 1 the sets tie and the
    // first is drawn, with the caption and title worded for a single answer.
    auto two = context_of({{"a", "g", "the mass", Value::number(1.0)}, {"b", "m", "", Value::number(2.0)}});
    EXPECT_FALSE(tal::values_side_by_side_figure(two, 2));
    auto one = tal::values_side_by_side_figure(two, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->caption, "The answer for your inputs: a (the mass) = 1.");
    EXPECT_EQ(one->title, "The mass, as computed");
    // Fifteen values share the empty unit, but a figure holds at most 12 bars. Without a unit the
    // axis reads plain "Value".
    std::vector<AnswerOutput> fifteen;
    for (int i = 0; i < 15; ++i) fifteen.push_back({"v" + std::to_string(i), "", "", Value::number(i + 1.0)});
    auto capped = tal::values_side_by_side_figure(context_of(fifteen), 2);
    ASSERT_TRUE(capped);
    EXPECT_EQ(count(capped->body, "<rect class=\"talp-b\""), 12u);
    EXPECT_TRUE(has(capped->body, ">Value</text>"));
    renders(capped->body);
}

// Answers of one unit text share an axis, an empty text and "1" as much as any other; the two are
// different texts and so different sets.
TEST(ValuesSideBySide, OneUnitTextIsOneSet) {
    // Neither unit text is shown on the axis, so both runs expect the same title and caption.
    for (const char* unit : {"", "1"}) {
        auto counts = context_of({{"mismatches", unit, "number of differing sites", Value::number(7.0)},
                                  {"p_distance", unit, "proportion of differing sites", Value::number(0.4118)}});
        auto both = tal::values_side_by_side_figure(counts, 2);
        ASSERT_TRUE(both) << unit;
        EXPECT_EQ(both->caption,
                  "Every answer of one unit for your inputs: mismatches (number of differing sites) = 7; p_distance "
                  "(proportion of differing sites) = 0.4118.");
        EXPECT_TRUE(has(both->body, ">Value</text>"));
    }
    auto apart = context_of({{"a", "", "", Value::number(1.0)}, {"b", "1", "", Value::number(2.0)}});
    EXPECT_FALSE(tal::values_side_by_side_figure(apart, 2));
}

}  // namespace
