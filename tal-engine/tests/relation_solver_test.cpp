/*
 * Tests the relation solver on small relations built in memory, whose forms and residual terms are
 * ExprNode trees. Helpers build a relation, solve_relation_target answers with either a Candidate
 * or a RelationSolveError, and candidate or failure unpacks that answer for the checks.
 * Parameterized rows cover the choice between several forms, sign limits and values outside the
 * range of a double. The later tests call the residual, sign and log1p-search functions directly,
 * without going through a solve.
 */
#include "tal/engine/relation_solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using tal::Candidate;
using tal::ExprNode;
using tal::FnCode;
using tal::Relation;
using tal::RelationSolveError;
using tal::RelationSolveErrorKind;
using tal::Variables;

ExprNode n(double x) { return ExprNode::number(x); }
ExprNode sym(const char* name) { return ExprNode::symbol(name); }
ExprNode pow(ExprNode b, ExprNode e) { return ExprNode::power(std::move(b), std::move(e)); }
template <typename... T>
ExprNode sum(T... terms) {
    std::vector<ExprNode> v;
    (v.push_back(std::move(terms)), ...);
    return ExprNode::sum(std::move(v));
}
template <typename... T>
ExprNode product(T... factors) {
    // An empty pack leaves the vector empty, which is how the empty_product case gets a product of
    // no factors.
    std::vector<ExprNode> v;
    (v.push_back(std::move(factors)), ...);
    return ExprNode::product(std::move(v));
}
ExprNode call(FnCode fn, ExprNode a) {
    std::vector<ExprNode> args;
    args.push_back(std::move(a));
    return ExprNode::call(fn, std::move(args));
}

tal::RelationForm form(ExprNode e) {
    tal::RelationForm f;
    f.form = std::move(e);
    return f;
}

tal::RelationSymbol quantity(const char* name, const char* kind, const char* sign = "any") {
    tal::RelationSymbol s;
    s.name = name;
    s.kind = kind;
    s.sign = sign;
    return s;
}

// v = d/t, with a form for each symbol and the residual v - d·t^-1.
Relation speed_relation(const char* distance_sign = "any", const char* time_sign = "positive") {
    Relation r;
    r.key = "speed";
    r.symbols = {quantity("v", "speed"), quantity("d", "length", distance_sign), quantity("t", "time", time_sign)};
    r.forms["v"].push_back(form(product(sym("d"), pow(sym("t"), n(-1)))));
    // t gets no form of its own, and TargetWithoutFormsHasNoRealValue depends on that.
    r.forms["d"].push_back(form(product(sym("v"), sym("t"))));
    r.residual_terms.push_back(sym("v"));
    r.residual_terms.push_back(product(n(-1), sym("d"), pow(sym("t"), n(-1))));
    r.dimensions_consistent = true;
    return r;
}

// A target x with the given forms and the residual x² − 4 (so ±2 pass).
Relation square_relation(const char* sign, std::vector<ExprNode> forms) {
    Relation r;
    r.key = "square";
    r.symbols = {quantity("x", "number", sign)};
    for (ExprNode& f : forms) r.forms["x"].push_back(form(std::move(f)));
    r.residual_terms.push_back(pow(sym("x"), n(2)));
    r.residual_terms.push_back(n(-4));
    return r;
}

// A target x with one form and the residual x − form, so every finite value passes.
Relation identity_relation(const char* sign, ExprNode f) {
    Relation r;
    r.key = "identity";
    r.symbols = {quantity("x", "number", sign)};
    r.residual_terms.push_back(sym("x"));
    // Copies f into the residual, so this has to come before f is moved into the form.
    r.residual_terms.push_back(product(n(-1), f));
    r.forms["x"].push_back(form(std::move(f)));
    return r;
}

// The returned reference points into s or at the static fallback, so s must outlive it; the tests
// keep the solution in a local. EXPECT_TRUE does not stop the test, so the empty Candidate lets
// the remaining checks run after a wrong alternative.
const Candidate& candidate(const tal::TargetSolution& s) {
    EXPECT_TRUE(std::holds_alternative<Candidate>(s));
    static const Candidate none{};
    return std::holds_alternative<Candidate>(s) ? std::get<Candidate>(s) : none;
}

const RelationSolveError& failure(const tal::TargetSolution& s) {
    EXPECT_TRUE(std::holds_alternative<RelationSolveError>(s));
    static const RelationSolveError none{};
    return std::holds_alternative<RelationSolveError>(s) ? std::get<RelationSolveError>(s) : none;
}

TEST(SolveRelationTarget, ComputesFromTheClosedForm) {
    auto s = tal::solve_relation_target(speed_relation(), "v", {{"d", 2500.0}, {"t", 500.0}});
    const Candidate& c = candidate(s);
    EXPECT_EQ(c.x, 5.0);
    EXPECT_LT(c.e, 1e-12);
}

