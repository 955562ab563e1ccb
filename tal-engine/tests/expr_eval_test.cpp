/*
 * Exercises the numerical side of expression trees: the plain complex value, the value with an
 * error bound, the base-10 logarithm of the modulus for results too large for a double, and two
 * predicates that judge such estimates. Small helpers build the nodes, and the table rows hold
 * factories that the test bodies call to get a tree, along with the variables it needs. The real
 * branches of Lambert W are also tested on their own, since the trees reach them through function
 * nodes.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tal/expr.hpp"

namespace {

using tal::Complex;
using tal::ErrorKind;
using tal::ExprNode;
using tal::FnCode;
using tal::Variables;

constexpr double inf = std::numeric_limits<double>::infinity();
// Machine epsilon of a double, 2^-52. The expected error bounds below are written as multiples of
// it.
constexpr double eps = 2.220446049250313e-16;

ExprNode n(double x) { return ExprNode::number(x); }
// Passes numerator and denominator on separately, so an exponent such as 1/3 reaches the evaluator
// undivided.
ExprNode q(double p, double d) { return ExprNode::rational(p, d); }
ExprNode sym(const char* name) { return ExprNode::symbol(name); }
ExprNode pow(ExprNode b, ExprNode e) { return ExprNode::power(std::move(b), std::move(e)); }
ExprNode call(FnCode fn, ExprNode a) {
    std::vector<ExprNode> args;
    args.push_back(std::move(a));
    return ExprNode::call(fn, std::move(args));
}
ExprNode sum(std::vector<ExprNode> terms) { return ExprNode::sum(std::move(terms)); }
ExprNode product(std::vector<ExprNode> factors) { return ExprNode::product(std::move(factors)); }

// [SECTION] eval_node

struct EvalCase {
    const char* name;
    // A factory rather than a tree: the nodes are built when the test body calls it, not when the
    // table is registered.
    std::function<ExprNode()> node;
    Variables variables;
    double re;
    double im;
    double tolerance;  // 0: bit for bit (infinities included)
};

class EvalNode : public ::testing::TestWithParam<EvalCase> {};

// Exact rows need EXPECT_EQ because some expect an infinity: the difference of two equal
// infinities is NaN, which no tolerance accepts.
TEST_P(EvalNode, GivesThePrincipalValue) {
    const auto& c = GetParam();
    auto z = tal::eval_node(c.node(), c.variables);
    ASSERT_TRUE(z.has_value()) << z.error().message;
    if (c.tolerance == 0.0) {
        EXPECT_EQ(z->re, c.re);
        EXPECT_EQ(z->im, c.im);
    } else {
        EXPECT_NEAR(z->re, c.re, c.tolerance);
        EXPECT_NEAR(z->im, c.im, c.tolerance);
    }
}

// Roots follow the principal branch, so the cube root of -8 is 1 + 1.732i and not -2. The
// logarithm of 10^400 must come out as 400·ln 10, about 921.03, although the power itself
// overflows a double. log1p(-2) is the logarithm of -1, hence iπ. For sinh(1 + 2i) the expected
// result is sinh(1), with the imaginary part of the argument ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvalNode,
    ::testing::Values(
        EvalCase{"log_of_minus_one", [] { return call(FnCode::Log, n(-1)); }, {}, 0.0, M_PI, 0},
        EvalCase{"log_of_zero", [] { return call(FnCode::Log, n(0)); }, {}, -inf, 0.0, 0},
        EvalCase{"cube_root_of_negative", [] { return pow(n(-8), q(1, 3)); }, {}, 1.0, 1.7320508075688772, 1e-15},
        EvalCase{"cube_root_exact", [] { return pow(n(8), q(1, 3)); }, {}, 2.0, 0.0, 0},
        EvalCase{"inverse_cube_root", [] { return pow(n(8), q(-1, 3)); }, {}, 0.5, 0.0, 0},
        EvalCase{"two_sixths_through_pow", [] { return pow(n(8), q(2, 6)); }, {}, 2.0, 0.0, 0},
        EvalCase{"zero_to_minus_one", [] { return pow(n(0), n(-1)); }, {}, inf, 0.0, 0},
        EvalCase{"zero_to_zero", [] { return pow(n(0), n(0)); }, {}, 1.0, 0.0, 0},
        EvalCase{"negative_square_root", [] { return pow(n(-8), n(0.5)); }, {}, 0.0, 2.8284271247461903, 1e-15},
        EvalCase{"log_of_huge_power",
                 [] { return call(FnCode::Log, pow(n(10), n(400))); },
                 {},
                 400 * std::log(10.0),
                 0.0,
                 0},
        EvalCase{"acos_real", [] { return call(FnCode::Acos, n(0.5)); }, {}, std::acos(0.5), 0.0, 0},
        EvalCase{"expm1_keeps_precision", [] { return call(FnCode::Expm1, n(1e-10)); }, {}, std::expm1(1e-10), 0.0, 0},
        EvalCase{"log1p_of_minus_one", [] { return call(FnCode::Log1p, n(-1)); }, {}, -inf, 0.0, 0},
        EvalCase{"log1p_below_minus_one", [] { return call(FnCode::Log1p, n(-2)); }, {}, 0.0, M_PI, 0},
        EvalCase{"abs_of_complex", [] { return call(FnCode::Abs, ExprNode::complex(3, 4)); }, {}, 5.0, 0.0, 0},
        EvalCase{"symbols",
                 [] {
                     return sum({sym("x"), product({n(2), sym("y")})});
                 },
                 {{"x", 1.5}, {"y", 4}},
                 9.5,
                 0.0,
                 0},
        EvalCase{"empty_sum", [] { return sum({}); }, {}, 0.0, 0.0, 0},
        EvalCase{"empty_product", [] { return product({}); }, {}, 1.0, 0.0, 0},
        EvalCase{"real_product_with_infinity",
                 [] {
                     // The full complex formula would compute inf·0 for the imaginary part and
                     // give NaN. The expected zero holds only if real factors are multiplied as
                     // reals.
                     return product({n(inf), n(2)});
                 },
                 {},
                 inf,
                 0.0,
                 0},
        EvalCase{"complex_product",
                 [] {
                     // i·i is -1 with no rounding, so this row can ask for an exact match.
                     return product({ExprNode::complex(0, 1), ExprNode::complex(0, 1)});
                 },
                 {},
                 -1.0,
                 0.0,
                 0},
        EvalCase{"rational_zero_denominator", [] { return q(1, 0); }, {}, inf, 0.0, 0},
        EvalCase{
            "lambert_w_principal", [] { return call(FnCode::LambertW, n(1)); }, {}, 0.5671432904097838, 0.0, 1e-16},
        EvalCase{"sinh_takes_real_part",
                 [] { return call(FnCode::Sinh, ExprNode::complex(1, 2)); },
                 {},
                 std::sinh(1.0),
                 0.0,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Asin of 2 has no real value, and its two conjugate candidates both have sine 2. The test asks
// only for a nonzero imaginary part and for the sine to lead back to 2, so it does not fix the
// sign of the imaginary part.
TEST(EvalNode, AsinBeyondOneIsComplexWithSineTwo) {
    auto z = tal::eval_node(call(FnCode::Asin, n(2)), {});
    ASSERT_TRUE(z);
    EXPECT_NE(z->im, 0.0);
    Complex s = tal::complex_sin(*z);
    EXPECT_NEAR(s.re, 2.0, 1e-15);
    EXPECT_NEAR(s.im, 0.0, 1e-15);
}

struct EvalErrorCase {
    const char* name;
    std::function<ExprNode()> node;
    const char* message;
};

// Each row must fail in the plain and in the bounded evaluation with the same text. Both run with
// no variables, so any symbol in a row counts as missing.
class EvalNodeFails : public ::testing::TestWithParam<EvalErrorCase> {};

TEST_P(EvalNodeFails, WithItsText) {
    const auto& c = GetParam();
    auto z = tal::eval_node(c.node(), {});
    ASSERT_FALSE(z.has_value());
    EXPECT_EQ(z.error().kind, ErrorKind::Value);
    EXPECT_EQ(z.error().message, c.message);
    // The bounded evaluation fails exactly where the plain one does.
    auto b = tal::eval_node_bounded(c.node(), {});
    ASSERT_FALSE(b.has_value());
    EXPECT_EQ(b.error().message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvalNodeFails,
    ::testing::Values(
        EvalErrorCase{"complex_atan", [] { return call(FnCode::Atan, ExprNode::complex(1, 1)); }, "complex atan"},
        EvalErrorCase{"missing_symbol_beside_zero",
                      [] {
                          // The zero comes first on purpose for this check: a product may not stop
                          // at a zero factor and hide that x has no value.
                          return product({n(0), sym("x")});
                      },
                      "no value for x"},
        EvalErrorCase{"lambert_of_complex", [] { return call(FnCode::LambertW, ExprNode::complex(1, 1)); },
                      "LambertW of a complex number"},
        EvalErrorCase{"lambert_below_branch_point", [] { return call(FnCode::LambertW, n(-1)); },
                      "LambertW below -1/e has no real value"},
        EvalErrorCase{"first_error_wins",
                      [] {
                          // Both symbols are missing, and the message must name the leftmost one.
                          return sum({sym("a"), sym("b")});
                      },
                      "no value for a"}),
    [](const auto& info) { return std::string(info.param.name); });

// [SECTION] lambert_w

struct LambertCase {
    const char* name;
    double x;
    // Selects the branch. Between -1/e and 0 the equation w·e^w = x has two real solutions: for x
    // = -0.1 they are about -0.112 on the principal branch and -3.577 on the lower one.
    bool lower;
    double expected;
    const char* message;  // nullptr when a value is expected
};

class LambertW : public ::testing::TestWithParam<LambertCase> {};

// A row with a message expects a refusal and returns early, so its expected number is not looked
// at.
TEST_P(LambertW, RealBranches) {
    const auto& c = GetParam();
    auto w = tal::lambert_w(c.x, c.lower);
    if (c.message != nullptr) {
        ASSERT_FALSE(w.has_value());
        EXPECT_EQ(w.error().message, c.message);
        return;
    }
    ASSERT_TRUE(w.has_value()) << w.error().message;
    // The tolerance is absolute, 4 eps, for results up to 1 in size and grows with larger ones:
    // for 11.38 it is about 1e-14.
    EXPECT_NEAR(*w, c.expected, 4 * eps * std::fmax(1.0, std::fabs(c.expected)));
}

// -0.36787944117144233 is -1/e as a double, the point where both branches meet at -1. An argument
// below it gets the same text on either branch, while zero or a positive argument on the lower
// branch gets the text that states its range. NaN has its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, LambertW,
    ::testing::Values(
        LambertCase{"principal_at_one", 1.0, false, 0.5671432904097838, nullptr},
        LambertCase{"lower_at_minus_tenth", -0.1, true, -3.577152063957297, nullptr},
        LambertCase{"principal_at_minus_tenth", -0.1, false, -0.11183255915896297, nullptr},
        LambertCase{"principal_large", 1e6, false, 11.383358086140053, nullptr},
        LambertCase{"principal_negative", -0.3, false, -0.4894022271802149, nullptr},
        LambertCase{"branch_point_principal", -0.36787944117144233, false, -1.0, nullptr},
        LambertCase{"branch_point_lower", -0.36787944117144233, true, -1.0, nullptr},
        LambertCase{"zero", 0.0, false, 0.0, nullptr},
        LambertCase{"lower_positive", 0.5, true, 0, "the lower branch of LambertW is real only for -1/e <= x < 0"},
        LambertCase{"lower_zero", 0.0, true, 0, "the lower branch of LambertW is real only for -1/e <= x < 0"},
        LambertCase{"below_principal", -1.0, false, 0, "LambertW below -1/e has no real value"},
        LambertCase{"below_lower", -1.0, true, 0, "LambertW below -1/e has no real value"},
        LambertCase{"nan", std::nan(""), false, 0, "LambertW of NaN"}),
    [](const auto& info) { return std::string(info.param.name); });

// Kept out of the table because the table compares by difference, and inf - inf is NaN.
TEST(LambertW, InfinityIsExact) {
    auto w = tal::lambert_w(inf, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(*w, inf);
}

// [SECTION] Error bounds

struct BoundCase {
    const char* name;
    std::function<ExprNode()> node;
    Variables variables;
    double re;
    // Absolute error bound, not a relative one.
    double err;
};

class EvalNodeBounded : public ::testing::TestWithParam<BoundCase> {};

// The value must match exactly, while the bound may differ by a relative 1e-12. An expected bound
// of 0 therefore leaves no room at all, and an infinite one is compared by equality because a
// difference of infinities is NaN.
TEST_P(EvalNodeBounded, PropagatesFirstOrderErrors) {
    const auto& c = GetParam();
    auto v = tal::eval_node_bounded(c.node(), c.variables);
    ASSERT_TRUE(v.has_value()) << v.error().message;
    EXPECT_EQ(v->z.re, c.re);
    if (std::isinf(c.err)) EXPECT_EQ(v->err, c.err);
    else EXPECT_NEAR(v->err, c.err, c.err * 1e-12);
}

// A literal carries an error of eps times its size. At asin(1) the derivative is infinite, so the
// usual derivative times error cannot be used; the expected bound takes sqrt(2·eps), the change of
// asin when its argument moves eps away from 1, plus 2 eps of the value. For exp(1) the argument
// error eps is multiplied by the derivative e, and again 2 eps of the value are added.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvalNodeBounded,
    ::testing::Values(BoundCase{"number_one", [] { return n(1); }, {}, 1.0, eps},
                      BoundCase{"one_plus_two",
                                [] {
                                    // The terms bring eps·1 + eps·2 = 3 eps. The other 3 eps match
                                    // eps times the sum of the term sizes, 1 + 2, for the
                                    // addition.
                                    return sum({n(1), n(2)});
                                },
                                {},
                                3.0,
                                6 * eps},
                      BoundCase{"empty_product", [] { return product({}); }, {}, 1.0, eps},
                      BoundCase{"empty_sum", [] { return sum({}); }, {}, 0.0, 0.0},
                      // The zero factor (err 4ε) is carried absolutely times 5; the factor 5 adds (5ε/5)·0.
                      BoundCase{"zero_factor",
                                [] {
                                    // The inner sum has value 0 but error 4 eps. A relative error
                                    // cannot express that, as it would divide by zero.
                                    return product({sum({n(1), n(-1)}), n(5)});
                                },
                                {},
                                0.0,
                                20 * eps},
                      BoundCase{"two_times_three",
                                [] {
                                    // The product 6 has a relative error of 3 eps, which fits one
                                    // eps for each of the two factors and one for the
                                    // multiplication.
                                    return product({n(2), n(3)});
                                },
                                {},
                                6.0,
                                3 * eps * 6},
                      BoundCase{"inverse_at_zero", [] { return pow(sym("x"), n(-1)); }, {{"x", 0.0}}, inf, inf},
                      BoundCase{"asin_at_one",
                                [] { return call(FnCode::Asin, n(1)); },
                                {},
                                M_PI / 2,
                                std::sqrt(2 * eps) + 2 * eps*(M_PI / 2)},
                      BoundCase{"exp_of_one",
                                [] { return call(FnCode::Exp, n(1)); },
                                {},
                                std::exp(1.0),
                                std::exp(1.0) * eps + 2 * eps* std::exp(1.0)}),
    [](const auto& info) { return std::string(info.param.name); });

// [SECTION] Magnitudes

struct MagnitudeCase {
    const char* name;
    std::function<ExprNode()> node;
    Variables variables;
    // False means that no estimate can be given. The m of such a row is a filler and is not
    // compared.
    bool ok;
    double m;
};

class NodeMagnitude : public ::testing::TestWithParam<MagnitudeCase> {};

// Minus infinity is the magnitude of zero and is compared by equality, since a difference of
// infinities would be NaN.
TEST_P(NodeMagnitude, EstimatesLog10OfTheModulus) {
    const auto& c = GetParam();
    auto m = tal::node_magnitude(c.node(), c.variables);
    EXPECT_EQ(m.ok, c.ok);
    if (!c.ok) return;
    if (std::isinf(c.m)) EXPECT_EQ(m.m, c.m);
    else EXPECT_NEAR(m.m, c.m, 1e-9);
}

// Magnitudes are worked out in logarithms, which keeps them finite where the values are not:
// exp(2000) overflows, but 2000·log10(e) is 868.589.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeMagnitude,
    ::testing::Values(MagnitudeCase{"huge_power", [] { return pow(n(10), n(400)); }, {}, true, 400},
                      MagnitudeCase{"exp_2000", [] { return call(FnCode::Exp, n(2000)); }, {}, true, 868.5889638065036},
                      MagnitudeCase{"dominated_sum",
                                    [] {
                                        // The terms lie 400 decades apart, so the 1 cannot move
                                        // the result and the larger term's magnitude stands for
                                        // the sum.
                                        return sum({pow(n(10), n(400)), n(1)});
                                    },
                                    {},
                                    true,
                                    400},
                      MagnitudeCase{"close_terms",
                                    [] {
                                        // Ten decades apart is not enough for the larger term to
                                        // stand for the sum, even though the smaller one would
                                        // shift the logarithm by only about 4e-11.
                                        return sum({pow(n(10), n(400)), pow(n(10), n(390))});
                                    },
                                    {},
                                    false,
                                    0},
                      MagnitudeCase{"two_equal_terms",
                                    [] {
                                        // Equal magnitudes are refused as well, although here both
                                        // terms are positive and nothing cancels.
                                        return sum({pow(n(10), n(400)), pow(n(10), n(400))});
                                    },
                                    {},
                                    false,
                                    0},
                      MagnitudeCase{"term_without_value",
                                    [] {
                                        // The size of x is unknown, so the known term cannot be
                                        // taken as the dominant one, however large it is.
                                        return sum({pow(n(10), n(400)), sym("x")});
                                    },
                                    {},
                                    false,
                                    0},
                      MagnitudeCase{"empty_sum", [] { return sum({}); }, {}, true, -inf},
                      MagnitudeCase{"overflowing_product",
                                    [] {
                                        // The value overflows, but the logarithms add up: 308 + 1
                                        // = 309.
                                        return product({n(1e308), n(10)});
                                    },
                                    {},
                                    true,
                                    309},
                      MagnitudeCase{"plain_number", [] { return n(1000); }, {}, true, 3},
                      MagnitudeCase{"zero", [] { return n(0); }, {}, true, -inf},
                      MagnitudeCase{
                          "complex_exponent", [] { return pow(n(10), ExprNode::complex(1, 1)); }, {}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct PredicateCase {
    const char* name;
    std::function<ExprNode()> node;
    Variables variables;
    bool expected;
};

// These rows reuse trees from the magnitude table. The answer is a plain bool, so a symbol without
// a value gives false and not an error.
class MagnitudeTrusted : public ::testing::TestWithParam<PredicateCase> {};
TEST_P(MagnitudeTrusted, JudgesTheEstimate) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::magnitude_trusted(c.node(), c.variables), c.expected);
}

// A symbol works as an exponent as long as the variables supply its value: y = 400 gives the same
// answer as the literal 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, MagnitudeTrusted,
    ::testing::Values(PredicateCase{"power_number_exponent", [] { return pow(n(10), n(400)); }, {}, true},
                      PredicateCase{"power_symbol_exponent", [] { return pow(n(10), sym("y")); }, {{"y", 400}}, true},
                      PredicateCase{"dominated_sum",
                                    [] {
                                        return sum({pow(n(10), n(400)), n(1)});
                                    },
                                    {},
                                    true},
                      PredicateCase{"close_terms",
                                    [] {
                                        // Matches the refusal of the same sum in the magnitude
                                        // table.
                                        return sum({pow(n(10), n(400)), pow(n(10), n(390))});
                                    },
                                    {},
                                    false},
                      PredicateCase{"exp_2000", [] { return call(FnCode::Exp, n(2000)); }, {}, true},
                      PredicateCase{"empty_product", [] { return product({}); }, {}, true},
                      PredicateCase{"missing_symbol", [] { return sym("x"); }, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Shares the row type of the previous predicate but asks about the bounded evaluation instead of
// the magnitude.
class BoundMeaningful : public ::testing::TestWithParam<PredicateCase> {};
TEST_P(BoundMeaningful, NeedsAFiniteValueAndSmallError) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::bound_meaningful(c.node(), c.variables), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundMeaningful,
    ::testing::Values(PredicateCase{"overflowing_product",
                                    [] {
                                        // 1e308·10 is infinite as a double, so no error bound can
                                        // say anything about it, while the magnitude of the same
                                        // product is still known.
                                        return product({n(1e308), n(10)});
                                    },
                                    {},
                                    false},
                      PredicateCase{"plain_sum",
                                    [] {
                                        // Value 3 with an error of 6 eps: the bound is tiny beside
                                        // the value.
                                        return sum({n(1), n(2)});
                                    },
                                    {},
                                    true},
                      PredicateCase{"cancelling_sum",
                                    [] {
                                        // The value is 0 and the error 4 eps, so the bound is
                                        // larger than the value and no digit of the result can be
                                        // relied on.
                                        return sum({n(1), n(-1)});
                                    },
                                    {},
                                    false},
                      PredicateCase{"inverse_at_zero", [] { return pow(sym("x"), n(-1)); }, {{"x", 0.0}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
