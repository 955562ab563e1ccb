// Canonical sums: flattened, numbers added, like terms merged, terms in the total order.
#include "tal/sym.hpp"

#include <algorithm>
#include <map>

namespace tal::sym {

// Flattens, settles NaN and infinity, then collects a coefficient per distinct term. For x + 2 +
// 3*x - 2 the numbers cancel to 0, x collects 1 + 3 = 4, and the single term 4*x is returned
// without a sum node.
ExprRef expr_add(std::vector<ExprRef> items) {
    std::vector<ExprRef> flat;
    flat.reserve(items.size());
    for (ExprRef& item : items) {
        if (item->kind == SymKind::Add) {
            // One level is enough as long as sums are built here, because a canonical sum holds no
            // sum among its terms.
            for (const ExprRef& term : item->list->items) flat.push_back(term);
        } else {
            flat.push_back(std::move(item));
        }
    }
    size_t infinities = 0;
    for (const ExprRef& item : flat) {
        if (item->kind == SymKind::NaN) return make_leaf(SymKind::NaN);
        if (item->kind == SymKind::ComplexInfinity) ++infinities;
    }
    // NaN wins over everything, one complex infinity absorbs all other terms, and two have no
    // defined sum.
    if (infinities >= 2) return make_leaf(SymKind::NaN);
    if (infinities == 1) return make_leaf(SymKind::ComplexInfinity);

    Rational numeric;
    std::map<ExprRef, Rational, ExprLess> like_terms;
    for (ExprRef& item : flat) {
        if (item->kind == SymKind::Number) {
            numeric = rational_add(numeric, item->number);
            continue;
        }
        auto [c, rest] = split_coefficient(item);
        auto at = like_terms.find(rest);
        if (at != like_terms.end()) at->second = rational_add(at->second, c);
        else like_terms.emplace(std::move(rest), std::move(c));
    }
    std::vector<ExprRef> terms;
    if (!numeric.is_zero()) terms.push_back(make_number(std::move(numeric)));
    for (auto& [rest, c] : like_terms) {
        // Terms that cancel, as in x - x, must vanish here; if none are left the sum is 0.
        if (c.is_zero()) continue;
        terms.push_back(scale_expr(c, rest));
    }
    if (terms.empty()) return make_int(0);
    if (terms.size() == 1) return std::move(terms.front());
    // The map ordered the terms without their coefficients, and scaling may change their place, so
    // they are sorted again.
    std::stable_sort(terms.begin(), terms.end(), ExprLess());
    return make_add_node(std::move(terms));
}

// Multiplies by a number without the general product code where it can. Outside a sum, x should
// carry no coefficient of its own, since c is simply put in front of its factors.
ExprRef scale_expr(Rational c, ExprRef x) {
    if (c.is_zero()) return make_int(0);
    if (expr_is_one(*x)) return make_number(std::move(c));
    if (c == rational_from_ints(1, 1)) return x;
    if (x->kind == SymKind::Add) {
        std::vector<ExprRef> products;
        // Terms of a sum may have their own coefficients, so each goes through expr_mul: 2 times
        // 3*x + y becomes 6*x + 2*y.
        for (const ExprRef& term : x->list->items) products.push_back(expr_mul({make_number(c), term}));
        return expr_add(std::move(products));
    }
    std::vector<ExprRef> factors{make_number(std::move(c))};
    if (x->kind == SymKind::Mul) {
        for (const ExprRef& f : x->list->items) factors.push_back(f);
    } else {
        factors.push_back(std::move(x));
    }
    return make_mul_node(std::move(factors));
}

ExprRef expr_add2(ExprRef a, ExprRef b) { return expr_add({std::move(a), std::move(b)}); }
ExprRef expr_sub2(ExprRef a, ExprRef b) { return expr_add({std::move(a), expr_neg(std::move(b))}); }

}  // namespace tal::sym
