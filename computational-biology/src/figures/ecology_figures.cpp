// The ecology figures: a sample's counts behind the richness estimates, two samples side by side,
// the mark-recapture and species-area fits, and the Leslie projections, each run a solve of the model.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "figures/genetics_tree_figures.hpp"
#include "figures/population_figures.hpp"
#include "figures/kit_population.hpp"
#include "tal/figures/bar_chart.hpp"
#include "tal/figures/records.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

using figs::fixed1;
using figs::Point;

// Samples above these limits get no figure. ace_figure applies this one to the whole list,
// chao1_figure only to the species with a count above zero.
constexpr size_t max_sample_species = 60;
constexpr size_t max_paired_species = 24;
constexpr size_t max_age_classes = 8;
// Every step is a separate solve, so this sets the cost: 12 runs for the projection, plus one for
// the growth rate.
constexpr int projection_steps = 12;
// Run for each of three starts, so 60 solves plus one for the growth rate.
constexpr int convergence_steps = 20;

std::string count_text(double x) { return figs::format_number(6, x); }

// Age classes index this modulo 4, so class 5 is drawn like class 1. The projection's legend stops
// at four entries for that reason.
constexpr std::string_view class_cycle[] = {"talp-b", "talp-b2", "talp-b3", "talp-b4"};

double sum_of(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// Asks a different capability for lambda1 from the same F and S. A failed run or a missing output
// gives nullopt, which the callers treat as a phrase to leave out, not as a reason to drop the
// figure.
std::optional<double> growth_rate(tal::FigureContext& context, const std::vector<double>& f,
                                  const std::vector<double>& s) {
    std::optional<tal::SolveOutcome> run = tal::solve_other_capability(
        context, "bio_leslie_growth_rate", {{"F", number_list_input(f)}, {"S", number_list_input(s)}});
    if (!run) return std::nullopt;
    return tal::outcome_number(*run, "lambda1");
}

}  // namespace

// Lays the entries out from x = 500 leftwards, walking them backwards so that they still read left
// to right in the given order. A last label 40 px wide moves x to 500 - (12 + 4 + 40 + 14) = 430:
// its swatch starts at 430, its text at 446 and ends at 486.
std::string legend_from_right(const std::vector<figs::Swatch>& entries) {
    std::string out;
    double x = 500;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // A swatch (12 px) 4 px before its label, 14 px between the label and the next swatch: each
        // label stands nearer its own swatch than any other.
        x -= 12 + 4 + tal::figure_text_width(it->label, 13) + 14;
        out += fmt::format(
            "<rect class=\"{}\" x=\"{}\" y=\"28\" width=\"12\" height=\"10\"/><text class=\"talp-lt\" "
            "x=\"{}\" y=\"38\">{}</text>",
            it->css_class, fixed1(x), fixed1(x + 16), figs::svg_escape(it->label));
    }
    return out;
}

// Opens with a semicolon because leslie_projection_figure splices it into the middle of a
// sentence, straight after "split by age class".
std::string growth_rate_caption(double lambda) {
    return fmt::format("; growth settles to lambda = {} per step (the model's growth-rate capability)", sig4(lambda));
}

