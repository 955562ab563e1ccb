#pragma once
// py/ops: the runtime's operators. + - * / charge one unit of the work limit each before looking
// at their operands; every other operator here is free. Operands are only read.
#include "tal/py/value.hpp"

#include <optional>
#include <string_view>
#include <utility>

namespace tal::py {

ValueResult add_values(const PyValue& a, const PyValue& b);
ValueResult sub_values(const PyValue& a, const PyValue& b);
ValueResult mul_values(const PyValue& a, const PyValue& b);
ValueResult truediv_values(const PyValue& a, const PyValue& b);
ValueResult neg_value(const PyValue& a);
ValueResult pow_values(const PyValue& base, const PyValue& exponent);
ValueResult floordiv_values(const PyValue& a, const PyValue& b);
ValueResult mod_values(const PyValue& a, const PyValue& b);
ValueResult or_values(const PyValue& a, const PyValue& b);
ValueResult and_values(const PyValue& a, const PyValue& b);
ValueResult xor_values(const PyValue& a, const PyValue& b);
// target += value: a list target is extended in place; anything else is a +.
ValueResult iadd_values(const PyValue& target, const PyValue& value);

// The same operators on two Floats held as doubles, for code whose values are all floats: each
// charges its unit and fails as the value operator does (a zero divisor, the work limit).
PyResult<double> add_floats(double a, double b);
PyResult<double> sub_floats(double a, double b);
PyResult<double> mul_floats(double a, double b);
PyResult<double> div_floats(double a, double b);

// The kinds' own rules, which the operators above dispatch to.
// int.cpp: m ** d for two small ints (an Int, a BigInt within the limit, or a Float for d < 0).
ValueResult int_pow(int64_t m, int64_t d);
// sequence.cpp: str + str, list + list, tuple + tuple; str or list times an Int. Nothing for other operands.
std::optional<ValueResult> sequence_concat(const PyValue& a, const PyValue& b);
std::optional<ValueResult> sequence_repeat(const PyValue& a, const PyValue& b);

// Number helpers of the operators (float.cpp, complex.cpp).
using ComplexPair = std::pair<double, double>;
PyResult<ComplexPair> complex_div(ComplexPair a, ComplexPair b);
ValueResult float_pow(double x, double y);  // a Float, or a Complex for (-x)**fraction
ValueResult complex_pow(ComplexPair a, ComplexPair b);
PyResult<std::pair<double, double>> float_divmod(double x, double y);
double complex_magnitude(double re, double im);

// math.factorial
ValueResult math_factorial(const PyValue& n);

}  // namespace tal::py
