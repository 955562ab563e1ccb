// format(value, spec) at the level of values: the mini-language's edge-case table with each value
// of its own kind, and the failures. The generated comparison with CPython's format() runs on the
// formatter below (pyfmt_test.cpp); these rows check that each kind reaches the right formatter.
#include "py_test_util.hpp"

#include "tal/py/format_value.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

// Runs format_value on one value and one format spec per row and compares the outcome with fixed
// text. Two tables drive it: one for specs that give text and one for specs that fail with an
// error kind and a message. Each table has its own row type and fixture, and a row's name becomes
// the suffix of its test name. Rows are filled by position, so the order of the fields in a row
// type must match the order in its table.
struct FormatCase {
    const char* name;
    // A function rather than a ready value, so the operand is built when its own test runs and not
    // while the table is being registered.
    std::function<PyValue()> value;
    const char* spec;
    const char* text;
};

// GoogleTest creates one test per row, so a failing row does not hide the ones after it.
class FormatValue : public ::testing::TestWithParam<FormatCase> {};
TEST_P(FormatValue, GivesText) {
    const FormatCase& c = GetParam();
    PyResult<std::string> r = format_value(c.value(), c.spec);
    // Stops this row on an error, printing it, because the next line reads the value and an error
    // result has none.
    ASSERT_TRUE(r.has_value()) << error_debug_text(r.error());
    EXPECT_EQ(r.value(), c.text);
}
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FormatValue,
    ::testing::Values(FormatCase{"bool_empty", [] { return B(true); }, "", "True"},
                      FormatCase{"bool_d", [] { return B(true); }, "d", "1"},
                      FormatCase{"bool_fixed", [] { return B(true); }, ".2f", "1.00"},
                      FormatCase{"hex_alternate", [] { return I(255); }, "#x", "0xff"},
                      FormatCase{"hex_upper_zero_padded", [] { return I(255); }, "#06X", "0X00FF"},
                      FormatCase{"binary", [] { return I(255); }, "b", "11111111"},
                      FormatCase{"negative_zero_padded", [] { return I(-42); }, "05d", "-0042"},
                      FormatCase{"plus_sign", [] { return I(42); }, "+d", "+42"},
                      FormatCase{"blank_sign", [] { return I(42); }, " d", " 42"},
                      FormatCase{"comma", [] { return I(1234567); }, ",", "1,234,567"},
                      FormatCase{"underscore", [] { return I(1234567); }, "_", "1_234_567"},
                      FormatCase{"zero_padding_not_grouped", [] { return I(1234567); }, "012,d", "0001,234,567"},
                      FormatCase{"hex_group_of_four", [] { return I(65535); }, "_x", "ffff"},
                      FormatCase{"hex_groups", [] { return I(1048575); }, "_x", "f_ffff"},
                      FormatCase{"char", [] { return I(65); }, "c", "A"},
                      FormatCase{"char_left_aligned", [] { return I(65); }, "5c", "A    "},
                      FormatCase{"int_fixed", [] { return I(5); }, ".2f", "5.00"},
                      FormatCase{"int_percent", [] { return I(5); }, "%", "500.000000%"},
                      FormatCase{"float_12g", [] { return F(3.14159); }, ".12g", "3.14159"},
                      FormatCase{"small_3g", [] { return F(0.00001); }, ".3g", "1e-05"},
                      FormatCase{"exponent", [] { return F(1234.5); }, ".2e", "1.23e+03"},
                      FormatCase{"exponent_upper_type", [] { return F(1234.5); }, ".2E", "1.23e+03"},
                      FormatCase{"negative_zero_padded_float", [] { return F(-3.14159); }, "08.2f", "-0003.14"},
                      FormatCase{"width_only", [] { return F(3.5); }, "10", "       3.5"},
                      FormatCase{"left", [] { return F(3.5); }, "<8.1f", "3.5     "},
                      FormatCase{"centre", [] { return F(3.5); }, "^9.1f", "   3.5   "},
                      FormatCase{"blank_sign_float", [] { return F(3.5); }, " .1f", " 3.5"},
                      FormatCase{"blank_sign_negative", [] { return F(-3.5); }, " .1f", "-3.5"},
                      FormatCase{"grouped_fixed", [] { return F(1234567.891); }, ",.2f", "1,234,567.89"},
                      FormatCase{"percent_precision", [] { return F(0.25); }, ".1%", "25.0%"},
                      FormatCase{"infinity_fixed", [] { return F(INFINITY); }, "f", "inf"},
                      FormatCase{"nan_upper", [] { return F(NAN); }, "E", "nan"},
                      FormatCase{"plus_no_type", [] { return F(2.5); }, "+", "+2.5"},
                      FormatCase{"float_empty", [] { return F(0.1); }, "", "0.1"},
                      FormatCase{"fraction_tie_to_even", [] { return Frac(1, 8); }, ".2f", "0.12"},
                      FormatCase{"fraction_round_up", [] { return Frac(3, 8); }, ".2f", "0.38"},
                      FormatCase{"fraction_negative", [] { return Frac(-1, 3); }, ".2f", "-0.33"},
                      FormatCase{"fraction_negative_zero", [] { return Frac(-1, 1000); }, ".2f", "-0.00"},
                      FormatCase{"fraction_half_even_down", [] { return Frac(5, 2); }, ".0f", "2"},
                      FormatCase{"fraction_half_even_up", [] { return Frac(7, 2); }, ".0f", "4"},
                      FormatCase{"fraction_through_double", [] { return Frac(1, 3); }, ".3g", "0.333"},
                      FormatCase{"fraction_empty", [] { return Frac(3, 4); }, "", "3/4"},
                      FormatCase{"fraction_whole_empty", [] { return Frac(4, 2); }, "", "2"},
                      FormatCase{"complex", [] { return C(1, 2); }, ".1f", "1.0+2.0j"},
                      FormatCase{"complex_negative_imaginary", [] { return C(1, -2); }, ".1f", "1.0-2.0j"},
                      FormatCase{"complex_plus", [] { return C(1, 2); }, "+.1f", "+1.0+2.0j"},
                      FormatCase{"complex_empty", [] { return C(1, 2); }, "", "(1+2j)"},
                      FormatCase{"str_empty", [] { return S("abc"); }, "", "abc"},
                      FormatCase{"list_empty", [] { return L({I(1)}); }, "", "[1]"},
                      FormatCase{"none_empty", [] { return PyValue(); }, "", "None"},
                      FormatCase{"width_beyond_limit", [] { return I(5); }, "1048577", "5"},
                      FormatCase{"unreadable_spec", [] { return I(5); }, "abc", "5.0"},
                      FormatCase{"big_decimal", [] { return Pow(10, 20); }, "", "100000000000000000000"},
                      FormatCase{"big_grouped", [] { return Pow(10, 20); }, ",", "100,000,000,000,000,000,000"},
                      FormatCase{"big_hex", [] { return Pow(2, 64); }, "#x", "0x10000000000000000"},
                      FormatCase{"big_float_presentation", [] { return Pow(10, 20); }, ".3g", "1e+20"}),
    [](const auto& info) { return std::string(info.param.name); });

