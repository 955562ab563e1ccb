#pragma once
// change: a clause that changes an input relative to the value on screen ("double N",
// "increase Vmax by 10%").
#include <vector>

#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

ClauseOutcome plan_relative_change(const std::vector<Word>& words, const PlannerView& view);

}  // namespace talvio::intent
