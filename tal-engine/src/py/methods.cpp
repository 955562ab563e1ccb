// Method dispatch by name over each kind's table, and the methods of numbers, lists, tuples and dicts,
// and str.translate. Arguments are read by position; iterable arguments are collected before the
// receiver is borrowed for writing, so x.extend(x) works on x's previous items.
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
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace tal::py {

namespace {

// Runs a method call on a value. call_method chooses by the receiver's kind: numbers, lists,
// tuples, dicts and sets go through call_in, which finds the name in a table, checks the argument
// count and calls the function, while other kinds go to their own handlers or to installed hooks.
// The functions share one signature and report failures in their result. Those on lists and dicts
// borrow the container for as long as they touch it, and end a shared borrow before they take an
// exclusive one.
PyError unknown(std::string_view templ, std::string_view name) { return unsupported(fill(templ, name)); }
PyError index_error(int64_t position) { return PyError{ErrorKind::Index, std::to_string(position)}; }

using Args = std::span<const PyValue>;

// ---- Numbers -----------------------------------------------------------------------------------

uint64_t magnitude(int64_t v) { return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// A Bool answers with an Int, so True gives 1. Real numbers are their own conjugate and come back
// unchanged.
ValueResult number_conjugate(const PyValue& x, std::string_view, Args) {
    if (x.is(Kind::Bool)) return make_int(x.as_int());
    if (x.is(Kind::Complex)) {
        const auto& c = x.as<PyComplex>();
        return make_complex(c.re, -c.im);
    }
    return x;
}

ValueResult number_is_integer(const PyValue& x, std::string_view, Args) {
    if (x.is(Kind::Float)) {
        double d = x.as_float();
        // Infinity equals its own truncation, so the isfinite test is what keeps it from counting
        // as whole.
        return make_bool(std::isfinite(d) && d == std::trunc(d));
    }
    if (x.is(Kind::Fraction)) return make_bool(x.as<PyFraction>().value.is_whole());
    return make_bool(true);
}

ValueResult int_bit_length(const PyValue& x, std::string_view, Args) {
    if (x.is(Kind::BigInt)) return make_int(static_cast<int64_t>(bigint_bit_length(x.as<PyBigInt>().value)));
    // The sign does not count: -5 has magnitude 5 and 3 bits, and 0 has 0 bits. The magnitude is
    // unsigned, so the smallest int64 gives 64 bits without an overflow in the negation.
    return make_int(static_cast<int64_t>(std::bit_width(magnitude(x.as_int()))));
}

// bool and the integers; float and Fraction; complex.
constexpr Method integer_methods[] = {
    {"conjugate", number_conjugate, 0},
    {"is_integer", number_is_integer, 0},
    {"bit_length", int_bit_length, 0},
};
// There is no bit_length here, so asking a float or a Fraction for it is an unknown method.
constexpr Method real_methods[] = {
    {"conjugate", number_conjugate, 0},
    {"is_integer", number_is_integer, 0},
};
constexpr Method complex_methods[] = {
    {"conjugate", number_conjugate, 0},
};

// ---- Lists and tuples --------------------------------------------------------------------------

// index and count on a snapshot of the elements.
ValueResult items_count(const ValueVector& items, const PyValue& x) {
    // Equality is that of values_equal, the same test that index, remove and add use.
    int64_t n = 0;
    for (const PyValue& item : items) n += values_equal(item, x) ? 1 : 0;
    return make_int(n);
}

// Gives the first position that matches; when there is none, the error carries the repr of the
// value looked for.
ValueResult items_index(const ValueVector& items, const PyValue& x) {
    for (size_t i = 0; i < items.size(); ++i)
        if (values_equal(items[i], x)) return make_int(static_cast<int64_t>(i));
    return value_error(fill(msg::not_in_list, repr_value(x)));
}

// The borrow ends when this returns, so callers compare elements while the list itself is free.
// Positions found in the copy hold for the list as long as it has not changed since.
ValueVector list_snapshot(PyList& list) {
    SharedBorrow borrow(list.borrow);
    return list.items;
}

// The size of the vector stands for "not found", and callers compare against it before they use
// the result as a position.
size_t find_equal(const ValueVector& items, const PyValue& x) {
    for (size_t i = 0; i < items.size(); ++i)
        if (values_equal(items[i], x)) return i;
    return items.size();
}

// pop takes the last element or the one at a position; popleft the first.
enum class PopFrom { End, Front };

ValueResult list_pop_at(PyList& list, PopFrom from, Args args) {
    {
        SharedBorrow borrow(list.borrow);
        // Emptiness is tested before the argument is read, so an empty list gives an index error
        // whatever was passed. It also keeps the default position, length - 1, from being -1.
        if (list.items.empty()) return index_error(0);
    }
    auto length = static_cast<int64_t>(list.items.size());
    int64_t at = length - 1;
    if (from == PopFrom::Front) {
        at = 0;
    } else if (!args.empty()) {
        int64_t i = TRY(to_i64(args[0]));
        // With three items, -1 becomes 2 and -3 becomes 0; 3 and -4 fall outside and are refused.
        at = i < 0 ? i + length : i;
        if (at < 0 || at >= length) return index_error(at);
    }
    ExclusiveBorrow borrow(list.borrow);
    // The value is moved out before erase closes the gap, because erase shifts the later elements
    // down over this place.
    PyValue out = std::move(list.items[static_cast<size_t>(at)]);
    list.items.erase(list.items.begin() + at);
    return out;
}

ValueResult list_pop(const PyValue& receiver, std::string_view, Args args) {
    return list_pop_at(receiver.as<PyList>(), PopFrom::End, args);
}

// Arguments are ignored for Front: popleft takes the first element even when a position is given.
ValueResult list_popleft(const PyValue& receiver, std::string_view, Args args) {
    return list_pop_at(receiver.as<PyList>(), PopFrom::Front, args);
}

ValueResult list_append(const PyValue& receiver, std::string_view, Args args) {
    auto& list = receiver.as<PyList>();
    ExclusiveBorrow borrow(list.borrow);
    // args[0] exists because call_found has checked the count against the table's arity before the
    // call.
    list.items.push_back(args[0]);
    return PyValue();
}

ValueResult list_appendleft(const PyValue& receiver, std::string_view, Args args) {
    auto& list = receiver.as<PyList>();
    ExclusiveBorrow borrow(list.borrow);
    // Inserting at the front moves the existing elements up by one, so the cost grows with the
    // length of the list.
    list.items.insert(list.items.begin(), args[0]);
    return PyValue();
}

ValueResult list_extend(const PyValue& receiver, std::string_view, Args args) {
    auto& list = receiver.as<PyList>();
    // An argument that cannot be collected returns its error here, before the list has changed.
    ValueVector items = TRY(collect_items(args[0]));
    ExclusiveBorrow borrow(list.borrow);
    for (PyValue& item : items) list.items.push_back(std::move(item));
    return PyValue();
}

ValueResult list_insert(const PyValue& receiver, std::string_view, Args args) {
    auto& list = receiver.as<PyList>();
    int64_t i = TRY(to_i64(args[0]));
    ExclusiveBorrow borrow(list.borrow);
    auto length = static_cast<int64_t>(list.items.size());
    // Positions are clamped and not refused, unlike in pop. With three items, 10 inserts at 3 (the
    // end), -1 at 2, and -10 at 0.
    int64_t at = i >= 0 ? std::min(i, length) : std::max(i + length, int64_t{0});
    list.items.insert(list.items.begin() + at, args[1]);
    return PyValue();
}

// remove refuses an element that is not there; discard does nothing then.
enum class WhenMissing { Refuse, Ignore };

// Removes the first equal element and leaves later ones. The search runs on a snapshot, and the
// exclusive borrow is taken just for the erase.
ValueResult list_remove_first(PyList& list, const PyValue& x, WhenMissing missing) {
    ValueVector items = list_snapshot(list);
    size_t at = find_equal(items, x);
    if (at == items.size()) {
        if (missing == WhenMissing::Refuse) return value_error(std::string(msg::list_remove_missing));
        return PyValue();
    }
    ExclusiveBorrow borrow(list.borrow);
    list.items.erase(list.items.begin() + static_cast<ptrdiff_t>(at));
    return PyValue();
}

ValueResult list_remove(const PyValue& receiver, std::string_view, Args args) {
    return list_remove_first(receiver.as<PyList>(), args[0], WhenMissing::Refuse);
}

ValueResult list_discard(const PyValue& receiver, std::string_view, Args args) {
    return list_remove_first(receiver.as<PyList>(), args[0], WhenMissing::Ignore);
}

ValueResult list_reverse(const PyValue& receiver, std::string_view, Args) {
    auto& list = receiver.as<PyList>();
    ExclusiveBorrow borrow(list.borrow);
    std::reverse(list.items.begin(), list.items.end());
    return PyValue();
}

ValueResult list_copy(const PyValue& receiver, std::string_view, Args) {
    return make_list(list_snapshot(receiver.as<PyList>()));
}

ValueResult list_clear(const PyValue& receiver, std::string_view, Args) {
    auto& list = receiver.as<PyList>();
    // Declared before the borrow, so it is destroyed after it: the old elements are released once
    // the list is no longer borrowed. Swapping these two lines would destroy them while the borrow
    // is held.
    ValueVector gone;
    ExclusiveBorrow borrow(list.borrow);
    gone.swap(list.items);
    return PyValue();
}

ValueResult list_index(const PyValue& receiver, std::string_view, Args args) {
    return items_index(list_snapshot(receiver.as<PyList>()), args[0]);
}

ValueResult list_count(const PyValue& receiver, std::string_view, Args args) {
    return items_count(list_snapshot(receiver.as<PyList>()), args[0]);
}

// add and update keep a list free of repeats, as the set-like lists of the procedures need.
ValueResult list_add(const PyValue& receiver, std::string_view, Args args) {
    auto& list = receiver.as<PyList>();
    ValueVector items = list_snapshot(list);
    // The value is already there, so the list stays as it is and keeps its order.
    if (find_equal(items, args[0]) != items.size()) return PyValue();
    ExclusiveBorrow borrow(list.borrow);
    list.items.push_back(args[0]);
    return PyValue();
}

ValueResult list_update(const PyValue& receiver, std::string_view, Args args) {
    auto& list = receiver.as<PyList>();
    ValueVector items = TRY(collect_items(args[0]));
    ExclusiveBorrow borrow(list.borrow);
    // The search covers the list as it grows, so repeats inside the argument are dropped too: [1]
    // updated with [2, 2, 1] becomes [1, 2].
    for (PyValue& item : items)
        if (find_equal(list.items, item) == list.items.size()) list.items.push_back(std::move(item));
    return PyValue();
}

// The number is the least count of arguments, tested by call_found. pop has 0 because its position
// is optional and read by list_pop_at.
constexpr Method list_methods[] = {
    {"append", list_append, 1},   {"appendleft", list_appendleft, 1},
    {"extend", list_extend, 1},   {"insert", list_insert, 2},
    {"remove", list_remove, 1},   {"discard", list_discard, 1},
    {"pop", list_pop, 0},         {"popleft", list_popleft, 0},
    {"reverse", list_reverse, 0}, {"copy", list_copy, 0},
    {"clear", list_clear, 0},     {"index", list_index, 1},
    {"count", list_count, 1},     {"add", list_add, 1},
    {"update", list_update, 1},
};

ValueResult tuple_index(const PyValue& receiver, std::string_view, Args args) {
    // The tuple's items are read in place, with neither a snapshot nor a borrow, since no method
    // in the tuple table changes them.
    return items_index(receiver.as<PyTuple>().items, args[0]);
}

ValueResult tuple_count(const PyValue& receiver, std::string_view, Args args) {
    return items_count(receiver.as<PyTuple>().items, args[0]);
}

constexpr Method tuple_methods[] = {
    {"index", tuple_index, 1},
    {"count", tuple_count, 1},
};

// ---- Dicts -------------------------------------------------------------------------------------

ValueResult dict_get(const PyValue& receiver, std::string_view, Args args) {
    auto& dict = receiver.as<PyDict>();
    SharedBorrow borrow(dict.borrow);
    size_t at = dict.find(args[0]);
    if (at != KeyIndex::npos) return dict.entries[at].second;
    // A missing key is not an error here: the second argument is the answer if there is one, else
    // a default PyValue.
    return args.size() > 1 ? args[1] : PyValue();
}

ValueResult dict_pop(const PyValue& receiver, std::string_view, Args args) {
    auto& dict = receiver.as<PyDict>();
    const PyValue& k = args[0];
    size_t at;
    {
        // The shared borrow covers just the lookup and must end before the exclusive one below is
        // taken on the same dict.
        SharedBorrow borrow(dict.borrow);
        at = dict.find(k);
    }
    if (at == KeyIndex::npos) {
        // With a default given, a missing key returns it and the dict is not touched; without one
        // it is a key error.
        if (args.size() > 1) return args[1];
        return PyError{ErrorKind::Key, repr_value(k)};
    }
    ExclusiveBorrow borrow(dict.borrow);
    PyValue out = std::move(dict.entries[at].second);
    dict.entries.erase(dict.entries.begin() + static_cast<ptrdiff_t>(at));
    // Erasing moved the later entries down by one, so the index has to be rebuilt, or find would
    // return positions that are one too high.
    dict.reindex();
    return out;
}

// The default is asked for only when the key is absent.
ValueResult dict_setdefault(const PyValue& receiver, std::string_view name, Args args) {
    const PyValue& k = args[0];
    if (ValueResult found = get_item(receiver, k); found.has_value()) return found;
    // The table asks for one argument, so setdefault(k) works for a key that is present. The
    // second argument is demanded at this point, and its absence is the missing-argument error.
    PyValue d = TRY(method_argument(args, 1, name));
    TRY(set_item(receiver, k, d));
    return d;
}

ValueResult dict_update_method(const PyValue& receiver, std::string_view, Args args) {
    // dict_update would also take lists and tuples of pairs; the method form refuses them before
    // it gets there.
    if (!args[0].is(Kind::Dict)) return unsupported(std::string(msg::dict_update_non_dict));
    TRY(dict_update(receiver, args[0]));
    return PyValue();
}

// keys, values and items as lists of the entries in insertion order.
template <typename Pick>
ValueResult dict_entries(const PyValue& receiver, Pick pick) {
    auto& dict = receiver.as<PyDict>();
    // The borrow lasts while pick runs on the entries. The three pick functions below just copy
    // values, so none of them reaches back into the dict.
    SharedBorrow borrow(dict.borrow);
    ValueVector out;
    out.reserve(dict.entries.size());
    for (const auto& [key, value] : dict.entries) out.push_back(pick(key, value));
    return make_list(std::move(out));
}

ValueResult dict_keys(const PyValue& receiver, std::string_view, Args) {
    return dict_entries(receiver, [](const PyValue& key, const PyValue&) { return key; });
}

ValueResult dict_values(const PyValue& receiver, std::string_view, Args) {
    return dict_entries(receiver, [](const PyValue&, const PyValue& value) { return value; });
}

ValueResult dict_items(const PyValue& receiver, std::string_view, Args) {
    // An item is a two-element tuple, so {"a": 1} gives [("a", 1)].
    return dict_entries(receiver, [](const PyValue& key, const PyValue& value) { return make_tuple({key, value}); });
}

ValueResult dict_copy(const PyValue& receiver, std::string_view, Args) {
    auto& dict = receiver.as<PyDict>();
    SharedBorrow borrow(dict.borrow);
    // The new dict is built from the entries in their present order, while the borrow keeps them
    // in place.
    return make_dict(dict.entries);
}

ValueResult dict_clear(const PyValue& receiver, std::string_view, Args) {
    auto& dict = receiver.as<PyDict>();
    // As in list_clear, the old entries outlive the borrow and are released after it ends.
    std::vector<ValuePair> gone;
    ExclusiveBorrow borrow(dict.borrow);
    gone.swap(dict.entries);
    // The index still describes the entries swapped out, so it is rebuilt to match the empty
    // vector.
    dict.reindex();
    return PyValue();
}

// get and pop need just the key; their functions look for the optional default themselves.
constexpr Method dict_methods[] = {
    {"get", dict_get, 1},
    {"pop", dict_pop, 1},
    {"setdefault", dict_setdefault, 1},
    {"update", dict_update_method, 1},
    {"keys", dict_keys, 0},
    {"values", dict_values, 0},
    {"items", dict_items, 0},
    {"copy", dict_copy, 0},
    {"clear", dict_clear, 0},
};

// ---- str ---------------------------------------------------------------------------------------

ValueResult str_translate(const PyValue& receiver, std::string_view, Args args) {
    return translate_str(receiver.as<PyStr>().text, args[0]);
}

// The one str method that reads a value beyond the text core's argument forms; the core lists the others.
constexpr Method str_value_methods[] = {
    {"translate", str_translate, 1},
};

// ---- Dispatch ----------------------------------------------------------------------------------

const Method* find_method(std::span<const Method> table, std::string_view name) {
    // A linear search, which returns a pointer into the table. The tables in this file are
    // constexpr arrays, so the pointer stays valid.
    for (const Method& method : table)
        if (method.name == name) return &method;
    return nullptr;
}

ValueResult call_found(const Method& method, const PyValue& receiver, std::string_view name, Args args) {
    // Too few arguments are refused here, which is what lets the methods read args up to their
    // arity unchecked. Extra arguments are passed on and do not cause an error at this point.
    if (args.size() < method.arity) return type_error(fill(msg::missing_method_argument, name));
    return method.function(receiver, name, args);
}

// The one path of a call on a kind's table; unknown_templ words a name the table does not list.
ValueResult call_in(std::span<const Method> table, std::string_view unknown_templ, const PyValue& receiver,
                    std::string_view name, Args args) {
    const Method* method = find_method(table, name);
    if (method == nullptr) return unknown(unknown_templ, name);
    return call_found(*method, receiver, name, args);
}

// The range of Unicode code points without the surrogates 0xD800 to 0xDFFF, which have no valid
// UTF-8 form.
bool is_scalar_value(int64_t v) { return v >= 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF); }

}  // namespace

// For arguments beyond the arity, which call_found does not check. A missing one gives the same
// error as a call with too few arguments.
PyResult<PyValue> method_argument(std::span<const PyValue> args, size_t i, std::string_view name) {
    if (i >= args.size()) return type_error(fill(msg::missing_method_argument, name));
    return args[i];
}

SymbolicMethodHooks& symbolic_method_hooks() {
    // Created on the first call and shared by later ones. The reference is writable, so hooks are
    // installed by assigning to its members; call_method tests a hook before it uses it.
    static SymbolicMethodHooks hooks;
    return hooks;
}

ValueResult translate_str(std::string_view text, const PyValue& table) {
    // Empty text returns before the table's kind is tested, so it succeeds with whatever table. It
    // also means that out has at least one byte below, so doubling its size makes room.
    if (text.empty()) return make_str({});
    if (!table.is(Kind::Dict)) return unsupported_operand("translate");
    auto& dict = table.as<PyDict>();
    // Written at `written` into room for the text's own length, grown when mappings write more.
    std::string out(text.size(), '\0');
    // With {97: "xy", 98: None}, "abca" becomes "xycxy": out starts with 4 bytes, the last "xy"
    // finds 3 written and grows it to 8, and the final resize cuts it to 5.
    size_t written = 0;
    auto append = [&](std::string_view piece) {
        // Doubling keeps repeated growth cheap, and the second term covers a piece longer than the
        // doubled size would hold.
        if (out.size() - written < piece.size()) out.resize(std::max(2 * out.size(), written + piece.size()));
        std::memcpy(out.data() + written, piece.data(), piece.size());
        written += piece.size();
    };
    // What each ASCII character maps to, looked up the first time it is met: nothing runs between
    // two lookups that could change the table, so a letter met again maps as it did. A mapping to
    // one byte (the letter kept, or replaced by one ASCII letter) is written at once.
    constexpr int unknown = -1, several_bytes = -2;
    // Indexed by ASCII code: an entry is the byte to write, or one of the two negative markers.
    std::array<int, 0x80> one_byte;
    one_byte.fill(unknown);
    std::array<std::string, 0x80> mapped_ascii;
    std::string piece;
    for (size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            if (one_byte[byte] >= 0) {
                // A run of such letters, written while there is room.
                if (written == out.size()) out.resize(2 * out.size());
                // These are taken after the resize, which may have moved the buffer of out.
                const unsigned char* from = reinterpret_cast<const unsigned char*>(text.data());
                char* to = out.data();
                const size_t room = out.size();
                // The first letter has been checked and there is room for it, so the test can come
                // after the write. A full buffer, a non-ASCII byte or a letter without a known
                // single byte ends the run and returns to the outer loop.
                do {
                    to[written++] = static_cast<char>(one_byte[from[pos++]]);
                } while (pos < text.size() && written < room && from[pos] < 0x80 && one_byte[from[pos]] >= 0);
                continue;
            }
            // This marker also covers letters mapped to nothing: their stored string is empty, so
            // append writes no bytes.
            if (one_byte[byte] == several_bytes) {
                append(mapped_ascii[byte]);
                ++pos;
                continue;
            }
        }
        size_t begin = pos;
        text::Decoded decoded = text::decode_at(text, pos);
        char32_t c = decoded.code_point;
        // pos moves past the character before the lookup, because the continue for an unmapped
        // character would otherwise meet it again without end.
        pos += decoded.length;
        PyValue mapped;
        {
            SharedBorrow borrow(dict.borrow);
            // Keys are matched as integer code points, so 97 is the key that maps the letter "a".
            size_t at = dict.find(make_int(static_cast<int64_t>(c)));
            if (at == KeyIndex::npos) {
                // The original bytes are copied rather than encoded again from c, so an unmapped
                // character keeps its exact bytes.
                append(text.substr(begin, pos - begin));
                if (c < 0x80) one_byte[c] = static_cast<int>(c);
                continue;
            }
            // Copied out of the dict, so the borrow can end before the mapping is read.
            mapped = dict.entries[at].second;
        }
        piece.clear();
        switch (mapped.kind()) {
        // None deletes the character: piece stays empty.
        case Kind::None: break;
        case Kind::Int:
            // An integer has to be a code point that can be encoded, so -1 and 0xD800 are value
            // errors.
            if (!is_scalar_value(mapped.as_int())) return value_error(std::string(msg::chr_range));
            text::append_utf8(piece, static_cast<char32_t>(mapped.as_int()));
            break;
        case Kind::Str: piece = mapped.as<PyStr>().text; break;
        default: return type_error(std::string(msg::character_mapping));
        }
        append(piece);
        if (c < 0x80) {
            // The result is remembered for the next time this letter is met. Zero bytes and two or
            // more both take the stored string; one byte goes to the fast path.
            if (piece.size() == 1) {
                one_byte[c] = static_cast<unsigned char>(piece[0]);
            } else {
                one_byte[c] = several_bytes;
                mapped_ascii[c] = piece;
            }
        }
    }
    // Drops the unused room at the end, which still holds filler bytes.
    out.resize(written);
    return make_str(std::move(out));
}

