/*
 * Plots how tracked quantities change as one input is varied, marking the user's own value and
 * shading ranges where a further output takes different values. curve_figure lets Sweep collect
 * solved points, either by stepping outward from the user's value or by a pass over chosen values
 * that may be refined. It then checks that enough points answered and that something varies, trims
 * the points to the plotted range and builds plot, title and caption from them. Sweep's points
 * must be sorted by x before they are refined or drawn.
 */
#include "tal/figures/curve.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/line_plot.hpp"
#include "tal/figures/sweep.hpp"
#include "tal/figures/kit.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr int scan_reach = 400;
constexpr size_t scan_min_evaluations = 24;
constexpr size_t scan_enough_answers = 16;
constexpr uint64_t min_left_to_refine = 8;
constexpr size_t max_shades = 4;
constexpr size_t short_y_title = 34;
constexpr size_t subject_length = 60;
constexpr size_t label_length = 50;

// One solved or refused value of the input. The entries of values follow the candidate's tracked
// list, with an empty one where a quantity has no number, so both can be read by the same index.
struct SweepPoint {
    std::vector<std::optional<double>> values;
    double x = 0.0;
    std::optional<std::string> shade;
    // A shade alone counts as an answer, so a sweep can succeed on an output that has no number.
    bool answered() const {
        return shade.has_value() ||
               std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
    }
};

// A unit of "1" means the quantity has no dimension, so it is left out like an empty one.
std::string unit_part(const std::string& unit) { return unit.empty() || unit == "1" ? std::string() : " " + unit; }

class Sweep {
public:
    Sweep(const EngineFigureContext& context, FigureBudget& budget, const SweepCandidate& candidate)
        : m_context(context), m_budget(budget), m_c(candidate) {}

    SweepPoint point_from(const std::vector<AnswerOutput>& outputs, double x) const {
        SweepPoint p;
        p.x = x;
        for (const QuantityRef& ref : m_c.tracked) p.values.push_back(quantity_number(outputs, ref));
        if (m_c.shade_by)
            for (const AnswerOutput& o : outputs)
                if (o.name == *m_c.shade_by) {
                    p.shade = short_value_text(o.value);
                    break;
                }
        return p;
    }

    // Sorts a try into three results. A solved one becomes a point; one that was cut off goes to
    // too_long, which the caption reports separately; the rest become an empty point, meaning the
    // inputs admit no answer there.
    void evaluate(double x) {
        std::optional<SolveOutcome> outcome = evaluate_point(m_budget, inputs_with_number(m_context.inputs, m_c, x));
        if (outcome) {
            points.push_back(point_from(answer_outputs(*m_budget.model, m_budget.key, *outcome), x));
        } else if (m_budget.cut_off) {
            too_long.push_back(x);
        } else {
            SweepPoint empty;
            empty.x = x;
            // Sized to the tracked list because add_series reads values[q] without checking the
            // length.
            empty.values.resize(m_c.tracked.size());
            points.push_back(std::move(empty));
        }
    }

    // Tries values one unit further out on each turn, below before above: from 10 it goes 9, 11,
    // 8, 12. It stops at 16 answers, counting the user's own point, which costs no solve, or after
    // 4 * max(n, 24) tries, which is 96 for n = 10. The points are left unsorted, so the caller
    // must sort them.
    void scan_outward(size_t n) {
        points.push_back(point_from(m_context.outputs, m_c.value));
        size_t evaluations = 0, limit = 4 * std::max(n, scan_min_evaluations);
        for (int k = 1; k <= scan_reach; ++k)
            for (double x : {m_c.value - k, m_c.value + k}) {
                if (evaluations >= limit || answered() >= scan_enough_answers || budget_refuses(m_budget)) return;
                // A value past a bound is skipped before it counts as a try, so with a minimum of
                // 8 the scan from 10 goes on upward alone after 8.
                if ((m_c.has_minimum && x < m_c.minimum) || (m_c.has_maximum && x > m_c.maximum)) continue;
                evaluate(x);
                ++evaluations;
            }
    }

    // Solves the given values that were not tried before, so it can be called again with an
    // overlapping list. Values in too_long count as tried, which keeps a slow solve from being
    // repeated.
    void pass(const std::vector<double>& values) {
        double x0 = m_c.value;
        // A value this close to the user's is taken as the same one and reuses the outputs at
        // hand: for 50 the tolerance is 5e-11. For 0 it is so small that in effect only 0 itself
        // matches.
        double tolerance = std::max(std::fabs(x0), 1e-300) * 1e-12;
        for (size_t i : evaluation_order(values.size())) {
            double x = values[i];
            bool seen = std::any_of(points.begin(), points.end(), [x](const SweepPoint& p) { return p.x == x; }) ||
                        std::find(too_long.begin(), too_long.end(), x) != too_long.end();
            if (seen) continue;
            if (std::fabs(x - x0) <= tolerance) points.push_back(point_from(m_context.outputs, x0));
            else if (!budget_refuses(m_budget)) evaluate(x);
        }
        stable_sort_by(points, [](const SweepPoint& p) { return p.x; });
    }

