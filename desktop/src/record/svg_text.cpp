#include "record/svg_text.hpp"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <fmt/format.h>
#include <librsvg/rsvg.h>

#include "card_fonts.hpp"
#include "figures.hpp"
#include "tal/figures/document.hpp"
#include "tal/text.hpp"
#include "ui/text_fit.hpp"

namespace talvio::record {

namespace msg {
constexpr std::string_view unreadable = "the SVG could not be read";
constexpr std::string_view too_wide = "the picture is too wide";
constexpr std::string_view not_drawn = "the SVG could not be drawn";
}  // namespace msg

namespace {

// The figures' font set is made once, with the card faces in it, before any picture is drawn.
bool card_fonts_ready() {
    figure_raster_options();
    return card_fonts_in_current_set();
}

constexpr uint32_t widest_picture = 536'870'911;  // four bytes a pixel must fit a signed 32-bit row

// A parsed document: no base file, so it can reach no file or address of its own.
struct Document {
    RsvgHandle* handle = nullptr;
    explicit Document(std::string_view svg) {
        card_fonts_ready();
        GError* error = nullptr;
        handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), gsize(svg.size()), &error);
        if (error) g_error_free(error);
    }
    ~Document() {
        if (handle) g_object_unref(handle);
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
};

}  // namespace

tal::Result<RgbaPicture> svg_to_pixels(std::string_view svg, uint32_t width, uint32_t height) {
    Document doc(svg);
    if (!doc.handle) return tal::PyError{tal::ErrorKind::Value, std::string(msg::unreadable)};
    if (width > widest_picture) return tal::PyError{tal::ErrorKind::Value, std::string(msg::too_wide)};
    width = std::max<uint32_t>(width, 1);
    height = std::max<uint32_t>(height, 1);
    // The document's own size is its viewport: it is drawn unscaled, whatever the picture's size.
    double own_width = width, own_height = height;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(doc.handle, &own_width, &own_height)) {
        own_width = width;
        own_height = height;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    bool drawn = false;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(surface);
        GError* error = nullptr;
        const RsvgRectangle viewport{0, 0, own_width, own_height};
        // A document of no size shows nothing: the picture stays transparent.
        drawn = !(own_width > 0 && own_height > 0) || rsvg_handle_render_document(doc.handle, cr, &viewport, &error);
        if (error) g_error_free(error);
        drawn = drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
    }
    RgbaPicture out;
    if (drawn) {
        cairo_surface_flush(surface);
        out.width = width;
        out.height = height;
        out.pixels.resize(size_t(width) * height * 4);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const size_t stride = size_t(cairo_image_surface_get_stride(surface));
        for (uint32_t i = 0; i < height; ++i) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + i * stride);
            uint8_t* p = out.pixels.data() + size_t(i) * width * 4;
            for (uint32_t j = 0; j < width; ++j, p += 4) {
                const uint32_t v = row[j];  // native-endian premultiplied ARGB
                p[0] = uint8_t(v >> 16);
                p[1] = uint8_t(v >> 8);
                p[2] = uint8_t(v);
                p[3] = uint8_t(v >> 24);
            }
        }
    }
    cairo_surface_destroy(surface);
    if (!drawn) return tal::PyError{tal::ErrorKind::Value, std::string(msg::not_drawn)};
    return out;
}

float text_width(std::string_view text, bool bold, float font_size) {
    if (tal::text::trim(text).empty()) return 0;
    const std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="{}"><text x="0" y="{}" font-family="{}, DejaVu Sans" font-size="{}" font-weight="{}">{}</text></svg>)",
        3 * font_size, 2 * font_size, card_family, font_size, bold ? 700 : 400, tal::escape_markup(text));
    Document doc(svg);
    RsvgRectangle ink{}, logical{};
    GError* error = nullptr;
    // The logical box: the advance of the laid-out text, so centred lines sit where their glyphs'
    // spacing puts them, not where their ink happens to end.
    const bool measured = doc.handle &&
                          rsvg_handle_get_geometry_for_element(doc.handle, nullptr, &ink, &logical, &error);
    if (error) g_error_free(error);
    if (measured && std::isfinite(logical.width)) return std::max(0.0f, float(logical.width));
    return float(tal::text::char_count(text)) * font_size * 0.55f;
}

std::vector<std::string> wrap_text(std::string_view text, bool bold, float font_size, float max_width) {
    std::vector<std::string_view> words;
    size_t word_start = 0;
    for (size_t i = 0; i < text.size();) {
        const tal::text::Decoded d = tal::text::decode_at(text, i);
        const size_t length = std::max<size_t>(1, d.length);
        if (tal::text::is_white_space(d.code_point)) {
            if (i > word_start) words.push_back(text.substr(word_start, i - word_start));
            word_start = i + length;
        }
        i += length;
    }
    if (text.size() > word_start) words.push_back(text.substr(word_start));
    return pack_words(words, max_width, LongWords::Keep,
                      [&](std::string_view line) { return text_width(line, bold, font_size); });
}

}  // namespace talvio::record
