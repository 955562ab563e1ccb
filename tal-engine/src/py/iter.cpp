// Iteration, membership, min and max, enumerate and dict().
#include "tal/py/iter.hpp"

#include "tal/py/builtin_messages.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/containers.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"

namespace tal::py {

// Walks and searches container values, and builds lists and dicts from them. A list is iterated
// live: iter_value keeps the list itself and iter_next reads it under a shared borrow at each
// step, while other kinds are collected up front and handed out from that vector. min_max,
// builtin_enumerate and builtin_dict work on copies, so they hold no borrow while they compare or
// store.
PyResult<PyIter> iter_value(const PyValue& value) {
    if (value.is(Kind::List)) return PyIter::live(value);
    ValueVector items = TRY(collect_items(value));
    return PyIter::collected(std::move(items));
}

std::optional<PyValue> iter_next(PyIter& it) {
    if (!it.m_list.is(Kind::List)) {
        if (it.m_position >= static_cast<int64_t>(it.m_items.size())) return std::nullopt;
        // The collected item is moved out, so the iterator can go over its items just once.
        return std::move(it.m_items[static_cast<size_t>(it.m_position++)]);
    }
    // The length is read on every step, so items appended during the loop are visited.
    auto& list = it.m_list.as<PyList>();
    SharedBorrow borrow(list.borrow);
    int64_t at = it.m_position;
    // The position stops at INT64_MAX, so the increment cannot overflow.
    if (it.m_position < INT64_MAX) ++it.m_position;
    // The element is copied, as the list keeps its own.
    if (at < static_cast<int64_t>(list.items.size())) return list.items[static_cast<size_t>(at)];
    return std::nullopt;
}

PyResult<bool> contains(const PyValue& container, const PyValue& item) {
    switch (container.kind()) {
    case Kind::Str:
        if (!item.is(Kind::Str)) return type_error(std::string(msg::str_required));
        // A substring search: "bc" is in "abcd", and the empty string is found at position 0 of
        // whatever text.
        return container.as<PyStr>().text.find(item.as<PyStr>().text) != std::string::npos;
    case Kind::Dict: {
        auto& dict = container.as<PyDict>();
        SharedBorrow borrow(dict.borrow);
        // Membership in a dict looks at the keys and not at the values.
        return dict.find(item) != KeyIndex::npos;
    }
    case Kind::Set: {
        auto& set = container.as<PySet>();
        SharedBorrow borrow(set.borrow);
        return set.contains(item);
    }
    case Kind::List: {
        auto& list = container.as<PyList>();
        SharedBorrow borrow(list.borrow);
        for (const PyValue& element : list.items)
            if (values_equal(element, item)) return true;
        return false;
    }
    default: {
        // Kinds without a case of their own are collected and searched in order; a value that
        // cannot be collected returns its error.
        ValueVector items = TRY(collect_items(container));
        for (const PyValue& element : items)
            if (values_equal(element, item)) return true;
        return false;
    }
    }
}

ValueResult min_max(std::span<const PyValue> args, bool is_max) {
    ValueVector candidates;
    // A single argument is the collection to search, so min([3, 1]) and min(3, 1) both compare 3
    // with 1.
    if (args.size() == 1) candidates = TRY(collect_items(args[0]));
    else candidates.assign(args.begin(), args.end());
    if (candidates.empty()) return value_error(std::string(msg::empty_sequence));
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i) {
        // The comparison is strict in both directions, so among equal candidates the first one
        // stays: the maximum of 1 and 1.0 is 1.
        bool replace = is_max ? TRY(less_than(candidates[best], candidates[i]))
                              : TRY(less_than(candidates[i], candidates[best]));
        if (replace) best = i;
    }
    return std::move(candidates[best]);
}

ValueResult builtin_enumerate(const PyValue& iterable) {
    // The whole iterable is collected first, so the result is a finished list of pairs: "ab"
    // collected as two letters gives (0, "a") and (1, "b").
    ValueVector items = TRY(collect_items(iterable));
    ValueVector out;
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        out.push_back(make_tuple({make_int(static_cast<int64_t>(i)), std::move(items[i])}));
    return make_list(std::move(out));
}

ValueResult builtin_dict(const PyValue& arg, std::vector<ValuePair> keywords) {
    PyValue out = make_dict({});
    if (arg.is(Kind::Dict)) {
        std::vector<ValuePair> pairs;
        {
            // The pairs are copied so that the source dict is no longer borrowed while set_item
            // runs.
            auto& dict = arg.as<PyDict>();
            SharedBorrow borrow(dict.borrow);
            pairs = dict.entries;
        }
        for (auto& [key, value] : pairs) TRY(set_item(out, key, std::move(value)));
    } else {
        ValueVector items = TRY(collect_items(arg));
        for (const PyValue& item : items) {
            ValueVector pair = TRY(collect_items(item));
            // A bad element abandons the dict built so far, which no caller has seen yet.
            if (pair.size() != 2) return value_error(std::string(msg::dict_element_length));
            TRY(set_item(out, pair[0], std::move(pair[1])));
        }
    }
    // Keywords go in last, so for a key given both ways the keyword's value is the later
    // assignment.
    for (auto& [key, value] : keywords) TRY(set_item(out, key, std::move(value)));
    return out;
}

}  // namespace tal::py
