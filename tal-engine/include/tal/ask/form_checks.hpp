#pragma once
// form_checks: the variants ("checks") of a documented question decide which of its located slots
// are real. A slot survives only when some variant shows that changing the text at its position
// changes that input and the slot reads the new value correctly; this guards against a documented
// value that happens to equal another number of the question.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tal/ask/documented_form.hpp"
#include "tal/ask/words.hpp"
#include "tal/json.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// At most this many variants of one documented question are looked at.
inline constexpr size_t max_form_checks = 32;

// Removes from `slots` every slot that the variants in `checks` (a JSON array) do not confirm, or
// that one of them refutes. `tokens` are the documented question's span tokens, `inputs` its
// documented "inputs" object.
void check_form_slots(const std::vector<QuestionToken>& tokens, std::string_view key, const json::Value& inputs,
                      const json::Value& checks, const Model& model, SlotMap& slots);

}  // namespace tal::ask

namespace tal::ask {

// Documented values compared as the pack writes them: numbers within a relative 1e-6, a list
// written as text ("1, 2, 3" or "[1, 2, 3]") against a list, other texts token by token. A
// formula's values are {"si": number} objects.
bool documented_values_equal(const json::Value& a, const json::Value& b, bool is_formula);

// Strict equality of JSON values: numbers and strings by their text, objects in any member order.
bool json_values_equal(const json::Value& a, const json::Value& b);

// True at the first position where two token runs disagree: numbers within a relative 1e-9, any
// other token by its exact text.
bool token_runs_differ(std::span<const QuestionToken> a, std::span<const QuestionToken> b);

// The positions where two token lists differ in text, up to the shorter one's length.
std::vector<size_t> differing_positions(std::span<const QuestionToken> a, std::span<const QuestionToken> b);

// The input names whose slot sits at this token position.
std::vector<std::string> slots_at_position(const SlotMap& slots, size_t position);

// Every input of the form that the variant lacks or gives another value, and every input of the
// variant that the form lacks.
std::vector<std::string> changed_inputs(const json::Value& form_inputs, const json::Value& check_inputs,
                                        bool is_formula);

}  // namespace tal::ask
