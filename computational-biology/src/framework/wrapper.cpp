/*
 * Judges a procedure's first result and turns it into the outcome: rows, a refusal the user reads,
 * or a failure. For a dict it converts the rows, then runs the procedure again on the same inputs
 * and measures how far the two results lie apart; the largest distance goes out with the rows as
 * the residual. Range errors, a residual that is too large and results that are not finite become
 * a refusal when an input holds an extreme number. Problems that are not for the user are written
 * as debug lines, when TAL_DEBUG is set.
 */
#include "framework/wrapper.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/messages.hpp"
#include "tal/diag.hpp"
#include "tal/num.hpp"
#include "tal/py/boundary.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/convert.hpp"
#include "tal/py/iter.hpp"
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

constexpr double k_inf = std::numeric_limits<double>::infinity();
// Above this residual a debug line is written and the inputs are searched for extreme numbers. It
// does not turn an answer into a failure by itself.
constexpr double k_shown_residual = 1e-9;

// Looked up at each line, since the variable may appear or go while the process runs.
bool debug_enabled() { return std::getenv("TAL_DEBUG") != nullptr; }

void write_debug_line(const std::string& line) { tal::write_error_lines(line); }

void debug_error_line(std::string_view prefix, const PyError& error) {
    if (!debug_enabled()) return;
    std::string line(prefix);
    format_error_debug(error, line);
    line += '\n';
    write_debug_line(line);
}

bool is_sequence(const PyValue& v) { return v.is(Kind::List) || v.is(Kind::Tuple); }

// The caller must have tested the value with is_sequence, because anything but a list is read as a
// tuple.
const ValueVector& sequence_items(const PyValue& v) {
    return v.is(Kind::List) ? v.as<tal::py::PyList>().items : v.as<tal::py::PyTuple>().items;
}

// max(list), the first of equal values winning, as the runtime's max does.
ValueResult max_of(ValueVector candidates) {
    PyValue list = tal::py::make_list(std::move(candidates));
    PyValue args[] = {list};
    return tal::py::min_max(args, true);
}

// Two values unpacked from an item of items(); anything but a pair is Value "unpack".
tal::PyResult<std::pair<PyValue, PyValue>> unpack_pair(const PyValue& item) {
    if (!is_sequence(item) || sequence_items(item).size() != 2)
        return PyError{ErrorKind::Value, std::string(msg::unpack)};
    const ValueVector& pair = sequence_items(item);
    return std::pair<PyValue, PyValue>{pair[0], pair[1]};
}

// The residual of a second result against the first, or the error that stopped the comparison.
tal::PyResult<double> compare_results(const PyValue& first, const PyValue& second) {
    ValueResult items = tal::py::call_method(second, "items", {});
    if (!items) return std::move(items).error();
    tal::py::PyIter iter = TRY(tal::py::iter_value(*items));
    // Starts at zero, so a second result without entries gives a residual of 0.
    PyValue running = tal::py::make_float(0.0);
    while (std::optional<PyValue> item = tal::py::iter_next(iter)) {
        auto [key, value] = TRY(unpack_pair(*item));
        bool known = TRY(tal::py::contains(first, key));
        if (!known) {
            // A key the first result lacks cannot be measured, and nothing exceeds infinity, so
            // the walk ends here.
            running = tal::py::make_float(k_inf);
            break;
        }
        PyValue earlier = TRY(tal::py::get_item(first, key));
        PyValue distance = TRY(result_distance(earlier, value));
        PyValue pair[] = {running, distance};
        // Keeps the larger of the two, so the residual is the worst distance over the entries and
        // not their sum.
        running = TRY(tal::py::min_max(pair, true));
    }
    return tal::py::to_float(running);
}

// A number beyond which the procedures' squares and products no longer stay in the float range:
// a magnitude above 1e150, or one below 1e-150 that is not zero.
bool extreme_number(double x) {
    double a = std::fabs(x);
    // Infinity and NaN do not count as extreme, nor does zero. As an example of the limit, 1e160
    // squared would be 1e320, beyond the largest double of about 1.8e308.
    return std::isfinite(a) && (a > 1e150 || (a > 0.0 && a < 1e-150));
}

