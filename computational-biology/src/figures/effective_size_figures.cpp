// The effective size over the numbers of breeding males and females: a shaded field of runs of the
// model around the given inputs, with iso-lines, a colour bar and the given inputs marked.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "figures/population_figures.hpp"
#include "figures/kit_population.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/placer.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

using figs::fixed1;
using figs::Point;

// A full grid of 21 by 15 is 315 runs of the model, which the figure checks against the remaining
// run allowance before starting.
constexpr size_t male_values = 21;
constexpr size_t female_values = 15;
// The pixel edges of the field, 340 wide and 278 high. The clip path, the frame and the colour bar
// repeat these numbers as literals, so a change here has to be made there too.
constexpr double left = 78;
constexpr double right = 418;
constexpr double top = 20;
constexpr double bottom = 298;

size_t chars(std::string_view text) { return tal::text::char_count(text); }

// The answer's SI value, else its output, else the typed input when that is a number.
std::optional<double> field_input(const tal::FigureContext& context, std::string_view name) {
    if (std::optional<double> si = tal::si_value_of(context.answer.si, name)) return si;
    if (std::optional<double> out = tal::outcome_number(context.answer, name)) return out;
    std::optional<tal::TypedInput> input = tal::typed_input(context, name);
    if (!input) return std::nullopt;
    if (input->kind() == tal::TypedInput::Kind::Int) return static_cast<double>(std::get<int64_t>(input->value));
    // An infinite or NaN input counts as absent, which makes ne_sex_ratio_figure give no figure.
    if (input->kind() == tal::TypedInput::Kind::Number && std::isfinite(std::get<double>(input->value)))
        return std::get<double>(input->value);
    return std::nullopt;
}

std::vector<double> values_around(const tal::FigureContext& context, std::string_view name, double v, size_t n) {
    // Spans half to one and a half times v: 40 gives 20 to 60. Taking min and max keeps the order
    // for negative values, where 1.5 v is the lower end, and zero gets -1 to 1 because scaling it
    // would give no width.
    double low = v == 0 ? -1 : std::min(0.5 * v, 1.5 * v);
    double high = v == 0 ? 1 : std::max(0.5 * v, 1.5 * v);
    return field_axis_values(n, integer_input(context, name), low, high);
}

// Linear and not padded: an empty range is widened as the plot frame widens it.
figs::Axis field_axis(double low, double high, double low_px, double high_px) {
    // The negated comparison also catches NaN. A range of 8 to 8 becomes 7.2 to 8.8, and 0 to 0
    // becomes -1 to 1, so mapping a value to pixels does not divide by zero.
    if (!(high > low) || !std::isfinite(high - low)) {
        double m = low == 0 ? 1.0 : 0.1 * std::fabs(low);
        low -= m;
        high += m;
    }
    return {low, high, low_px, high_px, false};
}

enum class Scale { Linear, Logarithmic, Diverging };

struct Shading {
    Scale scale = Scale::Linear;
    double lo = 0;
    double hi = 1;
    // Used as a divisor in shade_of, so it starts just above zero instead of at zero.
    double largest = 1e-300;
};

Shading shading_of(const std::vector<double>& values) {
    Shading s;
    std::tie(s.lo, s.hi) = figs::finite_range(values);
    // A lower end that is negligible beside the upper one is taken as zero. Otherwise a rounding
    // residue such as -1e-15 beside 50 would switch the whole field to the diverging scale.
    if (std::fabs(s.lo) < 1e-12 * std::fabs(s.hi)) s.lo = 0;
    for (double v : values) s.largest = std::max(s.largest, std::fabs(v));
    // Values on both sides of zero are shaded by sign. Positive values spanning a ratio above 300
    // go logarithmic: 1 to 400 does, 1 to 200 stays linear, and so does any range starting at
    // zero.
    if (s.lo < 0 && 0 < s.hi) s.scale = Scale::Diverging;
    else if (s.lo > 0 && s.hi / s.lo > 300) s.scale = Scale::Logarithmic;
    return s;
}

