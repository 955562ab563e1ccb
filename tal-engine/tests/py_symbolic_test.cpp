// What the runtime does with symbolic payloads before the algebra is wired in.
#include "py_test_util.hpp"

#include "tal/py/symbolic.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

// Builds small expression trees by hand and checks how the runtime evaluates, compares and
// truth-tests them. The helpers each make one node and pass ownership on as an ExprRef, so calls
// nest into a tree; numbers are exact rationals, with n over a denominator of 1 by default. The
// table cases evaluate a tree with expr_to_float under a lookup that knows only x, and expect an
// exact double or a kind of failure. The last test wraps trees as PyValues and sends them through
// conversion, comparison and truth.
ExprRef num(int64_t n, uint64_t d = 1) { return expr_number(rational_from_ints(n, d)); }
ExprRef sym(const char* name) {
    auto* e = new SymExpr();
    e->kind = SymKind::Symbol;
    e->name = name;
    return ExprRef::adopt(e);
}
// For kinds that need no field beyond the kind itself, such as Pi, NaN and ComplexInfinity.
ExprRef leaf(SymKind kind) {
    auto* e = new SymExpr();
    e->kind = kind;
    return ExprRef::adopt(e);
}
// Roots and reciprocals are written with this node too: exponent 1/2 is a square root and exponent
// -1 a reciprocal.
ExprRef pow_node(ExprRef b, ExprRef x) {
    auto* e = new SymExpr();
    e->kind = SymKind::Pow;
    e->base = std::move(b);
    e->exponent = std::move(x);
    return ExprRef::adopt(e);
}
ExprRef func(SymFunction f, ExprRef arg) {
    auto* e = new SymExpr();
    e->kind = SymKind::Func;
    e->function = f;
    e->argument = std::move(arg);
    return ExprRef::adopt(e);
}
// The terms live in a separate ExprList held through a Ref, not in the node itself.
ExprRef add(std::vector<ExprRef> terms) {
    auto* e = new SymExpr();
    e->kind = SymKind::Add;
    e->list = Ref<ExprList>::adopt(new ExprList(std::move(terms)));
    return ExprRef::adopt(e);
}

