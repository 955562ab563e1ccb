#pragma once
// perform_action: the one executor of user-interface actions. A click, a shortcut and a script
// step all end here, so they change the App alike. It never waits, draws or starts a thread:
// computations, readings and navigation it asks for run later through the App's operations.
#include "action/action.hpp"
#include "ui/panel_rules.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

struct App;

inline constexpr size_t search_limit = 60;

// Null, {"results": n} for search, or the message that says why the action failed. What the
// action changed before it failed stays changed.
tal::Result<tal::json::Value> perform_action(App& app, const Action& action);

// The navigation toggle: the opposite of what shows now, where the automatic setting shows at a
// window width of 900 points or more.
NavigationMode toggled_navigation(NavigationMode mode, float window_width);

}  // namespace talvio
