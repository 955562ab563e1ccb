// The protein property figures: the capability run again on fixed peptides (extinction table,
// ten-residue chains, secondary-structure references), or the composition the answer returns.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/kit_chart.hpp"
#include "figures/sequence_figures.hpp"
#include "framework/figure_input.hpp"
#include "tal/figures/bar_chart.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"

namespace bio {

namespace {

std::string six(double x) { return figs::format_number(6, x); }
std::string seven(double x) { return figs::format_number(7, x); }

// Solves the figure's capability again with "seq" replaced by the peptide. An empty result means
// no outcome came back, and each caller decides what that costs: the extinction and mass figures
// skip that peptide, while the secondary-structure figure gives up altogether.
std::optional<tal::SolveOutcome> run_on(tal::FigureContext& context, std::string peptide) {
    return tal::solve_with_changed_inputs(context, {{"seq", tal::InputValue::text(std::move(peptide))}});
}

}  // namespace

// Checks eps_reduced of the answer before anything else, so an answer without it spends none of
// the 20 runs the table asks for. The runs supply the cells; the given sequence appears as text
// beside and under the table.
Figure extinction_figure(tal::FigureContext& context) {
    std::optional<double> reduced = tal::outcome_number(context.answer, "eps_reduced");
    if (!reduced) return std::nullopt;
    std::vector<std::vector<figs::TableCell>> cells(4, std::vector<figs::TableCell>(5));
    bool filled = false;
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = 0; b < 5; ++b) {
            // The row index sets the W count and the column index the Y count: a = 2, b = 1 runs
            // GGGGGGGGWWY. The eight G keep the peptide non-empty in the corner cell, where a and
            // b are both 0.
            std::optional<tal::SolveOutcome> run = run_on(context,
                                                          "GGGGGGGG" + std::string(a, 'W') + std::string(b, 'Y'));
            // A run without a result leaves its cell as it was built and the loop goes on, so one
            // failure costs one cell and not the table.
            if (!run) continue;
            cells[a][b] = tal::outcome_number(*run, "eps_reduced");
            filled = filled || cells[a][b].has_value();
        }
    // One number among the 20 cells is enough to draw; with none the table would have nothing to
    // show.
    if (!filled) return std::nullopt;
    std::vector<std::string> rows, columns;
    for (int a = 0; a < 4; ++a) rows.push_back(fmt::format("{} W", a));
    for (int b = 0; b < 5; ++b) columns.push_back(fmt::format("{} Y", b));
    figs::Drawn table = figs::matrix_table_svg(cells, rows, columns, "tryptophans", "tyrosines",
                                               "given sequence: eps_reduced = " + six(*reduced), std::nullopt, {}, 6);
    // Needed for the caption alone, yet required: an answer without eps_cystines gives no figure
    // even when the table is filled.
    std::optional<double> cystines = tal::outcome_number(context.answer, "eps_cystines");
    if (!cystines) return std::nullopt;
    std::string caption = fmt::format(
        "Molar extinction coefficient at 280 nm (reduced cysteines) of the peptide G8 followed by a tryptophans and b "
        "tyrosines, a = 0 to 3 (rows), b = 0 to 4 (columns): each cell a run of the model. The given sequence gives "
        "eps_reduced = {}, eps_cystines = {}.",
        six(*reduced), six(*cystines));
    return tal::make_model_figure(context, "heatmap", "Extinction coefficient by tryptophan and tyrosine count",
                                  table.y, caption, table.body);
}

