#pragma once
// py/convert: conversions between the numeric kinds. Optional results never fail; the callers
// choose the error. Integers are normalised: Int whenever the value fits 64 bits.
#include "tal/py/rational.hpp"
#include "tal/py/value.hpp"

#include <optional>
#include <utility>

namespace tal::py {

// Any number as a double: Overflow for a big integer beyond the double range, Type "a number is
// required" for non-numbers, Type "Cannot convert expression to float" for a symbolic expression
// with free symbols.
PyResult<double> to_float(const PyValue& v);
std::optional<std::pair<double, double>> to_complex(const PyValue& v);
// Bool, Int, BigInt or Fraction as an exact rational; nothing for every other kind, Float included.
std::optional<Rational> to_exact_rational(const PyValue& v);
// A number or an Expr as an Expr value, exactly; nothing otherwise (or while no symbolic layer exists).
std::optional<PyValue> to_exact_expr(const PyValue& v);
// The exact value of a double: Value "cannot convert NaN to integer ratio", Overflow for infinities.
PyResult<Rational> float_to_rational(double x);
// The exact integer of a Bool, Int or BigInt; nothing for other kinds.
std::optional<BigInt> to_bigint(const PyValue& v);
PyValue int_from_bigint(const BigInt& n);
PyValue int_from_bigint(BigInt&& n);
// As int_from_bigint, refusing results beyond 4,194,304 bits with Unsupported "an integer beyond 64 bits".
ValueResult bigint_value(BigInt n);
PyResult<int64_t> bigint_to_int_checked(const BigInt& n);
// b^e with the 4,194,304-bit guard, normalised.
ValueResult bigint_pow_checked(const BigInt& base, uint64_t exponent);
// q^e for |e| <= 100000; ZeroDivision for a negative power of zero.
PyResult<Rational> fraction_pow_int(const Rational& base, int64_t exponent);

}  // namespace tal::py
