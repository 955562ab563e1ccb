/*
 * Measures text runs for formula layout and paints the laid-out boxes with the window's fonts.
 * Callers work in points while the fonts and the painter work in pixels, so values are multiplied
 * by the zoom factor on the way in and measurements are divided by it on the way out. Both halves
 * look up a run's font by the same family mapping and size, which keeps the painted glyphs where
 * the layout expected them.
 */
#include "window/math_view.hpp"

#include <cfloat>

#include "math/paint.hpp"
#include "tal/text.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/theme.hpp"

namespace talvio {

namespace {

// The result views either a literal or the argument's own characters, so the argument must outlive
// it.
std::string_view font_family(std::string_view family) { return family == "prose" ? "proportional" : family; }
// Rejects a temporary string, whose characters would be gone before the result is used. Being a
// template, it loses the tie for a string literal, which still reaches the overload above.
template <class = void>
std::string_view font_family(std::string&&) = delete;

}  // namespace

math::RunMetrics WindowMathFonts::measure(std::string_view family, float size, std::string_view text) const {
    float scale = 1.0f;
    const float z = zoom_factor();
    const ImFont* font = window_fonts().find(font_family(family), size, &scale);
    math::RunMetrics m;
    const float pixels = size * z;
    m.width = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x / z;
    // Empty text has a width but leaves the baseline and ink at their defaults.
    if (text.empty()) return m;
    const float glyph_scale = pixels / font->FontSize;
    m.baseline = font->Ascent * glyph_scale / z;
    // The glyphs' own boxes, as the painter will place them along the pen.
    math::Ink ink{0, 0, 0, 0};
    // Until a visible glyph is met the ink box is a placeholder; merging with it would wrongly
    // stretch the ink to the origin.
    bool any = false;
    float pen = 0;
    for (char32_t c : tal::text::code_points(text)) {
        // A code point beyond the toolkit's range would be cut to another character by the cast,
        // so it is skipped and does not move the pen.
        const ImFontGlyph* glyph = c <= IM_UNICODE_CODEPOINT_MAX ? font->FindGlyph(ImWchar(c)) : nullptr;
        if (!glyph) continue;
        if (glyph->Visible) {
            const math::Ink g{pen + glyph->X0 * glyph_scale, glyph->Y0 * glyph_scale, pen + glyph->X1 * glyph_scale,
                              glyph->Y1 * glyph_scale};
            ink = any ? math::Ink{std::min(ink.left, g.left), std::min(ink.top, g.top), std::max(ink.right, g.right),
                                  std::max(ink.bottom, g.bottom)}
                      : g;
            any = true;
        }
        // Blank glyphs such as a space add no ink but still advance the pen, so the boxes after
        // them land in the right place.
        pen += glyph->AdvanceX * glyph_scale;
    }
    if (any) m.ink = math::Ink{ink.left / z, ink.top / z, ink.right / z, ink.bottom / z};
    return m;
}

void paint_math_box(ImDrawList* painter, const math::MathBox& box, Rgba colour, float x, float y, ImVec4 clip) {
    std::vector<math::Shape> shapes;
    math::paint_math_items(shapes, box.items, colour, x, y);
    const float z = zoom_factor();
    auto px = [z](math::Point p) { return ImVec2(p.x * z, p.y * z); };
    // The last argument intersects the clip with the one in force, so a formula cannot paint
    // outside the panel that holds it.
    painter->PushClipRect(ImVec2(clip.x * z, clip.y * z), ImVec2(clip.z * z, clip.w * z), true);
    for (const math::Shape& shape : shapes) {
        if (const auto* t = std::get_if<math::TextShape>(&shape)) {
            float scale = 1.0f;
            ImFont* font = window_fonts().find(font_family(t->run->family), t->run->size, &scale);
            const std::string& text = t->run->text;
            painter->AddText(font, t->run->size * z, px(t->pos), to_imgui(t->run->colour), text.data(),
                             text.data() + text.size());
        } else if (const auto* r = std::get_if<math::FilledRectShape>(&shape)) {
            painter->AddRectFilled(px(r->min), px(r->max), to_imgui(r->fill));
        } else if (const auto* path = std::get_if<math::PathShape>(&shape)) {
            if (path->stroke <= 0 || path->points.size() < 2) continue;
            std::vector<ImVec2> points;
            points.reserve(path->points.size());
            for (math::Point p : path->points) points.push_back(px(p));
            painter->AddPolyline(points.data(), int(points.size()), to_imgui(path->colour), ImDrawFlags_None,
                                 path->stroke * z);
        } else if (const auto* c = std::get_if<math::CircleShape>(&shape)) {
            if (c->filled) painter->AddCircleFilled(px(c->centre), c->radius * z, to_imgui(c->colour));
            else painter->AddCircle(px(c->centre), c->radius * z, to_imgui(c->colour), 0, c->stroke * z);
        }
    }
    painter->PopClipRect();
}

}  // namespace talvio
