// Figures of the phylogenetics capabilities that read trees from their inputs: Faith's diversity
// of every pair of taxa, the Fitch parsimony tree with its sites, the neighbour-joining matrices
// and two trees compared by their splits. Each checks that its parts add up to the answer.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "figures/genetics_tree_figures.hpp"
#include "figures/kit_trees.hpp"
#include "figures/kit_chart.hpp"
#include "figures/phylogeny_figures.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

// Turns the trees typed as inputs, the model's answer and some further runs of the model into SVG
// bodies for make_model_figure. The builders read a tree with input_tree, which also keeps the
// typed text for the caption, and the Faith and Fitch ones get their extra numbers from
// run_with_text, one changed input at a time. The Fitch and Robinson-Foulds builders compare their
// own total with the answer before they draw anything, so a figure cannot contradict the number
// beside it. A missing input or output that a builder requires ends it with no figure.
constexpr size_t max_pair_leaves = 8;
// Bounds both the width and the cost of the Fitch figure, which runs the model once for each site.
constexpr size_t max_sites = 20;
constexpr size_t max_fitch_leaves = 12;
constexpr size_t max_rf_leaves = 14;

// Gives nothing both when the run itself gives no outcome and when that outcome has no number
// under the output name, so callers need a single check.
std::optional<double> run_with_text(tal::FigureContext& context, std::string_view input, std::string text,
                                    std::string_view output) {
    std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
        context, {{input, tal::InputValue::text(std::move(text))}});
    if (!run) return std::nullopt;
    return tal::outcome_number(*run, output);
}

// The typed text is stored before it is parsed, so it is filled even when the tree cannot be read,
// and left as it was when the input is missing. Callers use it only after checking the returned
// tree.
std::optional<FigTree> input_tree(const tal::FigureContext& context, std::string_view name, std::string& text) {
    std::optional<std::string> typed = tal::input_text(context, name);
    if (!typed) return std::nullopt;
    text = std::move(*typed);
    return parse_newick(text);
}

// Pieces "name:states" cut at white space; nothing unless every piece has a colon and as many
// states as the first, which has 1 to 20.
std::optional<std::vector<StatesRecord>> read_states(std::string_view text) {
    std::vector<StatesRecord> records;
    std::string piece;
    // Closes the piece gathered so far. An empty piece counts as success, so leading white space
    // or several blanks in a row do no harm; only a piece without a colon returns false and
    // rejects the whole text.
    auto take = [&]() -> bool {
        if (piece.empty()) return true;
        size_t colon = piece.find(':');
        if (colon == std::string::npos) return false;
        // The first colon ends the name, so a later one is taken as a state: "A:C:G" gives the
        // name A and the three states C, colon and G.
        records.push_back({piece.substr(0, colon), figs::collect_chars(std::string_view(piece).substr(colon + 1))});
        piece.clear();
        return true;
    };
    for (size_t i = 0; i < text.size();) {
        tal::text::Decoded d = tal::text::decode_at(text, i);
        // At least one byte is consumed even if the decoder reports a length of zero; otherwise
        // the loop would never end.
        size_t length = std::max<size_t>(d.length, 1);
        if (tal::text::is_white_space(d.code_point)) {
            if (!take()) return std::nullopt;
        } else {
            piece.append(text.substr(i, length));
        }
        i += length;
    }
    // The last piece has no white space after it to close it, so it is taken here. A blank text
    // reaches this point with no records and is refused, which also makes front() below valid.
    if (!take() || records.empty()) return std::nullopt;
    size_t sites = records.front().states.size();
    // A piece such as "A:" has no states and is refused here, so the column width computed later
    // never divides by zero sites.
    if (sites < 1 || sites > max_sites) return std::nullopt;
    for (const StatesRecord& record : records)
        if (record.states.size() != sites) return std::nullopt;
    return records;
}

// T and U share a class, so DNA and RNA spellings of a site look alike. Only capitals are matched:
// lower-case letters, gaps and any other symbol fall to the default class.
std::string_view state_class(char32_t c) {
    switch (c) {
    case U'A': return "talp-b";
    case U'C': return "talp-b2";
    case U'G': return "talp-b3";
    case U'T':
    case U'U': return "talp-b4";
    default: return "talp-ka";
    }
}

