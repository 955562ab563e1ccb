/*
 * Checks procedure arguments and rounds procedure results, working on runtime values throughout.
 * Each check prepares its message, tests the value and returns either a Value error or a plain
 * result, while errors raised by the runtime operations travel up through TRY. The two sequence
 * checks share one loop, and the fraction check borrows the finite one. Rounding walks nested
 * results by tidy_outputs and tidy_value calling each other.
 */
#include "framework/validators.hpp"

#include <string>

#include "framework/messages.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/format_value.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/math_call.hpp"
#include "tal/py/methods.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/repr.hpp"

namespace bio {

using tal::ErrorKind;
using tal::PyError;
using tal::py::Kind;
using tal::py::PyValue;
using tal::py::ValueResult;
using tal::py::ValueVector;

namespace {

// isinstance(x, (int, float)) and not a bool.
bool is_number(const PyValue& x) { return x.is(Kind::Int) || x.is(Kind::BigInt) || x.is(Kind::Float); }

tal::PyResult<bool> is_finite(const PyValue& x) {
    PyValue finite = TRY(tal::py::math_call("isfinite", x));
    return tal::py::truth_value(finite);
}

// The name with an empty format spec, then the phrase.
tal::PyResult<std::string> message_of(const PyValue& name, std::string_view phrase) {
    std::string text = TRY(tal::py::format_value(name, ""));
    text += phrase;
    return text;
}

ValueResult require_text(bool cond, std::string text) {
    if (!cond) return PyError{ErrorKind::Value, std::move(text)};
    return PyValue();
}

// The elements in order: a list by index, anything else through iteration.
tal::PyResult<ValueVector> elements_of(const PyValue& values) {
    // The items are copied, so the loop that follows works on its own vector.
    if (values.is(Kind::List)) return values.as<tal::py::PyList>().items;
    return tal::py::collect_items(values);
}

// Both sequence validators: finite numbers, and positive ones when asked.
ValueResult check_numbers(const PyValue& name, const PyValue& values, std::string_view phrase, bool positive) {
    // Built before the values are read, so an error in formatting the name comes ahead of any
    // error from the values.
    std::string text = TRY(message_of(name, phrase));
    ValueVector items = TRY(elements_of(values));
    // The first bad element ends the loop, and an empty sequence passes.
    for (const PyValue& x : items) {
        // The kind is settled first, so a text or a bool is refused with the message and never
        // reaches the numeric calls.
        bool ok = is_number(x);
        if (ok) ok = TRY(is_finite(x));
        // Strictly above zero, so 0 itself is refused.
        if (ok && positive) ok = TRY(tal::py::less_than(tal::py::make_int(0), x));
        if (!ok) return require_text(false, std::move(text));
    }
    return PyValue();
}

}  // namespace

ValueResult require(const PyValue& cond, const PyValue& message) {
    if (!tal::py::truth_value(cond)) return PyError{ErrorKind::Value, tal::py::value_str(message)};
    return PyValue();
}

ValueResult check_whole(const PyValue& name, const PyValue& x, const PyValue& minimum) {
    std::string text = TRY(message_of(name, msg::whole_number));
    text += TRY(tal::py::format_value(minimum, ""));
    bool ok = is_number(x);
    // Infinity and NaN have to be sorted out before the conversion to int below, which raises an
    // error of its own for them instead of giving this message.
    if (ok) ok = TRY(is_finite(x));
    if (ok) {
        PyValue as_float = TRY(tal::py::builtin_float(x));
        PyValue as_int = TRY(tal::py::builtin_int(x));
        // Conversion to int cuts off the fraction, so 3.0 equals 3 and passes, while 3.5 becomes 3
        // and fails.
        ok = tal::py::values_equal(as_float, as_int);
    }
    if (ok) ok = TRY(tal::py::less_equal(minimum, x));
    TRY(require_text(ok, std::move(text)));
    // The caller gets the int, not what was passed in: 3.0 comes back as 3.
    return tal::py::builtin_int(x);
}

ValueResult check_finite(const PyValue& name, const PyValue& values) {
    return check_numbers(name, values, msg::finite_number, false);
}

ValueResult check_positive(const PyValue& name, const PyValue& values) {
    return check_numbers(name, values, msg::positive_number, true);
}

ValueResult check_fraction(const PyValue& name, const PyValue& x, const PyValue& open_low, const PyValue& open_high) {
    std::string text = TRY(message_of(name, msg::fraction));
    // Wrapped in a tuple because check_finite takes a sequence. A text, a bool or a NaN is
    // therefore refused as not being a finite number, and the fraction message is left for numbers
    // outside the range.
    TRY(check_finite(name, tal::py::make_tuple({x})));
    const PyValue zero = tal::py::make_int(0);
    const PyValue one = tal::py::make_int(1);
    // An open end excludes its bound: 0 passes when open_low is false and is refused when it is
    // true. The upper end treats 1 the same way.
    bool ok = tal::py::truth_value(open_low) ? TRY(tal::py::less_than(zero, x)) : TRY(tal::py::less_equal(zero, x));
    if (ok) ok = tal::py::truth_value(open_high) ? TRY(tal::py::less_than(x, one)) : TRY(tal::py::less_equal(x, one));
    return require_text(ok, std::move(text));
}

void push_value(ValueVector& list, PyValue value) { list.push_back(std::move(value)); }

ValueResult tidy_outputs(const PyValue& result) {
    PyValue items = TRY(tal::py::call_method(result, "items", {}));
    ValueVector pairs = TRY(tal::py::collect_items(items));
    std::vector<tal::py::ValuePair> tidied;
    tidied.reserve(pairs.size());
    for (const PyValue& item : pairs) {
        bool is_pair = (item.is(Kind::Tuple) && item.as<tal::py::PyTuple>().items.size() == 2) ||
                       (item.is(Kind::List) && item.as<tal::py::PyList>().items.size() == 2);
        // Items that do not come in twos give the same error as unpacking them into a key and a
        // value would.
        if (!is_pair) return PyError{ErrorKind::Value, std::string(msg::unpack)};
        const ValueVector& kv = item.is(Kind::Tuple) ? item.as<tal::py::PyTuple>().items
                                                     : item.as<tal::py::PyList>().items;
        // Keys are kept as they are; only the values are rounded, and a nested dict comes back
        // here through tidy_value.
        tidied.emplace_back(kv[0], TRY(tidy_value(kv[1])));
    }
    return tal::py::make_dict(std::move(tidied));
}

ValueResult tidy_value(const PyValue& v) {
    switch (v.kind()) {
    case Kind::Bool:
    case Kind::Str:
    case Kind::None:
    case Kind::Int:
    // Whole numbers keep all their digits, since the rounding below would cut a long one to 12.
    case Kind::BigInt: return v;
    case Kind::Dict: return tidy_outputs(v);
    case Kind::List:
    case Kind::Tuple: {
        ValueVector items = v.is(Kind::List) ? v.as<tal::py::PyList>().items : v.as<tal::py::PyTuple>().items;
        ValueVector tidied;
        tidied.reserve(items.size());
        for (const PyValue& item : items) tidied.push_back(TRY(tidy_value(item)));
        // A tuple comes back as a list too.
        return tal::py::make_list(std::move(tidied));
    }
    default: break;
    }
    // Negative zero equals 0 as well, so it becomes plain 0.0 and no sign shows in the output.
    if (tal::py::values_equal(v, tal::py::make_int(0))) return tal::py::make_float(0.0);
    bool finite = TRY(is_finite(v));
    // Infinity and NaN go through unchanged, which lets run_wrapper still find them in the result.
    if (!finite) return v;
    // Rounds by way of text: 0.30000000000000004 is written as 0.3 and read back as 0.3.
    std::string text = TRY(tal::py::format_value(v, ".12g"));
    PyValue rounded = TRY(tal::py::builtin_float(tal::py::make_str(std::move(text))));
    return tal::py::add_values(rounded, tal::py::make_float(0.0));
}

}  // namespace bio
