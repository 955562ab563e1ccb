// Building and comparing the nodes of expressions.
#include "tal/sym/node.hpp"

namespace tal::sym {

// Creates number nodes and tests expressions and polynomials for equality by structure, not by
// mathematical value. expr_equal works down through the parts, and shared nodes or lists end the
// descent early.
ExprRef make_number(Rational value) {
    auto* node = new SymExpr();
    node->kind = SymKind::Number;
    node->number = std::move(value);
    return ExprRef::adopt(node);
}

namespace {

bool parts_equal(const ExprRef& a, const ExprRef& b) { return a.get() == b.get() || expr_equal(*a, *b); }

bool lists_equal(const Ref<ExprList>& a, const Ref<ExprList>& b) {
    if (a.get() == b.get()) return true;
    // Reached only when the pointers differ, so a null list here faces a real one and the two are
    // unequal.
    if (!a || !b || a->items.size() != b->items.size()) return false;
    for (size_t i = 0; i < a->items.size(); ++i)
        if (!parts_equal(a->items[i], b->items[i])) return false;
    return true;
}

}  // namespace

bool expr_equal(const SymExpr& a, const SymExpr& b) {
    if (&a == &b) return true;
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case SymKind::Number: return a.number == b.number;
    case SymKind::Symbol: return a.name == b.name;
    case SymKind::Add:
    case SymKind::Mul: return lists_equal(a.list, b.list);
    case SymKind::Pow: return parts_equal(a.base, b.base) && parts_equal(a.exponent, b.exponent);
    // The function is compared first, which spares the walk through the arguments when it differs.
    case SymKind::Func: return a.function == b.function && parts_equal(a.argument, b.argument);
    default: return true;  // Pi, E, ComplexInfinity, NaN
    }
}

bool poly_equal(const Poly& a, const Poly& b) {
    if (a.generator != b.generator || a.coefficients != b.coefficients) return false;
    // If just one side has symbolic coefficients, lists_equal reports a difference.
    if (!a.symbolic_coeffs && !b.symbolic_coeffs) return true;
    return lists_equal(a.symbolic_coeffs, b.symbolic_coeffs);
}

}  // namespace tal::sym
