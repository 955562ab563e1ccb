#pragma once
// py/sort: the stable sorts behind the sorting built-ins, on the three-way comparison. A failing
// comparison counts as "not before"; the sort still runs to its end and then reports the last
// failure met instead of the sorted items.
#include "tal/py/value.hpp"

#include <utility>
#include <vector>

namespace tal::py {

enum class SortOrder { Ascending, Reverse };

PyResult<ValueVector> sort_values(ValueVector items, SortOrder order);
// Pairs of (key, item), ordered by key.
PyResult<std::vector<ValuePair>> sort_by_key(std::vector<ValuePair> keyed, SortOrder order);

}  // namespace tal::py
