#pragma once
// form_checks: the variants ("checks") of a documented question decide which of its located slots
// are real. A slot survives only when some variant shows that changing the text at its position
// changes that input and the slot reads the new value correctly; this guards against a documented
// value that happens to equal another number of the question.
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
