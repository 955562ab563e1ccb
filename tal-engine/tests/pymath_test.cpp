/*
 * Checks Python-compatible number functions in two ways. Hand-written tables give each row a name,
 * an input and an expected outcome, and a parameterised test feeds the row to one function and
 * compares. A frozen table of CPython results is then replayed row by row: the row is parsed, the
 * matching function is run, and both sides are written as one-line text in a shared form. Before
 * comparing, an ordered list of intended differences may replace CPython's answer, and a listed
 * difference that no row triggers fails the test too. Errors travel as values beside the result,
 * so a refused input is compared like any other outcome.
 */
#include "tal/pymath.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using tal::ErrorKind;
using tal::PyError;
using tal::Result;
using namespace tal::pymath;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes the digits and drops which alternative held them, so 5 as int64_t and 5 as mpz_class look
// the same. Tests that care about the alternative check it with holds_alternative or go through
// show(), which adds a prefix.
std::string integer_text(const Integer& value) {
    if (const auto* small = std::get_if<int64_t>(&value)) return std::to_string(*small);
    return std::get<mpz_class>(value).get_str();
}

// An outcome in one line, so that a failing row shows what it got: "=f <repr-ish>", "=i <digits>"
// (with "big " in front for the big-integer alternative), or "!<kind> <message>".
std::string float_text(double x) {
    // A NaN may carry a sign or payload, so it gets one fixed spelling. Everything else uses the
    // shortest text that reads back to the same double: 400.0 gives "400", and negative zero gives
    // "-0", so the two zeros stay distinct. That text never exceeds 24 characters, well inside the
    // buffer.
    if (std::isnan(x)) return "nan";
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    return std::string(buffer, end);
}

// The blank after the kind is written even when the message is empty, which is why the expected
// text for an overflow is "!Overflow " with a trailing blank.
std::string error_text(const PyError& e) { return "!" + std::string(tal::error_kind_name(e.kind)) + " " + e.message; }

std::string show(const Result<double>& r) { return r ? "=f " + float_text(*r) : error_text(r.error()); }

std::string show(const Result<Integer>& r) {
    if (!r) return error_text(r.error());
    // The alternative is part of the text, so comparing two of these strings also checks that a
    // value small enough for int64_t was not left in an mpz_class.
    return std::string(std::holds_alternative<mpz_class>(*r) ? "=big " : "=i ") + integer_text(*r);
}

// The expected outcome of a row: a float (compared bit for bit, any NaN matching any NaN), an
// integer with its alternative, or an error kind with its exact text.
struct Expect {
    // Selects which of the fields below count: x for Float, digits for Int and BigInt, kind and
    // message for Error. The others keep their defaults. The text fields are plain pointers that
    // own nothing, so they must point at storage that outlives the row, as string literals do.
    enum class Is { Float, Int, BigInt, Error } is;
    double x = 0;
    const char* digits = "";
    ErrorKind kind = ErrorKind::Value;
    const char* message = "";
};

Expect F(double x) { return Expect{Expect::Is::Float, x}; }
Expect I(const char* digits) { return Expect{Expect::Is::Int, 0, digits}; }
Expect Big(const char* digits) { return Expect{Expect::Is::BigInt, 0, digits}; }
// Leaving out the message does not mean that any message will do: the comparison is exact, so
// Err(ErrorKind::Overflow) demands an overflow with an empty text.
Expect Err(ErrorKind kind, const char* message = "") { return Expect{Expect::Is::Error, 0, "", kind, message}; }

const char* kDomain = "math domain error";
const char* kNaNToInt = "cannot convert float NaN to integer";
const char* kBeyond64 = "an integer beyond 64 bits";

