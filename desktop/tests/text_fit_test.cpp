#include "ui/text_fit.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

// Every character, "…" included, is 4 units wide.
float four_per_char(std::string_view s) {
    float chars = 0;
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

INSTANTIATE_TEST_SUITE_P(
    TextLine, FitOneLine,
    ::testing::Values(FitCase{"fits", "abcde", 20, "abcde"},
                      FitCase{"inside_a_long_word", "Needleman", 20, "Need\u2026"},
                      FitCase{"narrow_width_raised_to_ten", "abcdef", 2, "a\u2026"},
                      FitCase{"line_break_ends_the_row", "ab\ncd", 100, "ab\u2026"},
                      FitCase{"empty", "", 0, ""},
                      FitCase{"multibyte_characters_whole", "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6", 16,
                              "\u03b1\u03b2\u03b3\u2026"},
                      FitCase{"one_character_too_many", "abcdef", 20, "abcd\u2026"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