// Draws one bar per species on a logarithmic axis, coloured by which side of the rare threshold
// its count falls. The estimate itself is read from the answer and is not recomputed here.
Figure ace_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> counts = tal::input_numbers(context, "counts");
    std::optional<double> threshold = typed_number(context, "rare_threshold");
    std::optional<double> ace = tal::outcome_number(context.answer, "ace");
    if (!counts || !threshold || !ace || counts->empty() || counts->size() > max_sample_species) return std::nullopt;
    // A zero is not skipped here as it is in chao1_figure: one such count refuses the whole
    // figure, since a logarithmic bar cannot show it. Writing the test as a negation turns away
    // NaN as well.
    for (double c : *counts)
        if (!(c > 0)) return std::nullopt;
    // Sorting a copy leaves the caption free to list the counts in the order they were given.
    std::vector<double> sorted = *counts;
    std::stable_sort(sorted.begin(), sorted.end(), std::greater<>());
    size_t n = sorted.size();
    auto [smallest, largest] = figs::positive_range(sorted);
    // A logarithmic axis has no zero for bars to stand on, so they stand at two thirds of the
    // smallest value: with a smallest count of 3 the baseline is 2. Starting at the smallest value
    // itself would leave that bar without height.
    double low = smallest / 1.5;
    figs::Plot plot = log_bar_frame(n, "individuals counted (logarithmic)", "ACE = " + sig4(*ace) + " species", low,
                                    largest * 1.5);
    // Each species has an equal slot of 416 / n and its bar fills 70% of it, up to 50. Ten species
    // give 29.1; four would give 72.8 and are held at 50.
    double width = std::min(416 / static_cast<double>(n) * 0.7, 50.0);
    // Bars are centred at k + 0.5, and the category labels below use the same offset, so the two
    // must change together. A count equal to the threshold is coloured as rare.
    for (size_t k = 0; k < n; ++k)
        draw_bar_segment(plot, static_cast<double>(k) + 0.5, low, sorted[k],
                         sorted[k] <= *threshold ? "talp-b" : "talp-b4", width);
    figs::draw_reference_line(plot, "rare at or below " + count_text(*threshold), *threshold);
    std::vector<CategoryLabel> labels = {{0.5, "1"}};
    // Up to 20 species are each numbered; beyond that every fifth is, counted from the first.
    // Label 1 is already in the list, so 23 species show 1, 6, 11, 16 and 21.
    for (size_t k = n <= 20 ? 1 : 5; k < n; k += n <= 20 ? 1 : 5)
        labels.push_back({static_cast<double>(k) + 0.5, std::to_string(k + 1)});
    draw_category_labels(plot, labels);
    figs::draw_label(plot, "middle", "talp-l", "species, most abundant first", 292, 326);
    std::string caption = fmt::format(
        "The sample counts = {} (logarithmic), with the rare-species threshold {}: ACE estimates the richness from the "
        "species at or below it (shaded). {} species are observed; the model returns ace = {}.",
        figs::format_list(*counts), count_text(*threshold), n, sig4(*ace));
    return tal::make_model_figure(context, "bars", "ACE richness from the rare species of a sample", 340, caption,
                                  figs::finish_plot(plot));
}

// Shows only the species actually counted, while the caption still quotes the whole input list.
// The singleton and doubleton numbers come from the answer, not from the bars.
Figure chao1_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> counts = tal::input_numbers(context, "counts");
    std::optional<double> chao1 = tal::outcome_number(context.answer, "chao1");
    std::optional<double> singletons = tal::outcome_number(context.answer, "singletons");
    std::optional<double> doubletons = tal::outcome_number(context.answer, "doubletons");
    if (!counts || !chao1 || !singletons || !doubletons) return std::nullopt;
    std::vector<double> seen;
    for (double c : *counts)
        if (c > 0) seen.push_back(c);
    // The size limit is tested after the zeros are gone, so a long list with few observed species
    // can still be drawn.
    if (seen.empty() || seen.size() > max_sample_species) return std::nullopt;
    std::stable_sort(seen.begin(), seen.end(), std::greater<>());
    std::vector<std::string> labels;
    std::vector<size_t> rare;
    for (size_t i = 0; i < seen.size(); ++i) {
        labels.push_back(std::to_string(i + 1));
        // These positions refer to the sorted list, so they must be collected after the sort.
        // Counts 5, 0, 1, 2 become 5, 2, 1, and the highlighted positions are 1 and 2.
        if (seen[i] <= 2) rare.push_back(i);
    }
    std::optional<std::string> body = figs::bar_panel(labels, seen, rare, "individuals counted",
                                                      "Chao1 = " + sig4(*chao1));
    // The panel may itself decline to draw, and the figure is then dropped with it.
    if (!body) return std::nullopt;
    std::string caption = fmt::format(
        "The sample counts = {} as a rank-abundance bar chart: {} species observed, {} of them once and {} twice "
        "(highlighted). From these rare counts the model's Chao1 ({}) estimates the species present, seen or not: "
        "chao1 = {}.",
        figs::format_list(*counts), seen.size(), count_text(*singletons), count_text(*doubletons),
        tal::input_text(context, "form").value_or(""), sig4(*chao1));
    return tal::make_model_figure(context, "bars", "Chao1: unseen species estimated from the rarest counts", 340,
                                  caption, *body);
}

