/*
 * Draws how the first tracked quantity depends on the genotypes among the inputs, when at least
 * two text inputs read as letter pairs for the same genes. punnett_figure checks this, then asks
 * bar_figure to vary each gene of the last genotype alone, and grid_figure to vary the first gene
 * of the first two genotypes together. Both take their solves from the same budget, bars first,
 * and each can decline without stopping the other. The user's own genotypes are not solved again,
 * since their value is already in the answer.
 */
#include "tal/figures/punnett.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <variant>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/bar_chart.hpp"
#include "tal/figures/heat_map.hpp"
#include "tal/figures/kit.hpp"
#include "tal/figures/labels.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr size_t max_genes = 8;
// Three genotypes by three make nine cells, and the user's own cell needs no solve.
constexpr uint64_t grid_evaluations = 8;
constexpr size_t min_grid_cells = 4;
constexpr size_t bar_title_length = 50;
constexpr size_t grid_title_length = 40;

using text::ascii_lower;
using text::ascii_upper;

// Empty when the solve is refused, and also when it succeeds but the target is absent or not a
// finite number.
std::optional<double> evaluated_quantity(FigureBudget& budget, const InputList& inputs, const QuantityRef& target) {
    std::optional<SolveOutcome> outcome = evaluate_point(budget, inputs);
    if (!outcome) return std::nullopt;
    return quantity_number(answer_outputs(*budget.model, budget.key, *outcome), target);
}

std::string value_text(std::optional<double> b) { return b ? format_significant(4, *b) : std::string(); }

std::string pair_text(std::pair<char, char> p) { return std::string{p.first, p.second}; }

// One bar for each genotype of each gene, the other genes staying as written. Gives nothing if the
// budget cannot cover all the bars or if fewer than two bars have a value.
std::optional<DrawnFigure> bar_figure(const EngineFigureContext& context, FigureBudget& budget, const Genotype& g,
                                      const QuantityRef& target, std::optional<double> b, const std::string& quantity) {
    // Each gene has three genotypes, one of them the user's own, which leaves two solves: three
    // genes need 6.
    if (evaluations_left(budget) < 2 * g.pairs.size()) return std::nullopt;
    std::vector<std::string> categories;
    BarGroup group;
    std::vector<size_t> highlight;
    size_t present = 0;
    for (size_t i = 0; i < g.pairs.size(); ++i) {
        std::string written = pair_text(g.pairs[i]);
        for (const std::string& genotype : locus_genotypes(g.pairs[i].first, g.pairs[i].second)) {
            std::optional<double> value;
            // For AaBb and the second gene, BB and bb are solved as AaBB and Aabb, while Bb is
            // what the user wrote and takes b. This relies on locus_genotypes giving the mixed
            // pair in the user's letter order.
            if (genotype == written) {
                value = b;
                // Taken before the push below, so the size is the index of the bar about to be
                // added.
                highlight.push_back(categories.size());
            } else {
                value = evaluated_quantity(
                    budget, inputs_with_text(context.inputs, g.name, genotype_with_locus(g.pairs, i, genotype)),
                    target);
            }
            categories.push_back(genotype);
            if (value) ++present;
            // A missing value is stored as well, because values and categories are matched by
            // position.
            group.values.push_back(value);
        }
    }
    if (present < 2) return std::nullopt;
    DrawnFigure figure;
    figure.body = bar_chart_svg(categories, {group}, highlight, fmt::format("Genotype of one gene of {}", g.name),
                                quantity_axis_label(context.outputs, target), context.answer_summary);
    figure.title = fmt::format("{} for each genotype of each gene of {}",
                               shorten_text(capitalize_first(quantity), bar_title_length), g.name);
    figure.caption = fmt::format(
        "Each bar: {0} with one gene of {1} changed to the genotype under it, every other gene and input as you "
        "entered them. Highlighted: your {1} = {2}, which gives {3} = {4}.",
        lowercase_first_word(quantity), g.name, g.text, quantity_ref_text(target), value_text(b));
    return figure;
}

