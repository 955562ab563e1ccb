/*
 * Checks how numbers are turned into text and read back, then how number text with unclear commas
 * or blanks is refused. Tables of named rows run through parameterized suites: a row gives the
 * input and the expected text or reading, and one short test body compares them. The formatters
 * and two of the readers are then held against CPython, first with a stored table of rows and then
 * with doubles made by a script during the run. The later tests pin advice to the user, often word
 * for word, so a change of wording in those functions shows up here. The tests share constants and
 * small helpers but no changing state, so they can run alone or in any order.
 */
#include "tal/num.hpp"

#include "tal/process.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// GoogleTest takes the name of a parameterized test as a std::string, made of letters, digits and
// underscores and unique within its suite. Two rows of one table with the same name, or a name
// with a blank or a dash, stop the test program before its tests run.
std::string row_name(const char* name) { return name; }

// ---- format_significant -------------------------------------------------------------------------

struct SignificantCase {
    const char* name;
    // Number of significant digits asked for; 0 is taken as 1, so 123 gives "1e+02".
    unsigned n;
    double x;
    const char* expected;
};

class FormatSignificant : public ::testing::TestWithParam<SignificantCase> {};

// The returned string is compared with the C string by content. The row itself holds just pointers
// to literals, so it can be copied freely by the framework.
TEST_P(FormatSignificant, MatchesPercentG) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::format_significant(c.n, c.x), c.expected);
}

// Rows follow the %g rule: after rounding to n digits, a decimal exponent from -4 up to n - 1 is
// written in fixed form, any other with an exponent. 1234567 at 6 digits has exponent 6, so it
// becomes "1.23457e+06". The exponent is taken after rounding: 999.9 at 2 digits rounds to 1000,
// whose exponent 3 is past the limit, hence "1e+03". Zeros after the point are stripped, so
// 9.99951 at 4 digits goes from 10.00 to "10". A NaN loses its sign, while a zero keeps it.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatSignificant,
    ::testing::Values(
        SignificantCase{"exponent_form_at_precision", 3, 1234.5, "1.23e+03"},
        SignificantCase{"small_fixed_at_minus_4", 6, 0.0001, "0.0001"},
        SignificantCase{"exponent_form_below_minus_4", 6, 0.00001234, "1.234e-05"},
        SignificantCase{"fixed_with_leading_zeros", 3, 0.000123456, "0.000123"},
        SignificantCase{"large_power_of_ten", 6, 1e16, "1e+16"},
        SignificantCase{"integer_fills_precision", 6, 123456, "123456"},
        SignificantCase{"integer_beyond_precision", 6, 1234567, "1.23457e+06"},
        SignificantCase{"trailing_zeros_of_integer_kept", 6, 100, "100"}, SignificantCase{"negative", 6, -2.5, "-2.5"},
        SignificantCase{"tie_to_even_down", 1, 2.5, "2"}, SignificantCase{"tie_to_even_up", 1, 3.5, "4"},
        SignificantCase{"rounding_carries_into_exponent", 4, 9.99951, "10"},
        SignificantCase{"sum_rounds_to_short", 12, 0.1 + 0.2, "0.3"},
        SignificantCase{"seventeen_digits", 17, 0.1, "0.10000000000000001"},
        SignificantCase{"zero_count_is_one", 0, 123, "1e+02"}, SignificantCase{"one_digit_small", 1, 0.00005, "5e-05"},
        SignificantCase{"power_without_point", 3, 1e20, "1e+20"},
        SignificantCase{"exponent_form_with_fraction", 3, 1.5e20, "1.5e+20"}, SignificantCase{"zero", 6, 0.0, "0"},
        SignificantCase{"negative_zero", 6, -0.0, "-0"}, SignificantCase{"negative_zero_one_digit", 1, -0.0, "-0"},
        SignificantCase{"nan", 6, nan_value, "nan"}, SignificantCase{"negative_nan", 6, -nan_value, "nan"},
        SignificantCase{"plus_infinity", 6, inf, "inf"}, SignificantCase{"minus_infinity", 3, -inf, "-inf"},
        SignificantCase{"three_digit_exponent", 6, 1e300, "1e+300"},
        SignificantCase{"smallest_subnormal", 6, 5e-324, "4.94066e-324"},
        SignificantCase{"largest_double", 17, 1.7976931348623157e308, "1.7976931348623157e+308"},
        SignificantCase{"exact_binary_value_many_digits", 30, 0.1, "0.100000000000000005551115123126"},
        SignificantCase{"rounding_up_to_next_power", 2, 999.9, "1e+03"}),
    [](const auto& info) { return row_name(info.param.name); });

