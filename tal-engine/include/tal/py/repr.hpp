#pragma once
// py/repr: the two texts of every value (repr and str), the quoting of texts (the str core's), and the decimal
// text of big integers with its 4300-digit limit.
#include "tal/py/rational.hpp"
#include "tal/py/value.hpp"
#include "tal/pystr.hpp"

#include <string>
#include <string_view>

namespace tal::py {

std::string repr_value(const PyValue& v);
std::string value_str(const PyValue& v);
using pystr::quote_text;
// Value error past 4300 digits (the sign not counted).
PyResult<std::string> int_to_decimal(const BigInt& n);
std::string complex_part_text(double x);

}  // namespace tal::py
