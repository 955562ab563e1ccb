// Term-wise antiderivatives: polynomials in the variable, and constant multiples of sin, cos and
// exp of a linear argument. Everything else is refused with one message.
#include "tal/sym/calc.hpp"

namespace tal::sym {

namespace {

// Finds an antiderivative in one variable, without a constant of integration. integrate_expr
// expands its input and first tries the whole as a polynomial. Failing that, it goes term by term:
// polynomial terms are gathered for integrate_poly_coeffs, and the others go to integrate_term.
// One refused term fails the whole call.
constexpr std::string_view non_polynomial = "integrate of a non-polynomial";

PyError refused() { return PyError{ErrorKind::Unsupported, std::string(non_polynomial)}; }

std::vector<ExprRef> terms_of(const ExprRef& e) {
    if (e->kind == SymKind::Add) return e->list->items;
    return {e};
}

std::vector<ExprRef> factors_of(const ExprRef& e) {
    if (e->kind == SymKind::Mul) return e->list->items;
    return {e};
}

// The antiderivative of one term that is not a polynomial in the variable.
PyResult<ExprRef> integrate_term(const ExprRef& term, std::string_view var) {
    // Sets aside the factors free of the variable and allows one that holds it. For 3*y*sin(2*x)
    // the result is 3*y times -cos(2*x), divided by the slope 2.
    std::vector<ExprRef> others;
    ExprRef u;
    for (const ExprRef& f : factors_of(term)) {
        if (!expr_contains_symbol(*f, var)) {
            others.push_back(f);
            continue;
        }
        // Two factors with the variable, as in x*sin(x), do not fit the constant-multiple rule.
        if (u) return refused();
        u = f;
    }
    if (!u) return refused();
    SymFunction code;
    ExprRef inner;
    // expr_pow turns a base of E into exp, but a node built directly by make_pow_node can still
    // have this shape.
    if (u->kind == SymKind::Pow && u->base->kind == SymKind::E) {
        code = SymFunction::Exp;
        inner = u->exponent;
    } else if (u->kind == SymKind::Func && (u->function == SymFunction::Sin || u->function == SymFunction::Cos ||
                                            u->function == SymFunction::Exp)) {
        code = u->function;
        inner = u->argument;
    } else {
        return refused();
    }
    auto coeffs = expr_poly_coeffs(expr_expand(inner), var);
    // Exactly two coefficients mean a linear argument, constant part first. The slope may hold
    // other symbols, but not be zero, since the result is divided by it.
    if (!coeffs || coeffs->size() != 2 || is_zero(*(*coeffs)[1])) return refused();
    const ExprRef& slope = (*coeffs)[1];
    ExprRef antiderivative;
    switch (code) {
    case SymFunction::Sin: antiderivative = expr_neg(apply_function(SymFunction::Cos, inner)); break;
    case SymFunction::Cos: antiderivative = apply_function(SymFunction::Sin, inner); break;
    default: antiderivative = apply_function(SymFunction::Exp, inner); break;
    }
    // With no constant factors, expr_mul of an empty list gives 1.
    return expr_div(expr_mul2(expr_mul(std::move(others)), std::move(antiderivative)), slope);
}

}  // namespace

// Index k is the power, so each coefficient is divided by k + 1 and raised one power: 5 + 6*x
// becomes 5*x + 3*x^2.
ExprRef integrate_poly_coeffs(const ExprCoeffs& coeffs, std::string_view var) {
    ExprRef symbol = make_symbol(std::string(var));
    std::vector<ExprRef> terms;
    for (size_t k = 0; k < coeffs.size(); ++k) {
        auto next = static_cast<int64_t>(k + 1);
        ExprRef scaled = expr_mul2(coeffs[k], make_ratio(1, static_cast<uint64_t>(next)));
        terms.push_back(expr_mul2(std::move(scaled), expr_pow(symbol, make_int(next))));
    }
    return expr_add(std::move(terms));
}

PyResult<ExprRef> integrate_expr(const ExprRef& e, std::string_view var) {
    // Expanding first turns products of sums into separate terms, which the term-wise rules need.
    ExprRef m = expr_expand(e);
    if (auto coeffs = expr_poly_coeffs(m, var)) return integrate_poly_coeffs(*coeffs, var);
    std::vector<ExprRef> results, polynomial_terms;
    for (const ExprRef& term : terms_of(m)) {
        if (expr_poly_coeffs(term, var)) {
            polynomial_terms.push_back(term);
            continue;
        }
        // TRY passes a refusal straight to the caller, and the results gathered so far are
        // dropped.
        results.push_back(TRY(integrate_term(term, var)));
    }
    if (!polynomial_terms.empty()) {
        auto coeffs = expr_poly_coeffs(expr_add(std::move(polynomial_terms)), var);
        if (!coeffs) return refused();
        results.push_back(integrate_poly_coeffs(*coeffs, var));
    }
    return expr_add(std::move(results));
}

}  // namespace tal::sym
