// The pedigree drawn by generation: a line from every parent to its child, the individual shaded
// and the ancestors its two parents share in a second colour, headed by the model's F.
#include "figures/pedigree_figures.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "figures/genetics_tree_figures.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

using figs::fixed1;
using Names = std::vector<std::string>;

// A pedigree with more names than this, or more generations than the next limit allows, gets no
// figure at all instead of a crowded one.
constexpr size_t max_names = 18;
constexpr size_t max_generation = 5;  // six generations, 0 to 5

bool contains(const Names& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// One step of the text reading: the next piece that holds a hyphen, from `rest` on.
std::optional<PedigreePair> next_pedigree_pair(std::string_view& rest, bool& done) {
    // Both arguments carry the state between calls. The last piece has no comma after it, so rest
    // cannot move past it and done has to record that it was used. For "P-S, x, Q-S" the first
    // call gives P and S, the second skips x and gives Q and S while setting done, and the third
    // returns nothing.
    while (!done) {
        size_t comma = rest.find(',');
        std::string_view piece = tal::text::trim(rest.substr(0, comma));
        if (comma == std::string_view::npos) done = true;
        else rest.remove_prefix(comma + 1);
        // Only the first hyphen splits, so "A-B-C" reads as parent A and child "B-C". A piece
        // without a hyphen is passed over silently.
        size_t hyphen = piece.find('-');
        if (hyphen == std::string_view::npos) continue;
        return PedigreePair{std::string(tal::text::trim(piece.substr(0, hyphen))),
                            std::string(tal::text::trim(piece.substr(hyphen + 1)))};
    }
    return std::nullopt;
}

// Every name in order of first appearance, each pair's parent before its child.
Names name_list(const std::vector<PedigreePair>& pairs) {
    // The place of a name in this list is its index in the generation and position lists of
    // pedigree_figure, and it also decides the order from left to right within a row.
    Names names;
    for (const PedigreePair& p : pairs)
        for (const std::string* name : {&p.parent, &p.child})
            if (!contains(names, *name)) names.push_back(*name);
    return names;
}

// A parent listed twice is counted twice, so that such a child has no shared ancestors drawn.
Names parents_of(const std::vector<PedigreePair>& pairs, std::string_view name) {
    Names out;
    for (const PedigreePair& p : pairs)
        if (p.child == name) out.push_back(p.parent);
    return out;
}

// Depth first with an explicit stack, in order of discovery, without the name itself.
Names ancestors_of(const std::vector<PedigreePair>& pairs, const std::string& name) {
    // The list of found names also serves as the visited set: an ancestor reached along two lines
    // is expanded once, and pairs that form a loop still come to an end.
    Names found;
    std::vector<std::string> stack = {name};
    while (!stack.empty()) {
        std::string current = std::move(stack.back());
        stack.pop_back();
        for (const PedigreePair& p : pairs)
            if (p.child == current && !contains(found, p.parent)) {
                found.push_back(p.parent);
                stack.push_back(p.parent);
            }
    }
    return found;
}

// Keeps the order of the first list. For the cousins C and D with parents A, M and B, N, where A
// and B both descend from P and Q, the lists are A, M, P, Q and B, N, P, Q, which leaves P and Q.
Names shared_ancestors(const Names& first, const Names& second) {
    Names out;
    for (const std::string& name : first)
        if (contains(second, name)) out.push_back(name);
    return out;
}

}  // namespace

// The view is a by-value copy that the reading loop shortens, so the caller's view is unchanged.
// The pairs own their strings and do not depend on the text afterwards.
std::vector<PedigreePair> pedigree_pairs_of_text(std::string_view text) {
    std::vector<PedigreePair> pairs;
    bool done = false;
    while (std::optional<PedigreePair> pair = next_pedigree_pair(text, done)) pairs.push_back(std::move(*pair));
    return pairs;
}

// Accepts the pedigree either as text or as a list of edges, and gives nothing for a missing input
// or another kind. A text without any hyphen gives an empty list instead, so callers that need
// pairs must test for that too.
std::optional<std::vector<PedigreePair>> pedigree_pairs(const tal::FigureContext& context) {
    std::optional<tal::TypedInput> input = tal::typed_input(context, "pedigree");
    if (!input) return std::nullopt;
    if (input->kind() == tal::TypedInput::Kind::Text)
        return pedigree_pairs_of_text(std::get<std::string>(input->value));
    if (input->kind() != tal::TypedInput::Kind::Edges) return std::nullopt;
    std::vector<PedigreePair> pairs;
    for (const tal::Edge& edge : std::get<std::vector<tal::Edge>>(input->value)) pairs.push_back({edge.from, edge.to});
    return pairs;
}

// The form without spaces matters: inbreeding_kinds_figure compares these texts with the pieces of
// its own pedigrees to find the one to highlight.
std::vector<std::string> pair_texts(const std::vector<PedigreePair>& pairs) {
    std::vector<std::string> out;
    for (const PedigreePair& p : pairs) out.push_back(p.parent + "-" + p.child);
    return out;
}

