// The width of figure text as the rasters' fonts set it, and fitting a label to its room by a
// smaller size or by "…".
#include "tal/figures/text_measure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using tal::FigureFace;

TEST(FigureTextMeasure, WidthsComeFromTheFontsAdvances) {
    // DejaVu Sans: A 1401, B 1405, C 1430 of 2048 units; a space 651.
    EXPECT_NEAR(tal::figure_text_width("AABBCC", 12), (1401 + 1405 + 1430) * 2 * 12 / 2048.0, 0.01);
    EXPECT_NEAR(tal::figure_text_width(" ", 2048), 651, 0.5);
    // Bold is wider, and the monospace face sets every character alike.
    EXPECT_GT(tal::figure_text_width("AABBCC", 12, FigureFace::sans_bold), tal::figure_text_width("AABBCC", 12));
    EXPECT_DOUBLE_EQ(tal::figure_text_width("iiii", 10, FigureFace::mono),
                     tal::figure_text_width("MMMM", 10, FigureFace::mono));
    EXPECT_DOUBLE_EQ(tal::figure_text_width("", 12), 0);
    // A character the table lacks counts as wide rather than as nothing.
    EXPECT_GT(tal::figure_text_width("\u4e2d", 10), 7);
}

struct ShortenCase {
    const char* name;
    const char* text;
    double max_px;
    const char* shown;
};

class ShortenToWidth : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenToWidth, KeepsWholeCharactersAndTheEllipsisInside) {
    const auto& c = GetParam();
    const std::string shown = tal::shorten_to_width(c.text, c.max_px, 12);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(tal::figure_text_width(shown, 12), std::max(c.max_px, tal::figure_text_width("\u2026", 12)));
}

INSTANTIATE_TEST_SUITE_P(
    Labels, ShortenToWidth,
    ::testing::Values(ShortenCase{"fits", "AaBb", 100, "AaBb"}, ShortenCase{"cut", "AABBCC", 30, "AA\u2026"},
                      ShortenCase{"only_the_ellipsis", "AABBCC", 5, "\u2026"},
                      ShortenCase{"greek_whole", "\u03b1\u03b2\u03b3\u03b4\u03b5", 30, "\u03b1\u03b2\u2026"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FigureTextMeasure, FittingSizeStepsDownToTheLeast) {
    // Six capitals need 49.6 pixels at 12: a 38-pixel cell takes them at 9.
    EXPECT_DOUBLE_EQ(tal::fitting_font_size("AABBCC", 38, 12, 9), 9);
    EXPECT_DOUBLE_EQ(tal::fitting_font_size("AABBCC", 60, 12, 9), 12);
    EXPECT_DOUBLE_EQ(tal::fitting_font_size("AABBCC", 42, 12, 9), 10);
    EXPECT_DOUBLE_EQ(tal::fitting_font_size("AABBCC", 10, 12, 9), 9);
}

}  // namespace