TEST(FormatSignificantLimits, LargestCountWritesEveryDigit) {
    std::string text = tal::format_significant(65536, 1.0 / 3.0);
    // 0.333...: the exact binary value has 54 significant decimal digits, then zeros that are stripped.
    EXPECT_EQ(text, "0.333333333333333314829616256247390992939472198486328125");
    // A count far past 65536 must give the same text: the digits of this value end long before
    // either count, so nothing is left to add.
    EXPECT_EQ(tal::format_significant(4'000'000'000u, 1.0 / 3.0), text);
}

// ---- format_float_repr --------------------------------------------------------------------------

struct ReprCase {
    const char* name;
    // No digit count stands beside it: the repr form picks the fewest digits that read back as the
    // same double.
    double x;
    const char* expected;
};

class FormatFloatRepr : public ::testing::TestWithParam<ReprCase> {};

TEST_P(FormatFloatRepr, MatchesPythonRepr) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::format_float_repr(c.x), c.expected);
}

// Fixed form reaches up to exponent 15 here, whatever the number of digits, and a whole number
// keeps ".0": 1e15 is "1000000000000000.0", 1e16 is "1e+16". In the row of seventeen digits the
// literal ends in 67 but the text in 68, because doubles of that size lie 2 apart and the tie goes
// to the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatFloatRepr,
    ::testing::Values(
        ReprCase{"zero", 0.0, "0.0"}, ReprCase{"negative_zero", -0.0, "-0.0"}, ReprCase{"tenth", 0.1, "0.1"},
        ReprCase{"hundred", 100.0, "100.0"}, ReprCase{"fraction", 123.456, "123.456"},
        ReprCase{"negative", -1234.5, "-1234.5"}, ReprCase{"fixed_at_minus_4", 0.0001, "0.0001"},
        ReprCase{"exponent_below_minus_4", 0.00001, "1e-05"}, ReprCase{"exponent_with_fraction", 0.000015, "1.5e-05"},
        ReprCase{"fixed_up_to_15", 1e15, "1000000000000000.0"}, ReprCase{"exponent_from_16", 1e16, "1e+16"},
        ReprCase{"seventeen_digits", 12345678901234567.0, "1.2345678901234568e+16"},
        ReprCase{"power_22", 1e22, "1e+22"},
        ReprCase{"largest_double", 1.7976931348623157e308, "1.7976931348623157e+308"},
        ReprCase{"smallest_subnormal", 5e-324, "5e-324"},
        ReprCase{"sum_keeps_its_error", 0.1 + 0.2, "0.30000000000000004"},
        ReprCase{"integer_part_and_fraction", 1234567890123.5, "1234567890123.5"}, ReprCase{"nan", nan_value, "nan"},
        ReprCase{"negative_nan", -nan_value, "nan"}, ReprCase{"plus_infinity", inf, "inf"},
        ReprCase{"minus_infinity", -inf, "-inf"}),
    [](const auto& info) { return row_name(info.param.name); });

// ---- readers ------------------------------------------------------------------------------------

enum class Expect { Value, Nothing, NaN };

// One row type serves the three reader suites, so the same text can be expected to read
// differently in each: " 1" style blanks, underscores and the words for NaN and infinity are what
// tell the readers apart.
struct ReadCase {
    const char* name;
    const char* text;
    Expect expect;
    // Compared for Expect::Value rows; the others put 0 here as a filler.
    double value;
};

// Compares bit for bit, so the sign of a zero counts.
void expect_read(const std::optional<double>& got, const ReadCase& c) {
    switch (c.expect) {
    // value_or lets the failure message name the number that was read without touching an empty
    // optional.
    case Expect::Nothing: EXPECT_FALSE(got.has_value()) << "read as " << got.value_or(0); return;
    case Expect::NaN:
        // ASSERT leaves this helper at once, so the value is not taken from an empty optional on
        // the next line. It returns from the helper and not from the calling test, which has
        // nothing more to do after the call.
        ASSERT_TRUE(got.has_value());
        // A NaN is unequal to itself and may carry any sign or payload, so the row asks for the
        // kind of value and not for its bits.
        EXPECT_TRUE(std::isnan(*got));
        return;
    case Expect::Value:
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(std::bit_cast<uint64_t>(*got), std::bit_cast<uint64_t>(c.value)) << *got << " vs " << c.value;
        return;
    }
}

