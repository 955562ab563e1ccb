#pragma once
// py/iter: iteration, membership, min and max, enumerate and dict(). A list is iterated live, so a
// loop sees items appended while it runs; every other iterable is collected when the loop starts.
#include "tal/py/value.hpp"

#include <optional>
#include <span>
#include <vector>

namespace tal::py {

// The state of one loop: a live position in a shared list, or collected items and a cursor.
class PyIter {
public:
    static PyIter live(PyValue list) { return PyIter(std::move(list), {}); }
    static PyIter collected(ValueVector items) { return PyIter(PyValue(), std::move(items)); }

private:
    PyIter(PyValue list, ValueVector items) : m_list(std::move(list)), m_items(std::move(items)) {}
    friend std::optional<PyValue> iter_next(PyIter& it);

    PyValue m_list;  // a List for the live form, None for the collected one
    int64_t m_position = 0;
    ValueVector m_items;
};

// iter(x): the error of collecting x when it is not iterable.
PyResult<PyIter> iter_value(const PyValue& value);
// The next item, or nothing once the iteration is over. Never fails.
std::optional<PyValue> iter_next(PyIter& it);

// item in container.
PyResult<bool> contains(const PyValue& container, const PyValue& item);
// min(args) or max(args): one argument is an iterable of candidates, several are the candidates.
// Ties keep the earliest candidate.
ValueResult min_max(std::span<const PyValue> args, bool is_max);
// enumerate(x) as a new list of (index, item) tuples.
ValueResult builtin_enumerate(const PyValue& iterable);
// dict(arg, **keywords): arg a dict or an iterable of pairs; the keyword pairs are stored after it.
ValueResult builtin_dict(const PyValue& arg, std::vector<ValuePair> keywords);

}  // namespace tal::py
