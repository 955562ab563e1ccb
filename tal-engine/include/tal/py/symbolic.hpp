#pragma once
// py/symbolic: the payloads of the Expr and Poly kinds, what the runtime itself does with them
// (structural equality, numeric value, exact conversion), and the entry points through which it
// reaches the symbolic algebra for printing and operators. The algebra fills those entry points
// once, before it builds any expression; while one is empty the runtime answers as documented
// beside it.
#include "tal/py/rational.hpp"
#include "tal/sym/node.hpp"
#include "tal/py/value.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal::py {

using sym::expr_equal;
using sym::ExprList;
using sym::ExprRef;
using sym::Poly;
using sym::poly_equal;
using sym::SymExpr;
using sym::SymFunction;
using sym::SymKind;

inline ExprRef expr_number(Rational value) { return sym::make_number(std::move(value)); }
PyValue expr_value(ExprRef expr);

enum class ExprFailure : uint8_t { NoValue = 0, Domain = 1 };
struct ExprFloat {
    std::optional<double> value;
    ExprFailure failure = ExprFailure::NoValue;  // when there is no value
};
using SymbolLookup = std::function<std::optional<double>(std::string_view name)>;
// The numeric value of an expression; always finite when given.
ExprFloat expr_to_float(const SymExpr& e, const SymbolLookup& lookup);

// Either a result, or nothing when the hook does not apply to the operands.
using HookResult = std::optional<ValueResult>;

struct SymbolicHooks {
    std::string (*expr_to_string)(const SymExpr&) = nullptr;
    // poly_as_expr: the sum of each coefficient times the generator's power.
    ExprRef (*poly_as_expr)(const Poly&) = nullptr;
    HookResult (*symbolic_operator)(const PyValue&, const PyValue&, std::string_view op) = nullptr;
    ExprRef (*expr_neg)(const SymExpr&) = nullptr;
    Ref<Poly> (*poly_neg)(const Poly&) = nullptr;
};

// Filled by the symbolic algebra when it makes its first value; empty until then.
SymbolicHooks& symbolic_hooks();

// The symbolic operator of two operands: nothing unless one operand is an Expr or a Poly.
HookResult symbolic_operator(const PyValue& a, const PyValue& b, std::string_view op);

}  // namespace tal::py