struct Shade {
    std::string_view css_class;
    double opacity;
};

// Sorts a value into one of ten steps, 0 to 9, and turns the step into an opacity from 0.08 to
// 0.82. The factor 9.999 keeps the largest value in step 9 where 10 would open an eleventh. On a
// linear range of 0 to 100, 55 falls in step 5 and gets about 0.49.
Shade shade_of(const Shading& s, double v) {
    double step = 0;
    switch (s.scale) {
    // Measured from zero, so v and -v get the same opacity and differ only in their class.
    case Scale::Diverging: step = std::floor(std::fabs(v) / s.largest * 9.999); break;
    case Scale::Logarithmic:
        // shading_of picks this scale only when lo is above zero and well below hi, so the
        // logarithms exist and their difference is not zero.
        step = std::floor((std::log10(v) - std::log10(s.lo)) / (std::log10(s.hi) - std::log10(s.lo)) * 9.999);
        break;
    case Scale::Linear:
        // A field with a single value has no range to divide by and gets one flat shade.
        if (!(s.hi > s.lo)) return {"talp-hp", 0.4};
        step = std::floor((v - s.lo) / (s.hi - s.lo) * 9.999);
        break;
    }
    std::string_view css = s.scale == Scale::Diverging && v < 0 ? "talp-hn" : "talp-hp";
    return {css, std::clamp(step * 0.74 / 9 + 0.08, 0.04, 0.9)};
}

std::vector<double> iso_levels(const Shading& s) {
    std::vector<double> levels;
    if (s.scale == Scale::Logarithmic) {
        // The levels are the whole powers of ten inside the range: 3 to 2000 gives 10, 100 and
        // 1000.
        double from = std::ceil(std::log10(s.lo));
        double to = std::floor(std::log10(s.hi));
        for (double k = from; k <= to; k += 1) levels.push_back(std::pow(10.0, k));
        return levels;
    }
    // Ticks equal to either extreme are dropped, since the field does not pass through such a
    // level.
    for (double t : tal::linear_ticks(s.lo, s.hi, tal::model_ticks))
        if (s.lo < t && t < s.hi) levels.push_back(t);
    return levels;
}

// A level's text and its anchor on the line, in pixels. It is distinct from tal::PlacedLabel,
// which given_marker uses.
struct PlacedLabel {
    Point at;
    std::string text;
};

// The grid, its cells and pixel mapping, shared by the drawing steps.
struct FieldGrid {
    std::vector<double> xs;
    std::vector<double> ys;
    // Indexed cells[i][j] for xs[i] and ys[j]; an entry is empty where the run gave no value.
    Field cells;
    figs::Axis x_axis;
    figs::Axis y_axis;
    double px(double x) const { return tal::axis_position(x_axis, x); }
    double py(double y) const { return tal::axis_position(y_axis, y); }
};

// Halfway to the neighbouring grid values; the outer cells end on the first and last values.
std::pair<double, double> cell_edges(const std::vector<double>& values, size_t i) {
    // For values 20, 22, 24 the middle cell spans 21 to 23 and the first only 20 to 21. Neighbours
    // share an edge, so uneven spacing leaves no gaps.
    double lower = i == 0 ? values[0] : (values[i - 1] + values[i]) / 2;
    double upper = i + 1 == values.size() ? values[i] : (values[i] + values[i + 1]) / 2;
    return {lower, upper};
}

