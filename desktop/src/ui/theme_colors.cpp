/*
 * Builds the toolkit's colours for one theme from a fresh palette, adding a few fixed ones the
 * palette lacks.
 */
#include "ui/theme_colors.hpp"

namespace talvio {

ThemeColors theme_colors(bool dark) {
    Palette p = make_palette(dark);
    ThemeColors t;
    t.accent = p.accent;
    t.accent_hover = weaken(p.accent, 0.6f);
    // Weakening scales alpha as well as colour: the dark accent's red, 240, becomes 96.
    t.selection_fill = weaken(p.accent, dark ? 0.4f : 0.22f);
    // The names cross here: panel_fill takes the palette's window colour, not its panel.
    t.panel_fill = p.window;
    t.faint_background = p.panel;
    t.card = p.card;
    t.raised = p.raised;
    t.raised_strong = p.raised_strong;
    t.border = p.border;
    t.text = p.text;
    t.open_foreground = dark ? rgb(0xd2d2d2) : rgb(0x000000);
    t.warning_text = dark ? rgb(0xff8f00) : rgb(0xff6400);
    t.error_text = rgb(0xff0000);
    t.window_shadow = Rgba{0, 0, 0, uint8_t(dark ? 140 : 40)};
    t.popup_shadow = Rgba{0, 0, 0, uint8_t(dark ? 120 : 30)};
    return t;
}

}  // namespace talvio
