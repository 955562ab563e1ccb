#pragma once
// outcome: what every path of solving takes and gives. Raw inputs as they arrive (InputValue), the
// answer with its code and message (SolveOutcome), and the reading of a quantity written as a
// number followed by a unit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tal/json.hpp"

namespace tal {

// One raw input. Json holds only null, booleans, arrays and objects when made by json_to_input.
struct InputValue {
    enum class Kind : uint8_t { Json, Text, Int, Float };
    std::variant<json::Value, std::string, int64_t, double> value;

    Kind kind() const { return static_cast<Kind>(value.index()); }

    static InputValue from_json(json::Value v) { return {decltype(value)(std::in_place_index<0>, std::move(v))}; }
    static InputValue text(std::string s) { return {decltype(value)(std::in_place_index<1>, std::move(s))}; }
    static InputValue integer(int64_t x) { return {decltype(value)(std::in_place_index<2>, x)}; }
    static InputValue number(double x) { return {decltype(value)(std::in_place_index<3>, x)}; }

    bool operator==(const InputValue&) const = default;
};

// The inputs of one solve, in the caller's order; a name may appear twice (the later one wins).
using InputList = std::vector<std::pair<std::string, InputValue>>;

enum class OutcomeCode : uint8_t {
    Solved,
    NeedsInput,
    InvalidInput,
    OutOfScope,
    InternalError,
    Ambiguous,
    UnrecognizedFormat
};

// "SOLVED", "NEEDS_INPUT", "INVALID_INPUT", "OUT_OF_SCOPE", "INTERNAL_ERROR", "AMBIGUOUS", "UNRECOGNIZED_FORMAT".
std::string_view outcome_code_text(OutcomeCode code);

// A computed output: its name, its value as JSON and the unit of its kind ("" for "number").
struct ValueRow {
    std::string name;
    json::Value value;
    std::string unit;
    bool operator==(const ValueRow&) const = default;
};

// A quantity that went into the computation, as read: a number (text empty) or a text (value NaN).
struct OutputValue {
    std::string symbol;
    std::string unit;
    double value = 0.0;
    std::string text;
};

struct SolveOutcome {
    std::optional<double> value;  // the headline number
    OutcomeCode outcome = OutcomeCode::InternalError;
    std::string message;
    std::vector<std::pair<std::string, double>> si;  // number inputs in SI, in order of first appearance
    std::vector<ValueRow> values;
    std::string phrase;
    std::vector<std::string> assumptions;
    std::string name;
    std::string equation;
    std::vector<OutputValue> outputs;
    std::optional<std::string> unit;
    std::optional<std::string> solved_for;
    std::optional<std::string> target;
};

// An outcome with only its code and message; every other field at its default.
SolveOutcome blank_outcome(OutcomeCode code, std::string message);

// The value of a JSON number text that is a plain integer ("-" and digits) within 64 bits; "-0" is 0.
std::optional<int64_t> json_integer(std::string_view number_text);

// The Python-literal text of a raw JSON value, as messages quote it: None, True, False, integers
// in decimal, other numbers as Python's float repr ("nan" when not finite), strings in quotes.
std::string json_literal_text(const json::Value& value);

// A JSON value as a raw input: a string is Text; a number is Int when its text is a 64-bit integer
// ("-0" is 0), else Float (NaN when the text gives no finite double); everything else stays JSON.
InputValue json_to_input(const json::Value& value);

}  // namespace tal