std::string cell_rects(const FieldGrid& g, const Shading& shading) {
    std::string s;
    for (size_t i = 0; i < g.xs.size(); ++i) {
        auto [x_lower, x_upper] = cell_edges(g.xs, i);
        for (size_t j = 0; j < g.ys.size(); ++j) {
            if (!g.cells[i][j]) continue;
            auto [y_lower, y_upper] = cell_edges(g.ys, j);
            Shade shade = shade_of(shading, *g.cells[i][j]);
            // Pixel y grows downwards while the values grow upwards, so the rectangle's top edge
            // comes from y_upper.
            s += fmt::format(
                "<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill-opacity=\"{}\" "
                "shape-rendering=\"crispEdges\"/>",
                shade.css_class, fixed1(g.px(x_lower)), fixed1(g.py(y_upper)),
                fixed1(std::fabs(g.px(x_upper) - g.px(x_lower))), fixed1(std::fabs(g.py(y_lower) - g.py(y_upper))),
                tal::fixed2(shade.opacity));
        }
    }
    return s;
}

// The segments of one level through every square of four valued cells, and where a label may go.
std::string iso_line(const FieldGrid& g, double level, std::vector<Point>& candidates) {
    std::string path;
    // Works on the squares between neighbouring grid points, not on the shaded cells, and joins
    // the places where the level crosses a square's sides. A square with an empty corner is
    // skipped, so lines stop at blank cells.
    for (size_t i = 0; i + 1 < g.xs.size(); ++i) {
        for (size_t j = 0; j + 1 < g.ys.size(); ++j) {
            // The corners go round the square, so entries e and e + 1 are always the two ends of
            // one side. The pixel corners below must keep the same order.
            const figs::TableCell corner_cells[] = {g.cells[i][j], g.cells[i + 1][j], g.cells[i + 1][j + 1],
                                                    g.cells[i][j + 1]};
            if (!std::all_of(std::begin(corner_cells), std::end(corner_cells),
                             [](const auto& c) { return c.has_value(); }))
                continue;
            const Point corners[] = {{g.px(g.xs[i]), g.py(g.ys[j])},
                                     {g.px(g.xs[i + 1]), g.py(g.ys[j])},
                                     {g.px(g.xs[i + 1]), g.py(g.ys[j + 1])},
                                     {g.px(g.xs[i]), g.py(g.ys[j + 1])}};
            std::vector<Point> crossings;
            for (size_t e = 0; e < 4; ++e) {
                double a = *corner_cells[e];
                double b = *corner_cells[(e + 1) % 4];
                // A side counts when its ends lie strictly on opposite sides of the level, or when
                // it starts exactly on it. A corner lying on the level is thus counted by the side
                // leaving it and not by the one arriving. It also rules out a == b, which the next
                // line would divide by.
                if (!((a - level) * (b - level) < 0 || (a == level && b != level))) continue;
                // Linear interpolation along the side: from 10 to 30, level 15 is crossed a
                // quarter of the way.
                double f = (level - a) / (b - a);
                const Point& pa = corners[e];
                const Point& pb = corners[(e + 1) % 4];
                crossings.emplace_back(pa.first + f * (pb.first - pa.first), pa.second + f * (pb.second - pa.second));
            }
            if (crossings.size() < 2) continue;
            auto segment = [&](const Point& p, const Point& q) {
                path += fmt::format("M{},{} L{},{} ", fixed1(p.first), fixed1(p.second), fixed1(q.first),
                                    fixed1(q.second));
            };
            segment(crossings[0], crossings[1]);
            // Four crossings mean that opposite corners lie on the same side of the level, so two
            // separate segments pass through the square.
            if (crossings.size() == 4) segment(crossings[2], crossings[3]);
            Point mid = {(crossings[0].first + crossings[1].first) / 2,
                         (crossings[0].second + crossings[1].second) / 2};
            // Only points well inside the field may carry a label, which keeps the text off the
            // frame.
            if (98 < mid.first && mid.first < 394 && 36 < mid.second && mid.second < 290) candidates.push_back(mid);
        }
    }
    return path;
}

