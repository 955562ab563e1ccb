// Polynomials in one generator: arithmetic, division, calculus and square-free decomposition.
#include "sym_test_util.hpp"

#include "tal/sym/poly.hpp"

namespace tal::sym::test {
namespace {

// Coefficients are listed from the constant term upward, so {1, 0, 3} is 3*x**2 + 1.
Coeffs cs(std::initializer_list<int64_t> values) {
    Coeffs c;
    for (int64_t v : values) c.push_back(tal::rational_from_ints(v, 1));
    return c;
}
PolyRef P(std::initializer_list<int64_t> values) { return poly_from_coeffs(cs(values), "x"); }
std::string ptext(const PolyRef& p) { return text(poly_as_expr(*p)); }

TEST(SymPoly, Basics) {
    EXPECT_EQ(text(poly_as_expr(*P({1, 0, 3}))), "3*x**2 + 1");
    // poly_all_coeffs lists the highest degree first, the reverse of the stored order, and gives a
    // single 0 for the zero polynomial, whose stored list is empty.
    Coeffs all = poly_all_coeffs(*P({1, 0, 3}));
    EXPECT_TRUE(all == cs({3, 0, 1}));
    EXPECT_TRUE(poly_all_coeffs(*P({})) == cs({0}));
    // Zeros at the high end are dropped, so an empty list is the one form of zero that the checks
    // below compare with.
    EXPECT_TRUE(P({0, 0})->coefficients.empty());
    EXPECT_TRUE(poly_add(*P({1, 1}), cs({-1, -1}))->coefficients.empty());
    EXPECT_EQ(ptext(poly_mul(*P({1, 1}), cs({-1, 1}))), "x**2 - 1");
    EXPECT_EQ(ptext(poly_pow(*P({}), 0)), "1");
    EXPECT_EQ(ptext(poly_pow(*P({1, 1}), 3)), "x**3 + 3*x**2 + 3*x + 1");
    EXPECT_TRUE(poly_diff(*P({5}))->coefficients.empty());
    EXPECT_TRUE(poly_integrate(*P({}))->coefficients.empty());
    // 1 + 3*x**2 integrates to x + x**3, with 0 as the constant of integration.
    EXPECT_TRUE(poly_integrate(*P({1, 0, 3}))->coefficients == cs({0, 1, 0, 1}));
    EXPECT_EQ(ptext(poly_monic(*P({4, 2}))), "x + 2");
    EXPECT_TRUE(poly_monic(*P({}))->coefficients.empty());
    EXPECT_EQ(ptext(poly_neg(*P({1, -2}))), "2*x - 1");
}

TEST(SymPoly, DivmodAndGcd) {
    // x/2 times 2*x gives x**2 and leaves 1, so the quotient needs rational coefficients.
    auto [q, r] = poly_divmod(*P({1, 0, 1}), cs({0, 2}));
    EXPECT_EQ(ptext(q), "x/2");
    EXPECT_EQ(ptext(r), "1");
    // A dividend of lower degree than the divisor comes back whole as the remainder.
    auto [q0, r0] = poly_divmod(*P({1}), cs({0, 1}));
    EXPECT_TRUE(q0->coefficients.empty());
    EXPECT_EQ(ptext(r0), "1");
    // The result is made monic: 2*x + 2 shares x + 1 with x**2 - 1, and a gcd with zero is the
    // other operand divided by its leading coefficient.
    EXPECT_EQ(ptext(poly_gcd(*P({-1, 0, 1}), *P({2, 2}))), "x + 1");
    EXPECT_EQ(ptext(poly_gcd(*P({4, 2}), *P({}))), "x + 2");
    EXPECT_TRUE(poly_gcd(*P({}), *P({}))->coefficients.empty());
}

// The coefficient times each factor raised to its multiplicity rebuilds the input: 2*(x + 1)**2 is
// 2*x**2 + 4*x + 2.
struct SqfCase {
    const char* name;
    std::vector<int64_t> coeffs;
    int64_t coefficient;
    std::vector<std::pair<std::string, uint32_t>> factors;
};
class SqfList : public ::testing::TestWithParam<SqfCase> {};
TEST_P(SqfList, Factors) {
    const SqfCase& c = GetParam();
    Coeffs coeffs;
    for (int64_t v : c.coeffs) coeffs.push_back(tal::rational_from_ints(v, 1));
    // The fixture has the same name as the library's result type, so the type is written with its
    // full qualification.
    tal::sym::SqfList r = poly_sqf_list(*poly_from_coeffs(coeffs, "x"));
    EXPECT_TRUE(r.coefficient == tal::rational_from_ints(c.coefficient, 1));
    std::vector<std::pair<std::string, uint32_t>> got;
    for (const auto& [f, m] : r.factors) got.emplace_back(ptext(f), m);
    // Vectors compare in order, so factors must come by rising multiplicity.
    EXPECT_EQ(got, c.factors);
}
INSTANTIATE_TEST_SUITE_P(Yun, SqfList,
                         ::testing::Values(SqfCase{"square", {2, 4, 2}, 2, {{"x + 1", 2}}},
                                           SqfCase{"x_squared", {0, 0, 1}, 1, {{"x", 2}}},
                                           SqfCase{"cubic", {0, -1, 0, 1}, 1, {{"x**3 - x", 1}}},
                                           SqfCase{"minus_square", {0, 0, -1}, -1, {{"x", 2}}},
                                           SqfCase{"constant", {5}, 5, {}}, SqfCase{"zero", {}, 0, {}},
                                           // (x - 1)(x + 2)^3: multiplicity 2 has no factor and is skipped.
                                           SqfCase{"skips", {-8, -4, 6, 5, 1}, 1, {{"x - 1", 1}, {"x + 2", 3}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SymPoly, SqfPart) {
    // Multiplicities and the leading coefficient both go: 2*(x + 1)**2 becomes x + 1, and a
    // nonzero constant becomes 1.
    EXPECT_EQ(ptext(poly_sqf_part(*P({2, 4, 2}))), "x + 1");
    EXPECT_EQ(ptext(poly_sqf_part(*P({7}))), "1");
    EXPECT_TRUE(poly_sqf_part(*P({}))->coefficients.empty());
}

}  // namespace
}  // namespace tal::sym::test