TEST(SolveRelationTarget, SignOfKnownQuantitiesComesFirst) {
    // The target v has forms, but t = 0 breaks "positive" before any is evaluated.
    auto s = tal::solve_relation_target(speed_relation(), "v", {{"d", 1.0}, {"t", 0.0}});
    const RelationSolveError& e = failure(s);
    EXPECT_EQ(e.kind, RelationSolveErrorKind::SignViolated);
    EXPECT_EQ(e.symbol, "t");
    EXPECT_EQ(e.value, 0.0);
    // "nonnegative" lets 0 pass.
    auto ok = tal::solve_relation_target(speed_relation("nonnegative"), "v", {{"d", 0.0}, {"t", 2.0}});
    EXPECT_EQ(candidate(ok).x, 0.0);
}

TEST(SolveRelationTarget, TargetWithoutFormsHasNoRealValue) {
    auto s = tal::solve_relation_target(speed_relation(), "t", {{"d", 1.0}, {"v", 2.0}});
    const RelationSolveError& e = failure(s);
    EXPECT_EQ(e.kind, RelationSolveErrorKind::NoRealValue);
    EXPECT_EQ(e.symbol, "t");
}

// One row of the table: solved picks which half is compared, x alone or the error fields.
struct FormCase {
    const char* name;
    const char* sign;
    std::function<Relation(const char*)> relation;
    bool solved;
    double x;                     // the candidate when solved
    RelationSolveErrorKind kind;  // otherwise
    std::vector<double> values;   // ImpossibleValue, SeveralValues
    // Compared as a power of ten: 10^400.7 is expected as 400.7 and 1e-310 as -310, since the
    // value itself may not fit a double.
    double m;                     // OutOfRange, ImpossibleMagnitude
    int sign_of_value;            // ImpossibleMagnitude
};

class SolveRelationForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(SolveRelationForms, DecidesAfterAllForms) {
    const auto& c = GetParam();
    auto s = tal::solve_relation_target(c.relation(c.sign), "x", {});
    if (c.solved) {
        EXPECT_EQ(candidate(s).x, c.x);
        return;
    }
    const RelationSolveError& e = failure(s);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.symbol, "x");
    // Rows that expect no values or magnitude still compare them, against an empty list and 0, so
    // an error that fills a field it should leave alone fails too.
    EXPECT_EQ(e.values, c.values);
    EXPECT_NEAR(e.m, c.m, 1e-9);
    EXPECT_EQ(e.sign, c.sign_of_value);
}

FormCase solved(const char* name, const char* sign, std::function<Relation(const char*)> r, double x) {
    return {name, sign, std::move(r), true, x, {}, {}, 0, 0};
}
FormCase fails(const char* name, const char* sign, std::function<Relation(const char*)> r, RelationSolveErrorKind kind,
               std::vector<double> values = {}, double m = 0, int s = 0) {
    return {name, sign, std::move(r), false, 0, kind, std::move(values), m, s};
}

// The residual stays x² − 4 whatever a and b are, so a form can start slightly off the root.
auto two_forms(double a, double b) {
    return [a, b](const char* sign) {
        std::vector<ExprNode> forms;
        forms.push_back(n(a));
        forms.push_back(n(b));
        return square_relation(sign, std::move(forms));
    };
}

auto identity(std::function<ExprNode()> f) {
    return [f](const char* sign) { return identity_relation(sign, f()); };
}

// Forms 2 and 2.0000000001 count as one answer, while 2 and -2 stay two unless the sign limit
// drops one. From 1.9999999, a single Newton step on x² − 4 still misses by about 2.5e-15, yet the
// row asks for exactly 2.0. In doubles 1 + 3e-16 − 1 leaves about 2.2e-16, no more than rounding
// noise, so 0 is expected and "positive" refuses it. An overflow to −10^400.7 under "nonnegative"
// is ImpossibleMagnitude, because its sign alone rules it out.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveRelationForms,
    ::testing::Values(
        solved("near_values_merge", "any", two_forms(2.0, 2.0000000001), 2.0),
        fails("two_branches", "any", two_forms(2.0, -2.0), RelationSolveErrorKind::SeveralValues, {2.0, -2.0}),
        solved("nonnegative_keeps_positive_branch", "nonnegative", two_forms(2.0, -2.0), 2.0),
        fails("positive_rejects_every_branch", "positive", two_forms(-2.0, -2.0),
              RelationSolveErrorKind::ImpossibleValue, {-2.0, -2.0}),
        solved("tiny_imaginary_part_is_real", "any", identity([] { return ExprNode::complex(5, 1e-12); }), 5.0),
        fails("imaginary_part_too_large", "any", identity([] { return ExprNode::complex(5, 1e-8); }),
              RelationSolveErrorKind::NoRealValue),
        solved("newton_polishes", "any", two_forms(1.9999999, 1.9999999), 2.0),
        solved("lost_in_its_error_any", "any", identity([] { return sum(n(1), n(3e-16), n(-1)); }), 0.0),
        fails("lost_in_its_error_positive", "positive", identity([] { return sum(n(1), n(3e-16), n(-1)); }),
              RelationSolveErrorKind::ImpossibleValue, {0.0}),
        fails("overflow_positive", "any", identity([] { return pow(n(10), n(400.7)); }),
              RelationSolveErrorKind::OutOfRange, {}, 400.7),
        fails("overflow_negative_for_nonnegative", "nonnegative",
              identity([] { return product(n(-1), pow(n(10), n(400.7))); }),
              RelationSolveErrorKind::ImpossibleMagnitude, {}, 400.7, -1),
        fails("subnormal", "any", identity([] { return n(1e-310); }), RelationSolveErrorKind::OutOfRange, {}, -310),
        fails("underflow_to_zero_for_positive", "positive", identity([] { return pow(n(10), n(-400)); }),
              RelationSolveErrorKind::OutOfRange, {}, -400),
        fails("untrusted_overflow_of_log1p", "any", identity([] {
                  // The sum cancels to about 3.3e-17, which 1e20 scales to about 3300, so Exp
                  // overflows. Doubles near 1e-3 are about 2e-19 apart, and that spacing becomes
                  // about 20 in the exponent, so the size of the result is itself unknown and
                  // OutOfRange would claim too much.
                  return call(FnCode::Exp, product(n(1e20), sum(call(FnCode::Log1p, n(1e-3)), n(-0.0009995003330835))));
              }),
              RelationSolveErrorKind::NoDigitSurvives)),
    [](const auto& info) { return std::string(info.param.name); });

