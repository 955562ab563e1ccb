// Cross-kind dispatch of the operators. Each operator of two operands tries, in order, the
// arbitrary-precision hook, the symbolic hook, then its numeric and container rules.
//
// A kind's own rules live in its file (int.cpp, float.cpp, complex.cpp, sequence.cpp).
//
// [SECTION] index: helpers; + - * /; unary minus; **; // and %; | & ^.
#include "tal/py/ops.hpp"

#include "tal/py/containers.hpp"
#include "tal/py/convert.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/pympf.hpp"
#include "tal/py/symbolic.hpp"

#include <cmath>

namespace tal::py {

namespace {

// Evaluates the two-operand operators and unary minus on dynamically kinded values. The add,
// subtract, multiply and true-divide entry points charge one work unit, answer common Int and
// Float pairs on the spot, and hand everything else to arith_slow. There the arbitrary-precision
// and symbolic hooks come first, then rules ordered from exact integers through complex and
// fractions to floats and sequences, so an earlier rule decides what later ones may assume. Power
// follows the same hook-first order, while floor division, remainder and the bitwise operators
// consult neither hook. Failures travel back as error results, which TRY passes straight to the
// caller.
enum class Arith { Add, Sub, Mul, Div };

std::string_view op_text(Arith op) {
    switch (op) {
    case Arith::Add: return "+";
    case Arith::Sub: return "-";
    case Arith::Mul: return "*";
    case Arith::Div: return "/";
    }
    // Reached only by a value outside the enumeration, since each named case returns.
    return "?";
}

// The kinds that the float rules may take through to_float. Complex, Fraction and Mpf are left out
// because each needs a rule of its own.
bool is_plain_number(const PyValue& v) { return v.is_int_like() || v.is(Kind::Float); }

// Kinds with an exact rational value. Callers dereference the result of to_exact_rational untested
// on the strength of this check.
bool is_exact(const PyValue& v) { return v.is_int_like() || v.is(Kind::Fraction); }

// The value must already be known to be a BigInt; the reference points into the object that v
// holds.
const BigInt& big_of(const PyValue& v) { return v.as<PyBigInt>().value; }

// Accepts int-like values only. The cast picks the long constructor of the GMP class, which relies
// on long being 64 bits wide.
BigInt to_big(const PyValue& v) {
    if (v.is(Kind::BigInt)) return big_of(v);
    return BigInt(static_cast<long>(v.as_int()));
}

// ---- + - * / ------------------------------------------------------------------------------------

ValueResult arith_again(const PyValue& a, const PyValue& b, Arith op);

// Both operands are already rational, so only division can fail: a zero y is refused before
// rational_div sees it.
ValueResult fraction_result(const Rational& x, const Rational& y, Arith op) {
    switch (op) {
    case Arith::Add: return make_fraction(rational_add(x, y));
    case Arith::Sub: return make_fraction(rational_sub(x, y));
    case Arith::Mul: return make_fraction(rational_mul(x, y));
    case Arith::Div:
        if (y.is_zero()) return zero_division();
        return make_fraction(rational_div(x, y));
    }
    return zero_division();
}

// Takes whatever the inline paths of the four public operators did not settle. The order of the
// rules matters: each one assumes that the kinds claimed above it have gone.
ValueResult arith_slow(const PyValue& a, const PyValue& b, Arith op) {
    std::string_view text = op_text(op);
    // An empty optional means the hook does not apply and the search goes on; a filled one is
    // final, even when it holds an error.
    if (auto r = mpf_operator(a, b, text)) return std::move(*r);
    if (auto r = symbolic_operator(a, b, text)) return std::move(*r);
    if (op == Arith::Sub) {
        if (auto r = set_algebra(a, b, '-')) return std::move(*r);
    }
    // True division is kept out of the integer rules because it gives a float even for two
    // integers: 6 / 3 is 2.0.
    if (op != Arith::Div) {
        // A pair of Ints arrives here only after overflowing in the caller's fast path. The sum is
        // tried again, and on overflow is redone in big integers: 9223372036854775807 + 1 becomes
        // the BigInt 9223372036854775808.
        if (a.is_small_int() && b.is_small_int()) {
            int64_t x = a.as_int(), y = b.as_int(), r = 0;
            bool overflow = op == Arith::Add   ? __builtin_add_overflow(x, y, &r)
                            : op == Arith::Sub ? __builtin_sub_overflow(x, y, &r)
                                               : __builtin_mul_overflow(x, y, &r);
            if (!overflow) return make_int(r);
            BigInt bx(static_cast<long>(x)), by(static_cast<long>(y));
            if (op == Arith::Add) return int_from_bigint(BigInt(bx + by));
            if (op == Arith::Sub) return int_from_bigint(BigInt(bx - by));
            return int_from_bigint(BigInt(bx * by));
        }
        if ((a.is(Kind::BigInt) || b.is(Kind::BigInt)) && a.is_int_like() && b.is_int_like()) {
            BigInt x = to_big(a), y = to_big(b);
            if (op == Arith::Add) return int_from_bigint(BigInt(x + y));
            if (op == Arith::Sub) return int_from_bigint(BigInt(x - y));
            // A product has the sum of the operands' bit lengths, or one bit less.
            if (bigint_bit_length(x) + bigint_bit_length(y) > max_integer_bits + 1)
                return unsupported(std::string(msg::integer_beyond_64_bits));
            BigInt product = x * y;
            // When the lengths add up to exactly the limit plus one, the product may or may not
            // fit. With a limit of 4 bits, 4 * 3 = 12 fits but 7 * 3 = 21 does not, so the
            // finished product has to be measured.
            if (bigint_bit_length(product) > max_integer_bits)
                return unsupported(std::string(msg::integer_beyond_64_bits));
            return int_from_bigint(std::move(product));
        }
    }
    // If the other operand has no complex value, control falls through to the later rules instead
    // of failing here.
    if (a.is(Kind::Complex) || b.is(Kind::Complex)) {
        auto x = to_complex(a);
        auto y = to_complex(b);
        if (x && y) {
            switch (op) {
            case Arith::Add: return make_complex(x->first + y->first, x->second + y->second);
            case Arith::Sub: return make_complex(x->first - y->first, x->second - y->second);
            case Arith::Mul: {
                auto [p, q] = *x;
                auto [c, d] = *y;
                // For (1+2j) * (3+4j) the real part is 3*1 - 4*2 = -5 and the imaginary part is
                // 3*2 + 4*1 = 10.
                return make_complex(c * p - d * q, c * q + d * p);
            }
            case Arith::Div: {
                ComplexPair r = TRY(complex_div(*x, *y));
                return make_complex(r.first, r.second);
            }
            }
        }
    }
    if ((a.is(Kind::Fraction) || b.is(Kind::Fraction)) && is_exact(a) && is_exact(b)) {
        // A Fraction is read where it is held; only an integer is made a rational first.
        std::optional<Rational> held_a, held_b;
        const Rational& x = a.is(Kind::Fraction) ? a.as<PyFraction>().value : *(held_a = to_exact_rational(a));
        const Rational& y = b.is(Kind::Fraction) ? b.as<PyFraction>().value : *(held_b = to_exact_rational(b));
        return fraction_result(x, y, op);
    }
    // Mixing with a Float gives up exactness: both sides become floats and re-enter the public
    // operator. That charges a second unit, and the recursion ends there because two Floats match
    // its fast path.
    if ((a.is(Kind::Fraction) && b.is(Kind::Float)) || (a.is(Kind::Float) && b.is(Kind::Fraction))) {
        double x = TRY(to_float(a));
        double y = TRY(to_float(b));
        return arith_again(make_float(x), make_float(y), op);
    }
    // The quotient is formed exactly and rounded to a float once. Converting each side first would
    // fail for operands beyond the float range, although 10**400 / 10**399 is simply 10.0.
    if (op == Arith::Div && (a.is(Kind::BigInt) || b.is(Kind::BigInt)) && a.is_int_like() && b.is_int_like()) {
        BigInt y = to_big(b);
        if (sgn(y) == 0) return zero_division();
        double q = fraction_to_float(Rational(to_big(a), y));
        // The quotient itself can still be too large for a double, as in 10**400 / 1, and that is
        // an error instead of an infinity.
        if (std::isinf(q)) return overflow_error();
        return make_float(q);
    }
    if (is_plain_number(a) && is_plain_number(b)) {
        if (op == Arith::Div) {
            // The divisor is converted and tested first, so a zero divisor is reported even when
            // the dividend would fail to convert.
            double y = TRY(to_float(b));
            if (y == 0.0) return zero_division();
            double x = TRY(to_float(a));
            return make_float(x / y);
        }
        double x = TRY(to_float(a));
        double y = TRY(to_float(b));
        switch (op) {
        case Arith::Add: return make_float(x + y);
        case Arith::Sub: return make_float(x - y);
        // Only Mul is left here, since Div returned above.
        default: return make_float(x * y);
        }
    }
    // Sequences come last because no numeric pair gets this far. Only + and * have a meaning for
    // them.
    if (op == Arith::Add) {
        if (auto r = sequence_concat(a, b)) return std::move(*r);
    } else if (op == Arith::Mul) {
        if (auto r = sequence_repeat(a, b)) return std::move(*r);
    }
    return unsupported_operand(text);
}

// Maps the enumeration back to the public entry points. It is declared ahead of arith_slow because
// the two call each other through those entry points.
ValueResult arith_again(const PyValue& a, const PyValue& b, Arith op) {
    switch (op) {
    case Arith::Add: return add_values(a, b);
    case Arith::Sub: return sub_values(a, b);
    case Arith::Mul: return mul_values(a, b);
    case Arith::Div: return truediv_values(a, b);
    }
    return zero_division();
}

}  // namespace

// The unit is charged before any work, so a spent budget stops even the cheapest addition. The
// inline pairs skip the hooks, as neither operand is Mpf or symbolic.
ValueResult add_values(const PyValue& a, const PyValue& b) {
    if (!charge_unit()) return work_limit_error();
    if (a.is(Kind::Int) && b.is(Kind::Int)) {
        int64_t r;
        // On overflow r is discarded and control leaves the whole chain for arith_slow, which
        // repeats the sum in big integers.
        if (!__builtin_add_overflow(a.as_int(), b.as_int(), &r)) return make_int(r);
    } else if (a.is(Kind::Float) && b.is(Kind::Float)) {
        return make_float(a.as_float() + b.as_float());
    } else if (a.is(Kind::Float) && b.is(Kind::Int)) {
        return make_float(a.as_float() + static_cast<double>(b.as_int()));
    } else if (a.is(Kind::Int) && b.is(Kind::Float)) {
        return make_float(static_cast<double>(a.as_int()) + b.as_float());
    }
    return arith_slow(a, b, Arith::Add);
}

// Unlike addition, a mixed Int and Float pair has no inline path here; arith_slow converts it in
// its plain-number rule.
ValueResult sub_values(const PyValue& a, const PyValue& b) {
    if (!charge_unit()) return work_limit_error();
    if (a.is(Kind::Int) && b.is(Kind::Int)) {
        int64_t r;
        if (!__builtin_sub_overflow(a.as_int(), b.as_int(), &r)) return make_int(r);
    } else if (a.is(Kind::Float) && b.is(Kind::Float)) {
        return make_float(a.as_float() - b.as_float());
    }
    return arith_slow(a, b, Arith::Sub);
}

ValueResult mul_values(const PyValue& a, const PyValue& b) {
    if (!charge_unit()) return work_limit_error();
    if (a.is(Kind::Int) && b.is(Kind::Int)) {
        int64_t r;
        if (!__builtin_mul_overflow(a.as_int(), b.as_int(), &r)) return make_int(r);
    } else if (a.is(Kind::Float) && b.is(Kind::Float)) {
        return make_float(a.as_float() * b.as_float());
    } else if (a.is(Kind::Float) && b.is(Kind::Int)) {
        return make_float(a.as_float() * static_cast<double>(b.as_int()));
    } else if (a.is(Kind::Int) && b.is(Kind::Float)) {
        return make_float(static_cast<double>(a.as_int()) * b.as_float());
    }
    return arith_slow(a, b, Arith::Mul);
}

// Only two Floats are divided inline. Two Ints go to arith_slow, where 7 / 2 is converted to 7.0 /
// 2.0 and gives 3.5.
ValueResult truediv_values(const PyValue& a, const PyValue& b) {
    if (!charge_unit()) return work_limit_error();
    if (a.is(Kind::Float) && b.is(Kind::Float)) {
        if (b.as_float() == 0.0) return zero_division();
        return make_float(a.as_float() / b.as_float());
    }
    return arith_slow(a, b, Arith::Div);
}

// The four functions on bare doubles charge the same unit as their PyValue counterparts, so a
// caller that already holds doubles spends the same budget without building values.
PyResult<double> add_floats(double a, double b) {
    if (!charge_unit()) return work_limit_error();
    return a + b;
}

PyResult<double> sub_floats(double a, double b) {
    if (!charge_unit()) return work_limit_error();
    return a - b;
}

PyResult<double> mul_floats(double a, double b) {
    if (!charge_unit()) return work_limit_error();
    return a * b;
}

PyResult<double> div_floats(double a, double b) {
    if (!charge_unit()) return work_limit_error();
    // Negative zero compares equal to 0.0 and is refused too; a NaN divisor passes and yields NaN.
    if (b == 0.0) return zero_division();
    return a / b;
}

ValueResult neg_value(const PyValue& a) {
    switch (a.kind()) {
    case Kind::Bool:
    case Kind::Int: {
        int64_t x = a.as_int();
        // The lowest 64-bit integer has no positive counterpart in 64 bits, and negating it as
        // int64_t would be undefined, so it is widened first.
        if (x == INT64_MIN) return int_from_bigint(BigInt(-BigInt(static_cast<long>(x))));
        return make_int(-x);
    }
    // Negation can bring a value back into 64-bit range: 2**63 becomes -2**63. The result
    // therefore goes through int_from_bigint like other big results.
    case Kind::BigInt: return int_from_bigint(BigInt(-big_of(a)));
    case Kind::Float: return make_float(-a.as_float());
    case Kind::Complex: {
        const auto& c = a.as<PyComplex>();
        return make_complex(-c.re, -c.im);
    }
    case Kind::Fraction: return make_fraction(rational_neg(a.as<PyFraction>().value));
    case Kind::Expr:
        // The hook pointer may be null, in which case the operation is reported as unsupported.
        if (auto hook = symbolic_hooks().expr_neg) return expr_value(hook(a.as<SymExpr>()));
        return unsupported(std::string(msg::symbolic_missing));
    case Kind::Poly:
        // Releasing the hook's result hands its ownership to the new PyValue.
        if (auto hook = symbolic_hooks().poly_neg) return PyValue::adopt(Kind::Poly, hook(a.as<Poly>()).release());
        return unsupported(std::string(msg::symbolic_missing));
    case Kind::Mpf: {
        // The copy has the operand's own precision, so negation is exact and rounding is left to
        // the conversion. The result is a Float, not an Mpf.
        MpfNumber negated(mpfr_get_prec(a.as<PyMpf>().value));
        mpfr_neg(negated.get(), a.as<PyMpf>().value, MPFR_RNDN);
        return make_float(mpf_to_float(negated.get()));
    }
    default: return unsupported_operand("unary -");
    }
}

// ---- ** -----------------------------------------------------------------------------------------

namespace {

ValueResult float_power_of(const PyValue& base, const PyValue& exponent) {
    double x = TRY(to_float(base));
    double y = TRY(to_float(exponent));
    return float_pow(x, y);
}

}  // namespace

// A Fraction operand is handled before the integer rules, because a whole exponent keeps the
// result exact while other exponents go through floats.
ValueResult pow_values(const PyValue& base, const PyValue& exponent) {
    if (auto r = mpf_operator(base, exponent, "**")) return std::move(*r);
    if (auto r = symbolic_operator(base, exponent, "**")) return std::move(*r);
    if (base.is(Kind::Complex) || exponent.is(Kind::Complex)) {
        auto x = to_complex(base);
        auto y = to_complex(exponent);
        if (x && y) return complex_pow(*x, *y);
    }
    if (base.is(Kind::Fraction) || exponent.is(Kind::Fraction)) {
        std::optional<int64_t> whole;
        if (exponent.is_small_int()) {
            whole = exponent.as_int();
        } else if (exponent.is(Kind::Fraction) && exponent.as<PyFraction>().value.is_whole()) {
            whole = TRY(bigint_to_int_checked(exponent.as<PyFraction>().value.numerator()));
        }
        bool base_number = is_plain_number(base) || base.is(Kind::Fraction);
        if (!whole) {
            if (base_number) return float_power_of(base, exponent);
            return unsupported_operand("**");
        }
        int64_t g = *whole;
        if (base.is_int_like()) {
            // Here the exponent was a Fraction. Two integers re-enter once, so 2 ** Fraction(3, 1)
            // is the integer 8, while an exponent of -3 takes the next lines and gives Fraction(1,
            // 8).
            if (g >= 0) return pow_values(base, make_int(g));
            Rational r = TRY(fraction_pow_int(*to_exact_rational(base), g));
            return make_fraction(std::move(r));
        }
        if (base.is(Kind::Float)) return float_power_of(base, make_int(g));
        if (base.is(Kind::Fraction)) {
            Rational r = TRY(fraction_pow_int(base.as<PyFraction>().value, g));
            return make_fraction(std::move(r));
        }
        return unsupported_operand("**");
    }
    if (base.is_small_int() && exponent.is_small_int()) return int_pow(base.as_int(), exponent.as_int());
    if ((base.is(Kind::BigInt) || exponent.is(Kind::BigInt)) && base.is_int_like() && exponent.is_int_like()) {
        BigInt e = to_big(exponent);
        // A negative power of an integer is a float, as it is rarely whole.
        if (sgn(e) < 0) return float_power_of(base, exponent);
        BigInt b = to_big(base);
        // Bases 0, 1 and -1 are settled before the exponent has to fit 64 bits, because their
        // powers never grow: (-1) ** (2**70) is 1. A small 0 ** 0 has already gone to int_pow.
        if (sgn(b) == 0) return make_int(0);
        if (b == 1) return make_int(1);
        if (b == -1) return make_int(mpz_even_p(e.get_mpz_t()) ? 1 : -1);
        std::optional<int64_t> small = bigint_to_i64(e);
        // With a base of magnitude 2 or more, such an exponent would need over 2**63 bits.
        if (!small) return unsupported(std::string(msg::integer_beyond_64_bits));
        return bigint_pow_checked(b, static_cast<uint64_t>(*small));
    }
    if (is_plain_number(base) && is_plain_number(exponent)) return float_power_of(base, exponent);
    return unsupported_operand("**");
}

// ---- // and % -----------------------------------------------------------------------------------

namespace {

enum class DivPart { Quotient, Remainder };

// Quotient and remainder share one routine so that they stay consistent: a equals b * quotient +
// remainder, up to rounding for floats.
ValueResult floor_op(const PyValue& a, const PyValue& b, DivPart part) {
    std::string_view text = part == DivPart::Quotient ? "//" : "%";
    if (a.is_small_int() && b.is_small_int()) {
        int64_t x = a.as_int(), y = b.as_int();
        if (y == 0) return zero_division();
        // The one pair whose quotient leaves 64 bits.
        if (x == INT64_MIN && y == -1) {
            // The remainder is answered without computing it, since x % y is undefined in C++ for
            // this pair as well.
            if (part == DivPart::Remainder) return make_int(0);
            return int_from_bigint(BigInt(-BigInt(static_cast<long>(x))));
        }
        int64_t q = x / y, r = x % y;
        // C++ truncates toward zero, but the result must be floored, with the remainder taking the
        // divisor's sign. For -7 and 2, truncation gives -3 and -1; the correction gives -4 and 1.
        if (r != 0 && ((r < 0) != (y < 0))) {
            q -= 1;
            r += y;
        }
        return make_int(part == DivPart::Quotient ? q : r);
    }
    if ((a.is(Kind::BigInt) || b.is(Kind::BigInt)) && a.is_int_like() && b.is_int_like()) {
        BigInt y = to_big(b);
        if (sgn(y) == 0) return zero_division();
        BigInt x = to_big(a);
        return int_from_bigint(part == DivPart::Quotient ? bigint_floor_div(x, y) : bigint_floor_mod(x, y));
    }
    if ((a.is(Kind::Fraction) || b.is(Kind::Fraction)) && is_exact(a) && is_exact(b)) {
        Rational x = *to_exact_rational(a);
        Rational y = *to_exact_rational(b);
        if (y.is_zero()) return zero_division();
        // For Fraction(-7, 2) and 2 the exact quotient -7/4 floors to -2, and the remainder is
        // -7/2 + 4 = 1/2. The quotient is returned as an integer, the remainder as a Fraction.
        Rational q = rational_floor(rational_div(x, y));
        if (part == DivPart::Quotient) return int_from_bigint(q.numerator());
        return make_fraction(rational_sub(x, rational_mul(y, q)));
    }
    auto float_like = [](const PyValue& v) { return is_plain_number(v) || v.is(Kind::Mpf); };
    // A Fraction is accepted beside a Float only; paired with an Mpf it is an unsupported operand.
    bool fraction_with_float = (a.is(Kind::Fraction) && b.is(Kind::Float)) ||
                               (a.is(Kind::Float) && b.is(Kind::Fraction));
    if (!fraction_with_float && (!float_like(a) || !float_like(b))) return unsupported_operand(text);
    double x = TRY(to_float(a));
    double y = TRY(to_float(b));
    auto [q, r] = TRY(float_divmod(x, y));
    return make_float(part == DivPart::Quotient ? q : r);
}

}  // namespace

ValueResult floordiv_values(const PyValue& a, const PyValue& b) { return floor_op(a, b, DivPart::Quotient); }
ValueResult mod_values(const PyValue& a, const PyValue& b) { return floor_op(a, b, DivPart::Remainder); }

// ---- | & ^ --------------------------------------------------------------------------------------

namespace {

// Sets are tried first, then integers. No overflow check is needed, because these operations on
// two 64-bit values stay within 64 bits.
ValueResult bitwise(const PyValue& a, const PyValue& b, char op) {
    if (auto r = set_algebra(a, b, op)) return std::move(*r);
    // The explicit return type makes GMP evaluate its lazy expression into a BigInt; otherwise the
    // three returns would have different types.
    auto apply = [op]<typename T>(const T& x, const T& y) -> T {
        if (op == '|') return x | y;
        if (op == '&') return x & y;
        return x ^ y;
    };
    // Tested ahead of the integer rules so that two Bools give a Bool: True ^ True is False, not
    // 0.
    if (a.is(Kind::Bool) && b.is(Kind::Bool)) return make_bool(apply(a.as_int(), b.as_int()) != 0);
    if ((a.is(Kind::BigInt) || b.is(Kind::BigInt)) && a.is_int_like() && b.is_int_like())
        return int_from_bigint(apply(to_big(a), to_big(b)));
    if (a.is_small_int() && b.is_small_int()) return make_int(apply(a.as_int(), b.as_int()));
    return unsupported_operand(std::string_view(&op, 1));
}

}  // namespace

ValueResult or_values(const PyValue& a, const PyValue& b) { return bitwise(a, b, '|'); }
ValueResult and_values(const PyValue& a, const PyValue& b) { return bitwise(a, b, '&'); }
ValueResult xor_values(const PyValue& a, const PyValue& b) { return bitwise(a, b, '^'); }

}  // namespace tal::py
