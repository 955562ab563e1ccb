/*
 * Draws captions and title cards by laying out wrapped, measured text as an SVG string and
 * rasterising it. The two reach the video differently: set_caption stores an overlay that frames
 * emitted later show, while draw_title_card blends and writes its own frames and leaves a fade-out
 * for the frames that follow. Both use rec.frames as the clock and first emit what is still owed,
 * the rest of an earlier caption and, for a card, of an earlier narration. The start positions
 * they record are therefore read after that waiting.
 */
#include "record/cards.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "record/compose.hpp"
#include "record/svg_text.hpp"
#include "tal/figures/document.hpp"
#include "tal/text.hpp"

namespace talvio::record {

namespace msg {
constexpr std::string_view card_not_drawn = "the title card could not be drawn";
constexpr std::string_view caption_not_drawn = "the caption could not be drawn";
constexpr std::string_view frame_size = "frame size";
}  // namespace msg

namespace {

struct CardColours {
    const char* background;
    const char* title;
    const char* under;
    const char* accent;
};
constexpr CardColours light_card{"#f6f4ef", "#19171f", "#57545f", "#c8155a"};
constexpr CardColours dark_card{"#0b0b10", "#eeedf3", "#a4a1ad", "#f0347a"};

constexpr std::string_view svg_root = R"(<svg xmlns="http://www.w3.org/2000/svg")";

// Gives even a zero duration one frame, and keeps the fade length that draw_title_card divides by
// from being 0.
uint64_t at_least_one(uint64_t n) { return std::max<uint64_t>(1, n); }

// Emits the frames up to `until` (none when it has passed).
tal::Result<void> emit_until(Recording& rec, uint64_t until) {
    // The loop relies on a successful emit_frame advancing rec.frames.
    while (rec.frames < until) {
        auto emitted = emit_frame(rec);
        if (!emitted) return emitted;
    }
    return {};
}

// Whole pixels from a float size: negative and NaN give 0.
uint32_t pixels(float value) {
    // Written as a negated test because NaN compares false with everything and so ends up here
    // too.
    if (!(value > 0)) return 0;
    // As a float the literal is 2^32, so larger sizes saturate and the largest value that reaches
    // the rounding is 4294967040, which fits.
    return value >= 4294967295.0f ? UINT32_MAX : uint32_t(std::lround(double(value)));
}

}  // namespace

CaptionSizes caption_sizes(uint32_t width, uint32_t height) {
    const float s = float(height) / 1080.0f;
    CaptionSizes l;
    l.font = std::max(12.0f, std::round(34 * s));
    l.inset_x = std::round(30 * s);
    l.inset_y = std::round(18 * s);
    l.line_height = std::round(1.3f * l.font);
    // The insets on both sides come off the 78 percent of the frame width: for 1920x1080 that is
    // 1497.6 - 60 = 1437.6.
    l.max_line_width = 0.78f * float(width) - 2 * l.inset_x;
    l.radius = std::round(14 * s);
    l.stroke = std::max(1.0f, 2 * s);
    return l;
}

tal::Result<void> set_caption(Recording& rec, std::string_view text, float seconds) {
    if (rec.caption) {
        // The old caption has to stay set while its remaining frames are emitted, since they show
        // it. It is cleared before the result is tested, so a failure leaves no caption behind.
        auto owed = emit_until(rec, rec.caption->end);
        rec.caption.reset();
        if (!owed) return owed;
    }
    const std::string_view trimmed = tal::text::trim(text);
    if (trimmed.empty()) return {};

    const float W = float(rec.width), H = float(rec.height);
    const CaptionSizes l = caption_sizes(rec.width, rec.height);
    const std::vector<std::string> lines = wrap_text(trimmed, false, l.font, l.max_line_width);
    std::vector<float> widths;
    float widest = 0;
    for (const std::string& line : lines) {
        widths.push_back(text_width(line, false, l.font));
        widest = std::max(widest, widths.back());
    }
    // The box fits the widest line but stays 8 pixels narrower than the frame. Wrapped text at
    // 1080 lines with two lines gives a height of 36 + 88 = 124.
    const float box_width = std::min(W - 8, std::ceil(2 * l.inset_x + widest));
    const float box_height = std::ceil(2 * l.inset_y + float(lines.size()) * l.line_height);
    std::string body;
    for (size_t j = 0; j < lines.size(); ++j) {
        // Lines are centred one by one; a line too wide for the limited box starts at half an
        // inset instead of left of the box.
        const float x = std::max((box_width - widths[j]) / 2, l.inset_x / 2);
        const float baseline = float(j) * l.line_height + l.inset_y + 0.98f * l.font;
        body += fmt::format(
            R"(<text x="{:.1f}" y="{:.1f}" font-family="{}, DejaVu Sans" font-size="{}" fill="#ffffff">{}</text>)", x,
            baseline, card_family, l.font, tal::escape_markup(lines[j]));
    }
    const std::string svg = fmt::format(
        R"({} width="{}" height="{}"><rect x="0" y="0" width="{}" height="{}" rx="{}" fill="#0b0b10" fill-opacity="0.86" stroke="#f0347a" stroke-opacity="0.55" stroke-width="{}"/>{}</svg>)",
        svg_root, box_width, box_height, box_width, box_height, l.radius, l.stroke, body);
    // In a frame less than 8 pixels wide box_width is negative, which pixels() turns into 0.
    auto picture = svg_to_pixels(svg, pixels(box_width), pixels(box_height));
    if (!picture) return tal::other_error(std::string(msg::caption_not_drawn));

    CaptionOverlay cap;
    cap.picture = std::move(*picture);
    // The upper bound is the largest float below 2^31, so the cast to int32_t cannot overflow.
    cap.x = int32_t(std::clamp(std::round((W - box_width) / 2), -2147483648.0f, 2147483520.0f));
    // Both resting heights are fixed here. For H = 1080 and a box 124 high, bottom_y is 1080 - 124
    // - 54 = 902 and top_y is round(64.8) = 65.
    cap.bottom_y = std::max(0.0f, std::round(H - box_height - 0.05f * H));
    cap.top_y = std::round(0.06f * H);
    cap.start = rec.frames;
    const uint64_t n = at_least_one(frames_for_seconds(seconds, rec.fps));
    // The end is exclusive, and the length is cut so that the sum cannot wrap round.
    cap.end = cap.start + std::min(n, UINT64_MAX - cap.start);
    // A new caption starts at the place it belongs instead of sliding there. The call reads cap's
    // picture, x and bottom_y, so those must be set first.
    cap.lift = caption_over_focus(rec, cap) ? 1.0f : 0.0f;
    rec.caption_cues.push_back(TimedText{cap.start, cap.end, std::string(trimmed)});
    rec.caption = std::move(cap);
    return {};
}

CardSizes card_sizes(uint32_t height) {
    const float s = float(height) / 1080.0f;
    CardSizes l;
    // The font sizes are rounded, the gap is not: 720 lines give 47, 24 and about 26.67.
    l.title = std::round(70 * s);
    l.under = std::round(36 * s);
    l.gap = 40 * s;
    return l;
}

tal::Result<void> draw_title_card(Recording& rec, std::string_view title, std::string_view under, float seconds,
                                  std::optional<std::string_view> chapter) {
    // An empty caption plays out the current one, so it does not run on under the card.
    if (auto ended = set_caption(rec, "", 0); !ended) return ended;
    // A card waits for an earlier narration to end, but not for its own, placed just before it.
    const bool own_narration = !rec.narration_cues.empty() && rec.narration_cues.back().start == rec.frames;
    if (!own_narration)
        if (auto waited = emit_until(rec, rec.narration_end); !waited) return waited;
    // Added after the waiting, so the chapter falls on the card's first frame.
    if (chapter) add_chapter(rec, *chapter);
    rec.fade.reset();

    const float W = float(rec.width), H = float(rec.height), s = H / 1080.0f;
    const CardSizes l = card_sizes(rec.height);
    const CardColours& colours = rec.dark ? dark_card : light_card;
    const std::vector<std::string> title_lines = wrap_text(title, true, l.title, 0.8f * W);
    const std::vector<std::string> under_lines = wrap_text(under, false, l.under, 0.8f * W);
    // The block is centred by its whole height. At 1080 lines with one title line and one line
    // under it, that is 82.6 + 48.6 + 40 = 171.2, so y starts at 454.4 and the title's baseline is
    // at 520.9.
    float total = float(title_lines.size()) * 1.18f * l.title;
    if (!under_lines.empty()) total += float(under_lines.size()) * 1.35f * l.under + l.gap;
    float y = (H - total) / 2;
    std::string body;
    for (const std::string& line : title_lines) {
        const float x = (W - text_width(line, true, l.title)) / 2;
        body += fmt::format(
            R"(<text x="{:.1f}" y="{:.1f}" font-family="{}, DejaVu Sans" font-size="{}" font-weight="700" fill="{}">{}</text>)",
            x, y + 0.95f * l.title, card_family, l.title, colours.title, tal::escape_markup(line));
        y += 1.18f * l.title;
    }
    if (!under_lines.empty()) {
        // The accent bar lies inside the gap, at 1080 lines from 14 to 20 of its 40 pixels, and is
        // left out when there is no text under the title.
        const float bar = 120 * s;
        body += fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" rx="{:.1f}" fill="{}"/>)",
                            (W - bar) / 2, y + 0.35f * l.gap, bar, 6 * s, 3 * s, colours.accent);
        float top = y + l.gap;
        for (const std::string& line : under_lines) {
            const float x = (W - text_width(line, false, l.under)) / 2;
            body += fmt::format(
                R"(<text x="{:.1f}" y="{:.1f}" font-family="{}, DejaVu Sans" font-size="{}" fill="{}">{}</text>)", x,
                top + 0.95f * l.under, card_family, l.under, colours.under, tal::escape_markup(line));
            top += 1.35f * l.under;
        }
    }
    const std::string svg = fmt::format(R"({} width="{}" height="{}"><rect width="{}" height="{}" fill="{}"/>{}</svg>)",
                                        svg_root, rec.width, rec.height, rec.width, rec.height, colours.background,
                                        body);
    auto drawn = svg_to_pixels(svg, rec.width, rec.height);
    if (!drawn) return tal::other_error(std::string(msg::card_not_drawn));
    RgbaPicture card = std::move(*drawn);

