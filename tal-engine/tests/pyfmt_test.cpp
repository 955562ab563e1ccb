#include "tal/pyfmt.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using tal::ErrorKind;
using tal::PyError;
using tal::Result;
using namespace tal::pyfmt;

// A value of one of the kinds the formatter knows, and format(value, spec) over the entry points.
struct Value {
    enum class Kind { Bool, Int, BigInt, Float, Complex, Fraction, Str } kind;
    int64_t i = 0;
    double x = 0, y = 0;
    mpz_class num, den;
    std::string text;
};

Value b(bool v) { return Value{Value::Kind::Bool, v, 0, 0, {}, {}, {}}; }
Value i(int64_t v) { return Value{Value::Kind::Int, v, 0, 0, {}, {}, {}}; }
Value big(const char* decimal) { return Value{Value::Kind::BigInt, 0, 0, 0, mpz_class(decimal), {}, {}}; }
Value f(double v) { return Value{Value::Kind::Float, 0, v, 0, {}, {}, {}}; }
Value c(double re, double im) { return Value{Value::Kind::Complex, 0, re, im, {}, {}, {}}; }
Value q(const char* n, const char* d) { return Value{Value::Kind::Fraction, 0, 0, 0, mpz_class(n), mpz_class(d), {}}; }
Value bigz(mpz_class v) { return Value{Value::Kind::BigInt, 0, 0, 0, std::move(v), {}, {}}; }
Value qz(mpz_class n, mpz_class d) { return Value{Value::Kind::Fraction, 0, 0, 0, std::move(n), std::move(d), {}}; }
mpz_class pow10(unsigned long n) {
    mpz_class out;
    mpz_ui_pow_ui(out.get_mpz_t(), 10, n);
    return out;
}
Value s(const char* v) { return Value{Value::Kind::Str, 0, 0, 0, {}, {}, v}; }

Result<std::string> format_any(const Value& v, std::string_view spec) {
    switch (v.kind) {
    case Value::Kind::Bool: return format_bool(v.i != 0, spec);
    case Value::Kind::Int: return format_int(v.i, spec);
    case Value::Kind::BigInt: return format_bigint(v.num, spec);
    case Value::Kind::Float: return format_float(v.x, spec);
    case Value::Kind::Complex:
        // An empty spec gives the value's str form, which the value runtime writes.
        if (spec.empty()) return PyError{ErrorKind::Other, "complex str form"};
        return format_complex(v.x, v.y, spec);
    case Value::Kind::Fraction: return format_fraction(v.num, v.den, spec);
    case Value::Kind::Str: return format_text(v.text, spec);
    }
    return PyError{ErrorKind::Other, "unknown kind"};
}

std::string row_name(const char* name) { return name; }

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------------------------
// Texts of values under a spec.

struct TextCase {
    const char* name;
    Value value;
    const char* spec;
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name << " spec '" << c.spec << "'"; }