// The candidate nearest the middle of the level that keeps clear of earlier labels and of the marker.
std::optional<Point> label_place(const std::vector<Point>& candidates, std::string_view text,
                                 const std::vector<PlacedLabel>& placed, Point marker) {
    if (candidates.empty()) return std::nullopt;
    Point mean = {0, 0};
    for (const Point& p : candidates) {
        mean.first += p.first;
        mean.second += p.second;
    }
    mean.first /= static_cast<double>(candidates.size());
    mean.second /= static_cast<double>(candidates.size());
    double n = static_cast<double>(chars(text));
    // The points come nearest first, so the first one that passes both tests is the answer.
    for (const Point& c : order_by_distance(candidates, mean)) {
        bool clear = std::all_of(placed.begin(), placed.end(), [&](const PlacedLabel& l) {
            // Widths are estimated at 3.6 px per character to each side of the centre, plus 8 px.
            // Two labels of four characters need more than 36.8 px between them across, or more
            // than 16 px down.
            return std::fabs(c.first - l.at.first) > 3.6 * (static_cast<double>(chars(l.text)) + n) + 8 ||
                   std::fabs(c.second - l.at.second) > 16;
        });
        if (clear && (std::fabs(c.first - marker.first) > 30 || std::fabs(c.second - marker.second) > 22)) return c;
    }
    // With no clear point the level keeps its line and goes without a label.
    return std::nullopt;
}

std::string colour_bar(const Shading& shading) {
    std::string s;
    for (int k = 0; k < 20; ++k) {
        double u = k / 19.0;
        // Steps by equal ratios on a logarithmic scale, so the bar passes evenly through the
        // shades. The strips run from the bottom up, 13.9 px apart and 14.3 px high, so they
        // overlap slightly and show no seams.
        double w = shading.scale == Scale::Logarithmic ? shading.lo * std::pow(shading.hi / shading.lo, u)
                                                       : shading.lo + u * (shading.hi - shading.lo);
        Shade shade = shade_of(shading, w);
        s += fmt::format("<rect class=\"{}\" x=\"440\" y=\"{}\" width=\"14\" height=\"14.3\" fill-opacity=\"{}\"/>",
                         shade.css_class, fixed1(298 - 278.0 * (k + 1) / 20), tal::fixed2(shade.opacity));
    }
    s += "<rect class=\"talp-f\" x=\"440\" y=\"20\" width=\"14\" height=\"278\"/>";
    std::string hi = sig4(shading.hi);
    double hi_x = field_label_x(hi, 440, 14);
    // A label that starts left of 454, the bar's right edge, would lie over the bar, so it moves
    // above it; otherwise it stands beside the bar's top. The lower label does the same below the
    // bar.
    s += fmt::format(
        "<text class=\"talp-t\" x=\"{}\" y=\"{}\" text-anchor=\"start\" style=\"font-size:11px\">{}</text>",
        fixed1(hi_x), hi_x < 454 ? 16 : 30, figs::svg_escape(hi));
    std::string lo = sig4(shading.lo);
    double lo_x = field_label_x(lo, 440, 14);
    s += fmt::format(
        "<text class=\"talp-t\" x=\"{}\" y=\"{}\" text-anchor=\"start\" style=\"font-size:11px\">{}</text>",
        fixed1(lo_x), lo_x < 454 ? 312 : 298, figs::svg_escape(lo));
    s += "<text class=\"talp-lt\" x=\"465\" y=\"330.0\" text-anchor=\"middle\" style=\"font-size:11px\">Ne</text>";
    return s;
}

