// Tree drawing: one elbow branch per node from its parent, a dot on every inner node, the name
// beside every leaf, optionally the branch lengths; a style function lets a figure mark the
// branches that matter to its answer. Also the small text parts the tree figures share.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "figures/kit_trees.hpp"
#include "figures/kit_chart.hpp"

namespace bio {

using figs::fixed1;

namespace {

// Unknown words, the empty string included, fall through to the plain class, so a style function
// needs to name only the branches it wants to stand out.
std::string_view branch_attributes(std::string_view word) {
    if (word == "second") return "class=\"talp-c2\"";
    if (word == "thick") return "class=\"talp-c\" style=\"stroke-width:4\"";
    return "class=\"talp-k\"";
}

std::vector<bool> inner_flags(const FigTree& tree) {
    std::vector<bool> inner(tree.size());
    for (size_t node = 0; node < tree.size(); ++node) inner[node] = !tree.is_leaf(node);
    return inner;
}

// The list grows only as far as the highest marked node, because the tree is not known here: marks
// {1, 4} give five flags. The order of the marks and duplicates make no difference.
std::vector<bool> marked_flags(const std::vector<size_t>& marked) {
    std::vector<bool> flags;
    for (size_t node : marked) {
        if (node >= flags.size()) flags.resize(node + 1, false);
        flags[node] = true;
    }
    return flags;
}

// The bound check is needed because marked_flags may return fewer flags than the tree has nodes; a
// node past the end counts as unmarked.
bool flagged(const std::vector<bool>& flags, size_t node) { return node < flags.size() && flags[node]; }

}  // namespace

BranchStyle no_node_note() {
    return [](size_t) { return std::string(); };
}

// The flags are computed once and captured by value, so the returned style does not refer to the
// tree and may outlive it.
BranchStyle nj_branch_style(const FigTree& tree) {
    return [inner = inner_flags(tree)](size_t node) { return std::string(flagged(inner, node) ? "second" : ""); };
}

BranchStyle faith_branch_style(std::vector<size_t> marked) {
    return [flags = marked_flags(marked)](size_t node) { return std::string(flagged(flags, node) ? "thick" : ""); };
}

// A mark wins over the inner colour, so a marked inner node is thick and not second. A marked leaf
// is thick too, while an unmarked leaf stays plain.
BranchStyle rf_branch_style(const FigTree& tree, std::vector<size_t> marked) {
    return [flags = marked_flags(marked), inner = inner_flags(tree)](size_t node) {
        if (flagged(flags, node)) return std::string("thick");
        return std::string(flagged(inner, node) ? "second" : "");
    };
}

TreeDrawing render_tree(const FigTree& tree, bool to_scale, bool show_lengths, const BranchStyle& style, double left,
                        double top, double width, double height) {
    std::vector<double> depth = node_depths(tree, !to_scale);
    // The tiny start value keeps the division below defined when every depth is 0; all nodes then
    // land at x = left.
    double deepest = 1e-12;
    for (double d : depth)
        if (!std::isnan(d)) deepest = std::max(deepest, d);
    std::vector<double> x(tree.size());
    for (size_t node = 0; node < tree.size(); ++node) x[node] = depth[node] * width / deepest + left;

    std::vector<double> y(tree.size(), 0.0);
    std::vector<size_t> leaves = tree_leaves(tree);
    // This is the number of gaps between leaves, at least 1 so that a single leaf sits at top
    // without a division by zero. Four leaves with top 10 and height 90 come to 10, 40, 70 and
    // 100.
    double spread = static_cast<double>(std::max<size_t>(leaves.size(), 2) - 1);
    for (size_t k = 0; k < leaves.size(); ++k) y[leaves[k]] = top + static_cast<double>(k) * height / spread;
    std::vector<size_t> order = preorder_nodes(tree);
    // Reversed pre-order reaches every child before its parent, so the children's y values are
    // final when a parent is placed between them. Walking forwards would average the zeros y was
    // filled with.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const std::vector<size_t>& kids = tree.children[*it];
        if (kids.empty()) continue;
        // NaN stands for no usable child so far; a node whose children all have NaN heights gets
        // NaN itself.
        double low = std::numeric_limits<double>::quiet_NaN();
        double high = low;
        for (size_t child : kids) {
            if (std::isnan(y[child])) continue;
            low = std::isnan(low) ? y[child] : std::min(low, y[child]);
            high = std::isnan(high) ? y[child] : std::max(high, y[child]);
        }
        // The middle of the outermost children, not the mean of all: children at 10, 40 and 100
        // put the parent at 55.
        y[*it] = (low + high) / 2;
    }

    TreeDrawing out;
    std::string& s = out.svg;
    for (size_t node : order) {
        // The root has no parent, so it gets no branch and the style is not asked about it.
        if (std::optional<size_t> parent = tree.parent[node]) {
            double px = x[*parent];
            // The path runs down or up at the parent's x first, then across to the node, so only
            // the horizontal part shows the branch length.
            s += fmt::format("<path {} d=\"M{},{} L{},{} L{},{}\"/>", branch_attributes(style(node)), fixed1(px),
                             fixed1(y[*parent]), fixed1(px), fixed1(y[node]), fixed1(x[node]), fixed1(y[node]));
            // A branch without a length gets no label, even when it is drawn with length 1 because
            // to_scale is off.
            if (show_lengths && tree.lengths[node])
                s += fmt::format(
                    "<text class=\"talp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:11px\">{}</text>",
                    fixed1((px + x[node]) / 2), fixed1(y[node] - 5),
                    figs::svg_escape(figs::format_number(4, *tree.lengths[node])));
        }
        if (!tree.is_leaf(node))
            s += fmt::format("<circle class=\"talp-kd\" cx=\"{}\" cy=\"{}\" r=\"2.5\"/>", fixed1(x[node]),
                             fixed1(y[node]));
        else
            s += fmt::format("<text class=\"talp-bt\" x=\"{}\" y=\"{}\">{}</text>", fixed1(x[node] + 6),
                             fixed1(y[node] + 5), figs::svg_escape(tal::shorten_text(tree.names[node], 10)));
        out.positions.push_back({node, x[node], y[node]});
    }
    return out;
}

// The positions must come from a drawing of this same tree, since their node numbers index it. The
// order of the input is kept.
std::vector<NodePosition> leaf_positions(const std::vector<NodePosition>& positions, const FigTree& tree) {
    std::vector<NodePosition> out;
    for (const NodePosition& p : positions)
        if (tree.is_leaf(p.node)) out.push_back(p);
    return out;
}

std::vector<std::string> number_labels(const std::vector<double>& values, unsigned digits) {
    std::vector<std::string> out;
    for (double v : values) out.push_back(figs::format_number(digits, v));
    return out;
}

// The pointer leads into the caller's vector and holds only while that vector lives and is not
// reallocated. With duplicate names the first record wins; null means that no record carries the
// leaf's name.
const StatesRecord* leaf_state_record(const std::vector<StatesRecord>& records, const FigTree& tree, size_t node) {
    for (const StatesRecord& record : records)
        if (record.name == tree.names[node]) return &record;
    return nullptr;
}

std::string pair_axis_label() {
    return "<text class=\"talp-lt\" x=\"292\" y=\"326\" text-anchor=\"middle\">pair of taxa</text>";
}

}  // namespace bio
