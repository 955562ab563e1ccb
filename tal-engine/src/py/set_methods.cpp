// The methods of sets, on the ordered element list. Each call works on a snapshot of the receiver
// and on the collected items of its arguments, both taken before the receiver is changed, so a set
// can be combined with itself (s.difference_update(s) empties s).
#include "tal/py/methods.hpp"

#include "tal/py/builtin_messages.hpp"
#include "tal/py/containers.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/repr.hpp"

#include <algorithm>

namespace tal::py {

namespace {

bool is_in(const PySet& set, const PyValue& x) { return set.contains(x); }

// A throw-away indexed set of items (repeats dropped), for membership tests.
PyValue indexed(const ValueVector& items) { return make_set(dedup_values(items)); }

void replace_items(PySet& set, ValueVector items) {
    ExclusiveBorrow borrow(set.borrow);
    set.items = std::move(items);
    set.reindex();
}

ValueVector set_union(const ValueVector& snapshot, std::vector<ValueVector>& others) {
    PyValue result = make_set(snapshot);
    auto& out = result.as<PySet>();
    for (ValueVector& other : others)
        for (PyValue& item : other) out.add(std::move(item));
    return std::move(out.items);
}

ValueVector set_intersection(const ValueVector& snapshot, const std::vector<ValueVector>& others) {
    std::vector<PyValue> lookups;
    for (const ValueVector& other : others) lookups.push_back(indexed(other));
    ValueVector out;
    for (const PyValue& x : snapshot)
        if (std::all_of(lookups.begin(), lookups.end(), [&](const PyValue& o) { return is_in(o.as<PySet>(), x); }))
            out.push_back(x);
    return out;
}

ValueVector set_difference(const ValueVector& snapshot, const std::vector<ValueVector>& others) {
    std::vector<PyValue> lookups;
    for (const ValueVector& other : others) lookups.push_back(indexed(other));
    ValueVector out;
    for (const PyValue& x : snapshot)
        if (std::none_of(lookups.begin(), lookups.end(), [&](const PyValue& o) { return is_in(o.as<PySet>(), x); }))
            out.push_back(x);
    return out;
}

}  // namespace

ValueResult set_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
    auto& set = receiver.as<PySet>();
    if (name == "add" || name == "remove" || name == "discard") {
        PyValue x = TRY(method_argument(args, 0, name));
        if (name == "add") {
            bool present;
            {
                SharedBorrow borrow(set.borrow);
                present = set.contains(x);
            }
            if (!present) {
                ExclusiveBorrow borrow(set.borrow);
                set.add(std::move(x));
            }
            return PyValue();
        }
        size_t at;
        {
            SharedBorrow borrow(set.borrow);
            at = set.find(x);
        }
        if (at == KeyIndex::npos) {
            if (name == "remove") return PyError{ErrorKind::Key, repr_value(x)};
            return PyValue();
        }
        ValueVector items;
        {
            SharedBorrow borrow(set.borrow);
            items = set.items;
        }
        items.erase(items.begin() + static_cast<ptrdiff_t>(at));
        replace_items(set, std::move(items));
        return PyValue();
    }

    ValueVector snapshot;
    {
        SharedBorrow borrow(set.borrow);
        snapshot = set.items;
    }
    std::vector<ValueVector> others;
    others.reserve(args.size());
    for (const PyValue& arg : args) others.push_back(TRY(collect_items(arg)));
    auto needs_one = [&]() -> PyResult<void> {
        if (others.empty()) return type_error(fill(msg::missing_method_argument, name));
        return {};
    };

    if (name == "pop") {
        if (snapshot.empty()) return PyError{ErrorKind::Key, std::string(msg::pop_empty_set)};
        PyValue first = snapshot.front();
        snapshot.erase(snapshot.begin());
        replace_items(set, std::move(snapshot));
        return first;
    }
    if (name == "copy") return make_set(std::move(snapshot));
    if (name == "clear") {
        replace_items(set, {});
        return PyValue();
    }
    if (name == "union") return make_set(set_union(snapshot, others));
    if (name == "update") {
        replace_items(set, set_union(snapshot, others));
        return PyValue();
    }
    if (name == "intersection") return make_set(set_intersection(snapshot, others));
    if (name == "intersection_update") {
        replace_items(set, set_intersection(snapshot, others));
        return PyValue();
    }
    if (name == "difference") return make_set(set_difference(snapshot, others));
    if (name == "difference_update") {
        replace_items(set, set_difference(snapshot, others));
        return PyValue();
    }
    if (name == "symmetric_difference") {
        TRY(needs_one());
        PyValue mine = make_set(snapshot);
        PyValue theirs = make_set(dedup_values(std::move(others[0])));
        ValueVector out;
        for (const PyValue& x : snapshot)
            if (!is_in(theirs.as<PySet>(), x)) out.push_back(x);
        for (const PyValue& x : theirs.as<PySet>().items)
            if (!is_in(mine.as<PySet>(), x)) out.push_back(x);
        return make_set(std::move(out));
    }
    if (name == "issubset" || name == "isdisjoint") {
        TRY(needs_one());
        PyValue first = indexed(others[0]);
        const auto& lookup = first.as<PySet>();
        bool subset = name == "issubset";
        for (const PyValue& x : snapshot)
            if (is_in(lookup, x) != subset) return make_bool(false);
        return make_bool(true);
    }
    if (name == "issuperset") {
        TRY(needs_one());
        PyValue mine = make_set(snapshot);
        for (const PyValue& x : others[0])
            if (!is_in(mine.as<PySet>(), x)) return make_bool(false);
        return make_bool(true);
    }
    return unsupported(fill(msg::unknown_set_method, name));
}

}  // namespace tal::py
