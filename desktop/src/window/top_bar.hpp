#pragma once
// top_bar: the content of the window's top bar (navigation toggle, product name, model name, the
// open capability's name, the theme switch and About), the content of the about box, and the
// window style that goes with a theme. The buttons only queue actions and record their regions.
#include <optional>
#include <string>
#include <vector>

#include "action/action.hpp"
#include "base/renderer.hpp"
#include "ui/frame_notes.hpp"
#include "ui/palette.hpp"

namespace talvio {

struct TopBarInput {
    const Palette* palette = nullptr;
    bool wide = false;  // the navigation panel shows this frame
    bool dark = true;
    std::optional<std::string> capability_name;  // the open capability page's name
    Rect window;                                 // in points
};

// The bar's row, drawn into the current toolkit window (the top panel).
void show_top_bar(const TopBarInput& in, std::vector<Action>& pending, FrameNotes& record);

// The about box's content; true when its Close button was clicked this frame.
bool show_about(const Palette& p, Renderer renderer);

}  // namespace talvio
