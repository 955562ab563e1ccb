// math.<name>(x) on runtime values: which kinds take the exact road, the logarithms of integers
// beyond the double range, conversions and their errors, and the module's domain and range errors.
// Expected values come from Debian's python3 (3.11).
#include "py_test_util.hpp"

#include "tal/py/math_call.hpp"
#include "tal/py/symbolic.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

// Calls math functions by name through math_call and checks the kind and text of what comes back,
// or the error. The helpers build operands that the shared test utilities are not used for: the
// symbolic number 2**(1/2), a bare symbol and a negated value. Every table below feeds the same
// fixture, whose one test runs a row's function and hands the result to check. The tables are
// split by theme: logarithms, rounding to integers, domain and range limits, and the handling of
// kinds and names.
PyValue ExprSqrt2() {
    auto* node = new SymExpr();
    // Nothing here deletes the node; the raw pointer goes to ExprRef::adopt below.
    node->kind = SymKind::Pow;
    node->base = expr_number(rational_from_ints(2, 1));
    // The exponent is the exact fraction 1/2, so the expression is worth about 1.41421. Two rows
    // rely on that: its floor is 1, and its square root, 2**(1/4), is 1.189207115002721.
    node->exponent = expr_number(rational_from_ints(1, 2));
    return expr_value(ExprRef::adopt(node));
}

// A symbol has a name but no numeric value, so it serves for the row where conversion to float has
// to fail.
PyValue ExprSymbol(const char* name) {
    auto* node = new SymExpr();
    node->kind = SymKind::Symbol;
    node->name = name;
    return expr_value(ExprRef::adopt(node));
}

// Unwraps the result without checking it, so it suits operands whose negation cannot fail. The
// integer 10**400 is its one use here.
PyValue Neg(PyValue v) { return neg_value(v).value(); }

// One expectation shared by the rows outside a function's domain, such as log(0), asin(2) and
// gamma(-3), so they agree on kind and message.
const Expect domain = Err(ErrorKind::Value, "math domain error");

// A double of this size is a whole number but not exactly 10**300, so its floor has non-zero
// digits after the leading ones. The adjacent literals join into one string with nothing between
// them.
constexpr const char* floor_1e300 =
    "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443"
    "8328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689532349707999450811"
    "19038967640880074652742780142494579258788820056842838115669472196386865459400540160";

class MathCall : public ::testing::TestWithParam<OpCase> {};
TEST_P(MathCall, Result) { check(GetParam().run(), GetParam().expect); }

// 2**1023 still fits a double and 2**1024 does not, so the rows on either side of that edge check
// that the logarithm goes on smoothly: 1024 times ln 2 is 709.78. For 10**400 the answer is 400
// times ln 10, about 921.03. The square root has no such road: 1e200 would fit, but the argument
// itself does not, so the row expects Overflow.
INSTANTIATE_TEST_SUITE_P(
    Logarithms, MathCall,
    ::testing::Values(
        OpCase{"log_zero", [] { return math_call("log", I(0)); }, domain},
        OpCase{"log_negative", [] { return math_call("log", I(-1)); }, domain},
        OpCase{"log_nan", [] { return math_call("log", F(NAN)); }, Val(Kind::Float, "nan")},
        OpCase{"log_inf", [] { return math_call("log", F(INFINITY)); }, Val(Kind::Float, "inf")},
        OpCase{"log_int", [] { return math_call("log", I(8)); }, Val(Kind::Float, "2.0794415416798357")},
        OpCase{"log_true", [] { return math_call("log", B(true)); }, Val(Kind::Float, "0.0")},
        OpCase{"log_big_within_range", [] { return math_call("log", Pow(2, 70)); },
               Val(Kind::Float, "48.520302639196174")},
        OpCase{"log_big_edge_of_range", [] { return math_call("log", Pow(2, 1023)); },
               Val(Kind::Float, "709.0895657128241")},
        OpCase{"log_2_1024", [] { return math_call("log", Pow(2, 1024)); }, Val(Kind::Float, "709.782712893384")},
        OpCase{"log_10_400", [] { return math_call("log", Pow(10, 400)); }, Val(Kind::Float, "921.0340371976182")},
        OpCase{"log10_10_400", [] { return math_call("log10", Pow(10, 400)); }, Val(Kind::Float, "400.0")},
        OpCase{"log2_2_5000", [] { return math_call("log2", Pow(2, 5000)); }, Val(Kind::Float, "5000.0")},
        OpCase{"log_minus_10_400", [] { return math_call("log", Neg(Pow(10, 400))); }, domain},
        OpCase{"log10_fraction", [] { return math_call("log10", Frac(1, 1000)); }, Val(Kind::Float, "-3.0")},
        OpCase{"log1p_minus_one", [] { return math_call("log1p", I(-1)); }, domain},
        OpCase{"sqrt_huge_big", [] { return math_call("sqrt", Pow(10, 400)); }, Err(ErrorKind::Overflow)}),
    case_name);

