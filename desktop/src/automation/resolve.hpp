#pragma once
// resolve: the model and capability that an action's words name. Words are matched trimmed, in
// lower case, with blanks and hyphens read as underscores, so "Computational Biology" and
// "computational-biology" both name computational_biology.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tal/result.hpp"

namespace talvio {

// The words as matched: trimmed, ASCII letters lowered, white space and hyphens turned into "_".
std::string normalise_name(std::string_view text);

// The model id, or "no model \"{}\" in this app".
tal::Result<std::string> resolve_model(std::string_view text);

// The capability key: an id equal to the text, or equal once normalised, walking topics and
// their capabilities in order; only then a title equal once normalised. Messages: "this model
// has no index", "no capability \"{}\" in {}" (the text, the model's display name).
tal::Result<std::string> resolve_capability(std::string_view model, std::string_view text);

// Which of the listed titles (in screen order) a target means: a number counted from 1, or a title
// matched without case, whole first, then by containing every word of it. Messages: "there is no
// number {}: {} on screen", "nothing titled \"{}\" on screen".
tal::Result<size_t> pick_target(const std::variant<uint64_t, std::string>& target,
                                const std::vector<std::string>& titles);

}  // namespace talvio
