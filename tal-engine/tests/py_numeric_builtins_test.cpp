// Numeric built-ins: abs, int, float, x.denominator, gcd, comb, range_product, and sum/fsum with a
// frozen comparison against CPython 3.11 that lists where this runtime differs on purpose.
#include "py_test_util.hpp"

#include "tal/py/builtins_numeric.hpp"
#include "tal/py/symbolic.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

// Builds one PyValue and copies it into every slot, so all items hold the same double. The count
// is cast to size_t, so it must not be negative. The sum rows use ten copies of 0.1, which has no
// exact binary form, to make rounding errors pile up.
PyValue FloatList(double x, int count) {
    ValueVector items(static_cast<size_t>(count), F(x));
    return make_list(std::move(items));
}

PyValue Mpf(double x) { return make_mpf_value(x); }

// The sign belongs in n, because d is unsigned: minus seven halves is ExprNumber(-7, 2).
PyValue ExprNumber(int64_t n, uint64_t d) { return expr_value(expr_number(rational_from_ints(n, d))); }

// Builds the square root of two as the power 2^(1/2) instead of a number node, so builtin_int has
// to evaluate an expression to get its answer: 1.414... cut toward zero gives 1.
PyValue ExprSqrt2() {
    // The node comes from a plain new and nothing here deletes it; ownership passes to the ExprRef
    // through adopt below.
    auto* node = new SymExpr();
    node->kind = SymKind::Pow;
    node->base = expr_number(rational_from_ints(2, 1));
    node->exponent = expr_number(rational_from_ints(1, 2));
    return expr_value(ExprRef::adopt(node));
}

// Gives an expression with no numeric value, so converting it must end in a Type error and not in
// a number.
PyValue ExprSymbol(const char* name) {
    auto* node = new SymExpr();
    node->kind = SymKind::Symbol;
    node->name = name;
    return expr_value(ExprRef::adopt(node));
}

// Repeats a non-zero digit, so there are no leading zeros and the length of the text is exactly
// the number of digits in the value.
std::string digits(size_t count) { return std::string(count, '7'); }

// Shared by two rows whose texts differ but whose digit counts agree: 4301 plain digits, and "-7_"
// followed by 4300 more. The sign and the underscore are not counted, so both report 4301.
const std::string digit_limit_4301 =
    "Exceeds the limit (4300 digits) for integer string conversion: value has 4301 digits; "
    "use sys.set_int_max_str_digits() to increase the limit";

// The caller passes the text with its quotes already on, just as the message shows it. Blanks
// around the text stay inside the quotes, as in ' 1.5 '.
Expect invalid_int(const std::string& quoted) {
    return Err(ErrorKind::Value, "invalid literal for int() with base 10: " + quoted);
}

// Fixture without state of its own. Each OpCase row carries a callable and the expected outcome,
// and the four instantiations below feed their rows through the single test body.
class NumericBuiltin : public ::testing::TestWithParam<OpCase> {};
TEST_P(NumericBuiltin, Result) { check(GetParam().run(), GetParam().expect); }

