/*
 * Exact integer and fraction arithmetic on GMP, with rounding to double built on top. Fractions
 * are kept in lowest terms with a positive denominator, and the truncation, power and float code
 * depends on that when it reads numerator and denominator directly. Ratios and integers too wide
 * for a long reach double through ratio_to_float, which rounds once, in integers. Divisors must be
 * nonzero before they get here, because GMP treats division by zero as a fatal error.
 */
#include "tal/rational.hpp"

#include <cmath>

namespace tal {

std::optional<int64_t> bigint_to_i64(const BigInt& n) {
    static_assert(sizeof(long) == 8);
    if (!mpz_fits_slong_p(n.get_mpz_t())) return std::nullopt;
    return static_cast<int64_t>(n.get_si());
}

// Accepts any nonzero denominator: canonicalize divides out common factors and moves the sign to
// the numerator, so 6/-4 is stored as -3/2.
Rational::Rational(const BigInt& numerator, const BigInt& denominator) {
    m_q.get_num() = numerator;
    m_q.get_den() = denominator;
    m_q.canonicalize();
}

Rational rational_from_ints(int64_t numerator, uint64_t denominator) {
    static_assert(sizeof(long) == 8, "long holds a signed 64-bit integer");
    return Rational(BigInt(static_cast<long>(numerator)), BigInt(static_cast<unsigned long>(denominator)));
}

// mpq arithmetic on values in lowest terms gives values in lowest terms.
Rational rational_add(const Rational& a, const Rational& b) { return Rational::canonical(mpq_class(a.q() + b.q())); }
Rational rational_sub(const Rational& a, const Rational& b) { return Rational::canonical(mpq_class(a.q() - b.q())); }
Rational rational_mul(const Rational& a, const Rational& b) { return Rational::canonical(mpq_class(a.q() * b.q())); }
Rational rational_div(const Rational& a, const Rational& b) { return Rational::canonical(mpq_class(a.q() / b.q())); }
Rational rational_neg(const Rational& a) { return Rational::canonical(mpq_class(-a.q())); }

// Swaps the two parts and keeps the sign on the numerator, so -2/3 becomes -3/2. The argument must
// not be zero.
Rational rational_reciprocal(const Rational& a) {
    mpq_class r;
    mpq_inv(r.get_mpq_t(), a.q().get_mpq_t());
    return Rational(std::move(r));
}

// Rounds toward zero: -7/2 gives -3, where rational_floor gives -4.
Rational rational_trunc(const Rational& a) {
    BigInt t;
    mpz_tdiv_q(t.get_mpz_t(), a.numerator().get_mpz_t(), a.denominator().get_mpz_t());
    return Rational(t);
}

Rational rational_floor(const Rational& a) {
    BigInt t;
    mpz_fdiv_q(t.get_mpz_t(), a.numerator().get_mpz_t(), a.denominator().get_mpz_t());
    return Rational(t);
}

// The quotient is truncated, so a nonzero remainder takes the sign of a: for -7/2 and 2 the
// quotient -7/4 truncates to -1, leaving -3/2.
Rational rational_rem(const Rational& a, const Rational& b) {
    Rational q = rational_trunc(rational_div(a, b));
    return rational_sub(a, rational_mul(b, q));
}

int rational_compare(const Rational& a, const Rational& b) {
    int c = cmp(a.q(), b.q());
    return (c > 0) - (c < 0);
}

// Square and multiply, one round per exponent bit. For 3 to the 5th, the low bit gives 3, the
// middle bit only squares 9 to 81, and the top bit gives 3 * 81 = 243. An exponent of 0 gives 1
// for every base.
BigInt bigint_pow(const BigInt& base, uint64_t exponent) {
    BigInt result = 1;
    BigInt square = base;
    while (exponent != 0) {
        if (exponent & 1) result *= square;
        exponent >>= 1;
        // Skipping the square after the last bit avoids the largest multiplication, whose result
        // would go unused.
        if (exponent != 0) square *= square;
    }
    return result;
}

Rational rational_pow(const Rational& base, uint64_t exponent) {
    // Numerator and denominator stay coprime under powers, so no reduction is needed.
    mpq_class r;
    r.get_num() = bigint_pow(base.numerator(), exponent);
    r.get_den() = bigint_pow(base.denominator(), exponent);
    return Rational(std::move(r));
}

BigInt bigint_abs(const BigInt& n) { return abs(n); }

BigInt bigint_floor_div(const BigInt& a, const BigInt& b) {
    BigInt q;
    mpz_fdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
}

// A nonzero remainder takes the sign of b, matching bigint_floor_div: -7 and 3 give 2, 7 and -3
// give -2.
BigInt bigint_floor_mod(const BigInt& a, const BigInt& b) {
    BigInt r;
    mpz_fdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return r;
}

BigInt bigint_root(const BigInt& n, unsigned long degree) {
    BigInt t;
    mpz_root(t.get_mpz_t(), n.get_mpz_t(), degree);
    return t;
}

uint64_t bigint_bit_length(const BigInt& n) {
    // mpz_sizeinbase reports 1 for zero, so zero needs its own answer.
    if (sgn(n) == 0) return 0;
    return mpz_sizeinbase(n.get_mpz_t(), 2);
}

bool within_int_str_digits(const BigInt& n) {
    // The bit length decides all but four lengths: 2**14284 has 4300 digits and 2**14288 already 4302.
    uint64_t bits = bigint_bit_length(n);
    if (bits < 14285) return true;
    if (bits > 14288) return false;
    // Only these borderline lengths pay for a decimal conversion; abs keeps a minus sign from
    // counting as a digit.
    return BigInt(abs(n)).get_str(10).size() <= max_int_str_digits;
}

// Needs a positive den, since only the sign of num is looked at. For 1/3 the shift is 55 + 2 - 1 =
// 56, the quotient of 2**56 by 3 has 55 bits, and the exponent is 55 - 56 - 1 = -2.
double ratio_to_float(const BigInt& num, const BigInt& den) {
    if (sgn(num) == 0) return 0.0;
    BigInt a = abs(num);
    BigInt b = den;
    // Scale so that the integer quotient carries 55 or 56 significant bits.
    long shift = 55 + static_cast<long>(bigint_bit_length(b)) - static_cast<long>(bigint_bit_length(a));
    if (shift >= 0) mpz_mul_2exp(a.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    else mpz_mul_2exp(b.get_mpz_t(), b.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    BigInt q, rem;
    mpz_tdiv_qr(q.get_mpz_t(), rem.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    long qbits = static_cast<long>(bigint_bit_length(q));
    long exponent = qbits - shift - 1;  // of the leading bit
    double sign = sgn(num) < 0 ? -1.0 : 1.0;
    // Anything below 2**-1075 is less than half the smallest subnormal, 2**-1074, and rounds to a
    // signed zero.
    if (exponent < -1075) return sign * 0.0;
    // Normal results keep 53 bits, subnormal ones fewer: exponent -1074 keeps 1 bit, and -1075
    // keeps none, so only rounding up can make it nonzero.
    long keep = exponent >= -1022 ? 53 : exponent + 1075;
    long drop = qbits - keep;
    BigInt mantissa;
    mpz_tdiv_q_2exp(mantissa.get_mpz_t(), q.get_mpz_t(), static_cast<mp_bitcnt_t>(drop));
    // The dropped bits together with the division's remainder decide the rounding, ties to even.
    BigInt dropped;
    mpz_tdiv_r_2exp(dropped.get_mpz_t(), q.get_mpz_t(), static_cast<mp_bitcnt_t>(drop));
    BigInt half;
    mpz_setbit(half.get_mpz_t(), static_cast<mp_bitcnt_t>(drop - 1));
    int c = cmp(dropped, half);
    bool odd = mpz_odd_p(mantissa.get_mpz_t()) != 0;
    if (c > 0 || (c == 0 && (sgn(rem) != 0 || odd))) mantissa += 1;
    double m = mantissa.get_d();  // at most 54 bits: exact
    long scale = exponent - keep + 1;
    // ldexp scales exactly, giving an infinity beyond the range; the mantissa was already
    // rounded to the bits the subnormal range keeps.
    return sign * std::ldexp(m, static_cast<int>(std::max(-2000L, std::min(2000L, scale))));
}

double fraction_to_float(const Rational& r) { return ratio_to_float(r.numerator(), r.denominator()); }

double rational_to_float(const Rational& r) { return fraction_to_float(r); }

// A long converts directly with a single rounding; wider values avoid mpz's own get_d, which
// truncates instead of rounding to nearest.
double bigint_to_double_nearest(const BigInt& n) {
    if (mpz_fits_slong_p(n.get_mpz_t())) return static_cast<double>(n.get_si());
    return ratio_to_float(n, BigInt(1));
}

// Horner's rule with the constant term first in the list: 2, 3, 1 at x = 4 runs 1, then 1 * 4 + 3
// = 7, then 7 * 4 + 2 = 30.
Rational eval_rational_poly(const std::vector<Rational>& coefficients, const Rational& x) {
    Rational acc;
    for (auto it = coefficients.rbegin(); it != coefficients.rend(); ++it)
        acc = rational_add(rational_mul(acc, x), *it);
    return acc;
}

// Product of all integers from lo to hi inclusive, 1 for an empty range. Halving wide ranges keeps
// the two factors of similar size, which suits GMP's fast multiplication better than growing one
// big product by small steps.
BigInt range_product(int64_t lo, int64_t hi) {
    if (hi < lo) return BigInt(1);
    // The width and the loop stay in range at both ends of int64: hi may be INT64_MAX.
    if (static_cast<__int128>(hi) - lo > 15) {
        int64_t mid = static_cast<int64_t>(lo + (static_cast<__int128>(hi) - lo) / 2);
        return range_product(lo, mid) * range_product(mid + 1, hi);
    }
    BigInt product(static_cast<long>(lo));
    for (int64_t i = lo; i != hi;) product *= static_cast<long>(++i);
    return product;
}

}  // namespace tal