// Fractions round exactly: -7/2 gives -4 for floor and -3 for both ceil and trunc. (10**30 + 1)/7
// has a 30-digit quotient that a double would blur, and it needs a BigInt. An integer comes back
// unchanged even at 10**400, so it must not pass through a double. NaN and infinity fail with
// different kinds, Value and Overflow.
INSTANTIATE_TEST_SUITE_P(
    Rounding, MathCall,
    ::testing::Values(
        OpCase{"floor_half", [] { return math_call("floor", F(2.5)); }, Val(Kind::Int, "2")},
        OpCase{"ceil_negative_half", [] { return math_call("ceil", F(-2.5)); }, Val(Kind::Int, "-2")},
        OpCase{"trunc_negative_half", [] { return math_call("trunc", F(-2.5)); }, Val(Kind::Int, "-2")},
        OpCase{"floor_1e300", [] { return math_call("floor", F(1e300)); }, Val(Kind::BigInt, floor_1e300)},
        OpCase{"floor_nan", [] { return math_call("floor", F(NAN)); },
               Err(ErrorKind::Value, "cannot convert float NaN to integer")},
        OpCase{"floor_inf", [] { return math_call("floor", F(-INFINITY)); }, Err(ErrorKind::Overflow)},
        OpCase{"floor_fraction", [] { return math_call("floor", Frac(-7, 2)); }, Val(Kind::Int, "-4")},
        OpCase{"ceil_fraction", [] { return math_call("ceil", Frac(-7, 2)); }, Val(Kind::Int, "-3")},
        OpCase{"trunc_fraction", [] { return math_call("trunc", Frac(-7, 2)); }, Val(Kind::Int, "-3")},
        OpCase{"floor_big_fraction",
               [] { return math_call("floor", make_fraction(Rational(bigint_pow(BigInt(10), 30) + 1, BigInt(7)))); },
               Val(Kind::BigInt, "142857142857142857142857142857")},
        OpCase{"floor_big_unchanged", [] { return math_call("floor", Pow(10, 400)); },
               Val(Kind::BigInt, "1" + std::string(400, '0'))},
        OpCase{"ceil_int_unchanged", [] { return math_call("ceil", I(-5)); }, Val(Kind::Int, "-5")},
        OpCase{"floor_true", [] { return math_call("floor", B(true)); }, Val(Kind::Int, "1")},
        OpCase{"floor_expr", [] { return math_call("floor", ExprSqrt2()); }, Val(Kind::Int, "1")}),
    case_name);

