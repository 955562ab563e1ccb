// The figures of Mendelian crosses: the probability of every offspring genotype (a run of the model
// each), the Punnett square of the asked genotype, and the square shaded by phenotype class, which
// is drawn only when the ratio it counts is the model's.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "figures/genetics_tree_figures.hpp"
#include "figures/population_figures.hpp"
#include "figures/kit_punnett.hpp"
#include "tal/figures/records.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

using figs::fixed1;

// Distinct offspring genotypes a cross of three genes can give.
constexpr size_t max_offspring_genotypes = 27;
// Row limit for the phenotype square: three genes give at most 2 * 2 * 2 = 8 gametes, with one
// allele of each.
constexpr size_t max_gametes = 8;
// The phenotype legend: its text size (the "talp-lt" class), the room kept at the right edge and
// the height of a row.
constexpr double legend_font = 13, legend_margin = 4, legend_row = 18;

constexpr PhenotypeClassTable phenotype_classes = {"talp-b", "talp-b2", "talp-b3", "talp-b4",
                                                   "talp-s", "talp-s2", "talp-s3", "talp-s4"};

// A text input the figure side reads as a genotype.
std::optional<FigureGenotype> genotype_input(const tal::FigureContext& context, std::string_view name) {
    std::optional<std::string> text = tal::input_text(context, name);
    if (!text) return std::nullopt;
    return read_figure_genotype(*text);
}

// The phenotype classes of the grid's cells, row by row, sorted largest class first.
std::vector<PhenotypeClass> phenotype_classes_of(const PunnettGrid& grid) {
    // Different genotypes can share a phenotype name, so cells are counted by that name. The
    // vector keeps classes in the order they first appear, which the stable sort preserves between
    // classes it ranks equal.
    std::vector<PhenotypeClass> classes;
    for (const std::vector<std::string>& row : grid.cells)
        for (const std::string& cell : row) {
            std::string name = phenotype_name(cell);
            auto it = std::find_if(classes.begin(), classes.end(),
                                   [&](const PhenotypeClass& c) { return c.name == name; });
            if (it == classes.end()) classes.push_back({std::move(name), 1});
            else ++it->cells;
        }
    std::stable_sort(classes.begin(), classes.end(), phenotype_class_order);
    return classes;
}

// The counts divided by their greatest common divisor, joined with ":" (9:3:3:1).
std::string ratio_text(const std::vector<PhenotypeClass>& classes) {
    // Starting from 0 works because gcd(0, c) is c. Counts of 12 and 4 have the divisor 4 and give
    // 3:1; the test of the divisor below avoids dividing by zero.
    size_t divisor = 0;
    for (const PhenotypeClass& c : classes) divisor = std::gcd(divisor, c.cells);
    std::vector<std::string> parts;
    for (const PhenotypeClass& c : classes) parts.push_back(std::to_string(divisor ? c.cells / divisor : 0));
    return fmt::format("{}", fmt::join(parts, ":"));
}

}  // namespace

// Draws the square if it agrees with the model: the share of cells with the asked genotype must
// equal the returned probability. An input that cannot be read as a genotype, or a cross without a
// grid, gives no figure.
Figure genotype_punnett_figure(tal::FigureContext& context) {
    std::optional<FigureGenotype> parent1 = genotype_input(context, "parent1");
    if (!parent1) return std::nullopt;
    std::optional<FigureGenotype> parent2 = genotype_input(context, "parent2");
    if (!parent2) return std::nullopt;
    std::optional<FigureGenotype> offspring = genotype_input(context, "offspring");
    if (!offspring) return std::nullopt;
    std::optional<double> p = tal::outcome_number(context.answer, "probability");
    if (!p) return std::nullopt;
    std::optional<PunnettGrid> grid = punnett_grid(*parent1, *parent2);
    if (!grid) return std::nullopt;
    // The asked genotype is matched in the spelling genotype_text gives, so the grid's cells must
    // use the same one.
    std::string asked = genotype_text(*offspring);
    size_t count = count_matching_cells(grid->cells, asked);
    size_t total = grid->rows.size() * grid->columns.size();
    // For Aa x Aa and an asked Aa, 2 of the 4 cells match, and 2 / 4 = 0.5 has to be the model's
    // probability. The tolerance covers rounding.
    if (std::fabs(static_cast<double>(count) / static_cast<double>(total) - *p) > 1e-9) return std::nullopt;
    figs::Drawn square = punnett_grid_svg(grid->rows, grid->columns, grid->cells,
                                          [&](std::string_view cell) { return asked_genotype_class(asked, cell); });
    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">P({}) = {}</text>",
                                   figs::svg_escape(asked), sig4(*p)) +
                       square.body;
    std::string fraction = tal::outcome_value_text(context.answer.values, "fraction").value_or("");
    std::string caption = fmt::format(
        "Punnett square of the cross {} x {}: the gametes of each parent along the edges (one allele of each gene, "
        "equally likely), the offspring genotype in each cell; cells of the asked genotype {} are shaded ({} of {}). "
        "The model returns probability = {} ({}).",
        genotype_text(*parent1), genotype_text(*parent2), asked, count, total, sig4(*p), fraction);
    return tal::make_model_figure(context, "punnett", "Punnett square: probability of " + asked,
                                  std::max(square.y, 150.0), caption, body);
}