Figure pedigree_figure(tal::FigureContext& context) {
    std::optional<std::vector<PedigreePair>> read = pedigree_pairs(context);
    if (!read) return std::nullopt;
    const std::vector<PedigreePair>& pairs = *read;
    std::optional<std::string> individual = tal::input_text(context, "individual");
    if (!individual) return std::nullopt;
    std::optional<double> f = tal::outcome_number(context.answer, "F");
    // An empty pedigree has to stop here, because the search for the deepest generation below
    // dereferences the maximum of a list that must not be empty.
    if (!f || pairs.empty()) return std::nullopt;
    Names names = name_list(pairs);
    // The individual must occur in some pair, otherwise there would be no box to shade.
    if (names.size() > max_names || !contains(names, *individual)) return std::nullopt;

    // Each name's generation is the longest line of ancestors above it; n passes settle it.
    auto place = [&](std::string_view name) {
        // Every name asked for comes from the pairs that filled the list, so the search finds it
        // and the index is in range.
        return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    std::vector<size_t> generation(names.size(), 0);
    // Repeated passes make the result independent of the order of the pairs. With "C-X, A-C" the
    // first pass sets X to 1 and then C to 1, and only the second lifts X to 2. A line of descent
    // among n names has at most n - 1 steps, so n passes are enough, and the fixed count also ends
    // on pairs that form a loop.
    for (size_t pass = 0; pass < names.size(); ++pass)
        for (const PedigreePair& p : pairs) {
            size_t& child = generation[place(p.child)];
            child = std::max(child, generation[place(p.parent)] + 1);
        }
    size_t deepest = *std::max_element(generation.begin(), generation.end());
    if (deepest > max_generation) return std::nullopt;

    std::vector<figs::Point> position(names.size());
    for (size_t g = 0; g <= deepest; ++g) {
        std::vector<size_t> members;
        for (size_t i = 0; i < names.size(); ++i)
            if (generation[i] == g) members.push_back(i);
        // The k members of a row split the width of 520 into k + 1 equal parts: one stands at 260,
        // two at about 173 and 347. The rows spread evenly from y = 60 to 260, so three
        // generations lie at 60, 160 and 260.
        double k = static_cast<double>(members.size());
        for (size_t i = 0; i < members.size(); ++i)
            position[members[i]] = {(static_cast<double>(i) + 1) * 520 / (k + 1),
                                    60 + static_cast<double>(g) * 200 /
                                             static_cast<double>(std::max<size_t>(deepest, 1))};
    }

    // Shared ancestors are looked for only when exactly two parents are listed; in other cases the
    // list stays empty and the caption says none.
    Names parents = parents_of(pairs, *individual);
    Names shared;
    if (parents.size() == 2)
        shared = shared_ancestors(ancestors_of(pairs, parents[0]), ancestors_of(pairs, parents[1]));

    std::string f_text = tal::format_significant(4, *f);
    std::string s = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">F({}) = {}</text>",
                                figs::svg_escape(*individual), f_text);
    // The lines come before the boxes because SVG paints in document order. They run from 12 below
    // the parent's centre to 12 above the child's, which are the edges of boxes 24 high.
    for (const PedigreePair& p : pairs) {
        auto [px, py] = position[place(p.parent)];
        auto [cx, cy] = position[place(p.child)];
        s += fmt::format("<path class=\"talp-k\" d=\"M{},{} L{},{}\"/>", fixed1(px), fixed1(py + 12), fixed1(cx),
                         fixed1(cy - 12));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        auto [x, y] = position[i];
        // Eight units a character plus 16 of margin, at least 28: one character would give 24 and
        // is raised to 28, five give 56.
        double w = std::max(8 * static_cast<double>(tal::text::char_count(names[i])) + 16, 28.0);
        // The test for the individual comes first, so its own shade wins over that of a shared
        // ancestor.
        std::string css = names[i] == *individual ? "talp-b" : contains(shared, names[i]) ? "talp-b2" : "talp-ka";
        std::string box = fmt::format("x=\"{}\" y=\"{}\" width=\"{}\" height=\"24\" rx=\"5\"", fixed1(x - w / 2),
                                      fixed1(y - 12), fixed1(w));
        s += fmt::format("<rect class=\"{}\" {}/><rect class=\"talp-k\" {}/>", css, box, box);
        // The name on its shaded box, in the cells' ink (near black on the light card, near white
        // on the dark one), which stands out from every shade of the box.
        s += fmt::format("<text class=\"talp-bt talp-hc\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-weight:600\">{}</text>",
                         fixed1(x), fixed1(y + 5), figs::svg_escape(names[i]));
    }
    // The legend sits at fixed coordinates below the lowest possible row, whose boxes end at 272,
    // and inside the figure height of 310. Changing the row spacing means moving both.
    s += "<rect class=\"talp-b\" x=\"16\" y=\"288\" width=\"12\" height=\"12\"/>"
         "<text class=\"talp-lt\" x=\"32\" y=\"299\">the individual</text>"
         "<rect class=\"talp-b2\" x=\"140\" y=\"288\" width=\"12\" height=\"12\"/>"
         "<text class=\"talp-lt\" x=\"156\" y=\"299\">ancestors shared by its two parents</text>";

    std::string caption = fmt::format(
        "The pedigree {} drawn by generation, each line joining a parent to its child; the individual {} is shaded, "
        "and the ancestors shared by its two parents (read from the pedigree: {}) in a second colour. The model "
        "returns the inbreeding coefficient F = {}.",
        fmt::join(pair_texts(pairs), ", "), *individual,
        shared.empty() ? std::string("none") : fmt::format("{}", fmt::join(shared, ", ")), f_text);
    return tal::make_model_figure(context, "pedigree",
                                  fmt::format("Pedigree of {} with its inbreeding coefficient", *individual), 310,
                                  caption, s);
}

}  // namespace bio
