#pragma once
// state_question: questions about what the window shows ("where am i", "what is the theme", "how
// much is R1"), answered with a say text from the planner's view.
#include <vector>

#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

ClauseOutcome answer_state_question(const std::vector<Word>& words, const PlannerView& view);

}  // namespace talvio::intent