// Species are matched by position: x[i] and y[i] are the same species, so lists of different
// length are refused before the loop reads both with one index.
Figure beta_diversity_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> x = tal::input_numbers(context, "x");
    std::optional<std::vector<double>> y = tal::input_numbers(context, "y");
    std::optional<double> bray = tal::outcome_number(context.answer, "bray_curtis");
    std::optional<double> jaccard = tal::outcome_number(context.answer, "jaccard");
    std::optional<double> sorensen = tal::outcome_number(context.answer, "sorensen");
    if (!x || !y || !bray || !jaccard || !sorensen || x->size() != y->size() || x->size() > max_paired_species)
        return std::nullopt;
    std::vector<std::string> categories;
    tal::BarGroup first{"sample x", {}};
    tal::BarGroup second{"sample y", {}};
    for (size_t i = 0; i < x->size(); ++i) {
        categories.push_back(fmt::format("sp {}", i + 1));
        first.values.push_back((*x)[i]);
        second.values.push_back((*y)[i]);
    }
    std::string body = tal::bar_chart_svg(categories, {first, second}, {}, "species", "individuals",
                                          "two samples of the same species");
    body += figs::draw_value_rows({{"returned:", fmt::format("Bray-Curtis {}, Jaccard {}, Sorensen {}", sig4(*bray),
                                                             sig4(*jaccard), sig4(*sorensen))}},
                                  360)
                .body;
    std::string caption = fmt::format(
        "Two community samples, x = {} and y = {} (individuals of the same species), and the dissimilarities the model "
        "returns: Bray-Curtis {} (from the abundances), Jaccard {} and Sorensen {} (from presence and absence only).",
        figs::format_list(*x), figs::format_list(*y), sig4(*bray), sig4(*jaccard), sig4(*sorensen));
    return tal::make_model_figure(context, "bars", "Beta diversity of two samples", 374, caption, body);
}

