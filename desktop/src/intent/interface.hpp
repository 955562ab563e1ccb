#pragma once
// interface: requests about the window itself (quit, home, the navigation panel, the theme, the
// About box, the version, screenshots, copying the answer, closing), tried before any reader of
// the model's pages.
#include <string_view>
#include <vector>

#include "intent/planned_answer.hpp"
#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

ClauseOutcome plan_quit(std::string_view clause_text);
ClauseOutcome plan_home(const std::vector<Word>& words);
ClauseOutcome plan_navigation(const std::vector<Word>& words);
ClauseOutcome plan_theme(const std::vector<Word>& words);
ClauseOutcome plan_about(std::string_view clause_text);
ClauseOutcome plan_version(const std::vector<Word>& words, std::string_view clause_text, const PlannerView& view);
// A figure named by its title after planned changes takes the titles from `answers`.
ClauseOutcome plan_screenshot(const std::vector<Word>& words, PlannerView& view,
                              const AnswerSource& answers = model_answers());
ClauseOutcome plan_copy(const std::vector<Word>& words, const PlannerView& view);
ClauseOutcome plan_close(std::string_view clause_text, const PlannerView& view);

}  // namespace talvio::intent
