#include "math/fit.hpp"

#include <algorithm>
#include <cmath>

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

std::vector<std::vector<Node>> formula_segments(const Node& tree) {
    const Node* members = node_tag(tree) == "g" ? element_at(tree, 1) : nullptr;
    if (!members || !members->is_array()) return {{tree}};
    std::vector<std::vector<Node>> segments(1);
    for (const Node& node : members->items()) {
        if (breaks_line(node) && !segments.back().empty()) {
            segments.emplace_back();
            continue;
        }
        segments.back().push_back(node);
    }
    if (segments.back().empty()) segments.pop_back();
    return segments;
}

std::vector<MathBox> fit_formula(const MathContext& ctx, const Node& tree, float available) {
    const float avail = std::max(available, narrowest_panel);
    const float s = formula_size;
    std::vector<MathBox> lines;
    MathBox whole = at_size(ctx, tree, s, true);
    if (whole.width <= avail) {
        lines.push_back(std::move(whole));
        return lines;
    }
    // Greedy filling: a segment joins the line when it fits after a one-em space.
    std::vector<std::vector<Node>> line_nodes;
    float line_width = 0;
    for (std::vector<Node>& segment : formula_segments(tree)) {
        const float w = at_size(ctx, make_group_node(segment), s, true).width;
        if (!line_nodes.empty() && !line_nodes.back().empty() && s + line_width + w <= avail) {
            line_nodes.back().push_back(Node::array({Node::string("s"), Node::number(int64_t(1))}));
            for (Node& n : segment) line_nodes.back().push_back(std::move(n));
            line_width += s + w;
        } else {
            line_nodes.push_back(std::move(segment));
            line_width = w;
        }
    }
    for (std::vector<Node>& nodes : line_nodes) {
        const Node group = make_group_node(std::move(nodes));
        MathBox line = at_size(ctx, group, s, true);
        if (line.width > avail) line = at_size(ctx, group, std::max(avail / line.width, 0.7f) * s, true);
        lines.push_back(std::move(line));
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
