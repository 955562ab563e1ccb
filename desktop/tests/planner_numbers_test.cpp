// Values in sentences: figures and spelt numbers with the unit words after them, the text a
// computed number takes in an action, and the phrase search every reader shares.
#include "intent/numbers.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "case_names.hpp"
#include "planner_fixture.hpp"

namespace {

// Checks numbers in both directions: number_text turns a double into the text of an action, and
// read_sentence_value reads a value from the words at a given position. A value read carries its
// text, its number, its unit if it has one, and how many words it took, so that a caller knows
// where to go on. The table of number words and the phrase search are then tried alone, without
// the reader around them.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
using talvio::planner_test::words;

struct NumberTextCase {
    const char* name;
    double value;
    const char* text;
};

class NumberText : public ::testing::TestWithParam<NumberTextCase> {};

// The limit of six digits applies to values with a fraction: 123456.789 becomes "123457", while
// the whole number 1234567 keeps all seven digits.
TEST_P(NumberText, KeepsSixSignificantDigits) { EXPECT_EQ(number_text(GetParam().value), GetParam().text); }

// The cases stand on both sides of the limits where the form changes. 999999999 is written out but
// 1e9 takes an exponent; 0.0001 is written out but 0.00001234 becomes "1.234e-5", with no padding
// zero in the exponent. Negative zero loses its sign, and infinity and not-a-number become "0", so
// none of them reaches an action as a word.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberText,
    ::testing::Values(
        NumberTextCase{"whole", 120, "120"}, NumberTextCase{"half", 0.5, "0.5"}, NumberTextCase{"twelve", 12, "12"},
        NumberTextCase{"two_decimals", 100.25, "100.25"}, NumberTextCase{"pi_rounded", 3.14159265, "3.14159"},
        NumberTextCase{"third", 1.0 / 3, "0.333333"}, NumberTextCase{"rounds_up", 2000.0 / 3, "666.667"},
        NumberTextCase{"large_fraction_dropped", 123456.789, "123457"},
        NumberTextCase{"million_whole", 1234567, "1234567"},
        NumberTextCase{"just_below_billion", 999999999, "999999999"},
        NumberTextCase{"smallest_fixed", 0.0001, "0.0001"}, NumberTextCase{"small_fixed", 0.00012345, "0.00012345"},
        NumberTextCase{"small_scientific", 0.00001234, "1.234e-5"}, NumberTextCase{"power_below", 1e-5, "1e-5"},
        NumberTextCase{"negative_small", -1e-7, "-1e-7"}, NumberTextCase{"billion", 1e9, "1e9"},
        NumberTextCase{"billions", 2.5e9, "2.5e9"}, NumberTextCase{"negative", -3.5, "-3.5"},
        NumberTextCase{"zero", 0, "0"}, NumberTextCase{"negative_zero", -0.0, "0"},
        NumberTextCase{"infinite", std::numeric_limits<double>::infinity(), "0"},
        NumberTextCase{"not_a_number", std::numeric_limits<double>::quiet_NaN(), "0"}));

// A refused sentence sets only the first four fields: the test returns before it compares the
// rest, so their defaults are not expectations.
struct ValueCase {
    const char* name;
    const char* sentence;
    size_t position;
    bool read;
    // Figures keep the spelling they were typed in, apart from a leading plus: "1e3" stays "1e3"
    // beside the value 1000. Spelt numbers get digits instead.
    const char* text = "";
    double value = 0;
    const char* unit = "";  // "" for none
    // Counts the words taken from the position on, the unit included: "half a second" takes 3, and
    // "ten per cent" takes 3 with the unit "%".
    size_t words = 0;
};

class ReadSentenceValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ReadSentenceValue, ReadsTheValueAndItsUnit) {
    const ValueCase& c = GetParam();
    auto value = read_sentence_value(words(c.sentence), c.position);
    // A mismatch ends the test here, and an expected refusal returns on the next line, so the
    // value is read below only when there is one.
    ASSERT_EQ(value.has_value(), c.read);
    if (!value) return;
    EXPECT_EQ(value->text, c.text);
    // This comparison allows for rounding in the last bits, which a value put together from spelt
    // decimals may have, and still accepts infinity as equal to infinity for "1e999".
    EXPECT_DOUBLE_EQ(value->value, c.value);
    // A missing unit is compared as "", so this check cannot tell it from a unit that is present
    // but empty.
    EXPECT_EQ(value->unit.value_or(""), c.unit);
    EXPECT_EQ(value->words, c.words);
}

