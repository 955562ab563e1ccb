#pragma once
// planned_answer: the answer of the open capability with its inputs as the plan leaves them,
// computed once after each planned change, for the readers that speak of the answer's values or
// of its figures. Where it comes from is handed in: the model itself, or a test's stand-in.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intent/view.hpp"

namespace talvio::intent {

struct PlannedAnswer {
    bool solved = false;
    std::string message;                     // why the capability refused the inputs
    std::vector<ViewValue> values;           // when solved, as the answer panel lists them
    std::vector<std::string> figure_titles;  // when solved, the titles of its figures in order
};

// The answer of a capability of this program's model (its key) computed with the form's fields;
// nothing when the key is not one of its capabilities.
using AnswerSource =
    std::function<std::optional<PlannedAnswer>(std::string_view key, const std::vector<ViewField>& fields)>;

// The model's own answers.
const AnswerSource& model_answers();

// Why the capability (its key) refuses the form's fields, or nothing when it solves them or is not
// one of this program's: the refusal its answer would give, found by its input checks without
// computing the answer where the capability can stop after them.
std::optional<std::string> refusal_of_inputs(std::string_view key, const std::vector<ViewField>& fields);

// Why the open capability (its "{model}/{key}") refuses the inputs `now` where it did not refuse
// the inputs `shown` alike: the refusal a plan that leaves them so would meet when the page computes;
// nothing where it takes them, refused them so already, or is not one of this program's.
std::optional<std::string> refusal_beyond_shown(const std::optional<std::string>& open_capability,
                                                const std::vector<ViewField>& shown,
                                                const std::vector<ViewField>& now);

// After a planned change of the open capability or its inputs, takes its answer from `answers`:
// once per change, and only for a capability of this program's model. A refused answer leaves the
// figure titles as they were.
void load_planned_answer(PlannerView& view, const AnswerSource& answers);

}  // namespace talvio::intent
