/*
 * Draws a line plot as SVG text: bands, axes, curves with their dots, a legend and a marked point
 * with its label. The axis ranges come from the data and are then moved out to hold the marks,
 * before anything is drawn, since each position depends on them. Parts are appended from back to
 * front, as later SVG elements cover earlier ones. The frame, x 96 to 504 and y 44 to 278, is
 * written out in the axes, bands, clip path and label room alike, so these have to change
 * together. The whole plot is drawn a second time when the marker's label finds no clear place.
 */
#include "tal/figures/line_plot.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/figures/placer.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr double log_axis_ratio = 1000;
// A value this far below the largest is a zero as the model's arithmetic rounds it (a biomass at
// washout computed as 1e-14): it does not make the y axis logarithmic, which would spend ten
// decades on the rounding and flatten the curve into a line and a drop.
constexpr double rounded_zero_share = 1e-12;
constexpr size_t min_values_for_bulk = 10;
constexpr double outlier_spread = 8;
// Takes effect only for plots of points, since other series draw dots only below few_points.
constexpr size_t max_dots = 64;
constexpr size_t few_points = 13;
// Further labels still get their bands, but no row in the key.
constexpr size_t max_band_labels = 4;
constexpr size_t band_label_length = 40;
// The size of the marker label's class, talp-mt.
constexpr double marker_font_px = 15;
// The dots' circles are written with r="3" in drawn_line_plot; hold_marks reserves room by this
// constant, so the two have to agree.
constexpr double dot_radius = 3;
constexpr double marker_radius = 6;

// Half the width given to a range that has none: 50 becomes 45 to 55, and 0 becomes -1 to 1.
double pad_of(double low) { return low == 0 ? 1.0 : 0.1 * std::fabs(low); }

FigureAxis x_axis(const LinePlot& plot) {
    double a = plot.x_low, b = plot.x_high;
    // A logarithmic axis needs a positive low end; other ranges fall through to the linear axis.
    if (plot.log_x && a > 0 && b > a) {
        if (plot.points) return FigureAxis{a / 1.3, b * 1.3, 96, 504, true};
        return FigureAxis{a, b, 96, 504, true};
    }
    // Taken before the padding, which makes the ends differ. Equal ends at 50 are padded to 45 and
    // 55, then get the margin too: 44.4 to 55.6.
    bool equal = a == b;
    if (!(b > a) || !std::isfinite(b - a)) {
        double pad = pad_of(a);
        a -= pad;
        b += pad;
    }
    if (equal || plot.points) {
        double margin = 0.06 * (b - a);
        a -= margin;
        b += margin;
    }
    return FigureAxis{a, b, 96, 504, false};
}

// Gives no axis when there is neither a present point nor a marker. The pixels run from 278 up to
// 44 because y grows downwards in SVG.
std::optional<FigureAxis> y_axis(const LinePlot& plot) {
    std::vector<double> ys;
    for (const PlotSeries& s : plot.series)
        for (const PathPoint& p : s.points)
            if (p.present) ys.push_back(p.y);
    if (plot.marker) ys.push_back(plot.marker->second);
    if (ys.empty()) return std::nullopt;
    double min = std::numeric_limits<double>::infinity(), max = -std::numeric_limits<double>::infinity();
    for (double y : ys) {
        if (std::isnan(y)) continue;
        min = std::min(min, y);
        max = std::max(max, y);
    }
    const bool rounded_zero = min > 0 && min <= max * rounded_zero_share;
    // A positive minimum means every value that counts has a logarithm. Values from 0.001 to 5
    // have a ratio of 5000 and get a logarithmic axis; 1e-14 to 5 counts as starting from zero and
    // stays linear.
    if (min > 0 && !rounded_zero && max / min > log_axis_ratio)
        return FigureAxis{min / 1.3, max * 1.3, 278, 44, true};
    double low = min, high = max;
    // Keeps a few extreme values from flattening the rest. For 1 to 19 and 1000, twenty values,
    // q10 is 3, q90 is 19 and d is 16; the spread of 999 is above 128, so the range becomes 1 to
    // 35. The curve beyond it is clipped, unless hold_marks widens the axis again for dots.
    if (ys.size() >= min_values_for_bulk) {
        std::vector<double> sorted = ys;
        sort_ascending(sorted);
        size_t n = sorted.size();
        double q10 = sorted[n / 10], q90 = sorted[9 * n / 10];
        double d = q90 - q10;
        if (q90 > q10 && max - min > outlier_spread * d) {
            low = std::max(min, q10 - d);
            high = std::min(max, q90 + d);
            // The marked point has to stay in view even when it is itself an outlier.
            if (plot.marker) {
                low = std::min(low, plot.marker->second);
                high = std::max(high, plot.marker->second);
            }
        }
    }
    if (!(high > low) || !std::isfinite(high - low)) {
        double pad = pad_of(low);
        low -= pad;
        high += pad;
    }
    double margin = 0.06 * (high - low);
    return FigureAxis{low - margin, high + margin, 278, 44, false};
}

