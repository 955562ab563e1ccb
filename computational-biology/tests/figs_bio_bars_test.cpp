// Bar charts of labelled values: the axis through 0, value texts above or below the bars, labels
// horizontal or rotated, and the comma pieces of pedigree entries.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "figs_test_util.hpp"
#include "figures/genetics_tree_figures.hpp"
#include "tal/figures/drawing.hpp"

namespace {

using bio::test::Element;
using bio::test::elements_of;

// Draws bar charts through chart() and reads the SVG back, so that places, texts, styles and
// classes are checked one by one rather than as one long string. Some tests pick elements by name
// and class with elements_of; the layout tests turn the SVG into text boxes with tal::read_drawing
// and ask whether names meet or leave the figure. The expected coordinates rest on a frame from x
// 84 to 500, whose 416 pixels the bars share equally. Tick texts and bar names share a class and
// come back in document order, ticks first, so front() and back() tell them apart. The last test
// draws nothing and splits comma-separated entries.
std::string chart(const std::vector<std::string>& labels, const std::vector<double>& values,
                  const std::vector<std::string>& classes = {}) {
    std::optional<std::string> body = bio::value_bar_chart(labels, values, classes, "y", "head");
    EXPECT_TRUE(body.has_value());
    // A refused chart has been reported by the line above, and value_or keeps the empty optional
    // from being read. ASSERT_TRUE would not compile here, since the function returns a value.
    return body.value_or("");
}

TEST(ValueBarChart, RefusesWhatCannotBeDrawn) {
    EXPECT_FALSE(bio::value_bar_chart({}, {}, {}, "y", ""));
    EXPECT_FALSE(bio::value_bar_chart({"a", "b"}, {1}, {}, "y", ""));
    EXPECT_FALSE(bio::value_bar_chart({"a"}, {std::nan("")}, {}, "y", ""));
    // 1e308 * 10 overflows a double to infinity. One value that is not finite refuses the whole
    // chart, even beside a value that could be drawn.
    EXPECT_FALSE(bio::value_bar_chart({"a", "b"}, {1, 1e308 * 10}, {}, "y", ""));
}

TEST(ValueBarChart, AllZeroValuesGetAWidenedAxisAndFlatBars) {
    std::string body = chart({"a", "b"}, {0, 0});
    // The axis -1.1 .. 1.1 puts 0 in the middle of the frame and ticks at -1 and 1.
    std::vector<Element> bars = elements_of(body, "rect", "talp-b");
    ASSERT_EQ(bars.size(), 2u);
    for (const Element& bar : bars) {
        EXPECT_EQ(bar.at("y"), "162.0");
        // A bar of value 0 keeps a height of half a pixel, so it still shows as a thin line.
        EXPECT_EQ(bar.at("height"), "0.5");
    }
    std::vector<Element> ticks = elements_of(body, "text", "talp-t");
    EXPECT_EQ(ticks.front().text, "-1");
    // No separate zero line is drawn here although the axis reaches below 0; the chart of -2 and 3
    // has one.
    EXPECT_TRUE(elements_of(body, "path", "talp-c4").empty());
    std::vector<Element> values = elements_of(body, "text", "talp-vt");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].text, "0");
}

TEST(ValueBarChart, NegativeValuesHangBelowTheZeroLine) {
    std::string body = chart({"a", "b"}, {-2, 3});
    std::vector<Element> zero = elements_of(body, "path", "talp-c4");
    ASSERT_EQ(zero.size(), 1u);
    std::vector<Element> bars = elements_of(body, "rect", "talp-b");
    std::vector<Element> values = elements_of(body, "text", "talp-vt");
    ASSERT_EQ(bars.size(), 2u);
    ASSERT_EQ(values.size(), 2u);
    double y0 = std::stod(bars[0].at("y"));  // the negative bar starts at the zero pixel
    EXPECT_EQ(zero[0].at("d"), "M84," + bars[0].at("y") + " L500," + bars[0].at("y"));
    // SVG y grows downwards, so the bar's lower edge is its y plus its height. The text of a
    // negative value goes 15 pixels below that edge, that of a positive value 5 pixels above the
    // bar's top; the 0.06 takes up the rounding of written coordinates.
    double bottom = y0 + std::stod(bars[0].at("height"));
    EXPECT_NEAR(std::stod(values[0].at("y")), bottom + 15, 0.06);
    EXPECT_NEAR(std::stod(values[1].at("y")), std::stod(bars[1].at("y")) - 5, 0.06);
    EXPECT_EQ(values[0].text, "-2");
    EXPECT_EQ(values[0].at("style"), "font-size:13px");
}

