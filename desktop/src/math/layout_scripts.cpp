// Fractions, roots, scripts (with primes) and accents.
#include <algorithm>
#include <cmath>

#include "math/layout.hpp"
#include "math/node_access.hpp"
#include "tal/clamp.hpp"

namespace talvio::math {

namespace {

// Dropping `display` makes a fraction inside a fraction shrink its parts, while `base` stays as
// the reference for script_size's lower limit.
MathStyle child_style(const MathStyle& style, float size) { return MathStyle{size, style.base, false}; }

bool is_prime_text(std::string_view text) { return text == "′" || text == "″" || text == "‴"; }

bool is_prime_node(const Node& node) { return node_tag(node) == "r" && is_prime_text(text_at(node, 1)); }

}  // namespace

Node make_group_node(std::vector<Node> nodes) {
    return Node::array({Node::string("g"), Node::array(std::move(nodes))});
}

MathBox layout_fraction(const MathContext& ctx, const Node& num, const Node& den, bool bar, const MathStyle& style) {
    const float s = style.size;
    const MathStyle cs = child_style(style, style.display ? s : script_size(style));
    MathBox n = layout_math(ctx, num, cs);
    MathBox d = layout_math(ctx, den, cs);
    const float t = std::max(0.055f * s, 1.0f);
    const float gap = (style.display ? 0.16f : 0.10f) * s;
    const float p = 0.12f * s;
    const float a = 0.3f * s;
    const float w = std::max(n.width, d.width) + 2 * p;
    MathBox box;
    // Offsets are worked out before the boxes are moved. In display style at size 20, t = 1.1, gap
    // = 3.2 and a = 6; a numerator with descent 4 gets ny = -13.75, so it ends at -9.75, exactly
    // the gap above the bar's top at -6.55.
    const float nx = (w - n.width) / 2, ny = -(a + t / 2 + gap + n.descent);
    const float dx = (w - d.width) / 2, dy = gap + t / 2 - a + d.ascent;
    place_box(box, std::move(n), nx, ny);
    place_box(box, std::move(d), dx, dy);
    // Without a bar the parts keep the same spacing. The bar needs no change to the ascent or
    // descent, as it lies between the two parts.
    if (bar) box.items.push_back(RectItem{Point{p / 2, -a - t / 2}, Point{w - p / 2, -a + t / 2}});
    box.width = w;
    return box;
}

MathBox layout_root(const MathContext& ctx, const Node& radicand, const Node* index, const MathStyle& style) {
    const float s = style.size;
    MathBox b = layout_math(ctx, radicand, style);
    const float w = 0.62f * s;
    const float A = b.ascent + 0.16f * s;
    const float Dd = b.descent + 0.04f * s;
    MathBox box;
    float x0 = 0;
    if (index) {
        const MathStyle sigma = child_style(style, script_size(style));
        MathBox i = layout_math(ctx, *index, child_style(style, script_size(sigma)));
        // The index overlaps the first 0.35 of the sign's width, and only the excess pushes the
        // sign right: at size 20, w = 12.4, an index 6 wide gives x0 = 1.66 and one 4 wide gives
        // 0.
        x0 = std::max(i.width - 0.35f * w, 0.0f);
        const float iy = -(0.1f * s + 0.15f * A + i.descent);
        place_box(box, std::move(i), 0, iy);
    }
    const float stroke = std::max(0.06f * s, 1.0f);
    const float bw = b.width;
    box.items.push_back(PolylineItem{{Point{x0, -0.3f * A}, Point{x0 + 0.18f * w, -0.4f * A}, Point{x0 + 0.48f * w, Dd},
                                      Point{x0 + w, -A}, Point{x0 + w + bw + 0.1f * s, -A}},
                                     stroke});
    place_box(box, std::move(b), x0 + w + 0.05f * s, 0);
    // Items pushed directly don't widen the box, so the sign's extent is added here; max keeps a
    // taller index.
    box.ascent = std::max(box.ascent, A + stroke);
    box.descent = std::max(box.descent, Dd);
    box.width = x0 + w + bw + 0.16f * s;
    return box;
}

// A base tagged "L" hands its scripts to layout_big_operator as limits. Otherwise the base is laid
// out first, a leading prime joins it, and the remaining scripts are placed from the widened base.
MathBox layout_scripts(const MathContext& ctx, const Node& base, const Node* sub, const Node* sup,
                       const MathStyle& style) {
    if (node_tag(base) == "L") return layout_big_operator(ctx, text_at(base, 1), sub, sup, style);
    const float s = style.size;
    MathBox b = layout_math(ctx, base, style);
    float k_sup = b.single_italic ? 0.06f : 0.02f;

    // A prime written as a superscript sits close to the base and is not raised like a script.
    Node rest_group;
    if (sup) {
        const Node* prime = nullptr;
        std::vector<Node> rest;
        if (is_prime_node(*sup)) {
            prime = sup;
        } else if (node_tag(*sup) == "g") {
            const Node* members = element_at(*sup, 1);
            if (members && members->is_array() && !members->items().empty() && is_prime_node(members->items()[0])) {
                prime = &members->items()[0];
                // Only the first member is taken as a prime; for a group of a prime and a 2, the 2
                // goes on as the real superscript.
                rest.assign(members->items().begin() + 1, members->items().end());
            }
        }
        if (prime) {
            MathBox p = layout_text_run(ctx.fonts, text_at(*prime, 1), "math", 0.92f * s, ctx.math_colour);
            const float x = b.width + (b.single_italic ? 0.17f : 0.04f) * s;
            const float pw = p.width;
            place_box(b, std::move(p), x, -0.06f * s);
            // The prime becomes part of the base, so both scripts start to its right and the
            // italic correction no longer applies.
            b.width = x + pw;
            b.single_italic = false;
            k_sup = 0.02f;
            if (rest.empty()) {
                sup = nullptr;
            } else {
                // sup now points at rest_group, which is declared outside this block so that it
                // lives until the superscript is laid out.
                rest_group = make_group_node(std::move(rest));
                sup = &rest_group;
            }
            if (!sup && !sub) return b;
        }
    }

    const MathStyle cs = child_style(style, script_size(style));
    std::optional<MathBox> up, down;
    if (sup) up = layout_math(ctx, *sup, cs);
    if (sub) down = layout_math(ctx, *sub, cs);
    float u = 0, d = 0;
    if (up) u = std::max({0.42f * s, b.ascent - 0.3f * s, up->descent + 0.25f * s});
    if (down) d = std::max({0.18f * s, b.descent + 0.06f * s, down->ascent - 0.55f * s});
    if (up && down) {
        d = std::max(d, 0.25f * s);
        // g is the space between the scripts; only the subscript moves to open it. At size 10 with
        // u = 4.2, up's descent 1, down's ascent 6 and d = 2.5, g = -0.3, so d grows by 1.5 to 4
        // and leaves 1.2.
        const float g = (u - up->descent) - (down->ascent - d);
        if (g < 0.12f * s) d += 0.12f * s - g;
    }
    const float bw = b.width;
    float extra = 0;
    MathBox box;
    place_box(box, std::move(b), 0, 0);
    if (up) {
        extra = std::max(extra, k_sup * s + up->width);
        place_box(box, std::move(*up), bw + k_sup * s, -u);
    }
    if (down) {
        extra = std::max(extra, 0.02f * s + down->width);
        place_box(box, std::move(*down), bw + 0.02f * s, d);
    }
    box.width = bw + extra + 0.04f * s;
    return box;
}

MathBox layout_accent(const MathContext& ctx, std::string_view name, const Node& base, const MathStyle& style) {
    const float s = style.size;
    MathBox box = layout_math(ctx, base, style);
    const float W = box.width;
    const float F = box.ascent + 0.1f * s;
    const float cx = W / 2 + (box.single_italic ? 0.08f * s : 0.0f);
    // The half-width is held to at least 0.18 s, so over a narrow letter the accent may overhang a
    // box whose width stays W.
    const float hw = tal::clamp_between(0.45f * W, 0.18f * s, 2 * s);
    const float sw = std::max(0.05f * s, 1.0f);
    auto& items = box.items;
    if (name == "hat") {
        items.push_back(PolylineItem{{Point{cx - hw, -F}, Point{cx, -F - 0.16f * s}, Point{cx + hw, -F}}, sw});
    } else if (name == "bar") {
        items.push_back(RectItem{Point{cx - hw, -F - sw}, Point{cx + hw, -F}});
    } else if (name == "vec") {
        const float y = -F - 0.08f * s, tip = cx + hw;
        items.push_back(PolylineItem{{Point{cx - hw, y}, Point{tip, y}}, sw});
        items.push_back(PolylineItem{
            {Point{tip - 0.12f * s, y - 0.08f * s}, Point{tip, y}, Point{tip - 0.12f * s, y + 0.08f * s}}, sw});
    } else if (name == "dot") {
        items.push_back(DiscItem{Point{cx, -F - 0.06f * s}, 0.055f * s});
    } else if (name == "ddot") {
        items.push_back(DiscItem{Point{cx - 0.12f * s, -F - 0.06f * s}, 0.055f * s});
        items.push_back(DiscItem{Point{cx + 0.12f * s, -F - 0.06f * s}, 0.055f * s});
    } else if (name == "ring") {
        items.push_back(RingItem{Point{cx, -F - 0.09f * s}, 0.08f * s, 0.8f * sw});
    } else {
        // Any other name: one period of a wave, rising first.
        PolylineItem wave{{}, sw};
        // With y downward, subtracting the sine lifts the first half: the peak at k = 3 is 0.14 s
        // above F, the trough at k = 9 only 0.02 s.
        for (int k = 0; k <= 12; ++k)
            wave.points.push_back(Point{cx - hw + (float(k) / 12) * 2 * hw,
                                        -F - 0.08f * s - 0.06f * s * std::sin(2 * float(M_PI) * float(k) / 12)});
        items.push_back(std::move(wave));
    }
    box.width = W;
    // The accents were pushed without place_box, so room is reserved here, the same 0.22 s for
    // each name.
    box.ascent = std::max(box.ascent, F + 0.22f * s);
    // Stops layout_scripts from treating the accented box as a bare italic letter and shifting its
    // superscript or prime.
    box.single_italic = false;
    return box;
}

}  // namespace talvio::math
