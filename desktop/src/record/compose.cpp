/*
 * Produces the video's frames from the state in Recording: the window picture seen through the
 * current view, with the ring, click ripple, pointer, fading card and caption drawn over it.
 * emit_frame first has plan_frame work out what shows at frame rec.frames and sum it up in a key;
 * if the key equals the last one the previous frame is written again, otherwise compose draws a
 * new one. zoom_to and highlight_region change the state and emit frames as they go, while
 * set_window_picture changes it for later frames. Positions on the picture are fractions, which
 * Mapper turns into frame pixels.
 */
#include "record/compose.hpp"
#include "tal/clamp.hpp"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <fmt/format.h>

namespace talvio::record {

namespace {

struct Rgb {
    double r, g, b;
};

// The same two colours as the accents of the dark and light title cards.
Rgb accent(bool dark) {
    return dark ? Rgb{240 / 255.0, 52 / 255.0, 122 / 255.0} : Rgb{200 / 255.0, 21 / 255.0, 90 / 255.0};
}

// Keeps short durations at one frame or more, as the results serve as divisors for fades and
// steps.
uint64_t at_least_one(uint64_t n) { return std::max<uint64_t>(1, n); }

// Frame pixels of a fraction of the picture under the current view, in the picture's place in the
// frame.
struct Mapper {
    View view;
    PixelRect box;
    // With a view starting at 0.25 and 0.5 wide in a box 1920 wide at 0, the fraction 0.5 lands at
    // 960. Points outside the view land outside the box and are not clipped here.
    double x(float fx) const { return box.x + (double(fx) - view[0]) / view[2] * box.width; }
    double y(float fy) const { return box.y + (double(fy) - view[1]) / view[3] * box.height; }
};

Mapper mapper_of(const Recording& rec) {
    return Mapper{rec.view, picture_box(rec.picture_width, rec.picture_height, rec.width, rec.height)};
}

uint8_t alpha_byte(double value) { return uint8_t(std::clamp(value, 0.0, 255.0)); }

// Cairo works on premultiplied native-endian ARGB; frames are straight RGBA rows.
struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // `cr` stays null when the surface could not be made, so the two handles are tested
    // separately.
    ~Canvas() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
};

// The caller owns the result and must check its status, since a failed surface is returned too.
// `pixels` must hold width * height * 4 bytes.
cairo_surface_t* surface_from_rgba(const uint8_t* pixels, uint32_t width, uint32_t height, bool premultiplied = false) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (uint32_t i = 0; i < height; ++i) {
        // Rows are addressed through Cairo's stride, which may be larger than width * 4.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(i) * size_t(stride));
        const uint8_t* p = pixels + size_t(i) * width * 4;
        for (uint32_t j = 0; j < width; ++j, p += 4) {
            const uint32_t a = p[3];
            // Straight colours are multiplied by alpha and rounded: 200 at alpha 128 gives 25727 /
            // 255 = 100. Premultiplied ones are just held to at most alpha, as the format
            // requires.
            auto pre = [a, premultiplied](uint32_t c) { return premultiplied ? std::min(c, a) : (c * a + 127) / 255; };
            row[j] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    // Cairo has to be told that the pixels were written directly; the flush above is the matching
    // step before access.
    cairo_surface_mark_dirty(surface);
    return surface;
}

void surface_to_rgba(cairo_surface_t* surface, uint8_t* pixels, uint32_t width, uint32_t height) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (uint32_t i = 0; i < height; ++i) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(i) * size_t(stride));
        uint8_t* p = pixels + size_t(i) * width * 4;
        for (uint32_t j = 0; j < width; ++j, p += 4) {
            const uint32_t v = row[j], a = v >> 24;
            // Undoes the multiplication, with 0 for transparent pixels to avoid dividing by zero.
            // Opaque pixels come back exactly; others may lose a little, as 100 at alpha 128 gives
            // 199 where 200 went in.
            auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            p[0] = uint8_t(straight((v >> 16) & 0xff));
            p[1] = uint8_t(straight((v >> 8) & 0xff));
            p[2] = uint8_t(straight(v & 0xff));
            p[3] = uint8_t(a);
        }
    }
}

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The usual handle length for approximating a quarter circle with one cubic curve. The caller
    // must keep r at or below half of either side, or the edges would run backwards.
    const double k = 0.5522848 * r;
    cairo_new_path(cr);
    cairo_move_to(cr, x + r, y);
    cairo_line_to(cr, x + w - r, y);
    cairo_curve_to(cr, x + w - r + k, y, x + w, y + r - k, x + w, y + r);
    cairo_line_to(cr, x + w, y + h - r);
    cairo_curve_to(cr, x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
    cairo_line_to(cr, x + r, y + h);
    cairo_curve_to(cr, x + r - k, y + h, x, y + h - r + k, x, y + h - r);
    cairo_line_to(cr, x, y + r);
    cairo_curve_to(cr, x, y + r - k, x + r - k, y, x + r, y);
    cairo_close_path(cr);
}

