// The UPGMA tree with the height of every node. The model returns only the heights, so the figure
// clusters D again and draws its tree only when its heights are the returned ones.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "figures/figs_bio_trees.hpp"
#include "figures/figs_common.hpp"
#include "figures/figures_trees.hpp"
#include "tal/figures/records.hpp"

namespace bio {

namespace {

// Larger inputs get no figure, so the drawing is at most 11 * 26 = 286 units tall at the row
// spacing used below.
constexpr size_t max_taxa = 12;

// Nodes 0 to n - 1 are the taxa and n to 2n - 2 the joins in the order they were made, so
// heights[k] belongs to node n + k.
struct Clustering {
    JoinTree joins;
    std::vector<double> heights;  // of the joining nodes, in the order they were made
};

// Average linkage: the first pair scanned among equals joins first (a later pair must be more
// than 1e-12 closer to replace it).
Clustering upgma(const tal::Matrix& d) {
    // At least one taxon is required, since 2 * n - 1 wraps round for n = 0; the caller admits
    // only 2 to 12.
    size_t n = d.size();
    size_t total = 2 * n - 1;
    Clustering out;
    out.joins.names = letter_names(n);
    out.joins.names.resize(total);
    out.joins.joined.resize(total);
    // Rows for the clusters still to be made are allocated up front, so a join only fills in its
    // own row and column.
    std::vector<std::vector<double>> w(total, std::vector<double>(total, 0.0));
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b) w[a][b] = d[a][b];
    std::vector<double> height(total, 0.0);
    // The number of taxa under each node, which weights the averages below.
    std::vector<double> size(total, 1.0);
    std::vector<size_t> active(n);
    for (size_t k = 0; k < n; ++k) active[k] = k;
    // Each pass replaces two active clusters by node u, so n - 1 passes leave one cluster, the
    // root 2n - 2.
    for (size_t u = n; active.size() > 1; ++u) {
        size_t best_a = 0;
        size_t best_b = 1;
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < active.size(); ++i)
            for (size_t j = i + 1; j < active.size(); ++j)
                if (w[active[i]][active[j]] < best - 1e-12) {
                    best = w[active[i]][active[j]];
                    best_a = i;
                    best_b = j;
                }
        size_t a = active[best_a];
        size_t b = active[best_b];
        double h = w[a][b] / 2;
        // A branch is the height of the join less the height already reached by its child, which
        // keeps all tips level. With AB = 2 and AC = BC = 6, A and B join at 1, then C joins at 3,
        // and the branch above AB is 3 - 1 = 2.
        out.joins.joined[u] = {{a, h - height[a]}, {b, h - height[b]}};
        height[u] = h;
        size[u] = size[a] + size[b];
        out.heights.push_back(h);
        for (size_t k : active) {
            if (k == a || k == b) continue;
            // Weighting by size makes this the mean over all pairs of taxa: sizes 2 and 1 at
            // distances 6 and 9 give (12 + 9) / 3 = 7. Both halves are written because later
            // passes read w in either order.
            w[u][k] = w[k][u] = (size[a] * w[a][k] + size[b] * w[b][k]) / (size[a] + size[b]);
        }
        // The pair leaves only after the loop above has finished walking the list. The new cluster
        // goes to the end, so in a tie pairs of older clusters may be scanned before its own.
        std::erase_if(active, [&](size_t k) { return k == a || k == b; });
        active.push_back(u);
    }
    return out;
}

}  // namespace

Figure upgma_tree_figure(tal::FigureContext& context) {
    std::optional<tal::Matrix> d = tal::input_matrix(context, "D");
    std::optional<std::vector<double>> heights = tal::outcome_number_list(context.answer.values, "heights");
    std::optional<double> root_height = tal::outcome_number(context.answer, "root_height");
    if (!d || !heights || !root_height) return std::nullopt;
    size_t n = d->size();
    if (n < 2 || n > max_taxa) return std::nullopt;
    // upgma reads n entries from every row, so a ragged or non-square matrix must be turned away
    // first.
    for (const std::vector<double>& row : *d)
        if (row.size() != n) return std::nullopt;
    Clustering clustering = upgma(*d);
    // A sorted copy is compared, so the returned heights have to be in ascending order; the
    // clustering keeps its own in join order.
    std::vector<double> found = clustering.heights;
    std::sort(found.begin(), found.end());
    if (found.size() != heights->size()) return std::nullopt;
    // The tolerance is relative above 1 and absolute below it: a height of 50 may differ by
    // 0.00005, a height of 0.2 by 0.000001.
    for (size_t k = 0; k < found.size(); ++k)
        if (std::fabs(found[k] - (*heights)[k]) > 1e-6 * std::max(1.0, std::fabs((*heights)[k]))) return std::nullopt;
    FigTree tree = root_tree(clustering.joins, 2 * n - 2);

    double tree_height = static_cast<double>(n - 1) * 26;
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">root height = {}</text>",
                                   figs::svg_escape(figs::format_number(6, *root_height)));
    TreeDrawing drawing = render_tree(tree, true, false, no_node_note(), 50, 46, 380, tree_height);
    body += drawing.svg;
    // Depths run down from the root, so the root height less a node's depth is that node's height:
    // with a root at 3, a node at depth 2 is labelled 1.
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
    // The drawing starts at 46 and this line sits 34 below its end, with 14 more left under it in
    // the figure's height: 5 taxa give 104 + 80 = 184 and a figure of 198.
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
