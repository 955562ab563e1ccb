#pragma once
// figure: which figure of the open answer a clause speaks of, with the titles brought up to date
// after planned changes, and the requests about figures (next, enlarge, show one, the figures tab).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "intent/planned_answer.hpp"
#include "intent/reader.hpp"
#include "intent/reading.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

struct NoFigure {};
// None, a figure number counted from 1, or a message.
using FigureReference = std::variant<NoFigure, uint64_t, std::string>;

// Figure titles recomputed after planned changes come from `answers`. When `read` is given, the words
// that name the figure are marked in it: the figure nouns, the ordinal or number, the title's words.
// Titles that fit the words equally well are refused with their numbers, each in the sentence
// `naming` makes of it ("enlarge figure {}"), which the user may say instead.
FigureReference find_figure_reference(const std::vector<Word>& words, PlannerView& view,
                                      const AnswerSource& answers = model_answers(), WordsRead* read = nullptr,
                                      std::string_view naming = "enlarge figure {}");

// Whether the clause is one of the short figure phrases ("next one", "the previous one", "the second
// one" once a figure is shown), which are read before any input is looked for by its meaning's words.
bool is_figure_phrase(const std::vector<Word>& words, const PlannerView& view);
// The figure such a phrase names: the next or previous one, or the one counted.
ClauseOutcome plan_figure_phrase(const std::vector<Word>& words, PlannerView& view,
                                 const AnswerSource& answers = model_answers());

ClauseOutcome plan_figure_request(const std::vector<Word>& words, PlannerView& view,
                                  const AnswerSource& answers = model_answers());

}  // namespace talvio::intent
