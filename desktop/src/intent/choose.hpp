#pragma once
// choose: searching the model's capabilities, and picking an item of a list on screen (a search
// result, another reading of the asked question, a closest capability).
#include <vector>

#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

ClauseOutcome plan_search(const std::vector<Word>& words);
ClauseOutcome plan_choose(const std::vector<Word>& words, const PlannerView& view);

}  // namespace talvio::intent
