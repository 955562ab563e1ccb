#pragma once
// pysym: symbolic expressions and polynomials as runtime values. Conversions between values and
// expressions, the arithmetic operators on symbolic operands, the sympy.<name>(...) functions and
// the methods of the Expr and Poly kinds.
#include "tal/py/methods.hpp"
#include "tal/py/symbolic.hpp"
#include "tal/sym/poly.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tal::sym {

// The error texts of the symbolic values, functions and methods; {} is the inserted part.
namespace msg {
inline constexpr std::string_view cannot_use = "cannot use {} as an expression";
inline constexpr std::string_view variable_expected = "a variable is expected";
inline constexpr std::string_view unknown_function = "sympy.{}";
inline constexpr std::string_view missing_argument = "sympy.{}() missing an argument";
inline constexpr std::string_view sign_of_value = "sign() of this value";
inline constexpr std::string_view sign = "sign";
inline constexpr std::string_view diff_needs_variable = "diff() needs a variable";
inline constexpr std::string_view order_limit = "an order of differentiation beyond {}";
inline constexpr std::string_view poly_without_generator = "Poly without a generator";
inline constexpr std::string_view polynomial_error = "PolynomialError";
inline constexpr std::string_view subs_missing = ".{}() missing an argument";
inline constexpr std::string_view subs_arguments = "subs() arguments";
inline constexpr std::string_view integrate_without_variable = "integrate without a variable";
inline constexpr std::string_view eval_needs_point = "eval() needs a point";
inline constexpr std::string_view expression_method = "expression method .{}";
inline constexpr std::string_view polynomial_method = "polynomial method .{}";
inline constexpr std::string_view irrational_method = "method .{} of a polynomial with irrational coefficients";
}  // namespace msg

using py::PyValue;
using py::ValueResult;

// The type name of a value in messages: "int", "str", "Expr" ...
std::string_view type_name_of(const PyValue& v);

// A number (finite float by its exact value) or an Expr as an expression; nothing otherwise.
std::optional<ExprRef> to_rational(const PyValue& v);
// to_rational, and a Poly as its expression; Type "cannot use {} as an expression" otherwise.
PyResult<ExprRef> value_to_expr(const PyValue& v);
PyValue poly_value(PolyRef p);
// Puts the algebra into the runtime's hooks (printing, operators, methods of symbolic values); once.
void install_symbolic_algebra();
// The value of an expression. Every symbolic value is made here or by poly_value, which first put
// the algebra into the runtime's hooks (once), so no symbolic value exists without them.
PyValue expr_value(ExprRef e);
std::optional<PolyRef> value_to_poly(const PyValue& v, std::string_view generator);
// The expression of a polynomial, its symbolic coefficients included when it has them.
ExprRef poly_value_expr(const Poly& p);

// Nothing unless an operand is an Expr or a Poly; op is "+", "-", "*", "/" or "**".
std::optional<ValueResult> symbolic_operator(const PyValue& left, const PyValue& right, std::string_view op);

// A str's text or the name of an Expr that is one symbol; Type "a variable is expected" otherwise.
PyResult<std::string> variable_name(const PyValue& v);

ValueResult sympy_call(std::string_view name, std::span<const PyValue> args);
ValueResult expr_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);
ValueResult poly_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);

// The most derivatives one call takes when they neither vanish nor repeat.
inline constexpr uint64_t max_diff_order = 10000;

}  // namespace tal::sym
