// sorted() and max() with their keys, over the stable sorts of py/sort (a failing comparison does
// not stop a sort; the last failure is the result). Sorting charges no work; max's comparisons do.
#include "tal/py/builtins.hpp"

#include "tal/py/builtin_messages.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/sort.hpp"

namespace tal::py {

// Sorts the items of an iterable, or picks the largest by key. Each function first copies the
// items out through collect_items, so key calls run against that copy and not the container. The
// sorts hand items, alone or paired with their keys, to py/sort and wrap the outcome in a new
// list, while max_key keeps a running best.
ValueResult builtin_sorted(const PyValue& iterable, bool reverse) {
    ValueVector items = TRY(collect_items(iterable));
    ValueVector sorted = TRY(sort_values(std::move(items), reverse ? SortOrder::Reverse : SortOrder::Ascending));
    return make_list(std::move(sorted));
}

ValueResult sorted_key(const PyValue& iterable, const PyValue& key, bool reverse) {
    ValueVector items = TRY(collect_items(iterable));
    std::vector<ValuePair> keyed;
    keyed.reserve(items.size());
    for (PyValue& item : items) {
        // Checked per item, so with no items the key is not looked at and the result is an empty
        // list.
        if (!key.is(Kind::Function)) return type_error(std::string(msg::not_callable));
        PyValue k = TRY(key.as<PyFunction>().call(std::span<const PyValue>(&item, 1)));
        // The key call borrows the item through a one-element span, so the item may be moved only
        // afterwards.
        keyed.emplace_back(std::move(k), std::move(item));
    }
    keyed = TRY(sort_by_key(std::move(keyed), reverse ? SortOrder::Reverse : SortOrder::Ascending));
    ValueVector out;
    out.reserve(keyed.size());
    for (auto& pair : keyed) out.push_back(std::move(pair.second));
    return make_list(std::move(out));
}

ValueResult max_key(const PyValue& iterable, const PyValue& key) {
    ValueVector items = TRY(collect_items(iterable));
    if (items.empty()) return value_error(std::string(msg::empty_sequence));
    if (!key.is(Kind::Function)) return type_error(std::string(msg::not_callable));
    // Keeps the function object alive while `function` refers into it.
    PyValue held = key;
    auto& function = held.as<PyFunction>();
    size_t best = 0;
    PyValue best_key = TRY(function.call(std::span<const PyValue>(&items[0], 1)));
    for (size_t i = 1; i < items.size(); ++i) {
        PyValue this_key = TRY(function.call(std::span<const PyValue>(&items[i], 1)));
        // Strictly less, so the first of equal maxima wins: keys 3, 5, 5 give index 1.
        bool better = TRY(less_than(best_key, this_key));
        if (better) {
            best = i;
            best_key = std::move(this_key);
        }
    }
    return std::move(items[best]);
}

}  // namespace tal::py