class ParsePythonFloat : public ::testing::TestWithParam<ReadCase> {};
TEST_P(ParsePythonFloat, ReadsLikePythonFloat) { expect_read(tal::parse_python_float(GetParam().text), GetParam()); }

// An underscore is accepted between two digits, in the exponent too: "1e1_0" is 1e10, while "1_.5"
// and "1__0" give nothing. Blanks around the number are dropped, Unicode ones included, but a
// blank inside refuses the text. Overflow is a reading and not a failure: "1e400" gives infinity.
// "nan(1)" and "0x10", which C's strtod takes, are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ParsePythonFloat,
    ::testing::Values(
        ReadCase{"blanks_sign_and_underscore", " -1_000.5 ", Expect::Value, -1000.5},
        ReadCase{"double_underscore", "1__0", Expect::Nothing, 0},
        ReadCase{"trailing_underscore", "1_", Expect::Nothing, 0},
        ReadCase{"leading_underscore", "_1", Expect::Nothing, 0},
        ReadCase{"underscore_before_point", "1_.5", Expect::Nothing, 0},
        ReadCase{"underscore_in_exponent", "1e1_0", Expect::Value, 1e10},
        ReadCase{"two_signs", "+-1", Expect::Nothing, 0}, ReadCase{"exponent_alone", "e5", Expect::Nothing, 0},
        ReadCase{"empty", "", Expect::Nothing, 0}, ReadCase{"blanks_only", " \t\n", Expect::Nothing, 0},
        ReadCase{"sign_only", "-", Expect::Nothing, 0}, ReadCase{"negative_nan", "-nan", Expect::NaN, 0},
        ReadCase{"nan_any_case", "NaN", Expect::NaN, 0}, ReadCase{"infinity_word", "Infinity", Expect::Value, inf},
        ReadCase{"negative_inf", "-iNF", Expect::Value, -inf},
        ReadCase{"nan_with_payload", "nan(1)", Expect::Nothing, 0},
        ReadCase{"trailing_point", "1.", Expect::Value, 1.0}, ReadCase{"leading_point", ".5", Expect::Value, 0.5},
        ReadCase{"point_alone", ".", Expect::Nothing, 0}, ReadCase{"exponent", "1e5", Expect::Value, 1e5},
        ReadCase{"two_points", "1.2.3", Expect::Nothing, 0},
        ReadCase{"exponent_without_digits", "1e", Expect::Nothing, 0},
        ReadCase{"hexadecimal", "0x10", Expect::Nothing, 0}, ReadCase{"inner_blank", "1 0", Expect::Nothing, 0},
        ReadCase{"negative_zero", "-0", Expect::Value, -0.0}, ReadCase{"overflow", "1e400", Expect::Value, inf},
        ReadCase{"unicode_blanks", "\u00a0\u20032.5\u3000", Expect::Value, 2.5},
        ReadCase{"non_ascii_digit", "\u0661", Expect::Nothing, 0},
        ReadCase{"minus_sign_character", "\u22121", Expect::Nothing, 0}),
    [](const auto& info) { return row_name(info.param.name); });

class ParseDecimalLiteral : public ::testing::TestWithParam<ReadCase> {};
TEST_P(ParseDecimalLiteral, ReadsStrictly) { expect_read(tal::parse_decimal_literal(GetParam().text), GetParam()); }

