/*
 * Pins how values and headings are turned into display text: a table of input and expected strings
 * drives the trimming of a trailing ".0", and two plain tests cover the joined value lines and
 * upper-casing.
 */
#include "ui/value_text.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

struct PointZeroCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    const char* shown;
};

class DropPointZero : public ::testing::TestWithParam<PointZeroCase> {};

TEST_P(DropPointZero, Trims) { EXPECT_EQ(talvio::drop_point_zero(GetParam().text), GetParam().shown); }

// Only an optional minus, ASCII digits and a final ".0" are trimmed: "-3.0" gives "-3", while
// "3.00", "+3.0" and ".0" come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    ValueText, DropPointZero,
    ::testing::Values(PointZeroCase{"three", "3.0", "3"}, PointZeroCase{"minus_three", "-3.0", "-3"},
                      PointZeroCase{"minus_zero", "-0.0", "-0"}, PointZeroCase{"ten", "10.0", "10"},
                      PointZeroCase{"zero", "0.0", "0"}, PointZeroCase{"leading_zeros", "007.0", "007"},
                      PointZeroCase{"empty", "", ""}, PointZeroCase{"point_zero", ".0", ".0"},
                      PointZeroCase{"minus_point_zero", "-.0", "-.0"}, PointZeroCase{"five", "5", "5"},
                      PointZeroCase{"two_zeros", "3.00", "3.00"}, PointZeroCase{"half", "3.50", "3.50"},
                      PointZeroCase{"exponent", "2.0e5", "2.0e5"}, PointZeroCase{"plus", "+3.0", "+3.0"},
                      PointZeroCase{"thousands", "1,000.0", "1,000.0"}, PointZeroCase{"blank_before", " 3.0", " 3.0"},
                      PointZeroCase{"blank_after", "3.0 ", "3.0 "}, PointZeroCase{"version", "1.5.0", "1.5.0"},
                      PointZeroCase{"two_minus", "--3.0", "--3.0"},
                      PointZeroCase{"arabic_digit", "\u0663.0", "\u0663.0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadValueLines, JoinsSymbolValueAndUnit) {
    // Trimming looks at the whole value, so "12.0" becomes "12" but the list keeps its "2.0"; an
    // empty unit adds no trailing space.
    EXPECT_EQ(
        talvio::read_value_lines({{"n", "12.0", "kg"}, {"n", "12.0", ""}, {"n", "0.25", ""}, {"v", "[1, 2.0]", ""}}),
        (std::vector<std::string>{"n = 12 kg", "n = 12", "n = 0.25", "v = [1, 2.0]"}));
    EXPECT_TRUE(talvio::read_value_lines({}).empty());
}

TEST(SmallHeadingText, FullUpperCase) {
    EXPECT_EQ(talvio::upper_case_text("Holds when"), "HOLDS WHEN");
    EXPECT_EQ(talvio::upper_case_text("KEYBOARD"), "KEYBOARD");
    // One letter becomes two here, which a letter-for-letter mapping could not give.
    EXPECT_EQ(talvio::upper_case_text("straße"), "STRASSE");
}

}  // namespace
