#include "math/fit.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "math/node_access.hpp"

namespace talvio::math {

namespace {

MathBox at_size(const MathContext& ctx, const Node& tree, float size, bool display) {
    return layout_math(ctx, tree, MathStyle{size, size, display});
}

// A space of at least one em ends a segment once the segment holds something.
bool breaks_line(const Node& node) {
    if (node_tag(node) != "s") return false;
    const Node* em = element_at(node, 1);
    if (!em || !em->is_number()) return false;
    const float x = float(em->as_double());
    return std::isfinite(x) && x >= 0.99f;
}

// A stroke's soft edge, beyond its half width.
constexpr float stroke_fringe = 0.5f;

// How far a thick line's corner at `b` reaches per half width, as the painter joins its segments:
// along the mean of the two normals, lengthened by its inverse square, at most a hundredfold.
Point miter(Point a, Point b, Point c) {
    auto normal = [](Point from, Point to) {
        const float dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
        return len > 0 ? Point{dy / len, -dx / len} : Point{0, 0};
    };
    const Point n1 = normal(a, b), n2 = normal(b, c);
    Point m{(n1.x + n2.x) / 2, (n1.y + n2.y) / 2};
    const float len2 = m.x * m.x + m.y * m.y;
    if (len2 > 0.000001f) {
        const float k = std::min(1.0f / len2, 100.0f);
        m = Point{m.x * k, m.y * k};
    }
    return m;
}

// The size at which a box laid out at `size` paints within `avail` points: the size scaled by the
// room, found again from the new layout while strokes and spacing keep it a little too wide.
template <class Layout>
MathBox shrunk_to_fit(MathBox box, float size, float preferred_least, float avail, Layout&& layout_at) {
    // A hundredth of a point of rounding is no reason to shrink.
    auto fits = [avail](const MathBox& b) { return painted_extent(b).width() <= avail + 0.01f; };
    if (fits(box)) return box;
    float s = std::max(size * avail / painted_extent(box).width(), preferred_least);
    for (int attempt = 0; attempt < 4 && s > 0; ++attempt) {
        box = layout_at(s);
        if (fits(box)) break;
        s *= std::min(avail / painted_extent(box).width(), 0.995f);
    }
    return box;
}

}  // namespace

Extent painted_extent(const MathBox& box) {
    Extent e{0, -box.ascent, box.width, box.descent};
    auto take = [&e](float x0, float y0, float x1, float y1) {
        e.left = std::min(e.left, x0);
        e.top = std::min(e.top, y0);
        e.right = std::max(e.right, x1);
        e.bottom = std::max(e.bottom, y1);
    };
    for (const MathItem& item : box.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            take(t->offset.x, t->offset.y, t->offset.x + t->run->width, t->offset.y + t->run->size);
            if (const std::optional<Ink>& ink = t->run->ink)
                take(t->offset.x + ink->left, t->offset.y + ink->top, t->offset.x + ink->right,
                     t->offset.y + ink->bottom);
        } else if (const auto* r = std::get_if<RectItem>(&item)) {
            take(std::min(r->min.x, r->max.x), std::min(r->min.y, r->max.y), std::max(r->min.x, r->max.x),
                 std::max(r->min.y, r->max.y));
        } else if (const auto* line = std::get_if<PolylineItem>(&item)) {
            const float h = line->width / 2 + stroke_fringe;
            const std::vector<Point>& points = line->points;
            for (size_t i = 0; i < points.size(); ++i) {
                const Point p = points[i];
                take(p.x - h, p.y - h, p.x + h, p.y + h);
                if (i == 0 || i + 1 == points.size()) continue;
                const Point m = miter(points[i - 1], p, points[i + 1]);
                take(p.x - h * std::abs(m.x), p.y - h * std::abs(m.y), p.x + h * std::abs(m.x),
                     p.y + h * std::abs(m.y));
            }
        } else if (const auto* disc = std::get_if<DiscItem>(&item)) {
            const float r = disc->radius;
            take(disc->centre.x - r, disc->centre.y - r, disc->centre.x + r, disc->centre.y + r);
        } else if (const auto* ring = std::get_if<RingItem>(&item)) {
            const float r = ring->radius + ring->width / 2;
            take(ring->centre.x - r, ring->centre.y - r, ring->centre.x + r, ring->centre.y + r);
        }
    }
    return e;
}

std::vector<std::vector<const Node*>> formula_segments(const Node& tree) {
    const Node* members = node_tag(tree) == "g" ? element_at(tree, 1) : nullptr;
    if (!members || !members->is_array()) return {{&tree}};
    std::vector<std::vector<const Node*>> segments(1);
    for (const Node& node : members->items()) {
        if (breaks_line(node) && !segments.back().empty()) {
            segments.emplace_back();
            continue;
        }
        segments.back().push_back(&node);
    }
    if (segments.back().empty()) segments.pop_back();
    return segments;
}

std::vector<MathBox> fit_formula(const MathContext& ctx, const Node& tree, float available) {
    const float avail = std::max(available, narrowest_panel);
    const float s = formula_size;
    const MathStyle style{s, s, true};
    std::vector<MathBox> lines;
    MathBox whole = layout_math(ctx, tree, style);
    if (painted_extent(whole).width() <= avail) {
        lines.push_back(std::move(whole));
        return lines;
    }
    // Greedy filling: a segment joins the line when it fits after a one-em space.
    static const Node em_space = Node::array({Node::string("s"), Node::number(int64_t(1))});
    struct Line {
        std::vector<const Node*> nodes;
        std::optional<MathBox> alone;  // the layout of a line of one segment, already made
        float width = 0;
    };
    std::vector<Line> filled;
    for (std::vector<const Node*>& segment : formula_segments(tree)) {
        MathBox box = layout_group(ctx, std::span<const Node* const>(segment), style);
        if (!filled.empty() && s + filled.back().width + box.width <= avail) {
            Line& line = filled.back();
            line.nodes.push_back(&em_space);
            line.nodes.insert(line.nodes.end(), segment.begin(), segment.end());
            line.width += s + box.width;
            line.alone.reset();
        } else {
            const float w = box.width;
            filled.push_back(Line{std::move(segment), std::move(box), w});
        }
    }
    // A line's box is the layout of the group of its nodes; a segment standing alone already has it.
    for (Line& line : filled) {
        const std::span<const Node* const> nodes(line.nodes);
        MathBox box = line.alone ? std::move(*line.alone) : layout_group(ctx, nodes, style);
        lines.push_back(shrunk_to_fit(std::move(box), s, 0.7f * s, avail, [&](float size) {
            return layout_group(ctx, nodes, MathStyle{size, size, true});
        }));
    }
    return lines;
}

MathBox fit_condition(const MathContext& ctx, const Node& tree, float available) {
    const float avail = std::max(available, narrowest_panel);
    return shrunk_to_fit(at_size(ctx, tree, condition_size, false), condition_size, 0.75f * condition_size, avail,
                         [&](float size) { return at_size(ctx, tree, size, false); });
}

}  // namespace talvio::math
