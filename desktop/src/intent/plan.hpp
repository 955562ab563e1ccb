#pragma once
// plan: one English sentence read against the window's state report into the actions that carry it
// out, a reply to say, or a message that refuses it. Planning changes nothing: the step runner
// performs what is planned.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "action/action.hpp"
#include "intent/planned_answer.hpp"
#include "tal/json.hpp"

namespace talvio {

struct Plan {
    std::vector<Action> actions;     // in the order they are to run; may be empty when `say` is set
    std::optional<std::string> say;  // help text, an answer about the screen, the version
};

// A plan, or the message that refuses the sentence.
using PlanResult = std::variant<Plan, std::string>;

// Far beyond any sentence a person writes, and planned well within a second: a longer one is refused.
inline constexpr size_t max_sentence_chars = 131072;
// Far more steps than any lesson takes from one sentence: a sentence that asks for more is refused
// while it is planned, before its steps are made.
inline constexpr size_t max_plan_actions = 1000;

PlanResult plan_sentence(std::string_view sentence, const tal::json::Value& state);
// The same, with the answers of the open capability after planned changes taken from `answers`
// rather than computed by the model.
PlanResult plan_sentence(std::string_view sentence, const tal::json::Value& state, const intent::AnswerSource& answers);

}  // namespace talvio
