// Method dispatch by name, and the methods of numbers, lists, tuples and dicts, and str.translate.
// Arguments are read by position; iterable arguments are collected before the receiver is borrowed
// for writing, so x.extend(x) works on x's previous items.
#include "tal/py/methods.hpp"

#include "tal/py/builtin_messages.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/containers.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/re_values.hpp"
#include "tal/py/repr.hpp"
#include "tal/py/str_methods.hpp"
#include "tal/text.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tal::py {

namespace {

PyError unknown(std::string_view templ, std::string_view name) { return unsupported(fill(templ, name)); }
PyError index_error(int64_t position) { return PyError{ErrorKind::Index, std::to_string(position)}; }

// ---- Numbers -----------------------------------------------------------------------------------

uint64_t magnitude(int64_t v) { return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

ValueResult number_method(const PyValue& x, std::string_view name) {
    Kind k = x.kind();
    bool integer = k == Kind::Bool || k == Kind::Int || k == Kind::BigInt;
    if (name == "conjugate") {
        if (k == Kind::Bool) return make_int(x.as_int());
        if (k == Kind::Complex) {
            const auto& c = x.as<PyComplex>();
            return make_complex(c.re, -c.im);
        }
        return x;
    }
    if (name == "is_integer" && k != Kind::Complex) {
        if (integer) return make_bool(true);
        if (k == Kind::Float) {
            double d = x.as_float();
            return make_bool(std::isfinite(d) && d == std::trunc(d));
        }
        return make_bool(x.as<PyFraction>().value.is_whole());
    }
    if (name == "bit_length" && integer) {
        if (k == Kind::BigInt) return make_int(static_cast<int64_t>(bigint_bit_length(x.as<PyBigInt>().value)));
        return make_int(static_cast<int64_t>(std::bit_width(magnitude(x.as_int()))));
    }
    return unknown(msg::unknown_method, name);
}

// ---- Lists and tuples --------------------------------------------------------------------------

// index and count on a snapshot of the elements.
ValueResult sequence_search(const ValueVector& items, std::string_view name, std::span<const PyValue> args) {
    PyValue x = TRY(method_argument(args, 0, name));
    if (name == "count") {
        int64_t n = 0;
        for (const PyValue& item : items) n += values_equal(item, x) ? 1 : 0;
        return make_int(n);
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (values_equal(items[i], x)) return make_int(static_cast<int64_t>(i));
    return value_error(fill(msg::not_in_list, repr_value(x)));
}

ValueVector list_snapshot(PyList& list) {
    SharedBorrow borrow(list.borrow);
    return list.items;
}

size_t find_equal(const ValueVector& items, const PyValue& x) {
    for (size_t i = 0; i < items.size(); ++i)
        if (values_equal(items[i], x)) return i;
    return items.size();
}

ValueResult list_pop(PyList& list, std::string_view name, std::span<const PyValue> args) {
    {
        SharedBorrow borrow(list.borrow);
        if (list.items.empty()) return index_error(0);
    }
    auto length = static_cast<int64_t>(list.items.size());
    int64_t at = length - 1;
    if (name == "popleft") {
        at = 0;
    } else if (!args.empty()) {
        int64_t i = TRY(to_i64(args[0]));
        at = i < 0 ? i + length : i;
        if (at < 0 || at >= length) return index_error(at);
    }
    ExclusiveBorrow borrow(list.borrow);
    PyValue out = std::move(list.items[static_cast<size_t>(at)]);
    list.items.erase(list.items.begin() + at);
    return out;
}

ValueResult list_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
    auto& list = receiver.as<PyList>();
    if (name == "append" || name == "appendleft") {
        PyValue x = TRY(method_argument(args, 0, name));
        ExclusiveBorrow borrow(list.borrow);
        if (name == "append") list.items.push_back(std::move(x));
        else list.items.insert(list.items.begin(), std::move(x));
        return PyValue();
    }
    if (name == "extend") {
        PyValue it = TRY(method_argument(args, 0, name));
        ValueVector items = TRY(collect_items(it));
        ExclusiveBorrow borrow(list.borrow);
        for (PyValue& item : items) list.items.push_back(std::move(item));
        return PyValue();
    }
    if (name == "insert") {
        PyValue index = TRY(method_argument(args, 0, name));
        int64_t i = TRY(to_i64(index));
        PyValue x = TRY(method_argument(args, 1, name));
        ExclusiveBorrow borrow(list.borrow);
        auto length = static_cast<int64_t>(list.items.size());
        int64_t at = i >= 0 ? std::min(i, length) : std::max(i + length, int64_t{0});
        list.items.insert(list.items.begin() + at, std::move(x));
        return PyValue();
    }
    if (name == "remove" || name == "discard") {
        PyValue x = TRY(method_argument(args, 0, name));
        ValueVector items = list_snapshot(list);
        size_t at = find_equal(items, x);
        if (at == items.size()) {
            if (name == "remove") return value_error(std::string(msg::list_remove_missing));
            return PyValue();
        }
        ExclusiveBorrow borrow(list.borrow);
        list.items.erase(list.items.begin() + static_cast<ptrdiff_t>(at));
        return PyValue();
    }
    if (name == "pop" || name == "popleft") return list_pop(list, name, args);
    if (name == "reverse") {
        ExclusiveBorrow borrow(list.borrow);
        std::reverse(list.items.begin(), list.items.end());
        return PyValue();
    }
    if (name == "copy") return make_list(list_snapshot(list));
    if (name == "clear") {
        ValueVector gone;
        ExclusiveBorrow borrow(list.borrow);
        gone.swap(list.items);
        return PyValue();
    }
    if (name == "index" || name == "count") return sequence_search(list_snapshot(list), name, args);
    if (name == "add") {
        PyValue x = TRY(method_argument(args, 0, name));
        ValueVector items = list_snapshot(list);
        if (find_equal(items, x) != items.size()) return PyValue();
        ExclusiveBorrow borrow(list.borrow);
        list.items.push_back(std::move(x));
        return PyValue();
    }
    if (name == "update") {
        PyValue it = TRY(method_argument(args, 0, name));
        ValueVector items = TRY(collect_items(it));
        ExclusiveBorrow borrow(list.borrow);
        for (PyValue& item : items)
            if (find_equal(list.items, item) == list.items.size()) list.items.push_back(std::move(item));
        return PyValue();
    }
    return unknown(msg::unknown_method, name);
}

// ---- Dicts -------------------------------------------------------------------------------------

ValueResult dict_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
    auto& dict = receiver.as<PyDict>();
    if (name == "get") {
        PyValue k = TRY(method_argument(args, 0, name));
        SharedBorrow borrow(dict.borrow);
        size_t at = dict.find(k);
        if (at != KeyIndex::npos) return dict.entries[at].second;
        return args.size() > 1 ? args[1] : PyValue();
    }
    if (name == "pop") {
        PyValue k = TRY(method_argument(args, 0, name));
        size_t at;
        {
            SharedBorrow borrow(dict.borrow);
            at = dict.find(k);
        }
        if (at == KeyIndex::npos) {
            if (args.size() > 1) return args[1];
            return PyError{ErrorKind::Key, repr_value(k)};
        }
        ExclusiveBorrow borrow(dict.borrow);
        PyValue out = std::move(dict.entries[at].second);
        dict.entries.erase(dict.entries.begin() + static_cast<ptrdiff_t>(at));
        dict.reindex();
        return out;
    }
    if (name == "setdefault") {
        PyValue k = TRY(method_argument(args, 0, name));
        if (ValueResult found = get_item(receiver, k); found.has_value()) return found;
        PyValue d = TRY(method_argument(args, 1, name));
        TRY(set_item(receiver, k, d));
        return d;
    }
    if (name == "update") {
        PyValue other = TRY(method_argument(args, 0, name));
        if (!other.is(Kind::Dict)) return unsupported(std::string(msg::dict_update_non_dict));
        TRY(dict_update(receiver, other));
        return PyValue();
    }
    if (name == "keys" || name == "values" || name == "items") {
        SharedBorrow borrow(dict.borrow);
        ValueVector out;
        out.reserve(dict.entries.size());
        for (const auto& [key, value] : dict.entries) {
            if (name == "keys") out.push_back(key);
            else if (name == "values") out.push_back(value);
            else out.push_back(make_tuple({key, value}));
        }
        return make_list(std::move(out));
    }
    if (name == "copy") {
        SharedBorrow borrow(dict.borrow);
        return make_dict(dict.entries);
    }
    if (name == "clear") {
        std::vector<ValuePair> gone;
        ExclusiveBorrow borrow(dict.borrow);
        gone.swap(dict.entries);
        dict.reindex();
        return PyValue();
    }
    return unknown(msg::unknown_method, name);
}

bool is_scalar_value(int64_t v) { return v >= 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF); }

}  // namespace

