#pragma once
// reading_room: whether the window shows a question's reading banner whole at its scale. Everything
// but the window's size is laid out in points, so a window holds fewer points at a larger scale; a
// banner the page's body cannot hold whole is named with the largest scale that holds it.
#include <optional>
#include <string>

#include "app/state.hpp"
#include "automation/window_side.hpp"

namespace talvio {

// The message of a reading banner cut by the window at `scale`, with the largest scale in tenths
// that holds it whole ("no scale fits it" below 0.5); nothing when no banner stands on the page or
// it is whole. Reads what the last frames drew.
// `beside_navigation` says so in the message of a banner the navigation panel narrowed.
std::optional<std::string> reading_cut_message(const App& app, const WindowSide& window, float scale,
                                               bool beside_navigation = false);

}  // namespace talvio
