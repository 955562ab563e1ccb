#pragma once
// set: a clause that gives an input of the open capability a new value ("set S0 to 20").
#include <optional>
#include <string_view>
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
// A word that may stand between an input's name and its value in a set clause ("to", "=", ":",
// "is"): the planner's carriers of the engine's one table of them.
bool is_value_carrier(const Word& word);
// The set of a value read from the sentence, once the engine's check for the input accepts it.
// The value is the number and the words written after it (its unit, "%"), read whole.
ClauseOutcome plan_set_value(const ViewField& field, const SentenceValue& value, const std::vector<Word>& rest,
                             const PlannerView& view, std::vector<bool> read);
// Why the engine would not take the text as the input's value (the one reader of a value's text for
// the input, and its type's check), for a value set outright and one reached by a change alike; or
// nothing. The capability's own checks (bounds, counts, the inputs together) judge it when the page
// computes.
std::optional<std::string> refused_value(const ViewField& field, const std::string& text, const PlannerView& view);
// The text to set for a number and the words written after it (its unit, "%"), read whole by the
// engine's reader of a value's text for the input; or why it does not suit the input.
std::variant<SetValue, std::string> read_set_text(const ViewField& field, const SentenceValue& value,
                                                  const std::vector<Word>& after, const PlannerView& view);
// The number a number input's text holds, read by the one reader of an input's text, as every door
// reads it; otherwise the reader's reason, or an empty text where the text holds no number at all
// (a text or choice input, an empty field, a word).
std::variant<double, std::string> number_in_text(const ViewField& field, const std::string& text,
                                                 const PlannerView& view);
// The same for the value the field shows now.
std::variant<double, std::string> shown_number(const ViewField& field, const PlannerView& view);
// "true"/"false" for a boolean input, else one of its choices as listed, with the words that name
// it: from `first`, `count` of them.
struct ChoiceWords {
    std::string text;
    size_t first = 0;
    size_t count = 0;
};
std::optional<ChoiceWords> choice_in_words(const ViewField& field, const std::vector<Word>& words);
Action set_action(const ViewField& field, std::string text, std::optional<std::string> unit);

}  // namespace talvio::intent
