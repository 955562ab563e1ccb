#pragma once
// py/builtins: the built-in calls that procedures make with evaluated arguments: f(args), x[k],
// x[a:b:c], len, zip, the subset test of sets, and sorted and max with their keys. Each is an entry
// point with a fixed argument list; an argument left out is passed as absent. Positions count
// characters of a str, never bytes. Nothing is hashed as far as the results can tell: dict lookups
// find the first equal key in insertion order.
#include "tal/py/value.hpp"

#include <optional>
#include <span>

namespace tal::py {

// f(args): Type "object is not callable" unless f is a Function; its result passes unchanged.
ValueResult call_value(const PyValue& callee, std::span<const PyValue> args);

// x[k] on a str, list, tuple (an index), dict (an equal key) or match (a group).
ValueResult get_item(const PyValue& container, const PyValue& key);

// x[start:stop:step]: a str or tuple keeps its kind, every other iterable gives a list.
ValueResult slice_value(const PyValue& value, std::optional<int64_t> start, std::optional<int64_t> stop,
                        std::optional<int64_t> step);

ValueResult builtin_len(const PyValue& value);
// A new list of tuples, cut to the shortest argument.
ValueResult builtin_zip(std::span<const PyValue> iterables);

// Every element of a is equal to some element of b; both are sets.
bool is_subset(const PyValue& a, const PyValue& b);

// sorted(x, reverse=r): a stable sort by the runtime's ordering, then reversed as a whole.
// A comparison that fails does not stop the sort; the last such failure is the result.
ValueResult builtin_sorted(const PyValue& iterable, bool reverse);
// sorted(x, key=k, reverse=r): keys computed once per item; reverse turns the comparison round,
// so items with equal keys keep their input order either way.
ValueResult sorted_key(const PyValue& iterable, const PyValue& key, bool reverse);
// max(x, key=k): the first item with the greatest key; each comparison charges the work limit.
ValueResult max_key(const PyValue& iterable, const PyValue& key);

}  // namespace tal::py
