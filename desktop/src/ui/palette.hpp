#pragma once
// palette: the fourteen theme colours with which the panels paint, and colour weakening.
#include <cstdint>

#include "base/colour.hpp"

namespace talvio {

// Each of the four channels times f, plus 0.5, truncated and kept within 0 to 255.
Rgba weaken(Rgba c, float f);

struct Palette {
    bool dark = true;
    Rgba window, panel, card, raised, raised_strong, border, text, text_muted, text_faint, accent, accent_soft, good,
        bad, bad_soft;
};

Palette make_palette(bool dark);

// The scroll bar of a caption longer than its box: the track stands out from the card it is drawn
// on, and the thumb from the track, each at 3 to 1 or more in both themes, as a figure's marks do.
struct CaptionScrollBar {
    Rgba track, thumb;
};
CaptionScrollBar caption_scroll_bar(const Palette& p);

// The fill of the enabled call-to-action button in both themes.
inline constexpr Rgba accent_button_fill = rgb(0xe02a6f);

}  // namespace talvio
