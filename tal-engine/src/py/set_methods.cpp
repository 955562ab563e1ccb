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

// Items and index have to change together, because lookups go through the index and its positions
// would otherwise refer to the old list. The items must already be free of repeats.
void replace_items(PySet& set, ValueVector items) {
    ExclusiveBorrow borrow(set.borrow);
    set.items = std::move(items);
    set.reindex();
}

// Starts from the receiver's elements and adds each argument's items in turn, so new elements
// follow in the order they are first met. The items are moved out of `others`, which is spent
// afterwards.
ValueVector set_union(const ValueVector& snapshot, std::vector<ValueVector>& others) {
    PyValue result = make_set(snapshot);
    auto& out = result.as<PySet>();
    for (ValueVector& other : others)
        for (PyValue& item : other) out.add(std::move(item));
    return std::move(out.items);
}

// Keeps the receiver's order. With no arguments all_of is true for every element, so the result is
// a copy of the snapshot. For 1, 2, 3 against [2, 3] and [3] only 3 stays.
ValueVector set_intersection(const ValueVector& snapshot, std::vector<ValueVector>& others) {
    std::vector<PyValue> lookups;
    // Each argument is indexed once up front, so the loop below does not scan it again for every
    // element.
    for (const ValueVector& other : others) lookups.push_back(indexed(other));
    ValueVector out;
    for (const PyValue& x : snapshot)
        if (std::all_of(lookups.begin(), lookups.end(), [&](const PyValue& o) { return is_in(o.as<PySet>(), x); }))
            out.push_back(x);
    return out;
}

// An element stays only if no argument holds it: 1, 2, 3 against [1] and [3] leaves 2. With no
// arguments nothing is dropped.
ValueVector set_difference(const ValueVector& snapshot, std::vector<ValueVector>& others) {
    std::vector<PyValue> lookups;
    for (const ValueVector& other : others) lookups.push_back(indexed(other));
    ValueVector out;
    for (const PyValue& x : snapshot)
        if (std::none_of(lookups.begin(), lookups.end(), [&](const PyValue& o) { return is_in(o.as<PySet>(), x); }))
            out.push_back(x);
    return out;
}

using Args = std::span<const PyValue>;

// add, remove and discard work on one element and read no iterable.
ValueResult set_add(const PyValue& receiver, std::string_view, Args args) {
    auto& set = receiver.as<PySet>();
    const PyValue& x = args[0];
    bool present;
    {
        // The shared borrow ends with this block, before the exclusive one is taken for the
        // insertion.
        SharedBorrow borrow(set.borrow);
        present = set.contains(x);
    }
    if (!present) {
        ExclusiveBorrow borrow(set.borrow);
        set.add(x);
    }
    return PyValue();
}

// remove refuses an element that is not there; discard does nothing then.
enum class WhenMissing { Refuse, Ignore };

// Returns None on success and, with Ignore, also for a missing element. With Refuse the key error
// carries the repr of the element.
ValueResult set_remove_element(PySet& set, const PyValue& x, WhenMissing missing) {
    size_t at;
    {
        SharedBorrow borrow(set.borrow);
        at = set.find(x);
    }
    if (at == KeyIndex::npos) {
        if (missing == WhenMissing::Refuse) return PyError{ErrorKind::Key, repr_value(x)};
        return PyValue();
    }
    ValueVector items;
    {
        SharedBorrow borrow(set.borrow);
        items = set.items;
    }
    // The index found above still fits, because the set has not been changed since. Erasing from
    // the copy keeps the order of the remaining elements.
    items.erase(items.begin() + static_cast<ptrdiff_t>(at));
    replace_items(set, std::move(items));
    return PyValue();
}

ValueResult set_remove(const PyValue& receiver, std::string_view, Args args) {
    return set_remove_element(receiver.as<PySet>(), args[0], WhenMissing::Refuse);
}

ValueResult set_discard(const PyValue& receiver, std::string_view, Args args) {
    return set_remove_element(receiver.as<PySet>(), args[0], WhenMissing::Ignore);
}

// Every other method reads the receiver's elements and the items of each argument first, so an
// argument that is not iterable is refused whatever the method would do with it.
struct SetCall {
    // A reference to the receiver itself, so a SetCall must not outlive the value it was read
    // from.
    PySet& set;
    ValueVector snapshot;
    std::vector<ValueVector> others;
};

PyResult<SetCall> read_call(const PyValue& receiver, Args args) {
    SetCall call{receiver.as<PySet>(), {}, {}};
    {
        // Released before the arguments are collected, as one of them may be the receiver.
        SharedBorrow borrow(call.set.borrow);
        call.snapshot = call.set.items;
    }
    call.others.reserve(args.size());
    // A failure here leaves the receiver untouched, since no method writes to it before read_call
    // has returned.
    for (const PyValue& arg : args) call.others.push_back(TRY(collect_items(arg)));
    return call;
}

