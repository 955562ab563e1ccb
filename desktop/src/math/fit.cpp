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

}  // namespace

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
    if (whole.width <= avail) {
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
        if (box.width > avail) {
            const float size = std::max(avail / box.width, 0.7f) * s;
            box = layout_group(ctx, nodes, MathStyle{size, size, true});
        }
        lines.push_back(std::move(box));
    }
    return lines;
}

MathBox fit_condition(const MathContext& ctx, const Node& tree, float available) {
    const float avail = std::max(available, narrowest_panel);
    MathBox box = at_size(ctx, tree, condition_size, false);
    if (box.width > avail) box = at_size(ctx, tree, std::max(condition_size * avail / box.width, 11.625f), false);
    return box;
}

}  // namespace talvio::math