// The result kind follows the size of the value, both ways: the magnitude of INT64_MIN is 2^63,
// one past the largest Int, so it turns into a BigInt, while a BigInt of -(2^63 - 1) comes back as
// an Int. For complex values the parts must not simply be squared: 1e308 squared overflows, yet
// the answer 1.414e308 still fits. With 1.5e308 in both parts the true length is about 2.12e308,
// above the largest double near 1.798e308, so that is an Overflow error. An infinite part wins
// over a NaN part.
INSTANTIATE_TEST_SUITE_P(
    Abs, NumericBuiltin,
    ::testing::Values(
        OpCase{"most_negative_int", [] { return builtin_abs(I(INT64_MIN)); }, Val(Kind::BigInt, "9223372036854775808")},
        OpCase{"negative_int", [] { return builtin_abs(I(-5)); }, Val(Kind::Int, "5")},
        OpCase{"bool", [] { return builtin_abs(B(true)); }, Val(Kind::Int, "1")},
        OpCase{"negative_big", [] { return builtin_abs(Big("-1180591620717411303424")); },
               Val(Kind::BigInt, "1180591620717411303424")},
        OpCase{"big_back_to_int", [] { return builtin_abs(Big("-9223372036854775807")); },
               Val(Kind::Int, "9223372036854775807")},
        OpCase{"negative_zero", [] { return builtin_abs(F(-0.0)); }, Val(Kind::Float, "0.0")},
        OpCase{"negative_nan", [] { return builtin_abs(F(-NAN)); }, Val(Kind::Float, "nan")},
        OpCase{"complex_3_4", [] { return builtin_abs(C(3, 4)); }, Val(Kind::Float, "5.0")},
        OpCase{"complex_overflow", [] { return builtin_abs(C(1.5e308, 1.5e308)); }, Err(ErrorKind::Overflow)},
        OpCase{"complex_near_max", [] { return builtin_abs(C(1e308, 1e308)); },
               Val(Kind::Float, "1.4142135623730951e+308")},
        OpCase{"complex_inf_nan", [] { return builtin_abs(C(INFINITY, NAN)); }, Val(Kind::Float, "inf")},
        OpCase{"complex_nan_neg_inf", [] { return builtin_abs(C(NAN, -INFINITY)); }, Val(Kind::Float, "inf")},
        OpCase{"complex_nan", [] { return builtin_abs(C(NAN, 1.0)); }, Val(Kind::Float, "nan")},
        OpCase{"fraction", [] { return builtin_abs(Frac(-7, 2)); }, Val(Kind::Fraction, "Fraction(7, 2)")},
        OpCase{"mpf_gives_float", [] { return builtin_abs(Mpf(-2.5)); }, Val(Kind::Float, "2.5")},
        OpCase{"mpf_infinite", [] { return builtin_abs(Mpf(-INFINITY)); }, Val(Kind::Float, "inf")},
        OpCase{"str", [] { return builtin_abs(S("a")); }, Err(ErrorKind::Type, "unsupported operand for abs")},
        OpCase{"expression", [] { return builtin_abs(ExprNumber(-1, 2)); },
               Err(ErrorKind::Type, "unsupported operand for abs")},
        OpCase{"none", [] { return builtin_abs(PyValue()); }, Err(ErrorKind::Type, "unsupported operand for abs")}),
    case_name);

// Text may have blanks around it, Unicode ones included, one sign, and single underscores between
// digits; the error quotes the text untrimmed. Floats, fractions, mpf values and numeric
// expressions are cut toward zero, so -7/2 gives -3 where rounding down would give -4. The edge of
// 64 bits is not symmetric: -2^63 is still an Int, but +2^63 needs a BigInt. NaN is a Value error
// and infinity an Overflow error, and a change to the conversion must keep the two apart.
INSTANTIATE_TEST_SUITE_P(
    Int, NumericBuiltin,
    ::testing::Values(
        OpCase{"blanks_sign_underscore", [] { return builtin_int(S(" -1_000 ")); }, Val(Kind::Int, "-1000")},
        OpCase{"plus_sign", [] { return builtin_int(S("+5")); }, Val(Kind::Int, "5")},
        OpCase{"tab_and_newline", [] { return builtin_int(S("\t12\n")); }, Val(Kind::Int, "12")},
        OpCase{"unicode_blank", [] { return builtin_int(S("\u00a07\u2003")); }, Val(Kind::Int, "7")},
        OpCase{"beyond_64_bits", [] { return builtin_int(S("9223372036854775808")); },
               Val(Kind::BigInt, "9223372036854775808")},
        OpCase{"double_underscore", [] { return builtin_int(S("1__0")); }, invalid_int("'1__0'")},
        OpCase{"leading_underscore", [] { return builtin_int(S("_1")); }, invalid_int("'_1'")},
        OpCase{"trailing_underscore", [] { return builtin_int(S("1_")); }, invalid_int("'1_'")},
        OpCase{"empty", [] { return builtin_int(S("")); }, invalid_int("''")},
        OpCase{"sign_alone", [] { return builtin_int(S("+")); }, invalid_int("'+'")},
        OpCase{"two_signs", [] { return builtin_int(S("--5")); }, invalid_int("'--5'")},
        OpCase{"hex_prefix", [] { return builtin_int(S("0x10")); }, invalid_int("'0x10'")},
        OpCase{"blanks_kept_in_message", [] { return builtin_int(S(" 1.5 ")); }, invalid_int("' 1.5 '")},
        OpCase{"arabic_indic_digit", [] { return builtin_int(S("\u0661")); }, invalid_int("'\u0661'")},
        OpCase{"digits_4301", [] { return builtin_int(make_str(digits(4301))); },
               Err(ErrorKind::Value, digit_limit_4301)},
        OpCase{"digits_4301_signed_and_grouped", [] { return builtin_int(make_str("-7_" + digits(4300))); },
               Err(ErrorKind::Value, digit_limit_4301)},
        OpCase{"float_toward_zero", [] { return builtin_int(F(-2.5)); }, Val(Kind::Int, "-2")},
        OpCase{"small_negative_float", [] { return builtin_int(F(-0.5)); }, Val(Kind::Int, "0")},
        OpCase{"float_1e20", [] { return builtin_int(F(1e20)); }, Val(Kind::BigInt, "100000000000000000000")},
        OpCase{"float_minus_2_63", [] { return builtin_int(F(-9223372036854775808.0)); },
               Val(Kind::Int, "-9223372036854775808")},
        OpCase{"float_2_63", [] { return builtin_int(F(9223372036854775808.0)); },
               Val(Kind::BigInt, "9223372036854775808")},
        OpCase{"float_nan", [] { return builtin_int(F(NAN)); },
               Err(ErrorKind::Value, "cannot convert float NaN to integer")},
        OpCase{"float_inf", [] { return builtin_int(F(-INFINITY)); }, Err(ErrorKind::Overflow)},
        OpCase{"fraction_seven_halves", [] { return builtin_int(Frac(7, 2)); }, Val(Kind::Int, "3")},
        OpCase{"fraction_negative", [] { return builtin_int(Frac(-7, 2)); }, Val(Kind::Int, "-3")},
        OpCase{"bool", [] { return builtin_int(B(true)); }, Val(Kind::Int, "1")},
        OpCase{"big_unchanged", [] { return builtin_int(Big("-1180591620717411303424")); },
               Val(Kind::BigInt, "-1180591620717411303424")},
        OpCase{"expr_rational", [] { return builtin_int(ExprNumber(-7, 2)); }, Val(Kind::Int, "-3")},
        OpCase{"expr_sqrt2", [] { return builtin_int(ExprSqrt2()); }, Val(Kind::Int, "1")},
        OpCase{"expr_symbol", [] { return builtin_int(ExprSymbol("x")); },
               Err(ErrorKind::Type, "Cannot convert expression to float")},
        OpCase{"mpf", [] { return builtin_int(Mpf(-2.75)); }, Val(Kind::Int, "-2")},
        OpCase{"mpf_nan", [] { return builtin_int(Mpf(NAN)); },
               Err(ErrorKind::Value, "cannot convert float NaN to integer")},
        OpCase{"complex", [] { return builtin_int(C(1, 0)); }, Err(ErrorKind::Type, "unsupported operand for int")},
        OpCase{"list", [] { return builtin_int(L({})); }, Err(ErrorKind::Type, "unsupported operand for int")}),
    case_name);

