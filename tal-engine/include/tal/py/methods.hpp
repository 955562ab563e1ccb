#pragma once
// py/methods: obj.name(args) by name for every kind, with positional arguments only. Each kind lists
// its methods once, in a table of name, function and arity; a name that the receiver's kind does not
// list is an Unsupported error, never a fallback to another kind.
#include "tal/py/value.hpp"

#include <span>
#include <string_view>

namespace tal::py {

ValueResult call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);

// One method of a kind. A call with fewer than `arity` arguments is a Type "{name}() missing an
// argument" before the function runs; arguments past those the method reads are ignored. The
// function is given the name it was called by, for its own messages.
struct Method {
    std::string_view name;
    ValueResult (*function)(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);
    size_t arity;
};

// The methods of a Set receiver.
std::span<const Method> set_methods();

// str.translate(table): table a dict from code points to a code point, a str or None.
ValueResult translate_str(std::string_view text, const PyValue& table);

// The methods of the symbolic kinds live with the symbolic algebra, which fills these once before
// it builds any expression; while one is empty every name on that kind is an unknown method.
struct SymbolicMethodHooks {
    ValueResult (*expr_method)(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) = nullptr;
    ValueResult (*poly_method)(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) = nullptr;
};
SymbolicMethodHooks& symbolic_method_hooks();

// Argument i of a method call, or Type "{name}() missing an argument".
PyResult<PyValue> method_argument(std::span<const PyValue> args, size_t i, std::string_view name);

}  // namespace tal::py
