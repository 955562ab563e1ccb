// Values of the symbolic layer's results against the frozen table of python3-sympy (see
// data/gen_sym_sympy.py): the same expressions read, differentiated, expanded and integrated, then
// evaluated at one point. Texts are not compared: the two print some sums in different orders.
#include "tal/sym/calc.hpp"
#include "tal/symparse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace tal::sym::test {
namespace {

std::optional<double> at_point(std::string_view name) {
    if (name == "x") return 0.7;
    if (name == "y") return 1.3;
    if (name == "z") return -0.4;
    if (name == "t") return 2.1;
    return std::nullopt;
}

double value_at(const ExprRef& e, const NumericLookup& lookup) {
    // The failed expectation lets the test go on; the NAN returned then fails the row's
    // EXPECT_NEAR too, since no comparison with NaN holds.
    NumericValue v = expr_numeric_value(*e, lookup);
    EXPECT_TRUE(std::holds_alternative<double>(v)) << expr_to_string(*e);
    return std::holds_alternative<double>(v) ? std::get<double>(v) : NAN;
}

double operation_value(const ExprRef& e, const std::string& op) {
    if (op == "value") return value_at(e, at_point);
    if (op == "diff_x") return value_at(expr_diff(e, "x"), at_point);
    if (op == "diff_y") return value_at(expr_diff(e, "y"), at_point);
    if (op == "expand") return value_at(expr_expand(e), at_point);
    // An operation not named above is taken as the integral over x from 0 to 0.7. Antiderivatives
    // may differ by a constant, which cancels in the difference of the two values.
    PyResult<ExprRef> f = integrate_expr(e, "x");
    EXPECT_TRUE(f.has_value()) << expr_to_string(*e);
    if (!f.has_value()) return NAN;
    // Just x moves to the lower limit; y, z and t keep their values from at_point.
    auto at_zero = [](std::string_view name) { return name == "x" ? std::optional<double>(0.0) : at_point(name); };
    return value_at(f.value(), at_point) - value_at(f.value(), at_zero);
}

TEST(SymAgainstSympy, FrozenValues) {
    std::ifstream in(TAL_TEST_DATA "/sym_sympy.txt");
    ASSERT_TRUE(in) << "missing " TAL_TEST_DATA "/sym_sympy.txt";
    std::string line;
    size_t rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string text, op, hex;
        // A row is text, operation and number, parted by tabs. An empty line fails here and ends
        // the test.
        ASSERT_TRUE(std::getline(fields, text, '\t') && std::getline(fields, op, '\t') && std::getline(fields, hex));
        double expected = std::strtod(hex.c_str(), nullptr);
        ParseResult parsed = parse_expression(text);
        ASSERT_TRUE(parsed.expr) << text << ": " << parsed.message;
        double got = operation_value(parsed.expr, op);
        // The tolerance is absolute for small values and relative for large ones: 1e-9 at 0.01,
        // 2e-6 at 2000.
        EXPECT_NEAR(got, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << text << " " << op;
        ++rows;
    }
    // Without this an empty table would pass.
    EXPECT_GT(rows, 0u);
}

}  // namespace
}  // namespace tal::sym::test
