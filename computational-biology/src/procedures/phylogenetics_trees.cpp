// The tree count and the procedures over Newick trees: Robinson-Foulds distance, Faith's
// phylogenetic diversity and Fitch parsimony.
#include <fmt/format.h>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/values.hpp"
#include "procedures/newick.hpp"
#include "procedures/phylogenetics.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/num.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/str_methods.hpp"
#include "tal/text.hpp"

namespace bio {

namespace msg {
// Computes one result dictionary per call, either from a closed product or by recursion over a
// parsed Newick tree. The tree procedures parse first, then check names and shape, and only then
// compute, because the later steps index by leaf name and position without checking again.
// Robinson-Foulds turns each tree into a set of bit-set splits over one shared leaf numbering;
// Faith's diversity sums exact fractions bottom-up; Fitch flattens the tree into post-order and
// fills a cost table per site. Views and pointers to names run through these steps, so the strings
// that own them must stay put until the result is made.
constexpr std::string_view rooted_choice = "rooted must be rooted or unrooted";
// The placeholder takes the lower bound, 2 or 3, while the upper bound is spelled out here and
// must agree with the check in compute_bio_tree_count.
constexpr std::string_view taxa_range = "n must be a whole number of taxa from {} to 100";
constexpr std::string_view trees_differ_taxa = "both trees must have the same taxa";
constexpr std::string_view taxa_too_few = "at least 4 taxa are needed";
constexpr std::string_view trees_unresolved = "both trees are unresolved stars";
constexpr std::string_view branch_without_length = "every branch needs a length";
constexpr std::string_view observed_taxa_shape = "give the observed taxa as distinct names separated by spaces";
constexpr std::string_view not_a_leaf = "{} is not a leaf of the tree";
constexpr std::string_view states_not_text = "states must be written as name:SEQUENCE pairs";
constexpr std::string_view state_unreadable = "cannot read '{}': write name:SEQUENCE";
constexpr std::string_view state_twice = "{} is given twice";
constexpr std::string_view states_leaves_differ = "give one sequence for every leaf of the tree, and no others";
constexpr std::string_view states_unaligned = "all sequences must have the same length (aligned)";
}  // namespace msg

using tal::py::Kind;
using tal::py::ValueVector;

namespace py = tal::py;

namespace {

ValueResult single_entry(std::string_view key, PyValue value) {
    return py::make_dict({{str_value(key), std::move(value)}});
}

// The names of a text split at runs of white space; nothing for a value that is not a text.
tal::PyResult<std::vector<std::string>> split_names(const PyValue& text) {
    std::vector<std::string> names;
    // The empty list lets a caller treat a value of the wrong kind like a text without names;
    // Fitch parsimony tests the kind beforehand to give its own message.
    if (!text.is(Kind::Str)) return names;
    PyValue pieces = TRY(py::str_method(text.as<py::PyStr>().text, "split", {}));
    for (const PyValue& piece : list_items(pieces)) names.push_back(piece.as<py::PyStr>().text);
    return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tree counts: (2n - 3)!! rooted and (2n - 5)!! unrooted trees, exact at any size.

ValueResult compute_bio_tree_count(PyValue n, PyValue rooted) {
    bool is_rooted = py::values_equal(rooted, str_value("rooted"));
    if (!is_rooted && !py::values_equal(rooted, str_value("unrooted"))) return fail(msg::rooted_choice);
    const int64_t lowest = is_rooted ? 2 : 3;
    // The kind test gates both comparisons, so a value that is not a number gets the range message
    // instead of an error from comparing.
    bool ok = n.is_int_like() || n.is(Kind::Bool);
    if (ok) ok = TRY(py::less_equal(int_value(lowest), n));
    if (ok) ok = TRY(py::less_equal(n, int_value(100)));
    if (!ok) return fail(fmt::format(msg::taxa_range, std::to_string(lowest)));
    PyValue twice = TRY(py::mul_values(int_value(2), n));
    // The product starts at its largest factor and steps down by 2. For n = 5 the rooted k is 7,
    // giving 7 * 5 * 3 = 105, and the unrooted k is 5, giving 15. At the lowest n allowed k is 1,
    // the loop multiplies nothing and the count stays 1.
    PyValue k = TRY(py::sub_values(twice, int_value(is_rooted ? 3 : 5)));
    PyValue count = int_value(1);
    for (;;) {
        bool more = TRY(py::less_than(int_value(1), k));
        if (!more) break;
        // The product is kept as a PyValue because it outgrows 64 bits well before n reaches 100.
        count = TRY(py::mul_values(count, k));
        k = TRY(py::sub_values(k, int_value(2)));
    }
    return single_entry("count", std::move(count));
}

// ---------------------------------------------------------------------------------------------
// Robinson-Foulds distance. A split is stored as the side without the anchor (the smallest leaf
// name), as a bit set over the first tree's leaf order, so equal bipartitions are equal keys and
// the split sets of trees of thousands of leaves compare by hashing.

namespace {

using Bits = std::vector<uint64_t>;

struct BitsHash {
    size_t operator()(const Bits& bits) const {
        uint64_t h = 1469598103934665603ULL;
        // The shift feeds high bits back into the low ones. A collision costs only time, since the
        // set still compares the whole vectors.
        for (uint64_t word : bits) h = (h ^ word) * 1099511628211ULL + (h >> 29);
        return static_cast<size_t>(h);
    }
};

using SplitSet = std::unordered_set<Bits, BitsHash>;

size_t count_bits(const Bits& bits) {
    size_t n = 0;
    for (uint64_t word : bits) n += static_cast<size_t>(std::popcount(word));
    return n;
}

// Serves one tree: call leaves_below on the root, then take_splits once. Two collectors give
// comparable splits only when they share the same index, taxa count and anchor.
class SplitCollector {
public:
    SplitCollector(const std::unordered_map<std::string_view, size_t>& index, size_t taxa, size_t anchor)
        : m_index(index), m_taxa(taxa), m_anchor(anchor), m_words((taxa + 63) / 64) {}

    // The leaves under the node; records the node's split when it is non-trivial.
    Bits leaves_below(const NewickNode& node) {
        Bits below(m_words, 0);
        if (node.children.empty()) {
            // The lookup throws for an unknown name, so the caller must have checked that both
            // trees have the same taxa.
            size_t i = m_index.at(node.name);
            below[i / 64] |= uint64_t{1} << (i % 64);
            return below;
        }
        for (const NewickNode& child : node.children) {
            Bits part = leaves_below(child);
            for (size_t w = 0; w < m_words; ++w) below[w] |= part[w];
        }
        Bits side = below;
        // Both sides of a bipartition must give one key, so a side holding the anchor is
        // complemented. With five leaves and the anchor at bit 0, a node over bits 0 and 1 is
        // stored as bits 2, 3 and 4, the same key as a node over those three leaves in the other
        // tree.
        if (below[m_anchor / 64] & (uint64_t{1} << (m_anchor % 64))) {
            for (size_t w = 0; w < m_words; ++w) side[w] = ~side[w];
            // Complementing also sets the unused high bits of the last word, which would spoil
            // both the count and the equality. When the taxa fill the word exactly the mask would
            // come out as zero and wipe it, hence the condition.
            if (m_taxa % 64 != 0) side.back() &= (uint64_t{1} << (m_taxa % 64)) - 1;
        }
        size_t size = count_bits(side);
        // Splits that cut off a single leaf say nothing about shape and are left out, as is the
        // root, whose side is empty after complementing. Two children of a binary root describe
        // the same bipartition, and the set keeps it once.
        if (2 <= size && size + 2 <= m_taxa) m_splits.insert(std::move(side));
        // The parent needs the true leaf set, not the complemented side.
        return below;
    }

    SplitSet take_splits() { return std::move(m_splits); }

private:
    // Held by reference, so the map must outlive the collector.
    const std::unordered_map<std::string_view, size_t>& m_index;
    size_t m_taxa;
    size_t m_anchor;
    size_t m_words;
    SplitSet m_splits;
};

SplitSet tree_splits(const NewickTree& tree, const std::unordered_map<std::string_view, size_t>& index, size_t anchor) {
    SplitCollector collector(index, tree.leaves.size(), anchor);
    collector.leaves_below(tree.root);
    return collector.take_splits();
}

// One direction only; the caller adds both directions to get the symmetric difference.
size_t count_missing(const SplitSet& from, const SplitSet& in) {
    size_t n = 0;
    for (const Bits& split : from) n += in.contains(split) ? 0 : 1;
    return n;
}

}  // namespace

ValueResult compute_bio_robinson_foulds(PyValue tree1, PyValue tree2, PyValue /*option*/) {
    NewickTree first = TRY(read_newick(tree1));
    NewickTree second = TRY(read_newick(tree2));
    std::unordered_map<std::string_view, size_t> index;
    // The keys are views into first.leaves, which must not change while the index is in use.
    for (size_t i = 0; i < first.leaves.size(); ++i) index.emplace(first.leaves[i], i);
    bool same_taxa = first.leaves.size() == second.leaves.size();
    // With equal leaf counts and distinct names in each tree, finding each second name in the
    // index is enough to prove the sets equal.
    for (size_t i = 0; same_taxa && i < second.leaves.size(); ++i) same_taxa = index.contains(second.leaves[i]);
    if (!same_taxa) return fail(msg::trees_differ_taxa);
    if (first.leaves.size() < 4) return fail(msg::taxa_too_few);
    auto smallest = std::min_element(first.leaves.begin(), first.leaves.end());
    size_t anchor = static_cast<size_t>(smallest - first.leaves.begin());
    // Both trees are read with the first tree's positions and anchor; numbering the second by its
    // own leaf order would make equal splits look different.
    SplitSet s1 = tree_splits(first, index, anchor);
    SplitSet s2 = tree_splits(second, index, anchor);
    // This also keeps the divisor below from being zero. If just one tree is a star, the distance
    // is the other's split count and the normalized value is 1.
    if (s1.empty() && s2.empty()) return fail(msg::trees_unresolved);
    int64_t rf = static_cast<int64_t>(count_missing(s1, s2) + count_missing(s2, s1));
    // Two trees with two splits each and one in common give rf = 1 + 1 = 2 and a normalized value
    // of 2 / 4 = 0.5.
    PyValue normalized = TRY(py::truediv_values(int_value(rf), int_value(static_cast<int64_t>(s1.size() + s2.size()))));
    return py::make_dict({{str_value("rf"), int_value(rf)}, {str_value("rf_normalized"), normalized}});
}

// ---------------------------------------------------------------------------------------------
// Faith's phylogenetic diversity: every branch on a path from an observed taxon to the root, once,
// each length read as the exact decimal it prints as, so the sum does not depend on its order.

namespace {

class BranchSum {
public:
    explicit BranchSum(const std::unordered_set<std::string_view>& observed) : m_observed(observed) {}

    // Whether the node leads to an observed taxon; adds the branches above such nodes, post-order.
    tal::PyResult<bool> observed_branch_length(const NewickNode& node, bool is_root) {
        bool has = false;
        if (node.children.empty()) has = m_observed.contains(node.name);
        for (const NewickNode& child : node.children) {
            // The recursion runs before the or, on its own line, so that a child is visited even
            // when an earlier one already led to an observed taxon. Short-circuiting would drop
            // its branches from the sum.
            bool below = TRY(observed_branch_length(child, false));
            has = has || below;
        }
        // The root has no branch above it within the tree, so a length written there is ignored. A
        // missing length is an error only on a branch that counts; parts of the tree without
        // observed taxa may lack lengths.
        if (has && !is_root) {
            if (!node.length.has_value())
                return tal::PyError{tal::ErrorKind::Value, std::string(msg::branch_without_length)};
            // Going through the printed text makes 0.1 the fraction 1/10 and not its binary
            // neighbour, so 0.1 and 0.2 add up to exactly 3/10.
            const PyValue text[] = {str_value(tal::format_float_repr(*node.length))};
            PyValue exact = TRY(py::builtin_fraction(text));
            m_total = TRY(py::add_values(m_total, exact));
        }
        return has;
    }

    const PyValue& total() const { return m_total; }

private:
    const std::unordered_set<std::string_view>& m_observed;
    PyValue m_total = py::make_fraction(py::rational_from_ints(0, 1));
};

}  // namespace

ValueResult compute_bio_faith_pd(PyValue tree, PyValue taxa, PyValue /*option*/) {
    NewickTree read = TRY(read_newick(tree));
    std::vector<std::string> names = TRY(split_names(taxa));
    std::unordered_set<std::string_view> observed(names.begin(), names.end());
    // A repeated name makes the set smaller than the list, so duplicates, an empty text and a
    // value that is not a text share this message.
    if (names.empty() || observed.size() != names.size()) return fail(msg::observed_taxa_shape);
    std::unordered_set<std::string_view> leaves(read.leaves.begin(), read.leaves.end());
    // Without this check a misspelt name would match no leaf and silently lower the result.
    for (const std::string& name : names)
        if (!leaves.contains(name)) return fail(fmt::format(msg::not_a_leaf, tal::clip_for_message(name)));
    BranchSum sum(observed);
    TRY(sum.observed_branch_length(read.root, true));
    // Rounding happens once, here, after the exact sum is complete.
    PyValue pd = TRY(py::builtin_float(sum.total()));
    return single_entry("pd", std::move(pd));
}

// ---------------------------------------------------------------------------------------------
// Fitch parsimony: per site, the least number of changes below each node for every state that
// occurs at the site (unit costs), summed over the sites.

namespace {

constexpr std::string_view not_bifurcating =
    "the tree must be rooted and strictly bifurcating (two children per internal node)";

// Pre-order, so the first offending node in the text is the one reported.
tal::PyResult<bool> check_bifurcating(const NewickNode& node) {
    // A node without children is a leaf and passes; an internal node with one child or with three
    // or more, the root included, is refused.
    if (!node.children.empty() && node.children.size() != 2)
        return tal::PyError{tal::ErrorKind::Value, std::string(not_bifurcating)};
    for (const NewickNode& child : node.children) TRY(check_bifurcating(child));
    return true;
}

// A token name:SEQUENCE, the name a letter then letters, digits and underscores, the sequence
// letters only; nothing when the token is not of that form.
std::optional<std::pair<std::string_view, std::string_view>> read_state_token(std::string_view token) {
    // The split is at the first colon, so a second one falls into the letters and fails their
    // check.
    size_t colon = token.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view name = token.substr(0, colon);
    std::string_view letters = token.substr(colon + 1);
    using tal::text::is_ascii_letter;
    if (name.empty() || !is_ascii_letter(name[0]) || letters.empty()) return std::nullopt;
    for (char c : name)
        if (!is_ascii_letter(c) && !tal::text::is_digit(c) && c != '_') return std::nullopt;
    for (char c : letters)
        if (!is_ascii_letter(c)) return std::nullopt;
    return std::pair{name, letters};
}
// The result views the token's characters, so a temporary string would leave it dangling; this
// overload turns such a call into a compile error. Being a template, it loses to the string_view
// overload for a string literal, which stays usable.
template <class = void>
std::optional<std::pair<std::string_view, std::string_view>> read_state_token(std::string&&) = delete;

// The tree in post-order, each node with its children's positions and, for a leaf, its sequence.
struct FlatNode {
    std::vector<size_t> children;
    // Null marks an internal node. The pointer borrows from the caller's sequences, which must
    // outlive the flattened nodes.
    const std::string* sequence = nullptr;
};

size_t flatten(const NewickNode& node, const std::unordered_map<std::string_view, const std::string*>& sequences,
               std::vector<FlatNode>& out) {
    FlatNode flat;
    // Children are appended before their parent, so a child's position is smaller than its
    // parent's and the root ends up last.
    for (const NewickNode& child : node.children) flat.children.push_back(flatten(child, sequences, out));
    if (node.children.empty()) flat.sequence = sequences.at(node.name);
    out.push_back(std::move(flat));
    return out.size() - 1;
}

// Needs sequences of exactly this many capital letters and nodes in the order flatten produces.
// The table has 26 slots per node and is reused for each site; slot s stands for alphabet[s], and
// only the first size slots are meaningful.
int64_t parsimony_score(const std::vector<FlatNode>& nodes, size_t sites) {
    constexpr int64_t unreachable = INT64_MAX / 4;  // a leaf's cost for a state it does not have
    std::vector<int64_t> costs(nodes.size() * 26);
    int64_t score = 0;
    for (size_t site = 0; site < sites; ++site) {
        bool present[26] = {};
        for (const FlatNode& node : nodes)
            if (node.sequence != nullptr) present[(*node.sequence)[site] - 'A'] = true;
        int alphabet[26];
        int size = 0;
        // Only states seen at this site are tried, since one that no leaf has cannot lower the
        // cost.
        for (int a = 0; a < 26; ++a)
            if (present[a]) alphabet[size++] = a;
        // Going upwards through the positions guarantees that the children's rows already hold
        // this site's costs, not those of the previous site.
        for (size_t i = 0; i < nodes.size(); ++i) {
            int64_t* own = &costs[i * 26];
            if (nodes[i].sequence != nullptr) {
                int letter = (*nodes[i].sequence)[site] - 'A';
                for (int s = 0; s < size; ++s) own[s] = alphabet[s] == letter ? 0 : unreachable;
                continue;
            }
            for (int s = 0; s < size; ++s) own[s] = 0;
            for (size_t child : nodes[i].children) {
                const int64_t* k = &costs[child * 26];
                int64_t cheapest = *std::min_element(k, k + size);
                // A child either keeps the parent's state or changes once from its cheapest state.
                // For ((A,C),(A,A)) the rows for states A and C are 1, 1 and 0, 2; the root gets 1
                // + 0 = 1 and 1 + 1 = 2, so the site scores 1. The cap also keeps the unreachable
                // cost out of the sums.
                for (int s = 0; s < size; ++s) own[s] += std::min(k[s], cheapest + 1);
            }
        }
        const int64_t* root = &costs[(nodes.size() - 1) * 26];
        score += *std::min_element(root, root + size);
    }
    return score;
}

}  // namespace

ValueResult compute_bio_fitch_parsimony(PyValue tree, PyValue states, PyValue /*option*/) {
    NewickTree read = TRY(read_newick(tree));
    TRY(check_bifurcating(read.root));
    if (!states.is(Kind::Str)) return fail(msg::states_not_text);
    std::vector<std::string> tokens = TRY(split_names(states));
    std::vector<std::pair<std::string, std::string>> sequences;
    std::unordered_set<std::string> given;
    for (const std::string& token : tokens) {
        auto pair = read_state_token(token);
        if (!pair) return fail(fmt::format(msg::state_unreadable, tal::clip_for_message(token)));
        std::string name(pair->first);
        if (given.contains(name)) return fail(fmt::format(msg::state_twice, tal::clip_for_message(name)));
        given.insert(name);
        // Upper case makes a and A the same state and keeps the letter offsets within the 26
        // slots.
        sequences.emplace_back(std::move(name), tal::text::to_ascii_upper(pair->second));
    }
    bool same_names = given.size() == read.leaves.size();
    for (size_t i = 0; same_names && i < read.leaves.size(); ++i) same_names = given.contains(read.leaves[i]);
    if (!same_names) return fail(msg::states_leaves_differ);
    // The name check has passed, so there is a sequence for each leaf and front is valid.
    const size_t sites = sequences.front().second.size();
    for (const auto& entry : sequences)
        if (entry.second.size() != sites) return fail(msg::states_unaligned);
    std::unordered_map<std::string_view, const std::string*> by_name;
    // Pointers are taken only once the vector is complete, because growing it could move the
    // strings they refer to.
    for (const auto& [name, letters] : sequences) by_name.emplace(name, &letters);
    std::vector<FlatNode> nodes;
    flatten(read.root, by_name, nodes);
    return single_entry("score", int_value(parsimony_score(nodes, sites)));
}

}  // namespace bio
