// The enzyme kinetics figures: fitted rate laws over the measurements, linearised plots,
// inhibition curves, and progress and chemostat curves whose every point is a run of the model.
#include "figures/kinetics_figures.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tal/figures/records.hpp"
#include "tal/num.hpp"

namespace bio {

namespace {

using figs::Point;

// ln 50 and ln 10 as written, so that the end times do not depend on the C library's log.
constexpr double ln_50 = 3.912023005428146;
// Goes with the factor 0.9 where an end time is computed: reaching a tenth of S0 takes (Km ln 10 +
// 0.9 S0)/Vmax under the integrated rate law. ln_50 pairs with 0.98 in the same way, for a
// fiftieth left.
constexpr double ln_10 = 2.302585092994046;
// An absolute difference, in the units of the inhibitor concentration, below which two readings
// count as the same level.
constexpr double level_tolerance = 1e-12;
// Equals the number of entries in line_classes and dot_classes, which the inhibition figures index
// directly by level. Raising it means adding a class to both arrays, or the index runs past their
// end.
constexpr size_t max_levels = 4;

// A missing input is formatted as an empty list, so a caption can be built without a check of its
// own. The figures test the inputs they depend on before they get this far.
std::string list_of(const tal::FigureContext& context, std::string_view name) {
    return figs::format_list_sig4(tal::input_numbers(context, name).value_or(std::vector<double>{}));
}

std::vector<double> firsts(const std::vector<Point>& points) {
    std::vector<double> out;
    for (const Point& p : points) out.push_back(p.first);
    return out;
}

// Keeps the order of the points. The callers use the result to work out the vertical range and
// append further values, such as 0 or Vmax, that the frame has to include.
std::vector<double> seconds(const std::vector<Point>& points) {
    std::vector<double> out;
    for (const Point& p : points) out.push_back(p.second);
    return out;
}

// The fit values a figure needs; nothing unless every one is in the answer.
std::optional<std::vector<double>> fit_values(const tal::FigureContext& context,
                                              std::initializer_list<std::string_view> names) {
    // Values are collected in the order of the names, and callers unpack them by position, so a
    // changed name list needs the matching change in the indices.
    std::vector<double> out;
    for (std::string_view name : names) {
        std::optional<double> v = tal::outcome_number(context.answer, name);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// The counterpart of fit_values for the given inputs: it reads the answer's SI values, fails as a
// whole if one name is missing, and returns the rest of the contract unchanged, with positions
// following the names.
std::optional<std::vector<double>> si_values(const tal::FigureContext& context,
                                             std::initializer_list<std::string_view> names) {
    std::vector<double> out;
    for (std::string_view name : names) {
        std::optional<double> v = tal::si_value_of(context.answer.si, name);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// Entry k here and entry k of dot_classes belong together, so that a line and the measurements
// behind it are drawn as a pair.
constexpr std::string_view line_classes[] = {"talp-c", "talp-c2", "talp-c3", "talp-c4"};
constexpr std::string_view dot_classes[] = {"talp-d", "talp-d2", "talp-d3", "talp-d4"};

// Measurements of a competitive-inhibition fit grouped by inhibitor level, in order of first appearance.
struct Inhibition {
    // Parallel arrays: index j in all three is one measurement. read_inhibition checks that the
    // lengths agree, and the loops over j rely on it.
    std::vector<double> s, i, v;
    double vmax, km, ki;
    std::vector<double> levels;
    // Returns the index of the first level within the tolerance, or levels.size() when there is
    // none. Callers compare with that size to detect a new level, so the result must not be used
    // as an index unchecked.
    size_t level_of(double x) const {
        for (size_t k = 0; k < levels.size(); ++k)
            if (std::fabs(x - levels[k]) < level_tolerance) return k;
        return levels.size();
    }
};

// Both inhibition figures start here, so they accept the same data and number the levels alike.
// Missing inputs, missing fit values or lists of unequal length give nothing.
std::optional<Inhibition> read_inhibition(const tal::FigureContext& context) {
    std::optional<std::vector<double>> s = tal::input_numbers(context, "S");
    std::optional<std::vector<double>> i = tal::input_numbers(context, "I");
    std::optional<std::vector<double>> v = tal::input_numbers(context, "v");
    std::optional<std::vector<double>> fit = fit_values(context, {"Vmax", "Km", "Ki"});
    if (!s || !i || !v || !fit || s->size() != i->size() || s->size() != v->size()) return std::nullopt;
    // Aggregate initialisation follows the order of the members, and the fit values follow the
    // names asked for above. Reordering the three doubles in the struct would silently mix up
    // Vmax, Km and Ki.
    Inhibition data{*s, *i, *v, (*fit)[0], (*fit)[1], (*fit)[2], {}};
    // Adds a level only when no earlier one matches. I = 0, 0, 5, 5, 10 gives the levels 0, 5, 10,
    // so the first two measurements belong to index 0 and the last to index 2.
    for (double x : data.i)
        if (data.level_of(x) == data.levels.size()) data.levels.push_back(x);
    if (data.levels.size() > max_levels) return std::nullopt;
    return data;
}

}  // namespace

// The curve is computed here from the fitted Vmax and Km with the rate law, not by running the
// model again. The fit must be positive, which also keeps Km + x away from zero at x = 0.
Figure michaelis_menten_fit_figure(tal::FigureContext& context) {
    std::optional<std::vector<Point>> points = figs::read_point_pairs(context, "S", "v");
    std::optional<std::vector<double>> fit = fit_values(context, {"Vmax", "Km"});
    if (!points || !fit) return std::nullopt;
    double vmax = (*fit)[0], km = (*fit)[1];
    // Written as negated comparisons so that NaN is rejected as well; vmax <= 0 would let it
    // through.
    if (!(vmax > 0) || !(km > 0)) return std::nullopt;
    // Starting from Km keeps the marked point inside the frame when the measurements all lie below
    // it. With Km = 10 and S up to 4, the axis runs to 12.
    double hi = km;
    for (const Point& p : *points) hi = std::max(hi, p.first);
    std::vector<Point> curve;
    // Gives 81 points including both ends. The product is a double before the division by 80, so
    // no integer division takes place.
    for (int i = 0; i <= 80; ++i) {
        double x = 1.2 * hi * i / 80;
        curve.emplace_back(x, vmax * x / (km + x));
    }
    // Zero and Vmax join the measured rates so that the range holds the origin of the curve and
    // the reference line, which the measurements may never come near.
    std::vector<double> ys = seconds(*points);
    ys.push_back(0);
    ys.push_back(vmax);
    figs::Plot plot = figs::plot_frame({0, 1.2 * hi}, figs::finite_range(ys), false, false, false, true, "substrate S",
                                       "rate v", fmt::format("Vmax = {}, Km = {}", sig4(vmax), sig4(km)));
    figs::draw_reference_line(plot, "Vmax", vmax);
    figs::draw_curve(plot, curve, "talp-c", "", false);
    figs::draw_dots(plot, *points, "talp-d2", 5);
    figs::draw_marker(plot, "S = Km = " + sig4(km), km, vmax / 2);
    std::string caption = fmt::format(
        "Michaelis-Menten fit to {} measured rates (S = {}): the model returns Vmax = {} and Km = {}; the curve drawn "
        "is v = Vmax S/(Km + S) with those two values. Marked: S = Km, v = Vmax/2 = {}.",
        points->size(), list_of(context, "S"), sig4(vmax), sig4(km), sig4(vmax / 2));
    return tal::make_model_figure(context, "fit", "Michaelis-Menten kinetics: measured rates and fitted curve",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

// Rewriting the rate law as Vmax = v + (v/S) Km makes each measurement a straight line in the
// plane of the parameters. Error-free data would give lines that share one point, the true pair.
Figure direct_linear_plot_figure(tal::FigureContext& context) {
    std::optional<std::vector<Point>> points = figs::read_point_pairs(context, "S", "v");
    std::optional<std::vector<double>> fit = fit_values(context, {"Vmax", "Km"});
    if (!points || !fit) return std::nullopt;
    double vmax = (*fit)[0], km = (*fit)[1];
    double s_max = -INFINITY;
    for (const Point& p : *points) {
        // S is a divisor in the slope, and -S has to lie left of the axis. One measurement that is
        // not positive drops the whole figure.
        if (!(p.first > 0)) return std::nullopt;
        s_max = std::max(s_max, p.first);
    }
    // The right edge is at least twice Km, so the crossing falls in the left half of the positive
    // side or at its middle. With a largest S of 10, Km = 3 gives 6, while Km = 1 gives 4 because
    // a fifth of S takes over.
    double xr = 2 * std::max(km, s_max / 5);
    std::vector<Point> ends;
    // Collects the two axis intercepts of every measurement before the frame is made, as the frame
    // takes them as an argument. The radius 3.5 passed along is the one the dots are drawn with
    // below, and the two should stay equal.
    for (const auto& [s, v] : *points) {
        ends.emplace_back(-s, 0);
        ends.emplace_back(0, v);
    }
    figs::Plot plot = figs::plot_frame({-1.1 * s_max, xr}, {0, 2 * vmax}, false, false, false, false, "Km", "Vmax",
                                       fmt::format("lines meet at Km = {}, Vmax = {}", sig4(km), sig4(vmax)), ends,
                                       3.5);
    // Classes repeat after three, so measurements 0 and 3 look alike. For S = 2, v = 4 and a right
    // edge of 6, the line goes from (-2, 0) through (0, 4) to (6, 16).
    for (size_t i = 0; i < points->size(); ++i) {
        auto [s, v] = (*points)[i];
        Point line[] = {{-s, 0}, {xr, v + (v / s) * xr}};
        figs::draw_curve(plot, line, line_classes[i % 3], "", false);
        // Hides the outer vector of the same name on purpose of scope only: here it holds just the
        // two intercepts of the current measurement.
        Point ends[] = {{-s, 0}, {0, v}};
        figs::draw_dots(plot, ends, dot_classes[i % 3], 3.5);
    }
    // The horizontal range extends to negative values, so the line Km = 0, on which the rates v
    // are read, is inside the plot and has to be drawn separately.
    draw_vertical_line(plot, "", 0);
    figs::draw_marker(plot, fmt::format("Km = {}, Vmax = {}", sig4(km), sig4(vmax)), km, vmax);
    std::string caption = fmt::format(
        "Direct linear plot of the {} measured rates (S = {}, v = {}): each measurement is the line through (-S, 0) "
        "and (0, v), the (Km, Vmax) pairs that would explain it exactly. The lines meet near the parameters the "
        "model's fit returns. Marked: Km = {}, Vmax = {}.",
        points->size(), list_of(context, "S"), list_of(context, "v"), sig4(km), sig4(vmax));
    return tal::make_model_figure(context, "fit-2", "Direct linear plot: every measurement as a line in (Km, Vmax)",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

// Compares the fitted Hill curve with the one for n = 1 at the same Vmax and K. Both pass through
// Vmax/2 at S = K whatever n is, so the marked point is where they cross.
Figure hill_fit_figure(tal::FigureContext& context) {
    std::optional<std::vector<Point>> points = figs::read_point_pairs(context, "S", "v");
    std::optional<std::vector<double>> fit = fit_values(context, {"Vmax", "K", "n"});
    if (!points || !fit) return std::nullopt;
    double vmax = (*fit)[0], k = (*fit)[1], n = (*fit)[2];
    if (!(k > 0)) return std::nullopt;
    std::vector<double> xs = firsts(*points);
    // A logarithmic axis has no place for zero or negative S, so one such measurement gives up the
    // figure instead of being left out.
    for (double s : xs)
        if (!(s > 0)) return std::nullopt;
    // K joins the range so that the marker is inside the frame even if no measurement reaches it.
    // The limits are then widened by a factor of two each way: S from 1 to 8 with K = 4 gives 0.5
    // to 16.
    xs.push_back(k);
    auto [lo, hi] = figs::positive_range(xs);
    std::vector<double> sweep = tal::sweep_values(81, true, lo / 2, 2 * hi);
    // Starts with 0 and Vmax, the limits of the Hill curve for positive n, before the measured
    // rates are added.
    std::vector<double> ys = {0, vmax};
    for (const Point& p : *points) ys.push_back(p.second);
    figs::Plot plot = figs::plot_frame({lo / 2, 2 * hi}, figs::finite_range(ys), true, false, false, true,
                                       "S (logarithmic)", "rate v",
                                       fmt::format("Vmax = {}, K = {}, n = {}", sig4(vmax), sig4(k), sig4(n)));
    figs::draw_curve(plot, hill_curve_points(sweep, vmax, k, n), "talp-c", "fit, n = " + sig4(n), false);
    figs::draw_curve(plot, hill_curve_points(sweep, vmax, k, 1), "talp-c4", "n = 1", true);
    figs::draw_dots(plot, *points, "talp-d2", 5);
    figs::draw_marker(plot, "S = K = " + sig4(k), k, vmax / 2);
    std::string caption = fmt::format(
        "Hill-equation fit to v = {} at S = {} (logarithmic S): the curve v = Vmax S^n/(K^n + S^n) drawn with the "
        "model's fit Vmax = {}, K = {}, n = {}, beside the non-cooperative curve with the same Vmax and K (n = 1, "
        "dashed). Marked: S = K, v = Vmax/2.",
        list_of(context, "v"), list_of(context, "S"), sig4(vmax), sig4(k), sig4(n));
    return tal::make_model_figure(context, "fit", "Hill fit: a cooperative, sigmoid response", figs::plot_height,
                                  caption, figs::finish_plot(plot));
}

namespace {

// The three straight-line forms of a Michaelis-Menten fit: where a measurement (S, v) is drawn
// (nothing leaves it out), the line's intercept and slope and the two marked points from the fitted
// Vmax and Km, the axis titles and the caption ({0} S, {1} v, {2} Vmax, {3} Km, {4} the fit's r2).
struct StraightLineForm {
    std::string_view title;
    std::string_view x_title;
    std::string_view y_title;
    // A run-time format string whose placeholders are numbered, so a form may leave out an
    // argument, as two of them do with {4}. The numbers must match the argument order in
    // straight_line_figure.
    std::string_view caption;
    // The three functions are plain pointers, which the lambdas below convert to because they
    // capture nothing.
    std::optional<Point> (*point)(double s, double v);
    // The pair is not a position: first is the intercept and second the slope.
    Point (*line)(double vmax, double km);
    std::vector<PlotMarker> (*marks)(double vmax, double km);
};

// The line falls with slope -Km. For Vmax = 10 and Km = 2 it starts at 10 and reaches zero at v/S
// = 5, which is Vmax/Km, the second mark. Only S = 0 is left out, since v is never a divisor here.
const StraightLineForm eadie_hofstee{
    "Eadie-Hofstee plot with its fitted line",
    "v/S",
    "v",
    "Eadie-Hofstee plot of S = {0}, v = {1}: points at (v/S, v) and the line v = Vmax - Km (v/S) with the model's fit "
    "Vmax = {2}, Km = {3}. Marked: the intercepts Vmax and Vmax/Km (derived).",
    [](double s, double v) -> std::optional<Point> {
        if (s == 0) return std::nullopt;
        return Point{v / s, v};
    },
    [](double vmax, double km) {
        return Point{vmax, -km};
    },
    [](double vmax, double km) -> std::vector<PlotMarker> {
        return {{0, vmax, "Vmax = " + sig4(vmax)}, {vmax / km, 0, "Vmax/Km = " + sig4(vmax / km)}};
    }};

// Here v is the divisor, so a zero rate is left out while S = 0 with a nonzero rate stays. For
// Vmax = 10 and Km = 2 the intercept is 0.2 and the slope 0.1, and the line meets zero at S = -2,
// the mark at -Km.
const StraightLineForm hanes_woolf{
    "Hanes-Woolf plot with its fitted line",
    "S",
    "S/v",
    "Hanes-Woolf plot of S = {0}, v = {1}: points at (S, S/v) and the line S/v = S/Vmax + Km/Vmax with the model's "
    "fit Vmax = {2}, Km = {3}. Marked: the intercepts -Km and Km/Vmax, derived from the returned values.",
    [](double s, double v) -> std::optional<Point> {
        if (v == 0) return std::nullopt;
        return Point{s, s / v};
    },
    [](double vmax, double km) {
        return Point{km / vmax, 1 / vmax};
    },
    [](double vmax, double km) -> std::vector<PlotMarker> {
        return {{0, km / vmax, "Km/Vmax = " + sig4(km / vmax)}, {-km, 0, "-Km = " + sig4(-km)}};
    }};

// Both S and v are inverted, so a zero in either leaves the measurement out. For Vmax = 10 and Km
// = 2 the intercept is 0.1 and the slope 0.2, which puts the crossing with the horizontal axis at
// -0.5, that is -1/Km.
const StraightLineForm lineweaver_burk{
    "Lineweaver-Burk plot with its fitted line",
    "1/S",
    "1/v",
    "Lineweaver-Burk (double-reciprocal) plot of S = {0}, v = {1}: points at (1/S, 1/v) and the line 1/v = "
    "(Km/Vmax)(1/S) + 1/Vmax drawn with the model's fit Vmax = {2}, Km = {3} (r2 = {4}). Marked: the intercepts "
    "1/Vmax and -1/Km, derived from the returned values.",
    [](double s, double v) -> std::optional<Point> {
        if (s == 0 || v == 0) return std::nullopt;
        return Point{1 / s, 1 / v};
    },
    [](double vmax, double km) {
        return Point{1 / vmax, km / vmax};
    },
    [](double vmax, double km) -> std::vector<PlotMarker> {
        return {{0, 1 / vmax, "1/Vmax = " + sig4(1 / vmax)}, {-1 / km, 0, "-1/Km = " + sig4(-1 / km)}};
    }};

// Does the work common to the three plots: it reads the measurements and the fit, transforms the
// points, fills the caption and passes the line and its marks on. What differs between the plots
// is held in the form.
Figure straight_line_figure(tal::FigureContext& context, const StraightLineForm& form) {
    std::optional<std::vector<Point>> measured = figs::read_point_pairs(context, "S", "v");
    std::optional<std::vector<double>> fit = fit_values(context, {"Vmax", "Km"});
    if (!measured || !fit) return std::nullopt;
    double vmax = (*fit)[0], km = (*fit)[1];
    // A missing r2 does not stop the figure. NaN stands in for it, and only the Lineweaver-Burk
    // caption prints the value.
    double r2 = tal::outcome_number(context.answer, "r2").value_or(NAN);
    std::vector<Point> points;
    // Measurements the form cannot place are skipped here, but the caption still lists them,
    // because it takes S and v from the inputs.
    for (auto [s, v] : *measured)
        if (std::optional<Point> p = form.point(s, v)) points.push_back(*p);
    // The caption is not a compile-time constant here, so fmt::runtime is needed and a bad
    // placeholder shows up as an exception when the figure is made.
    std::string caption = fmt::format(fmt::runtime(form.caption), list_of(context, "S"), list_of(context, "v"),
                                      sig4(vmax), sig4(km), sig4(r2));
    auto [intercept, slope] = form.line(vmax, km);
    return linearised_plot_figure(context, form.title, points, intercept, slope, form.x_title, form.y_title,
                                  fmt::format("Vmax = {}, Km = {}", sig4(vmax), sig4(km)), form.marks(vmax, km),
                                  caption);
}

}  // namespace

Figure eadie_hofstee_figure(tal::FigureContext& context) { return straight_line_figure(context, eadie_hofstee); }
Figure hanes_woolf_figure(tal::FigureContext& context) { return straight_line_figure(context, hanes_woolf); }
Figure lineweaver_burk_figure(tal::FigureContext& context) { return straight_line_figure(context, lineweaver_burk); }

// Taking logarithms of the Hill equation gives log(Y/(1 - Y)) = n log S - n log K, hence the slope
// n and the intercept -n log K. With n = 2 and K = 10 the intercept is -2, and the line crosses
// zero at log S = 1, the marked half saturation.
Figure hill_plot_figure(tal::FigureContext& context) {
    std::optional<std::vector<Point>> measured = figs::read_point_pairs(context, "S", "Y");
    std::optional<std::vector<double>> fit = fit_values(context, {"n", "K"});
    if (!measured || !fit) return std::nullopt;
    double n = (*fit)[0], k = (*fit)[1];
    if (!(k > 0)) return std::nullopt;
    std::vector<Point> points;
    // Saturations of 0 or 1 have no finite logit and S must be positive for its logarithm, so such
    // measurements are left out one by one while the rest are drawn.
    for (auto [s, y] : *measured)
        if (s > 0 && y > 0 && y < 1) points.emplace_back(std::log10(s), std::log10(y / (1 - y)));
    std::string caption = fmt::format(
        "Hill plot of the fractional saturations Y = {} at S = {}: points at (log S, log(Y/(1 - Y))) and the line of "
        "slope n through log K, with the model's fit n = {}, K = {}; a slope above 1 means cooperative binding. "
        "Marked: half saturation at S = K.",
        list_of(context, "Y"), list_of(context, "S"), sig4(n), sig4(k));
    return linearised_plot_figure(context, "Hill plot: cooperativity from the slope", points, -n * std::log10(k), n,
                                  "log10 S", "log10(Y/(1 - Y))", fmt::format("n = {}, K = {}", sig4(n), sig4(k)),
                                  {{std::log10(k), 0, "S = K = " + sig4(k)}}, caption);
}

// Draws one curve per inhibitor level from the fitted parameters, with the measurements of that
// level in the matching dot class.
Figure competitive_inhibition_figure(tal::FigureContext& context) {
    std::optional<Inhibition> data = read_inhibition(context);
    if (!data) return std::nullopt;
    // Km is the starting value, so the axis reaches past it even when the largest measured S is
    // smaller.
    double m = data->km;
    for (double s : data->s) m = std::max(m, s);
    std::vector<double> sweep = tal::sweep_values(81, false, 0, 1.2 * m);
    std::vector<double> ys = data->v;
    ys.push_back(0);
    ys.push_back(data->vmax);
    figs::Plot plot = figs::plot_frame(
        {0, 1.2 * m}, figs::finite_range(ys), false, false, false, true, "substrate S", "rate v",
        fmt::format("Vmax = {}, Km = {}, Ki = {}", sig4(data->vmax), sig4(data->km), sig4(data->ki)));
    figs::draw_reference_line(plot, "Vmax", data->vmax);
    // k serves as level index and as style index. read_inhibition has limited the number of
    // levels, which keeps it inside the class arrays.
    for (size_t k = 0; k < data->levels.size(); ++k) {
        double level = data->levels[k];
        std::vector<Point> curve;
        // The inhibitor multiplies Km by 1 + I/Ki. With Km = 2, Ki = 5 and I = 10 the apparent Km
        // is 6, so half of Vmax is reached at S = 6 instead of 2.
        for (double s : sweep) curve.emplace_back(s, data->vmax * s / (data->km * (1 + level / data->ki) + s));
        figs::draw_curve(plot, curve, line_classes[k], "I = " + sig4(level), false);
        std::vector<Point> dots;
        for (size_t j = 0; j < data->s.size(); ++j)
            if (data->level_of(data->i[j]) == k) dots.emplace_back(data->s[j], data->v[j]);
        figs::draw_dots(plot, dots, dot_classes[k], 5);
    }
    std::string caption = fmt::format(
        "Rates measured at S = {} with inhibitor I = {} (dots), and the curves v = Vmax S/(Km(1 + I/Ki) + S) drawn with "
        "the model's fit Vmax = {}, Km = {}, Ki = {}. A competitive inhibitor raises the apparent Km and leaves Vmax "
        "unchanged.",
        figs::format_list_sig4(data->s), figs::format_list_sig4(data->i), sig4(data->vmax), sig4(data->km),
        sig4(data->ki));
    return tal::make_model_figure(context, "fit", "Competitive inhibition: rates with and without inhibitor",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

// Uses the same levels and colours as competitive_inhibition_figure, but every measurement has to
// be invertible: one zero in S or v drops the figure, whereas straight_line_figure only leaves out
// the point.
Figure inhibition_reciprocal_figure(tal::FigureContext& context) {
    std::optional<Inhibition> data = read_inhibition(context);
    if (!data) return std::nullopt;
    for (size_t j = 0; j < data->s.size(); ++j)
        if (data->s[j] == 0 || data->v[j] == 0) return std::nullopt;
    double largest = 0;
    for (double s : data->s) largest = std::max(largest, 1 / s);
    double xr = 1.1 * largest;
    double intercept = 1 / data->vmax;
    std::vector<double> ys = reciprocals(data->v);
    ys.push_back(0);
    // Height of a level's line at the right edge. With Vmax = 10, Km = 2, Ki = 5, I = 10 and xr =
    // 1.1 it is 3 x 0.2 x 1.1 + 0.1 = 0.76. It feeds both the vertical range and the drawn line,
    // so the two agree.
    auto right_end = [&](double level) { return (1 + level / data->ki) * (data->km / data->vmax) * xr + intercept; };
    for (double level : data->levels) ys.push_back(right_end(level));
    const Point marked[] = {{0, intercept}};
    figs::Plot plot = figs::plot_frame({0, xr}, figs::finite_range(ys), false, false, false, true, "1/S", "1/v",
                                       "common intercept 1/Vmax = " + sig4(intercept), marked, figs::marker_radius);
    // Two points are enough for each line. All start at the same intercept because the level
    // enters the slope alone.
    for (size_t k = 0; k < data->levels.size(); ++k) {
        Point line[] = {{0, intercept}, {xr, right_end(data->levels[k])}};
        figs::draw_curve(plot, line, line_classes[k], "I = " + sig4(data->levels[k]), false);
        std::vector<Point> dots;
        for (size_t j = 0; j < data->s.size(); ++j)
            if (data->level_of(data->i[j]) == k) dots.emplace_back(1 / data->s[j], 1 / data->v[j]);
        figs::draw_dots(plot, dots, dot_classes[k], 5);
    }
    figs::draw_marker(plot, "1/Vmax = " + sig4(intercept), 0, intercept);
    std::string caption = fmt::format(
        "The same measurements in double-reciprocal form (points at 1/S, 1/v) with the lines of the model's fit Vmax = "
        "{}, Km = {}, Ki = {}: a competitive inhibitor turns the line about the common intercept 1/Vmax (marked, "
        "derived).",
        sig4(data->vmax), sig4(data->km), sig4(data->ki));
    return tal::make_model_figure(context, "linear", "Competitive inhibition in a double-reciprocal plot",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

// Samples the model over time and marks the answer's own S at the given t. A run that fails or
// lacks a value leaves a gap in the samples and not an error, as long as two points remain.
Figure progress_curve_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> given = si_values(context, {"S0", "Vmax", "Km", "t"});
    std::optional<double> s_at_t = tal::outcome_number(context.answer, "S");
    if (!given || !s_at_t) return std::nullopt;
    double s0 = (*given)[0], vmax = (*given)[1], km = (*given)[2], t = (*given)[3];
    if (!(s0 > 0) || !(vmax > 0) || !(km > 0)) return std::nullopt;
    // Long enough for 98% conversion or for 1.1 times the given t, whichever is later, so the
    // marker stays inside. With S0, Km and Vmax all 1, the first is 3.912 + 0.98 = 4.892.
    double end = std::max(1.1 * t, (ln_50 * km + 0.98 * s0) / vmax);
    std::vector<Point> substrate, product;
    for (double time : tal::sweep_values(101, false, 0, end)) {
        std::optional<tal::SolveOutcome> run = tal::solve_with_value(context, "t", time);
        if (!run) continue;
        std::optional<double> s = tal::outcome_number(*run, "S");
        std::optional<double> p = tal::outcome_number(*run, "P");
        // S and P are both required before either is stored, so the two curves share their times
        // and the size of one stands for both in the caption.
        if (!s || !p) continue;
        substrate.emplace_back(time, *s);
        product.emplace_back(time, *p);
    }
    if (substrate.size() < 2) return std::nullopt;
    // X = 0.5 asks for half of S0 converted. The result is optional: without it the vertical line
    // and its sentence in the caption are left out and the figure is still made.
    std::optional<double> half = half_conversion_time(context, {{"S0", tal::InputValue::number(s0)},
                                                                {"Vmax", tal::InputValue::number(vmax)},
                                                                {"Km", tal::InputValue::number(km)},
                                                                {"X", tal::InputValue::number(0.5)}});
    figs::Plot plot = figs::plot_frame({0, end}, {0, s0}, false, false, false, true, "time t", "concentration",
                                       fmt::format("S0 = {}, Vmax = {}, Km = {}", sig4(s0), sig4(vmax), sig4(km)));
    // The marked point lies on the substrate curve, and the marker's ring and text take the second
    // curve's colour: the substrate is drawn in that colour, so that the mark reads as one of its points.
    figs::draw_curve(plot, substrate, "talp-c2", "substrate S", false);
    figs::draw_curve(plot, product, "talp-c", "product P", false);
    if (half) draw_vertical_line(plot, "half converted at t = " + sig4(*half), *half);
    figs::draw_marker(plot, fmt::format("t = {}, S = {}", sig4(t), sig4(*s_at_t)), t, *s_at_t);
    std::string caption = fmt::format(
        "Substrate and product over time for an enzyme reaction with S0 = {}, Vmax = {} and Km = {} (integrated "
        "Michaelis-Menten law), computed by the model at {} times{}. Marked: t = {}, S = {}.",
        sig4(s0), sig4(vmax), sig4(km), substrate.size(), half ? half_time_caption(*half) : "", sig4(t), sig4(*s_at_t));
    return tal::make_model_figure(context, "kinetics", "Enzyme progress curve: substrate and product over time",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

// Dividing each curve by its own S0 lets three starts that differ a hundredfold share one vertical
// axis from 0 to 1.
Figure progress_curves_range_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> given = si_values(context, {"Vmax", "Km"});
    if (!given) return std::nullopt;
    double vmax = (*given)[0], km = (*given)[1];
    if (!(vmax > 0) || !(km > 0)) return std::nullopt;
    const double starts[] = {km / 5, 2 * km, 20 * km};
    // The time at which the largest start, 20 Km, is 90% used up, which is (2.303 + 18) Km/Vmax,
    // or about 20.3 Km/Vmax. The smaller starts are further along by then.
    double end = (ln_10 * km + 0.9 * (20 * km)) / vmax;
    std::vector<double> times;
    // Dividing by 59 makes the 60 times include both 0 and end.
    for (int j = 0; j < 60; ++j) times.push_back(end * j / 59);
    // Keeps the index of the start with its points, so that a curve keeps its class and its S0
    // label when an earlier one was dropped.
    struct Curve {
        size_t k;
        std::vector<Point> points;
    };
    std::vector<Curve> curves;
    for (size_t k = 0; k < 3; ++k) {
        std::vector<Point> points = substrate_fraction_points(context, starts[k], times);
        if (points.size() >= 2) curves.push_back({k, std::move(points)});
    }
    // The figure is a comparison, so a single remaining curve is not drawn.
    if (curves.size() < 2) return std::nullopt;
    figs::Plot plot = figs::plot_frame({0, end}, {0, 1}, false, false, false, true, "time t", "substrate left S/S0",
                                       fmt::format("Vmax = {}, Km = {}", sig4(vmax), sig4(km)));
    for (const Curve& curve : curves)
        figs::draw_curve(plot, curve.points, line_classes[curve.k], "S0 = " + sig4(starts[curve.k]), false);
    std::string caption = fmt::format(
        "Substrate left as a fraction of the start, S/S0, against time for an enzyme with Vmax = {} and Km = {} "
        "starting from S0 = {}, {} and {} (a fifth, twice and twenty times Km): S is the model's integrated "
        "Michaelis-Menten value at 60 times, divided by S0. Far below Km the decay is exponential; far above it the "
        "enzyme is saturated and S falls at a nearly constant rate.",
        sig4(vmax), sig4(km), sig4(starts[0]), sig4(starts[1]), sig4(starts[2]));
    return tal::make_model_figure(context, "kinetics-2", "Progress curves from below to far above Km",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

// Runs the model across dilution rates with the other inputs as given, and marks the biomass of
// the answer at the given D.
Figure chemostat_figure(tal::FigureContext& context) {
    std::optional<std::vector<double>> given = si_values(context, {"mu_max", "D"});
    std::optional<std::vector<double>> answer = fit_values(context, {"S", "X"});
    if (!given || !answer) return std::nullopt;
    double mu = (*given)[0], d = (*given)[1], s_given = (*answer)[0], x_given = (*answer)[1];
    if (!(mu > 0)) return std::nullopt;
    std::vector<Point> biomass, substrate, productivity;
    for (int i = 0; i < 90; ++i) {
        // Runs from 0.5% of mu_max, which avoids D = 0, up to mu_max itself: with mu_max = 1 the
        // first rate is 0.005, the last is 1 and the step is about 0.0112.
        double rate = 0.005 * mu + 0.995 * mu * i / 89;
        std::optional<tal::SolveOutcome> run = tal::solve_with_value(context, "D", rate);
        if (!run) continue;
        std::optional<double> s = tal::outcome_number(*run, "S");
        std::optional<double> x = tal::outcome_number(*run, "X");
        if (!s || !x) continue;
        substrate.emplace_back(rate, *s);
        biomass.emplace_back(rate, *x);
        // Biomass leaving per unit volume and time is the rate times X. All three curves grow
        // together, so they have the same length and the same rates.
        productivity.emplace_back(rate, rate * *x);
    }
    if (biomass.size() < 2) return std::nullopt;
    // front() needs a nonempty vector, which the size check above ensures. The strict comparison
    // keeps the lowest rate on a tie. The peak is one of the sampled rates, not an interpolated
    // maximum, so its precision is that of the step.
    Point peak = productivity.front();
    for (const Point& p : productivity)
        if (p.second > peak.second) peak = p;
    std::vector<double> ys = seconds(substrate);
    // The three curves share one vertical axis, so the range is taken over all of them, with zero
    // added.
    for (const std::vector<Point>* curve : {&biomass, &productivity})
        for (const Point& p : *curve) ys.push_back(p.second);
    ys.push_back(0);
    figs::Plot plot = figs::plot_frame({0, mu}, figs::finite_range(ys), false, false, false, true, "dilution rate D",
                                       "steady-state value",
                                       fmt::format("D = {}: X = {}, S = {}", sig4(d), sig4(x_given), sig4(s_given)));
    figs::draw_curve(plot, biomass, "talp-c", "biomass X", false);
    figs::draw_curve(plot, substrate, "talp-c2", "substrate S", false);
    figs::draw_curve(plot, productivity, "talp-c3", "productivity D X", true);
    figs::draw_marker(plot, "D = " + sig4(d), d, x_given);
    std::string caption = fmt::format(
        "Chemostat operating diagram: steady-state substrate and biomass computed by the model at {} dilution rates up "
        "to washout (rates the model refuses are left out); biomass productivity D X (derived) peaks near D = {} ({}). "
        "Marked: D = {}, X = {}, S = {}.",
        biomass.size(), sig4(peak.first), sig4(peak.second), sig4(d), sig4(x_given), sig4(s_given));
    return tal::make_model_figure(context, "operating", "Chemostat steady states against dilution rate",
                                  figs::plot_height, caption, figs::finish_plot(plot));
}

}  // namespace bio