// The row type for failures: it carries an error kind and a message where the other table carries
// the expected text.
struct FormatFailure {
    const char* name;
    std::function<PyValue()> value;
    const char* spec;
    ErrorKind kind;
    // Compared in full, so rewording a message in the runtime means changing its row here. An
    // empty string is an expectation too: that row wants an error built with empty text.
    const char* message;
};

// A separate fixture, since a fixture takes one parameter type and these rows have a different
// one.
class FormatValueFails : public ::testing::TestWithParam<FormatFailure> {};
TEST_P(FormatValueFails, WithKindAndText) {
    const FormatFailure& c = GetParam();
    PyResult<std::string> r = format_value(c.value(), c.spec);
    // If formatting succeeds by mistake, the text it produced is printed, and the test stops
    // before it reads an error that is not there.
    ASSERT_FALSE(r.has_value()) << r.value();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(r.error(), (PyError{c.kind, c.message}));
}
// Strings and lists accept the empty spec in the table above, but here a non-empty one is
// Unsupported and the message quotes the spec. The integer rows fail for different reasons: -1 is
// not a code point, a precision needs a float presentation, and a comma cannot group hex digits.
// The last two rows sit beyond separate limits. 10**400 is larger than a double can hold, about
// 1.8e308, so ".2f" overflows. 10**4300 has 4301 digits, one more than the 4300 allowed when an
// integer is written in decimal.
INSTANTIATE_TEST_SUITE_P(
    Failures, FormatValueFails,
    ::testing::Values(FormatFailure{"str_with_spec", [] { return S("abc"); }, ">5", ErrorKind::Unsupported,
                                    "format spec >5 for this value"},
                      FormatFailure{"list_with_spec", [] { return L({}); }, "d", ErrorKind::Unsupported,
                                    "format spec d for this value"},
                      FormatFailure{"char_out_of_range", [] { return I(-1); }, "c", ErrorKind::Value,
                                    "%c arg not in range(0x110000)"},
                      FormatFailure{"integer_precision", [] { return I(5); }, ".2", ErrorKind::Value,
                                    "Precision not allowed in integer format specifier"},
                      FormatFailure{"comma_with_hex", [] { return I(255); }, ",x", ErrorKind::Value,
                                    "Cannot specify ',' with 'x'."},
                      FormatFailure{"big_beyond_double", [] { return Pow(10, 400); }, ".2f", ErrorKind::Overflow, ""},
                      FormatFailure{"big_beyond_digit_limit", [] { return Pow(10, 4300); }, "", ErrorKind::Value,
                                    "Exceeds the limit (4300 digits) for integer string conversion; use "
                                    "sys.set_int_max_str_digits() to increase the limit"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tal::py::test
