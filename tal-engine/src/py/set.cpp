// Set algebra of lists and sets, and the set built-in. Results keep first-appearance order.
#include "tal/py/containers.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"

namespace tal::py {

namespace {

// Lists take part in the algebra as well as sets, but the result is a set either way.
bool list_or_set(const PyValue& v) { return v.is(Kind::List) || v.is(Kind::Set); }

// Membership in a collection by the runtime's ==, through a throw-away indexed set.
class Membership {
public:
    explicit Membership(const ValueVector& items) : m_holder(PyValue::adopt(Kind::Set, new PySet(items))) {}
    bool contains(const PyValue& v) const { return m_holder.as<PySet>().contains(v); }

private:
    PyValue m_holder;
};

}  // namespace

// The first of several equal items is the one kept, so [1, 2, 1] gives [1, 2].
ValueVector dedup_values(ValueVector items) {
    auto* kept = new PySet({});
    // The holder owns the set and frees it on return. Moving its items out leaves its index stale,
    // which does no harm because the set is not used again.
    PyValue holder = PyValue::adopt(Kind::Set, kept);
    for (PyValue& item : items) kept->add(std::move(item));
    return std::move(kept->items);
}

ValueResult builtin_set(const PyValue& iterable) {
    ValueVector items = TRY(collect_items(iterable));
    return make_set(dedup_values(std::move(items)));
}

HookResult set_algebra(const PyValue& a, const PyValue& b, char op) {
    // Two dicts support only the union. It goes into a new dict, with b applied after a, so
    // neither operand is changed.
    if (a.is(Kind::Dict) && b.is(Kind::Dict)) {
        if (op != '|') return std::nullopt;
        PyValue merged = make_dict({});
        if (auto r = dict_update(merged, a); !r.has_value()) return ValueResult(std::move(r).error());
        if (auto r = dict_update(merged, b); !r.has_value()) return ValueResult(std::move(r).error());
        return ValueResult(std::move(merged));
    }
    if (!list_or_set(a) || !list_or_set(b)) return std::nullopt;
    // Both sides are collected into vectors of their own before any comparison, so a and b may be
    // the same object. If both fail, the error of a is reported.
    PyResult<ValueVector> ra = collect_items(a);
    PyResult<ValueVector> rb = collect_items(b);
    if (!ra.has_value()) return ValueResult(std::move(ra).error());
    if (!rb.has_value()) return ValueResult(std::move(rb).error());
    const ValueVector& A = ra.value();
    const ValueVector& B = rb.value();
    ValueVector candidates;
    switch (op) {
    case '|': {
        // Elements of A keep their places and those found only in B follow: [1, 2] | [2, 3] gives
        // 1, 2, 3.
        Membership in_a(A);
        candidates = A;
        for (const PyValue& v : B)
            if (!in_a.contains(v)) candidates.push_back(v);
        break;
    }
    case '&': {
        Membership in_b(B);
        for (const PyValue& v : A)
            if (in_b.contains(v)) candidates.push_back(v);
        break;
    }
    case '-': {
        Membership in_b(B);
        for (const PyValue& v : A)
            if (!in_b.contains(v)) candidates.push_back(v);
        break;
    }
    // Any operator other than |, & and - lands here and gives the symmetric difference, so the
    // caller must filter operators first. Elements only in A come before those only in B.
    default: {
        Membership in_a(A);
        Membership in_b(B);
        for (const PyValue& v : A)
            if (!in_b.contains(v)) candidates.push_back(v);
        for (const PyValue& v : B)
            if (!in_a.contains(v)) candidates.push_back(v);
        break;
    }
    }
    // A list operand can hold repeats that pass the tests above: [1, 1] - [2] leaves two
    // candidates but one element.
    return ValueResult(make_set(dedup_values(std::move(candidates))));
}

}  // namespace tal::py
