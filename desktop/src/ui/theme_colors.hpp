#pragma once
// theme_colors: the colours of the dark and light themes that the toolkit's own widgets use
// (buttons, text fields, windows, menus, selections), matched to the palette.
#include "ui/palette.hpp"

namespace talvio {

struct ThemeColors {
    Rgba accent;
    Rgba accent_hover;    // the accent at 0.6: the outline of hovered widgets
    Rgba selection_fill;  // the accent at 0.4 (dark) or 0.22 (light)
    Rgba panel_fill, faint_background, card, raised, raised_strong, border, text;
    Rgba open_foreground, warning_text, error_text, window_shadow, popup_shadow;
};

ThemeColors theme_colors(bool dark);

}  // namespace talvio
