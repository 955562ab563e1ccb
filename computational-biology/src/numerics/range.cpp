/*
 * Counts from start towards an exclusive stop, the step's sign choosing the comparison: 5, 0, -2
 * gives 5, 3, 1.
 */
#include "numerics/range.hpp"

namespace bio {

tal::py::ValueVector range_values(int64_t start, int64_t stop, int64_t step) {
    tal::py::ValueVector items;
    if (step > 0)
        for (int64_t i = start; i < stop; i += step) items.push_back(tal::py::make_int(i));
    else if (step < 0)
        for (int64_t i = start; i > stop; i += step) items.push_back(tal::py::make_int(i));
    return items;
}

}  // namespace bio
