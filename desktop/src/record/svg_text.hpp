#pragma once
// svg text: SVG drawn into pixels with the card font database (only the fonts the program carries),
// and the text measuring and wrapping that lays out cards, captions and lesson pictures.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/picture.hpp"
#include "tal/result.hpp"

namespace talvio::record {

// The family every card, caption and lesson picture names, with DejaVu Sans second.
inline constexpr std::string_view card_family = "Liberation Sans";

// The SVG drawn at its own size, unscaled, into a transparent width x height picture (premultiplied
// RGBA); a size of 0 counts as 1. Fails when the text is not a readable SVG or the width is beyond
// 536,870,911. Safe to call from any thread.
tal::Result<RgbaPicture> svg_to_pixels(std::string_view svg, uint32_t width, uint32_t height);
// The laid-out width of one line in the card fonts (700 when bold, else 400); 0 for blank text.
float text_width(std::string_view text, bool bold, float font_size);
// The words of `text` (split at white space) gathered greedily into lines no wider than
// `max_width`; a longer word stands alone, unbroken.
std::vector<std::string> wrap_text(std::string_view text, bool bold, float font_size, float max_width);

}  // namespace talvio::record