// Runs one chain per amino-acid letter, sorts the results by mass and marks both ends of the
// sorted list. The mass of the given protein is quoted from the answer and does not become a bar,
// so it cannot stretch the scale of the chains.
Figure protein_mass_figure(tal::FigureContext& context) {
    std::optional<double> mass = tal::outcome_number(context.answer, "mass");
    if (!mass) return std::nullopt;
    std::vector<std::pair<std::string, double>> chains;
    for (char letter : std::string_view("ACDEFGHIKLMNPQRSTVWY")) {
        // The count comes first in this string constructor: the letter G gives GGGGGGGGGG,
        // labelled G10 below.
        std::optional<tal::SolveOutcome> run = run_on(context, std::string(10, letter));
        if (!run) continue;
        if (std::optional<double> m = tal::outcome_number(*run, "mass"))
            chains.emplace_back(fmt::format("{}10", letter), *m);
    }
    // Two chains are the least for which the lightest and the heaviest are different bars. The
    // check also keeps chains.size() - 1, front() and back() below valid, since the subtraction
    // would wrap round on an empty list.
    if (chains.size() < 2) return std::nullopt;
    // Ascending by mass. The sort is stable, so chains of equal mass keep the alphabetical order
    // in which they were run: if the model gives I10 and L10 the same mass, I10 stays first.
    std::stable_sort(chains.begin(), chains.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::string> labels;
    std::vector<double> masses;
    // Split into two parallel vectors after the sort, so that an index names the same chain in
    // both.
    for (const auto& [label, m] : chains) {
        labels.push_back(label);
        masses.push_back(m);
    }
    // The marked indices rest on the ascending order: index 0 is the lightest chain and the last
    // index the heaviest, {0, 19} when all twenty runs succeeded.
    std::optional<std::string> body = figs::bar_panel(labels, masses, {0, chains.size() - 1}, "mass of the chain (Da)",
                                                      "given protein: " + seven(*mass) + " Da");
    if (!body) return std::nullopt;
    std::string caption = fmt::format(
        "Mass of a ten-residue chain of each amino acid, each a run of the model, sorted. Marked: the lightest, {} ({} "
        "Da), and the heaviest, {} ({} Da). The given protein weighs {} Da.",
        chains.front().first, six(chains.front().second), chains.back().first, six(chains.back().second), seven(*mass));
    return tal::make_model_figure(context, "bars", "Protein mass: ten-residue chains of each amino acid", 340, caption,
                                  *body);
}

// Makes no runs: the bars, the most common residue and the length are all read from the answer,
// and the figure is dropped when one of them is absent.
Figure composition_figure(tal::FigureContext& context) {
    auto entry = std::find_if(context.answer.values.begin(), context.answer.values.end(),
                              [](const tal::ValueRow& row) { return row.name == "percent"; });
    // The order of the tests matters: entry may be dereferenced only once it is known not to be
    // end(), and its members are looked at only once it is known to be an object.
    if (entry == context.answer.values.end() || !entry->value.is_object() || entry->value.members().empty())
        return std::nullopt;
    std::vector<std::string> labels;
    std::vector<double> values;
    for (const auto& [name, value] : entry->value.members()) {
        // One value that is not a finite number rejects the whole chart. Leaving out just that bar
        // would show a composition with a residue silently missing.
        if (!value.is_number() || !std::isfinite(value.as_double())) return std::nullopt;
        labels.push_back(name);
        values.push_back(value.as_double());
    }
    std::optional<std::string> most = tal::outcome_value_text(context.answer.values, "most_common");
    if (!most) return std::nullopt;
    std::vector<size_t> lit;
    // The highlight is found by comparing names, not by looking for the largest value, so it
    // follows the model's own choice when two residues tie. If no label equals most_common, lit
    // stays empty.
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == *most) lit.push_back(i);
    std::optional<std::string> body = figs::bar_panel(labels, values, lit, "percent of residues",
                                                      "most common: " + *most);
    if (!body) return std::nullopt;
    std::optional<double> length = tal::outcome_number(context.answer, "length");
    if (!length) return std::nullopt;
    std::string caption = fmt::format(
        "Amino-acid composition of the {}-residue protein: one bar per amino acid, the percentage the model returns. "
        "Highlighted: the most common residue, {}.",
        six(*length), *most);
    return tal::make_model_figure(context, "bars", "Amino-acid composition of a protein", 340, caption, *body);
}

Figure secondary_structure_figure(tal::FigureContext& context) {
    std::optional<std::vector<char32_t>> letters = read_text_input(context, "seq", 100000);
    if (!letters) return std::nullopt;
    std::string given = figs::string_from_chars(*letters);
    // The given peptide must stay first, because the loop below recognises it by index 0 when it
    // adds "(given)" to the label.
    std::vector<std::string> peptides = {given};
    // A given peptide that equals a reference is not added a second time, which saves a run and a
    // repeated category.
    for (const char* reference : {"VIVYTFWE", "AELKKLLEEA", "NPGDGSPN"})
        if (given != reference) peptides.emplace_back(reference);
    static constexpr std::string_view series[] = {"helix", "turn", "sheet"};
    std::vector<std::string> categories;
    std::vector<tal::BarGroup> groups;
    // The groups are created in the order of series, so groups[s] collects the values named
    // series[s].
    for (std::string_view name : series) groups.push_back({std::string(name), {}});
    for (size_t i = 0; i < peptides.size(); ++i) {
        std::optional<tal::SolveOutcome> run = run_on(context, peptides[i]);
        if (!run) return std::nullopt;
        categories.push_back(i == 0 ? given + " (given)" : peptides[i]);
        // The result is pushed without a test for a missing number, so each run adds one entry to
        // each group and entry i of a group belongs to category i.
        for (size_t s = 0; s < 3; ++s) groups[s].values.push_back(tal::outcome_number(*run, series[s]));
    }
    std::string body = tal::bar_chart_svg(categories, groups, {}, "", "fraction of residues",
                                          "secondary-structure propensities");
    // This chart function signals failure with an empty string, unlike bar_panel, which returns an
    // optional.
    if (body.empty()) return std::nullopt;
    // The caption quotes the fractions of the answer itself, not those of the repeated run of the
    // given peptide, and needs all three.
    std::optional<double> helix = tal::outcome_number(context.answer, "helix");
    std::optional<double> turn = tal::outcome_number(context.answer, "turn");
    std::optional<double> sheet = tal::outcome_number(context.answer, "sheet");
    if (!helix || !turn || !sheet) return std::nullopt;
    std::string caption = fmt::format(
        "Fractions of helix-, turn- and sheet-forming residues the model returns for the given peptide (helix {}, turn "
        "{}, sheet {}) and three references: a beta-branched VIVYTFWE, a helix-like AELKKLLEEA and a turn-rich "
        "NPGDGSPN. The classes overlap, so the bars of a peptide need not sum to 1.",
        sig4(*helix), sig4(*turn), sig4(*sheet));
    return tal::make_model_figure(context, "bars", "Secondary-structure propensities of four peptides", 340, caption,
                                  body);
}

}  // namespace bio