void draw_ring(cairo_t* cr, const Mapper& map, const FractionRect& rect, double opacity, double s, Rgb colour) {
    const double x0 = map.x(rect.x), y0 = map.y(rect.y);
    const double x1 = map.x(rect.x + rect.width), y1 = map.y(rect.y + rect.height);
    const double pad = 6 * s;
    const double left = x0 - pad, top = y0 - pad, w = x1 - x0 + 2 * pad, h = y1 - y0 + 2 * pad;
    // Limits the corner radius to half of the shorter side, and to 0 if a side is negative.
    const double r = std::max(0.0, std::min({10 * s, w / 2, h / 2}));
    // One test covers the five values, because an infinity or NaN in one of them makes the sum
    // non-finite.
    if (!std::isfinite(left + top + w + h + r)) return;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 4);
    rounded_rect(cr, left, top, w, h, r);
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha_byte(opacity * 70) / 255.0);
    cairo_set_line_width(cr, 9 * s);
    // The path is kept, so the same outline gets a wide faint stroke first and a narrow strong one
    // on top.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha_byte(opacity * 255) / 255.0);
    cairo_set_line_width(cr, 3 * s);
    cairo_stroke(cr);
}

void draw_ripple(cairo_t* cr, double cx, double cy, double t, double s, Rgb colour) {
    // As t goes from 0 towards 1 the radius grows from 10 to 36 pixels at 1080 lines, while the
    // alpha falls from 220 towards 0.
    const double radius = (26 * t + 10) * s;
    if (!std::isfinite(cx - radius) || !std::isfinite(cx + radius) || !std::isfinite(cy - radius) ||
        !std::isfinite(cy + radius))
        return;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha_byte((1 - t) * 220) / 255.0);
    cairo_set_line_width(cr, 3.5 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
}

void arrow_path(cairo_t* cr, double px, double py, double unit) {
    static constexpr double points[][2] = {{0, 0}, {0, 25}, {6, 19.5}, {10.5, 29}, {14.5, 27.2}, {10.2, 18}, {18, 18}};
    cairo_new_path(cr);
    // The points are offsets from the arrow's tip, so (px, py) is the spot pointed at. The first
    // line_to after new_path has no current point and acts as a move.
    for (const auto& p : points) cairo_line_to(cr, px + p[0] * unit, py + p[1] * unit);
    cairo_close_path(cr);
}

void draw_pointer(cairo_t* cr, double px, double py, double s) {
    if (!std::isfinite(px) || !std::isfinite(py)) return;
    const double unit = 1.25 * s;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // A translucent shadow, shifted right and down, goes first so that the white arrow and its
    // dark outline cover it.
    arrow_path(cr, px + 2 * s, py + 3 * s, unit);
    cairo_set_source_rgba(cr, 0, 0, 0, 70 / 255.0);
    cairo_fill(cr);
    arrow_path(cr, px, py, unit);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 20 / 255.0, 20 / 255.0, 28 / 255.0, 1);
    cairo_set_line_width(cr, 1.6 * s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Captions and cards come from the SVG renderer already premultiplied.
void draw_picture(cairo_t* cr, const RgbaPicture& picture, double x, double y, double opacity) {
    // Leaves out an empty picture or one whose buffer is too short. The width is tested before it
    // divides, and dividing avoids a product that could overflow.
    if (picture.width == 0 || picture.height == 0 || picture.pixels.size() / 4 / picture.width < picture.height) return;
    cairo_surface_t* source = surface_from_rgba(picture.pixels.data(), picture.width, picture.height, true);
    if (cairo_surface_status(source) == CAIRO_STATUS_SUCCESS) {
        cairo_set_source_surface(cr, source, x, y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0, 1.0));
    }
    // Cairo keeps its own reference while the surface is the context's source, so this gives up
    // just the one held here.
    cairo_surface_destroy(source);
}