// NaN is handled first because it has many bit patterns. After that the bytes are compared rather
// than the values, since == would accept 0.0 for -0.0 and hide a lost sign of zero.
bool same_double(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Produces the same form as the overloads for real results. The integer comparison below depends
// on that, because it compares the two strings, so a change of prefix has to be made on both
// sides.
std::string show(const Expect& e) {
    switch (e.is) {
    case Expect::Is::Float: return "=f " + float_text(e.x);
    case Expect::Is::Int: return std::string("=i ") + e.digits;
    case Expect::Is::BigInt: return std::string("=big ") + e.digits;
    case Expect::Is::Error: return error_text(PyError{e.kind, e.message});
    }
    return "?";
}

// Returns early on the two ways a double result can match and reports everything else, including a
// row that wrongly expects an integer. ADD_FAILURE does not stop the test; it only records the
// mismatch.
void expect_outcome(const Result<double>& got, const Expect& want) {
    if (want.is == Expect::Is::Float && got && same_double(*got, want.x)) return;
    if (want.is == Expect::Is::Error && !got && got.error() == PyError{want.kind, want.message}) return;
    ADD_FAILURE() << "got " << show(got) << ", want " << show(want);
}

// Comparing the printed forms covers value, alternative, error kind and message at once. For
// example "=i 5" and "=big 5" differ although the number is the same.
void expect_outcome(const Result<Integer>& got, const Expect& want) {
    if (show(got) == show(want)) return;
    ADD_FAILURE() << "got " << show(got) << ", want " << show(want);
}

// ---------------------------------------------------------------------------------------------
// Float functions of the math module.

struct MathCase {
    // Becomes the suffix of the test's name through the lambda at the end of each instantiation,
    // so within a suite it must be unique and made of letters, digits and underscores, or
    // GoogleTest rejects it.
    const char* name;
    const char* function;
    double x;
    Expect expected;
};

// GoogleTest finds this overload by argument-dependent lookup when it describes a parameter.
// Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const MathCase& c, std::ostream* os) { *os << c.name; }

class MathFloat : public ::testing::TestWithParam<MathCase> {};

// Both assertions are fatal on purpose: the first guards the dereference of fn, and the second
// stops a row that names a function with an integer or bool result, such as floor, from reaching
// math_float.
TEST_P(MathFloat, GivesPythonsValueOrError) {
    const auto& c = GetParam();
    auto fn = math_function_named(c.function);
    ASSERT_TRUE(fn.has_value());
    ASSERT_EQ(math_result_of(*fn), MathResult::Float);
    expect_outcome(math_float(*fn, c.x), c.expected);
}

// The rows separate three fates of a large or odd argument. exp(1000) is refused as an overflow,
// since e^x leaves the double range just above 709.78, while exp(inf) is simply inf.
// degrees(1e307) would be about 5.7e308, beyond the largest double, yet gives inf without an
// error. NaN passes through log, tan, acosh and atanh but is refused by asin and acos.
INSTANTIATE_TEST_SUITE_P(Domains, MathFloat,
                         ::testing::Values(MathCase{"log_zero", "log", 0.0, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"log_negative_zero", "log", -0.0, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"log_negative", "log", -1.0, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"log_nan_passes", "log", kNaN, F(kNaN)},
                                           MathCase{"log_infinity", "log", kInf, F(kInf)},
                                           MathCase{"log2_zero", "log2", 0.0, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"log10_thousand", "log10", 1000.0, F(3.0)},
                                           MathCase{"log1p_minus_one", "log1p", -1.0, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"log1p_tiny", "log1p", 1e-300, F(1e-300)},
                                           MathCase{"exp_overflow", "exp", 1000.0, Err(ErrorKind::Overflow)},
                                           MathCase{"exp_infinity", "exp", kInf, F(kInf)},
                                           MathCase{"exp_minus_infinity", "exp", -kInf, F(0.0)},
                                           MathCase{"exp_nan", "exp", kNaN, F(kNaN)},
                                           MathCase{"expm1_overflow", "expm1", 710.0, Err(ErrorKind::Overflow)},
                                           MathCase{"cosh_overflow_negative", "cosh", -711.0, Err(ErrorKind::Overflow)},
                                           MathCase{"sinh_minus_infinity", "sinh", -kInf, F(-kInf)},
                                           MathCase{"sqrt_negative", "sqrt", -1.0, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"sqrt_negative_zero", "sqrt", -0.0, F(-0.0)},
                                           MathCase{"sin_infinity", "sin", kInf, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"cos_minus_infinity", "cos", -kInf, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"tan_nan_passes", "tan", kNaN, F(kNaN)},
                                           MathCase{"asin_two", "asin", 2.0, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"asin_nan_refused", "asin", kNaN, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"acos_nan_refused", "acos", kNaN, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"acos_minus_one", "acos", -1.0, F(3.141592653589793)},
                                           MathCase{"atan_infinity", "atan", kInf, F(1.5707963267948966)},
                                           MathCase{"erfc_minus_infinity", "erfc", -kInf, F(2.0)},
                                           MathCase{"acosh_below_one", "acosh", 0.5, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"acosh_nan_passes", "acosh", kNaN, F(kNaN)},
                                           MathCase{"atanh_one", "atanh", 1.0, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"atanh_minus_one", "atanh", -1.0, Err(ErrorKind::Value, kDomain)},
                                           MathCase{"atanh_nan_passes", "atanh", kNaN, F(kNaN)},
                                           MathCase{"fabs_negative_zero", "fabs", -0.0, F(0.0)},
                                           MathCase{"radians_half_turn", "radians", 180.0, F(3.141592653589793)},
                                           MathCase{"degrees_of_pi", "degrees", 3.141592653589793, F(180.0)},
                                           MathCase{"degrees_overflow_is_inf", "degrees", 1e307, F(kInf)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Far below zero gamma underflows, but its sign still alternates from one unit interval to the
// next: -200.5 lies above the odd number -201 and gives -0.0, while -201.5 lies above the even
// -202 and gives 0.0. Near zero gamma(x) is close to 1/x, so 1e-21 gives about 1e21, but 1e-310
// would need 1e310 and overflows. lgamma(-1e-30) is 30 times ln 10, about 69.08.
INSTANTIATE_TEST_SUITE_P(
    GammaFamily, MathFloat,
    ::testing::Values(MathCase{"gamma_five_exact", "gamma", 5.0, F(24.0)}, MathCase{"gamma_one", "gamma", 1.0, F(1.0)},
                      MathCase{"gamma_twenty_three_from_table", "gamma", 23.0, F(1124000727777607680000.0)},
                      MathCase{"gamma_half", "gamma", 0.5, F(1.7724538509055159)},
                      MathCase{"gamma_minus_half", "gamma", -0.5, F(-3.544907701811032)},
                      MathCase{"gamma_zero", "gamma", 0.0, Err(ErrorKind::Value, kDomain)},
                      MathCase{"gamma_negative_zero", "gamma", -0.0, Err(ErrorKind::Value, kDomain)},
                      MathCase{"gamma_negative_whole", "gamma", -3.0, Err(ErrorKind::Value, kDomain)},
                      MathCase{"gamma_minus_infinity", "gamma", -kInf, Err(ErrorKind::Value, kDomain)},
                      MathCase{"gamma_infinity", "gamma", kInf, F(kInf)}, MathCase{"gamma_nan", "gamma", kNaN, F(kNaN)},
                      MathCase{"gamma_171_7_overflows", "gamma", 171.7, Err(ErrorKind::Overflow)},
                      MathCase{"gamma_201_overflows", "gamma", 201.0, Err(ErrorKind::Overflow)},
                      MathCase{"gamma_tiny_is_reciprocal", "gamma", 1e-21, F(1.0000000000000001e+21)},
                      MathCase{"gamma_subnormal_overflows", "gamma", 1e-310, Err(ErrorKind::Overflow)},
                      MathCase{"gamma_minus_200_5_signed_zero", "gamma", -200.5, F(-0.0)},
                      MathCase{"gamma_minus_201_5_signed_zero", "gamma", -201.5, F(0.0)},
                      MathCase{"gamma_large_half_power_branch", "gamma", 150.5, F(4.661072627097377e+261)},
                      MathCase{"lgamma_one", "lgamma", 1.0, F(0.0)}, MathCase{"lgamma_two", "lgamma", 2.0, F(0.0)},
                      MathCase{"lgamma_zero", "lgamma", 0.0, Err(ErrorKind::Value, kDomain)},
                      MathCase{"lgamma_negative_whole", "lgamma", -4.0, Err(ErrorKind::Value, kDomain)},
                      MathCase{"lgamma_minus_infinity", "lgamma", -kInf, F(kInf)},
                      MathCase{"lgamma_nan", "lgamma", kNaN, F(kNaN)},
                      MathCase{"lgamma_tiny", "lgamma", -1e-30, F(69.07755278982137)},
                      MathCase{"lgamma_reflection", "lgamma", -2.5, F(-0.05624371649767457)},
                      MathCase{"lgamma_huge_overflows", "lgamma", 1e308, Err(ErrorKind::Overflow)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MathTable, NamesAndKinds) {
    // Lookup answers an unknown name with nothing rather than an error; the error is built
    // separately by unknown_math_function, which puts "math." before the name.
    EXPECT_EQ(math_function_named("isnan"), MathFn::IsNan);
    EXPECT_EQ(math_result_of(MathFn::IsFinite), MathResult::Bool);
    EXPECT_EQ(math_result_of(MathFn::Trunc), MathResult::Integer);
    EXPECT_EQ(math_function_named("Floor"), std::nullopt);  // names are matched case-sensitively
    EXPECT_EQ(math_function_named("cbrt"), std::nullopt);
    EXPECT_EQ(unknown_math_function("cbrt"), (PyError{ErrorKind::Unsupported, "math.cbrt"}));
    EXPECT_FALSE(math_test(MathFn::IsNan, 1.0));  // math.isnan(True) after the bool becomes 1.0
    EXPECT_TRUE(math_test(MathFn::IsInf, -kInf));
    EXPECT_FALSE(math_test(MathFn::IsFinite, kNaN));
}

// ---------------------------------------------------------------------------------------------
// math_apply: the kinds that are not simply converted to a double.

std::string show(const Result<MathValue>& r) {
    if (!r) return error_text(r.error());
    if (const auto* x = std::get_if<double>(&*r)) return "=f " + float_text(*x);
    if (const auto* b = std::get_if<bool>(&*r)) return *b ? "=b 1" : "=b 0";
    // Wrapping the integer in a Result again lets the integer overload add "=i " or "=big ", so
    // the alternative is checked here as well.
    return show(Result<Integer>(std::get<Integer>(*r)));
}

// Computed in integers because a double holds powers of ten exactly only up to 10^22. With n = 400
// the value lies beyond the double range, which ends near 1.8 * 10^308.
mpz_class pow10(unsigned long n) {
    mpz_class out;
    mpz_ui_pow_ui(out.get_mpz_t(), 10, n);
    return out;
}

// The expected outcome is text in the form show() writes, not an Expect, because a result here can
// also be a bool and Expect has no case for that.
struct ApplyCase {
    const char* name;
    MathFn fn;
    MathArg arg;
    std::string expected;
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class MathApply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(MathApply, ChoosesThePath) {
    const auto& c = GetParam();
    EXPECT_EQ(show(math_apply(c.fn, c.arg)), c.expected);
}

// An integer given to floor or ceil must come back untouched: 10^30 sent through a double would
// return as a slightly different number. Logarithms take integers beyond the double range, so
// log10 of 10^400 is 400, but sqrt of the same number overflows although its root, 10^200, would
// fit, because the argument is converted first. 9007199254740993 is 2^53 + 1, halfway between two
// doubles, and rounds to the even one, 2^53.
INSTANTIATE_TEST_SUITE_P(
    Cases, MathApply,
    ::testing::Values(ApplyCase{"int_floor_is_itself", MathFn::Floor, int64_t{-7}, "=i -7"},
                      ApplyCase{"bigint_ceil_is_itself", MathFn::Ceil, pow10(30), "=big " + pow10(30).get_str()},
                      ApplyCase{"bigint_log_beyond_range", MathFn::Log, pow10(400), "=f 921.0340371976182"},
                      ApplyCase{"bigint_log10_beyond_range", MathFn::Log10, pow10(400), "=f 400"},
                      ApplyCase{"negative_bigint_log", MathFn::Log, mpz_class(-pow10(400)), "!Value math domain error"},
                      ApplyCase{"bigint_log_within_range", MathFn::Log2, mpz_class(mpz_class(1) << 100), "=f 100"},
                      ApplyCase{"bigint_sqrt_beyond_range", MathFn::Sqrt, pow10(400), "!Overflow "},
                      ApplyCase{"int_converted_to_nearest", MathFn::Fabs, int64_t{9007199254740993},
                                "=f 9007199254740992"},
                      ApplyCase{"int_exp_overflow", MathFn::Exp, int64_t{1000}, "!Overflow "},
                      ApplyCase{"int_gamma_exact", MathFn::Gamma, int64_t{5}, "=f 24"},
                      ApplyCase{"int_log_zero", MathFn::Log, int64_t{0}, "!Value math domain error"},
                      ApplyCase{"bool_floor_after_conversion", MathFn::Floor, 1.0, "=i 1"},
                      ApplyCase{"float_isnan", MathFn::IsNan, kNaN, "=b 1"},
                      ApplyCase{"float_floor_nan", MathFn::Floor, kNaN, "!Value cannot convert float NaN to integer"},
                      ApplyCase{"float_lgamma_zero", MathFn::Lgamma, 0.0, "!Value math domain error"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Logarithms of integers beyond the double range.

struct BigLogCase {
    const char* name;
    MathFn fn;
    mpz_class value;
    std::optional<Expect> expected;  // nothing: the integer converts to a double
};

void PrintTo(const BigLogCase& c, std::ostream* os) { *os << c.name; }

class BigIntLog : public ::testing::TestWithParam<BigLogCase> {};

// Two layers are checked. The outer optional says whether the integer is too large for a double,
// in which case bigint_log answers itself; the inner result is then a float or an error.
TEST_P(BigIntLog, TakesTheIntegerApart) {
    const auto& c = GetParam();
    auto got = bigint_log(c.fn, c.value);
    // Must be fatal: if got held a value where the row expects none, the next line would
    // dereference an empty optional.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) expect_outcome(*got, *c.expected);
}

// The rows meet at the exact edge. The largest double is 2^1024 - 2^971, so 2^1024 - 2^970 is the
// midpoint between it and 2^1024; the tie goes to the even side, up and out of range. One less
// rounds down to the largest double, so bigint_log leaves it to the ordinary path. Zero is left to
// that path too, where log(0) becomes a domain error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BigIntLog,
    ::testing::Values(BigLogCase{"log_ten_to_400", MathFn::Log, pow10(400), F(921.0340371976182)},
                      BigLogCase{"log10_ten_to_400", MathFn::Log10, pow10(400), F(400.0)},
                      BigLogCase{"log2_two_to_1024", MathFn::Log2, mpz_class(1) << 1024, F(1024.0)},
                      BigLogCase{"negative_beyond_range", MathFn::Log, -pow10(400), Err(ErrorKind::Value, kDomain)},
                      // 2^1024 - 2^970 rounds up to 2^1024: beyond the range, and u rounds to 1.0.
                      BigLogCase{"rounds_to_power_of_two", MathFn::Log2, (mpz_class(1) << 1024) - (mpz_class(1) << 970),
                                 F(1024.0)},
                      BigLogCase{"largest_double_converts", MathFn::Log,
                                 (mpz_class(1) << 1024) - (mpz_class(1) << 970) - 1, std::nullopt},
                      BigLogCase{"zero_converts", MathFn::Log, mpz_class(0), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Rounding to integers.

struct RoundCase {
    const char* name;
    Rounding rounding;
    double x;
    Expect expected;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class RoundFloat : public ::testing::TestWithParam<RoundCase> {};

// The result is an integer with a definite alternative, so a value of the right size in the wrong
// alternative fails as well.
TEST_P(RoundFloat, GivesExactInteger) {
    const auto& c = GetParam();
    expect_outcome(round_float(c.rounding, c.x), c.expected);
}

// The limits of int64_t are not symmetric: 2^63 needs the big alternative, while -2^63 still fits.
// floor(-1e-300) must be -1, however small the fraction. The digits for 1e300 are those of the
// double nearest to 10^300, which is why they are not a one followed by zeros. NaN and the
// infinities are refused with different kinds.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundFloat,
    ::testing::Values(
        RoundCase{"floor_2_5", Rounding::Floor, 2.5, I("2")},
        RoundCase{"ceil_minus_2_5", Rounding::Ceil, -2.5, I("-2")},
        RoundCase{"trunc_minus_2_5", Rounding::Trunc, -2.5, I("-2")},
        RoundCase{"floor_minus_tiny", Rounding::Floor, -1e-300, I("-1")},
        RoundCase{"ceil_negative_fraction_is_zero", Rounding::Ceil, -0.5, I("0")},
        RoundCase{
            "floor_1e300_big", Rounding::Floor, 1e300,
            Big("1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
                "0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
                "5323497079994508111903896764088007465274278014249457925878882005684283811566947219638686545940054016"
                "0")},
        RoundCase{"two_to_63_is_big", Rounding::Trunc, 9223372036854775808.0, Big("9223372036854775808")},
        RoundCase{"minus_two_to_63_is_int", Rounding::Floor, -9223372036854775808.0, I("-9223372036854775808")},
        RoundCase{"int_of_1e20_big", Rounding::Trunc, 1e20, Big("100000000000000000000")},
        RoundCase{"nan", Rounding::Floor, kNaN, Err(ErrorKind::Value, kNaNToInt)},
        RoundCase{"infinity", Rounding::Floor, kInf, Err(ErrorKind::Overflow)},
        RoundCase{"minus_infinity", Rounding::Trunc, -kInf, Err(ErrorKind::Overflow)}),
    [](const auto& info) { return std::string(info.param.name); });

// With -7/2 = -3.5 the three modes part: floor goes to -4, while ceil and trunc both go to -3. For
// positive 7/2 trunc gives 3, so it always cuts towards zero.
TEST(RoundFraction, ExactQuotients) {
    EXPECT_EQ(integer_text(round_fraction(Rounding::Floor, -7, 2)), "-4");
    EXPECT_EQ(integer_text(round_fraction(Rounding::Ceil, -7, 2)), "-3");
    EXPECT_EQ(integer_text(round_fraction(Rounding::Trunc, -7, 2)), "-3");
    EXPECT_EQ(integer_text(round_fraction(Rounding::Trunc, 7, 2)), "3");
    // (10^30 + 1) / 3 is a row of thirty threes and two thirds. A quotient worked out in doubles
    // would keep about 17 correct digits, so this holds only with exact integer division.
    Integer big = round_fraction(Rounding::Floor, pow10(30) + 1, 3);
    EXPECT_EQ(integer_text(big), "333333333333333333333333333333");
    // A quotient that fits comes back as the small alternative.
    EXPECT_TRUE(std::holds_alternative<int64_t>(round_fraction(Rounding::Floor, pow10(30), pow10(29))));
}

// Non-finite input fails differently here than in round_float: NaN and infinity both give
// Unsupported with the same text, where round_float gives a Value error for NaN and an Overflow
// for infinity.
TEST(FloatToInt, TruncatesOrRefusesNonFinite) {
    EXPECT_EQ(show(float_to_int(-2.5)), "=i -2");
    EXPECT_EQ(show(float_to_int(1e20)), "=big 100000000000000000000");
    EXPECT_EQ(show(float_to_int(kNaN)), std::string("!Unsupported ") + kBeyond64);
    EXPECT_EQ(show(float_to_int(-kInf)), std::string("!Unsupported ") + kBeyond64);
}

// ---------------------------------------------------------------------------------------------
// abs.

TEST(IntAbs, MostNegativeBecomesBig) {
    // The magnitude of the smallest int64_t is 2^63, one more than the largest int64_t. Negating
    // it in 64 bits would be undefined behaviour, so the result has to move to the big
    // alternative.
    Integer r = int_abs(std::numeric_limits<int64_t>::min());
    ASSERT_TRUE(std::holds_alternative<mpz_class>(r));
    EXPECT_EQ(integer_text(r), "9223372036854775808");
    EXPECT_EQ(integer_text(int_abs(-5)), "5");
    EXPECT_EQ(integer_text(int_abs(std::numeric_limits<int64_t>::max())), "9223372036854775807");
}

// One row holds the two parts of a complex number; the expected outcome is their hypotenuse or an
// overflow.
struct ComplexAbsCase {
    const char* name;
    double re, im;
    Expect expected;
};

void PrintTo(const ComplexAbsCase& c, std::ostream* os) { *os << c.name; }

class ComplexAbs : public ::testing::TestWithParam<ComplexAbsCase> {};

TEST_P(ComplexAbs, IsHypot) {
    const auto& c = GetParam();
    expect_outcome(complex_abs(c.re, c.im), c.expected);
}

// Squaring the parts directly would break several rows. 1e308 squared overflows although the
// answer, 1.414e308, fits; 3e-320 squared underflows to zero although the answer is 5e-320. With
// 1.5e308 twice the true result, about 2.12e308, is itself too large and is refused. An infinity
// wins over a NaN on either side, and its sign is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, ComplexAbs,
                         ::testing::Values(ComplexAbsCase{"three_four", 3.0, 4.0, F(5.0)},
                                           ComplexAbsCase{"overflow", 1.5e308, 1.5e308, Err(ErrorKind::Overflow)},
                                           ComplexAbsCase{"no_intermediate_overflow", 1e308, 1e308,
                                                          F(1.4142135623730951e+308)},
                                           ComplexAbsCase{"infinity_beside_nan", kInf, kNaN, F(kInf)},
                                           ComplexAbsCase{"nan_beside_minus_infinity", kNaN, -kInf, F(kInf)},
                                           ComplexAbsCase{"nan_beside_finite", kNaN, 1.0, F(kNaN)},
                                           ComplexAbsCase{"no_underflow", 3e-320, 4e-320, F(5e-320)}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// int() and float() of text.

std::string limit_message(size_t digits) {
    // Only the count varies. It is the number of digits that int_from_text counted, so the rows
    // below also fix what counts as a digit.
    return "Exceeds the limit (4300 digits) for integer string conversion: value has " + std::to_string(digits) +
           " digits; use sys.set_int_max_str_digits() to increase the limit";
}

struct IntTextCase {
    const char* name;
    std::string text;
    std::string expected;  // as show() prints an outcome
};

void PrintTo(const IntTextCase& c, std::ostream* os) { *os << c.name; }

class IntFromText : public ::testing::TestWithParam<IntTextCase> {};

TEST_P(IntFromText, ReadsDecimalLiteral) {
    const auto& c = GetParam();
    EXPECT_EQ(show(int_from_text(c.text)), c.expected);
}

// The argument is the text already quoted and escaped as the message must show it. The quoting is
// part of what is tested, so it is spelled out in each row rather than computed here.
std::string invalid(const char* quoted) {
    return std::string("!Value invalid literal for int() with base 10: ") + quoted;
}

// White space is stripped before reading but kept in the message. The limit falls between 4300 and
// 4301 digits: signs and underscores do not count, leading zeros do, so "1_2" followed by 4299
// zeros has 4301 digits and is refused. The control character row is written as two adjacent
// literals because a hex escape takes as many hex digits as follow; "\x071" would be the single
// character 0x71.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntFromText,
    ::testing::Values(
        IntTextCase{"blanks_sign_underscore", " -1_000 ", "=i -1000"}, IntTextCase{"plus_sign", "+42", "=i 42"},
        IntTextCase{"leading_zeros", "007", "=i 7"},
        IntTextCase{"unicode_white_space", "\u00a0\u3000-5\u2029\t", "=i -5"},
        IntTextCase{"largest_int", "9223372036854775807", "=i 9223372036854775807"},
        IntTextCase{"past_largest_int", "9223372036854775808", "=big 9223372036854775808"},
        IntTextCase{"smallest_int", "-9223372036854775808", "=i -9223372036854775808"},
        IntTextCase{"double_underscore", "1__0", invalid("'1__0'")},
        IntTextCase{"leading_underscore", "_1", invalid("'_1'")},
        IntTextCase{"trailing_underscore", "1_", invalid("'1_'")},
        IntTextCase{"underscore_after_sign", "-_1", invalid("'-_1'")}, IntTextCase{"empty", "", invalid("''")},
        IntTextCase{"sign_only", "+", invalid("'+'")}, IntTextCase{"two_signs", "+-1", invalid("'+-1'")},
        IntTextCase{"blank_after_sign", "- 1", invalid("'- 1'")}, IntTextCase{"hex_prefix", "0x10", invalid("'0x10'")},
        IntTextCase{"arabic_indic_digit", "\u0661", invalid("'\u0661'")},
        IntTextCase{"zero_width_space_is_not_white_space", "\u200b1", invalid("'\u200b1'")},
        IntTextCase{"white_space_kept_in_message", " 1.0\n", invalid("' 1.0\\n'")},
        IntTextCase{"single_quote_chooses_double", "it's", invalid("\"it's\"")},
        IntTextCase{"both_quotes", "a'b\"", invalid("'a\\'b\"'")},
        IntTextCase{"control_character",
                    "\x07"
                    "1",
                    invalid("'\\x071'")},
        IntTextCase{"digits_4300_read", std::string(4300, '7'), "=big " + std::string(4300, '7')},
        IntTextCase{"digits_4301_refused", std::string(4301, '7'), "!Value " + limit_message(4301)},
        IntTextCase{"sign_not_counted", "-" + std::string(4300, '9'), "=big -" + std::string(4300, '9')},
        IntTextCase{"underscores_not_counted", "1_2" + std::string(4299, '0'), "!Value " + limit_message(4301)},
        IntTextCase{"leading_zeros_counted", std::string(4301, '0'), "!Value " + limit_message(4301)}),
    [](const auto& info) { return std::string(info.param.name); });

// Shares the lexical rules seen for int(): outer blanks are dropped and a single underscore may
// stand between digits, but not two. The refusal quotes the text it was given.
TEST(FloatFromText, ReadsOrRefusesWithRepr) {
    EXPECT_EQ(show(float_from_text(" -2.5e3 ")), "=f -2500");
    EXPECT_EQ(show(float_from_text("-Infinity")), "=f -inf");
    EXPECT_EQ(show(float_from_text("1_000.5")), "=f 1000.5");
    EXPECT_EQ(show(float_from_text("abc")), "!Value could not convert string to float: 'abc'");
    EXPECT_EQ(show(float_from_text("")), "!Value could not convert string to float: ''");
    EXPECT_EQ(show(float_from_text("1__0")), "!Value could not convert string to float: '1__0'");
}

// ---------------------------------------------------------------------------------------------
// Sums.

struct SumCase {
    // One list of items carries two expected results, since the two kinds of sum agree on ordinary
    // input and part on ties, infinities and negative zero.
    const char* name;
    std::vector<double> items;
    double compensated;  // sum() of the floats after an int start of 0
    double exact;        // math.fsum
};

void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name; }

class Sums : public ::testing::TestWithParam<SumCase> {};

TEST_P(Sums, CompensatedAndExact) {
    const auto& c = GetParam();
    // Starting from 0.0 matters for signs: 0.0 + -0.0 is 0.0, so a list holding just -0.0 sums to
    // 0.0 here, while ExactSum, which has no start value, keeps -0.0.
    CompensatedSum compensated(0.0);
    ExactSum exact;
    for (double x : c.items) {
        compensated.add(x);
        exact.add(x);
    }
    // EXPECT_EQ would not do: it calls NaN unequal to itself and 0.0 equal to -0.0. same_double
    // decides both the other way.
    EXPECT_PRED2(same_double, compensated.result(), c.compensated) << "sum";
    EXPECT_PRED2(same_double, exact.result(), c.exact) << "fsum";
}

// Plain addition of ten 0.1 gives 0.9999999999999999, and 1e100 + 1 - 1e100 gives 0; both sums
// here give 1. In the tie row 1 + 2^-53 lies midway between 1 and the next double, and the extra
// 2^-106 should tip it upwards. The exact sum sees that and gives 1.0000000000000002, while the
// compensated sum rounds the small term away and stays at 1. Downwards the gap below 1 is half as
// wide, hence 2^-54 and 2^-107.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sums,
    ::testing::Values(
        SumCase{"tenths", std::vector<double>(10, 0.1), 1.0, 1.0},
        SumCase{"cancelling_giants", {1e100, 1.0, -1e100}, 1.0, 1.0}, SumCase{"empty_fsum", {}, 0.0, 0.0},
        SumCase{"tie_broken_by_lower_partial", {1.0, 0x1p-53, 0x1p-106}, 1.0, 1.0000000000000002},
        SumCase{"tie_broken_downwards", {1.0, -0x1p-54, -0x1p-107}, 1.0, 0.9999999999999999},
        SumCase{"negative_zero_stays", {-0.0}, 0.0, -0.0},
        // An infinity among finite numbers is that infinity in sum(); in the partials of fsum it
        // meets inf - inf, so fsum gives NaN unless the infinity stands alone.
        SumCase{"infinity_then_finite", {kInf, 1.0}, kInf, kNaN},
        SumCase{"finite_then_minus_infinity", {1e308, -kInf, 5.0}, -kInf, kNaN},
        SumCase{"lone_infinity", {kInf}, kInf, kInf}, SumCase{"lone_minus_infinity", {-kInf}, -kInf, -kInf},
        SumCase{"two_infinities", {kInf, kInf}, kInf, kNaN}, SumCase{"infinity_beside_zero", {0.0, -kInf}, -kInf, kNaN},
        SumCase{"opposite_infinities", {kInf, -kInf}, kNaN, kNaN}, SumCase{"nan_item", {kNaN, 1.0}, kNaN, kNaN},
        // Finite items whose partial sums overflow: the exact sum gives NaN.
        SumCase{"finite_overflow", {1e308, 1e308}, kInf, kNaN},
        SumCase{"finite_overflow_then_back", {1e308, 1e308, -1e308}, kInf, kNaN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompensatedSum, StartsFromTheRunningTotal) {
    // sum([1, 2], True): the bool start goes straight to the float phase.
    CompensatedSum s(1.0);
    s.add(1.0);
    s.add(2.0);
    EXPECT_EQ(s.result(), 4.0);
}

// ---------------------------------------------------------------------------------------------
// gcd and comb.

TEST(Gcd, NonNegative) {
    // The result is never negative, whatever the signs of the inputs, and gcd(0, 0) is 0.
    EXPECT_EQ(integer_text(gcd(int64_t{-12}, int64_t{18})), "6");
    EXPECT_EQ(integer_text(gcd(int64_t{0}, int64_t{0})), "0");
    EXPECT_EQ(integer_text(gcd(int64_t{0}, int64_t{-5})), "5");
    // gcd(-2^63, 0) is 2^63, which does not fit in int64_t, so even two machine-word inputs can
    // give a big result.
    Integer g = gcd(std::numeric_limits<int64_t>::min(), int64_t{0});
    ASSERT_TRUE(std::holds_alternative<mpz_class>(g));
    EXPECT_EQ(integer_text(g), "9223372036854775808");
    EXPECT_EQ(integer_text(gcd(mpz_class(-pow10(30)), pow10(20))), "100000000000000000000");
    // The reverse case: a big input with a small answer, here 2, must come back in the small
    // alternative.
    EXPECT_TRUE(std::holds_alternative<int64_t>(gcd(pow10(30), mpz_class(6))));
}

// The inputs are machine words while the result may be big or refused, so the expectation is the
// text that show() writes.
struct CombCase {
    const char* name;
    int64_t n, k;
    std::string expected;
};

void PrintTo(const CombCase& c, std::ostream* os) { *os << c.name; }

class Comb : public ::testing::TestWithParam<CombCase> {};

TEST_P(Comb, ExactOrRefused) {
    const auto& c = GetParam();
    EXPECT_EQ(show(comb(c.n, c.k)), c.expected);
}

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// C(62, 31) still fits in 64 bits and C(68, 34), about 2.8e19, does not, so the alternative must
// follow the result and not the size of n. Choosing kMax64 - 1 out of kMax64 equals choosing one,
// which is feasible only if k is replaced by n - k when that is smaller. The two largest requests
// are refused with the same text instead of being computed. When both arguments are negative, the
// message is about n.
INSTANTIATE_TEST_SUITE_P(
    Cases, Comb,
    ::testing::Values(CombCase{"sixty_thirty_in_machine_words", 60, 30, "=i 118264581564861424"},
                      CombCase{"k_beyond_n", 5, 7, "=i 0"}, CombCase{"zero_zero", 0, 0, "=i 1"},
                      CombCase{"bools", 1, 1, "=i 1"},
                      CombCase{"hundred_fifty_big", 100, 50, "=big 100891344545564193334812497256"},
                      CombCase{"past_bound_but_fits", 62, 31, "=i 465428353255261088"},
                      CombCase{"just_beyond_64_bits", 68, 34, "=big 28453041475240576740"},
                      CombCase{"largest_n_one", kMax64, 1, "=i 9223372036854775807"},
                      CombCase{"largest_n_two", kMax64, 2, "=big 42535295865117307919086767873688862721"},
                      CombCase{"largest_n_symmetric", kMax64, kMax64 - 1, "=i 9223372036854775807"},
                      CombCase{"too_many_factors", 1000000, 300000, std::string("!Unsupported ") + kBeyond64},
                      CombCase{"too_many_bits", kMax64, 100000, std::string("!Unsupported ") + kBeyond64},
                      CombCase{"negative_n", -1, 0, "!Value n must be a non-negative integer"},
                      CombCase{"n_checked_before_k", -1, -1, "!Value n must be a non-negative integer"},
                      CombCase{"negative_k", 5, -1, "!Value k must be a non-negative integer"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Differential run against CPython 3.11, frozen in data/pymath_cpython.txt (see the generator
// beside it). Rows are compared in the table's own outcome format; the intended differences are
// listed below, and a row that meets one is checked against our rule instead of CPython's result.

struct Row {
    // Line number in the table file, kept for failure messages.
    int line;
    // The tab-separated fields in file order. kind tells how arg is written: "f" for the bits of a
    // double in hex, "i" for a decimal integer, "q" for a fraction such as -7/2, "s" for text in
    // hex. intended is empty unless the row has a fifth field.
    std::string op, kind, arg, cpython, intended;
};

// Keeps empty fields: "a,,b" gives three, and an empty text gives one empty field rather than
// none. Callers that need an empty list for empty text must test for it first.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t pos; (pos = text.find(separator, start)) != std::string::npos; start = pos + 1)
        fields.push_back(text.substr(start, pos - start));
    fields.push_back(text.substr(start));
    return fields;
}

// Reads the bit pattern, most significant digit first and without a 0x prefix: 3ff0000000000000 is
// 1.0. Going through bits keeps the sign of zero and the last digit exact, which decimal text
// would make harder to guarantee.
double double_from_bits(std::string_view hex) {
    uint64_t bits = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Inverse of double_from_bits except for NaN. The zero padding to 16 digits makes equal values
// equal as text, and the buffer holds those digits and the terminating null.
std::string bits_text(double x) {
    if (std::isnan(x)) return "nan";  // any NaN matches any NaN
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof x);
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(bits));
    return buffer;
}

// Two hex digits make one byte, so 2d31 is "-1". In this form a text can hold tabs and newlines
// without breaking the table's own lines and fields.
std::string text_from_hex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<double> doubles_of(const std::string& arg) {
    std::vector<double> out;
    // Without this test split would return one empty field, which would be read as 0.0, and an
    // empty sum would turn into a sum of one item.
    if (arg.empty()) return out;
    for (const auto& field : split(arg, ',')) out.push_back(double_from_bits(field));
    return out;
}

// CPython's exception names for our kinds; Overflow carries no text, so none is written.
std::string outcome_of(const PyError& e) {
    switch (e.kind) {
    case ErrorKind::Value: return "!ValueError " + e.message;
    case ErrorKind::Overflow: return "!OverflowError";
    case ErrorKind::Type: return "!TypeError " + e.message;
    // Kinds without a CPython counterpart keep our own name. No Python exception is called that,
    // so such a refusal shows up as a mismatch instead of passing as an agreement.
    default: return "!" + std::string(tal::error_kind_name(e.kind)) + " " + e.message;
    }
}

std::string outcome_of(const Result<double>& r) { return r ? "=f " + bits_text(*r) : outcome_of(r.error()); }

std::string outcome_of(const Result<Integer>& r) {
    if (!r) return outcome_of(r.error());
    // Python has a single int type, so both alternatives are written as "=i ". To keep the choice
    // of alternative under test, a big integer that would fit in a long gets a prefix that no
    // table row uses and so fails.
    const auto* big = std::get_if<mpz_class>(&*r);
    if (big && mpz_fits_slong_p(big->get_mpz_t())) return "=unnormalised " + big->get_str();
    return "=i " + integer_text(*r);
}

// CPython's outcome in the same form: NaN bits and OverflowError texts dropped.
std::string normalised(const std::string& cpython) {
    // Decoding and writing the bits again gives a NaN the same spelling that our side uses; other
    // values come back unchanged apart from the layout of their digits.
    if (cpython.starts_with("=f ")) return "=f " + bits_text(double_from_bits(cpython.substr(3)));
    // Our Overflow carries no text to compare. The rules for intended differences look at the
    // row's raw text instead, because some of them recognise a row by the very message dropped
    // here.
    if (cpython.starts_with("!OverflowError")) return "!OverflowError";
    return cpython;
}

// Rounds to nearest, ties to even. GMP's own conversion cuts towards zero instead: 2^53 + 3 is
// midway between two doubles and becomes 9007199254740996 here, where cutting would give
// 9007199254740994. The temporary has the 53 bits of a double, so rounding happens when the
// integer is stored in it.
double nearest_double(const mpz_class& value) {
    mpfr_t t;
    mpfr_init2(t, 53);
    mpfr_set_z(t, value.get_mpz_t(), MPFR_RNDN);
    double x = mpfr_get_d(t, MPFR_RNDN);
    mpfr_clear(t);
    return x;
}

// Runs the function a row names and writes the outcome in the table's form. What cannot be run
// comes back as a text starting with "!" that matches no CPython outcome, so the row fails visibly
// rather than being skipped.
std::string our_outcome(const Row& row) {
    // Rows holding a single number are handled first because "int" and "abs" have a second meaning
    // further down, for text and for complex numbers. Moving this block below those tests would
    // send numbers to the wrong reader.
    if (row.kind == "f" || row.kind == "i" || row.kind == "q") {
        if (row.op == "int") return outcome_of(round_float(Rounding::Trunc, double_from_bits(row.arg)));
        // abs rows of these kinds must hold a decimal integer within 64 bits, since stoll throws
        // beyond that.
        if (row.op == "abs") return outcome_of(Result<Integer>(int_abs(std::stoll(row.arg))));
        auto fn = math_function_named(row.op);
        if (!fn) return "!no such function " + row.op;
        // A fraction is rounded straight from its two integers, without passing through a double.
        // Such rows must name a rounding function, as the result of rounding_of is dereferenced
        // unchecked.
        if (row.kind == "q") {
            auto parts = split(row.arg, '/');
            return outcome_of(
                Result<Integer>(round_fraction(*rounding_of(*fn), mpz_class(parts[0]), mpz_class(parts[1]))));
        }
        // For an integer row the 0.0 only fills the variable; it is replaced below before x is
        // used.
        double x = row.kind == "f" ? double_from_bits(row.arg) : 0.0;
        if (row.kind == "i") {
            mpz_class value(row.arg);
            // Integers too large for a double are tried first. When bigint_log has no answer, the
            // integer takes the same route as a float argument.
            if (auto r = bigint_log(*fn, value)) return outcome_of(*r);
            x = nearest_double(value);  // what the runtime's to_float gives inside the double range
        }
        switch (math_result_of(*fn)) {
        case MathResult::Float: return outcome_of(math_float(*fn, x));
        case MathResult::Bool: return std::string("=b ") + (math_test(*fn, x) ? "1" : "0");
        case MathResult::Integer: return outcome_of(round_float(*rounding_of(*fn), x));
        }
    }
    // From here on arg is not a single number: hex text for int and float, and comma-separated
    // values for the rest.
    if (row.op == "int") return outcome_of(int_from_text(text_from_hex(row.arg)));
    if (row.op == "float") return outcome_of(float_from_text(text_from_hex(row.arg)));
    if (row.op == "abs") {
        auto parts = split(row.arg, ',');
        return outcome_of(complex_abs(double_from_bits(parts[0]), double_from_bits(parts[1])));
    }
    if (row.op == "sum") {
        auto items = doubles_of(row.arg);
        if (items.empty()) return "=i 0";  // the int start, untouched by the exact phase
        CompensatedSum sum(0.0);
        for (double x : items) sum.add(x);
        return "=f " + bits_text(sum.result());
    }
    if (row.op == "fsum") {
        ExactSum sum;
        for (double x : doubles_of(row.arg)) sum.add(x);
        return "=f " + bits_text(sum.result());
    }
    if (row.op == "gcd" || row.op == "comb") {
        auto parts = split(row.arg, ',');
        mpz_class a(parts[0]), b(parts[1]);
        // Pairs that fit a machine word go to the 64-bit gcd and the others to the big one, so the
        // table exercises both overloads. One large member is enough to send the pair to the big
        // version.
        bool small = mpz_fits_slong_p(a.get_mpz_t()) && mpz_fits_slong_p(b.get_mpz_t());
        if (row.op == "comb") {
            // comb takes machine words alone, so a larger row cannot be run and is reported
            // instead of being cut to 64 bits.
            if (!small) return "!row outside the 64-bit core";
            return outcome_of(comb(a.get_si(), b.get_si()));
        }
        return outcome_of(Result<Integer>(small ? gcd(int64_t{a.get_si()}, int64_t{b.get_si()}) : gcd(a, b)));
    }
    return "!unknown operation " + row.op;
}

std::vector<Row> read_rows() {
    std::vector<Row> rows;
    // TAL_TEST_DATA is a string literal joined to the file name at compile time. If the file
    // cannot be opened, the loop ends at once and the list is empty; the caller's check on the
    // number of rows catches that.
    std::ifstream in(TAL_TEST_DATA "/pymath_cpython.txt");
    std::string line;
    // Counts blank lines and comments too, so a number in a failure message is the real line in
    // the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        auto fields = split(line, '\t');
        // The fifth field is optional. A row of any other width is reported and left out, and
        // reading goes on, so one bad line does not hide the rest.
        if (fields.size() != 4 && fields.size() != 5) {
            ADD_FAILURE() << "line " << number << " has " << fields.size() << " fields";
            continue;
        }
        rows.push_back(Row{number, fields[0], fields[1], fields[2], fields[3], fields.size() == 5 ? fields[4] : ""});
    }
    return rows;
}

// Recognises decimal digits from other scripts, such as U+0661, stored as two UTF-8 bytes.
bool has_non_ascii_digit(const std::string& text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // Moves i past one whole character, which is why the loop has no step of its own. A
        // malformed sequence sets c to a negative value, and the test below drops it together with
        // ASCII.
        U8_NEXT(s, i, length, c);
        if (c >= 0x80 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER) return true;
    }
    return false;
}

std::string invalid_int_literal(const std::string& text) {
    // The rows below hold no quote, backslash or control character, so the repr is the text in quotes.
    return "!ValueError invalid literal for int() with base 10: '" + text + "'";
}

// Where we depart from CPython 3.11 on purpose: each rule names the rows it covers and what we give
// there instead.
struct Difference {
    // Shown when a row covered by the rule fails, and when no row uses the rule at all.
    const char* name;
    // Decides from the raw row, before CPython's outcome is normalised, so it can look at message
    // texts.
    std::function<bool(const Row&)> applies;
    // Must return the form that outcome_of writes, since it takes the place of the normalised
    // CPython outcome in a plain string comparison.
    std::function<std::string(const Row&)> expected;
};

// The order matters, because the first rule that applies settles the row. An fsum row with both
// infinities also meets the later rule for an infinity beside other items, but is counted for the
// earlier one. A broad rule placed too early could take every row of a later one, which would then
// be reported as stale.
const std::vector<Difference>& differences() {
    static const std::vector<Difference> list = {
        // Python 3.11 gives NaN; asin and acos refuse a NaN argument.
        {"asin_acos_refuse_nan",
         [](const Row& r) {
             return (r.op == "asin" || r.op == "acos") && r.kind == "f" && std::isnan(double_from_bits(r.arg));
         },
         [](const Row&) { return std::string("!ValueError math domain error"); }},
        // Python 3.11's sum of floats adds plainly; ours compensates (Neumaier). The generator works
        // out the compensated sum where the two differ.
        {"sum_is_compensated", [](const Row& r) { return r.op == "sum" && !r.intended.empty(); },
         [](const Row& r) { return "=f " + bits_text(double_from_bits(r.intended)); }},
        // Python raises when finite partial sums overflow; the exact sum gives NaN there.
        {"fsum_finite_overflow_is_nan",
         [](const Row& r) { return r.op == "fsum" && r.cpython == "!OverflowError intermediate overflow in fsum"; },
         [](const Row&) { return std::string("=f nan"); }},
        // Python sums infinities apart and raises for inf + -inf; here an infinity goes through the
        // partials like any item, so beside any other item it gives NaN.
        {"fsum_opposite_infinities_are_nan",
         [](const Row& r) { return r.op == "fsum" && r.cpython == "!ValueError -inf + inf in fsum"; },
         [](const Row&) { return std::string("=f nan"); }},
        {"fsum_infinity_beside_others_is_nan",
         [](const Row& r) {
             // The argument is decoded before the operation is checked, so this runs on rows of
             // other kinds as well. That works because from_chars reports text that is not hex
             // instead of throwing.
             auto items = doubles_of(r.arg);
             return r.op == "fsum" && items.size() > 1 &&
                    std::any_of(items.begin(), items.end(), [](double x) { return std::isinf(x); });
         },
         [](const Row&) { return std::string("=f nan"); }},
        // Python 3.11 gives 0.0 for a sum of negative zeros; the partials keep -0.0.
        {"fsum_keeps_negative_zero",
         [](const Row& r) {
             auto items = doubles_of(r.arg);
             // An empty list has to be excluded by hand: the loop below would find no item that
             // disagrees and would claim it as a list of negative zeros.
             if (r.op != "fsum" || items.empty()) return false;
             for (double x : items)
                 if (!(x == 0.0 && std::signbit(x))) return false;
             return true;
         },
         [](const Row&) { return std::string("=f 8000000000000000"); }},
        // Python reads any Unicode decimal digit; int() here reads ASCII digits only.
        {"int_reads_ascii_digits_only",
         [](const Row& r) {
             // Limited to texts that Python accepted. A text with foreign digits that Python
             // refuses as well is not a difference in digits and is left to the later rules or the
             // plain comparison.
             return r.op == "int" && r.kind == "s" && r.cpython.starts_with("=i") &&
                    has_non_ascii_digit(text_from_hex(r.arg));
         },
         [](const Row& r) { return invalid_int_literal(text_from_hex(r.arg)); }},
        // Python's repr escapes non-printable characters beyond ASCII; the runtime's quoting copies
        // every character from 128 on unchanged.
        {"int_message_copies_non_ascii",
         [](const Row& r) {
             // Looks for a backslash and u inside CPython's message, the mark of a character that
             // its repr escaped and ours copies.
             return r.op == "int" && r.kind == "s" && r.cpython.starts_with("!ValueError invalid literal") &&
                    r.cpython.find("\\u") != std::string::npos;
         },
         [](const Row& r) { return invalid_int_literal(text_from_hex(r.arg)); }},
        // Python counts the digits before it looks at the rest of the text; the text is checked first.
        {"int_checks_text_before_digit_limit",
         [](const Row& r) {
             // Applies when the long text holds something besides digits, underscores, signs and
             // blanks, for instance 4301 digits followed by a letter. Python complains about the
             // length and we complain about the text. A text made up of the listed characters
             // stays with the plain comparison.
             return r.op == "int" && r.kind == "s" && r.cpython.starts_with("!ValueError Exceeds") &&
                    text_from_hex(r.arg).find_first_not_of("0123456789_+- ") != std::string::npos;
         },
         [](const Row& r) { return invalid_int_literal(text_from_hex(r.arg)); }},
    };
    return list;
}

// Each row is judged against CPython's outcome unless a rule replaces it, and failures do not stop
// the run, so one pass shows every row that disagrees.
TEST(CPythonDifferential, MatchesOrDiffersAsListed) {
    auto rows = read_rows();
    // Fatal, because a short table would leave few rows to disagree and could look like success.
    ASSERT_GT(rows.size(), 5000u) << "the frozen table is missing or cut short";
    std::vector<bool> used(differences().size(), false);
    for (const auto& row : rows) {
        std::string want = normalised(row.cpython);
        const char* rule = "cpython";
        // At most one rule is applied to a row. It is marked as used as soon as it applies, even
        // if the row then fails, so staleness is about coverage and not about agreement.
        for (size_t i = 0; i < differences().size(); ++i) {
            if (!differences()[i].applies(row)) continue;
            want = differences()[i].expected(row);
            rule = differences()[i].name;
            used[i] = true;
            break;
        }
        std::string got = our_outcome(row);
        // Compared whole, shown cut: some rows hold 4300-digit numbers.
        EXPECT_TRUE(got == want) << "got " << got.substr(0, 200) << "\nwant " << want.substr(0, 200) << "\nline "
                                 << row.line << ": " << row.op << " " << row.kind << " " << row.arg.substr(0, 120)
                                 << " (" << rule << ")";
    }
    // A listed difference that no row shows any more is stale.
    for (size_t i = 0; i < used.size(); ++i) EXPECT_TRUE(used[i]) << differences()[i].name;
}

}  // namespace
