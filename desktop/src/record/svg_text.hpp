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

// The SVG drawn into a width x height picture (premultiplied RGBA); a size of 0 counts as 1.
tal::Result<RgbaPicture> svg_to_pixels(std::string_view svg, uint32_t width, uint32_t height);
float text_width(std::string_view text, bool bold, float font_size);
std::vector<std::string> wrap_text(std::string_view text, bool bold, float font_size, float max_width);
std::string xml_escape(std::string_view text);

}  // namespace talvio::record
