// The width of figure text as the rasters' fonts set it, and fitting a label to its room by a
// smaller size or by "…".
#include "tal/figures/text_measure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Widths in the monospace face are exact: 15 px sets every character 9.03 px wide, so 10 characters
// need 90.3 px.
constexpr double mono15 = 15 * 1233.0 / 2048.0;

struct FitCase {
    const char* name;
    const char* text;
    double chars_of_room;  // the room, in monospace characters at 15 px
    std::vector<std::string> lines;
};

class AxisTitleLines : public ::testing::TestWithParam<FitCase> {};

TEST_P(AxisTitleLines, WholeThenWithoutItsAsideThenTwoLines) {
    const auto& c = GetParam();
    const double room = c.chars_of_room * mono15 + 0.01;
    const std::vector<std::string> lines = tal::fit_axis_title_lines(c.text, room, 15, FigureFace::mono);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) EXPECT_LE(tal::figure_text_width(line, 15, FigureFace::mono), room) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Titles, AxisTitleLines,
    ::testing::Values(
        FitCase{"whole", "Concentration (mM)", 18, {"Concentration (mM)"}},
        // A closing bracketed group is the unit: it stays, and the title wraps instead.
        FitCase{"unit_stays", "Concentration (mM)", 17, {"Concentration", "(mM)"}},
        FitCase{"aside_before_the_unit", "Concentration of the strand, in total (mM)", 32,
                {"Concentration of the strand (mM)"}},
        FitCase{"aside_in_brackets", "Map function (no interference) or kosambi", 20, {"Map function"}},
        FitCase{"aside_after_a_comma", "Abundances of each species, per sample", 30, {"Abundances of each species"}},
        FitCase{"aside_after_a_semicolon", "Map distance; haldane or kosambi", 20, {"Map distance"}},
        // Too long for two lines: the term before its explaining colon stands whole, not a cut line.
        FitCase{"term_before_a_colon", "Diversity: the branch length spanned by the taxa (units)", 20,
                {"Diversity (units)"}},
        FitCase{"colon_kept_where_two_lines_hold_it", "Diversity: the branch length", 20,
                {"Diversity: the", "branch length"}},
        FitCase{"wraps_without_the_aside", "Map function of the two loci (no interference)", 16,
                {"Map function of", "the two loci"}},
        FitCase{"wraps_then_ends_at_a_word", "one two three four five six seven", 9,
                {"one two", "three\u2026"}},
        // A list entry's label keeps its entry part with the unit: it says which entry varies.
        FitCase{"entry_part_kept_on_one_line", "Abundances of each species, entry 4 (kg)", 40,
                {"Abundances of each species, entry 4 (kg)"}},
        FitCase{"entry_part_kept_without_the_aside", "Abundances (of each species), entry 4 (kg)", 24,
                {"Abundances, entry 4 (kg)"}},
        FitCase{"entry_part_ends_the_second_line", "Abundances of each species in the first sample, entry 4", 40,
                {"Abundances of each species in the first", "sample, entry 4"}},
        FitCase{"entry_part_kept_where_the_meaning_is_cut", "one two three four five six seven, entry 12", 18,
                {"one two three four", "five…, entry 12"}},
        FitCase{"empty", "", 10, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class TitleLines : public ::testing::TestWithParam<FitCase> {};

TEST_P(TitleLines, WholeThenTwoLinesThenShortenedAtAWord) {
    const auto& c = GetParam();
    const double room = c.chars_of_room * mono15 + 0.01;
    EXPECT_EQ(tal::fit_title_lines(c.text, room, 15, FigureFace::mono), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TitleLines,
    ::testing::Values(
        FitCase{"whole", "each taxon, in order", 20, {"each taxon, in order"}},
        // A title keeps its aside: it wraps instead.
        FitCase{"two_lines", "each taxon, in order of joining", 20, {"each taxon, in order", "of joining"}},
        FitCase{"shortened_at_a_word", "stop or truncate at the first stop codon of the frame", 16,
                {"stop or truncate", "at the first\u2026"}},
        FitCase{"one_long_word", "Aaaaaaaaaaaaaaaaaaaa", 10, {"Aaaaaaaaa\u2026"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnnotationCase {
    const char* name;
    const char* text;
    double chars_of_room;
    const char* shown;
};

class ValueAnnotation : public ::testing::TestWithParam<AnnotationCase> {};

TEST_P(ValueAnnotation, KeepsItsValue) {
    const auto& c = GetParam();
    const double room = c.chars_of_room * mono15 + 0.01;
    EXPECT_EQ(tal::fit_value_annotation(c.text, room, 15, FigureFace::mono), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Annotations, ValueAnnotation,
    ::testing::Values(
        AnnotationCase{"whole", "expected_species = 1.833 at counts[1] = 2", 41,
                       "expected_species = 1.833 at counts[1] = 2"},
        AnnotationCase{"words_give_way", "expected_species = 1.833 at counts[1] = 2", 37,
                       "expected_species = 1.833 at\u2026 = 2"},
        AnnotationCase{"only_the_value", "expected_species = 1.833 at counts[1] = 2", 6, "\u2026 = 2"},
        AnnotationCase{"no_value", "a label without a value", 10, "a label\u2026"}),
    [](const auto& info) { return std::string(info.param.name); });

// Labels side by side, each in a room of whole characters of the 15 px monospace face.
struct SideCase {
    const char* name;
    std::vector<std::string> labels;
    double chars_of_room;
    double least_px;
    std::vector<std::string> marks;
    std::vector<std::string> shown;
    double font_px;
};

class SideLabels : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideLabels, WholeSmallerOrCutToWhatTellsThemApart) {
    const auto& c = GetParam();
    const double room = c.chars_of_room * mono15 + 0.01;
    const tal::SideLabels fitted = tal::fit_side_labels(c.labels, room, 15, c.least_px, FigureFace::mono, c.marks);
    EXPECT_EQ(fitted.texts, c.shown);
    EXPECT_DOUBLE_EQ(fitted.font_px, c.font_px);
    for (size_t i = 0; i < fitted.texts.size(); ++i) {
        EXPECT_LE(tal::figure_text_width(fitted.texts[i], fitted.font_px, FigureFace::mono), room);
        if (i > 0) { EXPECT_NE(fitted.texts[i], fitted.texts[i - 1]); }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Labels, SideLabels,
    ::testing::Values(
        SideCase{"whole", {"gc", "at"}, 3, 12, {}, {"gc", "at"}, 15},
        SideCase{"smaller_before_cut", {"parent2 AA", "parent2 Aa"}, 9, 12, {}, {"parent2 AA", "parent2 Aa"}, 13},
        SideCase{"end_tells_apart", {"parent2 AA", "parent2 Aa"}, 6, 15, {}, {"\u2026AA", "\u2026Aa"}, 15},
        // A label of several words is cut at a blank: "EMALKNPGSD (g…" once stood for "(given)".
        SideCase{"words_cut_at_a_blank", {"EMALKNPGSD (given)", "VIVYTFWE", "AELKKLLEEA"}, 14, 15, {},
                 {"EMALKNPGSD\u2026", "VIVYTFWE", "AELKKLLEEA"}, 15},
        SideCase{"start_tells_apart", {"protein_length", "gc_content", "gc"}, 8, 15, {},
                 {"protein\u2026", "gc_cont\u2026", "gc"}, 15},
        SideCase{"where_they_part", {"rate of a at 5 C", "rate of b at 5 C"}, 8, 15, {},
                 {"\u2026a at 5\u2026", "\u2026b at 5\u2026"}, 15},
        SideCase{"marks_for_a_run", {"AAAAAAA", "AAAAAAAA", "AAAAAAAAA"}, 4, 15, {"7", "8", "9"}, {"7", "8", "9"}, 15},
        // The prefixes of ACGTAC in two characters: "…C" would read as the column "AC".
        SideCase{"an_end_read_in_a_whole_label", {"A", "AC", "ACG", "ACGT", "ACGTA", "ACGTAC"}, 2, 15,
                 {"1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4", "5", "6"}, 15},
        // Prefixes of the Hamming example's second sequence in two characters: "…T" reads in the
        // "…AT" of CATCGTAAT, "…A" in CATCGTAATGA (the two once stood side by side).
        SideCase{"ends_read_in_longer_ends", {"CATCGT", "CATCGTAA", "CATCGTAAT", "CATCGTAATGA"}, 2, 15,
                 {"6", "8", "9", "11"}, {"6", "8", "9", "11"}, 15},
        SideCase{"marks_unused_while_cuts_differ", {"ACGTACGA", "ACGTACGTC"}, 5, 15, {"8", "9"},
                 {"\u2026ACGA", "\u2026CGTC"}, 15}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
