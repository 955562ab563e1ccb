#pragma once
// figure_svg: what a figure's SVG text goes through before the SVG reader sees it, and the pixel
// arithmetic around the render. Numbers far outside the picture are pulled in and long polylines
// are clipped to a box around it, so that no document can make the reader work on coordinates in
// the millions; the dark theme lightens three greys of the style sheet. All pure functions.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/colour.hpp"

namespace talvio {

// A value with two decimals, trailing zeros and then a trailing point removed; "-0.001" keeps its
// sign ("-0"), an empty result or a lone "-" gives "0".
std::string coordinate_text(double value);

// Every number of the text beyond ±100000 is written clamped to that range; an infinite one
// (such as "1e400") as "0". Numbers within range, tiny ones ("1e-400") and text that is not a
// number stay exactly as written.
std::string clamp_numbers(std::string_view text);

// The value of a path's d attribute: a polyline (M and L only) with a number beyond ±3000 is
// clipped to the box x -4000..4520, y -4000..4340; a polyline within ±3000 is kept byte for byte;
// any other path goes through clamp_numbers. A command's unpaired last number is dropped.
std::string clean_path_data(std::string_view d);

// The whole clean-up: the numeric attributes (x, y, r, d, cx, cy, x1, y1, x2, y2, rx, ry, width,
// height, points) preceded by a blank are rewritten, then the theme's colours: for the light theme
// two darker text greys and a darker green for text, for the dark theme the three lighter greys.
std::string clean_figure_svg(std::string_view svg, bool dark);

// What the ink of text on cells keeps on the fullest cell over the card in theory, in a theme: so
// much that the antialiased digits of 8 pixels, which never reach their ink's own colour, stand at
// 4.5 to 1 or more as drawn.
double cell_ink_contrast(bool dark);

// The colour a heat cell of the style sheet's `fill` takes in a theme: moved away from the ink of
// text on cells (darker under the dark theme's light ink, lighter under the light theme's dark
// one) by the least step that leaves the ink at `cell_ink_contrast` on the fullest cell over the
// card. The cell's class stays; only its colour changes.
Rgba cell_fill_under_ink(Rgba fill, bool dark);

// The pixel size of a document of (width, height) units drawn at `scale`: each side rounded up
// and kept within 1..4096.
struct PixelSize {
    uint32_t width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};
PixelSize figure_pixel_size(double width, double height, double scale);

// One pixel from premultiplied alpha to straight alpha, bytes red, green, blue, alpha in and out.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};
Rgba8 straight_alpha(Rgba8 premultiplied);

// A rendered surface (native-order 32-bit pixels holding alpha, red, green, blue, premultiplied,
// rows `stride` bytes apart) as straight-alpha RGBA bytes, row by row from the top. `out` may be
// the surface's own buffer when the stride is width × 4.
void surface_to_straight_rgba(const unsigned char* surface, uint32_t width, uint32_t height, size_t stride,
                              std::span<uint8_t> out);

}  // namespace talvio