// Here blanks, underscores and words are refused, and the edges of the double range are pinned.
// Too large a number gives infinity and too small a one gives zero, both with the sign of the
// text. Half the smallest subnormal is about 2.47032822920623272e-324, so the row ending in 28
// rounds up to 5e-324 and the one ending in 27 falls to 0. A zero mantissa wins over a huge
// exponent, and a huge exponent must not wrap round in an integer.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseDecimalLiteral,
    ::testing::Values(
        ReadCase{"integer", "42", Expect::Value, 42.0}, ReadCase{"plus_sign", "+1.5", Expect::Value, 1.5},
        ReadCase{"json_number_text", "-1.50e-3", Expect::Value, -1.5e-3},
        ReadCase{"nan_payload", "nan(1)", Expect::Nothing, 0}, ReadCase{"nan_word", "nan", Expect::Nothing, 0},
        ReadCase{"inf_word", "inf", Expect::Nothing, 0}, ReadCase{"exponent_without_digits", "1e", Expect::Nothing, 0},
        ReadCase{"exponent_sign_without_digits", "1e+", Expect::Nothing, 0},
        ReadCase{"overflow", "1e400", Expect::Value, inf}, ReadCase{"negative_overflow", "-1e400", Expect::Value, -inf},
        ReadCase{"long_mantissa_overflow", "123456789012345678901234567890e300", Expect::Value, inf},
        ReadCase{"underflow", "1e-400", Expect::Value, 0.0},
        ReadCase{"negative_underflow", "-1e-400", Expect::Value, -0.0},
        ReadCase{"fraction_underflow", "0.000001e-320", Expect::Value, 0.0},
        ReadCase{"huge_exponent_text", "1e99999999999999999999999", Expect::Value, inf},
        ReadCase{"zero_with_huge_exponent", "0e99999999999999999999999", Expect::Value, 0.0},
        ReadCase{"subnormal", "1e-310", Expect::Value, 1e-310},
        ReadCase{"half_smallest_subnormal_rounds_up", "2.4703282292062328e-324", Expect::Value, 5e-324},
        ReadCase{"below_half_smallest_subnormal", "2.4703282292062327e-324", Expect::Value, 0.0},
        ReadCase{"rounds_to_largest", "1.7976931348623158e308", Expect::Value, 1.7976931348623157e308},
        ReadCase{"leading_blank", " 1", Expect::Nothing, 0}, ReadCase{"trailing_blank", "1 ", Expect::Nothing, 0},
        ReadCase{"underscore", "1_0", Expect::Nothing, 0}, ReadCase{"two_signs", "--1", Expect::Nothing, 0},
        ReadCase{"sign_only", "+", Expect::Nothing, 0}, ReadCase{"point_alone", ".", Expect::Nothing, 0},
        ReadCase{"point_and_exponent", "1.e5", Expect::Value, 1e5},
        ReadCase{"hexadecimal", "0x1p3", Expect::Nothing, 0}, ReadCase{"empty", "", Expect::Nothing, 0}),
    [](const auto& info) { return row_name(info.param.name); });

class ParseFloatText : public ::testing::TestWithParam<ReadCase> {};
TEST_P(ParseFloatText, ReadsLiteralsAndWords) { expect_read(tal::parse_float_text(GetParam().text), GetParam()); }

// This reader stands between the other two: it takes the words in any case and with a sign, as the
// Python reader does, but refuses blanks around the text, as the strict one does. A word must be
// whole, so "infin" is nothing although it begins with "inf".
INSTANTIATE_TEST_SUITE_P(Table, ParseFloatText,
                         ::testing::Values(ReadCase{"literal", "2.5", Expect::Value, 2.5},
                                           ReadCase{"infinity_any_case", "InFinity", Expect::Value, inf},
                                           ReadCase{"negative_inf", "-inf", Expect::Value, -inf},
                                           ReadCase{"plus_nan", "+NaN", Expect::NaN, 0},
                                           ReadCase{"nan_payload", "nan(1)", Expect::Nothing, 0},
                                           ReadCase{"partial_word", "infin", Expect::Nothing, 0},
                                           ReadCase{"blank_around", " 1", Expect::Nothing, 0},
                                           ReadCase{"exponent_without_digits", "1e", Expect::Nothing, 0}),
                         [](const auto& info) { return row_name(info.param.name); });

// ---- differential table from CPython -------------------------------------------------------------

