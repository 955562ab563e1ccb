/*
 * Builds a figure that shows how one answer changes as two inputs vary together: a grid of cells,
 * coloured by the answer's short text at each pair of values. The budget fixes the grid's size
 * first, the model is then solved point by point, and drawing starts only when the results show
 * enough variety and cover enough cells. Several early exits return no figure, so callers must
 * expect that. The value lists are taken to be in ascending order.
 */
#include "tal/figures/decision.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/sweep.hpp"

namespace tal {

namespace {

constexpr size_t min_side = 5;
constexpr size_t max_side = 11;
constexpr size_t max_verdicts = 4;
constexpr size_t min_cells = 8;
constexpr size_t title_length = 50;

struct Cell {
    size_t i;
    size_t j;
    size_t verdict;
};

// The list must not be empty. A single value has no width, so it is spread by a tenth of its size,
// or by 1 at zero: 50 becomes 45 to 55, and the 6 percent margin then makes it 44.4 to 55.6.
FigureAxis value_axis(const std::vector<double>& v, double low_px, double high_px) {
    double lo = v.front(), hi = v.back();
    if (!(lo < hi) || !std::isfinite(hi - lo)) {
        double d = lo == 0 ? 1 : 0.1 * std::fabs(lo);
        lo -= d;
        hi += d;
    }
    double margin = 0.06 * (hi - lo);
    return FigureAxis{lo - margin, hi + margin, low_px, high_px, false};
}

// A cell reaches halfway to its neighbours, and an outermost one mirrors half its inner gap: for
// 10, 20, 40 the cells span 5 to 15, 15 to 30 and 30 to 50. A lone value gets equal edges.
double low_edge(const std::vector<double>& v, size_t k) {
    if (k > 0) return (v[k - 1] + v[k]) / 2;
    return v.size() >= 2 ? v[0] - (v[1] - v[0]) / 2 : v[0];
}

double high_edge(const std::vector<double>& v, size_t k) {
    if (k + 1 < v.size()) return (v[k] + v[k + 1]) / 2;
    return k > 0 ? v[k] + (v[k] - v[k - 1]) / 2 : v[k];
}

}  // namespace

// Keeps both ends: 3 of 6 items takes indexes 0, 2 and 5. An n below 2 returns the whole list, as
// n - 1 is the divisor.
std::vector<double> pick_evenly(const std::vector<double>& items, size_t n) {
    if (n >= items.size() || n < 2) return items;
    std::vector<double> picked;
    for (size_t i = 0; i < n; ++i) picked.push_back(items[i * (items.size() - 1) / (n - 1)]);
    return picked;
}

std::optional<std::string> baseline_short_text(const std::vector<AnswerOutput>& outputs,
                                               const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    for (const AnswerOutput& o : outputs)
        if (o.name == *name) return short_value_text(o.value);
    return std::nullopt;
}

std::optional<DrawnFigure> decision_grid_figure(const EngineFigureContext& context, FigureBudget& budget,
                                                const SweepCandidate& a, const SweepCandidate& b) {
    uint64_t left = evaluations_left(budget);
    // Takes 60 percent of the evaluations left, or 25 if that is more and available. With 100 left
    // the side is 7; with 40 left 25 beats 24 and the side is 5; with 20 left it is 4, too small
    // to draw.
    uint64_t g = std::max<uint64_t>(std::min<uint64_t>(left, 25),
                                    static_cast<uint64_t>(0.6 * static_cast<double>(left)));
    auto side = static_cast<size_t>(std::floor(std::sqrt(static_cast<double>(std::min<uint64_t>(g, 121)))));
    if (side < min_side) return std::nullopt;
    size_t m = std::min(side, max_side);
    std::vector<double> xs = pick_evenly(candidate_values(a, m - 1), m);
    std::vector<double> ys = pick_evenly(candidate_values(b, m - 1), m);
    if (xs.empty() || ys.empty()) return std::nullopt;

    std::vector<std::string> verdicts;
    std::vector<Cell> cells;
    for (size_t j = 0; j < ys.size(); ++j)
        for (size_t i = 0; i < xs.size(); ++i) {
            InputList inputs = inputs_with_number(inputs_with_number(context.inputs, a, xs[i]), b, ys[j]);
            std::optional<SolveOutcome> outcome = evaluate_point(budget, inputs);
            if (!outcome) continue;
            std::optional<std::string> verdict = baseline_short_text(
                answer_outputs(*budget.model, budget.key, *outcome), a.shade_by);
            if (!verdict) continue;
            // Verdicts are numbered by first appearance, and the number picks the same colour for
            // the cell and its legend entry.
            auto found = std::find(verdicts.begin(), verdicts.end(), *verdict);
            if (found == verdicts.end()) {
                if (verdicts.size() >= max_verdicts) return std::nullopt;
                verdicts.push_back(*verdict);
                found = verdicts.end() - 1;
            }
            cells.push_back(Cell{i, j, static_cast<size_t>(found - verdicts.begin())});
        }
    if (verdicts.size() < 2 || cells.size() < min_cells) return std::nullopt;

    FigureAxis x = value_axis(xs, 96, 504), y = value_axis(ys, 278, 44);
    std::string svg;
    for (const Cell& c : cells) {
        double l = std::max(96.0, axis_position(x, low_edge(xs, c.i)));
        double r = std::min(504.0, axis_position(x, high_edge(xs, c.i)));
        // Pixels grow downwards while values grow upwards, so the high edge gives the top.
        // Clamping to the plot area cuts outer cells that reach past the axis margin.
        double top = std::max(44.0, axis_position(y, high_edge(ys, c.j)));
        double bottom = std::min(278.0, axis_position(y, low_edge(ys, c.j)));
        if (!(r > l) || !(bottom > top)) continue;
        svg += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                           cycle_class("talp-b", c.verdict), fixed1(l), fixed1(top), fixed1(r - l),
                           fixed1(bottom - top));
    }
    draw_axes(svg, x, y, input_axis_label(a), input_axis_label(b), context.answer_summary);
    svg += fmt::format(
        "<circle class=\"talp-k talp-hk\" cx=\"{0}\" cy=\"{1}\" r=\"8\"/><circle class=\"talp-m talp-hk\" cx=\"{0}\" "
        "cy=\"{1}\" r=\"4\"/>",
        fixed1(axis_position(x, a.value)), fixed1(axis_position(y, b.value)));
    std::vector<LegendItem> legend;
    for (size_t k = 0; k < verdicts.size(); ++k) legend.push_back(LegendItem{verdicts[k], cycle_class("talp-b", k)});
    draw_legend(svg, legend);

    std::string label = capitalize_first(meaning_or_name(context.outputs, a.shade_by.value_or("")));
    DrawnFigure figure;
    figure.body = std::move(svg);
    figure.title = fmt::format("{} over {} and {}", shorten_title(label, title_length), candidate_ref_text(a),
                               candidate_ref_text(b));
    figure.caption = fmt::format(
        "{} for {} {} x {} combinations of {} and {} around your inputs (the other inputs as entered); the ring "
        "marks your inputs, which give {}. Blank cells admit no answer.",
        label, cells.size(), xs.size(), ys.size(), candidate_ref_text(a), candidate_ref_text(b),
        baseline_short_text(context.outputs, a.shade_by).value_or(""));
    return figure;
}

}  // namespace tal
