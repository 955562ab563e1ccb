#pragma once
// resolve: the model and capability that an action's words name. Words are matched trimmed, in
// lower case, with blanks and hyphens read as underscores, so "Computational Biology" and
// "computational-biology" both name computational_biology.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/capability.hpp"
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

// The input a name written in a step means, for set, find, the step's target and the scroll that
// brings it into view alike: its position in `inputs`, or none. The symbol written exactly wins (n_Aa
// beside n_AA); else the one symbol equal to it ignoring ASCII case. When several fit only ignoring
// case the message names them ("N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown"), so that a
// slip of the Shift key changes nothing. `skip` (the input solved for, which the form does not show)
// is no row: a name written exactly as it means it all the same, and so no row.
tal::Result<std::optional<size_t>> resolve_input(const std::vector<FormInput>& inputs, std::string_view name,
                                                 const std::optional<std::string>& skip);

// Which of the listed titles (in screen order) a target means: a number counted from 1, or a title
// matched without case, whole first, then by containing every word of it. Messages: "there is no
// number {}: {} on screen", "nothing titled \"{}\" on screen".
tal::Result<size_t> pick_target(const std::variant<uint64_t, std::string>& target,
                                const std::vector<std::string>& titles);

}  // namespace talvio
