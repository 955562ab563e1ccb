// Str, list and tuple under the operators: concatenation, repetition and a list's +=.
#include "tal/py/containers.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"

namespace tal::py {

namespace {

// For a str this bounds the result's bytes. For a list the bound is divided by 16 and applied to
// the number of elements, which allows 134217728 of them.
constexpr size_t max_repeat_size = size_t{1} << 31;

PyError memory_error() { return PyError{ErrorKind::Other, "MemoryError"}; }

}  // namespace

// Both operands must be of the same kind. Any other pair, a list with a tuple included, gives an
// empty result and is left to the caller.
std::optional<ValueResult> sequence_concat(const PyValue& a, const PyValue& b) {
    if (a.is(Kind::Str) && b.is(Kind::Str)) return ValueResult(make_str(a.as<PyStr>().text + b.as<PyStr>().text));
    if (a.is(Kind::List) && b.is(Kind::List)) {
        ValueVector items;
        {
            // The inner block ends this borrow before b is borrowed, so adding a list to itself
            // does not hold two borrows on it at once.
            auto& x = a.as<PyList>();
            SharedBorrow borrow(x.borrow);
            items = x.items;
        }
        auto& y = b.as<PyList>();
        SharedBorrow borrow(y.borrow);
        items.insert(items.end(), y.items.begin(), y.items.end());
        return ValueResult(make_list(std::move(items)));
    }
    if (a.is(Kind::Tuple) && b.is(Kind::Tuple)) {
        // Copying the left items gives the new tuple storage of its own and leaves both operands
        // as they were.
        ValueVector items = a.as<PyTuple>().items;
        const auto& y = b.as<PyTuple>().items;
        items.insert(items.end(), y.begin(), y.end());
        return ValueResult(make_tuple(std::move(items)));
    }
    return std::nullopt;
}

std::optional<ValueResult> sequence_repeat(const PyValue& a, const PyValue& b) {
    // Repetition needs exactly an Int count; a Bool does not count.
    const PyValue* seq = nullptr;
    int64_t count = 0;
    // The count may stand on either side, so 3 * "ab" and "ab" * 3 take the same path. Tuples are
    // not handled here and fall through to the empty result.
    if ((a.is(Kind::Str) || a.is(Kind::List)) && b.is(Kind::Int)) {
        seq = &a;
        count = b.as_int();
    } else if ((b.is(Kind::Str) || b.is(Kind::List)) && a.is(Kind::Int)) {
        seq = &b;
        count = a.as_int();
    } else {
        return std::nullopt;
    }
    if (seq->is(Kind::Str)) {
        const std::string& text = seq->as<PyStr>().text;
        // Besides giving the empty str, this keeps a zero count out of the division below and a
        // negative one out of the unsigned cast.
        if (count <= 0 || text.empty()) return ValueResult(make_str(std::string()));
        // Dividing the limit avoids a product that could overflow. With a count of 1000000000 the
        // quotient is 2, so a text of 2 bytes passes and one of 3 is refused.
        if (text.size() > max_repeat_size / static_cast<uint64_t>(count)) return ValueResult(memory_error());
        std::string out;
        out.reserve(text.size() * static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) out += text;
        return ValueResult(make_str(std::move(out)));
    }
    auto& list = seq->as<PyList>();
    SharedBorrow borrow(list.borrow);
    ValueVector out;
    // A zero or negative count and an empty list both skip the fill and give a new empty list.
    if (count > 0 && !list.items.empty()) {
        // The same test by division, on elements: with a count of 100000000 the quotient is 1, so
        // a list of two is refused.
        if (list.items.size() > max_repeat_size / 16 / static_cast<uint64_t>(count)) return ValueResult(memory_error());
        // A one-element list ([x] * n, how tables are made) is a plain fill.
        if (list.items.size() == 1) {
            out.assign(static_cast<size_t>(count), list.items[0]);
        } else {
            out.reserve(list.items.size() * static_cast<size_t>(count));
            for (int64_t i = 0; i < count; ++i) out.insert(out.end(), list.items.begin(), list.items.end());
        }
    }
    return ValueResult(make_list(std::move(out)));
}

// A list extended by a list or tuple is changed in place. Any other pair goes to add_values.
ValueResult iadd_values(const PyValue& target, const PyValue& value) {
    if (target.is(Kind::List) && (value.is(Kind::List) || value.is(Kind::Tuple))) {
        // Collected first, so that x += x doubles x.
        ValueVector items = TRY(collect_items(value));
        auto& list = target.as<PyList>();
        // Taken only after the items have been collected, since value may be this same list and
        // would then be read under an exclusive borrow.
        ExclusiveBorrow borrow(list.borrow);
        list.items.insert(list.items.end(), std::make_move_iterator(items.begin()),
                          std::make_move_iterator(items.end()));
        // Returning the same value lets the assignment keep the target's identity, so other
        // references to the list see the new elements.
        return target;
    }
    return add_values(target, value);
}

}  // namespace tal::py