PyResult<PyValue> method_argument(std::span<const PyValue> args, size_t i, std::string_view name) {
    if (i >= args.size()) return type_error(fill(msg::missing_method_argument, name));
    return args[i];
}

SymbolicMethodHooks& symbolic_method_hooks() {
    static SymbolicMethodHooks hooks;
    return hooks;
}

ValueResult translate_str(std::string_view text, const PyValue& table) {
    if (text.empty()) return make_str({});
    if (!table.is(Kind::Dict)) return unsupported_operand("translate");
    auto& dict = table.as<PyDict>();
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t begin = pos;
        text::Decoded decoded = text::decode_at(text, pos);
        char32_t c = decoded.code_point;
        pos += decoded.length;
        PyValue mapped;
        {
            SharedBorrow borrow(dict.borrow);
            size_t at = dict.find(make_int(static_cast<int64_t>(c)));
            if (at == KeyIndex::npos) {
                out.append(text.substr(begin, pos - begin));
                continue;
            }
            mapped = dict.entries[at].second;
        }
        switch (mapped.kind()) {
        case Kind::None: break;
        case Kind::Int:
            if (!is_scalar_value(mapped.as_int())) return value_error(std::string(msg::chr_range));
            text::append_utf8(out, static_cast<char32_t>(mapped.as_int()));
            break;
        case Kind::Str: out += mapped.as<PyStr>().text; break;
        default: return type_error(std::string(msg::character_mapping));
        }
    }
    return make_str(std::move(out));
}

