// Parts shared by the kinetics figures: the linearised plot, the vertical guide line, curve points
// and the re-runs that give progress points and the half-conversion time.
#include <fmt/format.h>

#include <cmath>

#include "figures/kinetics_figures.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"

namespace bio {

using figs::fixed1;
using figs::Point;

// Draws the points, the line y = slope · x + intercept and the markers in one plot. The x range is
// settled first, because the line's two ends are computed from it and then help to set the y
// range. The points, line and markers all go into one frame, which is closed only after the last
// of them is drawn.
tal::FigureRecord linearised_plot_figure(const tal::FigureContext& context, std::string_view title,
                                         const std::vector<Point>& points, double intercept, double slope,
                                         std::string_view x_title, std::string_view y_title, std::string_view header,
                                         const std::vector<PlotMarker>& markers, std::string_view caption) {
    std::vector<double> xs;
    for (const Point& p : points) xs.push_back(p.first);
    for (const PlotMarker& m : markers) xs.push_back(m.x);
    // Zero joins the x values so that the range takes in x = 0, where the line crosses at the
    // intercept and the vertical guide stands.
    xs.push_back(0);
    auto [x_lo, x_hi] = figs::finite_range(xs);
    // With slope 2, intercept 1 and x from -0.5 to 1, the ends are (-0.5, 0) and (1, 3).
    Point line[] = {{x_lo, slope * x_lo + intercept}, {x_hi, slope * x_hi + intercept}};
    std::vector<double> ys;
    for (const Point& p : points) ys.push_back(p.second);
    ys.push_back(line[0].second);
    ys.push_back(line[1].second);
    for (const PlotMarker& m : markers) ys.push_back(m.y);
    figs::Plot plot = figs::plot_frame({x_lo, x_hi}, figs::finite_range(ys), false, false, true, true, x_title, y_title,
                                       header);
    draw_vertical_line(plot, "", 0);
    figs::draw_reference_line(plot, "", 0);
    figs::draw_curve(plot, line, "talp-c", "", false);
    figs::draw_dots(plot, points, "talp-d2", 5);
    // The first marker goes to draw_marker; later ones become a plain dot with a label beside it,
    // so the order of the markers matters to the caller.
    for (size_t i = 0; i < markers.size(); ++i) {
        const PlotMarker& m = markers[i];
        if (i == 0) {
            figs::draw_marker(plot, m.label, m.x, m.y);
            continue;
        }
        // A marker off either axis loses both its dot and its label, so no label stands without
        // its dot.
        if (!figs::axis_shows(plot.x, m.x) || !figs::axis_shows(plot.y, m.y)) continue;
        Point dot[] = {{m.x, m.y}};
        figs::draw_dots(plot, dot, "talp-d3", 5);
        figs::place_plot_label(plot, "talp-mt", m.label,
                               {tal::axis_position(plot.x, m.x), tal::axis_position(plot.y, m.y)}, 5);
    }
    return tal::make_model_figure(context, "linear", title, figs::plot_height, caption, figs::finish_plot(plot));
}

void draw_vertical_line(figs::Plot& plot, std::string_view label, double x) {
    // Outside the x axis nothing is added to the plot, neither the line nor its label.
    if (!figs::axis_shows(plot.x, x)) return;
    double px = tal::axis_position(plot.x, x);
    plot.body += fmt::format("<path class=\"talp-c4\" stroke-dasharray=\"5 4\" d=\"M{0},44 L{0},280\"/>", fixed1(px));
    figs::place_plot_label(plot, "talp-lt", label, {px, 58}, 0);
}

// The result keeps the length and order of the input, so it can be paired with it by index. A zero
// is not skipped but gives an infinity.
std::vector<double> reciprocals(std::span<const double> values) {
    std::vector<double> out;
    for (double v : values) out.push_back(1 / v);
    return out;
}

// At x = k the curve is at half of vmax whatever p is: vmax 10, k 2, p 2 and x 2 give 10 · 4 / (4
// + 4) = 5.
std::vector<Point> hill_curve_points(std::span<const double> s, double vmax, double k, double p) {
    std::vector<Point> out;
    for (double x : s) out.emplace_back(x, vmax * std::pow(x, p) / (std::pow(k, p) + std::pow(x, p)));
    return out;
}

// Pairs m with r / c, so r 3 and c 4 give a height of 0.75. The shortest of the three spans sets
// the number of points, and a zero in c is not filtered out.
std::vector<Point> marked_fraction_points(std::span<const double> m, std::span<const double> r,
                                          std::span<const double> c) {
    std::vector<Point> out;
    for (size_t i = 0; i < m.size() && i < r.size() && i < c.size(); ++i) out.emplace_back(m[i], r[i] / c[i]);
    return out;
}

// Makes one run per time and plots S as a share of s0. A time whose run fails or has no S is left
// out, so the result can be shorter than the times; each point carries its own t and needs no
// index back to them.
std::vector<Point> substrate_fraction_points(tal::FigureContext& context, double s0, std::span<const double> times) {
    std::vector<Point> out;
    for (double t : times) {
        // S0 is changed together with t so that the run starts from the same s0 that its result is
        // divided by.
        std::optional<tal::SolveOutcome> run = tal::solve_with_changed_inputs(
            context, {{"S0", tal::InputValue::number(s0)}, {"t", tal::InputValue::number(t)}});
        if (!run) continue;
        if (std::optional<double> s = tal::outcome_number(*run, "S")) out.emplace_back(t, *s / s0);
    }
    return out;
}

// The time comes from another capability, which gets the caller's inputs; a refused run and a run
// without a t both give nothing.
std::optional<double> half_conversion_time(tal::FigureContext& context, const tal::InputList& inputs) {
    std::optional<tal::SolveOutcome> run = tal::solve_other_capability(context, "bio_michaelis_menten_time", inputs);
    if (!run) return std::nullopt;
    return tal::outcome_number(*run, "t");
}

// The text opens with a semicolon because it is meant to follow a caption that is already there.
std::string half_time_caption(double t) {
    return fmt::format("; half the substrate is converted at t = {} (the model's time capability)",
                       tal::format_significant(4, t));
}

}  // namespace bio
