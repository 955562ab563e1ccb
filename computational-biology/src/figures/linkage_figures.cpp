// The genetics figures beyond a single locus: the haplotype counts of two loci as a 2 x 2 table, and
// the inbreeding of an individual whose parents are related in five ways, a run of the model each.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>

#include "figures/genetics_tree_figures.hpp"
#include "figures/pedigree_figures.hpp"
#include "figures/population_figures.hpp"
#include "figures/kit_population.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"

namespace bio {

namespace {

std::string count_text(double x) { return figs::format_number(6, x); }

// One way of being related: the label under its bar and the pedigree as comma-separated
// parent-child pairs. Both views point at string literals, so they stay valid for the whole run.
struct RelatedParents {
    std::string_view label;
    std::string_view pedigree;
};
// Every pedigree must call its individual X, the name passed to each run, and every label must
// hold a space, which is later replaced by a line break. By the usual path counting, first cousins
// C and D share P and Q, each through a path of five individuals such as C, A, P, B, D, so F = 2 x
// (1/2)^5 = 1/16.
constexpr RelatedParents related_parents[] = {
    {"parent offspring", "P-S, Q-S, P-X, S-X"},
    {"full sibs", "P-S, Q-S, P-D, Q-D, S-X, D-X"},
    {"half sibs", "P-S, Q-S, P-D, R-D, S-X, D-X"},
    {"uncle niece", "P-A, Q-A, P-B, Q-B, B-C, M-C, A-X, C-X"},
    {"first cousins", "P-A, Q-A, P-B, Q-B, A-C, M-C, B-D, N-D, C-X, D-X"},
};

}  // namespace

// The counts come from the typed inputs and D, D' and r2 from the model's answer, so nothing is
// recomputed here. If any of the seven is missing there is no figure.
Figure haplotype_table_figure(tal::FigureContext& context) {
    std::optional<double> count_AB = typed_number(context, "n_AB");
    std::optional<double> count_Ab = typed_number(context, "n_Ab");
    std::optional<double> count_aB = typed_number(context, "n_aB");
    std::optional<double> count_ab = typed_number(context, "n_ab");
    std::optional<double> d = tal::outcome_number(context.answer, "D");
    std::optional<double> d_prime = tal::outcome_number(context.answer, "D_prime");
    std::optional<double> r2 = tal::outcome_number(context.answer, "r2");
    if (!count_AB || !count_Ab || !count_aB || !count_ab || !d || !d_prime || !r2) return std::nullopt;
    // A count that is not a number could not be drawn as a cell.
    for (double count : {*count_AB, *count_Ab, *count_aB, *count_ab})
        if (!std::isfinite(count)) return std::nullopt;
    // The rows of the cells follow the first locus and the columns the second, so the order AB,
    // Ab, then aB, ab has to match the label lists.
    figs::Drawn table = figs::matrix_table_svg(
        {{*count_AB, *count_Ab}, {*count_aB, *count_ab}}, {"A", "a"}, {"B", "b"}, "first locus", "second locus",
        fmt::format("D = {}, D' = {}, r2 = {}", sig4(*d), sig4(*d_prime), sig4(*r2)), std::nullopt, {}, 6);
    std::string caption = fmt::format(
        "Haplotype counts of two loci as a 2 x 2 table (rows: allele A or a, columns: B or b): AB = {}, Ab = {}, aB = {}, "
        "ab = {}. The excess of AB and ab over what independent loci would give is the disequilibrium the model "
        "returns: D = {}, D' = {}, r2 = {}.",
        count_text(*count_AB), count_text(*count_Ab), count_text(*count_aB), count_text(*count_ab), sig4(*d),
        sig4(*d_prime), sig4(*r2));
    return tal::make_model_figure(context, "table", "Haplotype counts of two loci", table.y, caption, table.body);
}

// Solves the model again for each kind of related parents and sets the bars beside the F of the
// given answer. The given pedigree either matches one of the kinds, which is then highlighted, or
// gets a bar of its own.
Figure inbreeding_kinds_figure(tal::FigureContext& context) {
    std::optional<std::vector<PedigreePair>> pairs = pedigree_pairs(context);
    if (!pairs) return std::nullopt;
    std::vector<std::string> edges = pair_texts(*pairs);
    // The sorted copy is for comparing only, so that the order in which pairs were typed does not
    // matter; the caption lists them as given.
    std::vector<std::string> sorted_edges = edges;
    std::sort(sorted_edges.begin(), sorted_edges.end());
    std::optional<std::string> individual = tal::input_text(context, "individual");
    if (!individual) return std::nullopt;

    std::vector<std::string> labels;
    std::vector<double> values;
    std::vector<std::string> classes;
    bool any_highlighted = false;
    for (const RelatedParents& kind : related_parents) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
            context, {{"pedigree", tal::InputValue::text(std::string(kind.pedigree))},
                      {"individual", tal::InputValue::text("X")}});
        // A run that fails or returns no F costs only its own bar; the remaining kinds are still
        // drawn.
        if (!run) continue;
        std::optional<double> f = tal::outcome_number(*run, "F");
        if (!f) continue;
        bool highlighted = false;
        // The match is by exact names, not by the shape of the family: the same relationship
        // written with other names, or with a pair listed twice, counts as different and ends up
        // as the bar "given".
        if (*individual == "X") {
            std::vector<std::string> pieces = compact_comma_pieces(kind.pedigree);
            std::sort(pieces.begin(), pieces.end());
            highlighted = pieces == sorted_edges;
        }
        any_highlighted = any_highlighted || highlighted;
        std::string label(kind.label);
        // Breaks the label into two lines at its first space, so "full sibs" becomes "full" above
        // "sibs".
        label[label.find(' ')] = '\n';
        labels.push_back(std::move(label));
        values.push_back(*f);
        classes.push_back(highlighted ? "talp-b" : "talp-b4");
    }
    std::optional<double> f = tal::outcome_number(context.answer, "F");
    if (!f) return std::nullopt;
    // This makes sure that one bar shows the given pedigree. It also covers a pedigree that
    // matches a kind whose own run gave no F, since the flag is set only after that run succeeded.
    if (!any_highlighted) {
        labels.push_back("given");
        values.push_back(*f);
        classes.push_back("talp-b");
    }
    std::optional<std::string> body = value_bar_chart(labels, values, classes, "inbreeding coefficient F",
                                                      "given pedigree: F = " + sig4(*f));
    if (!body) return std::nullopt;
    // The caption spells out the whole table, so a reader can see which pedigree stands behind
    // each label.
    std::vector<std::string> written;
    for (const RelatedParents& kind : related_parents)
        written.push_back(fmt::format("{}: {}", kind.label, kind.pedigree));
    std::string caption = fmt::format(
        "Inbreeding coefficient of an individual X whose parents are related in five ways, each a run of the model on "
        "the pedigree written: {}. Highlighted: the given pedigree ({}).",
        fmt::join(written, "; "), fmt::join(edges, ", "));
    return tal::make_model_figure(context, "bars", "Inbreeding coefficient for kinds of related parents",
                                  figs::plot_height, caption, *body);
}

}  // namespace bio
