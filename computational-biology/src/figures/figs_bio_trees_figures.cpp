// The neighbour-joining tree and Faith's phylogenetic diversity on a tree. Neither re-solves: each
// rebuilds its tree from the inputs and draws it only when it reproduces the returned values, so a
// figure never contradicts the answer it illustrates.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "figures/figs_bio.hpp"
#include "figures/figs_bio_trees.hpp"
#include "tal/figures/records.hpp"

namespace bio {

namespace {

// Beyond these sizes the figure functions return no figure.
constexpr size_t max_nj_taxa = 12;
constexpr size_t max_pd_leaves = 16;

// The tolerance is relative, with a floor for small values: at 1e-6, an expected 200 allows 2e-4
// and an expected 0.001 allows 1e-6. A NaN on either side compares false and so counts as a
// mismatch.
bool close_to(double value, double expected, double relative) {
    return std::fabs(value - expected) <= std::max(std::fabs(expected), 1.0) * relative;
}

// In `joins`, indices 0 to n - 1 are the taxa and higher ones are joining points. `last` is the
// final joining point, from which root_tree can reach everything.
struct NjResult {
    JoinTree joins;
    size_t last = 0;
    std::vector<double> terminal;  // per taxon
};

// Neighbour joining over D, ties kept by scan order (a later pair must be more than 1e-12 better).
NjResult neighbour_join(const tal::Matrix& d) {
    size_t n = d.size();
    NjResult out;
    out.joins.names = letter_names(n);
    out.joins.joined.resize(n);
    out.terminal.assign(n, 0.0);
    // The working copy gains a row and column per join and never loses any; `active` tells which
    // indices still count.
    tal::Matrix w = d;
    std::vector<size_t> active(n);
    for (size_t k = 0; k < n; ++k) active[k] = k;
    // Joining points have indices from n upwards and no terminal branch, so their lengths are kept
    // only in the join lists.
    auto set_terminal = [&](size_t node, double length) {
        if (node < n) out.terminal[node] = length;
    };
    auto add_join = [&](std::vector<std::pair<size_t, double>> joined) {
        out.joins.joined.push_back(std::move(joined));
        out.joins.names.emplace_back();
        // The old rows are widened first, then a row of the new width is added, so w stays square
        // and its new index equals the one returned.
        for (std::vector<double>& row : w) row.push_back(0.0);
        w.emplace_back(w.size() + 1, 0.0);
        return out.joins.joined.size() - 1;
    };
    // Worked example: AB = 5, AC = 7, AD = 8, BC = 8, BD = 9, CD = 9 has row sums 20, 22, 24, 26.
    // A-B and C-D tie at q = -32, and the earlier A-B is kept. The branches are 5/2 + (20 - 22)/4
    // = 2 for A and 3 for B, and the new point lies 5 from C and 6 from D.
    while (active.size() > 3) {
        size_t m = active.size();
        double m2 = static_cast<double>(m - 2);
        std::vector<double> r(m, 0.0);
        for (size_t k = 0; k < m; ++k)
            for (size_t j = 0; j < m; ++j) r[k] += w[active[k]][active[j]];
        size_t best_k = 0;
        size_t best_l = 1;
        double best = std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < m; ++k)
            for (size_t l = k + 1; l < m; ++l) {
                // k and l are positions in `active`, as r is indexed; w is indexed by the node
                // numbers stored there.
                double q = w[active[k]][active[l]] * m2 - r[k] - r[l];
                if (q < best - 1e-12) {
                    best = q;
                    best_k = k;
                    best_l = l;
                }
            }
        size_t i = active[best_k];
        size_t j = active[best_l];
        double dij = w[i][j];
        double li = dij / 2 + (r[best_k] - r[best_l]) / (2 * m2);
        // Taking the remainder makes the two branches add up to the pair's distance.
        double lj = dij - li;
        size_t u = add_join({{i, li}, {j, lj}});
        for (size_t x : active) {
            if (x == i || x == j) continue;
            w[u][x] = w[x][u] = (w[i][x] + w[j][x] - dij) / 2;
        }
        set_terminal(i, li);
        set_terminal(j, lj);
        // Only now may i and j leave: the distances to the new point were computed from their
        // rows, in a loop over `active`.
        std::erase_if(active, [&](size_t x) { return x == i || x == j; });
        active.push_back(u);
    }
    // Exactly three nodes are left, provided the caller passed at least three taxa. Their branches
    // follow directly from the three distances: in the example C, D and the new point get (9 + 5 -
    // 6)/2 = 4, then 5 and 1.
    size_t a = active[0];
    size_t b = active[1];
    size_t c = active[2];
    double la = (w[a][b] + w[a][c] - w[b][c]) / 2;
    double lb = w[a][b] - la;
    double lc = w[a][c] - la;
    out.last = add_join({{a, la}, {b, lb}, {c, lc}});
    set_terminal(a, la);
    set_terminal(b, lb);
    set_terminal(c, lc);
    return out;
}

}  // namespace