bool holds_extreme_number(const tal::TypedInput& input) {
    switch (input.kind()) {
    case tal::TypedInput::Kind::Number: return extreme_number(std::get<double>(input.value));
    case tal::TypedInput::Kind::Vector:
        for (double x : std::get<std::vector<double>>(input.value))
            if (extreme_number(x)) return true;
        return false;
    case tal::TypedInput::Kind::Matrix:
        for (const auto& row : std::get<tal::Matrix>(input.value))
            for (double x : row)
                if (extreme_number(x)) return true;
        return false;
    case tal::TypedInput::Kind::Edges:
        // An edge without a weight has no number to test.
        for (const tal::Edge& edge : std::get<std::vector<tal::Edge>>(input.value))
            if (edge.weight && extreme_number(*edge.weight)) return true;
        return false;
    default: return false;
    }
}

// The refusal naming the inputs that hold extreme numbers; none when no input does, and then a
// failure stays a defect.
std::optional<std::string> extreme_inputs_refusal(const tal::TypedInputs& inputs) {
    // The views point at the keys of inputs, which outlive them; the message below copies the
    // text.
    std::vector<std::string_view> names;
    for (const auto& [name, input] : inputs)
        if (holds_extreme_number(input)) names.push_back(name);
    if (names.empty()) return std::nullopt;
    std::string message(msg::numbers_in);
    for (size_t i = 0; i < names.size(); ++i) {
        // Commas between the names and "and" before the last: for D, K and S, i = 1 gives ", " and
        // i = 2 gives " and ", so the text reads "D, K and S". Two names get only the "and".
        if (i > 0) message += i + 1 == names.size() ? " and " : ", ";
        message += names[i];
    }
    message += msg::out_of_float_range;
    return message;
}

// Whether a result holds a float that is no number: an answer that would read as none at all.
bool holds_non_finite(const PyValue& v) {
    // Only floats can be infinite or NaN here; values that are neither floats nor containers fall
    // through to false.
    if (v.is(Kind::Float)) return !std::isfinite(v.as_float());
    if (is_sequence(v)) {
        for (const PyValue& item : sequence_items(v))
            if (holds_non_finite(item)) return true;
        return false;
    }
    if (v.is(Kind::Dict)) {
        auto& dict = v.as<tal::py::PyDict>();
        tal::py::SharedBorrow reading(dict.borrow);
        // The search looks at the values and goes down into nested containers, but leaves the keys
        // out.
        for (const auto& entry : dict.entries)
            if (holds_non_finite(entry.second)) return true;
    }
    return false;
}

}  // namespace

void format_error_debug(const PyError& error, std::string& sink) {
    sink += tal::error_kind_name(error.kind);
    // These three kinds are written as the bare name, without a message.
    switch (error.kind) {
    case ErrorKind::ZeroDivision:
    case ErrorKind::Overflow:
    case ErrorKind::Index: return;
    default: break;
    }
    sink += "(\"";
    static constexpr char hex[] = "0123456789abcdef";
    // Read as unsigned so that bytes from 0x80 up do not turn negative and pass for control
    // characters; UTF-8 text comes through unchanged.
    for (unsigned char c : error.message) {
        switch (c) {
        case '"': sink += "\\\""; break;
        case '\\': sink += "\\\\"; break;
        case '\n': sink += "\\n"; break;
        case '\r': sink += "\\r"; break;
        case '\t': sink += "\\t"; break;
        case '\0': sink += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                sink += "\\u{";
                if (c >= 0x10) sink += hex[c >> 4];
                sink += hex[c & 0xf];
                sink += '}';
            } else {
                sink += static_cast<char>(c);
            }
        }
    }
    sink += "\")";
}