TEST(NumCPythonTable, AgreesWithFrozenRows) {
    // TAL_TEST_DATA has to be a macro that expands to a string literal, since it is joined to the
    // file name by placing the two side by side.
    std::ifstream in(TAL_TEST_DATA "/num_cpython.txt");
    ASSERT_TRUE(in) << "missing " TAL_TEST_DATA "/num_cpython.txt";
    std::string line;
    // Counted so that a file without rows fails at the end instead of passing with nothing
    // compared.
    size_t rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string bits_text, significant, repr;
        unsigned n = 0;
        // A row is four fields parted by blanks: the bits of the double in hexadecimal, the digit
        // count, the text at that count, and the repr.
        fields >> bits_text >> n >> significant >> repr;
        // The double comes from its bits, so no decimal reading can shift the input:
        // 3ff8000000000000 is exactly 1.5. Text that is not hexadecimal makes stoull throw, which
        // fails the test.
        double x = std::bit_cast<double>(std::stoull(bits_text, nullptr, 16));
        // ASSERT stops at the first row that differs, so one broken rule does not print a message
        // for the whole table.
        ASSERT_EQ(tal::format_significant(n, x), significant) << line;
        ASSERT_EQ(tal::format_float_repr(x), repr) << line;
        // Python writes -x as "-" before the text of x, and the reader gives x back from repr.
        std::string minus_significant = significant[0] == '-' ? significant.substr(1) : "-" + significant;
        std::string minus_repr = repr[0] == '-' ? repr.substr(1) : "-" + repr;
        ASSERT_EQ(tal::format_significant(n, -x), minus_significant) << line;
        ASSERT_EQ(tal::format_float_repr(-x), minus_repr) << line;
        // Rows must hold finite numbers. The strict reader gives nothing for "inf" or "nan", and a
        // NaN would already fail above, as its negated text is expected to gain a "-" that the
        // formatters do not write.
        ASSERT_EQ(tal::parse_decimal_literal(repr), x) << line;
        ++rows;
    }
    EXPECT_GT(rows, 0u);
}

// Fresh random doubles each run, printed by Debian's CPython; TAL_NUM_SEED repeats a run.
TEST(NumCPythonLive, AgreesWithPythonOnFreshDoubles) {
    const char* python = "/usr/bin/python3";
    // A machine without this interpreter skips the comparison; the stored table above still covers
    // the formatters there.
    if (access(python, X_OK) != 0) GTEST_SKIP() << "no " << python;
    uint64_t seed = std::random_device{}();
    // The variable replaces the random seed with a decimal number; text without leading digits is
    // read as seed 0.
    if (const char* fixed = std::getenv("TAL_NUM_SEED")) seed = std::strtoull(fixed, nullptr, 10);
    // Adds the seed to any failure below, which is what makes a failing random run repeatable.
    SCOPED_TRACE("TAL_NUM_SEED=" + std::to_string(seed));
    auto run = tal::run_process(
        {python, TAL_TEST_DATA "/gen_num_table.py", "--seed", std::to_string(seed), "--count", "100000"}, {},
        size_t{64} << 20);  // the whole table, not the tail kept of a child's output
    // The checks go from the outside in: the process ran, it ended well, and its output is
    // complete. Comparing rows before that would blame the formatters for a script that failed or
    // for a table with its beginning missing.
    ASSERT_TRUE(run.has_value()) << run.error().message;
    ASSERT_TRUE(run->status.success()) << run->err;
    ASSERT_FALSE(run->out_cut) << "the table is longer than the 64 MiB kept of it";
    std::istringstream lines(run->out);
    std::string line;
    size_t rows = 0;
    // Unlike the stored table, no line is skipped here: a blank line or a heading printed by the
    // script would make stoull throw.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string bits_text, significant, repr;
        unsigned n = 0;
        fields >> bits_text >> n >> significant >> repr;
        double x = std::bit_cast<double>(std::stoull(bits_text, nullptr, 16));
        ASSERT_EQ(tal::format_significant(n, x), significant) << line;
        ASSERT_EQ(tal::format_float_repr(x), repr) << line;
        // The Python reader is checked here, where the stored table uses the strict one. The
        // comparison is by ==, so the sign of a zero is not checked at this step.
        ASSERT_EQ(tal::parse_python_float(repr), x) << line;
        ++rows;
    }
    // The count asked of the script is written in its arguments too; the two must change together.
    // A smaller number here means the output ended early.
    EXPECT_EQ(rows, 100000u);
}

