#pragma once
// pyfrac: Python's Fraction() on exact rationals, and the reading of a Fraction from text.
#include "tal/py/rational.hpp"
#include "tal/py/value.hpp"

#include <span>
#include <string_view>

namespace tal::py {

// Integer, n/d, decimal and exponent forms with a sign and surrounding white space.
PyResult<Rational> parse_fraction(std::string_view text);
// Fraction(x) or Fraction(n, d); always a Fraction value, also when whole.
ValueResult builtin_fraction(std::span<const PyValue> arguments);

}  // namespace tal::py
