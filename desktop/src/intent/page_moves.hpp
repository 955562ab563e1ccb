#pragma once
// page_moves: the capability page's tabs, scrolling, the window's size and waiting.
#include <string_view>
#include <vector>

#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

ClauseOutcome plan_tab_request(const std::vector<Word>& words, const PlannerView& view);
ClauseOutcome plan_scroll(const std::vector<Word>& words, std::string_view view);
ClauseOutcome plan_resize(const std::vector<Word>& words);
ClauseOutcome plan_wait(const std::vector<Word>& words);

}  // namespace talvio::intent
