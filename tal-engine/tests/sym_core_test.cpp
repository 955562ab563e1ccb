// Canonical sums, products and powers, exact powers of rationals, elementary functions and the
// text form, checked through the printed text and, where the text hides it, the structure.
#include "sym_test_util.hpp"

#include "tal/py/convert.hpp"

#include <functional>

namespace tal::sym::test {
namespace {

using F = SymFunction;

// An expression and its printed form. It is built inside the test, so the simplification under
// test happens there and not while the table is set up.
struct TextCase {
    const char* name;
    std::function<ExprRef()> build;
    const char* text;
};
class Printed : public ::testing::TestWithParam<TextCase> {};
// Compares character by character, so the order of terms, the brackets and the choice between a
// quotient and a negative power are all fixed by the rows.
TEST_P(Printed, Text) { EXPECT_EQ(text(GetParam().build()), GetParam().text); }

// The constructors simplify while building, and these rows pin both the result and its spelling.
// x**(-2) alone stays a power, but 2/x**2 prints as a quotient. sqrt(x**2) becomes Abs(x), while
// sqrt(x**3) is kept. Square factors leave a root, as in sqrt(12) = 2*sqrt(3); yet 2*100003**2
// stays whole under its root, although 100003**2 alone gives 100003. zoo is an infinity without
// direction, so zoo + zoo and 0*zoo have no value and give nan.
INSTANTIATE_TEST_SUITE_P(
    Canonical, Printed,
    ::testing::Values(
        // text form
        TextCase{"square_sum",
                 [] {
                     // The terms go in as one list and print with the highest power first and the
                     // plain number last.
                     return expr_add({pw(x(), n(2)), mul(n(2), x()), n(1)});
                 },
                 "x**2 + 2*x + 1"},
        TextCase{"one_minus_x", [] { return sub(n(1), x()); }, "-x + 1"},
        TextCase{"y_plus_2x", [] { return add(y(), mul(n(2), x())); }, "y + 2*x"},
        TextCase{"x_sin_1",
                 [] {
                     return expr_add({x(), fn(F::Sin, x()), n(1)});
                 },
                 "x + sin(x) + 1"},
        TextCase{"x_minus_half", [] { return sub(x(), n(1, 2)); }, "x - 1/2"},
        TextCase{"pi_plus_1", [] { return add(pi(), n(1)); }, "pi + 1"},
        TextCase{"one_plus_reciprocal", [] { return add(n(1), div(n(1), x())); }, "1 + 1/x"},
        TextCase{"minus_x", [] { return expr_neg(x()); }, "-x"},
        TextCase{"x_over_y", [] { return div(x(), y()); }, "x/y"},
        TextCase{"three_quarters_x", [] { return mul(n(3, 4), x()); }, "3*x/4"},
        TextCase{"minus_x_over_2y", [] { return div(expr_neg(x()), mul(n(2), y())); }, "-x/(2*y)"},
        TextCase{"reciprocal_xy", [] { return mul(div(n(1), x()), div(n(1), y())); }, "1/(x*y)"},
        TextCase{"minus_reciprocal_xy", [] { return expr_neg(mul(div(n(1), x()), div(n(1), y()))); }, "-1/(x*y)"},
        TextCase{"y_times_sum", [] { return mul(y(), add(x(), n(1))); }, "y*(x + 1)"},
        TextCase{"y_over_sum", [] { return div(y(), add(x(), n(1))); }, "y/(x + 1)"},
        TextCase{"two_over_sum_squared", [] { return div(n(2), pw(add(x(), n(1)), n(2))); }, "2/(x + 1)**2"},
        TextCase{"two_over_x_squared", [] { return div(n(2), pw(x(), n(2))); }, "2/x**2"},
        TextCase{"y_over_sqrt_x", [] { return div(y(), expr_sqrt(x())); }, "y/sqrt(x)"},
        TextCase{"x_minus_two", [] { return pw(x(), n(-2)); }, "x**(-2)"},
        TextCase{"x_two_thirds", [] { return pw(x(), n(2, 3)); }, "x**(2/3)"},
        TextCase{"x_half", [] { return pw(x(), n(1, 2)); }, "sqrt(x)"},
        TextCase{"x_minus_one", [] { return pw(x(), n(-1)); }, "1/x"},
        TextCase{"sum_minus_one", [] { return pw(add(x(), n(1)), n(-1)); }, "1/(x + 1)"},
        TextCase{"sum_minus_half", [] { return pw(add(x(), n(1)), n(-1, 2)); }, "1/sqrt(x + 1)"},
        TextCase{"minus_two_to_x", [] { return pw(n(-2), x()); }, "(-2)**x"},
        TextCase{"half_to_x", [] { return pw(n(1, 2), x()); }, "(1/2)**x"},
        TextCase{"x_to_sum", [] { return pw(x(), add(y(), n(1))); }, "x**(y + 1)"},
        TextCase{"x_to_sin", [] { return pw(x(), fn(F::Sin, y())); }, "x**(sin(y))"},
        TextCase{"sin_squared", [] { return pw(fn(F::Sin, x()), n(2)); }, "sin(x)**2"},
        TextCase{"integers",
                 [] {
                     // Numbers are folded together, 4 - 11 = -7, so the result is a single number
                     // and no sum.
                     return expr_add({n(4), n(-11)});
                 },
                 "-7"},
        // sums
        TextCase{"x_plus_x", [] { return add(x(), x()); }, "2*x"},
        TextCase{"x_minus_x", [] { return sub(x(), x()); }, "0"},
        TextCase{"empty_sum", [] { return expr_add({}); }, "0"},
        TextCase{"fractions", [] { return add(n(1, 2), n(1, 3)); }, "5/6"},
        TextCase{"sums_cancel", [] { return add(add(x(), n(1)), sub(y(), n(1))); }, "x + y"},
        TextCase{"xy_plus_yx", [] { return add(mul(x(), y()), mul(y(), x())); }, "2*x*y"},
        TextCase{"zoo_plus_1", [] { return add(zoo(), n(1)); }, "zoo"},
        TextCase{"zoo_plus_zoo", [] { return add(zoo(), zoo()); }, "nan"},
        TextCase{"nan_plus_zoo", [] { return add(make_leaf(SymKind::NaN), zoo()); }, "nan"},
        TextCase{"minus_sum", [] { return scale_expr(tal::rational_from_ints(-1, 1), add(x(), n(1))); }, "-x - 1"},
        // products and powers
        TextCase{"x_times_x_squared", [] { return mul(x(), pw(x(), n(2))); }, "x**3"},
        TextCase{"x_over_x", [] { return div(x(), x()); }, "1"},
        TextCase{"empty_product", [] { return expr_mul({}); }, "1"},
        TextCase{"exp_times_exp", [] { return mul(fn(F::Exp, x()), fn(F::Exp, y())); }, "exp(x + y)"},
        TextCase{"e_times_exp", [] { return mul(make_leaf(SymKind::E), fn(F::Exp, x())); }, "exp(x + 1)"},
        TextCase{"root2_squared", [] { return mul(expr_sqrt(n(2)), expr_sqrt(n(2))); }, "2"},
        TextCase{"sqrt8", [] { return expr_sqrt(n(8)); }, "2*sqrt(2)"},
        TextCase{"two_times_sum", [] { return mul(n(2), add(x(), n(1))); }, "2*x + 2"},
        TextCase{"two_y_sum",
                 [] {
                     // With y as a further factor, the 2 is not multiplied into the sum. With
                     // nothing but the number and the sum, it is: two_times_sum gives 2*x + 2.
                     return expr_mul({n(2), y(), add(x(), n(1))});
                 },
                 "2*y*(x + 1)"},
        TextCase{"zero_times_x", [] { return mul(n(0), x()); }, "0"},
        TextCase{"zero_times_zoo", [] { return mul(n(0), zoo()); }, "nan"},
        TextCase{"x_times_zoo", [] { return mul(x(), zoo()); }, "zoo"},
        TextCase{"sqrt_x_squared", [] { return pw(pw(x(), n(2)), n(1, 2)); }, "Abs(x)"},
        TextCase{"sqrt_x_cubed", [] { return pw(pw(x(), n(3)), n(1, 2)); }, "sqrt(x**3)"},
        TextCase{"sqrt_pi_squared", [] { return pw(pw(pi(), n(2)), n(1, 2)); }, "sqrt(pi**2)"},
        TextCase{"root_x_squared", [] { return pw(expr_sqrt(x()), n(2)); }, "x"},
        TextCase{"two_x_squared", [] { return pw(mul(n(2), x()), n(2)); }, "4*x**2"},
        TextCase{"abs_squared", [] { return pw(fn(F::Abs, x()), n(2)); }, "x**2"},
        TextCase{"exp_squared", [] { return pw(fn(F::Exp, x()), n(2)); }, "exp(2*x)"},
        TextCase{"e_to_x", [] { return pw(make_leaf(SymKind::E), x()); }, "exp(x)"},
        TextCase{"zero_to_minus_one", [] { return pw(n(0), n(-1)); }, "zoo"},
        TextCase{"one_to_x", [] { return pw(n(1), x()); }, "1"},
        TextCase{"zero_to_zero", [] { return pw(n(0), n(0)); }, "1"},
        TextCase{"zoo_to_zero", [] { return pw(zoo(), n(0)); }, "1"},
        TextCase{"zoo_to_x", [] { return pw(zoo(), x()); }, "nan"},
        TextCase{"zoo_to_minus_2", [] { return pw(zoo(), n(-2)); }, "0"},
        TextCase{"poly_power_kept", [] { return pw(n(2), x()); }, "2**x"},
        // exact powers
        TextCase{"root12", [] { return pw(n(12), n(1, 2)); }, "2*sqrt(3)"},
        TextCase{"two_minus_three_halves", [] { return pw(n(2), n(-3, 2)); }, "sqrt(2)/4"},
        TextCase{"root_three_halves", [] { return pw(n(3, 2), n(1, 2)); }, "sqrt(3)/sqrt(2)"},
        TextCase{"root_quarter", [] { return pw(n(1, 4), n(1, 2)); }, "1/2"},
        TextCase{"root_half", [] { return pw(n(1, 2), n(1, 2)); }, "1/sqrt(2)"},
        TextCase{"cube_root_minus_8", [] { return pw(n(-8), n(1, 3)); }, "(-8)**(1/3)"},
        TextCase{"zero_minus_half", [] { return pw(n(0), n(-1, 2)); }, "zoo"},
        TextCase{"eight_two_thirds", [] { return pw(n(8), n(2, 3)); }, "4"},
        TextCase{"four_three_halves", [] { return pw(n(4), n(3, 2)); }, "8"},
        TextCase{"two_thirds_minus_two", [] { return pw(n(2, 3), n(-2)); }, "9/4"},
        TextCase{"two_thirds_minus_three", [] { return pw(n(2, 3), n(-3)); }, "27/8"},
        TextCase{"zero_minus_three", [] { return pw(n(0), n(-3)); }, "zoo"},
        TextCase{"prime_square_root",
                 [] { return pw(make_number(Rational(BigInt(BigInt(100003) * 100003))), n(1, 2)); }, "100003"},
        TextCase{"two_prime_square_root",
                 [] { return pw(make_number(Rational(BigInt(BigInt(2) * 100003 * 100003))), n(1, 2)); },
                 "sqrt(20001200018)"},
        // functions
        TextCase{"sin0", [] { return fn(F::Sin, n(0)); }, "0"}, TextCase{"cos0", [] { return fn(F::Cos, n(0)); }, "1"},
        TextCase{"sec0", [] { return fn(F::Sec, n(0)); }, "1"},
        TextCase{"csc0", [] { return fn(F::Csc, n(0)); }, "zoo"},
        TextCase{"cot0", [] { return fn(F::Cot, n(0)); }, "zoo"},
        TextCase{"sin_pi", [] { return fn(F::Sin, pi()); }, "0"},
        TextCase{"cos_pi", [] { return fn(F::Cos, pi()); }, "-1"},
        TextCase{"tan_half_pi", [] { return fn(F::Tan, div(pi(), n(2))); }, "zoo"},
        TextCase{"cot_half_pi", [] { return fn(F::Cot, div(pi(), n(2))); }, "0"},
        TextCase{"tan_quarter_pi", [] { return fn(F::Tan, div(pi(), n(4))); }, "1"},
        TextCase{"sin_sixth_pi", [] { return fn(F::Sin, div(pi(), n(6))); }, "1/2"},
        TextCase{"cos_third_pi", [] { return fn(F::Cos, div(pi(), n(3))); }, "1/2"},
        TextCase{"sin_minus_sixth_pi", [] { return fn(F::Sin, div(pi(), n(-6))); }, "-1/2"},
        TextCase{"sin_seven_sixth_pi", [] { return fn(F::Sin, mul(n(7, 6), pi())); }, "-1/2"},
        TextCase{"cos_two_thirds_pi", [] { return fn(F::Cos, mul(n(2, 3), pi())); }, "-1/2"},
        TextCase{"sin_quarter_pi", [] { return fn(F::Sin, div(pi(), n(4))); }, "sqrt(2)/2"},
        TextCase{"sin_fifth_pi", [] { return fn(F::Sin, div(pi(), n(5))); }, "sin(pi/5)"},
        TextCase{"sin_minus_fifth_pi", [] { return fn(F::Sin, div(pi(), n(-5))); }, "-sin(pi/5)"},
        TextCase{"cos_minus_fifth_pi", [] { return fn(F::Cos, div(pi(), n(-5))); }, "cos(pi/5)"},
        TextCase{"sin2", [] { return fn(F::Sin, n(2)); }, "sin(2)"},
        TextCase{"sin_minus_2", [] { return fn(F::Sin, n(-2)); }, "-sin(2)"},
        TextCase{"cosh_minus_x", [] { return fn(F::Cosh, expr_neg(x())); }, "cosh(x)"},
        TextCase{"sin_one_minus_x", [] { return fn(F::Sin, sub(n(1), x())); }, "-sin(x - 1)"},
        TextCase{"sin_x_minus_y", [] { return fn(F::Sin, sub(x(), y())); }, "sin(x - y)"},
        TextCase{"exp0", [] { return fn(F::Exp, n(0)); }, "1"}, TextCase{"exp1", [] { return fn(F::Exp, n(1)); }, "E"},
        TextCase{"exp_log", [] { return fn(F::Exp, fn(F::Log, x())); }, "x"},
        TextCase{"log1", [] { return fn(F::Log, n(1)); }, "0"},
        TextCase{"log0", [] { return fn(F::Log, n(0)); }, "zoo"},
        TextCase{"log_e", [] { return fn(F::Log, make_leaf(SymKind::E)); }, "1"},
        TextCase{"log_exp", [] { return fn(F::Log, fn(F::Exp, x())); }, "x"},
        TextCase{"log_minus_1", [] { return fn(F::Log, n(-1)); }, "log(-1)"},
        TextCase{"asin1", [] { return fn(F::Asin, n(1)); }, "pi/2"},
        TextCase{"asin_minus_1", [] { return fn(F::Asin, n(-1)); }, "-pi/2"},
        TextCase{"atan_minus_1", [] { return fn(F::Atan, n(-1)); }, "-pi/4"},
        TextCase{"acos0", [] { return fn(F::Acos, n(0)); }, "pi/2"},
        TextCase{"acos_minus_1", [] { return fn(F::Acos, n(-1)); }, "pi"},
        TextCase{"acos_minus_half", [] { return fn(F::Acos, n(-1, 2)); }, "acos(-1/2)"},
        TextCase{"abs_number", [] { return fn(F::Abs, n(-3, 2)); }, "3/2"},
        TextCase{"abs_minus_x", [] { return fn(F::Abs, expr_neg(x())); }, "Abs(x)"},
        TextCase{"abs_abs", [] { return fn(F::Abs, fn(F::Abs, x())); }, "Abs(x)"},
        TextCase{"abs_square", [] { return fn(F::Abs, pw(x(), n(2))); }, "x**2"},
        TextCase{"abs_minus_square", [] { return fn(F::Abs, pw(x(), n(-2))); }, "x**(-2)"},
        TextCase{"abs_cube", [] { return fn(F::Abs, pw(x(), n(3))); }, "Abs(x**3)"},
        TextCase{"sin_zoo", [] { return fn(F::Sin, zoo()); }, "nan"},
        TextCase{"exp_zoo", [] { return fn(F::Exp, zoo()); }, "nan"},
        TextCase{"log_zoo", [] { return fn(F::Log, zoo()); }, "zoo"},
        TextCase{"abs_zoo", [] { return fn(F::Abs, zoo()); }, "zoo"},
        TextCase{"cos_nan", [] { return fn(F::Cos, make_leaf(SymKind::NaN)); }, "nan"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks what the printed text cannot show: which node comes back from the split, how expressions
// are ordered and where numbers are stored.
TEST(SymCore, SplitCoefficientAndOrder) {
    // Built directly as a node, so the product holds exactly x and y, with no number among its
    // factors.
    ExprRef product = make_mul_node({x(), y()});
    auto [c, rest] = split_coefficient(product);
    EXPECT_TRUE(c == tal::rational_from_ints(1, 1));
    // Compares pointers and not contents: without a number to take out, the same node must come
    // back instead of a rebuilt copy.
    EXPECT_EQ(rest.get(), product.get());
    auto [c2, rest2] = split_coefficient(expr_mul({n(3), x(), y()}));
    // For 3*x*y the number is taken out and the rest is x*y, so the two parts multiplied together
    // give the product again.
    EXPECT_TRUE(c2 == tal::rational_from_ints(3, 1));
    EXPECT_EQ(text(rest2), "x*y");
    // Symbols are ordered by name as plain strings: "x" comes before "x1" because it is a prefix
    // of it, and "x1" comes before "y".
    EXPECT_LT(compare_exprs(*x(), *make_symbol("x1")), 0);
    EXPECT_LT(compare_exprs(*make_symbol("x1"), *y()), 0);
    // Sums are compared term by term. The first terms are equal here, so y against z decides.
    EXPECT_LT(compare_exprs(*make_add_node({x(), y()}), *make_add_node({x(), make_symbol("z")})), 0);
    // When one sum begins with all the terms of the other, the shorter one comes first.
    EXPECT_LT(compare_exprs(*make_add_node({x(), y()}), *make_add_node({x(), y(), make_symbol("z")})), 0);
    // The number term of a sum is stored first, a coefficient -1 is stored as a factor.
    ExprRef sum = add(x(), n(3));
    // This is the opposite of the printed order, where the number stands last as in "x + 3". Code
    // that walks the stored terms must look for the number at the front.
    EXPECT_EQ(sum->list->items.front()->kind, SymKind::Number);
    ExprRef minus = expr_neg(x());
    // Stops the test if -x is not a product, because the next line reads its list of factors.
    ASSERT_EQ(minus->kind, SymKind::Mul);
    // There is no separate node for a minus sign: -x is stored as the product of -1 and x, and the
    // sign appears only when it is printed.
    EXPECT_TRUE(is_number(*minus->list->items.front(), -1));
}

// Two sums that are equal must have the same structure, whatever order their terms were given in.
TEST(SymCore, SumsAreCanonical) {
    // The argument is the multiple of pi, so 1/5 asks for the sine of pi/5. If no exact value
    // comes back, the term is replaced by 0. Either way x and y remain, so the kind checked at the
    // end must be a sum.
    ExprRef a = expr_add({x(), y(), n(1), sin_pi_multiple(tal::rational_from_ints(1, 5)).value_or(n(0))});
    ExprRef b = expr_add({n(1), y(), x()});
    // The same three terms given in two different orders must compare equal, which works only if
    // the constructor puts them in a fixed order.
    EXPECT_TRUE(tal::sym::expr_equal(*expr_add({x(), y(), n(1)}), *b));
    ExprRef two_x = mul(n(2), x());
    // A list with a single term must give back that term and not a sum of one, or else 2*x would
    // differ from itself after passing through expr_add.
    EXPECT_TRUE(tal::sym::expr_equal(*expr_add({two_x}), *two_x));
    EXPECT_EQ(a->kind, SymKind::Add);
}

TEST(SymExactPower, Structures) {
    // Base bn/bd raised to en/ed. The denominators are unsigned, so a minus sign belongs in the
    // numerator.
    auto power = [](int64_t bn, uint64_t bd, int64_t en, uint64_t ed) {
        return exact_rational_power(tal::rational_from_ints(bn, bd), tal::rational_from_ints(en, ed));
    };
    // The square root of 1/2 must be stored as 2 to the power -1/2, not as 1/2 to the power 1/2.
    // The printed "1/sqrt(2)" would not reveal which of them it is.
    ExactPowerResult r = power(1, 2, 1, 2);
    ASSERT_EQ(r.outcome, ExactPower::Value);
    // The lines below follow the base and exponent pointers, which is meaningful only for a power
    // node, hence the assertion.
    ASSERT_EQ(r.value->kind, SymKind::Pow);
    EXPECT_TRUE(is_number(*r.value->base, 2));
    EXPECT_EQ(text(r.value->exponent), "-1/2");
    // A fraction is split into its numerator and denominator, each raised separately: the square
    // root of 3/2 becomes sqrt(3) times 2**(-1/2).
    r = power(3, 2, 1, 2);
    ASSERT_EQ(r.value->kind, SymKind::Mul);
    // Position matters here: the factor from the numerator is stored before the one from the
    // denominator.
    EXPECT_EQ(text(r.value->list->items[0]), "sqrt(3)");
    EXPECT_EQ(text(r.value->list->items[1]), "1/sqrt(2)");
    // The real cube root -2 is not offered. This agrees with the numeric side, which calls the
    // same power complex, and with the table above, where it prints as (-8)**(1/3).
    EXPECT_EQ(power(-8, 1, 1, 3).outcome, ExactPower::NoExactForm);
    // The root degree is 2**32, one more than an unsigned 32-bit number can hold. It must be
    // answered with NoExactForm and not be cut down to a smaller degree.
    EXPECT_EQ(exact_rational_power(tal::rational_from_ints(2, 1), Rational(BigInt(1), BigInt(1) << 32)).outcome,
              ExactPower::NoExactForm);
}

// Huge exponents never ask the big-integer library for numbers beyond the runtime's limit: the
// power stays unevaluated, and a root of huge degree is tested by sizes before any trial power.
TEST(SymExactPower, HugeExponentsStayBounded) {
    ExprRef p = n(2);
    // Each pass multiplies the exponent of 2 by 64, so after six passes the value is 2**(64**6),
    // that is 2**68719476736, which must not be written out as a number.
    for (int i = 0; i < 6; ++i) p = pw(p, n(64));
    ASSERT_EQ(p->kind, SymKind::Pow);
    // 262144 is 64**3. Half of the passes are therefore folded into the base as a plain number,
    // and the other half were merely multiplied together in the exponent.
    EXPECT_EQ(text(p->exponent), "262144");
    // TooLarge is kept apart from NoExactForm: an exact value does exist here, but it has too many
    // digits to compute.
    EXPECT_EQ(exact_rational_power(tal::rational_from_ints(2, 1), tal::rational_from_ints(INT64_MAX, 1)).outcome,
              ExactPower::TooLarge);
    // The degree is 2**32 - 1, the largest that fits in 32 bits. Even 2 raised to that power is
    // far greater than 12, so no whole root above 1 is possible and comparing sizes settles the
    // question.
    ExprRef root = pw(n(12), n(1, 4294967295u));
    EXPECT_EQ(text(root), "12**(1/4294967295)");
    // This exponent does not fit in 64 bits, which is why it is written as a string. Code that
    // narrows exponents to a machine integer before checking their size would fail here.
    ExprRef big_whole = pw(n(3), make_number(Rational(BigInt("100000000000000000000000000000"))));
    EXPECT_EQ(big_whole->kind, SymKind::Pow);
}

// Splits n into a**k * c, where c keeps what has no k-th power left in it: 72 = 6**2 * 2 gives 6
// and 2.
TEST(SymCore, SplitPerfectPower) {
    auto [a, c] = split_perfect_power(BigInt(72), 2);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(c, 2);
    // The smallest input: 1 = 1**3 * 1, so both parts are 1.
    auto [a3, c3] = split_perfect_power(BigInt(1), 3);
    EXPECT_EQ(a3, 1);
    EXPECT_EQ(c3, 1);
}

TEST(SymCore, FreeSymbols) {
    std::vector<std::string> names;
    // x occurs twice, in the product and inside the sine, but is listed once.
    expr_free_symbols(*add(mul(x(), y()), fn(F::Sin, x())), names);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
    std::vector<std::string> with_y{"y"};
    // Names are added to what the list already holds. The y put there beforehand keeps its place
    // and is not repeated, and the new x goes behind it, so one list can gather the symbols of
    // several expressions.
    expr_free_symbols(*add(mul(x(), y()), fn(F::Sin, x())), with_y);
    EXPECT_EQ(with_y, (std::vector<std::string>{"y", "x"}));
    // pi is a constant leaf and not a symbol, so pi + 1 counts as constant although it is no
    // rational number.
    EXPECT_TRUE(expr_is_constant(*add(pi(), n(1))));
}

}  // namespace
}  // namespace tal::sym::test