std::string list_text(std::initializer_list<float> values) {
    std::string out = "[";
    bool first = true;
    for (float v : values) {
        if (!first) out += ',';
        first = false;
        // The default format gives the shortest text that reads back as the same float, so
        // different views or positions give different keys.
        out += fmt::format("{}", v);
    }
    return out + "]";
}

// What one frame shows, worked out before any pixel is touched.
struct FramePlan {
    // Equal keys in a row mean the frame is repeated without drawing. Whatever is added to the
    // picture must therefore put its state in here, or its changes would not show.
    std::string key;
    std::optional<float> ring;
    std::optional<double> click_t;
    std::optional<double> caption;
    std::optional<double> fade;
};

// Not a pure query: it moves the caption's lift on by one step and drops a finished fade, so it
// must run once per frame.
FramePlan plan_frame(Recording& rec) {
    FramePlan plan;
    const uint64_t f = rec.frames;
    plan.key = fmt::format("{}:{}:{}", rec.picture_generation,
                           list_text({rec.view[0], rec.view[1], rec.view[2], rec.view[3]}),
                           rec.pointer ? list_text({rec.pointer->x, rec.pointer->y}) : std::string("none"));
    if (rec.ring) {
        plan.ring = ring_opacity(*rec.ring, f, rec.fps);
        if (plan.ring) {
            const auto& r = rec.ring->rect;
            plan.key += fmt::format(":ring{}{:.3f}", list_text({r.x, r.y, r.width, r.height}), *plan.ring);
        }
    }
    if (rec.click) {
        const uint64_t n = at_least_one(frames_for_seconds(0.35f, rec.fps));
        // The first comparison guards the subtraction, which would wrap round for a click that
        // lies ahead.
        if (f >= rec.click->start && f - rec.click->start < n) {
            plan.click_t = double(f - rec.click->start) / double(n);
            plan.key += fmt::format(":click{}", f - rec.click->start);
        }
    }
    if (rec.caption) {
        auto& cap = *rec.caption;
        if (cap.start <= f && f < cap.end) {
            const uint64_t r = at_least_one(frames_for_seconds(0.25f, rec.fps));
            // Counts frames to the nearer end, so the first and last frames are faint but visible.
            // With r = 10, a caption of 4 frames gets 0.1, 0.2, 0.2, 0.1 and does not reach full
            // opacity.
            const uint64_t a = std::min(r, cap.end - f), b = std::min(r, f - cap.start + 1);
            plan.caption = double(std::min(a, b)) / double(r);
        }
        const float target = caption_over_focus(rec, cap) ? 1.0f : 0.0f;
        const float step = 1.0f / float(at_least_one(frames_for_seconds(0.35f, rec.fps)));
        // The lift moves linearly towards its target and stops there, taking about 0.35 seconds
        // for the whole way; compose does the easing.
        if (cap.lift < target) cap.lift = std::min(1.0f, cap.lift + step);
        else if (cap.lift > target) cap.lift = std::max(0.0f, cap.lift - step);
        // The lift enters the key just while the caption shows, so one that has run out causes no
        // redrawing.
        if (plan.caption)
            plan.key += fmt::format(":cap{}:{}:{:.3f}:{:.3f}", cap.start, cap.end, *plan.caption, cap.lift);
    }
    if (rec.fade) {
        const uint64_t n = at_least_one(frames_for_seconds(0.5f, rec.fps));
        if (f >= rec.fade->start && f - rec.fade->start < n) {
            // Dividing by n + 1 leaves out both ends: with n = 15 the opacity goes from 0.9375
            // down to 0.0625, following the card's last full frame without repeating it.
            plan.fade = 1.0 - double(f - rec.fade->start + 1) / double(n + 1);
            plan.key += fmt::format(":fade{:.4f}", *plan.fade);
        } else {
            rec.fade.reset();
        }
    }
    plan.key += rec.dark ? ":d" : ":l";
    return plan;
}