    // Looks closer when fewer than half the points answered. The new range runs from the refused
    // point just before the first answer to the one just after the last, as the edges of the
    // answers lie in those gaps. Points must be sorted. Stepped and explicitly listed inputs are
    // left alone, since values in between may not be theirs.
    void refine() {
        if (m_c.integer || m_c.step || m_c.explicit_values) return;
        size_t count = answered();
        if (count == 0 || 2 * count >= points.size()) return;
        uint64_t left = evaluations_left(m_budget);
        if (left < min_left_to_refine) return;
        // The two loops below have no bounds check; they end because count is above 0 here.
        size_t first = 0, last = points.size() - 1;
        while (!points[first].answered()) ++first;
        while (!points[last].answered()) --last;
        double lo = first > 0 ? points[first - 1].x : points[first].x;
        double hi = last + 1 < points.size() ? points[last + 1].x : points[last].x;
        // Half of what is left, held between 8 and 25, is the number of intervals. With 30 left, m
        // is 15 and gives 14 inner values; lo and hi are left out because they were tried already.
        uint64_t m = std::min<uint64_t>(std::max<uint64_t>(left / 2, 8), 25);
        std::vector<double> values;
        for (uint64_t i = 1; i < m; ++i)
            values.push_back(lo + static_cast<double>(i) * (hi - lo) / static_cast<double>(m));
        pass(values);
    }

    size_t answered() const {
        return static_cast<size_t>(
            std::count_if(points.begin(), points.end(), [](const SweepPoint& p) { return p.answered(); }));
    }

    std::vector<SweepPoint> points;
    std::vector<double> too_long;

private:
    const EngineFigureContext& m_context;
    FigureBudget& m_budget;
    // A reference, not a copy: when curve_figure turns its candidate to whole numbers between two
    // passes, this sweep works with the changed one. The candidate must outlive the sweep.
    const SweepCandidate& m_c;
};

// Whether the sweep shows a quantity that takes whole numbers only: no fraction answered, and one
// refused between answered values or next to the user's value, where no bound explains it.
bool fractions_refused(const std::vector<SweepPoint>& points, double x0) {
    double lo = x0, hi = x0;
    for (const SweepPoint& p : points) {
        if (!p.answered()) continue;
        if (!is_whole_value(p.x)) return false;
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    // With answers at 2, 3 and 4 and x0 = 3, a refusal at 2.5 counts. One at 5.5 does not, since
    // it lies outside the answers and may be due to a bound.
    return std::any_of(points.begin(), points.end(), [&](const SweepPoint& p) {
        return !p.answered() && !is_whole_value(p.x) && ((lo < p.x && p.x < hi) || std::fabs(p.x - x0) < 1);
    });
}

std::string y_title(const EngineFigureContext& context, const SweepCandidate& c, size_t series) {
    if (c.tracked.empty() || series == 0) return {};
    const QuantityRef& first = c.tracked.front();
    const AnswerOutput* output = first_output_named(context.outputs, first.name);
    if (c.tracked.size() == 1 || series == 1) {
        std::string label = quantity_label(context.outputs, first);
        // The length is counted in characters, not bytes. A label of more than 34 gives way to the
        // short reference with its unit.
        if (text::char_count(label) <= short_y_title) return label;
        std::string unit = output ? output->unit_text : std::string();
        return quantity_ref_text(first) + (unit.empty() || unit == "1" ? std::string() : fmt::format(" ({})", unit));
    }
    // Several series share one axis, so the title can name no single quantity. The first one's
    // unit is given unless that quantity is an indexed element.
    if (!first.index && output && !output->unit_text.empty() && output->unit_text != "1")
        return fmt::format("Value ({})", output->unit_text);
    return "Value";
}

}  // namespace