// The scale is zero here too, so a plain division would give 0/0, a NaN; the expected ratio is 0.
TEST(RelationResidual, AllZeroTermsGiveZero) {
    Relation r;
    r.residual_terms.push_back(n(0));
    r.residual_terms.push_back(product(n(0), sym("x")));
    auto rr = tal::relation_residual(r, {{"x", 3.0}});
    ASSERT_TRUE(rr.has_value());
    EXPECT_EQ(rr->r, 0.0);
    EXPECT_EQ(rr->t, 0.0);
}

TEST(RelationResidual, IsRelativeToTheLargerScale) {
    Relation r;
    r.residual_terms.push_back(n(3));
    r.residual_terms.push_back(n(-1));
    auto plain = tal::relation_residual(r, {});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->r, 0.5);  // |3 − 1| / (3 + 1)
    // The bounded term raises the scale from 4 to 8 without entering the sum: |3 − 1| / 8 = 0.25.
    // Adding the two scales would give 2/12 instead.
    r.residual_bounded.push_back(n(8));
    auto bounded = tal::relation_residual(r, {});
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->r, 0.25);
    r.residual_terms.push_back(sym("missing"));
    EXPECT_FALSE(tal::relation_residual(r, {}).has_value());
}

TEST(ResidualAt, SetsTheTargetAndNeedsRealTerms) {
    Relation r = speed_relation();
    // v is not among the known values; it is passed separately as 4, which gives 4 − 10/2 = −1.
    auto at = tal::residual_at(r.residual_terms, {{"d", 10.0}, {"t", 2.0}}, "v", 4.0);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->f, -1.0);
    EXPECT_GT(at->b, 0.0);
    std::vector<ExprNode> complex_terms;
    complex_terms.push_back(ExprNode::complex(1, 1));
    EXPECT_FALSE(tal::residual_at(complex_terms, {}, "v", 1.0).has_value());
}

// The expected sign is -1, 0 or 1, or nullopt where no real sign can be decided.
struct SignCase {
    const char* name;
    std::function<ExprNode()> node;
    std::optional<int> sign;
};

class ExpressionSign : public ::testing::TestWithParam<SignCase> {};

TEST_P(ExpressionSign, OfValuesTooLargeToEvaluate) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::expression_sign(c.node(), {}), c.sign);
}

// 10^400 is past the largest double, about 1.8e308, so these signs cannot be read off an evaluated
// double. In −10^400 + 5 the 5 is too small to matter; −10 to the 401 is negative and to the 400
// positive, by the exponent's parity, while 400.5 gives no real value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionSign,
    ::testing::Values(SignCase{"negative_huge_product", [] { return product(n(-2), pow(n(10), n(400))); }, -1},
                      SignCase{"dominated_sum", [] { return sum(product(n(-1), pow(n(10), n(400))), n(5)); }, -1},
                      SignCase{"exp", [] { return call(FnCode::Exp, n(5000)); }, 1},
                      SignCase{"odd_power_of_negative", [] { return pow(n(-10), n(401)); }, -1},
                      SignCase{"even_power_of_negative", [] { return pow(n(-10), n(400)); }, 1},
                      SignCase{"fractional_power_of_negative", [] { return pow(n(-10), n(400.5)); }, std::nullopt},
                      SignCase{"zero_base", [] { return pow(n(0), n(3)); }, 0},
                      SignCase{"empty_product", [] { return product(); }, 1},
                      SignCase{"missing_symbol", [] { return sym("x"); }, std::nullopt},
                      SignCase{"complex_value", [] { return ExprNode::complex(1, 1); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContainsLog1p, SearchesEveryChild) {
    // Log1p sits inside a sum in the exponent, so a search of the root or the base alone would
    // miss it.
    EXPECT_TRUE(tal::contains_log1p(pow(n(2), sum(n(1), call(FnCode::Log1p, sym("x"))))));
    EXPECT_FALSE(tal::contains_log1p(call(FnCode::Log, sym("x"))));
}

}  // namespace