TEST(ValueBarChart, ValueTexts) {
    struct Case {
        double value;
        const char* text;
    };
    // Very large and very small values take two decimals and a bare exponent, as 123456 gives
    // 1.23e5. The rows pin where this form stops: 0.001 stays plain, and 99999 falls to the
    // general form, whose rounding to few digits yields 1e+05 with a plus sign and a padded
    // exponent.
    for (const Case& c : std::vector<Case>{{250000, "2.50e5"},
                                           {0.0005, "5.00e-4"},
                                           {0.00015, "1.50e-4"},
                                           {123456, "1.23e5"},
                                           {-1e12, "-1.00e12"},
                                           {0.001, "0.001"},
                                           {99999, "1e+05"},
                                           {0.5, "0.5"},
                                           {0, "0"}}) {
        std::string body = chart({"a"}, {c.value});
        std::vector<Element> values = elements_of(body, "text", "talp-vt");
        ASSERT_EQ(values.size(), 1u) << c.value;
        EXPECT_EQ(values[0].text, c.text) << c.value;
    }
}

TEST(ValueBarChart, LabelsRotateWhenTheyDoNotFit) {
    std::string twelve = "abcdefghijkl";
    std::string five = chart(std::vector<std::string>(5, twelve), {1, 2, 3, 4, 5});
    std::vector<Element> rotated = elements_of(five, "text", "talp-t");
    ASSERT_FALSE(rotated.empty());
    EXPECT_EQ(rotated.back().text, twelve);
    // Five bars get slots of 416 / 5 = 83.2 pixels, so the middle of the last is 84 + 4.5 * 83.2 =
    // 458.4, where the rotated name is anchored.
    EXPECT_EQ(rotated.back().at("transform"), "translate(458.4,290.0) rotate(-30)");
    EXPECT_EQ(rotated.back().at("style"), "font-size:12px");

    std::string four = chart(std::vector<std::string>(4, twelve), {1, 2, 3, 4});
    std::vector<Element> flat = elements_of(four, "text", "talp-t");
    EXPECT_EQ(flat.back().at("y"), "298");
    // Slots are 104 pixels wide here, so the last middle is 84 + 3.5 * 104 = 448; the name is
    // shifted left by 0.6.
    EXPECT_EQ(flat.back().at("x"), "447.4");  // moved inside the frame's right side
    EXPECT_EQ(flat.back().at("transform"), "");

    std::string sibs = chart({"half\nsibs"}, {1});
    std::vector<Element> lines = elements_of(sibs, "text", "talp-t");
    ASSERT_GE(lines.size(), 2u);
    // A line break in a label makes two text elements, 16 pixels apart, when the slot has room.
    EXPECT_EQ(lines[lines.size() - 2].text, "half");
    EXPECT_EQ(lines[lines.size() - 2].at("y"), "298");
    EXPECT_EQ(lines.back().text, "sibs");
    EXPECT_EQ(lines.back().at("y"), "314");

    std::string crowded = chart(std::vector<std::string>(30, "half\nsibs"), std::vector<double>(30, 1));
    std::vector<Element> one_line = elements_of(crowded, "text", "talp-t");
    // With 30 bars the slot is under 14 pixels, and the line break turns into a blank so that the
    // name is one text.
    EXPECT_EQ(one_line.back().text, "half sibs");
}

struct CategoryCase {
    // Used as the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    size_t bars;
    std::string label;
};

class CategoryNames : public ::testing::TestWithParam<CategoryCase> {};

// Read back as the renderer sets them: no name meets its neighbour, and each ends inside the
// 520 x 340 figure, whole when a smaller size holds it.
TEST_P(CategoryNames, StandApartAndEndInsideTheFigure) {
    const CategoryCase& c = GetParam();
    std::vector<std::string> labels;
    // One digit is added to each name, which keeps the lengths equal and makes neighbours differ.
    for (size_t i = 0; i < c.bars; ++i) labels.push_back(c.label + std::to_string(i % 10));
    const tal::FigureDrawing d = tal::read_drawing(chart(labels, std::vector<double>(c.bars, 1)));
    std::vector<tal::DrawnText> names;
    // Names are the texts that start at y 280 or lower down; the axis title "y" passed by chart()
    // is left out by its text.
    for (const tal::DrawnText& t : d.texts)
        if (t.bounds().y0 >= 280 && t.text != "y") names.push_back(t);
    // Slots too narrow for names on end name every other bar (or every third, ...).
    const size_t step = bio::figs::category_label_step(416.0 / static_cast<double>(c.bars));
    // The count is bars / step rounded up, because the first bar is named and then each step-th
    // one: 60 bars at a step of 2 would give 30 names.
    ASSERT_EQ(names.size(), (c.bars + step - 1) / step);
    // The change falls between 41 bars, with slots of about 10.1 pixels, and 42 bars, with about
    // 9.9.
    EXPECT_EQ(step > 1, c.bars > 41);
    for (size_t i = 0; i < names.size(); ++i) {
        const tal::DrawnBox b = names[i].bounds();
        EXPECT_GE(b.x0, 0) << names[i].text;
        EXPECT_LE(b.x1, 520) << names[i].text;
        EXPECT_LE(b.y1, 340) << names[i].text;
        if (i + 1 < names.size()) { EXPECT_FALSE(tal::texts_meet(names[i], names[i + 1])) << names[i].text; }
    }
}