std::vector<uint8_t> compose(Recording& rec, const FramePlan& plan) {
    std::vector<uint8_t> frame = window_frame(rec);
    const bool pointer = rec.pointer && rec.pointer_enabled;
    // With nothing to draw over it the frame is returned as it is, which saves converting to
    // Cairo's format and back.
    if (!plan.ring && !plan.click_t && !pointer && !plan.fade && !plan.caption) return frame;
    Canvas canvas;
    canvas.surface = surface_from_rgba(frame.data(), rec.width, rec.height);
    // When no surface can be made the frame goes out without overlays instead of failing the
    // recording.
    if (cairo_surface_status(canvas.surface) != CAIRO_STATUS_SUCCESS) return frame;
    canvas.cr = cairo_create(canvas.surface);
    cairo_t* cr = canvas.cr;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    const double s = rec.height / 1080.0;
    const Mapper map = mapper_of(rec);
    const Rgb colour = accent(rec.dark);
    // The plan sets an overlay's field just when the Recording holds that overlay, so rec.ring,
    // rec.click, rec.fade and rec.caption may be dereferenced below. The order of drawing puts the
    // fading card over ring, ripple and pointer, and the caption on top.
    if (plan.ring) draw_ring(cr, map, rec.ring->rect, *plan.ring, s, colour);
    if (plan.click_t) draw_ripple(cr, map.x(rec.click->at.x), map.y(rec.click->at.y), *plan.click_t, s, colour);
    if (pointer) draw_pointer(cr, map.x(rec.pointer->x), map.y(rec.pointer->y), s);
    if (plan.fade) draw_picture(cr, rec.fade->picture, 0, 0, *plan.fade);
    if (plan.caption) {
        const auto& cap = *rec.caption;
        const float l = std::clamp(cap.lift, 0.0f, 1.0f);
        // Eases the linear lift at both ends. A lift of 0.25 gives 0.15625, so between 902 and 65
        // the caption stands at round(771.2) = 771.
        const float e = l * l * (3 - 2 * l);
        const double y = std::round(double(cap.bottom_y) + double(cap.top_y - cap.bottom_y) * e);
        draw_picture(cr, cap.picture, cap.x, double(int32_t(std::clamp(y, -2147483648.0, 2147483647.0))),
                     *plan.caption);
    }
    surface_to_rgba(canvas.surface, frame.data(), rec.width, rec.height);
    return frame;
}

}  // namespace

bool caption_over_focus(const Recording& rec, const CaptionOverlay& cap) {
    if (!rec.focus) return false;
    const Mapper map = mapper_of(rec);
    const double m = 12.0 * rec.height / 1080.0;
    const double left = map.x(rec.focus->x), top = map.y(rec.focus->y);
    const double right = map.x(rec.focus->x + rec.focus->width), bottom = map.y(rec.focus->y + rec.focus->height);
    // Tests the lower resting place even while the caption is raised. Using its current place
    // would end the overlap as soon as it moved, and it would swing back and forth.
    const double x = cap.x, y = cap.bottom_y, w = cap.picture.width, h = cap.picture.height;
    return right > x - m && left < x + w + m && top < y + h + m && bottom > y - m;
}

void draw_over(std::vector<uint8_t>& frame, uint32_t width, uint32_t height, const RgbaPicture& picture,
               double opacity) {
    // Blends a premultiplied picture over the frame from its top-left corner. If no surface can be
    // made the frame stays as it was.
    Canvas canvas;
    canvas.surface = surface_from_rgba(frame.data(), width, height);
    if (cairo_surface_status(canvas.surface) != CAIRO_STATUS_SUCCESS) return;
    canvas.cr = cairo_create(canvas.surface);
    draw_picture(canvas.cr, picture, 0, 0, opacity);
    surface_to_rgba(canvas.surface, frame.data(), width, height);
}

std::optional<float> ring_opacity(const Ring& ring, uint64_t f, uint32_t fps) {
    if (!(ring.start <= f && f < ring.end)) return std::nullopt;
    const uint64_t r = at_least_one(frames_for_seconds(0.25f, fps));
    // The ring's first frame has opacity 0, as b starts at 0, while its last has 1 / r; with r =
    // 10 that is 0, 0.1, 0.2 and so on, and 0.1 at the end. Outside its time the result is empty,
    // not 0.
    const uint64_t a = std::min(r, ring.end - f), b = std::min(r, f - ring.start);
    return float(double(std::min(a, b)) / double(r));
}