    const uint64_t n = at_least_one(frames_for_seconds(seconds, rec.fps));
    // The fade-in takes half a second but no more than a third of the card. At 30 fps a card of 90
    // frames fades over 15, one of 30 frames over 10.
    const uint64_t m = at_least_one(std::min(n / 3, frames_for_seconds(0.5f, rec.fps)));
    const bool first = rec.frames == 0;
    // A ring or click whose time has not run out would otherwise show up again in the frames after
    // the card.
    rec.ring.reset();
    rec.click.reset();
    const uint64_t hash = frame_hash(card.pixels);

    // The picture under the card does not change while it shows: it is made once.
    std::vector<uint8_t> background;
    if (first) {
        if (rec.width == 0 || rec.height == 0) return tal::other_error(std::string(msg::frame_size));
        background.resize(size_t(rec.width) * rec.height * 4, 0);
        // Sets the alpha bytes, which makes the zeroed picture opaque black.
        for (size_t i = 3; i < background.size(); i += 4) background[i] = 255;
    } else {
        background = window_frame(rec);
    }
    for (uint64_t i = 0; i < n; ++i) {
        // Opacity rises in equal steps and reaches 1 on fade frame m: with m = 15 it runs 1/15,
        // 2/15 up to 15/15.
        const double a = i < m ? double(i + 1) / double(m) : 1.0;
        // The key holds what the frame depends on: the card's pixels, the opacity in thousandths
        // and whether black lies beneath. Once the opacity stays at 1 the key repeats, and the
        // last frame is copied instead of blended again.
        std::string key = fmt::format("title:{}:{}:{}", hash, uint64_t(std::trunc(a * 1000)), first);
        std::vector<uint8_t> frame;
        if (rec.last_frame && key == rec.last_key) {
            frame = *rec.last_frame;
        } else {
            frame = background;
            draw_over(frame, rec.width, rec.height, card, a);
        }
        if (auto written = write_frame(rec, std::move(frame), std::move(key)); !written) return written;
    }
    // The fade starts at the first frame after the card, where plan_frame picks it up and lets the
    // card fade out over the picture.
    rec.fade = FadeOverlay{std::move(card), rec.frames};
    return {};
}

}  // namespace talvio::record
