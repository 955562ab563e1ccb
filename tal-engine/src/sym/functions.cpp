// Elementary functions with their exact special values, symmetry and the undefined values; the
// small operations shared by the algebra (negation, division, square root).
#include "tal/sym.hpp"

namespace tal::sym {

namespace {

// Applies elementary functions to expressions, giving an exact value where one is known and
// otherwise a function node. apply_function settles undefined arguments first, then special
// values, and hands the six trigonometric functions to trigonometric, which gets sine and cosine
// from sin_pi_multiple. For odd and even functions, pull_negation picks one of x and -x, so both
// lead to the same node. Negation and division are built from expr_mul and expr_pow and inherit
// their handling of zero and undefined values.
Rational ratio(int64_t n, uint64_t d) { return rational_from_ints(n, d); }

// The pi coefficient of a trigonometric argument, when it has one.
std::optional<Rational> pi_coefficient(const SymExpr& x) {
    // Reads pi as 1, zero as 0 and pi/4 as 1/4. The number must be the first of exactly two
    // factors; a sum such as x + pi has no coefficient.
    if (x.kind == SymKind::Pi) return ratio(1, 1);
    if (x.kind == SymKind::Number && x.number.is_zero()) return ratio(0, 1);
    if (x.kind == SymKind::Mul && x.list->items.size() == 2 && x.list->items[0]->kind == SymKind::Number &&
        x.list->items[1]->kind == SymKind::Pi)
        return x.list->items[0]->number;
    return std::nullopt;
}

ExprRef half_root(int64_t n) {
    return expr_mul({expr_pow(make_int(n), make_ratio(1, 2)), expr_pow(make_int(2), make_int(-1))});
}

// Uses f(-y) = -f(y). Going back through apply_function lets the argument without its sign meet
// the special values again; the recursion ends because pull_negation never flips the same pair
// both ways.
ExprRef odd(SymFunction code, ExprRef x) {
    if (auto y = pull_negation(x)) return expr_neg(apply_function(code, std::move(*y)));
    return make_func_node(code, std::move(x));
}

ExprRef even(SymFunction code, ExprRef x) {
    if (auto y = pull_negation(x)) return apply_function(code, std::move(*y));
    return make_func_node(code, std::move(x));
}

ExprRef half_pi() { return expr_div(make_leaf(SymKind::Pi), make_int(2)); }
ExprRef quarter_pi() { return expr_div(make_leaf(SymKind::Pi), make_int(4)); }

ExprRef trigonometric(SymFunction code, ExprRef x) {
    if (auto q = pi_coefficient(*x)) {
        auto s = sin_pi_multiple(*q);
        // Cosine is sine moved by a quarter turn: for cos(pi/3), 1/3 + 1/2 = 5/6, which folds to
        // 1/6 and gives 1/2.
        auto c = sin_pi_multiple(rational_add(*q, ratio(1, 2)));
        if (s && c) {
            ExprRef zoo = make_leaf(SymKind::ComplexInfinity);
            switch (code) {
            case SymFunction::Sin: return *s;
            case SymFunction::Cos: return *c;
            // A zero divisor marks a pole: tan(pi/2) has a zero cosine and becomes
            // ComplexInfinity.
            case SymFunction::Tan: return is_zero(**c) ? zoo : expr_div(*s, *c);
            case SymFunction::Sec: return is_zero(**c) ? zoo : expr_div(make_int(1), *c);
            case SymFunction::Csc: return is_zero(**s) ? zoo : expr_div(make_int(1), *s);
            case SymFunction::Cot: return is_zero(**s) ? zoo : expr_div(*c, *s);
            default: break;
            }
        }
    }
    if (code == SymFunction::Cos || code == SymFunction::Sec) return even(code, std::move(x));
    return odd(code, std::move(x));
}

}  // namespace

ExprRef apply_function(SymFunction code, ExprRef x) {
    // Only log and Abs keep ComplexInfinity; the other functions have no single value there and
    // give NaN.
    if (x->kind == SymKind::ComplexInfinity) {
        if (code == SymFunction::Log || code == SymFunction::Abs) return x;
        return make_leaf(SymKind::NaN);
    }
    if (x->kind == SymKind::NaN) return x;
    switch (code) {
    case SymFunction::Asin:
    case SymFunction::Atan:
    case SymFunction::Sinh:
    case SymFunction::Tanh:
        if (is_zero(*x)) return make_int(0);
        // Sinh and Tanh share only the zero case above; at 1 and -1 the inverse functions give
        // pi/2 or pi/4 with the matching sign.
        if (code == SymFunction::Asin || code == SymFunction::Atan) {
            bool one = is_number(*x, 1), minus_one = is_number(*x, -1);
            if (one || minus_one) {
                ExprRef v = code == SymFunction::Asin ? half_pi() : quarter_pi();
                return one ? v : expr_neg(std::move(v));
            }
        }
        return odd(code, std::move(x));
    case SymFunction::Acos:
        if (is_zero(*x)) return half_pi();
        if (is_number(*x, 1)) return make_int(0);
        if (is_number(*x, -1)) return make_leaf(SymKind::Pi);
        // Acos is neither odd nor even, so a minus sign has to stay inside the argument.
        return make_func_node(code, std::move(x));
    case SymFunction::Cosh:
        if (is_zero(*x)) return make_int(1);
        return even(code, std::move(x));
    case SymFunction::Exp:
        if (is_zero(*x)) return make_int(1);
        // exp(1) is kept as the leaf E, which expr_mul also uses as the base under which it
        // gathers exponentials.
        if (is_number(*x, 1)) return make_leaf(SymKind::E);
        if (x->kind == SymKind::Func && x->function == SymFunction::Log) return x->argument;
        return make_func_node(code, std::move(x));
    case SymFunction::Log:
        if (is_number(*x, 1)) return make_int(0);
        if (is_zero(*x)) return make_leaf(SymKind::ComplexInfinity);
        if (x->kind == SymKind::E) return make_int(1);
        if (x->kind == SymKind::Func && x->function == SymFunction::Exp) return x->argument;
        return make_func_node(code, std::move(x));
    case SymFunction::Abs: {
        if (x->kind == SymKind::Number) return make_number(number_abs(x->number));
        if (auto y = pull_negation(x)) return apply_function(code, std::move(*y));
        if (x->kind == SymKind::Func && x->function == SymFunction::Abs) return x;
        if (x->kind == SymKind::Pow && x->exponent->kind == SymKind::Number) {
            // An even whole power of a real base is never negative, so x^2 needs no Abs around it.
            const Rational& n = x->exponent->number;
            if (n.is_whole() && mpz_even_p(n.numerator().get_mpz_t())) return x;
        }
        return make_func_node(code, std::move(x));
    }
    // Sin, Cos, Tan, Sec, Csc and Cot arrive here; every other function has its own case above.
    default: return trigonometric(code, std::move(x));
    }
}

// Gives sin(q*pi) by folding q into 0 to 1/2. For q = 11/6, the half turn leaves 5/6 with sign -1,
// the mirror gives 1/6, and the result is -1/2. Nothing is returned unless the folded value is 0,
// 1/6, 1/4, 1/3 or 1/2.
std::optional<ExprRef> sin_pi_multiple(const Rational& q) {
    Rational two = ratio(2, 1), one = ratio(1, 1), half = ratio(1, 2);
    Rational r = rational_rem(q, two);
    // The remainder can be negative for a negative q; adding a full turn brings it into 0 to 2.
    if (r.sign() < 0) r = rational_add(r, two);
    int64_t sign = 1;
    if (rational_compare(r, one) >= 0) {
        sign = -1;
        r = rational_sub(r, one);
    }
    if (rational_compare(r, half) > 0) r = rational_sub(one, r);
    ExprRef v;
    if (r.is_zero()) v = make_int(0);
    else if (r == ratio(1, 6)) v = make_ratio(1, 2);
    else if (r == ratio(1, 4)) v = half_root(2);
    else if (r == ratio(1, 3)) v = half_root(3);
    else if (r == half) v = make_int(1);
    else return std::nullopt;
    return expr_mul({make_int(sign), std::move(v)});
}

// A negative coefficient decides. In a sum the first term that is not a plain number decides, so 1
// - x looks negative and x - 1 does not.
bool looks_negative(const ExprRef& x) {
    if (split_coefficient(x).first.sign() < 0) return true;
    if (x->kind == SymKind::Add) {
        for (const ExprRef& term : x->list->items) {
            if (term->kind == SymKind::Number) continue;
            return split_coefficient(term).first.sign() < 0;
        }
    }
    return false;
}

std::optional<ExprRef> pull_negation(const ExprRef& x) {
    if (!looks_negative(x)) return std::nullopt;
    ExprRef y = expr_neg(x);
    // Negating a sum may reorder its terms, so x and -x can both look negative. Keeping the one
    // that compares lower gives both the same form and stops endless flipping.
    if (looks_negative(y) && compare_exprs(*y, *x) > 0) return std::nullopt;
    return y;
}

ExprRef expr_neg(ExprRef x) { return expr_mul({make_int(-1), std::move(x)}); }
// Division by zero follows from the power: b^-1 is ComplexInfinity for b = 0, and 0/0 ends as NaN
// in expr_mul.
ExprRef expr_div(ExprRef a, ExprRef b) { return expr_mul({std::move(a), expr_pow(std::move(b), make_int(-1))}); }
ExprRef expr_sqrt(ExprRef x) { return expr_pow(std::move(x), make_ratio(1, 2)); }

}  // namespace tal::sym
