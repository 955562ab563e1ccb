#pragma once
// state_question: questions about what the window shows ("where am i", "what is the theme", "how
// much is R1"), answered with a say text from the planner's view.
#include <vector>

#include "intent/planned_answer.hpp"
#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

// A question about an answer that planned changes have cleared computes it with `answers`.
ClauseOutcome answer_state_question(const std::vector<Word>& words, PlannerView& view,
                                    const AnswerSource& answers = model_answers());

// A clause asked as a yes-or-no question about the screen ("is dark mode on", "is Km 5"): the reply
// says the theme or the input's value, whatever was guessed; not read when it names neither.
ClauseOutcome answer_yes_no_question(const std::vector<Word>& words, const PlannerView& view);

}  // namespace talvio::intent
