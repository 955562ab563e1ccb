#pragma once
// widgets: the shared controls of the panels (chips, outline and accent buttons, small headings,
// one-line text and the selectable list row), all drawn with the palette.
#include <string_view>

#include <imgui.h>

#include "ui/palette.hpp"

namespace talvio {

struct Response {
    bool clicked = false;
    bool hovered = false;
    ImVec2 min, max;
};

// A pill-shaped button with a selected look (13 points, at least 28 high).
// The text, wrapped as the panels wrap, as the last item's tooltip while it is hovered: the whole
// of a shortened label, or a figure's caption.
void wrapped_tooltip(std::string_view whole);
Response chip(const Palette& p, std::string_view text, bool selected);
// A quiet framed button: transparent fill, 1-point border, radius 8.
Response outline_button(Rgba border, Rgba text_colour, std::string_view text);
// The width in pixels of an outline button with that text.
float outline_button_width(std::string_view text);
// The call-to-action button; a disabled one keeps its place, draws dimmed and ignores clicks.
Response accent_button(const Palette& p, std::string_view text, bool enabled, float min_width, float min_height);
// The width in pixels that accent_button takes for the text and least width (points).
float accent_button_width(std::string_view text, float min_width);
// The text in upper case, "bold" family at 11.5 points; with a width above 0 (points), shortened at
// a word with "…" where it is wider, the whole text in its tooltip.
void small_heading(Rgba colour, std::string_view text, float max_width = 0);

// A spinner drawn as a turning arc, `points` across; asks for the next frame while shown.
void spinner(Rgba colour, float points = 16.0f);
// Text drawn as it is (never as a format), in a family, size and colour, wrapping at `wrap`
// pixels from the left edge of the region when above 0.
void plain_text(std::string_view text, Rgba colour, std::string_view family, float points, float wrap = 0.0f);

// Text in the current font; where a wrap position is set, its lines break only where the text
// allows (never inside a number, a subscripted symbol or between a number and its unit).
void wrapped_text(std::string_view text);

// One line of text at a top-left position, cut with "…" past the maximum width (at least 10);
// true when it was cut.
bool paint_text_line(ImDrawList* painter, std::string_view text, Rgba colour, bool bold, ImVec2 top_left, float points,
                     float max_width);
// A clickable row 27 points high, with an accent bar when selected; `width` in pixels, 0 for the
// available width. A name cut to fit shows whole as the row's tooltip.
Response list_row(const Palette& p, std::string_view text, bool selected, bool accent_text, float width = 0);

}  // namespace talvio