// The non-trivial split a node gives, as in tree_splits but for one node; nothing when a side
// would hold fewer than 2 leaves.
std::optional<std::vector<std::string>> node_split(const FigTree& tree, const std::vector<std::string>& all,
                                                   size_t node) {
    std::vector<std::string> side;
    for (size_t leaf : subtree_leaves(tree, node)) side.push_back(tree.names[leaf]);
    // Written as an addition because the sizes are unsigned and a subtraction could wrap. With 5
    // taxa, a side of 4 leaves one on the other side, and 5 < 6 refuses it.
    if (side.size() < 2 || all.size() < side.size() + 2) return std::nullopt;
    std::sort(side.begin(), side.end());
    // A split is always named by the side without the alphabetically first taxon, so both of its
    // sides give the same value. With taxa A B C D, the node over A B and the node over C D both
    // give C D. This needs the full list to be sorted.
    if (!std::binary_search(side.begin(), side.end(), all.front())) return side;
    std::vector<std::string> other;
    // Walking the sorted list keeps this side sorted too, which the lookup in a SplitSet relies
    // on, since it compares the names in order.
    for (const std::string& name : all)
        if (!std::binary_search(side.begin(), side.end(), name)) other.push_back(name);
    return other;
}

using SplitSet = std::set<std::vector<std::string>>;

// The set holds equal sides once, so a split carried by two branches, as under a two-child root,
// counts once in the distance.
SplitSet split_set(const FigTree& tree) {
    SplitSet out;
    for (TaxonSplit& split : tree_splits(tree)) out.insert(std::move(split.side));
    return out;
}

// The inner nodes (not the root) whose own split the other tree lacks.
std::vector<size_t> nodes_missing_from(const FigTree& tree, const SplitSet& other) {
    std::vector<std::string> all;
    for (size_t leaf : tree_leaves(tree)) all.push_back(tree.names[leaf]);
    std::sort(all.begin(), all.end());
    std::vector<size_t> out;
    // Every node is judged, repeats of a split included: both children of a two-child root carry
    // the same split, and both branches are drawn thick when it is missing.
    for (size_t node = 1; node < tree.size(); ++node) {
        if (tree.is_leaf(node)) continue;
        // A branch without a non-trivial split gives nothing here and is never listed as missing,
        // since it says nothing about how the trees differ.
        std::optional<std::vector<std::string>> side = node_split(tree, all, node);
        if (side && !other.contains(*side)) out.push_back(node);
    }
    return out;
}

}  // namespace

// Runs the model once for each pair of leaves, with "taxa" replaced by the two names, and once
// more with all leaves for the total shown beside the bars.
Figure faith_pd_pairs_figure(tal::FigureContext& context) {
    std::string tree_text;
    std::optional<FigTree> tree = input_tree(context, "tree", tree_text);
    if (!tree) return std::nullopt;
    std::vector<size_t> leaves = tree_leaves(*tree);
    // Keeps the number of runs small: 8 leaves make 28 pairs, so at most 29 runs with the total.
    if (leaves.size() > max_pair_leaves) return std::nullopt;
    std::optional<std::string> taxa_text = tal::input_text(context, "taxa");
    // The typed taxa serve only to highlight a bar, so their absence does not stop the figure.
    std::vector<std::string> given = taxa_text ? split_taxa(*taxa_text) : std::vector<std::string>{};
    auto is_given = [&](const std::string& name) { return std::find(given.begin(), given.end(), name) != given.end(); };
    std::vector<std::string> labels;
    std::vector<double> values;
    std::vector<std::string> classes;
    bool any_highlighted = false;
    for (size_t i = 0; i < leaves.size(); ++i)
        for (size_t j = i + 1; j < leaves.size(); ++j) {
            const std::string& a = tree->names[leaves[i]];
            const std::string& b = tree->names[leaves[j]];
            std::optional<double> pd = run_with_text(context, "taxa", a + " " + b, "pd");
            // A pair whose run fails is left out before anything is stored, so labels, values and
            // classes stay the same length and match by index.
            if (!pd) continue;
            // A bar stands out only when exactly two taxa were given and they are this pair; with
            // three or more given, no single bar would show the answer.
            bool highlighted = given.size() == 2 && is_given(a) && is_given(b);
            any_highlighted = any_highlighted || highlighted;
            labels.push_back(a + b);
            values.push_back(*pd);
            classes.emplace_back(highlighted ? "talp-b" : "talp-b4");
        }
    std::vector<std::string> names;
    for (size_t leaf : leaves) names.push_back(tree->names[leaf]);
    std::optional<double> total = run_with_text(context, "taxa", fmt::format("{}", fmt::join(names, " ")), "pd");
    // At least two bars are needed for a comparison. A tree of two leaves has one pair and gives
    // no figure; three leaves give three pairs.
    if (!total || labels.size() < 2) return std::nullopt;
    std::string total_text = figs::format_number(6, *total);
    std::optional<std::string> chart = value_bar_chart(labels, values, classes, "phylogenetic diversity",
                                                       fmt::format("all {} taxa: {}", leaves.size(), total_text));
    if (!chart) return std::nullopt;
    std::string caption = fmt::format(
        "Faith's phylogenetic diversity of every pair of taxa of the tree {}, each bar a run of the model: a pair from "
        "different clades keeps more of the tree than two sister taxa. All {} taxa together: {}.{}",
        tree_text, leaves.size(), total_text, any_highlighted ? " Highlighted: the taxa given." : "");
    return tal::make_model_figure(context, "bars", "Phylogenetic diversity kept by each pair of taxa", 340, caption,
                                  *chart + pair_axis_label());
}