// 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one,
// 9007199254740992. 2^1024 is past the largest double and must be an error, not infinity. Text
// must be used up completely, so the unfinished exponent in "1e" is refused instead of being read
// as 1. A denominator is that of the reduced fraction: 6/8 is 3/4 and gives 4. Ints of any size
// and bools have denominator 1, and a denominator of 2^70 comes back as a BigInt.
INSTANTIATE_TEST_SUITE_P(
    FloatAndDenominator, NumericBuiltin,
    ::testing::Values(
        OpCase{"float_text", [] { return builtin_float(S("  1_000.5 ")); }, Val(Kind::Float, "1000.5")},
        OpCase{"float_infinity_text", [] { return builtin_float(S("-Infinity")); }, Val(Kind::Float, "-inf")},
        OpCase{"float_nan_text", [] { return builtin_float(S("nan")); }, Val(Kind::Float, "nan")},
        OpCase{"float_partial_exponent", [] { return builtin_float(S("1e")); },
               Err(ErrorKind::Value, "could not convert string to float: '1e'")},
        OpCase{"float_empty", [] { return builtin_float(S("")); },
               Err(ErrorKind::Value, "could not convert string to float: ''")},
        OpCase{"float_double_underscore", [] { return builtin_float(S("1__0")); },
               Err(ErrorKind::Value, "could not convert string to float: '1__0'")},
        OpCase{"float_huge_big", [] { return builtin_float(Pow(2, 1024)); }, Err(ErrorKind::Overflow)},
        OpCase{"float_big_rounds", [] { return builtin_float(Big("9007199254740993")); },
               Val(Kind::Float, "9007199254740992.0")},
        OpCase{"float_fraction", [] { return builtin_float(Frac(1, 3)); }, Val(Kind::Float, "0.3333333333333333")},
        OpCase{"float_bool", [] { return builtin_float(B(true)); }, Val(Kind::Float, "1.0")},
        OpCase{"float_complex", [] { return builtin_float(C(1, 0)); }, Err(ErrorKind::Type, "a number is required")},
        OpCase{"float_none", [] { return builtin_float(PyValue()); }, Err(ErrorKind::Type, "a number is required")},
        OpCase{"denominator_int", [] { return denominator_of(I(5)); }, Val(Kind::Int, "1")},
        OpCase{"denominator_bool", [] { return denominator_of(B(false)); }, Val(Kind::Int, "1")},
        OpCase{"denominator_big", [] { return denominator_of(Pow(2, 70)); }, Val(Kind::Int, "1")},
        OpCase{"denominator_fraction", [] { return denominator_of(Frac(6, 8)); }, Val(Kind::Int, "4")},
        OpCase{"denominator_big_fraction",
               [] { return denominator_of(make_fraction(Rational(BigInt(1), bigint_pow(BigInt(2), 70)))); },
               Val(Kind::BigInt, "1180591620717411303424")},
        OpCase{"denominator_float", [] { return denominator_of(F(0.5)); },
               Err(ErrorKind::Type, "object has no attribute 'denominator'")}),
    case_name);

