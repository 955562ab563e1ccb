// sorted() and max() with their keys. The comparisons can fail (kinds without an order, a NaN), so
// the sort is our own stable one, never std::sort with a comparator that may be inconsistent: a
// failing comparison counts as "not less", the sort runs to its end, and the last failure recorded
// is the result. Insertion sort up to 20 items, a stable merge sort above.
#include "tal/py/builtins.hpp"

#include "tal/py/builtin_messages.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"

#include <numeric>

namespace tal::py {

namespace {

constexpr size_t insertion_sort_limit = 20;

// "a goes before b" over the sort keys, remembering the last failure.
class KeyOrder {
public:
    KeyOrder(const ValueVector& keys, bool reversed) : m_keys(keys), m_reversed(reversed) {}

    bool less(size_t a, size_t b) {
        const PyValue& x = m_keys[m_reversed ? b : a];
        const PyValue& y = m_keys[m_reversed ? a : b];
        PyResult<Ordering> r = compare_values(x, y);
        if (!r.has_value()) {
            m_failure = std::move(r).error();
            return false;
        }
        return r.value() == Ordering::Less;
    }
    std::optional<PyError>& failure() { return m_failure; }

private:
    const ValueVector& m_keys;
    bool m_reversed;
    std::optional<PyError> m_failure;
};

void insertion_sort(std::vector<size_t>& order, size_t lo, size_t hi, KeyOrder& cmp) {
    for (size_t i = lo + 1; i < hi; ++i) {
        size_t moving = order[i];
        size_t j = i;
        while (j > lo && cmp.less(moving, order[j - 1])) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = moving;
    }
}

void merge_sort(std::vector<size_t>& order, std::vector<size_t>& buffer, size_t lo, size_t hi, KeyOrder& cmp) {
    if (hi - lo <= insertion_sort_limit) {
        insertion_sort(order, lo, hi, cmp);
        return;
    }
    size_t mid = lo + (hi - lo) / 2;
    merge_sort(order, buffer, lo, mid, cmp);
    merge_sort(order, buffer, mid, hi, cmp);
    // Equal items: the left run goes first, which keeps the sort stable.
    size_t i = lo, j = mid, out = lo;
    while (i < mid && j < hi) buffer[out++] = cmp.less(order[j], order[i]) ? order[j++] : order[i++];
    while (i < mid) buffer[out++] = order[i++];
    while (j < hi) buffer[out++] = order[j++];
    std::copy(buffer.begin() + static_cast<ptrdiff_t>(lo), buffer.begin() + static_cast<ptrdiff_t>(hi),
              order.begin() + static_cast<ptrdiff_t>(lo));
}

// The positions of the items in sorted order, or the last comparison failure.
PyResult<std::vector<size_t>> stable_order(const ValueVector& keys, bool reversed) {
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    KeyOrder cmp(keys, reversed);
    std::vector<size_t> buffer(keys.size());
    merge_sort(order, buffer, 0, order.size(), cmp);
    if (cmp.failure()) return std::move(*cmp.failure());
    return order;
}

PyValue list_in_order(ValueVector& items, const std::vector<size_t>& order) {
    ValueVector out;
    out.reserve(order.size());
    for (size_t i : order) out.push_back(std::move(items[i]));
    return make_list(std::move(out));
}

}  // namespace

ValueResult builtin_sorted(const PyValue& iterable, bool reverse) {
    ValueVector items = TRY(collect_items(iterable));
    std::vector<size_t> order = TRY(stable_order(items, false));
    if (reverse) std::reverse(order.begin(), order.end());
    return list_in_order(items, order);
}

ValueResult sorted_key(const PyValue& iterable, const PyValue& key, bool reverse) {
    ValueVector items = TRY(collect_items(iterable));
    ValueVector keys;
    keys.reserve(items.size());
    for (const PyValue& item : items) {
        if (!key.is(Kind::Function)) return type_error(std::string(msg::not_callable));
        keys.push_back(TRY(key.as<PyFunction>().call(std::span<const PyValue>(&item, 1))));
    }
    std::vector<size_t> order = TRY(stable_order(keys, reverse));
    return list_in_order(items, order);
}

ValueResult max_key(const PyValue& iterable, const PyValue& key) {
    ValueVector items = TRY(collect_items(iterable));
    if (items.empty()) return value_error(std::string(msg::empty_sequence));
    if (!key.is(Kind::Function)) return type_error(std::string(msg::not_callable));
    PyValue held = key;
    auto& function = held.as<PyFunction>();
    size_t best = 0;
    PyValue best_key = TRY(function.call(std::span<const PyValue>(&items[0], 1)));
    for (size_t i = 1; i < items.size(); ++i) {
        PyValue this_key = TRY(function.call(std::span<const PyValue>(&items[i], 1)));
        bool better = TRY(less_than(best_key, this_key));
        if (better) {
            best = i;
            best_key = std::move(this_key);
        }
    }
    return std::move(items[best]);
}

}  // namespace tal::py
