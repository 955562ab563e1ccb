#pragma once
// command: the text command language, the short typed form of an action ('set seq ACGT',
// 'scroll answer bottom', 'caption "Step two" 3s'). Control lines, script steps written as strings
// and the JSON step form's fallback all read their lines here.
#include <string_view>

#include "action/action.hpp"
#include "tal/result.hpp"

namespace talvio {

// One line as an action, or the one message that says what is wrong with it. Pure: the same line
// always gives the same result.
tal::Result<Action> parse_action_text(std::string_view line);

}  // namespace talvio
