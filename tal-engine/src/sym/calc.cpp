// Substitution, containment, expansion and coefficient lists of expressions in one variable.
#include "tal/sym/calc.hpp"

namespace tal::sym {

namespace {

// Applies part to each direct child and builds the node again with the canonical constructors, so
// simplifications that a changed child makes possible take place. Leaves come back unchanged.
ExprRef rebuild(const ExprRef& e, const std::function<ExprRef(const ExprRef&)>& part) {
    switch (e->kind) {
    case SymKind::Add:
    case SymKind::Mul: {
        std::vector<ExprRef> items;
        for (const ExprRef& item : e->list->items) items.push_back(part(item));
        return e->kind == SymKind::Add ? expr_add(std::move(items)) : expr_mul(std::move(items));
    }
    case SymKind::Pow: return expr_pow(part(e->base), part(e->exponent));
    case SymKind::Func: return apply_function(e->function, part(e->argument));
    default: return e;
    }
}

bool whole_in_range(const SymExpr& x, int64_t lo, int64_t hi) {
    if (x.kind != SymKind::Number || !x.number.is_whole()) return false;
    return x.number.numerator() >= static_cast<long>(lo) && x.number.numerator() <= static_cast<long>(hi);
}

}  // namespace

// All pairs apply at once: a replacement is not searched again, so x to y together with y to x
// swaps the two. If a name occurs twice, the first pair wins.
ExprRef expr_subs(const ExprRef& e, const std::vector<SubstitutionPair>& pairs) {
    if (e->kind == SymKind::Symbol) {
        for (const SubstitutionPair& p : pairs)
            if (p.name == e->name) return p.value;
        return e;
    }
    return rebuild(e, [&pairs](const ExprRef& part) { return expr_subs(part, pairs); });
}

// Matches whole subtrees only. In x + y + z the target y is found, but x + y is not, because it is
// no node of the flat sum.
bool expr_has(const SymExpr& e, const SymExpr& target) {
    if (expr_equal(e, target)) return true;
    switch (e.kind) {
    case SymKind::Pow: return expr_has(*e.base, target) || expr_has(*e.exponent, target);
    case SymKind::Func: return expr_has(*e.argument, target);
    case SymKind::Add:
    case SymKind::Mul:
        for (const ExprRef& item : e.list->items)
            if (expr_has(*item, target)) return true;
        return false;
    default: return false;
    }
}

// Multiplies every term of a by every term of b, a non-sum counting as one term. (x + 1)*(x + 2)
// yields x**2, 2*x, x and 2, which expr_add merges to x**2 + 3*x + 2.
ExprRef expand_product(const ExprRef& a, const ExprRef& b) {
    auto terms = [](const ExprRef& e) {
        if (e->kind == SymKind::Add) return e->list->items;
        return std::vector<ExprRef>{e};
    };
    std::vector<ExprRef> products;
    for (const ExprRef& s : terms(a))
        for (const ExprRef& t : terms(b)) products.push_back(expr_mul2(s, t));
    return expr_add(std::move(products));
}

ExprRef expr_expand(const ExprRef& e) {
    switch (e->kind) {
    case SymKind::Add: {
        std::vector<ExprRef> terms;
        for (const ExprRef& t : e->list->items) terms.push_back(expr_expand(t));
        return expr_add(std::move(terms));
    }
    case SymKind::Mul: {
        ExprRef result = make_int(1);
        for (const ExprRef& f : e->list->items) result = expand_product(result, expr_expand(f));
        return result;
    }
    case SymKind::Pow: {
        ExprRef base = expr_expand(e->base);
        // Only sums to a whole power from 1 to 64 are multiplied out; other powers keep their
        // exponent over the expanded base. The bound limits the work and makes get_si exact.
        if (base->kind == SymKind::Add && whole_in_range(*e->exponent, 1, 64)) {
            ExprRef result = make_int(1);
            for (long i = 0; i < e->exponent->number.numerator().get_si(); ++i) result = expand_product(result, base);
            return result;
        }
        return expr_pow(std::move(base), e->exponent);
    }
    case SymKind::Func: return apply_function(e->function, expr_expand(e->argument));
    default: return e;
    }
}

// Convolution of coefficient lists, lowest power first: 1, 1 times 2, 1 gives 2, 3, 1. Both lists
// must be nonempty for the size to be right.
ExprCoeffs coeff_list_mul(const ExprCoeffs& a, const ExprCoeffs& b) {
    ExprCoeffs r(a.size() + b.size() - 1);
    for (ExprRef& entry : r) entry = make_int(0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) r[i + j] = expr_add2(r[i + j], expr_mul2(a[i], b[j]));
    return r;
}

// Entry i of the result is the coefficient of x**i. A part free of x is one constant entry
// whatever its form, even sin(y), while x inside a function gives nullopt. Cancelled top entries
// stay: x*(x + 1) - x**2 gives 0, 1, 0.
std::optional<ExprCoeffs> expr_poly_coeffs(const ExprRef& e, std::string_view x) {
    if (!expr_contains_symbol(*e, x)) return ExprCoeffs{e};
    switch (e->kind) {
    case SymKind::Symbol: return ExprCoeffs{make_int(0), make_int(1)};
    case SymKind::Add: {
        ExprCoeffs sum{make_int(0)};
        for (const ExprRef& t : e->list->items) {
            auto c = expr_poly_coeffs(t, x);
            if (!c) return std::nullopt;
            if (c->size() > sum.size()) sum.resize(c->size());
            for (size_t i = 0; i < sum.size(); ++i) {
                // resize leaves the new entries null, so they count as 0 here.
                ExprRef left = sum[i] ? sum[i] : make_int(0);
                ExprRef right = i < c->size() ? (*c)[i] : make_int(0);
                sum[i] = expr_add2(std::move(left), std::move(right));
            }
        }
        return sum;
    }
    case SymKind::Mul: {
        ExprCoeffs product{make_int(1)};
        for (const ExprRef& f : e->list->items) {
            auto c = expr_poly_coeffs(f, x);
            if (!c) return std::nullopt;
            product = coeff_list_mul(product, *c);
        }
        return product;
    }
    case SymKind::Pow: {
        // Also turns away x in the exponent, as such an exponent is not a whole number. A power of
        // 0 leaves the product at 1.
        if (!whole_in_range(*e->exponent, 0, max_poly_power)) return std::nullopt;
        auto c = expr_poly_coeffs(e->base, x);
        if (!c) return std::nullopt;
        ExprCoeffs product{make_int(1)};
        long n = e->exponent->number.numerator().get_si();
        for (long i = 0; i < n; ++i) product = coeff_list_mul(product, *c);
        return product;
    }
    default: return std::nullopt;
    }
}

// NotPolynomial means that no coefficient list exists, as for sin(x); NotRational means that one
// exists but an entry is not a plain number, as for x*y, whose list in x is 0, y.
std::variant<PolyRef, PolyFailure> expr_to_poly(const ExprRef& e, std::string_view x) {
    auto c = expr_poly_coeffs(e, x);
    if (!c) return PolyFailure::NotPolynomial;
    Coeffs coeffs;
    for (const ExprRef& entry : *c) {
        if (entry->kind != SymKind::Number) return PolyFailure::NotRational;
        coeffs.push_back(entry->number);
    }
    return poly_from_coeffs(std::move(coeffs), std::string(x));
}

}  // namespace tal::sym