// Takes the list of genotypes from the square but each probability from a run of the model with
// that genotype as the offspring. Cell counts play no part, so the bars show the model's own
// values.
Figure offspring_genotypes_figure(tal::FigureContext& context) {
    std::optional<FigureGenotype> parent1 = genotype_input(context, "parent1");
    std::optional<FigureGenotype> parent2 = genotype_input(context, "parent2");
    std::optional<FigureGenotype> offspring = genotype_input(context, "offspring");
    if (!parent1 || !parent2 || !offspring) return std::nullopt;
    std::optional<PunnettGrid> grid = punnett_grid(*parent1, *parent2);
    if (!grid) return std::nullopt;
    std::vector<std::string> distinct;
    for (const std::vector<std::string>& row : grid->cells)
        for (const std::string& cell : row)
            if (std::find(distinct.begin(), distinct.end(), cell) == distinct.end()) distinct.push_back(cell);
    std::sort(distinct.begin(), distinct.end());  // byte order: AA, Aa, aa
    // Checked before the runs start, since each distinct genotype costs one: Aa x Aa needs 3, for
    // AA, Aa and aa.
    if (distinct.size() > max_offspring_genotypes) return std::nullopt;
    std::string asked = genotype_text(*offspring);
    std::vector<std::string> labels;
    std::vector<double> probabilities;
    for (const std::string& g : distinct) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
            context, {{"offspring", tal::InputValue::text(g)}});
        // A genotype whose run gives no probability is left out of both lists, so that labels and
        // probabilities keep matching indexes.
        if (!run) continue;
        std::optional<double> p = tal::outcome_number(*run, "probability");
        if (!p) continue;
        labels.push_back(g);
        probabilities.push_back(*p);
    }
    // Added up from the bars instead of assumed to be 1, so a missing bar shows as a smaller sum.
    // The start value 0.0 keeps the addition in double; a plain 0 would truncate each partial sum.
    double sum = std::accumulate(probabilities.begin(), probabilities.end(), 0.0);
    // The highlighted positions are looked up in labels, not in distinct, because a skipped
    // genotype shifts the bars after it.
    std::optional<std::string> body = figs::bar_panel(labels, probabilities, genotype_positions(labels, asked),
                                                      "probability", "sum = " + sig4(sum));
    if (!body) return std::nullopt;
    std::string p1 = genotype_text(*parent1);
    std::string p2 = genotype_text(*parent2);
    std::string caption = fmt::format(
        "Probability of every offspring genotype of the cross {} x {}, each bar a run of the model: {}; together they "
        "sum to {}. Highlighted: the asked genotype, {}.",
        p1, p2, fmt::join(genotype_probability_labels(labels, probabilities), ", "), sig4(sum), asked);
    return tal::make_model_figure(context, "bars", fmt::format("Offspring genotype probabilities of {} x {}", p1, p2),
                                  figs::plot_height, caption, *body);
}

