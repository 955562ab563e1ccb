#pragma once
// py/math_call: math.<name>(x) of the math module's one-argument functions on runtime values.
// Integers and fractions are rounded exactly and huge integers keep their logarithms; everything
// else goes through to_float and pymath's domain checks.
#include "tal/py/value.hpp"

#include <string_view>

namespace tal::py {

// Unsupported "math.{}" for a name the module does not have.
ValueResult math_call(std::string_view name, const PyValue& x);

}  // namespace tal::py
