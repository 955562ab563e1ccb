#pragma once
// range: the integers of range(start, stop, step) as a vector of runtime ints.
#include <cstdint>

#include "tal/py/value.hpp"

namespace bio {

// Empty for a step of 0. Bounds are list lengths and indexes, far from the 64-bit limits.
tal::py::ValueVector range_values(int64_t start, int64_t stop, int64_t step);

}  // namespace bio
