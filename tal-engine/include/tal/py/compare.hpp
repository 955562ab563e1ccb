#pragma once
// py/compare: the runtime's ==, <, <=, `is` and the three-way comparison behind sorting.
// Equality never fails; ordering refuses pairs of kinds that have no order.
#include "tal/py/value.hpp"

#include <optional>
#include <utility>

namespace tal::py {

enum class Ordering : int8_t { Less = -1, Equal = 0, Greater = 1 };

bool values_equal(const PyValue& a, const PyValue& b);
PyResult<Ordering> compare_values(const PyValue& a, const PyValue& b);
// Each charges one unit of the work limit first.
PyResult<bool> less_than(const PyValue& a, const PyValue& b);
PyResult<bool> less_equal(const PyValue& a, const PyValue& b);
bool is_same(const PyValue& a, const PyValue& b);
// Exact comparison of numbers; nothing when unordered (a NaN).
PyResult<std::optional<Ordering>> compare_numbers_exact(const PyValue& a, const PyValue& b);
// Both sides as arbitrary-precision floats; nothing when a side does not convert or is NaN.
std::optional<Ordering> compare_mpf(const PyValue& a, const PyValue& b);
std::optional<std::pair<int64_t, int64_t>> small_int_pair(const PyValue& a, const PyValue& b);
// A hash shared by equal values; nothing for values whose equality no hash can follow.
std::optional<uint64_t> value_hash(const PyValue& v);

}  // namespace tal::py
