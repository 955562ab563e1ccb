#pragma once
// question_outcome: the one JSON object every end of question reading gives the desktop, and the
// reading of a question as one capability that most of those ends are built from. Keys keep
// insertion order; overwriting a key keeps its place, so the builders below fix the order.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/json.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// The reading of a question as one capability, filled by whichever reader read it.
struct CandidateReading {
    std::string key;
    InputList inputs;                   // in the order the reader gives them
    std::vector<std::string> needs;     // required inputs the question does not give
    std::vector<std::string> doubts;    // reasons the reading may be wrong
    std::optional<std::string> target;  // the asked output, if the question singles one out
    size_t unread = 0;                  // stated values left without an input
    std::vector<std::string> unread_texts;  // each of them as written, for the message that names them
    float score = 0.0f;                 // retrieval score plus score_adjustment
    float score_adjustment = 0.0f;

    // Nothing needed, nothing doubted, nothing left over: such a reading is solved at once.
    bool complete() const { return needs.empty() && doubts.empty() && unread == 0; }
};

// The JSON form of a read value: numbers as numbers, text as a string, JSON values unchanged.
// A non-finite Float has no JSON number form and becomes null (readers never place one).
json::Value input_value_to_json(const InputValue& value);

// A capability refuses a text the user wrote by naming its input ("seq2 must be letters only"); the
// user should see what was taken: "seq2: 'GGAACGTTCACGAC against template' must be letters only".
// Every door that shows a refusal (the question, the window's form) gives it this way. Messages
// that already quote something are left as they are.
std::string quoting_refused_text(const Model& model, std::string_view key, const InputList& inputs,
                                 std::string message);

// {"outcome", "capability": null, "inputs": {}, "target": null, "message"}.
json::Value outcome_base(std::string_view code, std::string_view message);

struct CapabilityLabel {
    std::string name;
    std::string kind;  // "formula", "procedure", or empty for an unknown key
};

// A formula of the model with the key first, then a procedure; both empty when neither exists.
CapabilityLabel capability_label(const Model& model, std::string_view key);

// [{"capability": key, "name": name}, ...] in the keys' order, repeats kept.
json::Value alternatives_json(const Model& model, const std::vector<std::string>& keys);

// The outcome of one reading. A complete reading is solved and carries the engine's "answer";
// an incomplete one becomes NEEDS_INPUT with what it lacks. reading_label is "reader" or "form".
json::Value solved_outcome(const Model& model, const CandidateReading& reading, std::string_view reading_label,
                           json::Value alternatives);

// Drops "answer", always the last key of the objects it is applied to.
void remove_answer(json::Value& outcome);

// Overwrites an existing key in place, or appends it.
void set_member(json::Value& object, std::string_view key, json::Value value);

}  // namespace tal::ask
