#pragma once
// state_report: what the window shows, as one JSON object with its keys in a fixed order: the
// application and window, the view and its model, the navigation, search and ask boxes, the
// question reading, on a capability page its answer, inputs, figures and explanation, the open
// windows, whether the window is idle, and the named rectangles of the last frame. It is how the
// automation and the sentence planner see the window; it only reads.
#include <cstddef>
#include <string>

#include "app/state.hpp"
#include "automation/perform.hpp"
#include "data/search.hpp"
#include "tal/json.hpp"

namespace talvio {

// The report of the App as it stands, with the window's size and pixels per point from `ctx`.
tal::json::Value state_report(const App& app, const ActionContext& ctx);

// One hit at its 0-based position: "index" (from 1), "name", "model", "topic", "open".
tal::json::Value search_hit_json(const SearchHit& hit, size_t position);

// A measure: a 32-bit float in its shortest text, whole values with ".0", null when not finite.
tal::json::Value measure(float value);

// The renderer's display name, "none" before one opened the window.
std::string renderer_report_name();

}  // namespace talvio
