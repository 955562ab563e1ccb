#pragma once
// py/symbolic: the entry points through which the runtime reaches the symbolic algebra. The
// algebra fills them once, before any Expr or Poly value exists; while a slot is empty the
// runtime behaves as if no symbolic operand could occur.
#include "tal/py/value.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tal::py {

struct SymExpr;
struct Poly;

// Either a result, or nothing when the hook does not apply to the operands.
using HookResult = std::optional<ValueResult>;

struct SymbolicHooks {
    std::string (*expr_to_string)(const SymExpr&) = nullptr;
    std::string (*poly_repr)(const Poly&) = nullptr;           // the whole "Poly(..., domain='QQ')"
    bool (*expr_is_zero)(const SymExpr&) = nullptr;
    bool (*poly_is_empty)(const Poly&) = nullptr;
    bool (*expr_equal)(const SymExpr&, const SymExpr&) = nullptr;
    bool (*poly_equal)(const Poly&, const Poly&) = nullptr;
    // A number or an Expr as an Expr value (the exact conversion); nothing for other kinds.
    std::optional<PyValue> (*to_exact_expr)(const PyValue&) = nullptr;
    // The value of an expression without free symbols; Type "Cannot convert expression to float".
    PyResult<double> (*expr_to_float)(const SymExpr&) = nullptr;
    HookResult (*symbolic_operator)(const PyValue&, const PyValue&, std::string_view op) = nullptr;
    ValueResult (*expr_neg)(const SymExpr&) = nullptr;
    ValueResult (*poly_neg)(const Poly&) = nullptr;
};

SymbolicHooks& symbolic_hooks();

// The symbolic operator of two operands: nothing unless one operand is an Expr or a Poly.
HookResult symbolic_operator(const PyValue& a, const PyValue& b, std::string_view op);

}  // namespace tal::py