// Counts, indices and budgets of the command line and the figure requests: digits only.
TEST(ReadUnsignedDecimal, TakesDigitsAfterOnePlusWithin64Bits) {
    struct Case {
        const char* text;
        std::optional<uint64_t> value;
    };
    // The largest accepted value is 2^64 - 1. One more, 18446744073709551616, must give nothing
    // rather than wrap round to 0. Leading zeros are plain digits, so "007" is 7, and forms such
    // as "10.0" or "4e2" are refused although their values are whole.
    const Case cases[] = {
        {"0", 0},
        {"+7", 7},
        {"007", 7},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++1", std::nullopt},
        {"-1", std::nullopt},
        {"4e2", std::nullopt},
        {"10.0", std::nullopt},
        {" 5", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // ARABIC-INDIC DIGIT THREE is no digit here
    };
    for (const Case& c : cases) EXPECT_EQ(tal::read_unsigned_decimal(c.text), c.value) << c.text;
}

TEST(PlainDecimal, ShortestDigitsWithoutExponent) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x;
        // A std::string and not a literal, because the row for 5e-324 builds its text: 323 zeros
        // after the point, then the 5 in the 324th place.
        std::string text;
    };
    const Case cases[] = {
        {1600.0, "1600"},      {1600.5, "1600.5"},  {-0.667, "-0.667"},
        {1e10, "10000000000"}, {1e-7, "0.0000001"}, {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "-0"},          {inf, "inf"},        {-inf, "-inf"},
        {nan, "NaN"},          {-nan, "NaN"},       {5e-324, "0." + std::string(323, '0') + "5"},
    };
    for (const Case& c : cases) EXPECT_EQ(tal::plain_decimal(c.x), c.text) << c.text;
    // The word for NaN is the caller's choice, "NaN" unless told otherwise; the sign is dropped in
    // both spellings.
    EXPECT_EQ(tal::plain_decimal(-nan, tal::NanWord::Lower), "nan");
    // The largest double is about 1.8 times 10^308, so it has 309 digits before the point; the
    // size also shows that no point or ".0" is added.
    EXPECT_EQ(tal::plain_decimal(1.7976931348623157e308).size(), 309u);
}

