// Heat maps of drift, differentiation and balancing selection: the main output of the capability over
// two of its inputs, every cell one run of the model, the cell of the given inputs ringed.
#include <fmt/format.h>

#include <cmath>

#include "figures/population_figures.hpp"
#include "figures/kit_population.hpp"
#include "tal/num.hpp"

namespace bio {

namespace {

// Has the signature that joined takes as its text argument, so it can be passed there by name. The
// captions and the axis lists then show numbers in the same form.
std::string num6(double x) { return figs::format_number(6, x); }

// Puts the separator before each element except the first, so 5, 10, 25 becomes "5, 10, 25" with
// nothing trailing, and an empty vector gives an empty string. The formatter is a plain function
// pointer, so a lambda that captures anything cannot be passed.
std::string joined(const std::vector<double>& values, std::string (*text)(double)) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + text(values[i]);
    return out;
}

}  // namespace

// Needs N, t and the answer's retained fraction, and gives no figure if one of them is missing. N
// is looked up among the answer's SI values first and falls back to the typed number, while t is
// only read as typed.
Figure drift_heterozygosity_figure(tal::FigureContext& context) {
    std::optional<double> n = tal::si_value_of(context.answer.si, "N");
    if (!n) n = typed_number(context, "N");
    std::optional<double> t = typed_number(context, "t");
    std::optional<double> retained = tal::outcome_number(context.answer, "retained");
    if (!n || !t || !retained) return std::nullopt;
    // These are the base values of the rows. The given N is merged in below, so that the ringed
    // cell has a row of its own even when N is not one of the six.
    static constexpr double sizes[] = {5, 10, 25, 50, 100, 250};
    static constexpr double generations[] = {10, 25, 50, 100, 200};
    HeatMapAxes axes{axis_values_with_given(sizes, *n),
                     axis_values_with_given(generations, *t),
                     population_label,
                     generations_label,
                     "population size N",
                     "generations t"};
    // The lists are read back from axes after the given values were merged in, so the caption
    // names the rows and columns of the grid and not just the base values.
    std::string caption = fmt::format(
        "Fraction of heterozygosity retained under random genetic drift for population sizes {} (rows) after {} "
        "generations (columns), each cell a run of the model rounded to 3 digits. Ringed: the inputs given, N = {}, "
        "t = {}, retained = {}.",
        joined(axes.row_values, num6), joined(axes.column_values, num6), num6(*n), num6(*t), sig4(*retained));
    // The cell function gets the row value first and the column value second, here N and then t.
    // The braces after the label carry the given pair in the same order; swapping one without the
    // other would ring the wrong cell.
    return heat_map_grid(
        context, "Heterozygosity retained under drift", axes,
        [&](double r, double c) { return drift_cell(context, r, c); },
        fmt::format("N = {}, t = {}: retained {}", num6(*n), num6(*t), sig4(*retained)), {true, *n, *t}, caption);
}

