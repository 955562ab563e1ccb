// The figure-side tree record: reading Newick text, walks, depths, hanging a join tree and the
// non-trivial splits. The procedures keep their own reader; this one only rebuilds, for a drawing,
// a tree that they already accepted.
#include "figures/figs_bio_trees.hpp"

#include <algorithm>
#include <set>

#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

constexpr std::string_view delimiters = "(),:;";

// The run of characters from `at` up to the next delimiter or the end.
std::string_view piece_at(std::string_view text, size_t at) {
    // When `at` is the end of the text nothing is found and the piece is empty, so callers may
    // pass the position just after a final delimiter.
    size_t end = text.find_first_of(delimiters, at);
    return text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
}

// Every white-space character removed; other bytes (even broken UTF-8) kept as they are.
std::string without_white_space(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        tal::text::Decoded d = tal::text::decode_at(text, i);
        // A step of at least one byte keeps the loop moving even if the decoder reports a length
        // of zero.
        size_t length = std::max<size_t>(d.length, 1);
        if (!tal::text::is_white_space(d.code_point)) out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

// A node is an index shared by the parallel vectors, so all four must grow together. The first
// node added, without a parent, is the root at index 0, where the walks start. Children keep the
// order in which they were added.
size_t add_node(FigTree& tree, std::optional<size_t> parent) {
    size_t node = tree.size();
    tree.names.emplace_back();
    tree.lengths.emplace_back();
    tree.children.emplace_back();
    tree.parent.push_back(parent);
    if (parent) tree.children[*parent].push_back(node);
    return node;
}

// Reads the text in one pass, with `current` as the node being described. For "(A:1,B:2)C;" the
// root is node 0, "(" opens node 1 (A, length 1), "," opens its sibling node 2 (B, length 2), and
// ")" returns to node 0, which takes the name C. Text that cannot be read this way gives nullopt.
std::optional<FigTree> parse_newick(std::string_view text) {
    std::string_view trimmed = tal::text::trim(text);
    while (!trimmed.empty() && trimmed.back() == ';') trimmed.remove_suffix(1);
    // White space inside names goes too, so "A 1" is read as "A1".
    std::string s = without_white_space(trimmed);
    FigTree tree;
    size_t current = add_node(tree, std::nullopt);
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '(') {
            current = add_node(tree, current);
            ++i;
        } else if (c == ')') {
            // At the root there is nothing left to close, so this is a surplus ")".
            if (!tree.parent[current]) return std::nullopt;
            // Stepping up first makes the label after ")", and any ":" length after that, belong
            // to the node just closed and not to its last child.
            current = *tree.parent[current];
            std::string_view label = piece_at(s, i + 1);
            if (!label.empty()) tree.names[current] = std::string(label);
            i += 1 + label.size();
        } else if (c == ',') {
            // A comma adds a sibling, which needs a parent; one outside all parentheses is
            // refused.
            if (!tree.parent[current]) return std::nullopt;
            current = add_node(tree, *tree.parent[current]);
            ++i;
        } else if (c == ':') {
            std::string_view number = piece_at(s, i + 1);
            std::optional<double> length = tal::parse_float_text(number);
            if (number.empty() || !length) return std::nullopt;
            tree.lengths[current] = *length;
            i += 1 + number.size();
        } else {
            std::string_view name = piece_at(s, i);
            if (name.empty()) return std::nullopt;  // a ";" inside the text
            tree.names[current] = std::string(name);
            i += name.size();
        }
    }
    std::vector<size_t> leaves = tree_leaves(tree);
    if (leaves.size() < 2) return std::nullopt;
    // An empty place, as in "(A,,B)", has made a leaf without a name. Such a leaf could not be
    // labelled or matched to a taxon, so the tree is refused.
    for (size_t leaf : leaves)
        if (tree.names[leaf].empty()) return std::nullopt;
    return tree;
}

// Parents come before their children; tree_splits relies on this when it reads the list backwards.
std::vector<size_t> preorder_nodes(const FigTree& tree) {
    std::vector<size_t> out;
    walk_preorder(tree, 0, [&](size_t node) { out.push_back(node); });
    return out;
}

// A leaf passed as `node` yields just itself.
std::vector<size_t> subtree_leaves(const FigTree& tree, size_t node) {
    std::vector<size_t> out;
    walk_preorder(tree, node, [&](size_t n) {
        if (tree.is_leaf(n)) out.push_back(n);
    });
    return out;
}