// gcd drops signs, so gcd(INT64_MIN, 0) is 2^63 and needs a BigInt, while gcd(2^70, 12) shrinks to
// the Int 4. comb(67, 33) is 14226520737620288370, which would fit in an unsigned 64-bit integer
// but not a signed one, so it must be a BigInt. comb looks at n before k: a float n beside a huge
// k is a Type error, and a huge n beside a float k is Unsupported. Infinity and NaN give
// Unsupported from float_to_int, unlike builtin_int, which reports Overflow and Value errors for
// them.
INSTANTIATE_TEST_SUITE_P(
    GcdCombRange, NumericBuiltin,
    ::testing::Values(
        OpCase{"gcd_signs", [] { return math_gcd(I(-12), I(18)); }, Val(Kind::Int, "6")},
        OpCase{"gcd_zeros", [] { return math_gcd(I(0), I(0)); }, Val(Kind::Int, "0")},
        OpCase{"gcd_bool", [] { return math_gcd(B(true), I(4)); }, Val(Kind::Int, "1")},
        OpCase{"gcd_most_negative", [] { return math_gcd(I(INT64_MIN), I(0)); },
               Val(Kind::BigInt, "9223372036854775808")},
        OpCase{"gcd_big", [] { return math_gcd(Pow(2, 70), Pow(-2, 65)); }, Val(Kind::BigInt, "36893488147419103232")},
        OpCase{"gcd_big_small", [] { return math_gcd(Pow(2, 70), I(12)); }, Val(Kind::Int, "4")},
        OpCase{"gcd_float", [] { return math_gcd(F(4.0), I(2)); }, Err(ErrorKind::Type, "an integer is required")},
        OpCase{"gcd_str", [] { return math_gcd(I(2), S("4")); }, Err(ErrorKind::Type, "an integer is required")},
        OpCase{"comb_60_30", [] { return math_comb(I(60), I(30)); }, Val(Kind::Int, "118264581564861424")},
        OpCase{"comb_k_above_n", [] { return math_comb(I(5), I(7)); }, Val(Kind::Int, "0")},
        OpCase{"comb_100_50", [] { return math_comb(I(100), I(50)); },
               Val(Kind::BigInt, "100891344545564193334812497256")},
        OpCase{"comb_past_2_63", [] { return math_comb(I(67), I(33)); }, Val(Kind::BigInt, "14226520737620288370")},
        OpCase{"comb_million_2", [] { return math_comb(I(1000000), I(2)); }, Val(Kind::Int, "499999500000")},
        OpCase{"comb_too_many_factors", [] { return math_comb(I(1000000), I(300000)); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"comb_bools", [] { return math_comb(B(true), B(true)); }, Val(Kind::Int, "1")},
        OpCase{"comb_negative_n", [] { return math_comb(I(-1), I(-1)); },
               Err(ErrorKind::Value, "n must be a non-negative integer")},
        OpCase{"comb_negative_k", [] { return math_comb(I(2), I(-1)); },
               Err(ErrorKind::Value, "k must be a non-negative integer")},
        OpCase{"comb_big_n", [] { return math_comb(Pow(2, 70), I(1)); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"comb_float_n_first", [] { return math_comb(F(1.5), Pow(2, 70)); },
               Err(ErrorKind::Type, "an integer is required")},
        OpCase{"comb_big_n_first", [] { return math_comb(Pow(2, 70), F(1.5)); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"range_product_20", [] { return ValueResult(int_from_bigint(range_product(1, 20))); },
               Val(Kind::Int, "2432902008176640000")},
        OpCase{"range_product_empty", [] { return ValueResult(int_from_bigint(range_product(5, 4))); },
               Val(Kind::Int, "1")},
        OpCase{"range_product_21", [] { return ValueResult(int_from_bigint(range_product(1, 21))); },
               Val(Kind::BigInt, "51090942171709440000")},
        OpCase{"float_to_int_half", [] { return float_to_int(2.5); }, Val(Kind::Int, "2")},
        OpCase{"float_to_int_big", [] { return float_to_int(-1e19); }, Val(Kind::BigInt, "-10000000000000000000")},
        OpCase{"float_to_int_nan", [] { return float_to_int(NAN); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"float_to_int_inf", [] { return float_to_int(INFINITY); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")}),
    case_name);

// Covers the accepted side of the digit limit; the 4301-digit rows above cover the refused side.
// As a plain TEST it is registered as NumericBuiltin, while table rows carry a prefix such as
// Int/NumericBuiltin, so a filter on NumericBuiltin.* runs this test but not the tables.
TEST(NumericBuiltin, IntReadsExactly4300Digits) {
    ValueResult r = builtin_int(make_str(digits(4300)));
    // Stops the test here on failure, because the lines below read the value, and prints the error
    // that came back.
    ASSERT_TRUE(r.has_value()) << error_debug_text(r.error());
    // The kind has to be settled before as<PyBigInt> is used on the next line, so this is an
    // ASSERT and not an EXPECT.
    ASSERT_TRUE(r.value().is(Kind::BigInt));
    // Comparing all 4300 digits also catches a chunk lost or misplaced while the text is read,
    // which a check of the kind alone would let through.
    EXPECT_EQ(r.value().as<PyBigInt>().value.get_str(), digits(4300));
}

// Checks the product over a long range against a plain loop. Both ends of range_product are
// included, so range_product(1, 100) is 100!, and a range whose start lies past its end gives the
// empty product 1, as in the row for (5, 4).
TEST(NumericBuiltin, RangeProductMatchesFactorial) {
    BigInt factorial(1);
    // Starts at 2 because multiplying by 1 changes nothing; the upper bound is included to match
    // range_product(1, 100).
    for (long i = 2; i <= 100; ++i) factorial *= i;
    EXPECT_EQ(range_product(1, 100), factorial);
}

// sum() and math.fsum() against CPython 3.11. `cpython` is frozen from
// tests/data/gen_sum_cpython.py run with /usr/bin/python3; an error shows as "error <class>".
// Rows marked `differs` are the deliberate differences of this runtime:
//  - sum() adds floats with Neumaier compensation (3.11 adds them plainly), so sums come out
//    correctly rounded more often;
//  - a start of True or False is not an int, so sum() turns to floats even with no items;
//  - sum() concatenates strs with + instead of refusing them;
//  - math.fsum gives NaN for opposite infinities and for finite sums whose partials overflow
//    (3.11 raises), NaN for an infinity beside any other item (3.11 gives the infinity), and
//    keeps the sign of a lone -0.0.
struct SumCase {
    // Becomes part of the test name, so GoogleTest needs it to be letters, digits and underscores,
    // and unique within one instantiation. The Sum and Fsum tables may both have a "tenths" row
    // because their prefixes differ.
    const char* name;
    // Stored as a callable so that the values are built and summed when the test runs, not when
    // the table is set up.
    std::function<ValueResult()> run;
    Expect expect;
    // Compared as text with outcome_text, so it must be written just as repr shows it: strings
    // keep their quotes, and "4" and "4.0" count as different.
    const char* cpython;
    // Has to be true exactly when the outcome text and the frozen text are unequal; the test body
    // checks both directions.
    bool differs;
};

// Reduces a result to the form of the frozen column: the repr of a value, or the exception class
// without its message. Messages are therefore compared only through the Expect of a row.
std::string outcome_text(const ValueResult& r) {
    if (r.has_value()) return repr_value(r.value());
    switch (r.error().kind) {
    case ErrorKind::Overflow: return "error OverflowError";
    case ErrorKind::Type: return "error TypeError";
    case ErrorKind::Value: return "error ValueError";
    // Kinds without a Python class listed above show the runtime's own name for them. A new row
    // that expects another Python exception needs its own case here.
    default: return "error " + std::string(error_kind_name(r.error().kind));
    }
}

// Holds each row to two things at once: the outcome this runtime promises, and whether that
// outcome agrees with the frozen CPython text.
class SumAgainstCPython : public ::testing::TestWithParam<SumCase> {};
TEST_P(SumAgainstCPython, FollowsRuntimeRulesAndListsDifferences) {
    const SumCase& c = GetParam();
    ValueResult r = c.run();
    check(r, c.expect);
    // A row marked as different must really differ. If a change brings the runtime into line with
    // CPython, the row fails until its expectation and its flag are updated, so the list of
    // differences cannot go stale.
    if (c.differs) EXPECT_NE(outcome_text(r), c.cpython);
    else EXPECT_EQ(outcome_text(r), c.cpython);
}

// Without a start the total begins at the int 0, which is why the empty list gives 0, and why a
// lone -0.0 gives 0.0: adding 0 and -0.0 yields positive zero. The row names must stay unique
// within this table.
INSTANTIATE_TEST_SUITE_P(
    Sum, SumAgainstCPython,
    ::testing::
        Values(SumCase{"empty", [] { return builtin_sum(L({})); }, Val(Kind::Int, "0"), "0", false},
               SumCase{"int_then_big",
                       [] {
                           // The total starts as a small int and has to grow to a BigInt without
                           // losing the 1: 2^70 + 1 ends in 425, where 2^70 ends in 424.
                           return builtin_sum(L({I(1), Pow(2, 70)}));
                       },
                       Val(Kind::BigInt, "1180591620717411303425"), "1180591620717411303425", false},
               SumCase{"tenths", [] { return builtin_sum(FloatList(0.1, 10)); }, Val(Kind::Float, "1.0"),
                       "0.9999999999999999", true},
               SumCase{"cancelling_huge",
                       [] {
                           // Adding 1.0 to 1e100 leaves the running total unchanged, but the
                           // compensation keeps the lost 1.0. After -1e100 the total is 0, and
                           // adding the compensation gives 1.0. Plain addition ends at 0.0.
                           return builtin_sum(L({F(1e100), F(1.0), F(-1e100)}));
                       },
                       Val(Kind::Float, "1.0"), "0.0", true},
               SumCase{"bool_start",
                       [] {
                           // The start turns the whole sum into floats: 1.0 + 1 + 2 is 4.0, where
                           // CPython counts True as the int 1 and gives 4.
                           return builtin_sum(L({I(1), I(2)}), B(true));
                       },
                       Val(Kind::Float, "4.0"), "4", true},
               SumCase{"bool_start_empty", [] { return builtin_sum(L({}), B(true)); }, Val(Kind::Float, "1.0"), "True",
                       true},
               SumCase{"lists",
                       [] {
                           // The empty list is passed as the start because the default start is
                           // the int 0, which cannot be added to a list.
                           return builtin_sum(L({L({I(1)}), L({I(2)})}), L({}));
                       },
                       Val(Kind::List, "[1, 2]"), "[1, 2]", false},
               SumCase{"fractions",
                       [] {
                           // The total is a whole number but keeps the kind Fraction; it is not
                           // turned back into an Int.
                           return builtin_sum(L({Frac(1, 3), Frac(2, 3)}));
                       },
                       Val(Kind::Fraction, "Fraction(1, 1)"), "Fraction(1, 1)", false},
               SumCase{"int_then_float",
                       [] {
                           return builtin_sum(L({I(1), F(0.5)}));
                       },
                       Val(Kind::Float, "1.5"), "1.5", false},
               SumCase{"big_then_float",
                       [] {
                           // Doubles near 2^70 lie 2^18 = 262144 apart, so the 0.5 disappears and
                           // the result is 2^70 itself as a float.
                           return builtin_sum(L({Pow(2, 70), F(0.5)}));
                       },
                       Val(Kind::Float, "1.1805916207174113e+21"), "1.1805916207174113e+21", false},
               SumCase{"big_beyond_float",
                       [] {
                           // The big integer is fine as long as the sum stays with integers. The
                           // float that follows forces a conversion to double, and 2^1024 does not
                           // fit, so the sum fails instead of turning into infinity.
                           return builtin_sum(L({Pow(2, 1024), F(1.0)}));
                       },
                       Err(ErrorKind::Overflow), "error OverflowError", false},
               SumCase{"float_then_huge_big",
                       [] {
                           // The same limit met in the other order: the total is already a float
                           // when the oversized integer arrives.
                           return builtin_sum(L({F(1.0), Pow(2, 1024)}));
                       },
                       Err(ErrorKind::Overflow), "error OverflowError", false},
               SumCase{"infinity_among_finite",
                       [] {
                           // The compensation step would compute inf - inf here, which is NaN. The
                           // expected inf holds only if that correction stays out of a total that
                           // is not finite.
                           return builtin_sum(L({F(INFINITY), F(1.0)}));
                       },
                       Val(Kind::Float, "inf"), "inf", false},
               SumCase{"opposite_infinities",
                       [] {
                           return builtin_sum(L({F(INFINITY), F(-INFINITY)}));
                       },
                       Val(Kind::Float, "nan"), "nan", false},
               SumCase{"three_tenths",
                       [] {
                           // In plain addition 0.1 + 0.2 is already 0.30000000000000004, and
                           // adding 0.3 gives 0.6000000000000001. The compensation brings the
                           // total back to 0.6.
                           return builtin_sum(L({F(0.1), F(0.2), F(0.3)}));
                       },
                       Val(Kind::Float, "0.6"), "0.6000000000000001", true},
               SumCase{"overflowing_floats",
                       [] {
                           // An overflow while adding floats gives inf and no error, unlike an
                           // integer too large to convert. The correction term would be -inf here
                           // and would turn the total into NaN if it were added.
                           return builtin_sum(L({F(1e308), F(1e308)}));
                       },
                       Val(Kind::Float, "inf"), "inf", false},
               SumCase{"negative_zero", [] { return builtin_sum(L({F(-0.0)})); }, Val(Kind::Float, "0.0"), "0.0",
                       false},
               SumCase{"int_float_fraction",
                       [] {
                           // Once a float has been met the total stays a float: 1 + 2.5 is 3.5,
                           // and the fraction 1/2 is then added as 0.5.
                           return builtin_sum(L({I(1), F(2.5), Frac(1, 2)}));
                       },
                       Val(Kind::Float, "4.0"), "4.0", false},
               SumCase{"fraction_then_float",
                       [] {
                           return builtin_sum(L({Frac(1, 2), F(0.25)}));
                       },
                       Val(Kind::Float, "0.75"), "0.75", false},
               SumCase{"strings", [] { return builtin_sum(L({S("a")}), S("")); }, Val(Kind::Str, "'a'"),
                       "error TypeError", true},
               SumCase{"float_start",
                       [] {
                           return builtin_sum(L({I(1), I(2)}), F(0.5));
                       },
                       Val(Kind::Float, "3.5"), "3.5", false},
               SumCase{"bools",
                       [] {
                           // Bools among the items count as ints and leave the total an Int; only
                           // a bool given as the start leads to a float.
                           return builtin_sum(L({B(true), B(true)}));
                       },
                       Val(Kind::Int, "2"), "2", false},
               SumCase{
                   "complex",
                   [] {
                       return builtin_sum(L({C(1, 2), I(1)}));
                   },
                   Val(Kind::Complex, "(2+2j)"), "(2+2j)", false},
               SumCase{"not_iterable", [] { return builtin_sum(I(5)); }, Err(ErrorKind::Type, "object is not iterable"),
                       "error TypeError", false}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Fsum, SumAgainstCPython,
    ::testing::Values(
        SumCase{"tenths", [] { return math_fsum(FloatList(0.1, 10)); }, Val(Kind::Float, "1.0"), "1.0", false},
        SumCase{"cancelling_huge",
                [] {
                    // The same items as in the Sum table. Here CPython also gives 1.0, because
                    // fsum keeps the lost parts itself, so the row is not marked as different.
                    return math_fsum(L({F(1e100), F(1.0), F(-1e100)}));
                },
                Val(Kind::Float, "1.0"), "1.0", false},
        SumCase{"empty", [] { return math_fsum(L({})); }, Val(Kind::Float, "0.0"), "0.0", false},
        // Powers of two that never overlap keep 39 partials, more than the sum holds in place.
        SumCase{"many_partials",
                [] {
                    ValueVector xs;
                    // Gives 21 positive powers, from 2^-500 up to 2^560.
                    for (int k = -500; k < 600; k += 53) xs.push_back(F(std::ldexp(1.0, k)));
                    // Gives 18 negative powers, from -2^-480 up to -2^557. The two largest items
                    // of the whole list decide the leading digits: 2^560 - 2^557 is 7/8 of 2^560,
                    // about 3.3022e168.
                    for (int k = -480; k < 560; k += 61) xs.push_back(F(-std::ldexp(1.0, k)));
                    return math_fsum(make_list(std::move(xs)));
                },
                Val(Kind::Float, "3.302217121718849e+168"), "3.302217121718849e+168", false},
        // The same items handed over in place, and a tuple of them, sum alike.
        SumCase{"items_in_place",
                [] {
                    // Calls the entry point that takes the items directly, with no list object
                    // around them. The array is local to the lambda and lives until the call has
                    // returned.
                    PyValue items[] = {F(1e100), F(1.0), F(-1e100)};
                    return math_fsum_items(items);
                },
                Val(Kind::Float, "1.0"), "1.0", false},
        SumCase{"tuple", [] { return math_fsum(make_tuple(ValueVector{F(0.1), F(0.2), F(0.3)})); },
                Val(Kind::Float, "0.6"), "0.6", false},
        // The plain partials would meet inf - inf here; the infinity is kept apart.
        SumCase{"infinity_among_finite",
                [] {
                    return math_fsum(L({F(INFINITY), F(1.0)}));
                },
                Val(Kind::Float, "nan"), "inf", true},
        SumCase{"finite_then_negative_infinity",
                [] {
                    return math_fsum(L({F(1e308), F(-INFINITY), F(3.0)}));
                },
                Val(Kind::Float, "nan"), "-inf", true},
        SumCase{"lone_infinity", [] { return math_fsum(L({F(INFINITY)})); }, Val(Kind::Float, "inf"), "inf", false},
        SumCase{"two_infinities",
                [] {
                    // Equal signs make no difference: the second infinity counts as another item,
                    // so the result is NaN, while the lone infinity in the row above passes
                    // through as inf.
                    return math_fsum(L({F(INFINITY), F(INFINITY)}));
                },
                Val(Kind::Float, "nan"), "inf", true},
        SumCase{"opposite_infinities",
                [] {
                    return math_fsum(L({F(INFINITY), F(-INFINITY)}));
                },
                Val(Kind::Float, "nan"), "error ValueError", true},
        SumCase{"nan",
                [] {
                    return math_fsum(L({F(NAN), F(1.0)}));
                },
                Val(Kind::Float, "nan"), "nan", false},
        SumCase{"overflowing_floats",
                [] {
                    // The true total is 2e308, above the largest double. builtin_sum gives inf for
                    // the same two items, so the two functions must not share their overflow
                    // handling.
                    return math_fsum(L({F(1e308), F(1e308)}));
                },
                Val(Kind::Float, "nan"), "error OverflowError", true},
        SumCase{"int_and_big",
                [] {
                    // fsum gives a Float even when all items are integers. The 1 is far below half
                    // the spacing of doubles near 2^70, so it leaves no trace.
                    return math_fsum(L({I(1), Pow(2, 70)}));
                },
                Val(Kind::Float, "1.1805916207174113e+21"), "1.1805916207174113e+21", false},
        SumCase{"thirds",
                [] {
                    // The double nearest to 1/3 is slightly too small, and three of them add up to
                    // exactly 1 - 2^-54. That is halfway between 1 - 2^-53 and 1, and rounding to
                    // even gives 1.0.
                    return math_fsum(L({Frac(1, 3), Frac(1, 3), Frac(1, 3)}));
                },
                Val(Kind::Float, "1.0"), "1.0", false},
        SumCase{"str", [] { return math_fsum(S("ab")); }, Err(ErrorKind::Type, "a number is required"),
                "error TypeError", false},
        SumCase{"tiny_tail",
                [] {
                    // Each 1e-16 is less than half the spacing above 1.0, about 1.11e-16, and
                    // would vanish if added alone. Together they make 2e-16, which is past the
                    // halfway point and rounds up to the next double.
                    return math_fsum(L({F(1.0), F(1e-16), F(1e-16)}));
                },
                Val(Kind::Float, "1.0000000000000002"), "1.0000000000000002", false},
        SumCase{"huge_big", [] { return math_fsum(L({Pow(2, 1024)})); }, Err(ErrorKind::Overflow),
                "error OverflowError", false},
        SumCase{"negative_zero", [] { return math_fsum(L({F(-0.0)})); }, Val(Kind::Float, "-0.0"), "0.0", true},
        SumCase{"half_way_up",
                [] {
                    // 1 + 2^-53 is exactly halfway between 1 and the next double. The tiny 2^-106
                    // puts the true sum above the middle, so the final rounding has to look at the
                    // smaller partials and not only at the top two.
                    return math_fsum(L({F(1.0), F(std::ldexp(1.0, -53)), F(std::ldexp(1.0, -106))}));
                },
                Val(Kind::Float, "1.0000000000000002"), "1.0000000000000002", false},
        SumCase{"half_way_even",
                [] {
                    // The counterpart of the row above without the tail: a true tie, which goes to
                    // the even neighbour 1.0. Always rounding a halfway case up would break this
                    // row.
                    return math_fsum(L({F(1.0), F(std::ldexp(1.0, -53))}));
                },
                Val(Kind::Float, "1.0"), "1.0", false},
        SumCase{"long_alternating",
                [] {
                    ValueVector items;
                    // Builds 1 - 1/2 + 1/3 and so on down to -1/1000. The series tends to ln 2,
                    // about 0.693147, and stopping after 1000 terms leaves it about 0.0005 short,
                    // which matches the expected 0.692647.
                    for (int i = 0; i < 1000; ++i) items.push_back(F((i % 2 == 0 ? 1.0 : -1.0) / (i + 1)));
                    return math_fsum(make_list(std::move(items)));
                },
                Val(Kind::Float, "0.6926474305598203"), "0.6926474305598203", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tal::py::test