// An empty value means that evaluation must fail with the given failure; when a value is present,
// failure is not looked at, which is why those rows pass {}.
struct EvalCase {
    const char* name;
    std::function<ExprRef()> expr;
    double x;
    std::optional<double> value;
    ExprFailure failure;
};
class ExprToFloat : public ::testing::TestWithParam<EvalCase> {};
TEST_P(ExprToFloat, WithLookupOfX) {
    const auto& c = GetParam();
    // The tree returned by c.expr() is a temporary that lives until the end of this full
    // expression, long enough for the evaluation to walk it.
    ExprFloat r = expr_to_float(*c.expr(), [&c](std::string_view name) -> std::optional<double> {
        if (name == "x") return c.x;
        // A name without a value makes the evaluation fail with NoValue, as the row with the
        // symbol y shows.
        return std::nullopt;
    });
    if (c.value) {
        ASSERT_TRUE(r.value.has_value());
        // The comparison is exact, with no tolerance, so a change in the order or method of the
        // arithmetic can break a row.
        EXPECT_EQ(*r.value, *c.value);
    } else {
        ASSERT_FALSE(r.value.has_value());
        EXPECT_EQ(r.failure, c.failure);
    }
}
// Domain is expected where the real function is undefined, as for log(-1), asin(2) or the cube
// root of -8, which does not become -2. NoValue covers poles, an unknown symbol and results out of
// reach, such as 10**2000, or an exponent of 2**40.
INSTANTIATE_TEST_SUITE_P(
    Nodes, ExprToFloat,
    ::testing::Values(EvalCase{"cube_root_of_negative", [] { return pow_node(sym("x"), num(1, 3)); }, -8, std::nullopt,
                               ExprFailure::Domain},
                      EvalCase{"square_of_negative", [] { return pow_node(sym("x"), num(2)); }, -8, 64.0, {}},
                      EvalCase{"reciprocal_of_zero", [] { return pow_node(sym("x"), num(-1)); }, 0, std::nullopt,
                               ExprFailure::NoValue},
                      EvalCase{"log_of_zero", [] { return func(SymFunction::Log, sym("x")); }, 0, std::nullopt,
                               ExprFailure::NoValue},
                      EvalCase{"log_of_negative", [] { return func(SymFunction::Log, sym("x")); }, -1, std::nullopt,
                               ExprFailure::Domain},
                      EvalCase{"sqrt_of_negative", [] { return pow_node(sym("x"), num(1, 2)); }, -1, std::nullopt,
                               ExprFailure::Domain},
                      EvalCase{"exponent_beyond_32_bits", [] { return pow_node(sym("x"), num(int64_t{1} << 40)); }, 2,
                               std::nullopt, ExprFailure::NoValue},
                      EvalCase{"unknown_symbol", [] { return sym("y"); }, 1, std::nullopt, ExprFailure::NoValue},
                      EvalCase{"overflowing_power", [] { return pow_node(sym("x"), num(2000)); }, 10, std::nullopt,
                               ExprFailure::NoValue},
                      EvalCase{"sum_in_order",
                               [] {
                                   return add({sym("x"), leaf(SymKind::Pi)});
                               },
                               1,
                               1 + 3.141592653589793,
                               {}},
                      EvalCase{"asin_outside", [] { return func(SymFunction::Asin, sym("x")); }, 2, std::nullopt,
                               ExprFailure::Domain},
                      EvalCase{"complex_infinity", [] { return leaf(SymKind::ComplexInfinity); }, 0, std::nullopt,
                               ExprFailure::NoValue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExprValue, ToFloatAndEquality) {
    PyValue root2 = expr_value(pow_node(num(2), num(1, 2)));
    EXPECT_EQ(to_float(root2).value(), 1.4142135623730951);
    PyValue x_plus_1 = expr_value(add({num(1), sym("x")}));
    EXPECT_EQ(to_float(x_plus_1).error(), (PyError{ErrorKind::Type, "Cannot convert expression to float"}));
    // Ordering needs a number and fails as to_float does, whereas values_equal below gives an
    // answer for the same expression.
    EXPECT_EQ(compare_values(x_plus_1, I(1)).error(), (PyError{ErrorKind::Type, "Cannot convert expression to float"}));
    EXPECT_TRUE(values_equal(expr_value(num(2)), I(2)));
    EXPECT_TRUE(values_equal(Frac(1, 2), expr_value(num(1, 2))));
    // Equality is exact: the double nearest to 0.1 is not the rational 1/10.
    EXPECT_FALSE(values_equal(F(0.1), expr_value(num(1, 10))));
    PyValue nan = expr_value(leaf(SymKind::NaN));
    // Unlike a float NaN, a symbolic NaN equals itself.
    EXPECT_TRUE(values_equal(nan, nan));
    // The second tree is built afresh, so equality has to compare structure and not addresses.
    EXPECT_TRUE(values_equal(x_plus_1, expr_value(add({num(1), sym("x")}))));
    EXPECT_FALSE(values_equal(x_plus_1, expr_value(add({num(1), sym("y")}))));
    EXPECT_FALSE(truth_value(expr_value(num(0))));
    // An expression that has no numeric value still counts as true.
    EXPECT_TRUE(truth_value(x_plus_1));
    // A default-constructed Poly is the zero polynomial: false as a truth value, yet not equal to
    // the integer 0.
    PyValue zero_poly = PyValue::adopt(Kind::Poly, new Poly());
    EXPECT_FALSE(truth_value(zero_poly));
    EXPECT_FALSE(values_equal(zero_poly, I(0)));
}

}  // namespace
}  // namespace tal::py::test
