#pragma once
// targets: which entry of a list shown on screen (figures, closest capabilities, other readings)
// an action's target means: a number counted from 1, or words of the entry's title.
#include <string>
#include <vector>

#include "action/action.hpp"
#include "tal/result.hpp"

namespace talvio {

// The index into `titles`. A number n must lie in 1..k: "there is no number {n}: {k} on screen".
// Words match a title equal to them without case first, then the first title holding every word
// (in any order, without case); otherwise "nothing titled \"{}\" on screen".
tal::Result<size_t> pick_target(const Target& target, const std::vector<std::string>& titles);

}  // namespace talvio
