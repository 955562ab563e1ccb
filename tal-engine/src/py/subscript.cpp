// Subscripts and slices. Positions of a str count characters; a slice walk never wraps around,
// whatever the size of its step.
#include "tal/clamp.hpp"
#include "tal/py/builtins.hpp"

#include "tal/py/builtin_messages.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/re_values.hpp"
#include "tal/py/repr.hpp"

namespace tal::py {

namespace {

PyError index_error(int64_t position) { return PyError{ErrorKind::Index, std::to_string(position)}; }

// The adjusted position of an index into a sequence of `length`, or the Index error carrying it.
PyResult<size_t> sequence_position(const PyValue& key, size_t length) {
    int64_t index = TRY(to_i64(key));
    auto n = static_cast<int64_t>(length);
    int64_t p = index < 0 ? index + n : index;
    if (p < 0 || p >= n) return index_error(p);
    return static_cast<size_t>(p);
}

// One character of a str: O(1) for an all-ASCII text (the count and the ASCII flag are kept in the
// object), a short walk from a kept checkpoint otherwise.
ValueResult str_item(const PyStr& str, const PyValue& key) {
    // The key is read before the text is counted, so its error comes first.
    TRY(to_i64(key));
    size_t p = TRY(sequence_position(key, str.char_count()));
    if (str.is_ascii()) return make_str(std::string(1, str.text[p]));
    size_t begin = str.byte_offset(p);
    return make_str(str.text.substr(begin, str.byte_offset(p + 1) - begin));
}

ValueResult dict_item(PyDict& dict, const PyValue& key) {
    SharedBorrow borrow(dict.borrow);
    size_t at = dict.find(key);
    if (at == KeyIndex::npos) return PyError{ErrorKind::Key, repr_value(key)};
    return dict.entries[at].second;
}

// The positions a slice selects out of n items: `length` of them, from `start` on by `step`. A walk
// never wraps around, whatever the size of its step.
struct SliceRange {
    int64_t start = 0;
    int64_t step = 1;
    size_t length = 0;
    size_t at(size_t k) const { return static_cast<size_t>(start + static_cast<int64_t>(k) * step); }
};

PyResult<SliceRange> slice_range(size_t count, std::optional<int64_t> start_arg, std::optional<int64_t> stop_arg,
                                 std::optional<int64_t> step_arg) {
    auto n = static_cast<int64_t>(count);
    int64_t step = step_arg.value_or(1);
    if (step == 0) return value_error(std::string(msg::slice_step_zero));
    auto adjusted = [n](std::optional<int64_t> v) -> std::optional<int64_t> {
        if (v && *v < 0) return *v + n;
        return v;
    };
    std::optional<int64_t> start = adjusted(start_arg);
    std::optional<int64_t> stop = adjusted(stop_arg);
    SliceRange r;
    r.step = step;
    if (step < 0) {
        int64_t from = start ? clamp_between<int64_t>(*start, -1, n - 1) : n - 1;
        int64_t to = stop ? clamp_between<int64_t>(*stop, -1, n - 1) : -1;
        r.start = from;
        // Both ends lie in [-1, n - 1], so the span and the step's size fit in unsigned arithmetic.
        if (from > to)
            r.length = static_cast<size_t>((static_cast<uint64_t>(from - to) - 1) / (0 - static_cast<uint64_t>(step)) +
                                           1);
    } else {
        int64_t from = start ? clamp_between<int64_t>(*start, 0, n) : 0;
        int64_t to = stop ? clamp_between<int64_t>(*stop, 0, n) : n;
        r.start = from;
        if (from < to)
            r.length = static_cast<size_t>((static_cast<uint64_t>(to - from) - 1) / static_cast<uint64_t>(step) + 1);
    }
    return r;
}

ValueResult str_slice(const PyStr& str, std::optional<int64_t> start, std::optional<int64_t> stop,
                      std::optional<int64_t> step) {
    const std::string& text = str.text;
    SliceRange r = TRY(slice_range(str.char_count(), start, stop, step));
    if (r.length == 0) return make_str(std::string());
    if (r.step == 1) {
        size_t begin = str.byte_offset(r.at(0));
        return make_str(text.substr(begin, str.byte_offset(r.at(r.length - 1) + 1) - begin));
    }
    std::string out;
    if (str.is_ascii()) {  // characters are bytes
        out.resize(r.length);
        if (r.step == -1) {
            const char* from = text.data() + r.at(0);
            char* to = out.data();
            for (size_t k = 0; k < r.length; ++k) to[k] = from[-static_cast<std::ptrdiff_t>(k)];
            return make_str(std::move(out));
        }
        for (size_t k = 0; k < r.length; ++k) out[k] = text[r.at(k)];
        return make_str(std::move(out));
    }
    for (size_t k = 0; k < r.length; ++k) {
        size_t p = r.at(k);
        size_t begin = str.byte_offset(p);
        out.append(text, begin, str.byte_offset(p + 1) - begin);
    }
    return make_str(std::move(out));
}

}  // namespace

ValueResult get_item(const PyValue& container, const PyValue& key) {
    switch (container.kind()) {
    case Kind::Str: return str_item(container.as<PyStr>(), key);
    case Kind::List: {
        auto& list = container.as<PyList>();
        SharedBorrow borrow(list.borrow);
        if (key.is(Kind::Int)) {  // the common case, without a Result for the position
            auto n = static_cast<int64_t>(list.items.size());
            int64_t p = key.as_int() < 0 ? key.as_int() + n : key.as_int();
            if (p >= 0 && p < n) return list.items[static_cast<size_t>(p)];
        }
        size_t p = TRY(sequence_position(key, list.items.size()));
        return list.items[p];
    }
    case Kind::Tuple: {
        const auto& items = container.as<PyTuple>().items;
        size_t p = TRY(sequence_position(key, items.size()));
        return items[p];
    }
    case Kind::Dict: return dict_item(container.as<PyDict>(), key);
    case Kind::Match: return match_group_value(container, key);
    default: return type_error(std::string(msg::not_subscriptable));
    }
}

ValueResult slice_value(const PyValue& value, std::optional<int64_t> start, std::optional<int64_t> stop,
                        std::optional<int64_t> step) {
    if (value.is(Kind::Str)) return str_slice(value.as<PyStr>(), start, stop, step);
    auto select = [&](const ValueVector& items) -> PyResult<ValueVector> {
        SliceRange r = TRY(slice_range(items.size(), start, stop, step));
        ValueVector out;
        out.reserve(r.length);
        for (size_t k = 0; k < r.length; ++k) out.push_back(items[r.at(k)]);
        return out;
    };
    switch (value.kind()) {
    case Kind::List: {
        auto& list = value.as<PyList>();
        ValueVector out;
        {
            SharedBorrow borrow(list.borrow);
            out = TRY(select(list.items));
        }
        return make_list(std::move(out));
    }
    case Kind::Tuple: {
        ValueVector out = TRY(select(value.as<PyTuple>().items));
        return make_tuple(std::move(out));
    }
    default: {
        ValueVector items = TRY(collect_items(value));
        ValueVector out = TRY(select(items));
        return make_list(std::move(out));
    }
    }
}

}  // namespace tal::py