ValueResult call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
    switch (receiver.kind()) {
    case Kind::Set: return set_method(receiver, name, args);
    case Kind::Pattern: return re_method(receiver, name, args);
    case Kind::Match: return match_method(receiver, name, args);
    case Kind::Expr:
        if (auto hook = symbolic_method_hooks().expr_method) return hook(receiver, name, args);
        return unknown(msg::unknown_expr_method, name);
    case Kind::Poly:
        if (auto hook = symbolic_method_hooks().poly_method) return hook(receiver, name, args);
        return unknown(msg::unknown_poly_method, name);
    case Kind::Str: {
        const std::string& text = receiver.as<PyStr>().text;
        if (name == "translate") {
            PyValue table = TRY(method_argument(args, 0, name));
            return translate_str(text, table);
        }
        return str_method(text, name, args);
    }
    case Kind::List: return list_method(receiver, name, args);
    case Kind::Tuple:
        if (name == "index" || name == "count") return sequence_search(receiver.as<PyTuple>().items, name, args);
        return unknown(msg::unknown_method, name);
    case Kind::Dict: return dict_method(receiver, name, args);
    case Kind::Bool:
    case Kind::Int:
    case Kind::BigInt:
    case Kind::Float:
    case Kind::Complex:
    case Kind::Fraction: return number_method(receiver, name);
    case Kind::None:
    case Kind::Function:
    case Kind::Mpf: break;
    }
    return unknown(msg::unknown_method, name);
}

}  // namespace tal::py
