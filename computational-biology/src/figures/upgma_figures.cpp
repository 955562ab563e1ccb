// The UPGMA tree with the height of every node. The answer holds only the heights, so the figure
// takes the procedure's joins over D and draws its tree only when their heights are the returned ones.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/kit_trees.hpp"
#include "figures/kit_chart.hpp"
#include "figures/phylogeny_figures.hpp"
#include "procedures/phylogenetics.hpp"
#include "tal/figures/records.hpp"

namespace bio {

namespace {

// Also bounds the drawing's height: the figure gives each gap between neighbouring tips 26 units,
// so 12 taxa need 11 * 26 = 286.
constexpr size_t max_taxa = 12;

// The procedure's joins hung as a tree: each new node's branches reach down to the heights of
// the clusters it joins.
JoinTree upgma_join_tree(size_t n, const std::vector<UpgmaJoin>& joins) {
    // Joining n leaves two at a time takes n - 1 joins, hence 2n - 1 nodes: leaves are 0 to n - 1
    // and join k makes node n + k. With n = 4 there are 7 nodes, and the joins make 4, 5 and 6.
    // The count is unsigned, so n must not be 0; the caller admits nothing below 2.
    size_t total = 2 * n - 1;
    JoinTree out;
    out.names = letter_names(n);
    // The nodes made by joins get empty names.
    out.names.resize(total);
    out.joined.resize(total);
    std::vector<double> height(total, 0.0);
    for (size_t k = 0; k < joins.size(); ++k) {
        const UpgmaJoin& join = joins[k];
        size_t u = n + k;
        // A branch is as long as the join is high above its child, and a leaf has height 0. If A
        // and B join at 2 and that cluster joins C at 5, the new branches are 5 - 2 = 3 and 5. The
        // joins must come in the order they were made, because a child's height has to be stored
        // before it is subtracted here.
        out.joined[u] = {{join.a, join.height - height[join.a]}, {join.b, join.height - height[join.b]}};
        height[u] = join.height;
    }
    return out;
}

}  // namespace

Figure upgma_tree_figure(tal::FigureContext& context) {
    std::optional<tal::Matrix> d = tal::input_matrix(context, "D");
    std::optional<std::vector<double>> heights = tal::outcome_number_list(context.answer.values, "heights");
    std::optional<double> root_height = tal::outcome_number(context.answer, "root_height");
    // Everything below dereferences these three, so one that is absent ends the figure here.
    if (!d || !heights || !root_height) return std::nullopt;
    size_t n = d->size();
    if (n < 2 || n > max_taxa) return std::nullopt;
    for (const std::vector<double>& row : *d)
        if (row.size() != n) return std::nullopt;
    tal::PyResult<std::vector<UpgmaJoin>> joins = upgma_joins(*d, 1e-12);
    if (!joins) return std::nullopt;
    std::vector<double> found;
    for (const UpgmaJoin& join : *joins) found.push_back(join.height);
    // Only the recomputed heights are sorted. The returned list is compared position by position
    // as it stands, so it has to be ascending to match.
    std::sort(found.begin(), found.end());
    if (found.size() != heights->size()) return std::nullopt;
    // The tolerance is relative above 1 and absolute below it: a height of 250 may differ by
    // 2.5e-4, one of 0.01 by 1e-6.
    for (size_t k = 0; k < found.size(); ++k)
        if (std::fabs(found[k] - (*heights)[k]) > 1e-6 * std::max(1.0, std::fabs((*heights)[k]))) return std::nullopt;
    // The last of the n - 1 joins makes node n + (n - 2) = 2n - 2, which is the root.
    FigTree tree = root_tree(upgma_join_tree(n, *joins), 2 * n - 2);

    double tree_height = static_cast<double>(n - 1) * 26;
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">root height = {}</text>",
                                   figs::svg_escape(figs::format_number(6, *root_height)));
    TreeDrawing drawing = render_tree(tree, true, false, no_node_note(), 50, 46, 380, tree_height);
    body += drawing.svg;
    // Depths run down from the root, so a node's height is the root height minus its depth: 3
    // below a root at 5 is written as 2.
    std::vector<double> depth = node_depths(tree, false);
    for (const NodePosition& p : drawing.positions) {
        if (tree.is_leaf(p.node)) continue;
        body += fmt::format(
            "<circle class=\"talp-d\" cx=\"{}\" cy=\"{}\" r=\"4\"/><text class=\"talp-vt\" x=\"{}\" y=\"{}\" "
            "text-anchor=\"end\">{}</text>",
            figs::fixed1(p.x), figs::fixed1(p.y), figs::fixed1(p.x - 6), figs::fixed1(p.y - 6),
            figs::svg_escape(figs::format_number(6, *root_height - depth[p.node])));
    }
    std::string listed;
    for (size_t k = 0; k < heights->size(); ++k) listed += (k ? ", " : "") + figs::format_number(6, (*heights)[k]);
    body += fmt::format("<text class=\"talp-lt\" x=\"16\" y=\"{}\">node heights returned: {}</text>",
                        figs::fixed1(tree_height + 46 + 34), figs::svg_escape(listed));
    std::string caption = fmt::format(
        "UPGMA tree of {} taxa (named A, B, ... in the order of the rows of D), drawn to scale (each node at its "
        "height, written beside it; the tips level). The model returns the node heights {} and the root height {}; "
        "which clusters join at each node is the UPGMA pairing read from D, whose heights match the returned ones.",
        n, listed, figs::format_number(6, *root_height));
    return tal::make_model_figure(context, "tree", "UPGMA tree with its node heights", tree_height + 46 + 34 + 14,
                                  caption, body);
}

}  // namespace bio
