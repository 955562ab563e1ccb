#include "record/svg_text.hpp"

namespace talvio::record {

// FIXME: replaced by the card font database and librsvg drawing.
tal::Result<RgbaPicture> svg_to_pixels(std::string_view, uint32_t, uint32_t) {
    return tal::PyError{tal::ErrorKind::Other, "SVG text is not built yet"};
}
float text_width(std::string_view text, bool, float font_size) { return float(text.size()) * font_size * 0.55f; }
std::vector<std::string> wrap_text(std::string_view text, bool, float, float) {
    if (text.empty()) return {};
    return {std::string(text)};
}
std::string xml_escape(std::string_view text) { return std::string(text); }

}  // namespace talvio::record
