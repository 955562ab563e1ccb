// Int rules of the operators and of math: the power of two small ints, and the factorial.
#include "tal/py/convert.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/ops.hpp"

namespace tal::py {

// Computes powers of 64-bit integers and factorials. int_pow sends negative exponents to
// float_pow, answers the bases -1, 0 and 1 directly, and otherwise squares in 64 bits, starting
// again in bigints when a product overflows.
ValueResult int_pow(int64_t m, int64_t d) {
    if (d < 0) {
        if (m == 0) return zero_division();
        return float_pow(static_cast<double>(m), static_cast<double>(d));
    }
    if (m == -1) return make_int(d % 2 == 0 ? 1 : -1);
    if (m == 0) return make_int(d == 0 ? 1 : 0);
    if (m == 1) return make_int(1);
    if (d >= (int64_t{1} << 32)) return unsupported(std::string(msg::integer_beyond_64_bits));
    int64_t result = 1, square = m;
    uint64_t e = static_cast<uint64_t>(d);
    while (true) {
        // For 3 ** 5, result goes 1, 3, 243 while square goes 3, 9, 81. The loop returns before a
        // square that is not needed could overflow.
        if ((e & 1) && __builtin_mul_overflow(result, square, &result)) break;
        e >>= 1;
        if (e == 0) return make_int(result);
        if (__builtin_mul_overflow(square, square, &square)) break;
    }
    return bigint_pow_checked(BigInt(static_cast<long>(m)), static_cast<uint64_t>(d));
}

ValueResult math_factorial(const PyValue& n) {
    if (!n.is(Kind::Int)) return type_error(std::string(msg::factorial_integral));
    int64_t x = n.as_int();
    if (x < 0) return value_error(std::string(msg::factorial_negative));
    // Refused before the product is formed, since its size grows with x.
    if (x > 200000) return unsupported(std::string(msg::integer_beyond_64_bits));
    return bigint_value(range_product(2, x));
}

}  // namespace tal::py