ValueResult call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
    switch (receiver.kind()) {
    case Kind::Set: return call_in(set_methods(), msg::unknown_set_method, receiver, name, args);
    case Kind::Pattern: return re_method(receiver, name, args);
    case Kind::Match: return match_method(receiver, name, args);
    case Kind::Expr:
        // The hook decides about names itself. When none is installed, an expression answers with
        // the unknown-method error for whatever name.
        if (auto hook = symbolic_method_hooks().expr_method) return hook(receiver, name, args);
        return unknown(msg::unknown_expr_method, name);
    case Kind::Poly:
        if (auto hook = symbolic_method_hooks().poly_method) return hook(receiver, name, args);
        return unknown(msg::unknown_poly_method, name);
    case Kind::Str:
        // translate is looked for first because it takes a dict value; other names go to
        // str_method with the receiver's text.
        if (const Method* method = find_method(str_value_methods, name))
            return call_found(*method, receiver, name, args);
        return str_method(receiver.as<PyStr>().text, name, args);
    case Kind::List: return call_in(list_methods, msg::unknown_method, receiver, name, args);
    case Kind::Tuple: return call_in(tuple_methods, msg::unknown_method, receiver, name, args);
    case Kind::Dict: return call_in(dict_methods, msg::unknown_method, receiver, name, args);
    // Bool shares the integer table, so True.bit_length() is 1.
    case Kind::Bool:
    case Kind::Int:
    case Kind::BigInt: return call_in(integer_methods, msg::unknown_method, receiver, name, args);
    case Kind::Float:
    case Kind::Fraction: return call_in(real_methods, msg::unknown_method, receiver, name, args);
    case Kind::Complex: return call_in(complex_methods, msg::unknown_method, receiver, name, args);
    // These kinds have no methods and fall through to the unknown-method error below.
    case Kind::None:
    case Kind::Function:
    case Kind::Mpf: break;
    }
    return unknown(msg::unknown_method, name);
}

}  // namespace tal::py