std::vector<size_t> tree_leaves(const FigTree& tree) { return subtree_leaves(tree, 0); }

// Sums the branch lengths from the root down to each node. A child is pushed only after its depth
// is set, so a node's own depth is final when it is popped. The explicit stack keeps deep trees
// off the call stack.
std::vector<double> node_depths(const FigTree& tree, bool missing_counts_one) {
    std::vector<double> depth(tree.size(), 0.0);
    std::vector<size_t> stack{0};
    while (!stack.empty()) {
        size_t node = stack.back();
        stack.pop_back();
        for (size_t child : tree.children[node]) {
            const std::optional<double>& length = tree.lengths[child];
            // A given length counts even when it is zero; the flag only decides whether a missing
            // one adds 1 or 0.
            depth[child] = depth[node] + (length ? *length : missing_counts_one ? 1.0 : 0.0);
            stack.push_back(child);
        }
    }
    return depth;
}

// Turns the join lists into a tree whose root is `start`, copying names and branch lengths. Join
// indices and tree node numbers differ, so the stack carries both as a pair.
FigTree root_tree(const JoinTree& joins, size_t start) {
    FigTree tree;
    size_t root = add_node(tree, std::nullopt);
    tree.names[root] = joins.names[start];
    // Join lists lead away from the start; the guard only keeps a faulty list from looping.
    std::vector<bool> reached(joins.joined.size(), false);
    reached[start] = true;
    std::vector<std::pair<size_t, size_t>> stack{{start, root}};
    while (!stack.empty()) {
        auto [join, node] = stack.back();
        stack.pop_back();
        for (const auto& [next, length] : joins.joined[join]) {
            if (reached[next]) continue;
            reached[next] = true;
            size_t child = add_node(tree, node);
            tree.names[child] = joins.names[next];
            tree.lengths[child] = length;
            stack.emplace_back(next, child);
        }
    }
    return tree;
}

// Counts up from code point 65, so n = 3 gives A, B and C.
std::vector<std::string> letter_names(size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back(tal::text::encode_utf8(static_cast<char32_t>(65 + i)));
    return out;
}

std::vector<std::string> split_taxa(std::string_view text) {
    std::vector<std::string> out;
    std::string piece;
    // A moved-from string has an unspecified value, so clear() is needed before the next piece.
    // Skipping empty pieces makes "A, B,,C" give just A, B and C.
    auto flush = [&] {
        if (!piece.empty()) out.push_back(std::move(piece));
        piece.clear();
    };
    for (size_t i = 0; i < text.size();) {
        tal::text::Decoded d = tal::text::decode_at(text, i);
        size_t length = std::max<size_t>(d.length, 1);
        if (d.code_point == U',' || tal::text::is_white_space(d.code_point))
            flush();
        else
            piece.append(text.substr(i, length));
        i += length;
    }
    // The last piece has no separator after it and would be lost without this call.
    flush();
    return out;
}

// Cutting the branch above an inner node parts the leaves in two. Each split is stored as the
// sorted side without the alphabetically first name, so both ways of seeing one cut compare equal.
// In ((A,B),(C,D)) both children of the root give {C, D}, and only the first is kept.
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
        // Both sides need at least two leaves. With 5 leaves, nodes above 2 or 3 pass and one
        // above 4 is skipped. Adding 2 on the right avoids an unsigned subtraction that could
        // wrap.
        if (tree.is_leaf(node) || below[node] < 2 || all.size() < below[node] + 2) continue;
        std::vector<std::string> side;
        for (size_t leaf : subtree_leaves(tree, node)) side.push_back(tree.names[leaf]);
        std::sort(side.begin(), side.end());
        // The binary searches need `side` sorted; `other` is sorted already because it is filtered
        // from the sorted `all`.
        if (std::binary_search(side.begin(), side.end(), all.front())) {
            std::vector<std::string> other;
            for (const std::string& name : all)
                if (!std::binary_search(side.begin(), side.end(), name)) other.push_back(name);
            side = std::move(other);
        }
        // The set keeps its own copy, so `side` can still be moved into the result.
        if (!seen.insert(side).second) continue;
        out.push_back({std::move(side), node});
    }
    return out;
}

}  // namespace bio