// Crosses the genotypes of the first gene of p1 (rows) with those of p2 (columns). Both must hold
// at least one pair, since pairs[0] is read unchecked.
std::optional<DrawnFigure> grid_figure(const EngineFigureContext& context, FigureBudget& budget, const Genotype& p1,
                                       const Genotype& p2, const QuantityRef& target, std::optional<double> b,
                                       const std::string& quantity) {
    if (evaluations_left(budget) < grid_evaluations) return std::nullopt;
    std::vector<std::string> rows = locus_genotypes(p1.pairs[0].first, p1.pairs[0].second);
    std::vector<std::string> columns = locus_genotypes(p2.pairs[0].first, p2.pairs[0].second);
    std::string w1 = pair_text(p1.pairs[0]), w2 = pair_text(p2.pairs[0]);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A cell that gets no value stays NaN, so the grid keeps its full shape.
    std::vector<std::vector<double>> grid(rows.size(), std::vector<double>(columns.size(), nan));
    size_t finite = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size(); ++c) {
            std::optional<double> value;
            // Only the cell where both genotypes are as written equals the known answer; a match
            // on one side alone still needs a solve.
            if (rows[r] == w1 && columns[c] == w2) {
                value = b;
            } else {
                InputList inputs = inputs_with_text(context.inputs, p1.name, genotype_with_locus(p1.pairs, 0, rows[r]));
                // Starts from the inputs already changed for the row, so that both substitutions
                // reach the solve.
                inputs = inputs_with_text(inputs, p2.name, genotype_with_locus(p2.pairs, 0, columns[c]));
                value = evaluated_quantity(budget, inputs, target);
            }
            if (value) {
                grid[r][c] = *value;
                ++finite;
            }
        }
    if (finite < min_grid_cells) return std::nullopt;
    std::vector<std::string> row_labels, column_labels;
    for (const std::string& g : rows) row_labels.push_back(fmt::format("{} {}", p1.name, g));
    for (const std::string& g : columns) column_labels.push_back(fmt::format("{} {}", p2.name, g));
    DrawnFigure figure;
    figure.body = heat_map_svg(grid, row_labels, column_labels, context.answer_summary);
    figure.title = fmt::format("{} for every genotype of the first gene of {} and {}",
                               shorten_text(capitalize_first(quantity), grid_title_length), p1.name, p2.name);
    figure.caption = fmt::format(
        "Each cell: {0} with the first gene of {1} (row) and of {2} (column) as labelled, every other gene and input "
        "as you entered them (your {1} = {3}, {2} = {4}; {5} = {6}).",
        lowercase_first_word(quantity), p1.name, p2.name, p1.text, p2.text, quantity_ref_text(target), value_text(b));
    return figure;
}

}  // namespace

// Collects the inputs that read as genotypes, in input order, which punnett_figure relies on to
// pick the first two and the last. Inputs without a text specification, or whose text does not
// read as letter pairs, are passed over without an error.
std::vector<Genotype> genotype_inputs(const InputList& inputs, const std::vector<InputSpec>& specs) {
    std::vector<Genotype> list;
    for (const auto& [name, value] : inputs) {
        const InputSpec* spec = spec_named(specs, name);
        if (spec == nullptr || spec->type != "text") continue;
        std::optional<std::string> raw = input_value_text(value);
        if (!raw) continue;
        std::string_view t = text::trim(*raw);
        // Two letters a gene, so at most 16 characters; this also bounds the number of bars.
        if (t.size() > 2 * max_genes) continue;
        auto read = read_letter_pairs(t);
        if (auto* pairs = std::get_if<std::vector<LetterPair>>(&read))
            list.push_back(Genotype{name, std::string(t), std::move(*pairs)});
    }
    return list;
}

// The genes of a genotype regardless of its alleles: AaBb and AABB both give "ab". The order of
// genes counts, so BbAa gives "ba" and does not match them.
std::string locus_letters(const std::vector<std::pair<char, char>>& pairs) {
    std::string out;
    for (const auto& p : pairs) out.push_back(ascii_lower(p.first));
    return out;
}

// The two uppercase letters, the mixed pair, then the two lowercase ones. A mixed pair keeps the
// order given, so aA stays "aA" and can be found again by comparing it with the user's text; from
// AA or aa it becomes "Aa".
std::vector<std::string> locus_genotypes(char x, char y) {
    char upper = ascii_upper(x), lower = ascii_lower(x);
    std::string heterozygote = x != y ? std::string{x, y} : std::string{upper, lower};
    return {std::string{upper, upper}, heterozygote, std::string{lower, lower}};
}

// Rebuilds the whole genotype with pair i replaced: AaBb with i = 1 and "bb" gives "Aabb".
std::string genotype_with_locus(const std::vector<std::pair<char, char>>& pairs, size_t i, std::string_view text) {
    std::string out;
    for (size_t k = 0; k < pairs.size(); ++k) out += k == i ? std::string(text) : pair_text(pairs[k]);
    return out;
}

std::vector<DrawnFigure> punnett_figure(const EngineFigureContext& context, FigureBudget& budget) {
    std::vector<DrawnFigure> figures;
    if (context.tracked.empty()) return figures;
    const QuantityRef& target = context.tracked.front();
    std::vector<Genotype> genotypes = genotype_inputs(context.inputs, context.input_specs);
    if (genotypes.size() < 2) return figures;
    std::string letters = locus_letters(genotypes.front().pairs);
    // Genotypes over different genes do not form one cross, so a single mismatch means no figure
    // at all.
    for (const Genotype& g : genotypes)
        if (locus_letters(g.pairs) != letters) return figures;
    // May be empty if the target has no finite value in the answer; the user's own bar or cell
    // then has no value either.
    std::optional<double> b = quantity_number(context.outputs, target);
    std::string label = quantity_label(context.outputs, target);
    std::string quantity = drop_parenthesized_tail(label);
    // The bars are served first. With two genes they ask for 4 evaluations, and the grid is drawn
    // only if 8 are left after them.
    if (auto bars = bar_figure(context, budget, genotypes.back(), target, b, quantity))
        figures.push_back(std::move(*bars));
    if (auto grid = grid_figure(context, budget, genotypes[0], genotypes[1], target, b, quantity))
        figures.push_back(std::move(*grid));
    return figures;
}

}  // namespace tal