// Gives 0 for values that agree, infinity for values that cannot be compared, such as a dict
// against a number, and the relative difference for numbers. Containers yield the largest distance
// among their elements, found by recursion. An error is returned only when a runtime operation
// fails for a reason other than the value not being a number.
ValueResult result_distance(const PyValue& a, const PyValue& b) {
    const PyValue inf = tal::py::make_float(k_inf);
    const PyValue zero = tal::py::make_float(0.0);
    if (a.is(Kind::Dict) || b.is(Kind::Dict)) {
        if (!a.is(Kind::Dict) || !b.is(Kind::Dict)) return inf;
        ValueResult a_keys = tal::py::call_method(a, "keys", {});
        if (!a_keys) return std::move(a_keys).error();
        ValueResult b_keys = tal::py::call_method(b, "keys", {});
        if (!b_keys) return std::move(b_keys).error();
        // Different keys mean different shapes, which no number can express. The lookups below
        // also rely on both dicts having every key.
        if (!tal::py::values_equal(*a_keys, *b_keys)) return inf;
        ValueVector distances;
        ValueVector keys = TRY(tal::py::collect_items(*a_keys));
        for (const PyValue& key : keys) {
            PyValue x = TRY(tal::py::get_item(a, key));
            PyValue y = TRY(tal::py::get_item(b, key));
            distances.push_back(TRY(result_distance(x, y)));
        }
        // Two empty dicts have no distances, and the maximum needs at least one candidate; the
        // zero also cannot outdo a real distance.
        distances.push_back(zero);
        return max_of(std::move(distances));
    }
    if (is_sequence(a) || is_sequence(b)) {
        // A list and a tuple may be compared with each other, so [1, 2] against (1, 2) gives 0.
        if (!is_sequence(a) || !is_sequence(b)) return inf;
        ValueVector xs = sequence_items(a);
        ValueVector ys = sequence_items(b);
        // Checked before the loop, which indexes both by the length of the first.
        if (xs.size() != ys.size()) return inf;
        ValueVector distances;
        for (size_t i = 0; i < xs.size(); ++i) distances.push_back(TRY(result_distance(xs[i], ys[i])));
        distances.push_back(zero);
        return max_of(std::move(distances));
    }
    // There is no nearness between these kinds: they are equal or infinitely far apart.
    if (a.is(Kind::Bool) || a.is(Kind::Str) || b.is(Kind::Bool) || b.is(Kind::Str) || a.is(Kind::None) ||
        b.is(Kind::None))
        return tal::py::values_equal(a, b) ? zero : inf;
    // Marks the errors that mean the value is not a number, which count as infinitely far. Others,
    // such as an overflow, are passed up.
    auto refused = [](const PyError& e) {
        return e.kind == ErrorKind::Value || e.kind == ErrorKind::Type ||
               (e.kind == ErrorKind::Other && e.message == "TypeError");
    };
    ValueResult fa = tal::py::builtin_float(a);
    if (!fa) return refused(fa.error()) ? ValueResult(inf) : ValueResult(std::move(fa).error());
    ValueResult fb = tal::py::builtin_float(b);
    if (!fb) return refused(fb.error()) ? ValueResult(inf) : ValueResult(std::move(fb).error());
    // Two infinities of one sign agree, and taking their difference would give NaN. A NaN equals
    // nothing, itself included, so it comes out as infinitely far.
    if (!std::isfinite(fa->as_float()) || !std::isfinite(fb->as_float()))
        return tal::py::values_equal(*fa, *fb) ? zero : inf;
    PyValue difference = TRY(tal::py::sub_values(*fa, *fb));
    PyValue d = TRY(tal::py::builtin_abs(difference));
    // Also keeps two zeros from reaching the division below as 0 / 0.
    if (tal::py::values_equal(d, tal::py::make_int(0))) return zero;
    PyValue abs_a = TRY(tal::py::builtin_abs(*fa));
    PyValue abs_b = TRY(tal::py::builtin_abs(*fb));
    // Near zero a relative difference says nothing: 3e-16 against -5e-16 would give 8e-16 / 5e-16
    // = 1.6. When both are below this bound, they count as equal.
    const PyValue tiny = tal::py::make_float(1e-15);
    bool a_tiny = TRY(tal::py::less_than(abs_a, tiny));
    if (a_tiny) {
        bool b_tiny = TRY(tal::py::less_than(abs_b, tiny));
        if (b_tiny) return zero;
    }
    PyValue pair[] = {abs_a, abs_b};
    PyValue larger = TRY(tal::py::min_max(pair, true));
    // The divisor is not zero, because equal values have returned above and so at least one of the
    // two differs from zero. 100 against 101 gives 1 / 101, about 0.0099.
    return tal::py::truediv_values(d, larger);
}