// The three lists hold one entry per sampling occasion and must agree in length. N must be above
// zero because the fitted line's slope is 1/N.
Figure schumacher_eschmeyer_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> c = tal::input_numbers(context, "C");
    std::optional<std::vector<double>> r = tal::input_numbers(context, "R");
    std::optional<std::vector<double>> m = tal::input_numbers(context, "M");
    std::optional<double> n = tal::outcome_number(context.answer, "N");
    if (!c || !r || !m || !n || c->size() != r->size() || c->size() != m->size() || !(*n > 0)) return std::nullopt;
    // The points divide R by C, so a single occasion with an empty catch refuses the figure.
    if (std::find(c->begin(), c->end(), 0.0) != c->end()) return std::nullopt;
    std::vector<Point> points;
    for (size_t i = 0; i < c->size(); ++i) points.emplace_back((*m)[i], (*r)[i] / (*c)[i]);
    // Three empty lists pass the checks above, and max_element on an empty range gives an iterator
    // that must not be dereferenced. The floor of 1 on the next line keeps the axis from
    // collapsing when every M is zero.
    double largest = m->empty() ? 1 : *std::max_element(m->begin(), m->end());
    double x_end = std::max(largest, 1.0) * 1.15;
    // Two points are enough for a straight line through the origin. With a largest M of 200 and N
    // = 500 it runs to x = 230 and y = 0.46.
    Point line[] = {{0, 0}, {x_end, x_end / *n}};
    // Both ends of the line join the y range, so the frame covers the line and the origin as well
    // as the observed shares.
    std::vector<double> extra = {0, x_end / *n};
    figs::Plot plot = figs::plot_frame({0, x_end}, figs::finite_range(figs::collect_values(points, extra)), false,
                                       false, false, true, "marked animals at large M", "share of the catch marked R/C",
                                       "N = " + sig4(*n), points, 5);
    figs::draw_curve(plot, line, "talp-c", "", false);
    figs::draw_dots(plot, points, "talp-d2", 5);
    std::string caption = fmt::format(
        "Schumacher-Eschmeyer mark-recapture: on each occasion the share of the catch already marked, R/C (from C = {}, "
        "R = {}), against the marked animals at large M = {}. In a closed population R/C is about M/N; the line through "
        "the origin has slope 1/N with the model's estimate N = {}.",
        figs::format_list_sig4(*c), figs::format_list_sig4(*r), figs::format_list_sig4(*m), sig4(*n));
    return tal::make_model_figure(context, "fit", "Schumacher-Eschmeyer estimate of a population size",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

// Draws the observed pairs and the power law with the answer's c and z over them; nothing is
// fitted here.
Figure species_area_figure(tal::FigureContext& context) {
    std::optional<std::vector<Point>> pairs = figs::read_point_pairs(context, "A", "S");
    std::optional<double> c = tal::outcome_number(context.answer, "c");
    std::optional<double> z = tal::outcome_number(context.answer, "z");
    if (!pairs || !c || !z) return std::nullopt;
    // Area 1 is seeded into the x range because the marker for c is drawn there: at A = 1 the
    // power law gives S = c whatever z is.
    std::vector<double> areas = {1};
    std::vector<double> ys;
    for (auto [a, s] : *pairs) {
        // Neither logarithmic axis can show zero or a negative value, so one such pair refuses the
        // figure.
        if (!(a > 0) || !(s > 0)) return std::nullopt;
        areas.push_back(a);
        ys.push_back(s);
    }
    auto [lo, hi] = figs::positive_range(areas);
    std::vector<Point> curve;
    for (int k = 0; k <= 40; ++k) {
        // Spaces 41 areas by equal ratios, which are equal distances on the logarithmic axis. From
        // 1 to 10000, k = 20 lands on 100. The curve's heights join ys so that the y range covers
        // both the dots and the fit.
        double area = lo * std::pow(hi / lo, k / 40.0);
        curve.emplace_back(area, *c * std::pow(area, *z));
        ys.push_back(curve.back().second);
    }
    figs::Plot plot = figs::plot_frame({lo, hi}, figs::positive_range(ys), true, true, true, true,
                                       "area A (logarithmic)", "species S (logarithmic)",
                                       fmt::format("S = {} A^{}", sig4(*c), sig4(*z)));
    figs::draw_curve(plot, curve, "talp-c", "", false);
    figs::draw_dots(plot, *pairs, "talp-d2", 5);
    figs::draw_marker(plot, "c = " + sig4(*c), 1, *c);
    double r2 = tal::outcome_number(context.answer, "r2").value_or(NAN);
    std::optional<std::vector<double>> s_list = tal::input_numbers(context, "S");
    std::optional<std::vector<double>> a_list = tal::input_numbers(context, "A");
    if (!s_list || !a_list) return std::nullopt;
    std::string caption = fmt::format(
        "Species-area relation on logarithmic axes: the counts S = {} on areas A = {} (dots) and the power law S = c A^z "
        "drawn with the model's log-log fit c = {}, z = {} (r2 = {}). Marked: c, the species expected on a unit area.",
        figs::format_list_sig4(*s_list), figs::format_list_sig4(*a_list), sig4(*c), sig4(*z), sig4(r2));
    return tal::make_model_figure(context, "fit", "Species-area relation and its power-law fit", figs::plot_height,
                                  caption, figs::finish_plot(plot));
}

// Rebuilds the population step by step from model runs and stacks the age classes of each step
// into one bar. One failed step refuses the figure, whereas a missing growth rate only shortens
// the caption.
Figure leslie_projection_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> f = tal::input_numbers(context, "F");
    std::optional<std::vector<double>> s = tal::input_numbers(context, "S");
    std::optional<std::vector<double>> n0 = tal::input_numbers(context, "n0");
    if (!f || !s || !n0 || n0->size() > max_age_classes) return std::nullopt;
    size_t k = n0->size();
    // The given start takes index 0, so an index into vectors is also the step number used as the
    // bar's x position.
    std::vector<std::vector<double>> vectors = {*n0};
    // Every run starts again from the given inputs with only t replaced; no step is computed from
    // the previous one.
    for (int t = 1; t <= projection_steps; ++t) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(context,
                                                                              {{"t", tal::InputValue::integer(t)}});
        if (!run) return std::nullopt;
        std::optional<std::vector<double>> n_t = tal::outcome_number_list(run->values, "n_t");
        // The stacking loop reads k values from each vector, so a result of any other length must
        // be refused here.
        if (!n_t || n_t->size() != k) return std::nullopt;
        vectors.push_back(std::move(*n_t));
    }
    std::optional<double> lambda = growth_rate(context, *f, *s);
    std::vector<double> totals;
    for (const std::vector<double>& v : vectors) totals.push_back(sum_of(v));
    double top = std::max(0.0, *std::max_element(totals.begin(), totals.end()));
    double last = totals.back();
    // Bars are centred on whole steps, so the x range reaches 0.6 past both ends to give the first
    // and last bars room.
    figs::Plot plot = figs::plot_frame({-0.6, projection_steps + 0.6}, {0, top}, false, false, false, true, "step t",
                                       "population by age class",
                                       fmt::format("t = {}: total {}", projection_steps, sig4(last)));
    for (size_t t = 0; t < vectors.size(); ++t) {
        // Each class starts where the one before ended: classes of 10, 5 and 2 cover 0 to 10, 10
        // to 15 and 15 to 17. The top of the stack is therefore the step's total, which is where
        // the marker for the last step is placed.
        double below = 0;
        for (size_t i = 0; i < k; ++i) {
            double above = below + vectors[t][i];
            draw_bar_segment(plot, static_cast<double>(t), below, above, class_cycle[i % 4], 22);
            below = above;
        }
    }
    Point marked[] = {{projection_steps, last}};
    figs::draw_dots(plot, marked, "talp-m talp-hk", 5);
    std::vector<figs::Swatch> legend;
    for (size_t i = 0; i < std::min<size_t>(k, 4); ++i)
        legend.push_back({std::string(class_cycle[i]), fmt::format("class {}", i + 1)});
    std::string caption = fmt::format(
        "Leslie-matrix projection of an age-structured population (fecundities F = {}, survival S = {}, start n0 = {}): "
        "each bar is the population the model returns at that step, split by age class{}; at t = {} the classes are "
        "{}. Marked: total = {}.",
        figs::format_list(*f), figs::format_list(*s), figs::format_list(*n0),
        lambda ? growth_rate_caption(*lambda) : "", projection_steps, figs::format_list(vectors.back()), sig4(last));
    return tal::make_model_figure(context, "population", "Age-structured population growth (Leslie matrix)",
                                  figs::plot_height, caption, figs::finish_plot(plot) + legend_from_right(legend));
}