// Rebuilds the tree from D, compares it with the returned `branch` and `total_length`, and gives
// nullopt, meaning no figure, at the first mismatch or missing value.
Figure nj_tree_figure(tal::FigureContext& context) {
    std::optional<tal::Matrix> d = tal::input_matrix(context, "D");
    std::optional<std::vector<double>> branch = tal::outcome_number_list(context.answer.values, "branch");
    std::optional<double> total = tal::outcome_number(context.answer, "total_length");
    if (!d || !branch || !total) return std::nullopt;
    size_t n = d->size();
    if (n < 3 || n > max_nj_taxa) return std::nullopt;
    // neighbour_join indexes D as a square matrix, so a row of another length must be refused
    // before the call.
    for (const std::vector<double>& row : *d)
        if (row.size() != n) return std::nullopt;
    NjResult nj = neighbour_join(*d);
    FigTree tree = root_tree(nj.joins, nj.last);
    // This must precede the loop, which reads one returned branch per taxon.
    if (branch->size() != n) return std::nullopt;
    for (size_t k = 0; k < n; ++k)
        if (!close_to(nj.terminal[k], (*branch)[k], 1e-6)) return std::nullopt;
    double sum = 0;
    for (const std::optional<double>& length : tree.lengths) {
        // The root has no branch above it and therefore no length.
        if (!length) continue;
        // A negative branch, which neighbour joining can produce, cannot be drawn to scale.
        if (*length < 0) return std::nullopt;
        sum += *length;
    }
    if (!close_to(sum, *total, 1e-6)) return std::nullopt;
    // 26 pixels per gap between neighbouring taxa: 12 taxa give 286.
    double height = 26 * static_cast<double>(n - 1);
    TreeDrawing drawing = render_tree(tree, true, true, nj_branch_style(tree), 50, 46, 380, height);
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">total length = {}</text>",
                                   figs::svg_escape(figs::format_number(6, *total)));
    body += drawing.svg;
    std::string caption = fmt::format(
        "Neighbour-joining tree of {} taxa (A, B, ... the rows of D), drawn to scale from the last joining point (an "
        "unrooted tree has no root; the dot at the left is where its three last branches meet). The model returns "
        "the terminal branch lengths {} and the total length {}; the topology and the internal branches (second "
        "colour) are the neighbour-joining pairing read from D, which reproduces both.",
        n, fmt::join(number_labels(*branch, 6), ", "), figs::format_number(6, *total));
    return tal::make_model_figure(context, "tree", "Neighbour-joining tree with its branch lengths", height + 46 + 30,
                                  caption, body);
}

// Marks the branches from each listed taxon up to the root and draws the tree only if their summed
// length agrees with the returned `pd`. In ((A:1,B:2):3,C:4) with taxa A and B, the marked lengths
// are 1, 3 and 2, so the sum is 6.
Figure faith_pd_tree_figure(tal::FigureContext& context) {
    std::optional<std::string> text = tal::input_text(context, "tree");
    std::optional<std::string> taxa_text = tal::input_text(context, "taxa");
    std::optional<double> pd = tal::outcome_number(context.answer, "pd");
    if (!text || !taxa_text || !pd) return std::nullopt;
    std::optional<FigTree> tree = parse_newick(*text);
    if (!tree) return std::nullopt;
    // Too many leaves gives no figure whatever else holds; asking first keeps a huge tree cheap.
    size_t leaf_count = tree_leaves(*tree).size();
    if (leaf_count > max_pd_leaves) return std::nullopt;
    std::vector<std::string> taxa = split_taxa(*taxa_text);
    std::vector<size_t> marked;
    std::vector<bool> in_set(tree->size(), false);
    for (const std::string& taxon : taxa) {
        std::optional<size_t> leaf;
        // Only leaves are matched, so a label on an inner node does not count as a taxon. The
        // first leaf with the name wins, and a name not found means no figure.
        for (size_t node = 0; node < tree->size() && !leaf; ++node)
            if (tree->is_leaf(node) && tree->names[node] == taxon) leaf = node;
        if (!leaf) return std::nullopt;
        // The climb ends at the root, which is not marked because it has no branch above it.
        for (size_t node = *leaf; tree->parent[node]; node = *tree->parent[node]) {
            // A branch shared by several taxa, or a taxon listed twice, is counted only once.
            if (in_set[node]) continue;
            in_set[node] = true;
            marked.push_back(node);
        }
    }
    double sum = 0;
    // A branch without a written length adds nothing.
    for (size_t node : marked) sum += tree->lengths[node].value_or(0.0);
    if (!close_to(sum, *pd, 1e-9)) return std::nullopt;
    double height = 22 * static_cast<double>(leaf_count);
    TreeDrawing drawing = render_tree(*tree, true, true, faith_branch_style(marked), 40, 44, 380, height);
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">PD of {} = {}</text>",
                                   figs::svg_escape(figs::truncate_text(fmt::format("{}", fmt::join(taxa, " ")), 20)),
                                   figs::svg_escape(figs::format_number(6, *pd)));
    body += drawing.svg;
    std::string caption = fmt::format(
        "The tree {} drawn to scale (branch lengths written on the branches). The branches joining the taxa {} to the "
        "root are drawn thick: their summed length is Faith's phylogenetic diversity, which the model returns as pd "
        "= {}.",
        *text, fmt::join(taxa, ", "), figs::format_number(6, *pd));
    return tal::make_model_figure(context, "tree", "Faith's phylogenetic diversity on a tree", height + 44 + 30,
                                  caption, body);
}

}  // namespace bio