// Labels are numbered by first appearance, and that number picks the class for both the band and
// its row in the key. The samples need to be in order of x, as band edges come from neighbours.
void draw_bands(std::string& svg, const std::vector<BandSample>& samples, const FigureAxis& x) {
    std::vector<std::string> labels;
    for (const BandSample& s : samples)
        if (s.label && std::find(labels.begin(), labels.end(), *s.label) == labels.end()) labels.push_back(*s.label);
    auto label_class = [&labels](const std::string& label) {
        size_t i = static_cast<size_t>(std::find(labels.begin(), labels.end(), label) - labels.begin());
        return cycle_class("talp-s", i);
    };
    size_t i = 0;
    while (i < samples.size()) {
        if (!samples[i].label) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < samples.size() && samples[j + 1].label == samples[i].label) ++j;
        // Neighbouring bands meet halfway between samples: labels A, A, B at x 1, 2, 3 give A from
        // 1 to 2.5 and B from 2.5 to 3. The outermost bands end at their own samples.
        double from = i == 0 ? samples[0].x : (samples[i - 1].x + samples[i].x) / 2;
        double to = j + 1 == samples.size() ? samples[j].x : (samples[j].x + samples[j + 1].x) / 2;
        // Bands are drawn outside the clip path, so they are held to the frame here; one with no
        // width left is dropped.
        double left = std::max(axis_position(x, from), 96.0), right = std::min(axis_position(x, to), 504.0);
        if (left < right)
            svg += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"44\" width=\"{}\" height=\"234\"/>",
                               label_class(*samples[i].label), fixed1(left), fixed1(right - left));
        i = j + 1;
    }
    size_t k = std::min(labels.size(), max_band_labels);
    for (size_t row = 0; row < k; ++row) {
        // Rows are stacked upwards from a last row at 270: four labels sit at 222, 238, 254 and
        // 270.
        double y = 270 - 16 * static_cast<double>(k - 1) + 16 * static_cast<double>(row);
        svg += fmt::format(
            "<rect class=\"{}\" x=\"104\" y=\"{}\" width=\"12\" height=\"10\"/><text class=\"talp-lt\" x=\"120\" "
            "y=\"{}\">{}</text>",
            cycle_class("talp-s", row), fixed1(y - 9), fixed1(y),
            escape_markup(shorten_text(labels[row], band_label_length)));
    }
}

// The marked point and its label; whether the label found a clear place.
bool draw_marker(std::string& svg, const LinePlot& plot, const FigureAxis& x, const FigureAxis& y) {
    auto [mx, my] = *plot.marker;
    // The point has no place on a logarithmic axis. Nothing is drawn, and true keeps the caller
    // from drawing again for a label that does not exist.
    if (y.log && !(my > 0)) return true;
    double px = axis_position(x, mx), py = axis_position(y, my);
    svg += fmt::format("<circle class=\"talp-m talp-hk\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", fixed1(px), fixed1(py),
                       marker_radius);
    LabelRequest label;
    // The label is written whole when the plot has room for it; a longer one keeps its value.
    label.text = fit_value_annotation(plot.marker_label, 504 - 96 - 8, marker_font_px, FigureFace::mono);
    label.css_class = "talp-mt";
    label.at = {px, py};
    label.clearance = marker_radius;
    label.room = {96, 44, 504, 278};
    // The placer is given all that is drawn so far, so curves, legend and the marker's own circle
    // have to be in svg before this call.
    const PlacedLabel placed = place_label(svg, label);
    svg += placed.svg;
    return placed.clear;
}