// Slots run from 208 pixels for two bars to under 7 for sixty. Forty bars, at 10.4 pixels, lie
// just on the side where every bar is named.
INSTANTIATE_TEST_SUITE_P(
    Slots, CategoryNames,
    ::testing::Values(CategoryCase{"twenty_amino_acid_chains", 20, "G1"},  // the protein-mass figure
                      CategoryCase{"five_long_names", 5, "abcdefghijk"},
                      CategoryCase{"twelve_medium_names", 12, "sample"}, CategoryCase{"forty_short_names", 40, "x"},
                      CategoryCase{"two_very_long_names", 2, "a much too long label for its slot"},
                      CategoryCase{"sixty_names_on_end", 60, "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// Upright end names stand inside the frame's sides, clear of its lines, and apart from their
// neighbours: Tajima's D's "rare variants" once began on the frame's left line.
TEST(ValueBarChart, UprightEndNamesStandInsideTheFrame) {
    const std::vector<std::vector<std::string>> cases = {
        {"rare variants", "given", "mixed", "intermediate"},
        {"a", "b", "c", "rare variants"},
        {"abcdefghijkl", "abcdefghijkl", "abcdefghijkl", "abcdefghijkl"},
        {"a much longer name", "b"},
    };
    for (const std::vector<std::string>& labels : cases) {
        const std::string where = ::testing::PrintToString(labels);
        const tal::FigureDrawing d = tal::read_drawing(chart(labels, std::vector<double>(labels.size(), 1)));
        std::vector<tal::DrawnText> names;
        for (const tal::DrawnText& t : d.texts)
            if (t.bounds().y0 >= 280 && t.text != "y") names.push_back(t);
        ASSERT_EQ(names.size(), labels.size()) << where;
        // The frame's lines stand at x 84 and 500, so these limits keep the end names more than a
        // pixel away from them.
        EXPECT_GT(names.front().bounds().x0, 85) << where;
        EXPECT_LT(names.back().bounds().x1, 499) << where;
        for (size_t i = 0; i + 1 < names.size(); ++i)
            EXPECT_FALSE(tal::texts_meet(names[i], names[i + 1])) << where << ": " << names[i].text;
    }
}

TEST(ValueBarChart, CrowdedBarsUseSmallTextAndStaggerOddBars) {
    std::vector<double> values(30, 100);
    std::string body = chart(std::vector<std::string>(30, "x"), values);
    std::vector<Element> texts = elements_of(body, "text", "talp-vt");
    ASSERT_EQ(texts.size(), 30u);
    EXPECT_EQ(texts[0].at("style"), "font-size:10px");
    double even = std::stod(texts[0].at("y"));
    double odd = std::stod(texts[1].at("y"));
    // The odd bar's text has the smaller y, so it stands 12 pixels higher, and neighbouring values
    // of equal height do not share a row.
    EXPECT_NEAR(even - odd, 12, 1e-9);
}

TEST(ValueBarChart, ClassesApplyInOrderThenDefault) {
    std::string body = chart({"a", "b", "c"}, {1, 2, 3}, {"talp-b4"});
    // One class for three bars colours the first, and the other two fall back to talp-b. Classes
    // are compared as whole words, so talp-b does not also count the talp-b4 bar.
    EXPECT_EQ(elements_of(body, "rect", "talp-b4").size(), 1u);
    EXPECT_EQ(elements_of(body, "rect", "talp-b").size(), 2u);
    std::vector<Element> header = elements_of(body, "text", "talp-mt");
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0].text, "head");
    EXPECT_EQ(body.find("clipPath"), std::string::npos);
}

TEST(ValueBarChart, NamesAreEscaped) {
    std::string body = chart({"A<B & \"C\""}, {1});
    // Including the closing tag and the preceding bracket pins the whole content, so a name
    // escaped twice would fail.
    EXPECT_NE(body.find(">A&lt;B &amp; &quot;C&quot;</text>"), std::string::npos);
}

TEST(CompactCommaPieces, TrimsDropsBlanksAndKeepsEmptyPieces) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // Each comma separates, so three commas give four pieces, the last one empty after a trailing
    // comma. Blanks go from inside a piece too ("C D" becomes "CD"), as do tabs and the wide blank
    // U+3000.
    for (const Case& c : std::vector<Case>{{"A-B, C D ,E,", {"A-B", "CD", "E", ""}},
                                           {"", {""}},
                                           {",", {"", ""}},
                                           {"\tS - X\u3000", {"S-X"}},
                                           {"P-S,D-X", {"P-S", "D-X"}}})
        EXPECT_EQ(bio::compact_comma_pieces(c.text), c.pieces) << c.text;
}

}  // namespace
