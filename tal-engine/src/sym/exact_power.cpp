// Exact powers of rationals: whole powers, and roots with the perfect-power part pulled out.
#include "tal/rational.hpp"
#include "tal/sym.hpp"

namespace tal::sym {

namespace {

// True when base^exponent would hold more bits than the runtime allows an integer: the same
// estimate the integer power operator uses, on the larger of numerator and denominator.
bool power_too_large(const Rational& base, uint64_t exponent) {
    uint64_t bits = std::max(bigint_bit_length(base.numerator()), bigint_bit_length(base.denominator()));
    return bits > 1 && exponent > max_integer_bits / (bits - 1);
}

// b^n for a signed n, b nonzero when n < 0.
Rational signed_power(const Rational& b, int64_t n) {
    if (n < 0) return rational_pow(rational_reciprocal(b), static_cast<uint64_t>(-(n + 1)) + 1);
    return rational_pow(b, static_cast<uint64_t>(n));
}

uint64_t magnitude(int64_t n) { return n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n); }

ExactPowerResult value(ExprRef e) { return {ExactPower::Value, std::move(e)}; }
ExactPowerResult none() { return {ExactPower::NoExactForm, {}}; }
ExactPowerResult too_large() { return {ExactPower::TooLarge, {}}; }

}  // namespace

std::pair<BigInt, BigInt> split_perfect_power(const BigInt& n, unsigned long q) {
    BigInt a = 1, c = n;
    for (unsigned long d = 2; d < 100000; ++d) {
        BigInt dd(d);
        if (dd * dd > c) break;
        // Once d^q exceeds the cofactor no later candidate can divide it; testing this by bit
        // lengths first keeps a huge degree from asking for a number of billions of bits.
        uint64_t d_bits = bigint_bit_length(dd);
        if ((d_bits - 1) >= (bigint_bit_length(c) + q - 1) / q) break;
        BigInt p = bigint_pow(dd, q);
        if (p > c) break;
        while (mpz_divisible_p(c.get_mpz_t(), p.get_mpz_t())) {
            c /= p;
            a *= dd;
        }
    }
    BigInt t = bigint_root(c, q);
    if (bigint_pow(t, q) == c) {
        a *= t;
        c = 1;
    }
    return {a, c};
}

ExactPowerResult exact_rational_power(const Rational& b, const Rational& e) {
    if (e.is_whole()) {
        auto n = bigint_to_i64(e.numerator());
        if (!n) return none();
        if (b.is_zero()) return value(*n > 0 ? make_int(0) : make_leaf(SymKind::ComplexInfinity));
        if (power_too_large(b, magnitude(*n))) return too_large();
        return value(make_number(signed_power(b, *n)));
    }
    const BigInt& p = e.numerator();
    const BigInt& q_big = e.denominator();
    if (b.is_zero()) return value(p > 0 ? make_int(0) : make_leaf(SymKind::ComplexInfinity));
    if (b.sign() < 0) return none();
    if (!q_big.fits_ulong_p() || q_big.get_ui() >= (1UL << 32)) return none();
    unsigned long q = q_big.get_ui();
    BigInt whole = bigint_floor_div(p, q_big);
    BigInt r_big = p - whole * q_big;
    auto n = bigint_to_i64(whole);
    if (!n) return none();
    if (*n != 0 && power_too_large(b, magnitude(*n))) return too_large();
    Rational integer_part = signed_power(b, *n);
    auto [a_num, c_num] = split_perfect_power(b.numerator(), q);
    auto [a_den, c_den] = split_perfect_power(b.denominator(), q);
    unsigned long r = r_big.get_ui();
    Rational k = rational_mul(integer_part, Rational(bigint_pow(a_num, r), bigint_pow(a_den, r)));
    Rational f(r_big, q_big);
    ExprRef num_factor, den_factor;
    if (c_num != 1) num_factor = make_pow_node(make_number(Rational(c_num)), make_number(f));
    if (c_den != 1) den_factor = make_pow_node(make_number(Rational(c_den)), make_number(rational_neg(f)));
    bool unit = k == rational_from_ints(1, 1);
    if (!num_factor && !den_factor) return value(make_number(std::move(k)));
    if (num_factor && den_factor) {
        std::vector<ExprRef> factors;
        if (!unit) factors.push_back(make_number(std::move(k)));
        factors.push_back(std::move(num_factor));
        factors.push_back(std::move(den_factor));
        return value(make_mul_node(std::move(factors)));
    }
    ExprRef single = num_factor ? std::move(num_factor) : std::move(den_factor);
    if (unit) return value(std::move(single));
    return value(make_mul_node({make_number(std::move(k)), std::move(single)}));
}

}  // namespace tal::sym