// The given point, ringed, and its value placed clear of the iso-lines and their labels, on a
// light box that keeps it readable on the shading.
std::string given_marker(std::string_view body, Point at, double ne) {
    auto [px, py] = at;
    std::string s = fmt::format(
        "<circle class=\"talp-k talp-hk\" cx=\"{0}\" cy=\"{1}\" r=\"8\"/><circle class=\"talp-m talp-hk\" cx=\"{0}\" cy=\"{1}\" "
        "r=\"4\"/>",
        fixed1(px), fixed1(py));
    tal::LabelRequest request;
    request.text = "Ne = " + sig4(ne);
    // The label stands on the shaded field: it takes the cells' ink, set by each theme against its shades.
    request.css_class = "talp-mt talp-hc";
    request.at = {px, py};
    request.clearance = 8;
    request.room = {left, top, right, bottom};
    // Placement works from the markup drawn so far, ring included, so the marker has to be added
    // after the iso-lines and their labels.
    const tal::PlacedLabel placed = tal::place_label(std::string(body) + s, request);
    const tal::DrawnBox& b = placed.box;
    // SVG paints in document order, so the box must come before the text it backs. It extends the
    // label by 3 px at each side and 2 px above and below.
    return s +
           fmt::format("<rect class=\"talp-ka\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", fixed1(b.x0 - 3),
                       fixed1(b.y0 - 2), fixed1(b.x1 - b.x0 + 6), fixed1(b.y1 - b.y0 + 4)) +
           placed.svg;
}

bool within(const figs::Axis& axis, double v) {
    // Allows for rounding, so that a given value lying on the edge of the axis is not taken as
    // outside it.
    double tolerance = 1e-12 * std::max(std::fabs(axis.high), 1e-300);
    return axis.low - tolerance <= v && v <= axis.high + tolerance;
}

}  // namespace

