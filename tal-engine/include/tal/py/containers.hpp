#pragma once
// py/containers: set algebra of lists and sets, the set built-in, item assignment and dict update.
// Sets and dicts keep first-appearance order; equality is the runtime's ==.
#include "tal/py/symbolic.hpp"
#include "tal/py/value.hpp"

namespace tal::py {

// `op` is one of | & - ^; nothing when the operands are not two dicts (for |) or two lists/sets.
HookResult set_algebra(const PyValue& a, const PyValue& b, char op);
ValueResult builtin_set(const PyValue& iterable);
ValueVector dedup_values(ValueVector items);
// container[key] = value; the container changes in place, seen through every reference.
PyResult<void> set_item(const PyValue& container, const PyValue& key, PyValue value);
PyResult<void> dict_update(const PyValue& target, const PyValue& source);

}  // namespace tal::py
