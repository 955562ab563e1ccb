/*
 * Turns the JSON records of a solved answer into figure entries, each with its texts, its smallest
 * text size and a first bitmap. answer_figures gets the records from the registration's entry and
 * hands them to read_figure_entries with rasterize_figure as the drawing callback. Each SVG is
 * then cleaned, parsed, measured, drawn and converted to straight alpha. The fonts must be in
 * place before a draw, so rasterize_figure runs the set-up itself; fontconfig's current set is
 * shared by the whole process.
 */
#include "figures.hpp"

#include <cmath>
#include <mutex>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

#include "data/description.hpp"
#include "figure_svg.hpp"
#include "card_fonts.hpp"
#include "tal/figures.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/json.hpp"

namespace talvio {

namespace {

constexpr const char* figure_font_files[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
};

// Generic families and the default: whatever a figure asks for, one of the three faces answers.
constexpr const char* figure_font_rules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern"><edit name="family" mode="append_last"><string>DejaVu Sans</string></edit></match>
</fontconfig>
)";

// A missing member and one of another type both give an empty string, so a record with a numeric
// title is kept, with no title.
std::string string_member(const tal::json::Value& record, std::string_view key) {
    const tal::json::Value* v = record.find(key);
    return v && v->is_string() ? v->text() : std::string();
}

struct SvgSize {
    double width = 0, height = 0;
};

// The document's own size in pixels (user units); a viewBox stands in for absent width and height.
std::optional<SvgSize> intrinsic_size(RsvgHandle* handle) {
    double w = 0, h = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) return SvgSize{w, h};
    gboolean has_width, has_height, has_viewbox;
    RsvgLength width, height;
    RsvgRectangle viewbox;
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &width, &has_height, &height, &has_viewbox, &viewbox);
    // A size in percent has no pixel value of its own; with viewBox "0 0 400 300" the figure then
    // counts as 400 by 300.
    if (has_viewbox) return SvgSize{viewbox.width, viewbox.height};
    return std::nullopt;
}

}  // namespace

void figure_raster_options() {
    static std::once_flag once;
    // Threads that arrive during the set-up wait for it to end. A set-up that fails is not tried
    // again.
    std::call_once(once, [] {
        FcConfig* config = FcConfigCreate();
        if (!config) return;
        bool fonts = false;
        // The call stands before "|| fonts" so that each file is tried even after one has loaded;
        // one loaded face is enough to go on.
        for (const char* file : figure_font_files)
            fonts = FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file)) || fonts;
        const bool rules = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(figure_font_rules),
                                                          FcFalse);
        // The cards' faces join now: each thread's SVG renderer reads the set once, on first use.
        add_card_fonts(config);
        // Without the faces the system's set stays: a figure drawn in another face beats none.
        if (!fonts || !rules || !FcConfigSetCurrent(config)) FcConfigDestroy(config);
    });
}

std::shared_ptr<const FigureRaster> rasterize_figure(std::string_view svg, bool dark, float scale) {
    // Written as !(scale > 0) so that NaN is refused along with zero and negative scales.
    if (svg.empty() || !(scale > 0) || !std::isfinite(scale)) return nullptr;
    figure_raster_options();
    const std::string text = clean_figure_svg(svg, dark);
    // Shared by the parse and the render: a successful parse leaves it null, as the render call
    // requires.
    GError* error = nullptr;
    // No base file: a figure can reach no file or address of its own.
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), gsize(text.size()),
                                                   &error);
    if (!handle) {
        if (error) g_error_free(error);
        return nullptr;
    }
    std::shared_ptr<FigureRaster> raster;
    if (std::optional<SvgSize> size = intrinsic_size(handle); size && size->width > 0 && size->height > 0) {
        const PixelSize pixels = figure_pixel_size(size->width, size->height, scale);
        auto out = std::make_shared<FigureRaster>();
        out->width = pixels.width;
        out->height = pixels.height;
        out->svg_width = float(size->width);
        out->svg_height = float(size->height);
        // cairo draws straight into the raster's own (cleared) buffer, which is then converted in
        // place: one buffer of up to 64 MiB, not two.
        const size_t stride = size_t(pixels.width) * 4;
        // Zero is fully transparent, so parts the figure leaves undrawn stay clear. Rows have no
        // padding: 301 pixels take 1204 bytes.
        out->pixels.assign(stride * pixels.height, 0);
        // The surface borrows this buffer, so the vector must not be resized while the surface
        // exists.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            out->pixels.data(), CAIRO_FORMAT_ARGB32, int(pixels.width), int(pixels.height), int(stride));
        bool drawn = false;
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_t* cr = cairo_create(surface);
            // The scale maps document units to pixels, so the viewport below stays in document
            // units: 400 by 300 at scale 2 covers 800 by 600 pixels.
            cairo_scale(cr, scale, scale);
            RsvgRectangle viewport{0, 0, size->width, size->height};
            drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
            cairo_destroy(cr);
            // Pending drawing must reach the buffer before its bytes are read directly.
            cairo_surface_flush(surface);
        }
        cairo_surface_destroy(surface);
        if (drawn) {
            // cairo holds colour multiplied by alpha: pure red at alpha 128 is stored as red 128
            // and is 255 in straight alpha.
            surface_to_straight_rgba(out->pixels.data(), pixels.width, pixels.height, stride, out->pixels);
            raster = std::move(out);
        }
    }
    // Set when the render failed; the handle is released whether or not a raster was made.
    if (error) g_error_free(error);
    g_object_unref(handle);
    return raster;
}

float smallest_text_size(std::string_view svg) {
    if (svg.empty()) return 0;
    // 0 means none found yet, so sizes of zero or less are skipped: 12, 0, 9 gives 9.
    double smallest = 0;
    for (const tal::DrawnText& text : tal::read_drawing(svg).texts)
        if (text.font_px > 0 && (smallest == 0 || text.font_px < smallest)) smallest = text.font_px;
    return float(smallest);
}

std::vector<FigureEntry> read_figure_entries(std::string_view answer_text, bool dark, float scale,
                                             const Rasterizer& rasterize) {
    std::vector<FigureEntry> entries;
    tal::json::ParseResult parsed = tal::json::parse(answer_text);
    if (!parsed.ok() || !parsed.value->is_array()) return entries;
    for (const tal::json::Value& record : parsed.value->items()) {
        FigureEntry entry;
        entry.slug = string_member(record, "slug");
        entry.kind = string_member(record, "kind");
        entry.title = string_member(record, "title");
        entry.caption = string_member(record, "caption");
        entry.svg = string_member(record, "svg");
        entry.smallest_text = smallest_text_size(entry.svg);
        // An empty callback is allowed and leaves the entries without rasters. Drawing happens
        // here, one figure after another, on the calling thread.
        if (!entry.svg.empty() && rasterize) entry.first_raster = rasterize(entry.svg, dark, scale);
        entries.push_back(std::move(entry));
    }
    return entries;
}

AnswerFigures answer_figures(const ModelRegistration& registration, std::string_view request_text, bool dark,
                             float scale) {
    if (!registration.entry) return {};
    tal::FigureAnswer answer = tal::figure_answer_for_request(registration.entry(), request_text);
    // The entries hold their own copies of the strings, so they outlive the answer's record text.
    return {read_figure_entries(answer.records, dark, scale, rasterize_figure), std::move(answer.cut_at)};
}

}  // namespace talvio