class FormatText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FormatText, GivesText) {
    const auto& c = GetParam();
    auto result = format_any(c.value, c.spec);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result.value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FormatText,
    ::testing::Values(
        TextCase{"bool_empty", b(true), "", "True"}, TextCase{"bool_d", b(true), "d", "1"},
        TextCase{"bool_fixed", b(true), ".2f", "1.00"}, TextCase{"hex_alternate", i(255), "#x", "0xff"},
        TextCase{"hex_upper_zero_padded_after_prefix", i(255), "#06X", "0X00FF"},
        TextCase{"binary", i(255), "b", "11111111"}, TextCase{"negative_zero_padded", i(-42), "05d", "-0042"},
        TextCase{"plus_sign", i(42), "+d", "+42"}, TextCase{"blank_sign", i(42), " d", " 42"},
        TextCase{"comma_grouping", i(1234567), ",", "1,234,567"},
        TextCase{"underscore_grouping", i(1234567), "_", "1_234_567"},
        TextCase{"zero_padding_not_grouped", i(1234567), "012,d", "0001,234,567"},
        TextCase{"hex_group_of_four_exact", i(65535), "_x", "ffff"},
        TextCase{"hex_group_of_four", i(1048575), "_x", "f_ffff"}, TextCase{"char", i(65), "c", "A"},
        TextCase{"char_aligns_left", i(65), "5c", "A    "}, TextCase{"int_fixed", i(5), ".2f", "5.00"},
        TextCase{"int_percent", i(5), "%", "500.000000%"}, TextCase{"float_g12", f(3.14159), ".12g", "3.14159"},
        TextCase{"float_g_exponent", f(0.00001), ".3g", "1e-05"},
        TextCase{"float_exponent", f(1234.5), ".2e", "1.23e+03"},
        TextCase{"float_exponent_upper_same", f(1234.5), ".2E", "1.23e+03"},
        TextCase{"float_sign_aware_zero", f(-3.14159), "08.2f", "-0003.14"},
        TextCase{"float_width_only_repr", f(3.5), "10", "       3.5"},
        TextCase{"float_left", f(3.5), "<8.1f", "3.5     "}, TextCase{"float_centre", f(3.5), "^9.1f", "   3.5   "},
        TextCase{"float_blank_sign", f(3.5), " .1f", " 3.5"},
        TextCase{"float_blank_sign_negative", f(-3.5), " .1f", "-3.5"},
        TextCase{"float_grouped_fixed", f(1234567.891), ",.2f", "1,234,567.89"},
        TextCase{"float_percent", f(0.25), ".1%", "25.0%"}, TextCase{"inf_fixed", f(kInf), "f", "inf"},
        TextCase{"nan_exponent_upper", f(kNaN), "E", "nan"},
        TextCase{"plus_without_type_12_digits", f(2.5), "+", "+2.5"}, TextCase{"float_empty_repr", f(0.1), "", "0.1"},
        TextCase{"fraction_tie_to_even", q("1", "8"), ".2f", "0.12"},
        TextCase{"fraction_round_up", q("3", "8"), ".2f", "0.38"},
        TextCase{"fraction_negative", q("-1", "3"), ".2f", "-0.33"},
        TextCase{"fraction_negative_zero", q("-1", "1000"), ".2f", "-0.00"},
        TextCase{"fraction_tie_down_no_point", q("5", "2"), ".0f", "2"},
        TextCase{"fraction_tie_up_no_point", q("7", "2"), ".0f", "4"},
        TextCase{"fraction_through_double", q("1", "3"), ".3g", "0.333"},
        TextCase{"complex_fixed", c(1, 2), ".1f", "1.0+2.0j"},
        TextCase{"complex_negative_imag", c(1, -2), ".1f", "1.0-2.0j"},
        TextCase{"complex_no_doubled_sign", c(1, 2), "+.1f", "+1.0+2.0j"},
        TextCase{"str_empty_spec", s("abc"), "", "abc"}, TextCase{"width_above_limit_invalid", i(5), "1048577", "5"},
        TextCase{"invalid_spec_repr", i(5), "abc", "5.0"}),
    [](const auto& info) { return row_name(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Integers, FormatText,
    ::testing::Values(
        TextCase{"int_empty", i(-17), "", "-17"},
        TextCase{"int_min", i(std::numeric_limits<int64_t>::min()), "", "-9223372036854775808"},
        TextCase{"int_min_hex", i(std::numeric_limits<int64_t>::min()), "#x", "-0x8000000000000000"},
        TextCase{"int_max_grouped", i(std::numeric_limits<int64_t>::max()), ",", "9,223,372,036,854,775,807"},
        TextCase{"n_is_decimal", i(1234), "n", "1234"}, TextCase{"octal_alternate", i(8), "#o", "0o10"},
        TextCase{"binary_groups_of_four", i(255), "_b", "1111_1111"}, TextCase{"fill_and_centre", i(7), "*^5", "**7**"},
        TextCase{"equals_align_after_prefix", i(255), "*=#8x", "0x****ff"},
        TextCase{"unicode_fill", i(7), "\xc3\xa9>3",
                 "\xc3\xa9"
                 "\xc3\xa9"
                 "7"},
        TextCase{"char_unicode", i(0x20AC), "c", "\xe2\x82\xac"}, TextCase{"char_zero_fill", i(65), "05c", "0000A"},
        TextCase{"char_ignores_sign_and_grouping", i(66), "+,c", "B"},
        TextCase{"explicit_align_keeps_blank_fill", i(5), "<05", "5    "}, TextCase{"zero_width_zero", i(5), "00", "5"},
        TextCase{"bool_false_hex", b(false), "#x", "0x0"}, TextCase{"int_to_float_general", i(2), "g", "2"},
        TextCase{"int_unknown_letter_repr", i(5), "s", "5.0"}),
    [](const auto& info) { return row_name(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BigIntegers, FormatText,
    ::testing::Values(TextCase{"empty", big("123456789012345678901234567890"), "", "123456789012345678901234567890"},
                      TextCase{"d", big("-123456789012345678901234567890"), "d", "-123456789012345678901234567890"},
                      TextCase{"comma", big("-123456789012345678901"), ",", "-123,456,789,012,345,678,901"},
                      TextCase{"comma_d", big("123456789012345678901"), ",d", "123,456,789,012,345,678,901"},
                      TextCase{"hex", big("18446744073709551616"), "#x", "0x10000000000000000"},
                      TextCase{"padded", big("-18446744073709551616"), "025", "-000018446744073709551616"},
                      TextCase{"to_float_rounds_to_even", big("9007199254740993"), ".17g", "9007199254740992"},
                      TextCase{"to_float_just_below_overflow", bigz((mpz_class(1) << 1024) - (mpz_class(1) << 970) - 1),
                               "r", "1.7976931348623157e+308"},
                      TextCase{"to_float_exponent", big("100000000000000000000000000000"), ".3e", "1.000e+29"}),
    [](const auto& info) { return row_name(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Floats, FormatText,
    ::testing::Values(
        // A valid spec is read through its fields, so an explicit '-' keeps the precision.
        TextCase{"explicit_minus_keeps_precision", f(3.14159), "-.2f", "3.14"},
        TextCase{"alternate_ignored", f(3.14159), "#.2f", "3.14"},
        TextCase{"underscore_groups", f(1234567.5), "_.1f", "1_234_567.5"},
        TextCase{"no_type_with_precision_is_g", f(2.0), ".3", "2"},
        TextCase{"no_type_grouped", f(1234.5), ",", "1,234.5"},
        TextCase{"g_upper_lower_letters", f(1e20), "G", "1e+20"}, TextCase{"fixed_upper_inf", f(-kInf), "F", "-inf"},
        TextCase{"negative_zero_fixed", f(-0.0), ".1f", "-0.0"},
        TextCase{"tie_to_even_from_binary", f(0.125), ".2f", "0.12"},
        TextCase{"exponent_three_digits", f(1e-300), ".1e", "1.0e-300"},
        TextCase{"exponent_zero_precision", f(12345.0), ".0e", "1e+04"}, TextCase{"percent_nan", f(kNaN), "%", "nan%"},
        TextCase{"plus_nan", f(kNaN), "+f", "+nan"}, TextCase{"zero_padded_nan", f(kNaN), "06", "000nan"},
        TextCase{"layer_a_plus_and_zero", f(3.14159), "+08.2f", "+0003.14"},
        TextCase{"layer_a_grouped_zero_padding_ungrouped", f(1234.5), "012,.1f", "000001,234.5"},
        TextCase{"core_precision_with_plus", f(3.14159), ".+3f", "3.142"},
        TextCase{"invalid_two_groupings_no_precision", f(3.14159), ",_.2f", "3.141590"},
        TextCase{"invalid_trailing_repr", f(2.5), ".2fx", "2.5"}, TextCase{"unknown_letter_repr", f(2.5), "d", "2.5"},
        TextCase{"huge_g_precision_exact", f(0.1), ".1000g",
                 "0.1000000000000000055511151231257827021181583404541015625"},
        TextCase{"large_fixed_precision", f(1.0), ".70f",
                 "1.0000000000000000000000000000000000000000000000000000000000000000000000"}),
    [](const auto& info) { return row_name(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Fractions, FormatText,
    ::testing::Values(TextCase{"str_form", q("-3", "4"), "", "-3/4"}, TextCase{"str_form_whole", q("6", "1"), "", "6"},
                      TextCase{"plus_digits_form", q("1", "3"), ".+3f", "0.333"},
                      TextCase{"two_digit_precision", q("2", "3"), ".12f", "0.666666666667"},
                      TextCase{"leading_zeros", q("1", "1000"), ".5f", "0.00100"},
                      TextCase{"exact_beyond_double", q("100000000000000000000000000000001", "1"), ".1f",
                               "100000000000000000000000000000001.0"},
                      // Three digits are not the exact form: the double is formatted instead.
                      TextCase{"three_digit_precision_through_double", q("1", "3"), ".100f",
                               "0.33333333333333331482961625624739099293947219848632812500000000000000000000"
                               "00000000000000000000000000"},
                      TextCase{"width_through_double", q("1", "4"), "6.2f", "  0.25"},
                      TextCase{"huge_fraction_is_inf", qz(pow10(324), 3), "e", "inf"},
                      TextCase{"subnormal_result", qz(1, 3 * pow10(319)), "r", "3.3335e-320"}),
    [](const auto& info) { return row_name(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Failures: kind and exact text.

struct ErrorCase {
    const char* name;
    Value value;
    const char* spec;
    ErrorKind kind;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name << " spec '" << c.spec << "'"; }

class FormatError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormatError, GivesError) {
    const auto& c = GetParam();
    auto result = format_any(c.value, c.spec);
    ASSERT_FALSE(result.has_value()) << result.value();
    EXPECT_EQ(result.error(), (PyError{c.kind, c.message}));
}

const char* const kNoPrecision = "Precision not allowed in integer format specifier";
const char* const kCharRange = "%c arg not in range(0x110000)";
const char* const kDigitLimit =
    "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to increase the "
    "limit";

INSTANTIATE_TEST_SUITE_P(
    Failures, FormatError,
    ::testing::Values(
        ErrorCase{"str_with_spec", s("abc"), ">5", ErrorKind::Unsupported, "format spec >5 for this value"},
        ErrorCase{"char_negative", i(-1), "c", ErrorKind::Value, kCharRange},
        ErrorCase{"char_beyond_unicode", i(0x110000), "c", ErrorKind::Value, kCharRange},
        ErrorCase{"char_surrogate", i(0xD800), "c", ErrorKind::Value, kCharRange},
        ErrorCase{"char_bigint", big("18446744073709551616"), "c", ErrorKind::Value, kCharRange},
        ErrorCase{"precision_on_integer", i(5), ".2", ErrorKind::Value, kNoPrecision},
        ErrorCase{"precision_on_bool", b(true), ".2d", ErrorKind::Value, kNoPrecision},
        ErrorCase{"comma_with_hex", i(255), ",x", ErrorKind::Value, "Cannot specify ',' with 'x'."},
        ErrorCase{"comma_with_binary_bigint", big("-18446744073709551616"), ",b", ErrorKind::Value,
                  "Cannot specify ',' with 'b'."},
        ErrorCase{"bigint_beyond_double", bigz(pow10(312)), "f", ErrorKind::Overflow, ""},
        ErrorCase{"bigint_halfway_to_overflow_rounds_up", bigz((mpz_class(1) << 1024) - (mpz_class(1) << 970)), "g",
                  ErrorKind::Overflow, ""},
        ErrorCase{"fixed_precision_too_big", f(1.0), ".65536f", ErrorKind::Value, "precision too big"},
        ErrorCase{"percent_precision_too_big", i(1), ".99999999999%", ErrorKind::Value, "precision too big"},
        ErrorCase{"complex_part_precision_too_big", c(1, 2), ".70000e", ErrorKind::Value, "precision too big"}),
    [](const auto& info) { return row_name(info.param.name); });

// The 4300-digit limit: 10**4299 has 4300 digits and converts; 10**4300 does not.
TEST(FormatBigInt, DigitLimitAppliesToDecimalOnly) {
    mpz_class at_limit = pow10(4299);
    mpz_class beyond = pow10(4300);
    EXPECT_EQ(format_bigint(at_limit, "").value().size(), 4300u);
    EXPECT_EQ(format_bigint(-at_limit, ",").value().size(), 1u + 4300u + 1433u);
    for (const char* spec : {"", "d", ",", "+d", "020"})
        EXPECT_EQ(format_bigint(beyond, spec).error(), (PyError{ErrorKind::Value, kDigitLimit})) << spec;
    EXPECT_TRUE(format_bigint(beyond, "x").has_value());
    EXPECT_EQ(format_bigint(beyond, ".3e").error(), (PyError{ErrorKind::Overflow, ""}));
}

// ---------------------------------------------------------------------------------------------
// The spec reader.

struct SpecCase {
    const char* name;
    const char* spec;
    FormatSpec expected;
};

FormatSpec spec_of(std::string fill, std::optional<char> align, char sign, bool alternate, bool zero, uint64_t width,
                   std::optional<char> grouping, std::optional<uint64_t> precision, std::string type) {
    FormatSpec out;
    out.fill = std::move(fill);
    out.align = align;
    out.sign = sign;
    out.alternate = alternate;
    out.zero = zero;
    out.width = width;
    out.grouping = grouping;
    out.has_precision = precision.has_value();
    out.precision = precision.value_or(0);
    out.type = std::move(type);
    return out;
}

void PrintTo(const SpecCase& c, std::ostream* os) { *os << c.name << " spec '" << c.spec << "'"; }

class ParseSpec : public ::testing::TestWithParam<SpecCase> {};

TEST_P(ParseSpec, ReadsFields) {
    const auto& c = GetParam();
    auto parsed = parse_format_spec(c.spec);
    ASSERT_TRUE(parsed.has_value());
    const FormatSpec& e = c.expected;
    EXPECT_EQ(parsed->fill, e.fill);
    EXPECT_EQ(parsed->align, e.align);
    EXPECT_EQ(parsed->sign, e.sign);
    EXPECT_EQ(parsed->alternate, e.alternate);
    EXPECT_EQ(parsed->zero, e.zero);
    EXPECT_EQ(parsed->width, e.width);
    EXPECT_EQ(parsed->grouping, e.grouping);
    EXPECT_EQ(parsed->has_precision, e.has_precision);
    EXPECT_EQ(parsed->precision, e.precision);
    EXPECT_EQ(parsed->type, e.type);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ParseSpec,
    ::testing::Values(
        SpecCase{"empty", "", spec_of(" ", {}, '-', false, false, 0, {}, {}, "")},
        SpecCase{"everything", "*^+z#012,.3f", spec_of("*", '^', '+', true, true, 12, ',', 3, "f")},
        SpecCase{"zero_sets_fill_and_equals", "08.2f", spec_of("0", '=', '-', false, true, 8, {}, 2, "f")},
        SpecCase{"align_as_fill", "<<5", spec_of("<", '<', '-', false, false, 5, {}, {}, "")},
        SpecCase{"align_alone", ">5", spec_of(" ", '>', '-', false, false, 5, {}, {}, "")},
        SpecCase{"multibyte_fill", "\xc3\xa9^5", spec_of("\xc3\xa9", '^', '-', false, false, 5, {}, {}, "")},
        SpecCase{"multibyte_type", "5\xc3\xa9", spec_of(" ", {}, '-', false, false, 5, {}, {}, "\xc3\xa9")},
        SpecCase{"width_at_limit", "1048576", spec_of(" ", {}, '-', false, false, 1048576, {}, {}, "")},
        SpecCase{"precision_max", ".18446744073709551615", spec_of(" ", {}, '-', false, false, 0, {}, UINT64_MAX, "")}),
    [](const auto& info) { return row_name(info.param.name); });

TEST(ParseSpec, RefusesInvalid) {
    for (const char* spec :
         {"1048577", "99999999999999999999999", ".", ".f", ".18446744073709551616", "ab", "5,,x", ",_d", ".2fx", "+-d"})
        EXPECT_FALSE(parse_format_spec(spec).has_value()) << spec;
}

// ---------------------------------------------------------------------------------------------
// Helpers on their own.

TEST(GroupThousands, GroupsTheLeadingDigitsOnly) {
    EXPECT_EQ(group_thousands("1234567.891e+20"), "1,234,567.891e+20");
    EXPECT_EQ(group_thousands("-1234"), "-1,234");
    EXPECT_EQ(group_thousands("123"), "123");
    EXPECT_EQ(group_thousands("inf"), "inf");
    EXPECT_EQ(group_thousands("-nan"), "-nan");
    EXPECT_EQ(group_thousands(""), "");
    EXPECT_EQ(group_thousands("1234567", '_'), "1_234_567");
}

TEST(FormatFractionFixed, RefusesOtherSpecs) {
    for (const char* spec : {"", ".f", ".+f", ".2", "2f", ".2F", ".123f", "5.2f", "+.2f", ",.2f", ".2fx", ".-2f"})
        EXPECT_FALSE(format_fraction_fixed(mpz_class(1), mpz_class(3), spec).has_value()) << spec;
}

// ---------------------------------------------------------------------------------------------
// Differential run against CPython's format(), frozen in data/pyfmt_cpython.txt (see the generator
// beside it). The intended differences are listed below; a row that meets one is checked against
// the rule instead of CPython's text.

// What the formatter makes of a row's spec, for telling which rule applies.
struct Facts {
    std::optional<FormatSpec> spec;
    bool explicit_fill = false;  // fill and align given together
    bool explicit_align = false;
    bool explicit_sign = false;
    bool z = false;
    bool integer_path = false;  // the integer formatter answers (not a refusal)
    bool float_path = false;    // the float formatter answers
};

struct Row {
    int line;
    std::string kind;
    Value value;
    std::string spec;
    std::string expected;  // "=" text, or "!" CPython's exception name, a blank and the message
    Facts facts;
};

bool is_integer_type(const std::string& type) {
    return type.empty() || type == "d" || type == "n" || type == "b" || type == "o" || type == "x" || type == "X" ||
           type == "c";
}

bool is_fraction_fixed(const std::string& spec) {
    return format_fraction_fixed(mpz_class(1), mpz_class(1), spec).has_value();
}

Facts facts_of(const std::string& kind, const std::string& spec) {
    Facts facts;
    facts.spec = parse_format_spec(spec);
    if (facts.spec) {
        size_t pos = 0;
        // The generated fills are ASCII or the two bytes of é.
        size_t first = spec.empty() ? 0 : (static_cast<unsigned char>(spec[0]) >= 0xC0 ? 2 : 1);
        auto is_align = [](char ch) { return ch == '<' || ch == '>' || ch == '=' || ch == '^'; };
        if (first < spec.size() && is_align(spec[first])) {
            facts.explicit_fill = facts.explicit_align = true;
            pos = first + 1;
        } else if (!spec.empty() && is_align(spec[0])) {
            facts.explicit_align = true;
            pos = 1;
        }
        if (pos < spec.size() && (spec[pos] == '+' || spec[pos] == '-' || spec[pos] == ' ')) {
            facts.explicit_sign = true;
            ++pos;
        }
        facts.z = pos < spec.size() && spec[pos] == 'z';
    }
    bool integer_kind = kind == "int" || kind == "bool";
    facts.integer_path = integer_kind && facts.spec && is_integer_type(facts.spec->type);
    facts.float_path = (integer_kind && !facts.integer_path) || kind == "float" || kind == "complex" ||
                       (kind == "fraction" && !spec.empty() && !is_fraction_fixed(spec));
    return facts;
}

bool type_is(const Row& row, std::initializer_list<const char*> types) {
    if (!row.facts.spec) return false;
    for (const char* type : types)
        if (row.facts.spec->type == type) return true;
    return false;
}

bool cpython_raised(const Row& row, std::string_view exception) {
    return row.expected.starts_with("!") && std::string_view(row.expected).substr(1).starts_with(exception);
}

double double_from_bits(std::string_view hex) {
    uint64_t bits = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

mpz_class integer_from_text(const std::string& text) {
    bool negative = text.starts_with('-');
    std::string digits = negative ? text.substr(1) : text;
    mpz_class v = digits.starts_with("0x") ? mpz_class(digits.substr(2), 16) : mpz_class(digits, 10);
    return negative ? mpz_class(-v) : v;
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t pos; (pos = line.find('\t', start)) != std::string::npos; start = pos + 1)
        fields.push_back(line.substr(start, pos - start));
    fields.push_back(line.substr(start));
    return fields;
}

std::vector<Row> read_rows() {
    std::vector<Row> rows;
    std::ifstream in(TAL_TEST_DATA "/pyfmt_cpython.txt");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        auto fields = split_tabs(line);
        if (fields.size() != 4) {
            ADD_FAILURE() << "line " << number << " has " << fields.size() << " fields";
            continue;
        }
        Row row{number, fields[0], {}, fields[2], fields[3], {}};
        const std::string& v = fields[1];
        if (row.kind == "bool") {
            row.value = b(v == "True");
        } else if (row.kind == "int") {
            mpz_class n = integer_from_text(v);
            if (mpz_fits_slong_p(n.get_mpz_t())) row.value = i(n.get_si());
            else row.value = bigz(n);
        } else if (row.kind == "float") {
            row.value = f(double_from_bits(v));
        } else if (row.kind == "complex") {
            size_t comma = v.find(',');
            row.value = c(double_from_bits(std::string_view(v).substr(0, comma)),
                          double_from_bits(std::string_view(v).substr(comma + 1)));
        } else if (row.kind == "fraction") {
            size_t slash = v.find('/');
            row.value = qz(integer_from_text(v.substr(0, slash)), integer_from_text(v.substr(slash + 1)));
        } else {
            row.value = s(v.c_str());
        }
        row.facts = facts_of(row.kind, row.spec);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string outcome_text(const Result<std::string>& result) {
    if (result.has_value()) return "=" + result.value();
    switch (result.error().kind) {
    case ErrorKind::Value: return "!ValueError " + result.error().message;
    case ErrorKind::Overflow: return "!OverflowError " + result.error().message;
    default: return "!" + std::string(tal::error_kind_name(result.error().kind)) + " " + result.error().message;
    }
}

// Where the formatter departs from CPython 3.11 on purpose. Each entry names the rule and says
// which rows it covers; those rows are compared as the entry's check says.
enum class Check { Skip, IgnoringCase, KindOnly };

struct Difference {
    const char* name;
    Check check;
    bool (*applies)(const Row&);
};

const Difference kDifferences[] = {
    // A str with a non-empty spec is refused; CPython pads and truncates texts.
    {"str_spec_unsupported", Check::Skip, [](const Row& r) { return r.kind == "str" && !r.spec.empty(); }},
    // An invalid spec is no error: integers fall back to the float formatter, whose core reader turns
    // what it cannot read into the repr. CPython raises "Invalid format specifier" and the like.
    {"invalid_spec_falls_back", Check::Skip,
     [](const Row& r) {
         return !r.spec.empty() && !r.facts.spec && !(r.kind == "fraction" && is_fraction_fixed(r.spec));
     }},
    // A presentation type CPython does not know for the kind (d or x on a float, s on an int, % on
    // a complex) goes to the float formatter, which gives the repr for a letter it does not know.
    {"unknown_type_falls_back", Check::Skip,
     [](const Row& r) {
         if (!r.facts.spec || r.kind == "str") return false;
         bool integer_kind = r.kind == "int" || r.kind == "bool";
         if (integer_kind)
             return !is_integer_type(r.facts.spec->type) && !type_is(r, {"e", "E", "f", "F", "g", "G", "%"});
         if (r.kind == "complex") return !type_is(r, {"", "e", "E", "f", "F", "g", "G", "n"});
         return !type_is(r, {"", "e", "E", "f", "F", "g", "G", "n", "%"});
     }},
    // A float spec without a type reaches %g with 12 significant digits by default ("+", "-", ".3",
    // ","); CPython writes the repr, or %g with at least one digit after the point. Only a spec
    // that merely pads ("10", "<") gives the repr in both.
    {"float_without_type_is_g", Check::Skip,
     [](const Row& r) {
         const auto& spec = r.facts.spec;
         if (!r.facts.float_path || !spec || !spec->type.empty() || r.spec.empty()) return false;
         bool pads_only = (spec->width > 0 || spec->align || spec->sign == ' ') && !spec->has_precision &&
                          spec->sign != '+' && !spec->grouping;
         return !pads_only;
     }},
    // F, E and G write "e", "nan" and "inf" in lower case as their twins do; CPython upper-cases.
    {"upper_case_float_types_write_lower_case", Check::IgnoringCase,
     [](const Row& r) {
         return r.facts.float_path && type_is(r, {"F", "E", "G"});
     }},
    // Zero padding is never grouped ("0001,234,567"); CPython groups a '0' fill after the sign
    // ("0,001,234,567").
    {"zero_padding_not_grouped", Check::Skip,
     [](const Row& r) {
         const auto& spec = r.facts.spec;
         return spec && spec->fill == "0" && spec->align == '=' && spec->grouping && spec->width > 0;
     }},
    // An explicit align keeps the blank fill even when '0' is given; CPython pads with '0'.
    {"explicit_align_keeps_blank_fill", Check::Skip,
     [](const Row& r) {
         const auto& spec = r.facts.spec;
         return spec && spec->zero && spec->width > 0 && r.facts.explicit_align && !r.facts.explicit_fill;
     }},
    // 'z' is accepted and has no effect: CPython refuses it on integers and turns a negative zero
    // result of a float into a positive one.
    {"z_accepted_without_effect", Check::Skip,
     [](const Row& r) {
         bool negative = std::signbit(r.value.x) || std::signbit(r.value.y) || r.value.num < 0;
         return r.facts.z && (r.facts.integer_path || (r.facts.float_path && negative));
     }},
    // '#' has no effect on floats; CPython keeps the trailing zeros of g and the point of a
    // presentation without digits after it.
    {"float_alternate_ignored", Check::Skip,
     [](const Row& r) {
         const auto& spec = r.facts.spec;
         return r.facts.float_path && spec && spec->alternate &&
                (type_is(r, {"g", "G", "", "n"}) || (spec->has_precision && spec->precision == 0));
     }},
    // 'c' looks at no sign, '#', precision or grouping, and is checked first; CPython refuses each.
    {"char_ignores_other_options", Check::Skip,
     [](const Row& r) {
         const auto& spec = r.facts.spec;
         return r.facts.integer_path && spec->type == "c" &&
                (r.facts.explicit_sign || spec->alternate || spec->has_precision || spec->grouping);
     }},
    // A character aligns left by default; CPython aligns it right as any integer.
    {"char_aligns_left", Check::Skip,
     [](const Row& r) {
         return r.facts.integer_path && type_is(r, {"c"}) && r.facts.spec->width > 1 && !r.facts.spec->align;
     }},
    // A 'c' value out of range is a Value error; CPython raises OverflowError.
    {"char_out_of_range_is_value_error", Check::Skip,
     [](const Row& r) { return r.facts.integer_path && type_is(r, {"c"}) && cpython_raised(r, "OverflowError"); }},
    // A precision on an integer presentation is reported before ',' with b, o, x or X; CPython
    // reports the grouping first.
    {"integer_precision_reported_first", Check::Skip,
     [](const Row& r) { return r.facts.integer_path && r.facts.spec->has_precision && r.facts.spec->grouping; }},
    // 'n' is plain decimal for integers and takes either grouping; on a float it is a letter without
    // a presentation (the repr). CPython follows the locale and refuses grouping with 'n'.
    {"n_presentation", Check::Skip,
     [](const Row& r) { return type_is(r, {"n"}) && (r.facts.float_path || r.facts.spec->grouping); }},
    // A complex formats each part with the whole spec, padding included, and without CPython's
    // own default form for an empty type.
    {"complex_parts_formatted_alone", Check::Skip,
     [](const Row& r) {
         const auto& spec = r.facts.spec;
         return r.kind == "complex" && spec &&
                (spec->width > 0 || spec->align || spec->sign == ' ' || spec->type.empty());
     }},
    // A fraction beyond the double range formats as inf; CPython's float(Fraction) raises.
    {"fraction_beyond_double_is_inf", Check::Skip,
     [](const Row& r) { return r.kind == "fraction" && cpython_raised(r, "OverflowError"); }},
    // Overflow carries no text; CPython says "int too large to convert to float".
    {"overflow_without_text", Check::KindOnly, [](const Row& r) { return cpython_raised(r, "OverflowError"); }},
};

std::string lower_ascii(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

std::string kind_part(const std::string& outcome) { return outcome.substr(0, outcome.find(' ')); }

// Differences that the generated rows do not reach, pinned by the tables above instead:
// - a surrogate code point with 'c' is refused (char_surrogate); CPython makes a lone surrogate;
// - a width above 1,048,576 makes the spec invalid (width_above_limit_invalid);
// - more than 65535 digits after the point is refused with "precision too big"
//   (fixed_precision_too_big); CPython refuses only beyond 2**31 - 1;
// - a fraction formats exactly with ".Nf" (Python 3.11's Fraction has no format of its own).

TEST(FormatDifferential, AgreesWithCPython) {
    auto rows = read_rows();
    ASSERT_GT(rows.size(), 1000u);
    for (const Row& row : rows) {
        if (row.kind == "complex" && row.spec.empty()) continue;  // the runtime's str form
        std::string ours = outcome_text(format_any(row.value, row.spec));
        std::string expected = row.expected;
        bool skip = false;
        for (const Difference& difference : kDifferences) {
            if (!difference.applies(row)) continue;
            if (difference.check == Check::Skip) skip = true;
            if (difference.check == Check::IgnoringCase) {
                ours = lower_ascii(ours);
                expected = lower_ascii(expected);
            }
            if (difference.check == Check::KindOnly) {
                ours = kind_part(ours);
                expected = kind_part(expected);
            }
        }
        if (skip) continue;
        EXPECT_EQ(ours, expected) << "data line " << row.line << ": " << row.kind << " with spec '" << row.spec << "'";
    }
}

}  // namespace
