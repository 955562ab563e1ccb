// Canonical products and powers: bases merged by adding exponents, undefined and zero products
// decided first, a coefficient distributed over a single sum; powers by their fixed rules.
#include "tal/sym.hpp"

#include <algorithm>
#include <map>

namespace tal::sym {

// Brings products and powers into one canonical form. expr_mul flattens its factors, decides
// undefined and zero products, gathers exponents by base and lets expr_pow rebuild each power,
// whose numeric parts flow back into the coefficient. expr_pow in turn calls expr_mul to combine
// exponents and to raise a product factor by factor, so the two recurse into each other. A numeric
// coefficient other than 1 comes first in the finished product, where split_coefficient expects
// it.
ExprRef expr_mul(std::vector<ExprRef> items) {
    std::vector<ExprRef> flat;
    flat.reserve(items.size());
    for (ExprRef& item : items) {
        if (item->kind == SymKind::Mul) {
            // Opening one level is enough for products made here, since their factors are never
            // products themselves.
            for (const ExprRef& f : item->list->items) flat.push_back(f);
        } else {
            flat.push_back(std::move(item));
        }
    }
    // The scan has to see all factors before choosing: a later NaN overrides everything, and zero
    // times ComplexInfinity is NaN, not 0.
    bool zero = false, infinity = false;
    for (const ExprRef& item : flat) {
        if (item->kind == SymKind::NaN) return make_leaf(SymKind::NaN);
        if (is_zero(*item)) zero = true;
        if (item->kind == SymKind::ComplexInfinity) infinity = true;
    }
    if (infinity) return make_leaf(zero ? SymKind::NaN : SymKind::ComplexInfinity);
    if (zero) return make_int(0);

    Rational coefficient = rational_from_ints(1, 1);
    // Equal bases share an entry that collects exponents: x * x^2 stores 1 and 2 under x and
    // becomes x^3.
    std::map<ExprRef, std::vector<ExprRef>, ExprLess> bases;
    for (ExprRef& item : flat) {
        if (item->kind == SymKind::Number) {
            coefficient = rational_mul(coefficient, item->number);
        } else if (item->kind == SymKind::Func && item->function == SymFunction::Exp) {
            // Filed under E, so exp(x)*exp(y) merges into exp(x + y), and a bare E joins in with
            // exponent 1.
            bases[make_leaf(SymKind::E)].push_back(item->argument);
        } else if (item->kind == SymKind::Pow) {
            bases[item->base].push_back(item->exponent);
        } else {
            bases[std::move(item)].push_back(make_int(1));
        }
    }
    std::vector<ExprRef> factors;
    for (auto& [base, exponents] : bases) {
        ExprRef p = expr_pow(base, expr_add(std::move(exponents)));
        switch (p->kind) {
        case SymKind::Number: coefficient = rational_mul(coefficient, p->number); break;
        // A merged power can release a number: 2^(1/2) * 2^(3/4) has exponent 5/4, which gives 2 *
        // 2^(1/4). The 2 must join the coefficient, or the product would hold two numbers.
        case SymKind::Mul:
            for (const ExprRef& f : p->list->items) {
                if (f->kind == SymKind::Number) coefficient = rational_mul(coefficient, f->number);
                else factors.push_back(f);
            }
            break;
        case SymKind::ComplexInfinity: return p;
        default: factors.push_back(std::move(p)); break;
        }
    }
    if (coefficient.is_zero()) return make_int(0);
    if (factors.empty()) return make_number(std::move(coefficient));
    bool unit = coefficient == rational_from_ints(1, 1);
    if (factors.size() == 1) {
        ExprRef& f = factors.front();
        if (unit) return std::move(f);
        // Distribution happens only when the sum is the sole factor: 2*(x + 1) becomes 2*x + 2,
        // but 2*y*(x + 1) stays a product. It also makes expr_neg negate a sum term by term.
        if (f->kind == SymKind::Add) {
            std::vector<ExprRef> terms;
            for (const ExprRef& t : f->list->items) terms.push_back(expr_mul({make_number(coefficient), t}));
            return expr_add(std::move(terms));
        }
        return make_mul_node({make_number(std::move(coefficient)), std::move(f)});
    }
    // The map was ordered by base, but the rebuilt powers may sort differently. The coefficient
    // goes in afterwards, so that sorting cannot move it from the front.
    std::stable_sort(factors.begin(), factors.end(), ExprLess());
    if (!unit) factors.insert(factors.begin(), make_number(std::move(coefficient)));
    return make_mul_node(std::move(factors));
}

ExprRef expr_mul2(ExprRef a, ExprRef b) { return expr_mul({std::move(a), std::move(b)}); }

namespace {

bool is_even_integer(const Rational& r) { return r.is_whole() && mpz_even_p(r.numerator().get_mpz_t()); }

}  // namespace

// Applies the rules in a fixed order, and the first match wins. NaN comes before the zero
// exponent, so NaN^0 is NaN, while 0^0 and ComplexInfinity^0 are 1.
ExprRef expr_pow(ExprRef b, ExprRef e) {
    if (b->kind == SymKind::NaN || e->kind == SymKind::NaN) return make_leaf(SymKind::NaN);
    if (is_zero(*e)) return make_int(1);
    if (expr_is_one(*e)) return b;
    if (expr_is_one(*b)) return make_int(1);
    if (b->kind == SymKind::E) return apply_function(SymFunction::Exp, std::move(e));
    if (b->kind == SymKind::ComplexInfinity) {
        // A zero exponent has already returned 1, so a number here is positive or negative; a
        // symbolic exponent leaves the result undecided.
        if (e->kind != SymKind::Number) return make_leaf(SymKind::NaN);
        return e->number.sign() > 0 ? make_leaf(SymKind::ComplexInfinity) : make_int(0);
    }
    if (e->kind != SymKind::Number) return make_pow_node(std::move(b), std::move(e));

    // n refers into the node held by e, so it must not be read once e has been moved away.
    const Rational& n = e->number;
    if (b->kind == SymKind::Func && b->function == SymFunction::Abs && is_even_integer(n))
        return expr_pow(b->argument, std::move(e));
    // sqrt(x^2) becomes Abs(x), since x may be negative. sqrt(x^4) becomes Abs(x)^2, which the
    // rule above turns into x^2.
    if (b->kind == SymKind::Pow && n == rational_from_ints(1, 2)) {
        const SymExpr& inner = *b->exponent;
        if (inner.kind == SymKind::Number && inner.number.sign() > 0 && is_even_integer(inner.number) &&
            !expr_is_constant(*b->base)) {
            Rational half = rational_div(inner.number, rational_from_ints(2, 1));
            return expr_pow(apply_function(SymFunction::Abs, b->base), make_number(std::move(half)));
        }
    }
    if (b->kind == SymKind::Number) {
        ExactPowerResult exact = exact_rational_power(b->number, n);
        // Without an exact value, as for (-2)^(1/2), the steps below decide, and the power may
        // stay a node.
        if (exact.outcome == ExactPower::Value) return std::move(exact.value);
        if (b->number.is_zero()) return n.sign() > 0 ? make_int(0) : make_leaf(SymKind::ComplexInfinity);
    }
    // Multiplying exponents and raising a product factor by factor are valid for whole exponents;
    // with a fraction they can change the value, since sqrt(x^2) is not x for negative x.
    if (n.is_whole()) {
        if (b->kind == SymKind::Func && b->function == SymFunction::Exp)
            return apply_function(SymFunction::Exp, expr_mul2(b->argument, std::move(e)));
        if (b->kind == SymKind::Pow) return expr_pow(b->base, expr_mul2(b->exponent, std::move(e)));
        if (b->kind == SymKind::Mul) {
            std::vector<ExprRef> powers;
            // e is copied for each factor, because every power needs it.
            for (const ExprRef& f : b->list->items) powers.push_back(expr_pow(f, e));
            return expr_mul(std::move(powers));
        }
    }
    return make_pow_node(std::move(b), std::move(e));
}

// The index of a coefficient is its power. Zero coefficients are skipped, and the power 0 turns
// into 1, leaving the plain constant.
ExprRef poly_as_expr(const Poly& p) {
    ExprRef generator = make_symbol(p.generator);
    std::vector<ExprRef> terms;
    for (size_t k = 0; k < p.coefficients.size(); ++k) {
        if (p.coefficients[k].is_zero()) continue;
        terms.push_back(
            expr_mul({make_number(p.coefficients[k]), expr_pow(generator, make_int(static_cast<int64_t>(k)))}));
    }
    return expr_add(std::move(terms));
}

}  // namespace tal::sym