std::vector<uint8_t> crop_picture(const std::vector<uint8_t>& picture, uint32_t pw, uint32_t ph, const View& view,
                                  uint32_t width, uint32_t height) {
    // Samples the part of the picture inside `view` with two source pixels per axis, whatever the
    // scale. pw and ph must be at least 1, and `picture` must hold pw * ph * 4 bytes.
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    struct Tap {
        uint32_t i0, i1;
        double f;
    };
    auto taps = [](uint32_t out, uint32_t in, float left, float size) {
        std::vector<Tap> t(out);
        // Works from pixel centres: shrinking 100 pixels to 50 gives scale 2 and offset -0.5, so
        // output 0 samples at 0.5, an even mix of source pixels 0 and 1.
        const double scale = double(size) * in / out, offset = double(left) * in - 0.5;
        for (uint32_t j = 0; j < out; ++j) {
            double sx = (j + 0.5) * scale + offset;
            // Keeps samples near or beyond an edge on the border pixels and turns NaN into 0, so
            // the indexes stay inside the picture.
            sx = tal::clamp_between(std::isnan(sx) ? 0.0 : sx, 0.0, double(in - 1));
            const uint32_t x0 = uint32_t(std::floor(sx));
            t[j] = Tap{x0, std::min(x0 + 1, in - 1), sx - x0};
        }
        return t;
    };
    // The taps are worked out once per column and row, then reused for the pixels.
    const std::vector<Tap> xs = taps(width, pw, view[0], view[2]), ys = taps(height, ph, view[1], view[3]);
    for (uint32_t i = 0; i < height; ++i) {
        const Tap ty = ys[i];
        const uint8_t* row0 = picture.data() + size_t(ty.i0) * pw * 4;
        const uint8_t* row1 = picture.data() + size_t(ty.i1) * pw * 4;
        uint8_t* out = frame.data() + size_t(i) * width * 4;
        for (uint32_t j = 0; j < width; ++j, out += 4) {
            const Tap tx = xs[j];
            for (int c = 0; c < 3; ++c) {
                const double top = row0[tx.i1 * 4 + c] * tx.f + row0[tx.i0 * 4 + c] * (1 - tx.f);
                const double bottom = row1[tx.i1 * 4 + c] * tx.f + row1[tx.i0 * 4 + c] * (1 - tx.f);
                out[c] = uint8_t(std::clamp(bottom * ty.f + top * (1 - ty.f) + 0.5, 0.0, 255.0));
            }
            out[3] = 255;
        }
    }
    return frame;
}

PixelRect picture_box(uint32_t picture_width, uint32_t picture_height, uint32_t width, uint32_t height) {
    const PixelRect whole{0, 0, width, height};
    if (picture_width == 0 || picture_height == 0 || width == 0 || height == 0) return whole;
    // The smaller ratio makes the picture fit whole: 1000x1000 in 1920x1080 gives scale 1.08, a
    // box of 1080x1080 and x = 420.
    const double scale = std::min(double(width) / picture_width, double(height) / picture_height);
    const auto side = [scale](uint32_t picture_side, uint32_t frame_side) {
        // A very thin picture still gets one pixel, and the upper limit keeps the subtractions
        // below from wrapping round.
        return uint32_t(tal::clamp_between<double>(std::round(picture_side * scale), 1.0, frame_side));
    };
    const uint32_t w = side(picture_width, width), h = side(picture_height, height);
    return PixelRect{(width - w) / 2, (height - h) / 2, w, h};
}

std::vector<uint8_t> window_frame(const Recording& rec) {
    const uint32_t pw = rec.picture_width, ph = rec.picture_height;
    // Full view at the frame's own size needs no sampling, so the pixels are copied unchanged.
    if (rec.view == View{0, 0, 1, 1} && pw == rec.width && ph == rec.height) return rec.picture;
    const PixelRect box = picture_box(pw, ph, rec.width, rec.height);
    if (box == PixelRect{0, 0, rec.width, rec.height}) return crop_picture(rec.picture, pw, ph, rec.view, rec.width, rec.height);
    // The picture's proportions differ from the frame's here, so it is sampled at the box's size
    // and copied row by row onto opaque black.
    std::vector<uint8_t> frame(size_t(rec.width) * rec.height * 4, 0);
    for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 255;
    const std::vector<uint8_t> inner = crop_picture(rec.picture, pw, ph, rec.view, box.width, box.height);
    for (uint32_t row = 0; row < box.height; ++row)
        std::copy_n(inner.begin() + ptrdiff_t(size_t(row) * box.width * 4), size_t(box.width) * 4,
                    frame.begin() + ptrdiff_t((size_t(box.y + row) * rec.width + box.x) * 4));
    return frame;
}