// Spelt numbers are built by place: "two thousand five hundred" is 2 x 1000 + 5 x 100 = 2500, and
// "twenty five hundred" is 25 x 100. An order English does not use, such as "five twenty", gives
// no value, not even its first word. Words that do not belong to the value are left uncounted:
// "one point five million" reads 1.5 from 3 words and leaves "million", and "three point" reads 3
// from 1 word.
INSTANTIATE_TEST_SUITE_P(
    Sentences, ReadSentenceValue,
    ::testing::Values(ValueCase{"plus_sign_dropped_with_unit", "+120 s", 0, true, "120", 120, "s", 2},
                      ValueCase{"negative_minutes", "-5 minutes", 0, true, "-5", -5, "min", 2},
                      ValueCase{"exponent_text_as_written", "1e3 ms", 0, true, "1e3", 1000, "ms", 2},
                      // A unit of an input is the reader's to read: the number alone is the planner's.
                      ValueCase{"unit_of_an_input_left_to_the_reader", "50 mM", 0, true, "50", 50, "", 1},
                      ValueCase{"leading_point", ".5", 0, true, ".5", 0.5, "", 1},
                      ValueCase{"trailing_point_not_a_number", "5.", 0, false},
                      ValueCase{"two_signs_not_a_number", "++5", 0, false},
                      ValueCase{"thousands_comma_not_a_number", "1,000", 0, false},
                      ValueCase{"twenty_five", "twenty five", 0, true, "25", 25, "", 2},
                      // Words that form no number as English writes one are no value, never a sum.
                      ValueCase{"units_after_units_no_number", "one two three", 0, false},
                      ValueCase{"units_before_tens_no_number", "five twenty", 0, false},
                      ValueCase{"tens_after_tens_no_number", "twenty twenty", 0, false},
                      ValueCase{"multiplier_twice_no_number", "two thousand thousand", 0, false},
                      ValueCase{"tens_then_hundred", "twenty five hundred", 0, true, "2500", 2500, "", 3},
                      ValueCase{"one_point_five_million", "one point five million", 0, true, "1.5", 1.5, "", 3},
                      ValueCase{"a_hundred_thousand", "a hundred thousand", 0, true, "100000", 100000, "", 3},
                      ValueCase{"a_thousand", "a thousand", 0, true, "1000", 1000, "", 2},
                      ValueCase{"a_million", "a million", 0, true, "1000000", 1000000, "", 2},
                      ValueCase{"thousand_alone", "thousand", 0, false},
                      ValueCase{"hundred_alone", "hundred", 0, false},
                      ValueCase{"point_five_alone", "point five", 0, false},
                      ValueCase{"three_point", "three point", 0, true, "3", 3, "", 1},
                      ValueCase{"twenty_point_five", "twenty point five", 0, true, "20.5", 20.5, "", 3},
                      ValueCase{"three_point_one_four", "three point one four", 0, true, "3.14", 3.14, "", 4},
                      ValueCase{"five_point_zero_five", "five point zero five", 0, true, "5.05", 5.05, "", 4},
                      ValueCase{"two_hundred_five", "two hundred five", 0, true, "205", 205, "", 3},
                      ValueCase{"twelve_hundred", "twelve hundred", 0, true, "1200", 1200, "", 2},
                      ValueCase{"two_thousand_five_hundred", "two thousand five hundred", 0, true, "2500", 2500, "", 4},
                      ValueCase{"million_two_hundred_thousand", "one million two hundred thousand", 0, true, "1200000",
                                1200000, "", 5},
                      ValueCase{"one_half", "one half", 0, true, "0.5", 0.5, "", 2},
                      ValueCase{"a_half_read_at_half", "a half", 1, true, "0.5", 0.5, "", 1},
                      ValueCase{"half_alone", "half", 0, false},
                      ValueCase{"half_a_second", "half a second", 0, true, "0.5", 0.5, "s", 3},
                      ValueCase{"half_an_hour_has_no_unit", "half an hour", 0, true, "0.5", 0.5, "", 2},
                      ValueCase{"ten_percent", "ten per cent", 0, true, "10", 10, "%", 3},
                      ValueCase{"dozen_is_no_number", "dozen", 0, false}, ValueCase{"position_outside", "5", 1, false},
                      ValueCase{"beyond_range_is_infinite_text_kept", "1e999", 0, true, "1e999",
                                std::numeric_limits<double>::infinity(), "", 1}));

// "a" has no value of its own here, though the reader above takes "a thousand" as 1000. "Five"
// fails because the lookup minds capitals, so a word has to be in lower case before it is looked
// up.
TEST(NumberWordValue, KnowsOnlyTheTableWords) {
    EXPECT_EQ(number_word_value("ninety"), 90);
    EXPECT_EQ(number_word_value("zero"), 0);
    EXPECT_FALSE(number_word_value("a"));
    EXPECT_FALSE(number_word_value("dozen"));
    EXPECT_FALSE(number_word_value("Five"));
}

// The result is the index of the phrase's first word, counted from 0. "in half" stands at 2 and at
// 4 in the third sentence, and the earlier one is given. A phrase longer than the words must come
// back as not found, and "full" must not match inside "fullscreen".
TEST(FindPhrase, FindsTheFirstWholeWordOccurrence) {
    EXPECT_EQ(find_phrase(words("show it full screen"), "full screen"), 2u);
    EXPECT_FALSE(find_phrase(words("show"), "show me"));
    EXPECT_EQ(find_phrase(words("cut it in half in half"), "in half"), 2u);
    EXPECT_FALSE(find_phrase(words("fullscreen"), "full"));
}

}  // namespace
