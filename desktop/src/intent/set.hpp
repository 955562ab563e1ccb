#pragma once
// set: a clause that gives an input of the open capability a new value ("set S0 to 20").
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "action/action.hpp"
#include "intent/numbers.hpp"
#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

struct SetValue {
    std::string text;
    std::optional<std::string> unit;
};

ClauseOutcome plan_set(const std::vector<Word>& words, const PlannerView& view);
// The text and unit to set, or why the value does not suit the input.
std::variant<SetValue, std::string> value_for_input(const SentenceValue& value, const ViewField& field);
// "true"/"false" for a boolean input, else one of its choices as listed.
std::optional<std::string> choice_from_words(const ViewField& field, const std::vector<Word>& words);
// The same, with the words that name it: from `first`, `count` of them.
struct ChoiceWords {
    std::string text;
    size_t first = 0;
    size_t count = 0;
};
std::optional<ChoiceWords> choice_in_words(const ViewField& field, const std::vector<Word>& words);
Action set_action(const ViewField& field, std::string text, std::optional<std::string> unit);

}  // namespace talvio::intent
