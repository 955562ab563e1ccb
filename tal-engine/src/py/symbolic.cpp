// What the runtime does with symbolic payloads itself: equality, numeric value, exact numbers.
#include "tal/py/messages.hpp"
#include "tal/py/symbolic.hpp"

#include <cmath>

namespace tal::py {

// Evaluates symbolic expression trees to doubles and forwards operators with a symbolic operand to
// a hook. expr_to_float starts a recursion in which evaluate calls evaluate_node, which comes back
// to evaluate for the subexpressions, directly or through power and function. A failure holds an
// ExprFailure in place of a value, and parents pass it up unchanged. The hooks sit in one static
// object, so a hook has to be stored there before symbolic_operator can use it.
SymbolicHooks& symbolic_hooks() {
    static SymbolicHooks hooks;
    return hooks;
}

// Gives nullopt when neither operand is an Expr or Poly, which tells the caller that the operator
// was not handled here.
HookResult symbolic_operator(const PyValue& a, const PyValue& b, std::string_view op) {
    bool symbolic = a.is(Kind::Expr) || a.is(Kind::Poly) || b.is(Kind::Expr) || b.is(Kind::Poly);
    if (!symbolic) return std::nullopt;
    if (auto hook = symbolic_hooks().symbolic_operator) return hook(a, b, op);
    return ValueResult(unsupported(std::string(msg::symbolic_missing)));
}

PyValue expr_value(ExprRef expr) { return PyValue::adopt(Kind::Expr, expr.release()); }

namespace {

ExprFloat no_value() { return ExprFloat{std::nullopt, ExprFailure::NoValue}; }
ExprFloat domain() { return ExprFloat{std::nullopt, ExprFailure::Domain}; }

ExprFloat evaluate(const SymExpr& e, const SymbolLookup& lookup);

// The base is evaluated first, so its failure wins over one in the exponent. Whole exponents,
// exactly 1/2 and the rest then take separate paths.
ExprFloat power(const SymExpr& e, const SymbolLookup& lookup) {
    ExprFloat base = evaluate(*e.base, lookup);
    if (!base.value) return base;
    double x = *base.value;
    const SymExpr& exponent = *e.exponent;
    if (exponent.kind == SymKind::Number && exponent.number.is_whole()) {
        const BigInt& n = exponent.number.numerator();
        if (!n.fits_sint_p()) return no_value();
        long k = n.get_si();
        // Only negative powers of zero are refused; 0 to the 0 runs no multiplication and gives 1.
        if (x == 0.0 && k < 0) return no_value();
        // Repeated multiplication; once the product is zero or not finite it stays so.
        unsigned long count = static_cast<unsigned long>(k < 0 ? -k : k);
        double r = 1.0;
        // Powers of 1 and -1 never reach zero or infinity, so the loop would run its full count;
        // the parity of the count settles the sign instead.
        if (x == 1.0 || x == -1.0) {
            r = (x < 0 && (count & 1)) ? -1.0 : 1.0;
        } else {
            for (unsigned long i = 0; i < count; ++i) {
                r *= x;
                if (r == 0.0 || !std::isfinite(r)) break;
            }
        }
        // For 2 to the -3 the loop gives 8 and this gives 0.125. A product that sank to zero
        // becomes infinite here, which evaluate turns into NoValue.
        if (k < 0) r = 1.0 / r;
        return ExprFloat{r};
    }
    if (exponent.kind == SymKind::Number && exponent.number == rational_from_ints(1, 2)) {
        if (x < 0.0) return domain();
        return ExprFloat{std::sqrt(x)};
    }
    ExprFloat y = evaluate(exponent, lookup);
    if (!y.value) return y;
    // std::pow would give NaN here, which evaluate would report as NoValue instead of Domain.
    if (x < 0.0 && std::trunc(*y.value) != *y.value) return domain();
    if (x == 0.0 && *y.value < 0.0) return no_value();
    return ExprFloat{std::pow(x, *y.value)};
}

ExprFloat function(const SymExpr& e, const SymbolLookup& lookup) {
    ExprFloat arg = evaluate(*e.argument, lookup);
    if (!arg.value) return arg;
    double x = *arg.value;
    switch (e.function) {
    case SymFunction::Sin: return ExprFloat{std::sin(x)};
    case SymFunction::Cos: return ExprFloat{std::cos(x)};
    case SymFunction::Tan: return ExprFloat{std::tan(x)};
    // At a pole such as csc(0) the division gives an infinity, and evaluate turns that into
    // NoValue.
    case SymFunction::Sec: return ExprFloat{1.0 / std::cos(x)};
    case SymFunction::Csc: return ExprFloat{1.0 / std::sin(x)};
    case SymFunction::Cot: return ExprFloat{std::cos(x) / std::sin(x)};
    case SymFunction::Asin: return std::fabs(x) > 1.0 ? domain() : ExprFloat{std::asin(x)};
    case SymFunction::Acos: return std::fabs(x) > 1.0 ? domain() : ExprFloat{std::acos(x)};
    case SymFunction::Atan: return ExprFloat{std::atan(x)};
    case SymFunction::Sinh: return ExprFloat{std::sinh(x)};
    case SymFunction::Cosh: return ExprFloat{std::cosh(x)};
    case SymFunction::Tanh: return ExprFloat{std::tanh(x)};
    case SymFunction::Exp: return ExprFloat{std::exp(x)};
    case SymFunction::Log:
        if (x < 0.0) return domain();
        if (x == 0.0) return no_value();
        return ExprFloat{std::log(x)};
    case SymFunction::Abs: return ExprFloat{std::fabs(x)};
    }
    return no_value();
}

ExprFloat evaluate_node(const SymExpr& e, const SymbolLookup& lookup) {
    switch (e.kind) {
    case SymKind::Number: return ExprFloat{fraction_to_float(e.number)};
    case SymKind::Pi: return ExprFloat{3.141592653589793};
    case SymKind::E: return ExprFloat{2.718281828459045};
    case SymKind::Symbol: {
        std::optional<double> v = lookup(e.name);
        if (!v) return no_value();
        return ExprFloat{*v};
    }
    case SymKind::Add: {
        double sum = 0.0;
        for (const ExprRef& term : e.list->items) {
            ExprFloat t = evaluate(*term, lookup);
            if (!t.value) return t;
            sum += *t.value;
        }
        return ExprFloat{sum};
    }
    case SymKind::Mul: {
        // A zero factor does not end the loop: 0 times a symbol without a value is still NoValue.
        double product = 1.0;
        for (const ExprRef& factor : e.list->items) {
            ExprFloat f = evaluate(*factor, lookup);
            if (!f.value) return f;
            product *= *f.value;
        }
        return ExprFloat{product};
    }
    case SymKind::Pow: return power(e, lookup);
    case SymKind::Func: return function(e, lookup);
    default: return no_value();  // ComplexInfinity, NaN
    }
}

ExprFloat evaluate(const SymExpr& e, const SymbolLookup& lookup) {
    ExprFloat r = evaluate_node(e, lookup);
    // Checked at each level, so an outer function cannot hide an overflow: atan(exp(1000)) is
    // NoValue, not pi/2.
    if (r.value && !std::isfinite(*r.value)) return no_value();
    return r;
}

}  // namespace

ExprFloat expr_to_float(const SymExpr& e, const SymbolLookup& lookup) { return evaluate(e, lookup); }

}  // namespace tal::py
