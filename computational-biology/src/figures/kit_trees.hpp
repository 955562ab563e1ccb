#pragma once
// kit_trees: the small tree record of the tree figures, read from Newick text (by the
// procedures' reader) or hung from a list of joins, and its drawing to scale in a box. A text the
// reader refuses simply means no figure, never a message.
//
// Every walk uses an explicit stack: a text nested ten thousand levels deep reads, splits and
// draws on any thread.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bio {

// Four parallel lists, one entry per node; node 0 is the root. Built once, then only read.
struct FigTree {
    std::vector<std::string> names;              // empty: the node has no name
    std::vector<std::optional<double>> lengths;  // of the branch from the parent
    std::vector<std::vector<size_t>> children;   // in the order they were added
    std::vector<std::optional<size_t>> parent;   // absent only for the root

    size_t size() const { return names.size(); }
    bool is_leaf(size_t node) const { return children[node].empty(); }
};

// A tree given by joins: taxa first, with empty joined lists, then one node per join.
struct JoinTree {
    std::vector<std::vector<std::pair<size_t, double>>> joined;  // (node, branch length) per node
    std::vector<std::string> names;
};

// One non-trivial split: the sorted names of the side without the alphabetically first leaf, and
// the first node (by number) whose subtree gives it.
struct TaxonSplit {
    std::vector<std::string> side;
    size_t node = 0;
};

size_t add_node(FigTree& tree, std::optional<size_t> parent);
// The tree the procedures' reader (read_newick) makes of the text; nothing for a text it refuses or
// for fewer than two leaves.
std::optional<FigTree> parse_newick(std::string_view text);

// The start node, then each child's subtree in children order: a node before its descendants.
template <typename Visit>
void walk_preorder(const FigTree& tree, size_t start, Visit&& visit) {
    std::vector<size_t> stack{start};
    while (!stack.empty()) {
        size_t node = stack.back();
        stack.pop_back();
        visit(node);
        const std::vector<size_t>& kids = tree.children[node];
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

std::vector<size_t> preorder_nodes(const FigTree& tree);
std::vector<size_t> tree_leaves(const FigTree& tree);
std::vector<size_t> subtree_leaves(const FigTree& tree, size_t node);
// Distance from the root per node; a branch without length counts 1 when asked, else 0.
std::vector<double> node_depths(const FigTree& tree, bool missing_counts_one);
FigTree root_tree(const JoinTree& joins, size_t start);
std::vector<std::string> letter_names(size_t n);
// Cut at Unicode white space and commas, empty pieces dropped.
std::vector<std::string> split_taxa(std::string_view text);
std::vector<TaxonSplit> tree_splits(const FigTree& tree);

// ---- Drawing ----

struct NodePosition {
    size_t node = 0;
    double x = 0;
    double y = 0;
};

struct TreeDrawing {
    std::string svg;
    std::vector<NodePosition> positions;  // pre-order
};

// The word for a node's branch: "thick", "second", anything else plain.
using BranchStyle = std::function<std::string(size_t node)>;

BranchStyle no_node_note();
BranchStyle nj_branch_style(const FigTree& tree);
BranchStyle faith_branch_style(std::vector<size_t> marked);
BranchStyle rf_branch_style(const FigTree& tree, std::vector<size_t> marked);

// The root at x = left, the deepest node at left + width; the first leaf at top, the last at
// top + height. to_scale: a branch without length adds 0 (else 1).
TreeDrawing render_tree(const FigTree& tree, bool to_scale, bool show_lengths, const BranchStyle& style, double left,
                        double top, double width, double height);
std::vector<NodePosition> leaf_positions(const std::vector<NodePosition>& positions, const FigTree& tree);

// ---- Small parts of the tree figures ----

std::vector<std::string> number_labels(const std::vector<double>& values, unsigned digits);

struct StatesRecord {
    std::string name;
    std::vector<char32_t> states;
};
const StatesRecord* leaf_state_record(const std::vector<StatesRecord>& records, const FigTree& tree, size_t node);
std::string pair_axis_label();

}  // namespace bio