namespace {

// The distinct shades of the answered points, in order of first appearance.
std::vector<std::string> shades_of(const std::vector<SweepPoint>& points) {
    std::vector<std::string> shades;
    for (const SweepPoint& p : points)
        if (p.answered() && p.shade && std::find(shades.begin(), shades.end(), *p.shade) == shades.end())
            shades.push_back(*p.shade);
    return shades;
}

// Whether the tracked values do not vary (or there are none).
bool flat_values(const std::vector<SweepPoint>& points) {
    double y_lo = INFINITY, y_hi = -INFINITY;
    bool any_value = false;
    for (const SweepPoint& p : points)
        if (p.answered())
            for (const auto& v : p.values)
                if (v && !std::isnan(*v)) {
                    any_value = true;
                    y_lo = std::min(y_lo, *v);
                    y_hi = std::max(y_hi, *v);
                }
    // The limit is relative: values near 1000 count as flat when they spread by no more than 1e-9.
    // Values that are all 0 pass too, as 0 <= 0.
    return !any_value || y_hi - y_lo <= 1e-12 * std::max(std::fabs(y_lo), std::fabs(y_hi));
}

// The series of each tracked quantity with two values or more, and the shading bands.
void add_series(LinePlot& plot, const SweepCandidate& c, const std::vector<SweepPoint>& points, bool shading) {
    for (size_t q = 0; q < c.tracked.size(); ++q) {
        PlotSeries series{quantity_ref_text(c.tracked[q]), {}};
        size_t found = 0;
        for (const SweepPoint& p : points) {
            const std::optional<double>& v = p.values[q];
            // The flag tells a missing value from a real 0; the 0.0 is just a filler.
            series.points.push_back(PathPoint{v.has_value(), p.x, v.value_or(0.0)});
            found += v.has_value();
        }
        // A single point makes no line, so plot.series may end up shorter than c.tracked.
        if (found >= 2) plot.series.push_back(std::move(series));
    }
    // Points without a shade are passed on as well, so the bands can tell where there was no
    // answer.
    if (shading)
        for (const SweepPoint& p : points) plot.bands.push_back(BandSample{p.x, p.shade});
}

std::string curve_title(const SweepCandidate& c, const std::string& subject) {
    // An element of a list or matrix is named by its place too: the figures of two elements of one
    // input must not share a title.
    const std::string varied = c.location == CandidateLocation::WholeInput
                                   ? lowercase_first_word(shorten_title(c.label, label_length))
                                   : fmt::format("{} ({})", candidate_ref_text(c),
                                                 lowercase_first_word(shorten_title(c.label, label_length)));
    return fmt::format("{} as {} varies",
                       capitalize_first(drop_parenthesized_tail(shorten_title(subject, subject_length))), varied);
}

// What curve_figure works out once and the caption reads. a and b span the answered points, while
// plot_lo and plot_hi also take in the user's value x0. When marked is set, y0 must hold a value
// and something must be tracked, as the caption reads both unchecked.
struct CurveFacts {
    std::string subject;
    double a = 0, b = 0, plot_lo = 0, plot_hi = 0, x0 = 0;
    std::optional<double> y0;
    bool marked = false;
    std::vector<std::string> shades;
    bool shading = false;
};

std::string curve_caption(const EngineFigureContext& context, const SweepCandidate& c, const Sweep& sweep,
                          const CurveFacts& f) {
    const std::vector<SweepPoint>& points = sweep.points;
    const std::string ref = candidate_ref_text(c);
    std::string unit = unit_part(c.display_unit);
    // The points were trimmed to the plotted range before this call, so the counts leave out
    // refusals beyond it.
    size_t answered = static_cast<size_t>(
        std::count_if(points.begin(), points.end(), [](const SweepPoint& p) { return p.answered(); }));
    std::string caption = fmt::format(
        "{} as {} runs from {} to {}{}, every other input as you entered it ({} solutions).",
        capitalize_first(drop_parenthesized_tail(f.subject)), ref, sig4(f.a), sig4(f.b), unit, answered);
    if (answered < points.size())
        caption += fmt::format(" Values in this range where the inputs admit no answer ({} of {}) are left out.",
                               points.size() - answered, points.size());
    // too_long is not trimmed with the points, so the range is applied here.
    size_t slow = static_cast<size_t>(std::count_if(sweep.too_long.begin(), sweep.too_long.end(),
                                                    [&](double x) { return x >= f.plot_lo && x <= f.plot_hi; }));
    if (slow > 0)
        caption += fmt::format(" {} value{} that would take too long to compute here {} left out.", slow,
                               slow == 1 ? "" : "s", slow == 1 ? "is" : "are");
    if (f.marked)
        caption += fmt::format(" Marked: your {} = {}{} gives {} = {}.", ref, sig4(f.x0), unit,
                               quantity_ref_text(c.tracked.front()), sig4(*f.y0));
    if (f.shading) {
        std::string joined;
        for (size_t i = 0; i < f.shades.size(); ++i) joined += (i ? ", " : "") + f.shades[i];
        caption += fmt::format(" Shaded by {}: {}.",
                               lowercase_first_word(meaning_or_name(context.outputs, *c.shade_by)), joined);
    }
    return caption;
}

}  // namespace

