// Derivatives in a named symbol, rebuilt with the canonical constructors; numeric values with a
// failure reason instead of an error.
#include "tal/sym/calc.hpp"

#include <algorithm>
#include <cmath>

namespace tal::sym {

namespace {

using F = SymFunction;

ExprRef fn(F code, ExprRef x) { return apply_function(code, std::move(x)); }
ExprRef one_plus_square(F code, const ExprRef& u) { return expr_add2(make_int(1), expr_pow(fn(code, u), make_int(2))); }
ExprRef inverse_root(const ExprRef& u) {  // (1 - u**2)**(-1/2)
    return expr_pow(expr_sub2(make_int(1), expr_pow(u, make_int(2))), make_ratio(-1, 2));
}

// Derivative of the function at u, without the chain factor, which expr_diff multiplies in.
ExprRef outer_derivative(F code, const ExprRef& u) {
    switch (code) {
    case F::Sin: return fn(F::Cos, u);
    case F::Cos: return expr_neg(fn(F::Sin, u));
    case F::Tan: return one_plus_square(F::Tan, u);
    case F::Sec: return expr_mul2(fn(F::Sec, u), fn(F::Tan, u));
    case F::Csc: return expr_neg(expr_mul2(fn(F::Cot, u), fn(F::Csc, u)));
    case F::Cot: return expr_neg(one_plus_square(F::Cot, u));
    case F::Asin: return inverse_root(u);
    case F::Acos: return expr_neg(inverse_root(u));
    case F::Atan: return expr_pow(expr_add2(make_int(1), expr_pow(u, make_int(2))), make_int(-1));
    case F::Sinh: return fn(F::Cosh, u);
    case F::Cosh: return fn(F::Sinh, u);
    case F::Tanh: return expr_sub2(make_int(1), expr_pow(fn(F::Tanh, u), make_int(2)));
    case F::Exp: return fn(F::Exp, u);
    case F::Log: return expr_pow(u, make_int(-1));
    // u/|u| is the sign of a real u, and has no value at u = 0.
    case F::Abs: return expr_mul2(u, expr_pow(fn(F::Abs, u), make_int(-1)));
    }
    return make_int(0);
}

}  // namespace

// Recurses by the usual rules and rebuilds through the canonical constructors, so results come out
// merged. Symbols other than name count as constants.
ExprRef expr_diff(const ExprRef& e, std::string_view name) {
    switch (e->kind) {
    case SymKind::Number:
    case SymKind::Pi:
    case SymKind::E: return make_int(0);
    case SymKind::Symbol: return make_int(e->name == name ? 1 : 0);
    case SymKind::ComplexInfinity:
    case SymKind::NaN: return make_leaf(SymKind::NaN);
    case SymKind::Add: {
        std::vector<ExprRef> terms;
        for (const ExprRef& t : e->list->items) terms.push_back(expr_diff(t, name));
        return expr_add(std::move(terms));
    }
    case SymKind::Mul: {
        const auto& factors = e->list->items;
        std::vector<ExprRef> terms;
        for (size_t j = 0; j < factors.size(); ++j) {
            ExprRef d = expr_diff(factors[j], name);
            // Constant factors contribute nothing, so x*sin(x)*3 yields two products, one for x
            // and one for sin(x).
            if (is_zero(*d)) continue;
            std::vector<ExprRef> product;
            for (size_t i = 0; i < factors.size(); ++i)
                if (i != j) product.push_back(factors[i]);
            product.push_back(std::move(d));
            terms.push_back(expr_mul(std::move(product)));
        }
        return expr_add(std::move(terms));
    }
    case SymKind::Pow: {
        const ExprRef& b = e->base;
        const ExprRef& x = e->exponent;
        ExprRef db = expr_diff(b, name);
        ExprRef dx = expr_diff(x, name);
        // With name in the exponent, b**x is differentiated as exp(x*log(b)), giving b**x *
        // (dx*log(b) + x*db/b). For 2**x, dx is 1 and db is 0, which leaves 2**x * log(2).
        if (!is_zero(*dx)) {
            ExprRef inner = expr_add2(expr_mul2(dx, apply_function(F::Log, b)), expr_div(expr_mul2(x, db), b));
            return expr_mul2(expr_pow(b, x), std::move(inner));
        }
        // A constant exponent takes the plain power rule, which brings in no logarithm: x**3 gives
        // 3 * x**2 * 1.
        return expr_mul({x, expr_pow(b, expr_add2(x, make_int(-1))), std::move(db)});
    }
    case SymKind::Func: {
        ExprRef du = expr_diff(e->argument, name);
        // A constant argument ends here, before any outer derivative is built.
        if (is_zero(*du)) return make_int(0);
        return expr_mul2(outer_derivative(e->function, e->argument), std::move(du));
    }
    }
    return make_int(0);
}

namespace {

// Tries the exact cases first: whole exponents by repeated multiplication, which also works for
// negative bases, then 1/2 by sqrt, and the rest by pow. A failure in the base is returned before
// the exponent is looked at.
NumericValue power_value(const SymExpr& e, const NumericLookup& lookup) {
    NumericValue base = expr_numeric_value(*e.base, lookup);
    if (std::holds_alternative<EvalFailure>(base)) return base;
    double m = std::get<double>(base);
    const SymExpr& x = *e.exponent;
    if (x.kind == SymKind::Number && x.number.is_whole()) {
        const BigInt& big = x.number.numerator();
        long n = big.fits_slong_p() ? big.get_si() : (sgn(big) < 0 ? INT32_MIN : INT32_MAX);
        n = std::clamp<long>(n, INT32_MIN, INT32_MAX);
        if (m == 0.0 && n < 0) return EvalFailure::DivisionByZero;
        // Works on the size of the exponent and inverts at the end: for 2**-3, k is 3, result goes
        // 2, then 2 * 4 = 8, and 1/8 = 0.125 is returned. Exponent 0 gives 1 even for base 0.
        uint64_t k = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
        double result = 1.0, square = m;
        while (k != 0) {
            if (k & 1) result *= square;
            k >>= 1;
            if (k != 0) square *= square;
        }
        return n < 0 ? 1.0 / result : result;
    }
    if (x.kind == SymKind::Number && x.number == rational_from_ints(1, 2)) {
        if (m < 0.0) return EvalFailure::ComplexResult;
        return std::sqrt(m);
    }
    NumericValue exponent = expr_numeric_value(x, lookup);
    if (std::holds_alternative<EvalFailure>(exponent)) return exponent;
    double y = std::get<double>(exponent);
    if (m == 0.0 && y < 0.0) return EvalFailure::DivisionByZero;
    // A negative base with a fractional exponent has a complex principal value, so (-8)**(1/3)
    // fails instead of giving -2. An infinite exponent is left to pow.
    if (std::isfinite(y) && std::trunc(y) != y && m < 0.0) return EvalFailure::ComplexResult;
    return std::pow(m, y);
}

// Evaluates the argument first and passes its failure on, then checks the real domain before
// calling the library function, so a domain error becomes a reason and not a silent NaN.
NumericValue function_value(const SymExpr& e, const NumericLookup& lookup) {
    NumericValue arg = expr_numeric_value(*e.argument, lookup);
    if (std::holds_alternative<EvalFailure>(arg)) return arg;
    double a = std::get<double>(arg);
    switch (e.function) {
    case F::Sin: return std::sin(a);
    case F::Cos: return std::cos(a);
    case F::Tan: return std::tan(a);
    case F::Sec: return 1.0 / std::cos(a);
    case F::Csc:
        // Catches an exact zero such as a = 0. Near other multiples of pi the double sine is tiny
        // but nonzero, so the quotient is just very large.
        if (std::sin(a) == 0.0) return EvalFailure::DivisionByZero;
        return 1.0 / std::sin(a);
    case F::Cot:
        if (std::sin(a) == 0.0) return EvalFailure::DivisionByZero;
        return std::cos(a) / std::sin(a);
    case F::Asin:
        if (std::fabs(a) > 1.0) return EvalFailure::ComplexResult;
        return std::asin(a);
    case F::Acos:
        if (std::fabs(a) > 1.0) return EvalFailure::ComplexResult;
        return std::acos(a);
    case F::Atan: return std::atan(a);
    case F::Sinh: return std::sinh(a);
    case F::Cosh: return std::cosh(a);
    case F::Tanh: return std::tanh(a);
    case F::Exp: return std::exp(a);
    case F::Log:
        if (a < 0.0) return EvalFailure::ComplexResult;
        // The logarithm of zero counts as a value, negative infinity, and not as a failure, so it
        // flows on into the enclosing sum or product.
        if (a == 0.0) return -HUGE_VAL;
        return std::log(a);
    case F::Abs: return std::fabs(a);
    }
    return EvalFailure::NoValue;
}

}  // namespace

// Evaluates depth first in double precision, where each step may round. The lookup supplies symbol
// values, and an empty answer from it becomes NoValue.
NumericValue expr_numeric_value(const SymExpr& e, const NumericLookup& lookup) {
    switch (e.kind) {
    case SymKind::Number: return fraction_to_float(e.number);
    case SymKind::Pi: return 3.141592653589793;
    case SymKind::E: return 2.718281828459045;
    case SymKind::Symbol: {
        std::optional<double> v = lookup(e.name);
        if (!v) return EvalFailure::NoValue;
        return *v;
    }
    case SymKind::ComplexInfinity:
    case SymKind::NaN: return EvalFailure::NoValue;
    case SymKind::Add:
    case SymKind::Mul: {
        bool sum = e.kind == SymKind::Add;
        double acc = sum ? 0.0 : 1.0;
        for (const ExprRef& item : e.list->items) {
            NumericValue v = expr_numeric_value(*item, lookup);
            // The first failing item decides the result, and a zero factor does not hide it: 0.0
            // times a symbol without a value is still a failure.
            if (std::holds_alternative<EvalFailure>(v)) return v;
            acc = sum ? acc + std::get<double>(v) : acc * std::get<double>(v);
        }
        return acc;
    }
    case SymKind::Pow: return power_value(e, lookup);
    case SymKind::Func: return function_value(e, lookup);
    }
    return EvalFailure::NoValue;
}

// Evaluates with a lookup that knows no names, so reaching a symbol gives NoValue.
NumericValue expr_numeric_value(const SymExpr& e) {
    return expr_numeric_value(e, [](std::string_view) { return std::optional<double>(); });
}

}  // namespace tal::sym
