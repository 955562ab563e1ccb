#pragma once
// sym: the canonical symbolic expressions. Every sum, product, power and function application is
// built through expr_add, expr_mul, expr_pow and apply_function, so equal collections of terms
// come out with one structure and structural equality is meaningful. Nothing here fails:
// undefined results are the nodes ComplexInfinity and NaN. Arguments are taken over.
#include "tal/sym/node.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tal::sym {

// ---- nodes, built directly (no canonical rules) ------------------------------------------------
ExprRef make_int(int64_t n);
ExprRef make_ratio(int64_t numerator, uint64_t denominator);
ExprRef make_leaf(SymKind kind);  // Pi, E, ComplexInfinity, NaN
ExprRef make_symbol(std::string name);
ExprRef make_add_node(std::vector<ExprRef> terms);
ExprRef make_mul_node(std::vector<ExprRef> factors);
ExprRef make_pow_node(ExprRef base, ExprRef exponent);
ExprRef make_func_node(SymFunction code, ExprRef argument);

inline bool is_kind(const SymExpr& e, SymKind k) { return e.kind == k; }
bool is_number(const SymExpr& e, int64_t n);
inline bool is_zero(const SymExpr& e) { return e.kind == SymKind::Number && e.number.is_zero(); }
std::string_view function_name(SymFunction code);

// ---- order and coefficients --------------------------------------------------------------------
// The total order of terms and factors: -1, 0 or 1.
int compare_exprs(const SymExpr& a, const SymExpr& b);
struct ExprLess {
    bool operator()(const ExprRef& a, const ExprRef& b) const { return compare_exprs(*a, *b) < 0; }
};
// (numeric coefficient, rest): a product's coefficient is its first factor.
std::pair<Rational, ExprRef> split_coefficient(const ExprRef& x);

// ---- canonical constructors --------------------------------------------------------------------
ExprRef expr_add(std::vector<ExprRef> items);
ExprRef expr_add2(ExprRef a, ExprRef b);
ExprRef expr_sub2(ExprRef a, ExprRef b);
ExprRef scale_expr(Rational c, ExprRef x);
ExprRef expr_mul(std::vector<ExprRef> items);
ExprRef expr_mul2(ExprRef a, ExprRef b);
ExprRef expr_pow(ExprRef base, ExprRef exponent);
ExprRef poly_as_expr(const Poly& p);

// ---- exact powers of rationals -----------------------------------------------------------------
enum class ExactPower : uint8_t { Value, NoExactForm, TooLarge };
struct ExactPowerResult {
    ExactPower outcome = ExactPower::NoExactForm;
    ExprRef value;
};
// TooLarge: the exact value would hold more bits than the runtime allows an integer; the caller
// keeps the power unevaluated (or refuses it, where an error can be given).
ExactPowerResult exact_rational_power(const Rational& base, const Rational& exponent);
// n = a^q * c, trial divisors below 100000 and a final q-th root test.
std::pair<BigInt, BigInt> split_perfect_power(const BigInt& n, unsigned long q);

// ---- elementary functions and small operations -------------------------------------------------
ExprRef apply_function(SymFunction code, ExprRef x);
std::optional<ExprRef> sin_pi_multiple(const Rational& q);
std::optional<ExprRef> pull_negation(const ExprRef& x);
bool looks_negative(const ExprRef& x);
ExprRef expr_neg(ExprRef x);
ExprRef expr_div(ExprRef a, ExprRef b);
ExprRef expr_sqrt(ExprRef x);
bool expr_is_one(const SymExpr& x);
Rational number_abs(const Rational& r);
void expr_free_symbols(const SymExpr& x, std::vector<std::string>& names);
bool expr_is_constant(const SymExpr& x);
bool expr_contains_symbol(const SymExpr& x, std::string_view name);
// True when zoo or nan occurs anywhere in the expression.
bool expr_has_undefined(const SymExpr& x);

// ---- text --------------------------------------------------------------------------------------
std::string expr_to_string(const SymExpr& e);
Rational term_degree(const SymExpr& term);

}  // namespace tal::sym