std::optional<DrawnFigure> curve_figure(const EngineFigureContext& context, FigureBudget& budget,
                                        const SweepCandidate& given, size_t n) {
    if (given.tracked.empty() && !given.shade_by) return std::nullopt;
    // A private copy, because sweep_whole_numbers may change it below. It has to be declared
    // before the sweep that refers to it.
    SweepCandidate c = given;
    Sweep sweep(context, budget, c);
    if (c.scan_outward) {
        sweep.scan_outward(n);
        stable_sort_by(sweep.points, [](const SweepPoint& p) { return p.x; });
    } else {
        sweep.pass(candidate_values(c, std::max<size_t>(n, 3)));
        if (may_take_whole_numbers_only(c) && fractions_refused(sweep.points, c.value)) {
            // The refused fractions are no values of this quantity; whole numbers take their place.
            sweep_whole_numbers(c);
            std::erase_if(sweep.points, [](const SweepPoint& p) { return !is_whole_value(p.x); });
            // Whole values already tried are skipped, so this pass spends evaluations on new ones
            // alone.
            sweep.pass(candidate_values(c, std::max<size_t>(n, 3)));
        }
        sweep.refine();
    }
    std::vector<SweepPoint>& points = sweep.points;
    // Two answers are enough for a stepped input, whose points are drawn one by one; a continuous
    // curve needs three.
    if (sweep.answered() < (c.integer || c.step ? 2u : 3u)) return std::nullopt;

    CurveFacts f;
    f.shades = shades_of(points);
    f.shading = f.shades.size() >= 2 && f.shades.size() <= max_shades;
    const bool flat = flat_values(points);
    // A flat quantity is still worth a figure if two to four shades divide the range.
    if (flat && !f.shading) return std::nullopt;

    f.a = INFINITY;
    f.b = -INFINITY;
    for (const SweepPoint& p : points)
        if (p.answered()) {
            f.a = std::min(f.a, p.x);
            f.b = std::max(f.b, p.x);
        }
    f.x0 = c.value;
    // The range is widened to the user's value so that its marker fits. With answers from 2 to 8
    // and a value of 10 it becomes 2 to 10, and a refused point at 12 is dropped below. A NaN
    // value is kept out of the range.
    f.plot_lo = std::isnan(f.x0) ? f.a : std::min(f.a, f.x0);
    f.plot_hi = std::isnan(f.x0) ? f.b : std::max(f.b, f.x0);
    std::erase_if(points, [&](const SweepPoint& p) { return p.x < f.plot_lo || p.x > f.plot_hi; });

    LinePlot plot;
    plot.x_low = f.plot_lo;
    plot.x_high = f.plot_hi;
    add_series(plot, c, points, f.shading);
    f.y0 = c.tracked.empty() ? std::nullopt : quantity_number(context.outputs, c.tracked.front());
    // flat implies shading here, and that figure is about the shades, so no marker is set.
    f.marked = f.y0.has_value() && !flat;
    if (f.marked) {
        plot.marker = std::pair{f.x0, *f.y0};
        plot.marker_label = fmt::format("{} = {} at {} = {}", quantity_ref_text(c.tracked.front()), sig4(*f.y0),
                                        candidate_ref_text(c), sig4(f.x0));
    }
    plot.x_title = input_axis_label(c);
    plot.y_title = y_title(context, c, plot.series.size());
    plot.header = context.answer_summary;
    plot.points = c.integer || c.step.has_value();
    plot.log_x = c.geometric;

    // On a flat curve the subject is the shading output, which exists because the shades came from
    // it.
    if (!flat && !c.tracked.empty()) f.subject = quantity_label(context.outputs, c.tracked.front());
    else if (c.shade_by) f.subject = meaning_or_name(context.outputs, *c.shade_by);

    DrawnFigure figure;
    figure.title = curve_title(c, f.subject);
    figure.caption = curve_caption(context, c, sweep, f);
    figure.body = line_plot_svg(plot);
    return figure;
}

// Gives a title through the same curve_title without solving anything, so it cannot test for flat
// values. The subject is the candidate's first tracked quantity, else the context's, else the
// shading output, else the primary output.
std::string curve_figure_title(const EngineFigureContext& context, const SweepCandidate& candidate) {
    const std::vector<QuantityRef>& tracked = candidate.tracked.empty() ? context.tracked : candidate.tracked;
    std::string subject;
    if (!tracked.empty()) subject = quantity_label(context.outputs, tracked.front());
    else if (candidate.shade_by) subject = meaning_or_name(context.outputs, *candidate.shade_by);
    else subject = meaning_or_name(context.outputs, context.primary_name);
    return curve_title(candidate, subject);
}

}  // namespace tal
