#pragma once
// step: one step of a tour script or one JSON control line. A JSON string is a line of the text
// command language; an object names its action under "action" and gives each argument its own key.
// Numbers are judged on their JSON text: 1.0 is not a whole number and "1500" is no number.
#include <optional>

#include "action/action.hpp"
#include "tal/engine/request_limits.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

struct Step {
    Action action;
    std::optional<float> hold;  // seconds of video after the step; none: the run's default
    bool wait = true;           // settle (stay idle) before the step is reported
};

// How a step's JSON text is read: with the limits of an engine request, so a list of millions of items
// is counted while it is read, not built, and the step that holds it is refused by its count.
inline constexpr tal::json::ReadLimits step_read_limits = tal::request_read_limits;

// The step a JSON value asks for, or the message that says what is wrong with it. A value holding a
// list its reader kept only part of (step_read_limits) is refused, naming the list's length.
tal::Result<Step> parse_step(const tal::json::Value& value);

// The figure or reading entry a step object names: "index" (or "number") counted from 1, else the
// words of "title", "name" or "text".
tal::Result<Target> parse_step_target(const tal::json::Value& object);

}  // namespace talvio
