// Numeric conversions and the exact integer helpers behind the operators.
#include "tal/py/convert.hpp"

#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/pympf.hpp"
#include "tal/py/symbolic.hpp"

#include <cmath>

namespace tal::py {

// Converts values between the numeric kinds, either to the nearest double or exactly to integers,
// rationals and expressions. to_complex builds on to_float, and to_exact_expr on float_to_rational
// and to_exact_rational. Failures come back as an error result or as nullopt, depending on the
// function. The integer helpers bring bigint results back to Int where they fit and refuse powers
// that would grow too large.
PyResult<double> to_float(const PyValue& v) {
    switch (v.kind()) {
    case Kind::Bool:
    case Kind::Int: return static_cast<double>(v.as_int());  // nearest, ties to even
    case Kind::Float: return v.as_float();
    case Kind::BigInt: {
        double d = bigint_to_double_nearest(v.as<PyBigInt>().value);
        // An integer beyond the double range has come out as infinity, which must not pass for a
        // float value.
        if (std::isinf(d)) return overflow_error();
        return d;
    }
    case Kind::Fraction: return fraction_to_float(v.as<PyFraction>().value);
    case Kind::Mpf: return mpf_to_float(v.as<PyMpf>().value);
    case Kind::Expr: {
        // The callback supplies no value whatever string it is given. If the expression has no
        // float value without it, the caller gets the type error.
        ExprFloat r = expr_to_float(v.as<SymExpr>(), [](std::string_view) { return std::optional<double>(); });
        if (r.value) return *r.value;
        return type_error(std::string(msg::expression_to_float));
    }
    default: return type_error(std::string(msg::number_required));
    }
}

std::optional<std::pair<double, double>> to_complex(const PyValue& v) {
    if (v.is(Kind::Complex)) {
        const auto& c = v.as<PyComplex>();
        return std::pair{c.re, c.im};
    }
    switch (v.kind()) {
    case Kind::Bool:
    case Kind::Int:
    case Kind::BigInt:
    case Kind::Float:
    case Kind::Fraction:
    case Kind::Mpf:
    case Kind::Expr: {
        PyResult<double> d = to_float(v);
        // The error of to_float is dropped here, so a number too large for a double looks the same
        // to the caller as a kind that is not a number.
        if (!d.has_value()) return std::nullopt;
        return std::pair{d.value(), 0.0};
    }
    default: return std::nullopt;
    }
}

std::optional<Rational> to_exact_rational(const PyValue& v) {
    switch (v.kind()) {
    case Kind::Bool:
    case Kind::Int: return Rational(BigInt(static_cast<long>(v.as_int())));
    case Kind::BigInt: return Rational(v.as<PyBigInt>().value);
    case Kind::Fraction: return v.as<PyFraction>().value;
    // Float lands here although a finite double is a rational; to_exact_expr handles floats itself
    // before it calls this function.
    default: return std::nullopt;
    }
}

std::optional<PyValue> to_exact_expr(const PyValue& v) {
    if (v.is(Kind::Expr)) return v;
    if (v.is(Kind::Float)) {
        // The float is taken at its exact binary value, so 0.1 becomes 3602879701896397 / 2^55 and
        // not 1/10. NaN and the infinities have no expression.
        PyResult<Rational> r = float_to_rational(v.as_float());
        if (!r.has_value()) return std::nullopt;
        return expr_value(expr_number(std::move(r).value()));
    }
    std::optional<Rational> r = to_exact_rational(v);
    if (!r) return std::nullopt;
    return expr_value(expr_number(std::move(*r)));
}

PyResult<Rational> float_to_rational(double x) {
    if (std::isnan(x)) return value_error(std::string(msg::nan_to_ratio));
    if (std::isinf(x)) return overflow_error();
    int exponent = 0;
    double mantissa = std::frexp(x, &exponent);  // x = mantissa * 2^exponent, 0.5 <= |m| < 1
    // 53 bits of mantissa as an exact integer.
    double scaled = std::ldexp(mantissa, 53);
    // |scaled| is at most 2^53, so the cast to long is exact. For x = 0.75 the exponent is 0, n is
    // 0.75 * 2^53 and e is -53, so n over 2^53 is 3/4.
    BigInt n(static_cast<long>(scaled));
    long e = static_cast<long>(exponent) - 53;
    BigInt d = 1;
    // The power of two goes to the numerator or to the denominator, so both stay whole.
    if (e >= 0) mpz_mul_2exp(n.get_mpz_t(), n.get_mpz_t(), static_cast<mp_bitcnt_t>(e));
    else mpz_mul_2exp(d.get_mpz_t(), d.get_mpz_t(), static_cast<mp_bitcnt_t>(-e));
    return Rational(n, d);
}

std::optional<BigInt> to_bigint(const PyValue& v) {
    if (v.is_small_int()) return BigInt(static_cast<long>(v.as_int()));
    if (v.is(Kind::BigInt)) return v.as<PyBigInt>().value;
    return std::nullopt;
}

// A number that fits 64 bits becomes an Int and a larger one a BigInt, so results made here have
// one kind for one number.
PyValue int_from_bigint(const BigInt& n) {
    if (auto small = bigint_to_i64(n)) return make_int(*small);
    return make_bigint_raw(n);
}

PyValue int_from_bigint(BigInt&& n) {
    if (auto small = bigint_to_i64(n)) return make_int(*small);
    return make_bigint_raw(std::move(n));
}

ValueResult bigint_value(BigInt n) {
    // The size is tested on the finished number; bigint_pow_checked estimates it before the work
    // is done.
    if (bigint_bit_length(n) > max_integer_bits) return unsupported(std::string(msg::integer_beyond_64_bits));
    return int_from_bigint(std::move(n));
}

PyResult<int64_t> bigint_to_int_checked(const BigInt& n) {
    if (auto small = bigint_to_i64(n)) return *small;
    return unsupported(std::string(msg::integer_beyond_64_bits));
}

ValueResult bigint_pow_checked(const BigInt& base, uint64_t exponent) {
    uint64_t bits = bigint_bit_length(base);
    // A base of b bits is at least 2^(b-1), so its power has more than (b-1) * exponent bits. Base
    // 10 has 4 bits and adds at least 3 per factor. The bases 0, 1 and -1 do not grow and skip the
    // test.
    if (bits > 1) {
        // (bits - 1) * exponent > limit, tested without overflowing the product.
        if (exponent > max_integer_bits / (bits - 1)) return unsupported(std::string(msg::integer_beyond_64_bits));
    }
    return int_from_bigint(bigint_pow(base, exponent));
}

PyResult<Rational> fraction_pow_int(const Rational& base, int64_t exponent) {
    // This limit also makes the negation below free of overflow. A negative exponent inverts the
    // base first: (2/3) ** -2 is (3/2) ** 2 = 9/4.
    if (exponent > 100000 || exponent < -100000) return unsupported(std::string(msg::exact_power_limit));
    if (exponent < 0) {
        if (base.is_zero()) return zero_division();
        return rational_pow(rational_reciprocal(base), static_cast<uint64_t>(-exponent));
    }
    return rational_pow(base, static_cast<uint64_t>(exponent));
}

}  // namespace tal::py
