#pragma once
// pysym: symbolic expressions and polynomials as runtime values. Conversions between values and
// expressions, the arithmetic operators on symbolic operands, the sympy.<name>(...) functions and
// the methods of the Expr and Poly kinds.
#include "tal/py/methods.hpp"
#include "tal/py/symbolic.hpp"
#include "tal/sympoly.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tal::sym {

using py::PyValue;
using py::ValueResult;

// The type name of a value in messages: "int", "str", "Expr" ...
std::string_view type_name_of(const PyValue& v);

// A number (finite float by its exact value) or an Expr as an expression; nothing otherwise.
std::optional<ExprRef> to_rational(const PyValue& v);
// to_rational, and a Poly as its expression; Type "cannot use {} as an expression" otherwise.
PyResult<ExprRef> value_to_expr(const PyValue& v);
PyValue poly_value(PolyRef p);
using py::expr_value;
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