tal::ProcedureOutcome run_wrapper(const DispatchTable::Entry& entry, ValueResult first,
                                  const tal::TypedInputs& inputs) {
    if (!first) {
        PyError& error = first.error();
        // A Value error carries text meant for the user, so its message goes out as the refusal.
        if (error.kind == ErrorKind::Value) return tal::ProcedureRejected{std::move(error.message)};
        // Extreme but valid inputs can carry a step past the float range; that is the input's
        // limit, not a defect of the procedure.
        if (error.kind == ErrorKind::Overflow || error.kind == ErrorKind::ZeroDivision)
            if (auto refusal = extreme_inputs_refusal(inputs)) return tal::ProcedureRejected{std::move(*refusal)};
        // What is left is a failure of the procedure, whose details go to the debug output alone.
        debug_error_line("internal error: ", error);
        return tal::ProcedureFailed{};
    }
    const PyValue& result = *first;
    // None ends here too; check_in takes it out beforehand, where it means that the checks passed.
    if (!result.is(Kind::Dict)) return tal::ProcedureFailed{};

    tal::ProcedureRows outcome;
    {
        // The rows come from the first run and keep the order of the dict's entries. The block
        // ends the borrow before the procedure runs again.
        auto& dict = result.as<tal::py::PyDict>();
        tal::py::SharedBorrow reading(dict.borrow);
        for (const auto& [key, value] : dict.entries)
            outcome.rows.push_back(tal::OutputRow{tal::py::value_str(key), tal::py::value_to_json(value)});
    }

    // The self-check: the same inputs, read back by name from a dict as the procedure's own code would.
    std::vector<tal::py::ValuePair> pairs;
    pairs.reserve(inputs.size());
    for (const auto& [name, input] : inputs)
        pairs.emplace_back(tal::py::make_str(name), tal::py::typed_input_to_value(input));
    PyValue inputs_dict = tal::py::make_dict(std::move(pairs));

    // Builds new arguments, since the first run consumed its own. A missing name gives an error
    // here that the residual below takes in.
    auto rerun = [&]() -> ValueResult {
        ValueVector args;
        for (std::string_view name : entry.row->inputs)
            args.push_back(TRY(tal::py::get_item(inputs_dict, tal::py::make_str(std::string(name)))));
        if (entry.option != nullptr) {
            // The option's fixed value is the default of the lookup, so an input with the option's
            // name would take its place in this run, whereas the first run was given the fixed
            // value.
            PyValue get_args[] = {tal::py::make_str(std::string(entry.option->name)),
                                  make_option_value(entry.option->value)};
            args.push_back(TRY(tal::py::call_method(inputs_dict, "get", get_args)));
        }
        return entry.row->compute(std::move(args));
    };

    double residual = 0.0;
    ValueResult second = rerun();
    if (!second) {
        if (second.error().kind == ErrorKind::Unsupported) {
            debug_error_line("check error: ", second.error());
            // NaN stands for a check that could not be made, and infinity for a second run that
            // failed where the first had succeeded.
            residual = std::numeric_limits<double>::quiet_NaN();
        } else {
            residual = k_inf;
        }
    } else {
        tal::PyResult<double> compared = compare_results(result, *second);
        if (compared) {
            residual = *compared;
        } else {
            debug_error_line("check error: ", compared.error());
            residual = std::numeric_limits<double>::quiet_NaN();
        }
    }
    // Written as a negated <= because each comparison with NaN is false: a plain > would let a NaN
    // residual pass unnoticed.
    if (debug_enabled() && !(residual <= k_shown_residual))
        write_debug_line("check failed: residual " + tal::plain_decimal(residual) + "\n");
    // A self-check that cannot agree with itself (a NaN never equals itself), or an answer with no
    // number in it, on extreme inputs is their limit too.
    if (!(residual <= k_shown_residual) || holds_non_finite(result))
        if (auto refusal = extreme_inputs_refusal(inputs)) return tal::ProcedureRejected{std::move(*refusal)};
    // With ordinary inputs even an infinite or NaN residual goes out with the rows, so whoever
    // reads the outcome has to look at it.
    outcome.residual = residual;
    return outcome;
}

}  // namespace bio