// Follows the total population from three different age structures to show that the start does not
// change the eventual growth rate. At least two classes are needed, since with one class the
// newborn and oldest starts would be the same.
Figure leslie_convergence_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> f = tal::input_numbers(context, "F");
    std::optional<std::vector<double>> s = tal::input_numbers(context, "S");
    std::optional<std::vector<double>> n0 = tal::input_numbers(context, "n0");
    if (!f || !s || !n0 || n0->size() < 2 || n0->size() > max_age_classes) return std::nullopt;
    size_t k = n0->size();
    // All three starts share this total, so the curves leave from one point. With n0 = 10, 20, 30
    // the other two are 60, 0, 0 and 0, 0, 60.
    double total = sum_of(*n0);
    std::vector<double> newborn(k, 0.0), oldest(k, 0.0);
    newborn.front() = total;
    oldest.back() = total;
    // Holds pointers to the vectors above, so those must stay in place and unresized while the
    // table is used.
    const std::pair<const char*, const std::vector<double>*> starts[] = {
        {"given n0", &*n0}, {"all newborn", &newborn}, {"all in the oldest class", &oldest}};
    std::vector<std::vector<Point>> series;
    for (const auto& [label, start] : starts) {
        std::vector<Point> points = {{0, total}};
        for (int t = 1; t <= convergence_steps; ++t) {
            std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
                context, {{"n0", number_list_input(*start)}, {"t", tal::InputValue::integer(t)}});
            // Unlike in leslie_projection_figure, a failed run only leaves its point out of the
            // curve. A total of zero is skipped as well, because the logarithmic axis cannot show
            // it.
            if (!run) continue;
            std::optional<double> sum = tal::outcome_number(*run, "total");
            if (sum && *sum > 0) points.emplace_back(t, *sum);
        }
        // A series is added for every start, even when all its runs failed, so series[j] keeps
        // matching starts[j] and the two style lists in the drawing loop.
        series.push_back(std::move(points));
    }
    std::optional<double> lambda = growth_rate(context, *f, *s);
    std::vector<double> ys;
    std::vector<Point> every;
    // Pools the three series so that they share a single y range and can be compared on one axis.
    for (const auto& points : series)
        for (const Point& p : points) {
            ys.push_back(p.second);
            every.push_back(p);
        }
    figs::Plot plot = figs::plot_frame({0, convergence_steps}, figs::positive_range(ys), false, true, false, true,
                                       "step t", "total population (logarithmic)",
                                       lambda ? "lambda = " + sig4(*lambda) : "", every, 2.5);
    static constexpr std::string_view curves[] = {"talp-c", "talp-c2", "talp-c3"};
    static constexpr std::string_view dots[] = {"talp-d", "talp-d2", "talp-d3"};
    for (size_t j = 0; j < series.size(); ++j) {
        figs::draw_curve(plot, series[j], curves[j], starts[j].first, false);
        figs::draw_dots(plot, series[j], dots[j], 2.5);
    }
    std::string caption = fmt::format(
        "Total population projected by the Leslie matrix F = {}, S = {} from three starts of {} individuals (the given "
        "n0 = {}, all newborn, all in the oldest class) on a logarithmic axis, each step a run of the model: after the "
        "starting oscillations all three grow in parallel at the dominant rate{}.",
        figs::format_list(*f), figs::format_list(*s), sig4(total), figs::format_list(*n0),
        lambda ? fmt::format(" lambda = {} per step (the model's growth-rate capability)", sig4(*lambda)) : "");
    return tal::make_model_figure(context, "trajectory", "Leslie projections converge to one growth rate",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

}  // namespace bio
