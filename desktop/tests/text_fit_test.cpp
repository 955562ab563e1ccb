/*
 * Pins down how text is fitted to a width: cut to one row, cut between words, wrapped to as many
 * lines as it needs, or wrapped and ended after a given number of lines. The routines take the
 * width measure as their last argument, so the tests hand in a plain character count and need no
 * font or window. Expected results follow by arithmetic: a width of 20 holds five characters, the
 * ellipsis among them. Each table row becomes a test named by its name field, so names must be
 * unique within a table and hold only letters, digits and underscores.
 */
#include "ui/text_fit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

// Every character, "…" included, is 4 units wide.
float four_per_char(std::string_view s) {
    float chars = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a character counts once,
    // by its first byte: "α" is two bytes and "…" three, yet each measures 4.
    for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
    return chars * 4;
}

struct FitCase {
    const char* name;
    const char* text;
    float max_width;
    const char* shown;
};

class FitOneLine : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitOneLine, CutsWithEllipsis) {
    EXPECT_EQ(talvio::fit_one_line(GetParam().text, GetParam().max_width, four_per_char), GetParam().shown);
}

// A text of exactly the width stays whole: five characters at 20. With one more, the cut also
// makes room for the mark: "abcd…". A width of 2 counts as 10, which holds "a…" (8) but not "ab…"
// (12). After a line break the mark appears even with room to spare, since it stands for the text
// that follows.
INSTANTIATE_TEST_SUITE_P(TextLine, FitOneLine,
                         ::testing::Values(FitCase{"fits", "abcde", 20, "abcde"},
                                           FitCase{"inside_a_long_word", "Needleman", 20, "Need\u2026"},
                                           FitCase{"narrow_width_raised_to_ten", "abcdef", 2, "a\u2026"},
                                           FitCase{"line_break_ends_the_row", "ab\ncd", 100, "ab\u2026"},
                                           FitCase{"empty", "", 0, ""},
                                           FitCase{"multibyte_characters_whole", "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6",
                                                   16, "\u03b1\u03b2\u03b3\u2026"},
                                           FitCase{"one_character_too_many", "abcdef", 20, "abcd\u2026"}),
                         [](const auto& info) { return std::string(info.param.name); });

class FitAtWord : public ::testing::TestWithParam<FitCase> {};

// "BIOLOGY · ENZYME…" is 17 characters, just the 68 allowed; the 29 characters of the Kimura name
// need 116 and lose a whole word at 112. Blanks before the cut are dropped, so the mark follows
// the word directly. A first word too wide by itself is cut inside.
TEST_P(FitAtWord, CutsBetweenWordsWithEllipsis) {
    EXPECT_EQ(talvio::fit_at_word(GetParam().text, GetParam().max_width, four_per_char), GetParam().shown);
}

