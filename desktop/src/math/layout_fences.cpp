// Fences stretched to their body, large operators with limits, and matrices.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "math/layout.hpp"
#include "math/node_access.hpp"
#include "tal/text.hpp"

namespace talvio::math {

namespace {

// Children keep `base`, so script_size can still hold them to at least half the formula's top
// size, and lose `display`, so fractions and operators inside limits take their compact form.
MathStyle child_style(const MathStyle& style, float size) { return MathStyle{size, style.base, false}; }

// Matters only for one-character names: an integral gets a taller glyph and keeps its limits
// beside it even in display style, where other symbols stack theirs.
bool is_integral(std::string_view name) {
    return name == "∫" || name == "∬" || name == "∭" || name == "∮" || name == "∯";
}

// The 49-point curly brace: straight at 0.45 w, its cusp reaching 0.08 w at the middle and its
// ends curling to 0.82 w.
PolylineItem brace(float A, float D, float w, bool closing, float stroke) {
    const float mid = (D - A) / 2;
    // Goes from 0 to 1 with zero slope at both ends, so the curled parts meet the straight part
    // without a kink.
    auto smooth = [](float u) { return u * u * (3 - 2 * u); };
    PolylineItem line{{}, stroke};
    for (int i = 0; i <= 48; ++i) {
        const float y = -A + (float(i) / 48) * (A + D);
        // t is 0 at the cusp and 1 at either end; the cap keeps rounding from carrying it past 1.
        // A + D must be above zero, since it divides here.
        const float t = std::min(std::fabs(y - mid) / ((A + D) / 2), 1.0f);
        float f = 0.45f;
        if (t > 0.82f) f = 0.45f + 0.37f * smooth((t - 0.82f) / 0.18f);
        else if (t < 0.18f) f = 0.45f - 0.37f * smooth((0.18f - t) / 0.18f);
        line.points.push_back(Point{(closing ? 1 - f : f) * w, y});
    }
    return line;
}

}  // namespace

std::vector<Point> parenthesis_curve(int first, int last, float top, float bottom, float width, bool closing) {
    std::vector<Point> points;
    // A 64-bit counter lets the loop end even when `last` is the largest int. No points come back
    // when `first` is greater than `last`.
    for (int64_t i = first; i <= last; ++i) {
        const float t = float(i) * 0.0625f;
        const float bulge = std::sin(t * 3.1415927f) * 0.45f * width;
        // An opening curve starts at 0.7 of the width at i = 0, reaches 0.25 at i = 8, where the
        // sine is 1, and is back at 0.7 at i = 16; a closing one mirrors this from 0.3 to 0.75.
        const float x = closing ? 0.3f * width + bulge : 0.7f * width - bulge;
        points.push_back(Point{x, t * (bottom - top) + top});
    }
    return points;
}

// Known fences become lines spanning exactly A above and D below the baseline. Other text falls
// back to an ordinary run at `size`, ignoring A and D. `colour` goes only into that run: line
// items hold none and get theirs when painted.
MathBox stretch_delimiter(const MathFonts& fonts, std::string_view text, float A, float D, float size, Rgba colour) {
    const float w = 0.45f * size;
    const float stroke = std::max(0.075f * size, 1.3f);
    const float mid = (D - A) / 2;
    std::vector<PolylineItem> lines;
    auto line = [&](std::initializer_list<std::pair<float, float>> pts) {
        PolylineItem item{{}, stroke};
        for (auto [fx, y] : pts) item.points.push_back(Point{fx * w, y});
        lines.push_back(std::move(item));
    };
    if (text == "(" || text == ")")
        lines.push_back(PolylineItem{parenthesis_curve(0, 16, -A, D, w, text == ")"), stroke});
    else if (text == "[") line({{0.8f, -A}, {0.35f, -A}, {0.35f, D}, {0.8f, D}});
    else if (text == "]") line({{0.2f, -A}, {0.65f, -A}, {0.65f, D}, {0.2f, D}});
    else if (text == "⌈") line({{0.8f, -A}, {0.35f, -A}, {0.35f, D}});
    else if (text == "⌉") line({{0.2f, -A}, {0.65f, -A}, {0.65f, D}});
    else if (text == "⌊") line({{0.35f, -A}, {0.35f, D}, {0.8f, D}});
    else if (text == "⌋") line({{0.65f, -A}, {0.65f, D}, {0.2f, D}});
    else if (text == "‖") {
        line({{0.35f, -A}, {0.35f, D}});
        line({{0.65f, -A}, {0.65f, D}});
    } else if (text == "⟨") line({{0.8f, -A}, {0.25f, mid}, {0.8f, D}});
    else if (text == "⟩") line({{0.2f, -A}, {0.75f, mid}, {0.2f, D}});
    else if (text == "|") line({{0.5f, -A}, {0.5f, D}});
    else if (text == "{" || text == "}") lines.push_back(brace(A, D, w, text == "}", stroke));
    else return layout_text_run(fonts, text, "math", size, colour);
    MathBox box;
    for (PolylineItem& l : lines) box.items.push_back(std::move(l));
    box.width = w;
    box.ascent = A;
    box.descent = D;
    return box;
}

MathBox layout_fenced(const MathContext& ctx, std::string_view open, std::string_view close, const Node& body,
                      const MathStyle& style) {
    const float s = style.size;
    MathBox b = layout_math(ctx, body, style);
    // The floors matter for a lopsided body: at size 10 with ascent 14 and descent 0, the fence
    // still reaches 2.2 below the baseline before its overhang is added.
    const float H = std::max(b.ascent, 0.74f * s);
    const float Dd = std::max(b.descent, 0.22f * s);
    // At size 10 the limit is 11.5: a body of 7 + 2 keeps plain text fences, one of 9 + 4 gets
    // stretched ones.
    const bool stretch = b.ascent + b.descent > 1.15f * s;
    auto fence = [&](std::string_view text) {
        if (text.empty()) {
            MathBox empty;
            empty.width = 0.05f * s;
            return empty;
        }
        if (stretch) return stretch_delimiter(ctx.fonts, text, H + 0.08f * s, Dd + 0.08f * s, s, ctx.math_colour);
        return layout_text_run(ctx.fonts, text, "math", s, ctx.math_colour);
    };
    const float p = (stretch ? 0.1f : 0.04f) * s;
    MathBox box;
    float pen = 0;
    auto place = [&](MathBox part) {
        // place_box leaves the parent's width alone and the part is moved from, so its width is
        // read first to advance the pen.
        const float w = part.width;
        place_box(box, std::move(part), pen, 0);
        pen += w;
    };
    place(fence(open));
    pen += p;
    place(std::move(b));
    pen += p;
    place(fence(close));
    box.width = pen;
    return box;
}

MathBox layout_big_operator(const MathContext& ctx, std::string_view name, const Node* lower, const Node* upper,
                            const MathStyle& style) {
    const float s = style.size;
    const MathStyle cs = child_style(style, script_size(style));
    std::optional<MathBox> lo, up;
    if (lower && !lower->is_null()) lo = layout_math(ctx, *lower, cs);
    if (upper && !upper->is_null()) up = layout_math(ctx, *upper, cs);

    MathBox w;
    bool stacked;
    const bool integral = is_integral(name);
    // Names spelled with several letters, such as lim, are set as plain text and stack their
    // limits in every style.
    if (tal::text::char_count(name) > 1) {
        w = layout_text_run(ctx.fonts, name, "math", s, ctx.math_colour);
        stacked = true;
    } else {
        const float f = integral ? (style.display ? 1.75f : 1.25f) : (style.display ? 1.45f : 1.1f);
        MathBox g = layout_text_run(ctx.fonts, name, "math", f * s, ctx.math_colour);
        // Height and depth are fixed shares of the glyph size rather than measured. In display
        // style at size 10 a sum sign has a = 11.165 and d = 3.625, so shift = 0.77 and the symbol
        // spans 10.395 above to 4.395 below, centred 3 above the baseline.
        const float a = (integral ? 0.93f : 0.77f) * f * s;
        const float d = (integral ? 0.26f : 0.25f) * f * s;
        // Centred on the math axis, 0.3 em above the baseline.
        const float shift = (a - d) / 2 - 0.3f * s;
        const float gw = g.width;
        place_box(w, std::move(g), 0, shift);
        w.width = gw;
        // Must follow place_box, which widens these to hold the child; the limits are spaced from
        // the values set here.
        w.ascent = a - shift;
        w.descent = d + shift;
        stacked = !integral && style.display;
    }

    MathBox box;
    const float ww = w.width, wa = w.ascent, wd = w.descent;
    if (stacked) {
        float t = ww;
        if (lo) t = std::max(t, lo->width);
        if (up) t = std::max(t, up->width);
        place_box(box, std::move(w), (t - ww) / 2, 0);
        if (up) {
            const float uw = up->width, ud = up->descent;
            place_box(box, std::move(*up), (t - uw) / 2, -(wa + 0.12f * s + ud));
        }
        if (lo) {
            const float lw = lo->width, la = lo->ascent;
            place_box(box, std::move(*lo), (t - lw) / 2, wd + 0.12f * s + la);
        }
        box.width = t + 0.1f * s;
    } else {
        place_box(box, std::move(w), 0, 0);
        float extra = 0;
        if (up) {
            extra = std::max(extra, up->width);
            const float uy = -(wa - 0.35f * s + std::min(up->descent, 0.1f * s));
            place_box(box, std::move(*up), ww + (integral ? 0.0f : 0.04f * s), uy);
        }
        if (lo) {
            extra = std::max(extra, lo->width);
            const float ly = wd - 0.1f * s + 0.5f * lo->ascent;
            // Under an integral the lower limit moves back 0.18 s, tucked in beside the foot of
            // the sign.
            place_box(box, std::move(*lo), ww - (integral ? 0.18f * s : 0.0f), ly);
        }
        box.width = ww + extra + 0.12f * s;
    }
    return box;
}

MathBox layout_matrix(const MathContext& ctx, const Node& rows, std::string_view open, std::string_view close,
                      std::string_view align, const MathStyle& style) {
    const float s = style.size;
    const MathStyle cs{s, style.base, false};
    struct Row {
        std::vector<MathBox> cells;
        float ra = 0, rd = 0;
    };
    std::vector<Row> grid;
    size_t n = 0;
    if (rows.is_array()) {
        for (const Node& r : rows.items()) {
            Row row;
            // Every row starts with this height, so an empty or mistyped row leaves a blank line
            // instead of collapsing.
            row.ra = 0.7f * s;
            row.rd = 0.2f * s;
            if (r.is_array())
                for (const Node& cell : r.items()) {
                    row.cells.push_back(layout_math(ctx, cell, cs));
                    row.ra = std::max(row.ra, row.cells.back().ascent);
                    row.rd = std::max(row.rd, row.cells.back().descent);
                }
            n = std::max(n, row.cells.size());
            grid.push_back(std::move(row));
        }
    }
    // n is the longest row's length; shorter rows just leave their last columns blank.
    std::vector<float> colw(n, 0.0f);
    for (const Row& row : grid)
        for (size_t k = 0; k < row.cells.size(); ++k) colw[k] = std::max(colw[k], row.cells[k].width);

    // Gaps are counted between neighbours only, so an empty matrix has no height of its own.
    float H = 0;
    for (const Row& row : grid) H += row.ra + row.rd;
    // The empty case is tested because size() - 1 is unsigned and would wrap.
    H += float(grid.empty() ? 0 : grid.size() - 1) * 0.28f * s;
    auto gap_after = [&](size_t k) {
        if (align == "l") return s;
        if (align == "rl") return k % 2 == 0 ? s : 0.0f;
        return 0.8f * s;
    };
    std::vector<float> colx(n, 0.0f);
    float x = 0;
    for (size_t k = 0; k < n; ++k) {
        colx[k] = x;
        x += colw[k];
        if (k + 1 < n) x += gap_after(k);
    }
    MathBox body;
    // Rows start so that the grid's middle is 0.3 s above the baseline. At size 10, two minimal
    // rows make H = 20.8: y starts at -13.4, the baselines fall at -6.4 and 5.4, and the bottom is
    // at 7.4.
    float y = -(0.3f * s + H / 2);
    for (Row& row : grid) {
        const float baseline = y + row.ra;
        for (size_t k = 0; k < row.cells.size(); ++k) {
            const float cw = row.cells[k].width;
            float off = (colw[k] - cw) / 2;
            if (align == "l") off = 0;
            else if (align == "rl") off = k % 2 == 0 ? colw[k] - cw : 0;
            place_box(body, std::move(row.cells[k]), colx[k] + off, baseline);
        }
        y += row.ra + row.rd + 0.28f * s;
    }
    body.width = x;
    // Cells alone may not fill the minimum row heights, so the box is stretched to the whole grid.
    body.ascent = std::max(body.ascent, 0.3f * s + H / 2);
    body.descent = std::max(body.descent, H / 2 - 0.3f * s);
    if (open.empty() && close.empty()) return body;

    MathBox box;
    float pen = 0;
    const float a = body.ascent + 0.06f * s, d = body.descent + 0.06f * s, bw = body.width;
    if (!open.empty()) {
        // Matrix fences go through stretch_delimiter at any height, unlike those of layout_fenced.
        // Both 0.18 s gaps stay when one side has no fence.
        MathBox f = stretch_delimiter(ctx.fonts, open, a, d, s, ctx.math_colour);
        const float fw = f.width;
        place_box(box, std::move(f), pen, 0);
        pen += fw;
    }
    pen += 0.18f * s;
    place_box(box, std::move(body), pen, 0);
    pen += bw + 0.18f * s;
    if (!close.empty()) {
        MathBox f = stretch_delimiter(ctx.fonts, close, a, d, s, ctx.math_colour);
        const float fw = f.width;
        place_box(box, std::move(f), pen, 0);
        pen += fw;
    }
    box.width = pen;
    return box;
}

}  // namespace talvio::math
