/*
 * Converts JSON values to literal text in Python's style and to engine inputs, and gives outcome
 * codes their fixed names. Both conversions of a JSON number try json_integer first, so a whole
 * number within int64 stays exact, and only the rest go through a double.
 */
#include "tal/engine/outcome.hpp"

#include <cmath>
#include <limits>

#include "tal/num.hpp"
#include "tal/py/repr.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

namespace unicode = tal::text;

}  // namespace

// Accepts an optional minus and digits only: an empty text, a lone "-", "3.0" and "1e3" all give
// nullopt, as does a value outside int64.
std::optional<int64_t> json_integer(std::string_view text) {
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // The negative side reaches one further than the positive one, to 2^63.
    uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (char c : text) {
        if (!unicode::is_digit(c)) return std::nullopt;
        unsigned digit = static_cast<unsigned>(c - '0');
        // Tested before multiplying, so magnitude never passes the limit. For a positive text at
        // 922337203685477580, a next digit 7 passes, since (limit - 7) / 10 is that same number,
        // while 8 gives one less and is refused.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<int64_t>(magnitude);
    // A magnitude of 2^63 does not fit in int64 before negation, so the minimum is returned
    // directly.
    return magnitude == uint64_t{1} << 63 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
}

// Nested values are written by recursion: [1, true, null] becomes [1, True, None]. A number that
// has no finite double becomes "nan".
std::string json_literal_text(const json::Value& value) {
    switch (value.type()) {
    case json::Type::Null: return "None";
    case json::Type::Bool: return value.as_bool() ? "True" : "False";
    case json::Type::Number: {
        if (auto whole = json_integer(value.text())) return std::to_string(*whole);
        auto x = parse_decimal_literal(value.text());
        if (!x || !std::isfinite(*x)) return "nan";
        return format_float_repr(*x);
    }
    case json::Type::String: return py::quote_text(value.text());
    case json::Type::Array: {
        std::string out = "[";
        bool first = true;
        for (const json::Value& item : value.items()) {
            if (!first) out += ", ";
            first = false;
            out += json_literal_text(item);
        }
        return out + "]";
    }
    case json::Type::Object: {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, member] : value.members()) {
            if (!first) out += ", ";
            first = false;
            out += py::quote_text(key);
            out += ": ";
            out += json_literal_text(member);
        }
        return out + "}";
    }
    }
    TAL_PANIC("unknown JSON type");
}

std::string_view outcome_code_text(OutcomeCode code) {
    switch (code) {
    case OutcomeCode::Solved: return "SOLVED";
    case OutcomeCode::NeedsInput: return "NEEDS_INPUT";
    case OutcomeCode::InvalidInput: return "INVALID_INPUT";
    case OutcomeCode::OutOfScope: return "OUT_OF_SCOPE";
    case OutcomeCode::InternalError: return "INTERNAL_ERROR";
    case OutcomeCode::Ambiguous: return "AMBIGUOUS";
    case OutcomeCode::UnrecognizedFormat: return "UNRECOGNIZED_FORMAT";
    }
    TAL_PANIC("unknown outcome code");
}

SolveOutcome blank_outcome(OutcomeCode code, std::string message) {
    SolveOutcome outcome;
    outcome.outcome = code;
    outcome.message = std::move(message);
    return outcome;
}

// A number with no finite double becomes NaN instead of being refused here, so whatever reads the
// input has to deal with it. Bools, nulls, arrays and objects stay wrapped as JSON.
InputValue json_to_input(const json::Value& value) {
    if (value.is_string()) return InputValue::text(value.text());
    if (value.is_number()) {
        if (auto whole = json_integer(value.text())) return InputValue::integer(*whole);
        auto x = parse_decimal_literal(value.text());
        if (!x || !std::isfinite(*x)) return InputValue::number(std::numeric_limits<double>::quiet_NaN());
        // 3.00000000000000001 and 1e-400 round to whole doubles; kept as the text written, an
        // integer input can see that they are not whole numbers, and every other input reads
        // the same double from it.
        if (std::trunc(*x) == *x && !writes_whole_number(value.text())) return InputValue::text(value.text());
        return InputValue::number(*x);
    }
    return InputValue::from_json(value);
}

}  // namespace tal
