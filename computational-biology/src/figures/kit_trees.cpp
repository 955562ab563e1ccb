// The figure-side tree record: Newick text read by the procedures' reader, walks, depths, hanging a
// join tree and the non-trivial splits.
#include "figures/kit_trees.hpp"

#include <algorithm>
#include <set>

#include "framework/values.hpp"
#include "procedures/newick.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

// The arrays stay parallel: every node takes one slot in each. The parent must already be in the
// tree, so a parent's number is lower than its child's, and the first node added becomes 0, where
// the whole-tree walks start.
size_t add_node(FigTree& tree, std::optional<size_t> parent) {
    size_t node = tree.size();
    tree.names.emplace_back();
    tree.lengths.emplace_back();
    tree.children.emplace_back();
    tree.parent.push_back(parent);
    if (parent) tree.children[*parent].push_back(node);
    return node;
}

std::optional<FigTree> parse_newick(std::string_view text) {
    tal::PyResult<NewickTree> read = read_newick(str_value(text));
    if (!read) return std::nullopt;
    // Nodes are numbered as the text meets them, a node before its descendants; each node's
    // children are moved out as it is numbered, so that the read tree is released level by level.
    FigTree tree;
    std::vector<std::pair<NewickNode, std::optional<size_t>>> stack;
    stack.emplace_back(std::move(read->root), std::nullopt);
    while (!stack.empty()) {
        // The entry is moved out before the pop destroys it; its children then go on the stack
        // with this node's new number as their parent.
        auto [node, parent] = std::move(stack.back());
        stack.pop_back();
        size_t added = add_node(tree, parent);
        tree.names[added] = std::move(node.name);
        tree.lengths[added] = node.length;
        // Pushed last to first, so the first child is popped first: (A,B)C numbers C 0, A 1 and B
        // 2.
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            stack.emplace_back(std::move(*it), added);
    }
    // A lone name or a chain ending in one leaf gives nothing, just as unreadable text does.
    if (tree_leaves(tree).size() < 2) return std::nullopt;
    return tree;
}

std::vector<size_t> preorder_nodes(const FigTree& tree) {
    std::vector<size_t> out;
    walk_preorder(tree, 0, [&](size_t node) { out.push_back(node); });
    return out;
}

std::vector<size_t> subtree_leaves(const FigTree& tree, size_t node) {
    std::vector<size_t> out;
    walk_preorder(tree, node, [&](size_t n) {
        if (tree.is_leaf(n)) out.push_back(n);
    });
    return out;
}

std::vector<size_t> tree_leaves(const FigTree& tree) { return subtree_leaves(tree, 0); }

// A node's depth is final before its children are pushed, so each child adds just its own length.
// The root stays at 0 even if it carries a length. With missing_counts_one, a length of 2 followed
// by a missing one gives depths 0, 2, 3.
std::vector<double> node_depths(const FigTree& tree, bool missing_counts_one) {
    std::vector<double> depth(tree.size(), 0.0);
    std::vector<size_t> stack{0};
    while (!stack.empty()) {
        size_t node = stack.back();
        stack.pop_back();
        for (size_t child : tree.children[node]) {
            const std::optional<double>& length = tree.lengths[child];
            depth[child] = depth[node] + (length ? *length : missing_counts_one ? 1.0 : 0.0);
            stack.push_back(child);
        }
    }
    return depth;
}

FigTree root_tree(const JoinTree& joins, size_t start) {
    FigTree tree;
    size_t root = add_node(tree, std::nullopt);
    tree.names[root] = joins.names[start];
    // Join lists lead away from the start; the guard only keeps a faulty list from looping.
    std::vector<bool> reached(joins.joined.size(), false);
    reached[start] = true;
    // Pairs a place in the join list with its number in the new tree; the two numberings differ,
    // as the start becomes node 0.
    std::vector<std::pair<size_t, size_t>> stack{{start, root}};
    while (!stack.empty()) {
        auto [join, node] = stack.back();
        stack.pop_back();
        for (const auto& [next, length] : joins.joined[join]) {
            if (reached[next]) continue;
            // Marked when added, not when popped, so a neighbour listed twice still becomes one
            // child.
            reached[next] = true;
            size_t child = add_node(tree, node);
            tree.names[child] = joins.names[next];
            tree.lengths[child] = length;
            stack.emplace_back(next, child);
        }
    }
    return tree;
}

// Code point 65 is A, so n = 3 gives A, B, C and Z is reached at n = 26.
std::vector<std::string> letter_names(size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back(tal::text::encode_utf8(static_cast<char32_t>(65 + i)));
    return out;
}

// Commas and white space both separate, and runs of them yield no empty names: "A, B,,C" gives A,
// B, C.
std::vector<std::string> split_taxa(std::string_view text) {
    std::vector<std::string> out;
    std::string piece;
    auto flush = [&] {
        if (!piece.empty()) out.push_back(std::move(piece));
        // A moved-from string has no specified content, so it is emptied before the next piece.
        piece.clear();
    };
    for (size_t i = 0; i < text.size();) {
        tal::text::Decoded d = tal::text::decode_at(text, i);
        // At least one byte is consumed per turn, or a decoded length of 0 would loop forever.
        size_t length = std::max<size_t>(d.length, 1);
        if (d.code_point == U',' || tal::text::is_white_space(d.code_point)) flush();
        else piece.append(text.substr(i, length));
        i += length;
    }
    // The last name has no separator after it.
    flush();
    return out;
}

// Each split is keyed by its sorted side without the first name in sort order, so both edges at a
// two-way root give one key. In ((A,B),(C,D)) the A,B node is turned into C,D and recorded; the
// C,D node then repeats that key and is dropped.
std::vector<TaxonSplit> tree_splits(const FigTree& tree) {
    std::vector<TaxonSplit> out;
    std::vector<std::string> all;
    for (size_t leaf : tree_leaves(tree)) all.push_back(tree.names[leaf]);
    std::sort(all.begin(), all.end());
    if (all.empty()) return out;
    // Leaf counts below each node, children before parents, so that nodes whose side is too small
    // (or too large) are skipped without listing their leaves: a long single-child chain stays linear.
    std::vector<size_t> below(tree.size(), 0);
    std::vector<size_t> order = preorder_nodes(tree);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        size_t node = *it;
        if (tree.is_leaf(node)) below[node] = 1;
        if (tree.parent[node]) below[*tree.parent[node]] += below[node];
    }
    std::set<std::vector<std::string>> seen;
    for (size_t node = 1; node < tree.size(); ++node) {
        // Both sides need at least two leaves. Adding 2 on the right avoids an unsigned
        // subtraction that could wrap; with four leaves only a count of 2 passes.
        if (tree.is_leaf(node) || below[node] < 2 || all.size() < below[node] + 2) continue;
        std::vector<std::string> side;
        for (size_t leaf : subtree_leaves(tree, node)) side.push_back(tree.names[leaf]);
        std::sort(side.begin(), side.end());
        if (std::binary_search(side.begin(), side.end(), all.front())) {
            std::vector<std::string> other;
            // Filtering the sorted list keeps the other side sorted, as the key requires.
            for (const std::string& name : all)
                if (!std::binary_search(side.begin(), side.end(), name)) other.push_back(name);
            side = std::move(other);
        }
        // The set keeps its own copy, so the side can still be moved into the result.
        if (!seen.insert(side).second) continue;
        out.push_back({std::move(side), node});
    }
    return out;
}

}  // namespace bio