// Whether a series draws a dot at each of its points.
bool draws_dots(const LinePlot& plot, const PlotSeries& s) {
    if (plot.points) return true;
    return static_cast<size_t>(std::count_if(s.points.begin(), s.points.end(),
                                             [](const PathPoint& p) { return p.present; })) < few_points;
}

// The axes moved out so that every dot and the marked point are drawn whole inside the frame, the
// marked point with `label_room` more pixels beyond it up and down.
void hold_marks(const LinePlot& plot, FigureAxis& x, std::optional<FigureAxis>& y, double label_room) {
    if (!y) return;
    std::vector<double> dot_x, dot_y;
    for (const PlotSeries& s : plot.series) {
        if (!draws_dots(plot, s)) continue;
        size_t dots = 0;
        for (const PathPoint& p : s.points) {
            if (!p.present) continue;
            // Counts as drawn_line_plot does, so room is made only for dots that get drawn.
            if (dots++ >= max_dots) break;
            dot_x.push_back(p.x);
            dot_y.push_back(p.y);
        }
    }
    x = axis_holding(x, dot_x, dot_radius + 1);
    *y = axis_holding(*y, dot_y, dot_radius + 1);
    if (plot.marker) {
        // The marker is held in a second pass because it is larger than a dot. The label room goes
        // to the y axis alone, and is 0 on the first drawing.
        x = axis_holding(x, {plot.marker->first}, marker_radius + 2);
        *y = axis_holding(*y, {plot.marker->second}, marker_radius + 2 + label_room);
    }
}

std::string drawn_line_plot(const LinePlot& plot, double label_room, bool& label_clear) {
    std::string svg;
    FigureAxis x = x_axis(plot);
    std::optional<FigureAxis> y = y_axis(plot);
    hold_marks(plot, x, y, label_room);
    if (!plot.bands.empty()) draw_bands(svg, plot.bands, x);
    draw_axes(svg, x, y, plot.x_title, plot.y_title, plot.header);
    // Without a y axis there is nothing to place, so the plot ends with its bands and axes, and
    // label_clear keeps its value.
    if (!y) return svg;
    svg +=
        "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
        "<g clip-path=\"url(#CLIPID)\">";
    for (size_t u = 0; u < plot.series.size(); ++u) {
        const PlotSeries& s = plot.series[u];
        std::string d = path_data(s.points, x, *y);
        if (!d.empty()) svg += fmt::format("<path class=\"{}\" d=\"{}\"/>", cycle_class("talp-c", u), d);
        if (!draws_dots(plot, s)) continue;
        size_t dots = 0;
        for (const PathPoint& p : s.points) {
            if (!p.present) continue;
            if (dots++ >= max_dots) break;
            // Skipped after it was counted, which keeps the count in step with hold_marks.
            if (y->log && !(p.y > 0)) continue;
            svg += fmt::format("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"3\"/>", cycle_class("talp-d", u),
                               fixed1(axis_position(x, p.x)), fixed1(axis_position(*y, p.y)));
        }
    }
    svg += "</g>";
    // One series needs no legend. The same index u picks the class of curve, dots and legend
    // entry, which ties them together.
    if (plot.series.size() >= 2) {
        std::vector<LegendItem> items;
        for (size_t u = 0; u < plot.series.size(); ++u)
            items.push_back(LegendItem{plot.series[u].name, cycle_class("talp-b", u)});
        draw_legend(svg, items);
    }
    if (plot.marker) label_clear = draw_marker(svg, plot, x, *y);
    return svg;
}

}  // namespace

std::string line_plot_svg(const LinePlot& plot) {
    bool clear = true;
    std::string svg = drawn_line_plot(plot, 0, clear);
    if (clear) return svg;
    // The lines leave the marked point's label no clear place: the value axis leaves a label's height
    // beyond the point, where the lines through an extreme point do not go.
    const double room = class_font("talp-mt").font_px + 8;
    // Only draw_marker sets clear to false, so there is a marker here and this call sets clear
    // afresh.
    std::string roomier = drawn_line_plot(plot, room, clear);
    // If the wider axis did not help, the first drawing is kept, as it gives the curves more
    // height.
    return clear ? roomier : svg;
}

}  // namespace tal
