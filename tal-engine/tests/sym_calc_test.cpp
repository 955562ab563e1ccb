// Derivatives, numeric values, substitution, expansion, coefficient lists and integration.
#include "sym_test_util.hpp"

#include "tal/sym/calc.hpp"

#include <cmath>
#include <functional>

namespace tal::sym::test {
namespace {

using F = SymFunction;

// One derivative and the text it must print. The expression is built by a function, so it is made
// when the test runs and not while the table is being set up.
struct DiffCase {
    const char* name;
    std::function<ExprRef()> build;
    const char* var;
    const char* text;
};
class Derivative : public ::testing::TestWithParam<DiffCase> {};
// The comparison is on printed text, so a derivative that is equal in value but arranged
// differently fails.
TEST_P(Derivative, Text) {
    const DiffCase& c = GetParam();
    EXPECT_EQ(text(expr_diff(c.build(), c.var)), c.text);
}
// Rows where the form is a choice: tan gives tan(x)**2 + 1 and not a secant, and Abs gives
// x/Abs(x). sin(y) is constant in x, so it gives 0, but zoo gives nan although it contains no x.
INSTANTIATE_TEST_SUITE_P(
    Rules, Derivative,
    ::testing::Values(DiffCase{"cube", [] { return pw(x(), n(3)); }, "x", "3*x**2"},
                      DiffCase{"two_to_x", [] { return pw(n(2), x()); }, "x", "2**x*log(2)"},
                      // Sums order before powers, so the stored product prints the sum first.
                      DiffCase{"x_to_x", [] { return pw(x(), x()); }, "x", "(log(x) + 1)*x**x"},
                      DiffCase{"sin_square", [] { return fn(F::Sin, pw(x(), n(2))); }, "x", "2*x*cos(x**2)"},
                      DiffCase{"y_sin_x_in_y", [] { return mul(y(), fn(F::Sin, x())); }, "y", "sin(x)"},
                      DiffCase{"constant_function", [] { return fn(F::Sin, y()); }, "x", "0"},
                      DiffCase{"abs", [] { return fn(F::Abs, x()); }, "x", "x/Abs(x)"},
                      DiffCase{"log", [] { return fn(F::Log, x()); }, "x", "1/x"},
                      DiffCase{"asin", [] { return fn(F::Asin, x()); }, "x", "1/sqrt(-x**2 + 1)"},
                      DiffCase{"tan", [] { return fn(F::Tan, x()); }, "x", "tan(x)**2 + 1"},
                      DiffCase{"zoo", [] { return zoo(); }, "x", "nan"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SymNumeric, ValuesAndFailures) {
    auto value = [](const ExprRef& e) { return expr_numeric_value(*e); };
    // Gives the reason for a failure. A number also comes back as NoValue, so a line expecting
    // ComplexResult or DivisionByZero fails instead of throwing when a value was found.
    auto failure = [&](const ExprRef& e) {
        NumericValue v = value(e);
        return std::holds_alternative<EvalFailure>(v) ? std::get<EvalFailure>(v) : EvalFailure::NoValue;
    };
    EXPECT_TRUE(std::holds_alternative<EvalFailure>(value(pw(x(), n(2)))));
    // The nodes are built directly because pw would simplify first; 0 to a negative power, for
    // example, would already be zoo. The principal cube root of -8 is complex, about 1 + 1.73i,
    // and the real root -2 is not used instead.
    EXPECT_EQ(failure(make_pow_node(n(-8), n(1, 3))), EvalFailure::ComplexResult);
    EXPECT_EQ(failure(make_pow_node(n(0), n(-2))), EvalFailure::DivisionByZero);
    EXPECT_EQ(failure(make_pow_node(n(0), n(-1, 2))), EvalFailure::DivisionByZero);
    // The logarithm of 0 counts as a value, minus infinity, and not as a failure, unlike the
    // division by zero cases around it.
    EXPECT_EQ(std::get<double>(value(make_func_node(F::Log, n(0)))), -HUGE_VAL);
    EXPECT_EQ(failure(make_func_node(F::Asin, n(2))), EvalFailure::ComplexResult);
    EXPECT_EQ(failure(make_func_node(F::Log, n(-1))), EvalFailure::ComplexResult);
    EXPECT_EQ(failure(make_func_node(F::Csc, n(0))), EvalFailure::DivisionByZero);
    EXPECT_EQ(failure(add(x(), n(1))), EvalFailure::NoValue);
    // Exact equality is intended: the result must be the double nearest to the square root of 2.
    EXPECT_EQ(std::get<double>(value(expr_sqrt(n(2)))), 1.4142135623730951);
    EXPECT_EQ(std::get<double>(value(pi())), 3.141592653589793);
}

TEST(SymCalc, SubstitutionAndContainment) {
    ExprRef e = add(x(), y());
    EXPECT_EQ(text(expr_subs(e, {{"x", n(1)}})), "y + 1");
    // Simultaneous: the value put in for x is not searched again.
    EXPECT_EQ(text(expr_subs(e, {{"x", y()}, {"y", n(2)}})), "y + 2");
    // The result is rebuilt through the simplifying constructors, so sin(pi) becomes 0 and is not
    // left standing.
    EXPECT_EQ(text(expr_subs(fn(F::Sin, x()), {{"x", pi()}})), "0");
    ExprRef sq = pw(x(), n(2));
    EXPECT_TRUE(expr_has(*sq, *x()));
    EXPECT_FALSE(expr_has(*sq, *y()));
    // The search goes into function arguments and exponents: x sits in the exponent of 2, inside
    // the sine.
    EXPECT_TRUE(expr_has(*fn(F::Sin, pw(n(2), x())), *x()));
}

TEST(SymCalc, Expansion) {
    EXPECT_EQ(text(expand_product(add(x(), n(1)), sub(x(), n(1)))), "x**2 - 1");
    EXPECT_EQ(text(expand_product(n(2), y())), "2*y");
    EXPECT_EQ(text(expr_expand(pw(add(x(), n(1)), n(2)))), "x**2 + 2*x + 1");
    // A large power is left as it is. Multiplied out, this one would have 66 terms.
    EXPECT_EQ(text(expr_expand(pw(add(x(), n(1)), n(65)))), "(x + 1)**65");
    EXPECT_EQ(text(expr_expand(mul(y(), add(x(), n(1))))), "x*y + y");
}

TEST(SymCalc, PolynomialReading) {
    // x**513 is refused although it is mathematically a polynomial, so a caller must expect
    // NotPolynomial for high degrees too.
    EXPECT_EQ(std::get<PolyFailure>(expr_to_poly(pw(x(), n(513)), "x")), PolyFailure::NotPolynomial);
    EXPECT_EQ(std::get<PolyFailure>(expr_to_poly(fn(F::Sin, x()), "x")), PolyFailure::NotPolynomial);
    // This is linear in x, but its coefficient sin(y) is no rational number, which is a different
    // failure from not being a polynomial. A lone y fails below for the same reason.
    EXPECT_EQ(std::get<PolyFailure>(expr_to_poly(mul(fn(F::Sin, y()), x()), "x")), PolyFailure::NotRational);
    EXPECT_EQ(std::get<PolyFailure>(expr_to_poly(y(), "x")), PolyFailure::NotRational);
    auto p = expr_to_poly(pw(add(x(), n(1)), n(2)), "x");
    ASSERT_TRUE(std::holds_alternative<PolyRef>(p));
    EXPECT_EQ(text(poly_as_expr(*std::get<PolyRef>(p))), "x**2 + 2*x + 1");
}

struct IntegralCase {
    const char* name;
    std::function<ExprRef()> build;
    const char* text;  // nullptr: refused
};
class Integral : public ::testing::TestWithParam<IntegralCase> {};
TEST_P(Integral, InX) {
    const IntegralCase& c = GetParam();
    PyResult<ExprRef> r = integrate_expr(c.build(), "x");
    if (c.text == nullptr) {
        // Must stop the test on failure, as reading error() makes sense only when there is no
        // value.
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), (PyError{ErrorKind::Unsupported, "integrate of a non-polynomial"}));
    } else {
        ASSERT_TRUE(r.has_value()) << r.error().message;
        EXPECT_EQ(text(r.value()), c.text);
    }
}
// No constant of integration is added. Powers of sums are expanded first, so (x + 1)**2 gives
// x**3/3 + x**2 + x. Functions of a linear argument are divided by its slope, even a symbolic one:
// sin(x*y) gives -cos(x*y)/y. Products of two factors that both contain x, and 1/x, are refused.
INSTANTIATE_TEST_SUITE_P(
    TermWise, Integral,
    ::testing::Values(IntegralCase{"three_x_squared", [] { return mul(n(3), pw(x(), n(2))); }, "x**3"},
                      IntegralCase{"six", [] { return n(6); }, "6*x"},
                      IntegralCase{"square", [] { return pw(add(x(), n(1)), n(2)); }, "x**3/3 + x**2 + x"},
                      IntegralCase{"zero", [] { return n(0); }, "0"},
                      IntegralCase{"sin_linear", [] { return fn(F::Sin, add(mul(n(2), x()), n(1))); },
                                   "-cos(2*x + 1)/2"},
                      IntegralCase{"exp_linear", [] { return mul(n(3), fn(F::Exp, mul(n(2), x()))); }, "3*exp(2*x)/2"},
                      IntegralCase{"cos_plus_x", [] { return add(fn(F::Cos, x()), x()); }, "x**2/2 + sin(x)"},
                      IntegralCase{"sin_y", [] { return fn(F::Sin, y()); }, "x*sin(y)"},
                      IntegralCase{"y_cos", [] { return mul(y(), fn(F::Cos, x())); }, "y*sin(x)"},
                      IntegralCase{"sin_yx", [] { return fn(F::Sin, mul(y(), x())); }, "-cos(x*y)/y"},
                      IntegralCase{"x_sin", [] { return mul(x(), fn(F::Sin, x())); }, nullptr},
                      IntegralCase{"sin_square", [] { return fn(F::Sin, pw(x(), n(2))); }, nullptr},
                      IntegralCase{"tan", [] { return fn(F::Tan, x()); }, nullptr},
                      IntegralCase{"reciprocal", [] { return div(n(1), x()); }, nullptr},
                      IntegralCase{"sin_cos", [] { return mul(fn(F::Sin, x()), fn(F::Cos, x())); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tal::sym::test
