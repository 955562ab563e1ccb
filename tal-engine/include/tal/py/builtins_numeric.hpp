#pragma once
// py/builtins_numeric: the numeric built-ins the procedures call with evaluated values: abs, int,
// float, sum, x.denominator, math.fsum, math.gcd and math.comb. Each chooses by kind and leaves the
// arithmetic on plain numbers to pymath. Integer results are Int whenever they fit 64 bits.
#include "tal/py/value.hpp"

#include <optional>
#include <span>

namespace tal::py {

// Type "unsupported operand for abs" for non-numbers; Overflow for a complex with finite parts
// whose magnitude is infinite.
ValueResult builtin_abs(const PyValue& x);
// Python's int(x) with a str read as a decimal literal (at most 4300 digits).
ValueResult builtin_int(const PyValue& x);
// Python's float(x); a str is read as Python reads it.
ValueResult builtin_float(const PyValue& x);
// x.denominator: 1 for integers, a Fraction's denominator; Type for every other kind.
ValueResult denominator_of(const PyValue& x);
// sum(iterable, start): integers exactly, then floats with compensation, then anything else with +.
// An absent start is the Int 0.
ValueResult builtin_sum(const PyValue& iterable, const std::optional<PyValue>& start = std::nullopt);
// math.fsum: the exactly rounded float sum. An infinity beside any other item gives NaN.
ValueResult math_fsum(const PyValue& iterable);
// math.fsum of items already at hand, as math_fsum of a list of them.
ValueResult math_fsum_items(std::span<const PyValue> items);
ValueResult math_gcd(const PyValue& a, const PyValue& b);
ValueResult math_comb(const PyValue& n, const PyValue& k);
// A finite float truncated toward zero; Unsupported "an integer beyond 64 bits" when not finite.
ValueResult float_to_int(double x);

}  // namespace tal::py
