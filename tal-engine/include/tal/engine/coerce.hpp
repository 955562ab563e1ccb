#pragma once
// coerce: reading a raw input by the type its pack declares (integer, text, choice, boolean,
// vector, matrix, edges) into a TypedInput. People type these values by hand, so each reader takes
// several written forms, and every refusal is a sentence that begins with the input's symbol and
// quotes the value. Everything here is a pure function of its arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/pack.hpp"
#include "tal/result.hpp"
#include "tal/num.hpp"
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

// The choice a text names, as the input lists it: the whole text spells one, in any case, with
// blanks, "-" and "_" left out ("Bias corrected" and "bias-corrected" name bias_corrected). Every
// reader of a choice matches it here.
std::optional<std::string> named_choice(const ProcedureInput& input, std::string_view text);
// Why a value names no choice, as the end of a message that names the input: "one of
// bias_corrected, classic; got 'x'".
std::string no_choice_reason(const ProcedureInput& input, const InputValue& value);

// A matrix input is refused past these, counted before its numbers are read. No capability takes
// more than 30 rows or columns (a distance matrix of 30 taxa), so its own message comes first.
inline constexpr size_t max_matrix_rows = 200;
inline constexpr size_t max_matrix_columns = 200;

// The longest text a value of the input is read from, in characters: a text input's own limit; a
// list's items, a pedigree's pairs and a matrix's cells at most longest_item_text and
// longest_pair_text characters each, separators included; a number, a choice or a switch at most
// longest_word_text. An input without a length limit takes unlimited_input_text.
inline constexpr uint64_t longest_item_text = 64;
inline constexpr uint64_t longest_pair_text = 128;
inline constexpr uint64_t longest_word_text = 1'000;
inline constexpr uint64_t unlimited_input_text = uint64_t{1} << 20;
uint64_t longest_text_taken(const ProcedureInput& input);

// Why a text is longer than any input of the input's capability takes, measured before any of it is
// read: "its text is at most 32,000 characters, got 50,000,000" (the caller names the input). The
// capability is the model's procedure that holds the input; an input that none holds is measured
// alone.
std::optional<std::string> text_past_capability_limit(const Model& model, const ProcedureInput& input,
                                                      std::string_view text);
// The longest text any input of the capability takes, in characters.
uint64_t longest_capability_text(const Procedure& procedure);
// Why `characters` characters for the input (nothing: an input the capability lacks) are more than
// `most`, in the words above; a text input past its own length limit says so as its own check does
// ("allows at most 100000 entries, got 100001").
std::optional<std::string> characters_past(uint64_t most, uint64_t characters, const ProcedureInput* input);

// Why a list text has more items, a matrix text more rows or columns, or a pedigree text more pairs
// than the input takes ("allows at most 200 rows, got 24975"; the caller names the input). They are
// counted in one pass over the text that builds none of them, so the count is the whole text's.
std::optional<std::string> list_text_past_limit(const ProcedureInput& input, std::string_view text);

// A finite double, or a Value error whose text is the refusal ("v: 'x' is not a number").
Result<double> read_finite_number(std::string_view name, const InputValue& value);
// What solving says of a value for a plain number input ("v: 'x' is not a number"), or nothing when it
// takes it: a question a door may ask, since it gives no number back.
std::optional<std::string> finite_number_refusal(std::string_view name, const InputValue& value);

// "[1, 2, 3]", "1 2 3", "1;2;3": the non-empty pieces between white space, "," and ";".
std::vector<std::string> split_list_text(std::string_view text);
// How many items split_list_text gives, counted without making them.
size_t count_list_items(std::string_view text);

// An optional sign ("+", "-" or U+2212), a digit, then only digits and "_". A comma between digits
// makes no whole number: it may be a thousands separator or a decimal comma.
bool is_whole_number_text(std::string_view text);

// The elements of a JSON list, each read as a raw input; nothing for any other value (a JSON object
// is no list: its keys are not items).
std::optional<std::vector<InputValue>> input_list_items(const InputValue& value);

// Texts of a raw value in messages (clipped as above): repr quotes a text, plain does not.
std::string input_value_repr(const InputValue& value);
std::string input_value_plain(const InputValue& value);
std::string input_list_repr(const std::vector<InputValue>& values);

// "INVALID_INPUT" for a quantity whose number or unit cannot be read.
SolveOutcome unreadable_quantity_outcome(std::string_view name, const InputValue& value, const UnitKind& kind);

}  // namespace tal
