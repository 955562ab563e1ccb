#pragma once
// panels: the arrangement of the window: the top bar, the sliding navigation panel, the ask box,
// the content panel and the two dialogs, each with its toolkit id, size, frame and region.
#include <optional>

#include "action/action.hpp"
#include "ui/palette.hpp"
#include "window/frame_input.hpp"

namespace talvio {

struct App;

// What the frame's taken keys asked of the panels.
struct PanelKeys {
    bool submit = false;                    // Enter in the ask field
    std::optional<Action> enlarged_action;  // "next figure" or "previous figure"
    bool close_dialog = false;              // Escape over a dialog
};

// Draws every panel and dialog of the frame; regions go to the frame record, actions to the queue.
void draw_window(App& app, const Palette& p, FrameInput& input, const PanelKeys& keys);

// Seconds the navigation panel takes to slide in or out.
inline constexpr float navigation_slide_seconds = 1.0f / 12.0f;

}  // namespace talvio
