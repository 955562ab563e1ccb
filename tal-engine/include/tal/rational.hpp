#pragma once
// rational: the exact numbers of the whole system, on GMP: whole numbers of any size and fractions,
// below the value level so that the cores use them too. A fraction is always reduced, denominator
// > 0, zero is 0/1. Division and reciprocal of zero are preconditions no caller breaks.
#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tal {

using BigInt = mpz_class;

class Rational {
public:
    Rational() = default;  // 0/1
    explicit Rational(const BigInt& whole) : m_q(whole) {}
    explicit Rational(mpq_class q) : m_q(std::move(q)) { m_q.canonicalize(); }
    // A value GMP's own arithmetic made, which is in lowest terms already.
    static Rational canonical(mpq_class q) {
        Rational r;
        r.m_q = std::move(q);
        return r;
    }
    Rational(const BigInt& numerator, const BigInt& denominator);  // denominator != 0

    const BigInt& numerator() const { return m_q.get_num(); }
    const BigInt& denominator() const { return m_q.get_den(); }
    const mpq_class& q() const { return m_q; }
    bool is_zero() const { return sgn(m_q) == 0; }
    bool is_whole() const { return m_q.get_den() == 1; }
    int sign() const { return sgn(m_q); }
    bool operator==(const Rational& other) const { return m_q == other.m_q; }

private:
    mpq_class m_q;
};

Rational rational_from_ints(int64_t numerator, uint64_t denominator);
Rational rational_add(const Rational& a, const Rational& b);
Rational rational_sub(const Rational& a, const Rational& b);
Rational rational_mul(const Rational& a, const Rational& b);
Rational rational_div(const Rational& a, const Rational& b);  // b != 0
Rational rational_neg(const Rational& a);
Rational rational_reciprocal(const Rational& a);  // a != 0
// Remainder of the quotient truncated toward zero: the sign of the dividend.
Rational rational_rem(const Rational& a, const Rational& b);  // b != 0
Rational rational_trunc(const Rational& a);
Rational rational_floor(const Rational& a);
int rational_compare(const Rational& a, const Rational& b);      // -1, 0, 1
Rational rational_pow(const Rational& base, uint64_t exponent);  // 0^0 = 1
BigInt bigint_pow(const BigInt& base, uint64_t exponent);        // exponent 0 gives 1
BigInt bigint_abs(const BigInt& n);
BigInt bigint_floor_div(const BigInt& a, const BigInt& b);  // b != 0
BigInt bigint_floor_mod(const BigInt& a, const BigInt& b);  // b != 0, sign of b
BigInt bigint_root(const BigInt& n, unsigned long degree);  // largest t with t^degree <= n
// The nearest double to num/den (den > 0, the fraction need not be reduced), ties to even; a signed
// infinity beyond the range and a signed zero below it, never an error. Every exact-to-double
// conversion of the system goes through here.
double ratio_to_float(const BigInt& num, const BigInt& den);
double rational_to_float(const Rational& r);
double fraction_to_float(const Rational& r);
// The nearest double of an integer, ties to even; an infinity beyond the range.
double bigint_to_double_nearest(const BigInt& n);
// The exact value of a big integer's magnitude bit length (0 for 0).
uint64_t bigint_bit_length(const BigInt& n);
// The integer as 64 bits, when it fits.
std::optional<int64_t> bigint_to_i64(const BigInt& n);
// The largest integer the runtime makes, in bits: results beyond it are refused, not computed.
inline constexpr uint64_t max_integer_bits = 0x400000;

// The most decimal digits an integer's text may have, in either direction (str, int, format), as in
// CPython's default.
inline constexpr size_t max_int_str_digits = 4300;
// True when |n| has at most max_int_str_digits decimal digits.
bool within_int_str_digits(const BigInt& n);
// What a text beyond that limit is told ({} is the limit).
inline constexpr std::string_view int_digit_limit_message =
    "Exceeds the limit ({} digits) for integer string conversion; use sys.set_int_max_str_digits() to increase the limit";
// lo * (lo + 1) * ... * hi, and 1 when hi < lo; any int64 bounds.
BigInt range_product(int64_t lo, int64_t hi);
// Rational polynomial value by Horner's rule; coefficients lowest degree first.
Rational eval_rational_poly(const std::vector<Rational>& coefficients, const Rational& x);

}  // namespace tal
