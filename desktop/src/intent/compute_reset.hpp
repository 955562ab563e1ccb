#pragma once
// compute_reset: "compute", "reset to the worked example", and "solve for X" where the form offers
// a choice of the input to find.
#include <string_view>
#include <vector>

#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

// Whether the clause text is one of the fixed phrases that compute or reset ("do the math").
bool is_compute_or_reset_phrase(std::string_view clause_text);
ClauseOutcome plan_compute_or_reset(const std::vector<Word>& words, std::string_view view);
ClauseOutcome plan_solve_for(const std::vector<Word>& words, const PlannerView& view);

}  // namespace talvio::intent
