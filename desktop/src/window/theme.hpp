#pragma once
// theme: the dark and light styles of the toolkit's own widgets, built on the accent colour.
#include <imgui.h>

#include "ui/palette.hpp"

namespace talvio {

// The two styles and the theme preference; the style in use is copied into the toolkit.
struct ThemeState {
    ImGuiStyle dark_style;
    ImGuiStyle light_style;
    bool dark = true;
    float zoom = 1.0f;
};

// Fresh styles holding the toolkit's own dark and light visuals, scaled by the zoom.
ThemeState initial_theme_state(float zoom);

// Sets the preference, replaces the visuals of that theme's style, applies the text styles to
// both, and makes the chosen style current.
void apply_theme(ThemeState& state, bool dark);

// Keeps a driven window still between frames: no caret blink, no turning spinner.
void disable_animations();
bool animations_disabled();

// A palette colour in the toolkit's form (straight alpha).
ImU32 to_imgui(Rgba c);
ImVec4 to_imgui_vec(Rgba c);

}  // namespace talvio