// An infinite result is an error when the argument was finite, as in exp(1000), and a plain value
// when the argument was infinite. Gamma has poles at zero and the negative integers, which are
// domain errors. Between the poles its sign alternates, and this survives underflow: gamma(-200.5)
// is -0.0 and gamma(-201.5) is 0.0. gamma(5) is 4!, or 24.
INSTANTIATE_TEST_SUITE_P(
    DomainAndRange, MathCall,
    ::testing::Values(
        OpCase{"exp_1000", [] { return math_call("exp", I(1000)); }, Err(ErrorKind::Overflow)},
        OpCase{"exp_inf", [] { return math_call("exp", F(INFINITY)); }, Val(Kind::Float, "inf")},
        OpCase{"exp_minus_inf", [] { return math_call("exp", F(-INFINITY)); }, Val(Kind::Float, "0.0")},
        OpCase{"asin_two", [] { return math_call("asin", I(2)); }, domain},
        OpCase{"asin_nan", [] { return math_call("asin", F(NAN)); }, domain},
        OpCase{"acosh_nan", [] { return math_call("acosh", F(NAN)); }, Val(Kind::Float, "nan")},
        OpCase{"sin_inf", [] { return math_call("sin", F(INFINITY)); }, domain},
        OpCase{"sqrt_negative_zero", [] { return math_call("sqrt", F(-0.0)); }, Val(Kind::Float, "-0.0")},
        OpCase{"radians", [] { return math_call("radians", I(180)); }, Val(Kind::Float, "3.141592653589793")},
        OpCase{"gamma_5", [] { return math_call("gamma", I(5)); }, Val(Kind::Float, "24.0")},
        OpCase{"gamma_zero", [] { return math_call("gamma", I(0)); }, domain},
        OpCase{"gamma_minus_3", [] { return math_call("gamma", I(-3)); }, domain},
        OpCase{"gamma_171_7", [] { return math_call("gamma", F(171.7)); }, Err(ErrorKind::Overflow)},
        OpCase{"gamma_201", [] { return math_call("gamma", I(201)); }, Err(ErrorKind::Overflow)},
        OpCase{"gamma_minus_200_5", [] { return math_call("gamma", F(-200.5)); }, Val(Kind::Float, "-0.0")},
        OpCase{"gamma_minus_201_5", [] { return math_call("gamma", F(-201.5)); }, Val(Kind::Float, "0.0")},
        OpCase{"lgamma_one", [] { return math_call("lgamma", I(1)); }, Val(Kind::Float, "0.0")},
        OpCase{"lgamma_two", [] { return math_call("lgamma", I(2)); }, Val(Kind::Float, "0.0")},
        OpCase{"lgamma_zero", [] { return math_call("lgamma", I(0)); }, domain}),
    case_name);

// The name is looked up before the argument is converted, so cbrt of a string reports the unknown
// name and not the wrong type. A complex operand is refused even when its imaginary part is zero.
// isfinite(2**1024) overflows instead of answering, because the integer cannot become a double.
INSTANTIATE_TEST_SUITE_P(
    KindsAndNames, MathCall,
    ::testing::Values(
        OpCase{"sqrt_str", [] { return math_call("sqrt", S("4")); }, Err(ErrorKind::Type, "a number is required")},
        OpCase{"sqrt_complex", [] { return math_call("sqrt", C(4, 0)); }, Err(ErrorKind::Type, "a number is required")},
        OpCase{"sqrt_list", [] { return math_call("sqrt", L({I(4)})); }, Err(ErrorKind::Type, "a number is required")},
        OpCase{"sqrt_symbol", [] { return math_call("sqrt", ExprSymbol("x")); },
               Err(ErrorKind::Type, "Cannot convert expression to float")},
        OpCase{"sqrt_expr_number", [] { return math_call("sqrt", ExprSqrt2()); },
               Val(Kind::Float, "1.189207115002721")},
        OpCase{"sqrt_mpf", [] { return math_call("sqrt", make_mpf_value(4.0)); }, Val(Kind::Float, "2.0")},
        OpCase{"isnan_true", [] { return math_call("isnan", B(true)); }, Val(Kind::Bool, "False")},
        OpCase{"isfinite_int", [] { return math_call("isfinite", I(5)); }, Val(Kind::Bool, "True")},
        OpCase{"isfinite_nan", [] { return math_call("isfinite", F(NAN)); }, Val(Kind::Bool, "False")},
        OpCase{"isinf_huge_fraction",
               [] { return math_call("isinf", make_fraction(Rational(bigint_pow(BigInt(10), 400), BigInt(3)))); },
               Val(Kind::Bool, "True")},
        OpCase{"isfinite_huge_big", [] { return math_call("isfinite", Pow(2, 1024)); }, Err(ErrorKind::Overflow)},
        OpCase{"cbrt", [] { return math_call("cbrt", I(1)); }, Err(ErrorKind::Unsupported, "math.cbrt")},
        OpCase{"name_case_matters", [] { return math_call("Log", I(1)); }, Err(ErrorKind::Unsupported, "math.Log")},
        OpCase{"unknown_name_before_argument", [] { return math_call("cbrt", S("x")); },
               Err(ErrorKind::Unsupported, "math.cbrt")}),
    case_name);

}  // namespace
}  // namespace tal::py::test