TEST(PlainDecimal, FloatsTakeTheFloatsShortestDigits) {
    // The float must be formatted as a float. Widened to double first, 0.1f would come out as
    // 0.10000000149011612.
    EXPECT_EQ(tal::plain_decimal(0.1f), "0.1");
    EXPECT_EQ(tal::plain_decimal(1e-7f), "0.0000001");
    // A large whole float is written with its exact digits, not with its shortest digits filled up
    // with zeros.
    EXPECT_EQ(tal::plain_decimal(3.4028235e38f), "340282346638528859811704183484516925440");
    EXPECT_EQ(tal::plain_decimal(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(tal::plain_decimal(-std::numeric_limits<float>::infinity(), tal::NanWord::Lower), "-inf");
}

}  // namespace

TEST(NumberText, CommaBetweenDigitsIsOneNumber) {
    EXPECT_EQ(tal::number_with_comma("Ne = 10,000"), "10,000");
    EXPECT_EQ(tal::number_with_comma("1,200,300.5 and more"), "1,200,300.5");
    EXPECT_EQ(tal::number_with_comma("7,4"), "7,4");
    // A comma counts when a digit stands directly on both sides. Here a blank follows it, so these
    // are two numbers.
    EXPECT_EQ(tal::number_with_comma("1, 2"), std::nullopt);
    EXPECT_EQ(tal::number_with_comma("a,b 1,"), std::nullopt);
    EXPECT_EQ(tal::comma_in_number_text("10,000"),
              "'10,000' has a comma between digits, which may be a thousands separator or a decimal comma: write "
              "10000 or 10.000");
    // Two commas, or a comma beside a point, have one reading; the message offers it.
    EXPECT_TRUE(tal::comma_in_number_text("1,200,300").ends_with("write 1200300"));
    // A thousands separator stands before exactly three digits, after a first group that is no lone 0.
    EXPECT_TRUE(tal::comma_in_number_text("0,500").ends_with("write 0.500"));
    // The sign is carried into the advice but is no part of the first group: the group is still a
    // lone 0, which leaves the decimal reading.
    EXPECT_TRUE(tal::comma_in_number_text("-0,05").ends_with("write -0.05"));
    EXPECT_TRUE(tal::comma_in_number_text("2,0").ends_with("decimal comma: write 2.0"));
    EXPECT_TRUE(tal::comma_in_number_text("-12,345").ends_with("write -12345 or -12.345"));
    // Four digits before the comma cannot be a first thousands group, so the three digits after it
    // do not bring in a second reading.
    EXPECT_TRUE(tal::comma_in_number_text("1234,567").ends_with("write 1234.567"));
    // Two digits between comma and point fit neither a thousands group nor a decimal comma, so the
    // advice names no number at all.
    EXPECT_TRUE(tal::comma_in_number_text("1,23.5").ends_with("write the number without commas, with a point before "
                                                              "its decimals"));
    EXPECT_TRUE(tal::comma_in_number_text("1,234.5").ends_with("write 1234.5"));
    // Point and comma swap roles here: the last mark is taken as the decimal one and the earlier
    // one as the thousands separator.
    EXPECT_TRUE(tal::comma_in_number_text("10.000,5").ends_with("write 10000.5"));
}

// An input of whole numbers is offered only the readings it takes; with none, no number is proposed.
TEST(NumberText, CommaAdviceForWholeNumbersOffersOnlyWholeReadings) {
    const std::string none = "has a comma between digits, and no reading of it is a whole number: write the whole "
                             "number meant, without commas";
    EXPECT_EQ(tal::comma_in_number_text("1,5", true), "'1,5' " + none);
    EXPECT_EQ(tal::comma_in_number_text("0,5", true), "'0,5' " + none);
    EXPECT_EQ(tal::comma_in_number_text("1,234.5", true), "'1,234.5' " + none);
    EXPECT_EQ(tal::comma_in_number_text("10.000,5", true), "'10.000,5' " + none);
    // "1,500" reads as 1500 or as 1.500. The second is one and a half, so just 1500 is offered.
    EXPECT_TRUE(tal::comma_in_number_text("1,500", true).ends_with("decimal comma: write 1500"));
    EXPECT_TRUE(tal::comma_in_number_text("10,0", true).ends_with("decimal comma: write 10.0"));
    // Both readings are whole, 1000 and 1, so both stay in the advice even for an input of whole
    // numbers.
    EXPECT_TRUE(tal::comma_in_number_text("1,000", true).ends_with("write 1000 or 1.000"));
    EXPECT_TRUE(tal::comma_in_number_text("1,200,300", true).ends_with("write 1200300"));
    // A number input keeps every reading.
    EXPECT_TRUE(tal::comma_in_number_text("1,5").ends_with("write 1.5"));
}

TEST(NumberText, ListCommasAreKnownOnlyWhenAllSeparate) {
    struct Case {
        const char* text;
        bool refused;
    };
    // Commas without blanks are fine as long as they are the one way of parting items, so
    // "1,200,300" is a list of three. Doubt begins when a second way appears beside them: "[1,200,
    // 850]" mixes tight and spaced commas, "[1,5; 2,5]" adds semicolons, and "[5, 7 10, 20]" parts
    // one pair by a blank alone. A line break that ends a row of spaced commas raises no doubt.
    for (const Case& c : {Case{"[1,2,3]", false}, Case{"[1, 2, 3]", false}, Case{"1,200,300", false},
                          Case{"[[1,2], [3,4]]", false}, Case{"1 2; 3 4", false}, Case{"[1,5; 2,5]", true},
                          Case{"[1,5;2,5]", true}, Case{"1,200 850", true}, Case{"1,200\n850", true},
                          Case{"[1,200, 850]", true}, Case{"12, 3,5, 7", true}, Case{"[5, 7 10, 20]", true},
                          Case{"5,7 10", true}, Case{"1, 2\n3, 4", false}, Case{"1 2 3", false}}) {
        EXPECT_EQ(tal::list_comma_text(c.text).has_value(), c.refused) << c.text;
    }
    EXPECT_NE(tal::list_comma_text("[1,200, 850]")->find("commas of two kinds: '1,200'"), std::string::npos);
    EXPECT_NE(tal::list_comma_text("[1,5; 2,5]")->find("comma between digits in '1,5'"), std::string::npos);
    // The pair is quoted with the blanks as typed, two of them here, so the user can find the
    // place in the input.
    EXPECT_NE(tal::list_comma_text("[5, 7  10, 20]")->find("by commas and by blanks: '7  10' may be one number or two"),
              std::string::npos);
}

TEST(NumberText, LineBreaksPartNumbersOnlyWhereRowsEnd) {
    // With line breaks taken as blanks, the break between 7 and 10 no longer ends a row and
    // becomes the doubtful separator. The message writes it as a backslash and an n, which keeps
    // the message on one line.
    EXPECT_EQ(tal::list_comma_text("[5, 7\n10, 20]", tal::LineBreaks::Blanks),
              "'[5, 7\\n10, 20]' separates its numbers by commas and by blanks: '7\\n10' may be one number or two; "
              "put ', ' between every two numbers");
    // A no-break space is a blank and not a line break, so it stays doubtful even where line
    // breaks end rows.
    EXPECT_TRUE(tal::list_comma_text("[5, 7\u00a010, 20]", tal::LineBreaks::EndRows).has_value());
    EXPECT_FALSE(tal::list_comma_text("1, 2\n3, 4", tal::LineBreaks::EndRows).has_value());
    // Without any comma there is no second way of parting numbers, so blanks alone are accepted.
    EXPECT_FALSE(tal::list_comma_text("1 2\n3 4", tal::LineBreaks::Blanks).has_value());
}

TEST(NumberText, BlankInsideOneNumber) {
    struct Case {
        const char* text;
        const char* refusal;  // "" when the text holds no such number
    };
    // The text must begin with the broken number, after blanks that are dropped; a unit behind it
    // is left out of the quote. Any run of blanks inside, tabs and Unicode ones included, is
    // quoted as one space. The refusal appears where joining the pieces gives one plain number:
    // "0. 5" gives 0.5, while "0.5 0.7" would have two points and "5 -6" a sign in the middle, so
    // those pass.
    for (const Case& c : {Case{"5 6", "'5 6' has a blank inside one number: write 56, or give one value"},
                          Case{" -10 000 mM", "'-10 000' has a blank inside one number: write -10000, or give one value"},
                          Case{"0. 5", "'0. 5' has a blank inside one number: write 0.5, or give one value"},
                          Case{"1 .5", "'1 .5' has a blank inside one number: write 1.5, or give one value"},
                          Case{"5\t\t6", "'5 6' has a blank inside one number: write 56, or give one value"},
                          Case{"5\u202f6", "'5 6' has a blank inside one number: write 56, or give one value"},
                          Case{"0.5 0.7", ""}, Case{"5", ""}, Case{"5 mM", ""}, Case{"5 -6", ""}, Case{"1e5 6", ""},
                          Case{"x 5 6", ""}, Case{"", ""}}) {
        EXPECT_EQ(tal::blank_in_number_text(c.text).value_or(""), c.refusal) << c.text;
    }
}

TEST(NumberText, EmptyListItems) {
    // An item is empty when nothing or just blanks stand between two separators, or between a
    // separator and an end of the list. Inner lists are checked as well as the outer one.
    for (const char* empty : {"[5,,10]", "[5,10,]", "[5, , 10]", "[5;;10]", ",5", "5,", "[[1,2],,[3,4]]", "[[1,,2]]"})
        EXPECT_TRUE(tal::empty_list_item_text(empty).has_value()) << empty;
    // An empty list, or an empty text, has no item at all and so no empty one.
    for (const char* full : {"[]", "[5, 10]", "1 2 3", "[[1, 2], [3, 4]]", "(799, 10)", "", "5"})
        EXPECT_FALSE(tal::empty_list_item_text(full).has_value()) << full;
    // Rows cut at ";" may be blank where only commas part the items.
    EXPECT_FALSE(tal::empty_list_item_text("1, 2; 3, 4;", tal::ItemSeparators::Commas).has_value());
    // Blanks around the whole text are left out of the quote.
    EXPECT_EQ(tal::empty_list_item_text(" [5,,10] ").value_or(""),
              "'[5,,10]' has an empty item: a missing value cannot be left out, as every later value would move; "
              "write the number that stands there, or remove the extra separator");
}

TEST(NumberText, WholeNumbersWrittenExactly) {
    // The digits as written decide, together with the exponent: "120e-1" is 12 and "1.5e1" is 15.
    // "0e-400" is whole because its digits are zero, whatever the exponent.
    for (const char* whole : {"3", "3.0", "1e3", "1000", "-0", "0e-400", "1.5e1", "120e-1", "+7.000", "0.0"})
        EXPECT_TRUE(tal::writes_whole_number(whole)) << whole;
    // The first three would pass if they were read as doubles first: 3.00000000000000001 rounds to
    // 3, and 1e-400 and 2e-324 both round to 0. Text that is no strict number, such as "3 " with
    // its blank or "1e", is not whole either.
    for (const char* not_whole : {"3.00000000000000001", "1e-400", "2e-324", "2.5", "1.25e1", "abc", "", "3 ", "1e"})
        EXPECT_FALSE(tal::writes_whole_number(not_whole)) << not_whole;
}
