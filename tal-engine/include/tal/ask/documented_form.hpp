#pragma once
// documented_form: the pack's documented questions ("forms") turned into templates. A documented
// question becomes its tokens with slots at the numbers and lists that carry input values, each slot
// with the way its token turns into a value; values that cannot be located for sure become fixed
// values of the form. A question that fits a form's words with other numbers in its slots, another
// sequence in the place of a documented one, or any text after the symbol of a text or choice input,
// is read through the form.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tal/ask/words.hpp"
#include "tal/json.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// The ways a slot's token gives its value.
struct PlainNumber {  // the number; a 64-bit integer when `integer`
    bool integer = false;
    bool operator==(const PlainNumber&) const = default;
};
struct Percent {  // the number divided by 100
    bool operator==(const Percent&) const = default;
};
struct NumberAndUnit {  // a text: the number as written, a blank and the unit
    std::string unit;
    bool negate = false;
    bool operator==(const NumberAndUnit&) const = default;
};
struct ConvertedNumber {  // the number times the unit's scale plus its offset
    std::string unit;
    bool operator==(const ConvertedNumber&) const = default;
};
struct ListElement {  // item `index` of the list
    size_t index = 0;
    bool integer = false;
    bool operator==(const ListElement&) const = default;
};
struct WholeList {  // the list as a JSON array of numbers
    bool operator==(const WholeList&) const = default;
};
struct ListText {  // the list's inner text, in brackets when `bracketed`
    bool bracketed = false;
    bool operator==(const ListText&) const = default;
};
struct SequenceText {  // `words` words written only in the letters of `alphabet`, joined by blanks
    std::string alphabet;
    size_t words = 1;
    bool operator==(const SequenceText&) const = default;
};
// A text, a choice or a list of names written after its own input's symbol: whatever the user
// writes there is the value, of any shape and length, ending where the one rule of written values
// ends it (written_value.hpp); the form's next words must stand right there. The documented value
// covers `tokens` of the form's tokens; with `inner`, it is the inner text of a bracketed list, and
// a bracketed list written there gives its inner text.
struct WrittenText {
    size_t tokens = 1;
    bool inner = false;
    bool operator==(const WrittenText&) const = default;
};
using SlotReading = std::variant<PlainNumber, Percent, NumberAndUnit, ConvertedNumber, ListElement, WholeList, ListText,
                                 SequenceText, WrittenText>;

// The alphabets a sequence is written in, from the narrowest: DNA, RNA, both together, and the 20
// standard amino acids.
extern const std::array<std::string_view, 4> SEQUENCE_ALPHABETS;

// The narrowest alphabet that holds every character of the text, or none (an empty text, lower
// case, or any other character).
std::optional<std::string_view> sequence_alphabet(std::string_view text);

// A slot: the token that carries the value and how it is read.
struct BindingSlot {
    size_t token = 0;  // position in the form's tokens
    SlotReading reading;
    bool operator==(const BindingSlot&) const = default;
};

// One documented input: read from a slot, or a fixed value (a copy of the documented value, or a
// formula's SI number).
struct FormBinding {
    std::string input;
    std::variant<BindingSlot, json::Value> source;

    const BindingSlot* slot() const { return std::get_if<BindingSlot>(&source); }
    const json::Value* fixed() const { return std::get_if<json::Value>(&source); }
};

struct DocumentedForm {
    std::vector<QuestionToken> tokens;  // within the question span
    std::vector<bool> unit_tokens;      // one per token: the unit after a slot's number, compared exactly
    std::string outcome;                // the documented outcome code, "" when missing
    std::string key;                    // "" unless the outcome is "SOLVED"
    std::vector<FormBinding> bindings;  // in the order of the documented inputs; empty unless "SOLVED"
    std::optional<std::string> target;
    // The capability's input symbols, in pack order: where the form writes one before "=" or ":",
    // the question's word must name the same input by the one lookup of symbols.
    std::vector<std::string> input_symbols;
};

// A place where a documented value was found, while one form is read.
struct SlotCandidate {
    std::string input;
    size_t token = 0;
    std::optional<size_t> element;  // the item inside a list
    SlotReading reading;
    bool named = false;  // written right after its own input's symbol and "=" or ":"
};

// The slots that survive the uniqueness rules: input name to its place, in the order found. Names
// are unique.
struct FormSlot {
    size_t token = 0;
    std::optional<size_t> element;
    SlotReading reading;
    bool named = false;  // found by its place after its own symbol, not by its value alone
};
using SlotMap = std::vector<std::pair<std::string, FormSlot>>;

// Lead-in words that are not compared ("please", "can you", "what is", ...), tried in this order.
extern const std::vector<std::vector<std::string_view>> LEAD_IN_PHRASES;

// The half-open range of token positions that are compared: lead-in phrases and closing ".", "?",
// "!" left out; at least one token stays after a removed phrase.
std::pair<size_t, size_t> question_span(const std::vector<QuestionToken>& tokens);

// The template of one item of the pack's "forms" list, or nothing when the item cannot serve as one.
std::optional<DocumentedForm> read_documented_form(const json::Value& item, const Model& model);

// The slots of one documented question before its "checks" are applied (candidates, then the
// uniqueness rules), over the question's span tokens.
SlotMap locate_slots(const std::vector<QuestionToken>& tokens, const std::string& key, const json::Value& inputs,
                     const Model& model);

// The relation with this key, or none; forms of formulas read their values in SI.
const Relation* find_relation(const Model& model, std::string_view key);

// The input symbols of the procedure with this key, in pack order; none for a formula or an unknown
// key.
std::vector<std::string> procedure_input_symbols(const Model& model, std::string_view key);

}  // namespace tal::ask
