/*
 * Plots complex outputs as markers on the complex plane and, where an input can be varied, the
 * lines their values trace as it changes. complex_roots_figure picks the outputs, reads their
 * present values, solves the model over the first ranked candidate and hands the results to
 * complex_plane_svg. Names, the values of a sweep point and the tracks share one index, so entry k
 * refers to the same output in each.
 */
#include "tal/figures/complex_roots.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tal/figures/document.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/sweep.hpp"
#include "tal/num.hpp"

namespace tal {

namespace {

constexpr size_t max_complex_outputs = 4;
constexpr size_t max_sweep_points = 31;
constexpr uint64_t min_sweep_points = 9;
constexpr double sweep_share = 0.3;
constexpr double marker_label_step = 16;

struct SweepPoint {
    double x = 0.0;
    std::vector<std::optional<Complex>> values;  // one per complex output
};

// Takes the first outputs that are objects with both "re" and "im", in output order, up to the
// cap. Only the two keys are checked here; complex_named may still find no readable number in
// them.
std::vector<std::string> complex_outputs(const std::vector<AnswerOutput>& outputs) {
    std::vector<std::string> names;
    for (const AnswerOutput& o : outputs) {
        if (names.size() >= max_complex_outputs) break;
        if (o.value.is_object() && o.value.find("re") != nullptr && o.value.find("im") != nullptr)
            names.push_back(o.name);
    }
    return names;
}

std::optional<Complex> complex_named(const std::vector<AnswerOutput>& outputs, const std::string& name) {
    const AnswerOutput* output = first_output_named(outputs, name);
    return output != nullptr ? read_complex_value(output->value) : std::nullopt;
}

// The circle is drawn when an output is named exactly "radius" or its meaning contains that word
// in lower case.
bool wants_unit_circle(const std::vector<AnswerOutput>& outputs) {
    return std::any_of(outputs.begin(), outputs.end(), [](const AnswerOutput& o) {
        return o.name == "radius" || o.meaning.find("radius") != std::string::npos;
    });
}

std::string marker_list(const std::vector<ComplexMarker>& markers) {
    std::string out;
    for (size_t i = 0; i < markers.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("{} = {}", markers[i].name, complex_text(markers[i].value));
    }
    return out;
}

}  // namespace

std::string complex_plane_svg(const std::vector<ComplexTrack>& tracks, const std::vector<ComplexMarker>& markers,
                              bool unit_circle, std::string_view header) {
    // Starting from 0 keeps the origin inside both axes even if the roots lie far off. With the
    // circle, -1 and 1 join both lists so that the whole of it fits.
    std::vector<double> xs{0.0}, ys{0.0};
    if (unit_circle) {
        xs.insert(xs.end(), {-1.0, 1.0});
        ys.insert(ys.end(), {-1.0, 1.0});
    }
    for (const ComplexTrack& track : tracks)
        for (const Complex& z : track) {
            xs.push_back(z.re);
            ys.push_back(z.im);
        }
    for (const ComplexMarker& m : markers) {
        xs.push_back(m.value.re);
        ys.push_back(m.value.im);
    }
    auto [x, y] = plane_axes(xs, ys);
    std::string svg;
    draw_axes(svg, x, y, "Real part", "Imaginary part", header);
    // The clip area runs from x = 96 to 504 and y = 44 to 278. Circle and tracks are cut to it;
    // markers are added after the group closes, so their labels may reach past the edge.
    svg +=
        "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
        "<g clip-path=\"url(#CLIPID)\">";
    if (unit_circle) {
        double ox = axis_position(x, 0), oy = axis_position(y, 0);
        // The radius is measured along the real axis alone, so the circle is true on the imaginary
        // axis only if plane_axes gives both the same scale.
        double r = std::fabs(axis_position(x, 1) - ox);
        svg += fmt::format("<circle class=\"talp-c4\" stroke-dasharray=\"5 4\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>",
                           fixed1(ox), fixed1(oy), fixed1(r));
    }
    for (size_t k = 0; k < tracks.size(); ++k) {
        std::vector<PathPoint> points;
        for (const Complex& z : tracks[k]) points.push_back(PathPoint{true, z.re, z.im});
        std::string d = path_data(points, x, y);
        if (!d.empty()) svg += fmt::format("<path class=\"{}\" d=\"{}\"/>", cycle_class("talp-c", k), d);
    }
    svg += "</g>";
    // Label i sits at py - 8 + 16 * i, which keeps the labels of equal roots apart: the first goes
    // 8 above the shared point and the second 8 below it.
    for (size_t i = 0; i < markers.size(); ++i) {
        double px = axis_position(x, markers[i].value.re), py = axis_position(y, markers[i].value.im);
        std::string label = escape_markup(fmt::format("{} = {}", markers[i].name, complex_text(markers[i].value)));
        svg += fmt::format(
            "<circle class=\"talp-m talp-hk\" cx=\"{}\" cy=\"{}\" r=\"6\"/><text class=\"talp-mt\" x=\"{}\" "
            "y=\"{}\">{}</text>",
            fixed1(px), fixed1(py), fixed1(px + 9), fixed1(py - 8 + marker_label_step * static_cast<double>(i)), label);
    }
    return svg;
}

// Spends about 30% of the evaluations left, but at least 9 where that many remain, and at most 31.
// With 200 left the share of 60 is cut to 31; with 20 left the share of 6 rises to 9; with 5 left
// it takes 5. Below 3 it returns 2, even for 0, and the caller's budget check then decides what is
// solved.
size_t complex_sweep_points(uint64_t left) {
    uint64_t share = static_cast<uint64_t>(sweep_share * static_cast<double>(left));
    uint64_t n = std::max(share, std::min(left, min_sweep_points));
    if (n < 3) n = 2;
    return static_cast<size_t>(std::min<uint64_t>(n, max_sweep_points));
}

std::optional<DrawnFigure> complex_roots_figure(const EngineFigureContext& context, FigureBudget& budget,
                                                const std::vector<SweepCandidate>& ranked) {
    std::vector<std::string> names = complex_outputs(context.outputs);
    if (names.empty()) return std::nullopt;
    std::vector<ComplexMarker> markers;
    // An output whose value cannot be read gets no marker but keeps its name, so there can be
    // fewer markers than tracks.
    for (const std::string& name : names)
        if (std::optional<Complex> z = complex_named(context.outputs, name)) markers.push_back(ComplexMarker{name, *z});
    std::vector<ComplexTrack> tracks(names.size());
    // Only the first candidate is swept. With none, the tracks stay empty and the figure shows the
    // markers alone.
    const SweepCandidate* c = ranked.empty() ? nullptr : &ranked.front();
    if (c != nullptr) {
        std::vector<double> values = candidate_values(*c, complex_sweep_points(evaluations_left(budget)));
        std::vector<SweepPoint> points;
        // Points are solved in the order evaluation_order gives, not from left to right, and the
        // loop ends when the budget refuses. What was solved until then is still drawn.
        for (size_t i : evaluation_order(values.size())) {
            if (budget_refuses(budget)) break;
            std::optional<SolveOutcome> outcome = evaluate_point(budget,
                                                                 inputs_with_number(context.inputs, *c, values[i]));
            if (!outcome) continue;
            std::vector<AnswerOutput> outputs = answer_outputs(*budget.model, budget.key, *outcome);
            SweepPoint point{values[i], {}};
            // One entry is added per name, empty or not, since the loop below reads p.values[k]
            // for each k.
            for (const std::string& name : names) point.values.push_back(complex_named(outputs, name));
            points.push_back(std::move(point));
        }
        // The tracks are drawn as lines through their points in sequence, so the points must be
        // back in order of x before they are split up. Where root k has no value, its line joins
        // the neighbours directly.
        stable_sort_by(points, [](const SweepPoint& p) { return p.x; });
        for (const SweepPoint& p : points)
            for (size_t k = 0; k < names.size(); ++k)
                if (p.values[k]) tracks[k].push_back(*p.values[k]);
    }
    bool circle = wants_unit_circle(context.outputs);
    DrawnFigure figure;
    figure.body = complex_plane_svg(tracks, markers, circle, context.answer_summary);
    figure.title = c != nullptr ? fmt::format("The roots in the complex plane as {} varies", candidate_ref_text(*c))
                                : std::string("The roots in the complex plane");
    figure.caption = fmt::format("Your inputs give {}.", marker_list(markers));
    if (c != nullptr) {
        auto [low, high] = sweep_range(*c);
        figure.caption += fmt::format(
            " The lines trace each root as {} runs from {} to {} (the other inputs as entered).",
            candidate_ref_text(*c), format_significant(4, low), format_significant(4, high));
    }
    if (circle) figure.caption += " Dashed: the unit circle.";
    return figure;
}

}  // namespace tal
