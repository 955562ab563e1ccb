#pragma once
// capability_search: the model's capabilities ranked for a few typed words, also while the last word
// is still being typed, as the JSON text the desktop's search box, its ask job and its warm-up read:
// an array of {"key", "name", "kind", "topic", "score", "snippet"} objects, best first.
#include <cstddef>
#include <string>
#include <string_view>

#include "tal/pack.hpp"

namespace tal::ask {

// Never fails: every query gives an array, "[]" when nothing matches or the limit is 0.
std::string search_capabilities(const Model& model, std::string_view query, size_t limit);

// A score as the ranking reports it: widened, rounded to three decimals with halves away from zero.
double rounded_score(float score);

}  // namespace tal::ask
