// The neighbour-joining tree and Faith's phylogenetic diversity on a tree. Each rebuilds its tree
// from the inputs (the joins from the procedure's own neighbour joining) and draws it only when it
// reproduces the returned values, so a figure never contradicts the answer it illustrates.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/genetics_tree_figures.hpp"
#include "figures/kit_trees.hpp"
#include "procedures/phylogenetics.hpp"
#include "tal/figures/records.hpp"

namespace bio {

namespace {

// Both limits bound the drawing, whose height grows with the number of tips: 12 taxa give 26 * 11
// = 286 units of tree, 16 leaves give 22 * 16 = 352. Above them the functions return no figure.
constexpr size_t max_nj_taxa = 12;
constexpr size_t max_pd_leaves = 16;

// The tolerance is relative for large expected values and absolute below 1, so an expected value
// near zero does not demand an exact match. With relative = 1e-6, an expected 250 allows 2.5e-4
// and an expected 0.02 allows 1e-6. A NaN on either side compares false, which drops the figure.
bool close_to(double value, double expected, double relative) {
    return std::fabs(value - expected) <= std::max(std::fabs(expected), 1.0) * relative;
}

// The joins hung as a tree whose last node is where the three last clusters meet.
JoinTree nj_join_tree(size_t n, const NeighbourJoining& nj) {
    JoinTree joins;
    joins.names = letter_names(n);
    // The n leaves take indexes 0 to n - 1 with empty child lists, so each join appended below
    // gets the next index. With n = 5, two joins become nodes 5 and 6 and the meeting point node
    // 7. The joins must stay in order, since a later one refers to an earlier cluster by its
    // index, and names must grow in step with joined.
    joins.joined.resize(n);
    for (const NjJoin& join : nj.joins) {
        joins.joined.push_back({{join.a, join.length_a}, {join.b, join.length_b}});
        joins.names.emplace_back();
    }
    std::vector<std::pair<size_t, double>> meeting;
    for (size_t k = 0; k < 3; ++k) meeting.emplace_back(nj.last_three[k], nj.meeting[k]);
    joins.joined.push_back(std::move(meeting));
    joins.names.emplace_back();
    return joins;
}

}  // namespace

Figure nj_tree_figure(tal::FigureContext& context) {
    std::optional<tal::Matrix> d = tal::input_matrix(context, "D");
    std::optional<std::vector<double>> branch = tal::outcome_number_list(context.answer.values, "branch");
    std::optional<double> total = tal::outcome_number(context.answer, "total_length");
    if (!d || !branch || !total) return std::nullopt;
    size_t n = d->size();
    if (n < 3 || n > max_nj_taxa) return std::nullopt;
    // The matrix must be square before neighbour joining reads it; n was taken from the number of
    // rows alone.
    for (const std::vector<double>& row : *d)
        if (row.size() != n) return std::nullopt;
    tal::PyResult<NeighbourJoining> nj = neighbour_joining(
        *d, NjRules{.margin = 1e-12, .plain_sums = true, .meet_at_three = true});
    if (!nj) return std::nullopt;
    JoinTree joins = nj_join_tree(n, *nj);
    // The meeting node was appended last, so the last index is the root for drawing.
    FigTree tree = root_tree(joins, joins.joined.size() - 1);
    // This check has to come before the loop, which indexes branch up to n - 1.
    if (branch->size() != n) return std::nullopt;
    for (size_t k = 0; k < n; ++k)
        if (!close_to(nj->terminal[k], (*branch)[k], 1e-6)) return std::nullopt;
    double sum = 0;
    // Neighbour joining can yield negative branch lengths, which cannot be drawn to scale, so one
    // of them cancels the figure. Nodes without a length are skipped. The sum takes in the
    // internal branches too, which the terminal comparison above does not cover.
    for (const std::optional<double>& length : tree.lengths) {
        if (!length) continue;
        if (*length < 0) return std::nullopt;
        sum += *length;
    }
    if (!close_to(sum, *total, 1e-6)) return std::nullopt;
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
    // A node stands here for the branch above it. The list feeds the sum and the drawing style,
    // while in_set keeps a branch shared by several taxa from being counted twice.
    std::vector<size_t> marked;
    std::vector<bool> in_set(tree->size(), false);
    for (const std::string& taxon : taxa) {
        std::optional<size_t> leaf;
        // The scan stops at the first leaf with this name; a taxon that matches no leaf gives no
        // figure.
        for (size_t node = 0; node < tree->size() && !leaf; ++node)
            if (tree->is_leaf(node) && tree->names[node] == taxon) leaf = node;
        if (!leaf) return std::nullopt;
        // The walk ends at the node without a parent, so the root itself is never marked. For
        // ((A:1,B:2):3,C:4) with taxa A and B, A marks 1 and 3, B adds only 2, and the sum is 6. A
        // repeated taxon adds nothing.
        for (size_t node = *leaf; tree->parent[node]; node = *tree->parent[node]) {
            if (in_set[node]) continue;
            in_set[node] = true;
            marked.push_back(node);
        }
    }
    double sum = 0;
    // A branch written without a length counts as zero.
    for (size_t node : marked) sum += tree->lengths[node].value_or(0.0);
    if (!close_to(sum, *pd, 1e-9)) return std::nullopt;
    double height = 22 * static_cast<double>(leaf_count);
    TreeDrawing drawing = render_tree(*tree, true, true, faith_branch_style(marked), 40, 44, 380, height);
    // The taxa are shortened before escaping, so the cut cannot fall inside an escaped character.
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">PD of {} = {}</text>",
                                   figs::svg_escape(tal::shorten_text(fmt::format("{}", fmt::join(taxa, " ")), 20)),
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