// Scores each site by a run of its own, checks that the site scores sum to the answer's score, and
// then draws the tree with a row of state cells beside each leaf and the site scores below.
Figure fitch_parsimony_figure(tal::FigureContext& context) {
    std::string tree_text;
    std::optional<FigTree> tree = input_tree(context, "tree", tree_text);
    std::optional<std::string> states_text = tal::input_text(context, "states");
    std::optional<double> score = tal::outcome_number(context.answer, "score");
    if (!tree || !states_text || !score) return std::nullopt;
    std::optional<std::vector<StatesRecord>> records = read_states(*states_text);
    if (!records) return std::nullopt;
    size_t sites = records->front().states.size();
    std::vector<size_t> leaves = tree_leaves(*tree);
    if (leaves.size() > max_fitch_leaves) return std::nullopt;
    std::vector<double> counts;
    // Rebuilds the "states" input with one state per taxon. From "A:AC B:AG" the first run gets
    // "A:A B:A" and the second "A:C B:G".
    for (size_t k = 0; k < sites; ++k) {
        std::string site;
        for (const StatesRecord& record : *records) {
            if (!site.empty()) site += ' ';
            site += record.name + ":" + tal::text::encode_utf8(record.states[k]);
        }
        std::optional<double> count = run_with_text(context, "states", std::move(site), "score");
        // One failed site ends the figure, because the sum could no longer be compared with the
        // full score.
        if (!count) return std::nullopt;
        counts.push_back(*count);
    }
    double sum = 0;
    for (double c : counts) sum += c;
    // The test is negated so that a sum or score that is not a number also gives no figure; a
    // plain "greater than" would let it through.
    if (!(std::fabs(sum - *score) <= 1e-9)) return std::nullopt;

    double h = 26 * static_cast<double>(leaves.size() - 1);
    TreeDrawing drawing = render_tree(*tree, false, false, no_node_note(), 30, 46, 180, h);
    // Cells share 240 px but grow no wider than 26 px: 20 sites get 12 px each, while 8 sites
    // would get 30 and are held to 26.
    double c = std::min(240.0 / static_cast<double>(sites), 26.0);
    std::string cells;
    for (const NodePosition& leaf : leaf_positions(drawing.positions, *tree)) {
        // Records are looked up for each leaf, so their order in the input need not follow the
        // tree. A leaf without a record ends the figure rather than leaving an empty row.
        const StatesRecord* record = leaf_state_record(*records, *tree, leaf.node);
        if (record == nullptr) return std::nullopt;
        for (size_t j = 0; j < sites; ++j) {
            double x = 260 + static_cast<double>(j) * c;
            cells += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                                 state_class(record->states[j]), figs::fixed1(x), figs::fixed1(leaf.y - c / 2 + 1),
                                 figs::fixed1(c - 2), figs::fixed1(c - 2));
            // The state on its shaded cell, in the cells' ink (near black on the light card, near
            // white on the dark one).
            cells += fmt::format("<text class=\"talp-bt talp-hc\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" "
                                 "style=\"font-weight:600\">{}</text>",
                                 figs::fixed1(x + c / 2 - 1), figs::fixed1(leaf.y + 5),
                                 figs::svg_escape(tal::text::encode_utf8(record->states[j])));
        }
    }
    // Baseline of the row of site scores. It follows the tree's height, and the figure's height of
    // h + 92 leaves 16 px under it.
    double y = h + 76;
    std::vector<std::string> count_texts = number_labels(counts, 4);
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">parsimony score = {}</text>",
                                   figs::svg_escape(figs::format_number(6, *score)));
    body += drawing.svg + cells;
    body += fmt::format("<text class=\"talp-lt\" x=\"252\" y=\"{}\" text-anchor=\"end\">changes per site</text>",
                        figs::fixed1(y));
    for (size_t j = 0; j < sites; ++j)
        body += fmt::format("<text class=\"talp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                            figs::fixed1(260 + static_cast<double>(j) * c + c / 2 - 1), figs::fixed1(y),
                            figs::svg_escape(count_texts[j]));
    std::string caption = fmt::format(
        "The tree {} with the character states of each taxon at {} sites ({}); letters of a site are coloured by "
        "state. Under each site, the minimum number of changes the model returns for that site alone ({}); their sum "
        "is the Fitch parsimony score of all sites, score = {}.",
        tree_text, sites, *states_text, fmt::join(count_texts, ", "), figs::format_number(6, *score));
    return tal::make_model_figure(context, "tree", "Fitch parsimony: changes needed at each site", h + 92, caption,
                                  body);
}

