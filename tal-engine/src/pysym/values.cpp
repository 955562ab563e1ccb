// Symbolic values in the runtime: conversions and the arithmetic operators on symbolic operands.
#include "tal/py/convert.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/pysym.hpp"
#include "tal/sym/calc.hpp"

#include <cmath>

namespace tal::sym {

namespace {

// Both bounds are inclusive. The numerator can stand for the value only because is_whole is tested
// before it.
bool whole_between(const SymExpr& e, int64_t lo, int64_t hi) {
    return e.kind == SymKind::Number && e.number.is_whole() && e.number.numerator() >= static_cast<long>(lo) &&
           e.number.numerator() <= static_cast<long>(hi);
}

// Any operator other than the four tested is taken as a power, so callers must pass only the five
// supported ones.
ExprRef expression_result(const ExprRef& a, const ExprRef& b, std::string_view op) {
    if (op == "+") return expr_add2(a, b);
    if (op == "-") return expr_sub2(a, b);
    if (op == "*") return expr_mul2(a, b);
    if (op == "/") {
        // Division by an exact zero yields complex infinity whatever the numerator, 0/0 included,
        // and never reaches expr_div.
        if (is_zero(*b)) return make_leaf(SymKind::ComplexInfinity);
        return expr_div(a, b);
    }
    return expr_pow(a, b);
}

// A power of two numbers whose exact value would pass the runtime's integer size: the operator
// refuses it as the integer power operator does, instead of asking for billions of bits.
bool exact_power_too_large(const ExprRef& a, const ExprRef& b, std::string_view op) {
    if (op != "**" || a->kind != SymKind::Number || b->kind != SymKind::Number) return false;
    // Exponents 0 and 1 and base 1 cannot give a result larger than the operands, so the size test
    // is skipped for them.
    if (is_zero(*b) || expr_is_one(*b) || expr_is_one(*a)) return false;
    return exact_rational_power(a->number, b->number).outcome == ExactPower::TooLarge;
}

// The general path when a Poly takes part: both sides become expressions, so the result is an Expr
// and no longer a Poly.
ValueResult expression_rule(const PyValue& left, const PyValue& right, std::string_view op) {
    ExprRef a = TRY(value_to_expr(left));
    ExprRef b = TRY(value_to_expr(right));
    if (exact_power_too_large(a, b, op)) return py::unsupported(std::string(py::msg::integer_beyond_64_bits));
    return expr_value(expression_result(a, b, op));
}

// A polynomial with symbolic coefficients has an empty rational list and would enter the
// coefficient arithmetic as zero.
bool usable_in_poly_rule(const PyValue& v) { return !v.is(py::Kind::Poly) || !v.as<Poly>().symbolic_coeffs; }

// Tries to keep the result a polynomial. An empty optional is not an error: it tells
// symbolic_operator to fall back to expression_rule. At least one operand must be a Poly, because
// the generator is read from it.
std::optional<ValueResult> poly_rule(const PyValue& left, const PyValue& right, std::string_view op) {
    if (!usable_in_poly_rule(left) || !usable_in_poly_rule(right)) return std::nullopt;
    const Poly& p = left.is(py::Kind::Poly) ? left.as<Poly>() : right.as<Poly>();
    if (op == "**") {
        if (!left.is(py::Kind::Poly)) return std::nullopt;
        auto n = to_rational(right);
        // The range test also keeps the conversion below correct, since get_ui ignores the sign. A
        // float exponent such as 2.0 passes too, as to_rational makes it the exact number 2.
        if (!n || !whole_between(**n, 0, max_poly_power)) return std::nullopt;
        return poly_value(poly_pow(left.as<Poly>(), static_cast<uint32_t>((*n)->number.numerator().get_ui())));
    }
    if (op == "/") return std::nullopt;
    // Two polynomials in different generators are not combined degree by degree.
    if (left.is(py::Kind::Poly) && right.is(py::Kind::Poly) && left.as<Poly>().generator != right.as<Poly>().generator)
        return std::nullopt;
    // The operand that is not a Poly is read as a polynomial in the same generator. If that fails,
    // as for sin(x) in x, the expression rule takes over.
    auto a = value_to_poly(left, p.generator);
    if (!a) return std::nullopt;
    auto b = value_to_poly(right, p.generator);
    if (!b) return std::nullopt;
    if (op == "+") return poly_value(poly_add(**a, (*b)->coefficients));
    if (op == "-") return poly_value(poly_add(**a, poly_neg(**b)->coefficients));
    // With power, division, plus and minus handled above, what remains is multiplication.
    return poly_value(poly_mul(**a, (*b)->coefficients));
}

}  // namespace

std::string_view type_name_of(const PyValue& v) {
    using py::Kind;
    // There is no default case, so compilers that check enum switches can point out a Kind added
    // without a name.
    switch (v.kind()) {
    case Kind::None: return "NoneType";
    case Kind::Bool: return "bool";
    case Kind::Int:
    case Kind::BigInt: return "int";
    case Kind::Float: return "float";
    case Kind::Complex: return "complex";
    case Kind::Fraction: return "Fraction";
    case Kind::Str: return "str";
    case Kind::List: return "list";
    case Kind::Tuple: return "tuple";
    case Kind::Dict: return "dict";
    case Kind::Set: return "set";
    case Kind::Function: return "function";
    case Kind::Pattern: return "re.Pattern";
    case Kind::Match: return "re.Match";
    case Kind::Expr: return "Expr";
    case Kind::Poly: return "Poly";
    case Kind::Mpf: return "mpf";
    }
    return "object";
}

// Wider than its name: an Expr of any form comes back unchanged, so callers that need a number
// must still test for SymKind::Number.
std::optional<ExprRef> to_rational(const PyValue& v) {
    if (v.is(py::Kind::Expr)) return ExprRef::share(&v.as<SymExpr>());
    if (v.is(py::Kind::Float)) {
        // Infinities and NaN have no rational value, and the MUST below relies on their being
        // gone. A finite float converts by its exact binary value: 0.5 gives 1/2, but 0.1 does not
        // give 1/10.
        if (!std::isfinite(v.as_float())) return std::nullopt;
        return make_number(MUST(py::float_to_rational(v.as_float())));
    }
    if (auto r = py::to_exact_rational(v)) return make_number(std::move(*r));
    return std::nullopt;
}

// With symbolic coefficients the sum is rebuilt term by term, the index being the power: [a, b] in
// x gives a*x**0 + b*x**1.
ExprRef poly_value_expr(const Poly& p) {
    if (!p.symbolic_coeffs) return poly_as_expr(p);
    ExprRef generator = make_symbol(p.generator);
    std::vector<ExprRef> terms;
    const auto& coeffs = p.symbolic_coeffs->items;
    for (size_t k = 0; k < coeffs.size(); ++k)
        terms.push_back(expr_mul2(coeffs[k], expr_pow(generator, make_int(static_cast<int64_t>(k)))));
    return expr_add(std::move(terms));
}

PyResult<ExprRef> value_to_expr(const PyValue& v) {
    // A polynomial with symbolic coefficients is its whole expression, never the empty rational list.
    if (v.is(py::Kind::Poly)) return poly_value_expr(v.as<Poly>());
    if (auto e = to_rational(v)) return std::move(*e);
    return py::type_error(py::fill(msg::cannot_use, type_name_of(v)));
}

PyValue poly_value(PolyRef p) {
    install_symbolic_algebra();
    // release gives up the reference without dropping it and adopt takes it over, so ownership
    // moves into the value.
    return PyValue::adopt(py::Kind::Poly, p.release());
}

// A Poly is returned as it is, even if its generator differs from the one asked for. Callers must
// compare generators first, as poly_rule does.
std::optional<PolyRef> value_to_poly(const PyValue& v, std::string_view generator) {
    if (v.is(py::Kind::Poly)) return PolyRef::share(&v.as<Poly>());
    auto e = to_rational(v);
    if (!e) return std::nullopt;
    auto p = expr_to_poly(*e, generator);
    if (!std::holds_alternative<PolyRef>(p)) return std::nullopt;
    return std::get<PolyRef>(std::move(p));
}

// An empty result means that neither operand is symbolic. Once one is, the answer is a value or an
// error.
std::optional<ValueResult> symbolic_operator(const PyValue& left, const PyValue& right, std::string_view op) {
    using py::Kind;
    bool poly = left.is(Kind::Poly) || right.is(Kind::Poly);
    if (poly) {
        if (auto r = poly_rule(left, right, op)) return r;
        return expression_rule(left, right, op);
    }
    if (!left.is(Kind::Expr) && !right.is(Kind::Expr)) return std::nullopt;
    auto a = to_rational(left);
    auto b = to_rational(right);
    // One side is an Expr here, so a failure comes from the other operand, such as an infinite
    // float.
    if (!a || !b) return ValueResult(py::unsupported_operand(op));
    if (exact_power_too_large(*a, *b, op))
        return ValueResult(py::unsupported(std::string(py::msg::integer_beyond_64_bits)));
    return ValueResult(expr_value(expression_result(*a, *b, op)));
}

// A string is taken as the name without any check of its text. An expression counts only when it
// is a single symbol, so x + 1 is refused.
PyResult<std::string> variable_name(const PyValue& v) {
    if (v.is(py::Kind::Str)) return v.as<py::PyStr>().text;
    if (v.is(py::Kind::Expr) && v.as<SymExpr>().kind == SymKind::Symbol) return v.as<SymExpr>().name;
    return py::type_error(std::string(msg::variable_expected));
}

}  // namespace tal::sym