// Groups the square's cells into phenotype classes and goes on if their ratio is the returned one.
// The same sorted class list then drives the fills and the legend, so its order must not change in
// between.
Figure phenotype_punnett_figure(tal::FigureContext& context) {
    std::optional<FigureGenotype> parent1 = genotype_input(context, "parent1");
    std::optional<FigureGenotype> parent2 = genotype_input(context, "parent2");
    std::optional<std::string> ratio = tal::outcome_value_text(context.answer.values, "ratio");
    if (!parent1 || !parent2 || !ratio) return std::nullopt;
    std::optional<PunnettGrid> grid = punnett_grid(*parent1, *parent2);
    if (!grid || grid->rows.size() > max_gametes) return std::nullopt;
    std::vector<PhenotypeClass> classes = phenotype_classes_of(*grid);
    // This compares text, not numbers: apart from surrounding blanks, the model's ratio must be
    // reduced and in the same class order. Where the square gives 3:1, a returned 6:2 or 1:3
    // yields no figure.
    if (ratio_text(classes) != tal::text::trim(*ratio)) return std::nullopt;
    std::optional<double> n_genotypes = tal::outcome_number(context.answer, "n_genotypes");
    std::optional<double> n_phenotypes = tal::outcome_number(context.answer, "n_phenotypes");
    std::optional<double> p_dominant = tal::outcome_number(context.answer, "p_all_dominant");
    std::optional<double> p_recessive = tal::outcome_number(context.answer, "p_all_recessive");
    if (!n_genotypes || !n_phenotypes || !p_dominant || !p_recessive) return std::nullopt;

    std::string body = fmt::format("<text class=\"talp-mt\" x=\"16\" y=\"22\">phenotype ratio {}</text>",
                                   figs::svg_escape(*ratio));
    figs::Drawn square = punnett_grid_svg(grid->rows, grid->columns, grid->cells, [&](std::string_view cell) {
        return std::optional<std::string>(phenotype_cell_class(classes, phenotype_classes, cell));
    });
    body += square.body;
    // h is the top of the current legend row and x the left end of the next key; both carry over
    // from key to key.
    double h = square.y;
    double x = 16;
    for (size_t i = 0; i < classes.size(); ++i) {
        // A key that would cross the figure's right edge opens a new row of the legend.
        const std::string key = fmt::format("{} ({})", classes[i].name, classes[i].cells);
        // The test x > 16 keeps the first key of a row in place even if it is too wide, so no
        // empty row precedes it. At x = 400 a text 110 wide would end at 526, past the limit of
        // 516, and moves down.
        if (x > 16 && x + 16 + tal::figure_text_width(key, legend_font) > 520 - legend_margin) {
            x = 16;
            h += legend_row;
        }
        body += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"12\" height=\"12\"/>",
                            phenotype_classes[i % phenotype_classes.size()], fixed1(x), fixed1(h + 2));
        body += fmt::format("<text class=\"talp-lt\" x=\"{}\" y=\"{}\">{}</text>", fixed1(x + 16), fixed1(h + 12),
                            figs::svg_escape(key));
        // The advance is estimated from the character count, not measured: 5 is the length of "
        // (16)", and 24 leaves room for the box and a gap. A_B_ moves x by 9 * 7.4 + 24 = 90.6.
        x += static_cast<double>(tal::text::char_count(classes[i].name) + 5) * 7.4 + 24;
    }
    // Placed from the last legend row, so each extra row of keys pushes it, and the figure's
    // height, down by 18.
    figs::Drawn returned = figs::returned_row(fmt::format("ratio {}, {} genotypes, {} phenotypes", *ratio,
                                                          figs::format_number(4, *n_genotypes),
                                                          figs::format_number(4, *n_phenotypes)),
                                              h + 40);
    body += returned.body;
    std::string p1 = genotype_text(*parent1);
    std::string p2 = genotype_text(*parent2);
    std::string caption = fmt::format(
        "Punnett square of {} x {}, each offspring cell shaded by its phenotype class (A_ means at least one dominant "
        "A, aa recessive; classes and their cell counts read from the square). The model returns ratio = {}, "
        "p_all_dominant = {}, p_all_recessive = {}.",
        p1, p2, *ratio, sig4(*p_dominant), sig4(*p_recessive));
    return tal::make_model_figure(context, "punnett",
                                  fmt::format("Punnett square of {} x {}: phenotype classes", p1, p2),
                                  std::max(returned.y, 150.0), caption, body);
}

}  // namespace bio
