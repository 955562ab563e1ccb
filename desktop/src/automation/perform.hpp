#pragma once
// perform: the one executor of user-interface actions. A click, a shortcut and a script step all
// end here, so they change the App alike. It never waits, draws or starts a thread: computations,
// readings and navigation it asks for run later through the App's operations and jobs.
#include <functional>
#include <string>
#include <vector>

#include "action/action.hpp"
#include "app/state.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

inline constexpr size_t search_limit = 60;

// What the executor and the reports need of the window: its screen size in points, the pixels per
// point, and the inner-size command (none without a window). The theme an action sets is applied
// to the toolkit by the frame that performed it.
struct ActionContext {
    float window_width = 0;
    float window_height = 0;
    float pixels_per_point = 1.0f;
    std::function<void(float width, float height)> request_inner_size = nullptr;
};

// Null, {"results": n} for search, or the message that says why the action failed. What the
// action changed before it failed stays changed.
tal::Result<tal::json::Value> perform_action(App& app, const ActionContext& ctx, const Action& action);

// The open page's figure titles in order, or "no capability is open" / "there is no figure on screen".
tal::Result<std::vector<std::string>> figure_titles(const App& app);

// The navigation toggle: the opposite of what shows now, where the automatic setting shows at a
// window width of 900 points or more, so a toggle always leaves hidden or shown.
NavigationMode toggled_navigation(NavigationMode mode, float window_width);

}  // namespace talvio
