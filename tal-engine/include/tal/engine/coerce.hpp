#pragma once
// coerce: reading a raw input by the type its pack declares (integer, text, choice, boolean,
// vector, matrix, edges) into a TypedInput. People type these values by hand, so each reader takes
// several written forms, and every refusal is a sentence that begins with the input's symbol and
// quotes the value. Everything here is a pure function of its arguments.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/pack.hpp"
#include "tal/result.hpp"
#include "tal/typed_input.hpp"

namespace tal {

// A refusal with its sentence (the solve adds the final ".").
struct CoerceFailure {
    std::string message;
    bool operator==(const CoerceFailure&) const = default;
};
// The value's form does not suit the type at all; the solve words the message itself.
struct CoerceMismatch {
    bool operator==(const CoerceMismatch&) const = default;
};
using Coerced = std::variant<TypedInput, CoerceFailure, CoerceMismatch>;

Coerced coerce_input(const ProcedureInput& input, const InputValue& value);

// A finite double, or a Value error whose text is the refusal ("v: 'x' is not a number").
Result<double> read_finite_number(std::string_view name, const InputValue& value);

// "[1, 2, 3]", "1 2 3", "1;2;3": the non-empty pieces between white space, "," and ";".
std::vector<std::string> split_list_text(std::string_view text);

// Why a list, matrix or edge list text cannot be read as written, as the end of a refusal that
// names the input; nothing when it can. The question reader gives the same reasons.
// - A bracket that does not pair: "the '[' of '[P-S, Q-S' is not closed", or "the ']' at the end of
//   'P-S, Q-S]' closes no open bracket". A bracket is never part of a name or a number.
std::optional<std::string> unpaired_bracket_text(std::string_view text);
// - Commas of two kinds: a comma between two digits with no blank ("1,200") beside a comma with a
//   blank between numbers ("200, 850") may be a thousands separator or a decimal comma, so the
//   numbers are not known. Lists whose commas are all of one kind ("[1,2,3]", "[1, 2, 3]") pass.
std::optional<std::string> mixed_commas_text(std::string_view text);

// An optional sign ("+", "-" or U+2212), a digit, then only digits, "," and "_".
bool is_whole_number_text(std::string_view text);

// The elements of a JSON list (each read as a raw input) or the keys of a JSON object; nothing
// for any other value.
std::optional<std::vector<InputValue>> input_list_items(const InputValue& value);

// A message quotes at most this many characters of what a person typed, then "…", so that a
// refusal of a huge input stays small.
inline constexpr size_t message_quote_limit = 80;

// The text cut after message_quote_limit characters, with "…" when something was cut.
std::string clip_for_message(std::string_view text);
// The quoted text (the runtime's str repr) of a clipped text: how messages quote a user's text.
std::string quote_for_message(std::string_view text);

// Texts of a raw value in messages (clipped as above): repr quotes a text, plain does not.
std::string input_value_repr(const InputValue& value);
std::string input_value_plain(const InputValue& value);
std::string input_list_repr(const std::vector<InputValue>& values);

// "INVALID_INPUT" for a quantity whose number or unit cannot be read.
SolveOutcome unreadable_quantity_outcome(std::string_view name, const InputValue& value, const UnitKind& kind);

}  // namespace tal