// Widths in units of 4 per character.
INSTANTIATE_TEST_SUITE_P(
    TextLine, FitAtWord,
    ::testing::Values(FitCase{"fits_whole", "ENZYME KINETICS", 60, "ENZYME KINETICS"},
                      FitCase{"topic_line_ends_at_a_word", "BIOLOGY \u00b7 ENZYME KINETICS", 68,
                              "BIOLOGY \u00b7 ENZYME\u2026"},
                      FitCase{"one_character_short_drops_the_last_word", "Kimura two-parameter distance", 112,
                              "Kimura two-parameter\u2026"},
                      FitCase{"first_word_too_long_is_cut", "Needleman Wunsch", 20, "Need\u2026"},
                      FitCase{"blanks_between_words_do_not_count", "ab   cdefgh", 24, "ab\u2026"},
                      FitCase{"line_break_ends_the_row", "ab cd\nef", 100, "ab cd\u2026"},
                      FitCase{"empty", "", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct WrapCase {
    const char* name;
    const char* text;
    float max_width;
    // Holds at least one line: an empty text gives one empty line, not an empty list.
    std::vector<std::string> lines;
};

class WrapLines : public ::testing::TestWithParam<WrapCase> {};

// Lines are not simply filled. At 36 a row holds nine characters and "K_m = 1.5" would fit, but
// the number moves down to stay beside its unit: "K_m =", "1.5 mM". A comma after the number, or a
// long word such as "generations", frees the next word to move. A word wider than a row parts
// after a hyphen inside it, and is cut between characters where that is not enough.
TEST_P(WrapLines, BreaksOnlyWhereTheTextAllows) {
    EXPECT_EQ(talvio::wrap_lines(GetParam().text, GetParam().max_width, four_per_char), GetParam().lines);
}

// Widths are in units of 4 per character: 76 holds 19 characters, which would end a line at
// "an exponent z of 0." if lines could break after a full stop.
INSTANTIATE_TEST_SUITE_P(
    TextWrap, WrapLines,
    ::testing::Values(
        WrapCase{"fits_on_one_line", "an exponent z", 100, {"an exponent z"}},
        WrapCase{"number_stays_whole", "an exponent z of 0.30103, with", 76, {"an exponent z of", "0.30103, with"}},
        WrapCase{"number_stays_whole_narrower",
                 "an exponent z of 0.30103, with",
                 40,
                 {"an", "exponent z", "of", "0.30103,", "with"}},
        WrapCase{"unit_stays_with_its_number", "K_m = 1.5 mM", 36, {"K_m =", "1.5 mM"}},
        WrapCase{"subscript_symbol_stays_whole", "where K_m is", 24, {"where", "K_m is"}},
        WrapCase{"degrees_stay_with_their_number", "held at 25 °C today", 40, {"held at", "25 °C", "today"}},
        WrapCase{"comma_ends_the_number_so_the_next_word_is_free", "of 2, mM", 16, {"of", "2,", "mM"}},
        WrapCase{"long_word_after_a_number_may_move", "of 3 generations", 48, {"of 3", "generations"}},
        WrapCase{"line_breaks_kept", "first line\nsecond", 100, {"first line", "second"}},
        WrapCase{"empty_paragraph_kept", "a\n\nb", 100, {"a", "", "b"}},
        WrapCase{
            "wider_than_a_line_is_cut_between_characters", "ATGCATGCATGC end", 20, {"ATGCA", "TGCAT", "GC", "end"}},
        WrapCase{"wider_than_a_line_parts_after_its_hyphen",
                 "Hardy-Weinberg: observed",
                 40,
                 {"Hardy-", "Weinberg:", "observed"}},
        WrapCase{
            "the_part_after_the_hyphen_still_too_wide_is_cut", "ab-cdefghijklm", 20, {"ab-", "cdefg", "hijkl", "m"}},
        WrapCase{"a_leading_minus_is_no_place_to_part", "-123456789", 20, {"-1234", "56789"}},
        WrapCase{"empty", "", 50, {""}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

struct WithinCase {
    const char* name;
    const char* text;
    float max_width;
    // Zero counts as one, so some text is shown even where there is no room for a line.
    size_t max_lines;
    std::vector<std::string> lines;
};

class WrapWithin : public ::testing::TestWithParam<WithinCase> {};

// The last line is shortened until the mark fits: "three four" fills all ten characters of a row,
// so "four" goes and "three …" stays, with a blank before the mark. A single long word has no
// earlier blank to fall back to and loses characters instead: "heterozyg…". Text that needs
// exactly the lines allowed gets no mark.
TEST_P(WrapWithin, EndsWithAnEllipsisWhereLinesAreLeftOver) {
    EXPECT_EQ(talvio::wrap_within(GetParam().text, GetParam().max_width, GetParam().max_lines, four_per_char),
              GetParam().lines);
}

// Widths in units of 4 per character: 40 holds 10 characters, "…" included. The last line shown ends
// after a whole word ("…letters o…" once ended a caption).
INSTANTIATE_TEST_SUITE_P(
    Caption, WrapWithin,
    ::testing::Values(
        WithinCase{"short_caption_untouched", "Fraction kept", 100, 3, {"Fraction kept"}},
        WithinCase{"exactly_the_lines_there_are", "one two three four", 40, 2, {"one two", "three four"}},
        WithinCase{
            "a_line_left_over_ends_the_last_shown", "one two three four five", 40, 2, {"one two", "three \u2026"}},
        WithinCase{"a_full_last_line_is_shortened_for_the_mark",
                   "heterozygosity retained under drift",
                   40,
                   1,
                   {"heterozyg\u2026"}},
        WithinCase{"no_room_still_shows_one_line", "one two three", 40, 0, {"one two \u2026"}},
        WithinCase{"a_word_longer_than_a_line", "ATGCATGCATGCATGC", 20, 2, {"ATGCA", "TGCA\u2026"}},
        WithinCase{"wide_characters_counted_whole",
                   "\u03b1\u03b2\u03b3 \u03b4\u03b5\u03b6 \u03b7\u03b8",
                   28,
                   1,
                   {"\u03b1\u03b2\u03b3 \u2026"}},
        WithinCase{"empty_caption", "", 40, 2, {""}}),
    [](const auto& info) { return std::string(info.param.name); });