// Draws nothing itself: it passes the returned branch lengths as an extra column, and the total as
// a line of text, to the distance matrix figure. Both outputs must be present.
Figure nj_matrices_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> branch = tal::outcome_number_list(context.answer.values, "branch");
    std::optional<double> total = tal::outcome_number(context.answer, "total_length");
    if (!branch || !total) return std::nullopt;
    return distance_matrix_figure(context, "Neighbour-joining branch lengths: the matrices",
                                  ReturnedColumn{"branch", *branch},
                                  "Returned: total_length = " + figs::format_number(6, *total));
}

// Collects the splits of both trees, counts those found in only one of them, and draws the trees
// only if that count equals the answer's "rf".
Figure robinson_foulds_figure(tal::FigureContext& context) {
    std::string text1;
    std::string text2;
    std::optional<FigTree> tree1 = input_tree(context, "tree1", text1);
    std::optional<FigTree> tree2 = input_tree(context, "tree2", text2);
    std::optional<double> rf = tal::outcome_number(context.answer, "rf");
    if (!tree1 || !tree2 || !rf) return std::nullopt;
    // Too many leaves gives no figure whatever the splits say; asking first keeps a huge tree cheap.
    size_t leaves1 = tree_leaves(*tree1).size();
    size_t leaves2 = tree_leaves(*tree2).size();
    if (leaves1 > max_rf_leaves) return std::nullopt;
    SplitSet splits1 = split_set(*tree1);
    SplitSet splits2 = split_set(*tree2);
    // Counts in both directions. For ((A,B),(C,D)) and ((A,C),(B,D)) the sides are C D and B D;
    // neither tree has the other's, so the count is 2.
    double missing = 0;
    for (const auto& side : splits1) missing += splits2.contains(side) ? 0 : 1;
    for (const auto& side : splits2) missing += splits1.contains(side) ? 0 : 1;
    // An exact comparison is sound here because the count is a small whole number, which a double
    // holds without rounding.
    if (missing != *rf) return std::nullopt;
    std::optional<double> normalised = tal::outcome_number(context.answer, "rf_normalized");
    if (!normalised) return std::nullopt;

    // Both trees take the height of the one with more leaves, so they line up side by side; 6 and
    // 8 leaves both give 24 × 7 = 168 px.
    double h = 24 * static_cast<double>(std::max(leaves1, leaves2) - 1);
    // The sets are crossed on purpose: each tree's branches are judged against the other tree's
    // splits. Passing a tree its own set would mark no branch.
    TreeDrawing first = render_tree(*tree1, false, false, rf_branch_style(*tree1, nodes_missing_from(*tree1, splits2)),
                                    20, 64, 190, h);
    TreeDrawing second = render_tree(*tree2, false, false, rf_branch_style(*tree2, nodes_missing_from(*tree2, splits1)),
                                     280, 64, 190, h);
    std::string rf_text = figs::format_number(6, *rf);
    std::string normalised_text = tal::format_significant(4, *normalised);
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">rf = {}, normalised {}</text>",
                                   figs::svg_escape(rf_text), figs::svg_escape(normalised_text));
    body +=
        "<text class=\"talp-bt\" x=\"20\" y=\"48\">tree 1</text><text class=\"talp-bt\" x=\"280\" y=\"48\">tree "
        "2</text>";
    body += first.svg + second.svg;
    double y = h + 98;
    // The legend's sample lines sit 4 px above the text baseline, so that they run through the
    // middle of the letters instead of under them.
    std::string line_y = figs::fixed1(y - 4);
    std::string text_y = figs::fixed1(y);
    body += fmt::format(
        "<line class=\"talp-c\" x1=\"20\" y1=\"{0}\" x2=\"44\" y2=\"{0}\" style=\"stroke-width:4\"/>"
        "<text class=\"talp-lt\" x=\"50\" y=\"{1}\">split missing from the other tree</text>"
        "<line class=\"talp-c2\" x1=\"290\" y1=\"{0}\" x2=\"314\" y2=\"{0}\"/>"
        "<text class=\"talp-lt\" x=\"320\" y=\"{1}\">shared split</text>",
        line_y, text_y);
    std::string caption = fmt::format(
        "Tree 1 = {} and tree 2 = {} drawn side by side. Each internal branch splits the taxa in two; branches whose "
        "split the other tree lacks are drawn thick (read from the two trees), shared ones in the second colour. The "
        "model counts them: rf = {}, normalised {}.",
        text1, text2, rf_text, normalised_text);
    return tal::make_model_figure(context, "trees", "Robinson-Foulds distance between two trees", y + 14, caption,
                                  body);
}

}  // namespace bio