// Draws the grid even when p does not describe exactly two subpopulations, but then without a
// given cell. The answer's FST, HS and HT are still required, since the caption and the label
// quote them.
Figure fst_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> p = tal::input_numbers(context, "p");
    std::optional<double> fst = tal::outcome_number(context.answer, "FST");
    std::optional<double> hs = tal::outcome_number(context.answer, "HS");
    std::optional<double> ht = tal::outcome_number(context.answer, "HT");
    if (!p || !fst || !hs || !ht) return std::nullopt;
    static constexpr double frequencies[] = {0.1, 0.3, 0.5, 0.7, 0.9};
    // Both ends are allowed, so a fixed or absent allele (1 or 0) counts. NaN fails both
    // comparisons and is turned down.
    auto frequency = [](double v) { return v >= 0 && v <= 1; };
    HeatMapGiven given;
    std::vector<double> rows(std::begin(frequencies), std::end(frequencies));
    std::vector<double> columns = rows;
    // The size test comes first because the two elements are indexed right after it. With p = 0.2,
    // 0.7 the rows gain 0.2, the columns are built around 0.7, and the pair is marked as given.
    // With three values, rows and columns stay at the five base frequencies and given keeps its
    // default.
    if (p->size() == 2 && frequency((*p)[0]) && frequency((*p)[1])) {
        rows = axis_values_with_given(frequencies, (*p)[0]);
        columns = axis_values_with_given(frequencies, (*p)[1]);
        given = {true, (*p)[0], (*p)[1]};
    }
    std::string p_text = figs::format_list(*p);
    std::string caption = fmt::format(
        "Fixation index between two subpopulations whose allele frequencies are 0.1 to 0.9 (rows: the first, columns: "
        "the second, the given frequencies added), each cell a run of the model rounded to 3 digits: zero on the "
        "diagonal, largest for opposite frequencies. The given p = {} gives HS = {}, HT = {}, FST = {}.",
        p_text, sig4(*hs), sig4(*ht), sig4(*fst));
    // The rows and columns are moved into the axes, so both vectors must not be read after this
    // statement.
    HeatMapAxes axes{std::move(rows),
                     std::move(columns),
                     sig4,
                     sig4,
                     "allele frequency, subpopulation 1",
                     "allele frequency, subpopulation 2"};
    return heat_map_grid(
        context, "Fixation index FST between two subpopulations", axes,
        [&](double r, double c) { return fst_cell(context, r, c); },
        fmt::format("given p = {}: FST = {}", p_text, sig4(*fst)), given, caption);
}

// Reads the three fitnesses from the SI values and the equilibrium from the answer. The tests ask
// whether a value is present, not whether it is nonzero, so a lethal homozygote with fitness 0
// still passes.
Figure heterozygote_advantage_figure(tal::FigureContext& context) {
    std::optional<double> w_aa_hom = tal::si_value_of(context.answer.si, "w_AA");
    std::optional<double> w_het = tal::si_value_of(context.answer.si, "w_Aa");
    std::optional<double> w_aa = tal::si_value_of(context.answer.si, "w_aa");
    std::optional<double> p_eq = tal::outcome_number(context.answer, "p_eq");
    if (!w_aa_hom || !w_het || !w_aa || !p_eq) return std::nullopt;
    std::vector<double> fixed;
    // Scaling by the heterozygote's fitness keeps the base values below w_Aa whenever that is
    // positive, which is the condition for heterozygote advantage. With w_Aa = 2 they run 1, 1.2,
    // 1.4, 1.6, 1.8, 1.9.
    for (double share : {0.5, 0.6, 0.7, 0.8, 0.9, 0.95}) fixed.push_back(*w_het * share);
    HeatMapAxes axes{axis_values_with_given(fixed, *w_aa_hom),
                     axis_values_with_given(fixed, *w_aa),
                     sig4,
                     sig4,
                     "fitness w_AA",
                     "fitness w_aa"};
    std::string caption = fmt::format(
        "Equilibrium frequency of allele A under heterozygote advantage (w_Aa = {}) for homozygote fitnesses w_AA "
        "(rows) and w_aa (columns) from half to 0.95 of w_Aa and the given values, each cell a run of the model "
        "rounded to 3 digits: A is common where AA is the fitter homozygote. The inputs given, w_AA = {}, w_aa = {}, "
        "give p_eq = {}.",
        sig4(*w_het), sig4(*w_aa_hom), sig4(*w_aa), sig4(*p_eq));
    return heat_map_grid(
        context, "Equilibrium allele frequency under heterozygote advantage", axes,
        [&](double r, double c) { return heterozygote_advantage_cell(context, r, c); },
        fmt::format("w_AA = {}, w_aa = {}: p_eq = {}", sig4(*w_aa_hom), sig4(*w_aa), sig4(*p_eq)),
        {true, *w_aa_hom, *w_aa}, caption);
}

}  // namespace bio
