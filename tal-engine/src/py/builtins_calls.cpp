// Built-in calls: f(args), len, zip and the subset test of sets.
#include "tal/py/builtins.hpp"

#include "tal/py/builtin_messages.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"

#include <algorithm>

namespace tal::py {

// Implements calling a value, taking a length, zipping and testing for a subset. The first three
// report a misuse by the program as an error result, while is_subset treats a wrong kind as a
// broken precondition of its caller. Length and subset read mutable containers under a shared
// borrow, whereas zip works on the vectors that collect_items hands over.
ValueResult call_value(const PyValue& callee, std::span<const PyValue> args) {
    if (!callee.is(Kind::Function)) return type_error(std::string(msg::not_callable));
    // A local share keeps the callable alive even if the call drops the caller's last reference.
    PyValue held = callee;
    auto& function = held.as<PyFunction>();
    TAL_VERIFY(static_cast<bool>(function.call));
    return function.call(args);
}

ValueResult builtin_len(const PyValue& value) {
    switch (value.kind()) {
    // Counts characters, not the bytes of the stored text.
    case Kind::Str: return make_int(static_cast<int64_t>(value.as<PyStr>().char_count()));
    case Kind::List: {
        auto& list = value.as<PyList>();
        SharedBorrow borrow(list.borrow);
        return make_int(static_cast<int64_t>(list.items.size()));
    }
    case Kind::Tuple: return make_int(static_cast<int64_t>(value.as<PyTuple>().items.size()));
    case Kind::Dict: {
        auto& dict = value.as<PyDict>();
        SharedBorrow borrow(dict.borrow);
        return make_int(static_cast<int64_t>(dict.entries.size()));
    }
    case Kind::Set: {
        auto& set = value.as<PySet>();
        SharedBorrow borrow(set.borrow);
        return make_int(static_cast<int64_t>(set.items.size()));
    }
    default: return type_error(std::string(msg::no_len));
    }
}

// Every iterable is collected in full before the first row is built, and an error in one ends the
// call. Lengths 3 and 2 give two rows; no arguments give an empty list.
ValueResult builtin_zip(std::span<const PyValue> iterables) {
    std::vector<ValueVector> columns;
    columns.reserve(iterables.size());
    for (const PyValue& iterable : iterables) columns.push_back(TRY(collect_items(iterable)));
    size_t rows = 0;
    // front() needs at least one column.
    if (!columns.empty()) {
        rows = columns.front().size();
        for (const ValueVector& column : columns) rows = std::min(rows, column.size());
    }
    ValueVector out;
    out.reserve(rows);
    for (size_t i = 0; i < rows; ++i) {
        ValueVector row;
        row.reserve(columns.size());
        // Moving is fine because the columns are local and each cell is read once; rows is the
        // shortest length, so i stays in range.
        for (ValueVector& column : columns) row.push_back(std::move(column[i]));
        out.push_back(make_tuple(std::move(row)));
    }
    return make_list(std::move(out));
}

// Stops at the first item of a that b lacks. An empty a is a subset of any set, and equal sets
// pass too.
bool is_subset(const PyValue& a, const PyValue& b) {
    TAL_VERIFY(a.is(Kind::Set) && b.is(Kind::Set));
    auto& x = a.as<PySet>();
    auto& y = b.as<PySet>();
    SharedBorrow bx(x.borrow);
    SharedBorrow by(y.borrow);
    return std::all_of(x.items.begin(), x.items.end(), [&](const PyValue& item) { return y.contains(item); });
}

}  // namespace tal::py