// Removes the first element in the set's order, so repeated calls empty the set from the front.
ValueResult set_pop(const PyValue& receiver, std::string_view, Args args) {
    SetCall call = TRY(read_call(receiver, args));
    if (call.snapshot.empty()) return PyError{ErrorKind::Key, std::string(msg::pop_empty_set)};
    // Copied out before the erase, which destroys the element in the snapshot.
    PyValue first = call.snapshot.front();
    call.snapshot.erase(call.snapshot.begin());
    replace_items(call.set, std::move(call.snapshot));
    return first;
}

ValueResult set_copy(const PyValue& receiver, std::string_view, Args args) {
    SetCall call = TRY(read_call(receiver, args));
    // The snapshot comes from a set and has no repeats, so it needs no further pass through
    // dedup_values.
    return make_set(std::move(call.snapshot));
}

ValueResult set_clear(const PyValue& receiver, std::string_view, Args args) {
    // The snapshot is not needed to clear the set; the call is still made so that its argument
    // errors are returned before the elements are dropped.
    SetCall call = TRY(read_call(receiver, args));
    replace_items(call.set, {});
    return PyValue();
}

// The combining methods: s.union(...) makes a new set, s.update(...) replaces s's elements.
using Combine = ValueVector (*)(const ValueVector& snapshot, std::vector<ValueVector>& others);

// The combining function is a template argument, so every instance has the plain signature that
// the method table stores.
template <Combine combine>
ValueResult set_combined(const PyValue& receiver, std::string_view, Args args) {
    SetCall call = TRY(read_call(receiver, args));
    return make_set(combine(call.snapshot, call.others));
}

template <Combine combine>
ValueResult set_combine_update(const PyValue& receiver, std::string_view, Args args) {
    SetCall call = TRY(read_call(receiver, args));
    // The combination is complete before replace_items takes its exclusive borrow. For a set of 1
    // and 2, difference_update([2]) works out the list of 1 and then installs it.
    replace_items(call.set, combine(call.snapshot, call.others));
    return PyValue();
}

ValueResult set_symmetric_difference(const PyValue& receiver, std::string_view, Args args) {
    SetCall call = TRY(read_call(receiver, args));
    PyValue mine = make_set(call.snapshot);
    // The argument may be a list with repeats, which have to go before its elements are copied to
    // the result. For 1, 2 against [2, 3, 3], theirs is 2, 3 and the result 1, 3.
    PyValue theirs = make_set(dedup_values(std::move(call.others[0])));
    ValueVector out;
    for (const PyValue& x : call.snapshot)
        if (!is_in(theirs.as<PySet>(), x)) out.push_back(x);
    for (const PyValue& x : theirs.as<PySet>().items)
        if (!is_in(mine.as<PySet>(), x)) out.push_back(x);
    return make_set(std::move(out));
}

// issubset: every element is in the argument; isdisjoint: none is.
template <bool subset>
ValueResult set_each_in_other(const PyValue& receiver, std::string_view, Args args) {
    // One loop serves both tests by stopping at the first element whose membership differs from
    // `subset`: a missing one for issubset, a shared one for isdisjoint. An empty receiver passes
    // both.
    SetCall call = TRY(read_call(receiver, args));
    PyValue first = indexed(call.others[0]);
    const auto& lookup = first.as<PySet>();
    for (const PyValue& x : call.snapshot)
        if (is_in(lookup, x) != subset) return make_bool(false);
    return make_bool(true);
}

// The test runs over the argument's items, so repeats in it only cost time, and an empty argument
// gives true.
ValueResult set_issuperset(const PyValue& receiver, std::string_view, Args args) {
    SetCall call = TRY(read_call(receiver, args));
    PyValue mine = make_set(call.snapshot);
    for (const PyValue& x : call.others[0])
        if (!is_in(mine.as<PySet>(), x)) return make_bool(false);
    return make_bool(true);
}

// The number must cover the arguments a function indexes without a check of its own: 1 where
// args[0] or others[0] is read, and 0 for the combining methods, which accept an empty argument
// list.
constexpr Method methods[] = {
    {"add", set_add, 1},
    {"remove", set_remove, 1},
    {"discard", set_discard, 1},
    {"pop", set_pop, 0},
    {"copy", set_copy, 0},
    {"clear", set_clear, 0},
    {"union", set_combined<set_union>, 0},
    {"update", set_combine_update<set_union>, 0},
    {"intersection", set_combined<set_intersection>, 0},
    {"intersection_update", set_combine_update<set_intersection>, 0},
    {"difference", set_combined<set_difference>, 0},
    {"difference_update", set_combine_update<set_difference>, 0},
    {"symmetric_difference", set_symmetric_difference, 1},
    {"issubset", set_each_in_other<true>, 1},
    {"isdisjoint", set_each_in_other<false>, 1},
    {"issuperset", set_issuperset, 1},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const Method> set_methods() { return methods; }

}  // namespace tal::py