View zoom_target(const std::optional<FractionRect>& rect) {
    if (!rect) return View{0, 0, 1, 1};
    // One fraction serves both axes, so zooming does not distort. It leaves a 16 percent margin
    // and stays between 0.32 and 1: a region 0.2 wide and 0.1 high gives 0.32.
    const float a = std::min(1.0f, std::max({rect->width * 1.16f, rect->height * 1.16f, 0.32f}));
    // Centres the view on the region but keeps it inside the picture: a region centred at 0.15
    // with a = 0.32 would start at -0.01 and starts at 0 instead.
    const float cx = tal::clamp_between(rect->x + rect->width / 2 - a / 2, 0.0f, 1.0f - a);
    const float cy = tal::clamp_between(rect->y + rect->height / 2 - a / 2, 0.0f, 1.0f - a);
    return View{cx, cy, a, a};
}

tal::Result<void> emit_frame(Recording& rec) {
    FramePlan plan = plan_frame(rec);
    // An unchanged key skips both drawing and the count of composed frames.
    if (rec.last_frame && plan.key == rec.last_key) return write_last_frame_again(rec);
    ++rec.composed_frames;
    // compose does not read plan.key, so it does not matter which argument is evaluated first.
    return write_frame(rec, compose(rec, plan), std::move(plan.key));
}

void set_window_picture(Recording& rec, const RgbaPicture& picture) {
    // A picture without pixels would leave nothing to sample: the frames keep showing the last one.
    if (picture.width == 0 || picture.height == 0) return;
    const size_t bytes = size_t(picture.width) * picture.height * 4;
    // Takes no more bytes than the picture has; a short buffer is filled up with zeros, which the
    // alpha loop turns into opaque black.
    rec.picture.assign(picture.pixels.begin(), picture.pixels.begin() + std::min(bytes, picture.pixels.size()));
    rec.picture.resize(bytes);
    for (size_t i = 3; i < rec.picture.size(); i += 4) rec.picture[i] = 255;
    rec.picture_width = picture.width;
    rec.picture_height = picture.height;
    // The generation is part of the frame key, so the next frame is drawn anew even if nothing
    // else changed.
    ++rec.picture_generation;
    // A ring still due to show was placed on the previous picture and would mark the wrong spot on
    // this one.
    if (rec.ring && rec.ring->end > rec.frames) rec.ring.reset();
}

tal::Result<void> zoom_to(Recording& rec, const std::optional<FractionRect>& rect, float seconds) {
    const View target = zoom_target(rect);
    // A copy, because the loop overwrites rec.view while it still interpolates from the starting
    // view.
    const View start = rec.view;
    const uint64_t n = at_least_one(frames_for_seconds(seconds, rec.fps));
    for (uint64_t k = 1; k <= n; ++k) {
        const float t = std::min(1.0f, float(k) / float(n));
        // Starts and ends slowly: four frames cover 0.15625, 0.5, 0.84375 and 1 of the way.
        const float e = t * t * (3 - 2 * t);
        for (size_t c = 0; c < 4; ++c) rec.view[c] = start[c] + (target[c] - start[c]) * e;
        auto emitted = emit_frame(rec);
        if (!emitted) return emitted;
    }
    // Float rounding can leave the last step slightly off, so the exact target is stored for the
    // frames that follow.
    rec.view = target;
    return {};
}

tal::Result<void> highlight_region(Recording& rec, const FractionRect& rect, float seconds) {
    const uint64_t n = frames_for_seconds(seconds, rec.fps);
    // The end is exclusive and matches the frames emitted below. With n = 0 the ring covers no
    // frame and nothing is emitted.
    rec.ring = Ring{rect, rec.frames, rec.frames + n};
    for (uint64_t k = 0; k < n; ++k) {
        auto emitted = emit_frame(rec);
        if (!emitted) return emitted;
    }
    return {};
}

}  // namespace talvio::record
