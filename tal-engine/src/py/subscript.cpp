// Subscripts and slices. Positions of a str count characters; a slice walk never wraps around,
// whatever the size of its step.
#include "tal/py/builtins.hpp"

#include "py/utf8.hpp"
#include "tal/py/builtin_messages.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/re_values.hpp"
#include "tal/py/repr.hpp"

#include <algorithm>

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

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset where character `index` (0 <= index <= count) of the text starts.
size_t byte_offset_of(std::string_view text, size_t count, size_t index) {
    if (count == text.size()) return index;   // all ASCII
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(text[i])) continue;
        if (seen++ == index) return i;
    }
    return text.size();
}

ValueResult str_item(const std::string& text, const PyValue& key) {
    // The key is read before the text is counted, so its error comes first.
    TRY(to_i64(key));
    size_t count = utf8::count_chars(text);
    size_t p = TRY(sequence_position(key, count));
    size_t begin = byte_offset_of(text, count, p);
    size_t end = begin + 1;
    while (end < text.size() && is_continuation(text[end])) ++end;
    return make_str(text.substr(begin, end - begin));
}

ValueResult dict_item(PyDict& dict, const PyValue& key) {
    SharedBorrow borrow(dict.borrow);
    size_t at = dict.find(key);
    if (at == KeyIndex::npos) return PyError{ErrorKind::Key, repr_value(key)};
    return dict.entries[at].second;
}

// The positions a slice selects out of n items, in order.
PyResult<std::vector<size_t>> slice_positions(size_t count, std::optional<int64_t> start_arg,
                                              std::optional<int64_t> stop_arg, std::optional<int64_t> step_arg) {
    auto n = static_cast<int64_t>(count);
    int64_t step = step_arg.value_or(1);
    if (step == 0) return value_error(std::string(msg::slice_step_zero));
    auto adjusted = [n](std::optional<int64_t> v) -> std::optional<int64_t> {
        if (v && *v < 0) return *v + n;
        return v;
    };
    std::optional<int64_t> start = adjusted(start_arg);
    std::optional<int64_t> stop = adjusted(stop_arg);
    std::vector<size_t> positions;
    if (step < 0) {
        int64_t from = start ? std::clamp<int64_t>(*start, -1, n - 1) : n - 1;
        int64_t to = stop ? std::clamp<int64_t>(*stop, -1, n - 1) : -1;
        for (int64_t p = from; p > to;) {
            positions.push_back(static_cast<size_t>(p));
            if (__builtin_add_overflow(p, step, &p)) break;
        }
    } else {
        int64_t from = start ? std::clamp<int64_t>(*start, 0, n) : 0;
        int64_t to = stop ? std::clamp<int64_t>(*stop, 0, n) : n;
        for (int64_t p = from; p < to;) {
            positions.push_back(static_cast<size_t>(p));
            if (__builtin_add_overflow(p, step, &p)) break;
        }
    }
    return positions;
}

}  // namespace

ValueResult get_item(const PyValue& container, const PyValue& key) {
    switch (container.kind()) {
    case Kind::Str: return str_item(container.as<PyStr>().text, key);
    case Kind::List: {
        auto& list = container.as<PyList>();
        SharedBorrow borrow(list.borrow);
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
    if (value.is(Kind::Str)) {
        const std::string& text = value.as<PyStr>().text;
        size_t count = utf8::count_chars(text);
        std::vector<size_t> positions = TRY(slice_positions(count, start, stop, step));
        std::string out;
        if (count == text.size()) {   // all ASCII: characters are bytes
            out.reserve(positions.size());
            for (size_t p : positions) out += text[p];
            return make_str(std::move(out));
        }
        std::vector<size_t> offsets;
        offsets.reserve(count + 1);
        for (size_t i = 0; i < text.size(); ++i)
            if (!is_continuation(text[i])) offsets.push_back(i);
        offsets.push_back(text.size());
        for (size_t p : positions) out.append(text, offsets[p], offsets[p + 1] - offsets[p]);
        return make_str(std::move(out));
    }
    auto select = [&](const ValueVector& items) -> PyResult<ValueVector> {
        std::vector<size_t> positions = TRY(slice_positions(items.size(), start, stop, step));
        ValueVector out;
        out.reserve(positions.size());
        for (size_t p : positions) out.push_back(items[p]);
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