// Runs the model over a grid around the given inputs, then builds the picture from back to front:
// cells, iso-lines, labels, axes, colour bar and marker. The order matters both for what covers
// what and for label placement, which reads the markup already written.
Figure ne_sex_ratio_figure(tal::FigureContext& context) {
    std::optional<double> x = field_input(context, "N_m");
    std::optional<double> y = field_input(context, "N_f");
    std::optional<double> z = field_input(context, "Ne");
    if (!x || !y || !z) return std::nullopt;
    FieldGrid g;
    g.xs = values_around(context, "N_m", *x, male_values);
    g.ys = values_around(context, "N_f", *y, female_values);
    auto drawable = [](const std::vector<double>& values) {
        return values.size() >= 2 &&
               std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    };
    if (!drawable(g.xs) || !drawable(g.ys)) return std::nullopt;
    // Both are counters, and the comparison first keeps the subtraction from going below zero. The
    // whole grid must fit in the remaining runs before the first is made, so no allowance is spent
    // on a field that cannot be completed.
    size_t runs_left = context.runs < context.run_limit ? context.run_limit - context.runs : 0;
    if (g.xs.size() * g.ys.size() > runs_left) return std::nullopt;
    for (double xi : g.xs) {
        std::vector<figs::TableCell>& row = g.cells.emplace_back();
        // An input pair without a value still adds an empty entry, which keeps the row aligned
        // with ys.
        for (double yj : g.ys) row.push_back(ne_field_value(context, xi, yj));
    }
    std::vector<double> values = field_cell_values(g.cells);
    if (values.size() < 4) return std::nullopt;
    g.x_axis = field_axis(g.xs.front(), g.xs.back(), left, right);
    // Passing bottom before top makes larger values sit higher in the picture.
    g.y_axis = field_axis(g.ys.front(), g.ys.back(), bottom, top);
    Shading shading = shading_of(values);
    Point marker = {g.px(*x), g.py(*y)};

    std::string s =
        "<clipPath id=\"CLIPID\"><rect x=\"78\" y=\"20\" width=\"340\" height=\"278\"/></clipPath>"
        "<g clip-path=\"url(#CLIPID)\">";
    s += cell_rects(g, shading);
    std::vector<double> levels = iso_levels(shading);
    std::vector<PlacedLabel> placed;
    for (double level : levels) {
        // Candidates belong to one level, while placed carries over between levels so that later
        // labels avoid earlier ones.
        std::vector<Point> candidates;
        std::string path = iso_line(g, level, candidates);
        if (path.empty()) continue;
        // Removes the space left after the last segment; the check above makes sure there is a
        // character to remove.
        path.pop_back();
        // Iso-lines run over the shaded cells: in the ink of lines on cells, as their labels are.
        s += fmt::format("<path class=\"talp-c4 talp-hk\" style=\"stroke-width:1.3\" d=\"{}\"/>", path);
        std::string text = sig4(level);
        if (std::optional<Point> at = label_place(candidates, text, placed, marker)) placed.push_back({*at, text});
    }
    s += "</g>";
    // The levels' labels lie on the shaded field: they take the ink of text on cells, at the size of
    // the tick labels they were set in before, each beside its point of its line, clear of every
    // line, of the given point and of the labels before it.
    const tal::DrawnBox given_area{marker.first - 12, marker.second - 12, marker.first + 12, marker.second + 12};
    std::string labels;
    for (const PlacedLabel& l : placed) {
        tal::LabelRequest request;
        request.text = l.text;
        request.css_class = "talp-ht";
        request.font_px = 14;
        request.at = {l.at.first, l.at.second};
        request.room = {left, top, right, bottom};
        request.along_line = true;
        request.keep_clear = {given_area};
        // Each label is placed against the field and all labels before it, so the accumulated text
        // is passed in every time.
        labels += tal::place_label(s + labels, request).svg;
    }
    s += labels;
    for (double t : tal::tick_values(g.x_axis, tal::model_ticks))
        s += fmt::format("<text class=\"talp-t\" x=\"{}\" y=\"318\" text-anchor=\"middle\">{}</text>", fixed1(g.px(t)),
                         figs::svg_escape(sig4(t)));
    for (double t : tal::tick_values(g.y_axis, tal::model_ticks))
        s += fmt::format("<text class=\"talp-t\" x=\"70\" y=\"{}\" text-anchor=\"end\">{}</text>", fixed1(g.py(t) + 5),
                         figs::svg_escape(sig4(t)));
    s += "<rect class=\"talp-f\" x=\"78\" y=\"20\" width=\"340\" height=\"278\"/>";
    // The field's titles: whole when they fit (the x title under the field and its colour bar, the
    // y title along the field's height), else without their asides, else on two lines.
    tal::draw_x_axis_title(s, field_axis_title(context, "N_m"), 248, 346, 2 * (248 - 8));
    tal::draw_y_axis_title(s, field_axis_title(context, "N_f"), 159, 16, 300);
    s += colour_bar(shading);
    // Without this test, a given point outside the drawn range would put its marker off the field.
    // The caption states the inputs either way.
    if (within(g.x_axis, *x) && within(g.y_axis, *y)) s += given_marker(s, marker, *z);

    std::string iso_phrase;
    if (!levels.empty()) {
        std::string joined;
        for (const std::string& t : number_texts(levels)) joined += (joined.empty() ? "" : ", ") + t;
        iso_phrase = "; iso-lines at Ne = " + joined;
    }
    figs::CellPosition cursor;
    // One call is enough, since the caption only needs to know whether any cell is blank.
    std::string blank_phrase = next_blank_cell(g.cells, cursor) ? "; blank cells: inputs the model refuses" : "";
    std::string caption = fmt::format(
        "Ne ({}) over N_m from {} to {} and N_f from {} to {}: each of the {} x {} cells is one run of the model, "
        "shaded by its value (light {} to dark {}){}{}. Marked: the inputs given, N_m = {}, N_f = {}, Ne = {}.",
        figs::quantity_meaning(context, "Ne"), sig4(g.xs.front()), sig4(g.xs.back()), sig4(g.ys.front()),
        sig4(g.ys.back()), g.xs.size(), g.ys.size(), sig4(shading.lo), sig4(shading.hi), iso_phrase, blank_phrase,
        sig4(*x), sig4(*y), sig4(*z));
    return tal::make_model_figure(
        context, "field", "Effective population size over the numbers of breeding males and females", 360, caption, s);
}

}  // namespace bio
