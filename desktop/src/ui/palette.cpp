#include "ui/palette.hpp"

#include <algorithm>

namespace talvio {

Rgba weaken(Rgba c, float f) {
    auto scale = [f](uint8_t channel) {
        float v = float(channel) * f + 0.5f;
        return uint8_t(std::clamp(int(v), 0, 255));
    };
    return Rgba{scale(c.r), scale(c.g), scale(c.b), scale(c.a)};
}

Palette make_palette(bool dark) {
    Palette p;
    p.dark = dark;
    if (dark) {
        p.window = rgb(0x0b0b10), p.panel = rgb(0x101017), p.card = rgb(0x15151d), p.raised = rgb(0x1c1c26);
        p.raised_strong = rgb(0x22222e), p.border = rgb(0x262631), p.text = rgb(0xeeedf3);
        p.text_muted = rgb(0xa4a1ad), p.text_faint = rgb(0x6f6c7a), p.accent = rgb(0xf0347a);
        p.accent_soft = rgb(0x3a1628), p.good = rgb(0x3ddc97), p.bad = rgb(0xff867a), p.bad_soft = rgb(0x34181a);
    } else {
        p.window = rgb(0xf6f4ef), p.panel = rgb(0xefece5), p.card = rgb(0xffffff), p.raised = rgb(0xf7f5f1);
        p.raised_strong = rgb(0xece8e0), p.border = rgb(0xe2ded5), p.text = rgb(0x19171f);
        p.text_muted = rgb(0x57545f), p.text_faint = rgb(0x8e8a95), p.accent = rgb(0xc8155a);
        p.accent_soft = rgb(0xfbe4ed), p.good = rgb(0x0f8055), p.bad = rgb(0xb03528), p.bad_soft = rgb(0xfcece9);
    }
    return p;
}

// The faint text grey lies between the card and the body text in both themes, some 3.4 to 3.5 to 1
// from the card and 4.4 to 5.3 from the text.
CaptionScrollBar caption_scroll_bar(const Palette& p) { return {p.text_faint, p.text}; }

}  // namespace talvio
