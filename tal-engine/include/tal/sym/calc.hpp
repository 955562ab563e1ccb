#pragma once
// sym/calc: walks over expressions: derivatives, numeric values, substitution, containment,
// expansion, coefficient lists in a variable and term-wise integration.
#include "tal/sym.hpp"
#include "tal/sym/poly.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tal::sym {

// ---- derivatives and numeric values ------------------------------------------------------------
ExprRef expr_diff(const ExprRef& e, std::string_view name);

enum class EvalFailure : uint8_t { DivisionByZero, NoValue, ComplexResult };
using NumericValue = std::variant<double, EvalFailure>;
using NumericLookup = std::function<std::optional<double>(std::string_view name)>;
NumericValue expr_numeric_value(const SymExpr& e, const NumericLookup& lookup);
// The value with no symbol values at all.
NumericValue expr_numeric_value(const SymExpr& e);

// ---- substitution, containment, expansion ------------------------------------------------------
struct SubstitutionPair {
    std::string name;
    ExprRef value;
};
ExprRef expr_subs(const ExprRef& e, const std::vector<SubstitutionPair>& pairs);
bool expr_has(const SymExpr& e, const SymExpr& target);
ExprRef expr_expand(const ExprRef& e);
ExprRef expand_product(const ExprRef& a, const ExprRef& b);

// ---- coefficient lists in a variable -----------------------------------------------------------
using ExprCoeffs = std::vector<ExprRef>;
// Lowest degree first; nothing when the expression is not a polynomial in the variable.
std::optional<ExprCoeffs> expr_poly_coeffs(const ExprRef& e, std::string_view x);
ExprCoeffs coeff_list_mul(const ExprCoeffs& a, const ExprCoeffs& b);
enum class PolyFailure : uint8_t { NotPolynomial, NotRational };
std::variant<PolyRef, PolyFailure> expr_to_poly(const ExprRef& e, std::string_view x);
// Whole powers read as polynomials, and polynomial powers, stop at this exponent.
inline constexpr int64_t max_poly_power = 512;

// ---- integration -------------------------------------------------------------------------------
ExprRef integrate_poly_coeffs(const ExprCoeffs& coeffs, std::string_view var);
// Unsupported "integrate of a non-polynomial" beyond polynomials and multiples of sin, cos and exp
// of a linear argument.
PyResult<ExprRef> integrate_expr(const ExprRef& e, std::string_view var);

}  // namespace tal::sym
