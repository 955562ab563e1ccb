// Stable merge sort (insertion sort for short runs) with a comparison that may fail. Written out
// here because the standard sorts assume a consistent comparison, which a failing one is not.
#include "tal/py/sort.hpp"

#include "tal/py/compare.hpp"

#include <algorithm>
#include <optional>

namespace tal::py {

namespace {

constexpr size_t insertion_limit = 16;

template <typename T, typename Before>
void insertion_sort(std::vector<T>& v, size_t lo, size_t hi, Before& before) {
    for (size_t i = lo + 1; i < hi; ++i) {
        T item = std::move(v[i]);
        size_t j = i;
        while (j > lo && before(item, v[j - 1])) {
            v[j] = std::move(v[j - 1]);
            --j;
        }
        v[j] = std::move(item);
    }
}

template <typename T, typename Before>
void merge_sort(std::vector<T>& v, std::vector<T>& scratch, size_t lo, size_t hi, Before& before) {
    if (hi - lo <= insertion_limit) {
        insertion_sort(v, lo, hi, before);
        return;
    }
    size_t mid = lo + (hi - lo) / 2;
    merge_sort(v, scratch, lo, mid, before);
    merge_sort(v, scratch, mid, hi, before);
    scratch.clear();
    size_t i = lo, j = mid;
    // Take from the right run only when its item is strictly before: equal items keep their order.
    while (i < mid && j < hi) {
        if (before(v[j], v[i])) scratch.push_back(std::move(v[j++]));
        else scratch.push_back(std::move(v[i++]));
    }
    while (i < mid) scratch.push_back(std::move(v[i++]));
    while (j < hi) scratch.push_back(std::move(v[j++]));
    for (size_t k = 0; k < scratch.size(); ++k) v[lo + k] = std::move(scratch[k]);
}

template <typename T, typename Before>
void stable_sort(std::vector<T>& v, Before& before) {
    if (v.size() < 2) return;
    std::vector<T> scratch;
    scratch.reserve(v.size());
    merge_sort(v, scratch, 0, v.size(), before);
}

// "a before b" when the comparison gives `wanted`; a failure is remembered and counts as false.
struct Before {
    Ordering wanted;
    std::optional<PyError> failure;
    bool operator()(const PyValue& a, const PyValue& b) {
        PyResult<Ordering> r = compare_values(a, b);
        if (!r.has_value()) {
            failure = std::move(r).error();
            return false;
        }
        return r.value() == wanted;
    }
    bool operator()(const ValuePair& a, const ValuePair& b) { return (*this)(a.first, b.first); }
};

}  // namespace

PyResult<ValueVector> sort_values(ValueVector items, SortOrder order) {
    Before before{Ordering::Less, std::nullopt};
    stable_sort(items, before);
    if (before.failure) return std::move(*before.failure);
    // The reverse of the ascending result as a whole: equal items come out in reverse order.
    if (order == SortOrder::Reverse) std::reverse(items.begin(), items.end());
    return items;
}

PyResult<std::vector<ValuePair>> sort_by_key(std::vector<ValuePair> keyed, SortOrder order) {
    // Reversed by the comparison itself, so equal keys keep their order of appearance.
    Before before{order == SortOrder::Reverse ? Ordering::Greater : Ordering::Less, std::nullopt};
    stable_sort(keyed, before);
    if (before.failure) return std::move(*before.failure);
    return keyed;
}

}  // namespace tal::py
