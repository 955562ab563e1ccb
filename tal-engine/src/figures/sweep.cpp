/*
 * Chooses the values at which an input is swept, and supplies the axis, path and legend pieces
 * that plots share. sweep_range turns a candidate into a low and a high end, and candidate_values
 * fills that range with samples that include the candidate's own value. evaluation_order then
 * gives an order of visiting samples that covers the range coarsely first. On the drawing side,
 * plane_axes sets up two axes of equal scale and path_data converts points to SVG path commands
 * through such axes.
 */
#include "tal/figures/sweep.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr size_t max_explicit_values = 64;
// Equal to 0.6 of the 234 pixels between the y axis ends 278 and 44 used in plane_axes.
constexpr double sign_jump_pixels = 140.4;
constexpr size_t max_legend_items = 4;
constexpr size_t legend_label_length = 22;
// The size of the legend's class, talp-lt.
constexpr double legend_font_px = 13;

// Widens an empty or non-finite range: by 1 when low is 0, else by a tenth of |low|.
void widen(double& low, double& high) {
    if (low < high && std::isfinite(high - low)) return;
    double d = low == 0 ? 1.0 : 0.1 * std::fabs(low);
    low -= d;
    high += d;
}

}  // namespace

void sort_ascending(std::vector<double>& values) {
    stable_sort_by(values, [](double x) { return x; });
}

// The first matching case wins, so a step outranks geometric, wide and integer. An integer 3 gets
// b = max(ceil(2.25), 4) = 4 and the range 0..7, as a non-negative start is not taken below 0; a
// plain -4 gets -7..-1.
std::pair<double, double> sweep_range(const SweepCandidate& c) {
    double v = c.value;
    double low, high;
    if (c.step) {
        low = v - 8 * *c.step;
        high = v + 8 * *c.step;
    } else if (c.geometric && v > 0) {
        low = v / 10;
        high = 10 * v;
    } else if (c.wide) {
        double d = v == 0 ? 3 : 2 * std::fabs(v);
        low = v - d;
        high = v + d;
    } else if (c.integer && v >= 10) {
        low = v - 20;
        high = v + 20;
    } else if (c.integer) {
        double b = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
        low = v < 0 ? v - b : std::max(v - b, 0.0);
        high = v + b;
    } else if (v != 0) {
        low = std::min(0.25 * v, 1.75 * v);
        high = std::max(0.25 * v, 1.75 * v);
    } else {
        low = -1;
        high = 1;
    }
    // Limits are applied after the range is chosen, and a NaN limit is ignored. If clipping leaves
    // nothing, the range restarts at low with a width of 4 for integers and 1 otherwise.
    if (c.has_minimum && !std::isnan(c.minimum)) low = std::max(low, c.minimum);
    if (c.has_maximum && !std::isnan(c.maximum)) high = std::min(high, c.maximum);
    if (low >= high) high = low + (c.integer ? 4 : 1);
    return {low, high};
}

bool is_whole_value(double x) { return std::isfinite(x) && x == std::floor(x); }

bool may_take_whole_numbers_only(const SweepCandidate& c) {
    return !c.integer && c.location == CandidateLocation::Element && is_whole_value(c.value) &&
           std::all_of(c.values.begin(), c.values.end(), [](double x) { return is_whole_value(x); });
}

// The other modes have to be cleared because sweep_range tests step, geometric and wide before
// integer, and candidate_values returns explicit values before looking at anything else.
void sweep_whole_numbers(SweepCandidate& c) {
    c.integer = true;
    c.wide = c.geometric = c.scan_outward = false;
    c.step.reset();
    c.explicit_values.reset();
}

std::vector<double> candidate_values(const SweepCandidate& c, size_t n) {
    std::vector<double> values;
    // Explicit values are returned in their given order, without non-finite ones and up to 64 of
    // them; the candidate's own value is not added.
    if (c.explicit_values) {
        for (double x : *c.explicit_values) {
            if (values.size() >= max_explicit_values) break;
            if (std::isfinite(x)) values.push_back(x);
        }
        return values;
    }
    auto [low, high] = sweep_range(c);
    double count = static_cast<double>(std::max<size_t>(n, 2));
    if (c.step) {
        // Takes h steps to each side of the value: n = 5 gives h = 2 and five samples, and from n
        // = 16 on h stays at 8, the reach of sweep_range.
        int64_t h = std::clamp<int64_t>(static_cast<int64_t>(n / 2), 1, 8);
        for (int64_t k = -h; k <= h; ++k) {
            double x = c.value + static_cast<double>(k) * *c.step;
            if (low <= x && x <= high) values.push_back(x);
        }
    } else if (c.integer) {
        // The stride is a whole number, so the samples stay whole when low is. For -10..30 and n =
        // 10 the span is 40, the stride ceil(41 / 10) = 5 and m = ceil(41 / 5) = 9, giving -10,
        // -5, ..., 30.
        uint64_t span = saturating_u64(high - low);
        uint64_t stride = std::max<uint64_t>(saturating_u64(std::ceil((static_cast<double>(span) + 1) / count)), 1);
        uint64_t m = saturating_u64(std::ceil((static_cast<double>(span) + 1) / static_cast<double>(stride)));
        for (uint64_t k = 0; k < m && k < 4 * n + 8; ++k) values.push_back(low + static_cast<double>(k * stride));
    } else if (c.geometric && low > 0) {
        for (size_t i = 0; i < n; ++i)
            values.push_back(low * std::pow(high / low, static_cast<double>(i) / (count - 1)));
    } else {
        for (size_t i = 0; i < n; ++i) values.push_back(low + static_cast<double>(i) * (high - low) / (count - 1));
    }
    double v = c.value;
    // The candidate's own value is inserted unless a sample already lies within a relative 1e-12
    // of it, so rounding in the spacing does not produce a near duplicate. The result can
    // therefore hold one value more than the spacing gave.
    double tolerance = std::max(std::fabs(v), 1e-300) * 1e-12;
    for (double x : values)
        if (std::fabs(x - v) <= tolerance) return values;
    values.push_back(v);
    sort_ascending(values);
    return values;
}

// Visits both ends, then midpoints breadth first: n = 5 gives 0, 4, 2, 1, 3. A caller that stops
// early still has points spread over the whole range. Each index appears once, since a gap with no
// index strictly inside is dropped.
std::vector<size_t> evaluation_order(size_t n) {
    std::vector<size_t> order;
    if (n == 0) return order;
    order.push_back(0);
    if (n == 1) return order;
    order.push_back(n - 1);
    std::deque<std::pair<size_t, size_t>> waiting{{0, n - 1}};
    while (!waiting.empty()) {
        auto [a, b] = waiting.front();
        waiting.pop_front();
        size_t m = (a + b) / 2;
        if (m == a || m == b) continue;
        order.push_back(m);
        waiting.emplace_back(a, m);
        waiting.emplace_back(m, b);
    }
    return order;
}

std::string candidate_ref_text(const SweepCandidate& c) {
    if (c.text_number) return fmt::format("the number in {}", c.name);
    if (c.location == CandidateLocation::WholeInput) return c.name;
    if (c.matrix) {
        size_t columns = c.columns == 0 ? 1 : c.columns;
        // The flat index counts along rows and the text counts from 1: index 5 with 3 columns
        // reads [2,3].
        return fmt::format("{}[{},{}]", c.name, c.index / columns + 1, c.index % columns + 1);
    }
    return fmt::format("{}[{}]", c.name, c.index + 1);
}

std::pair<FigureAxis, FigureAxis> plane_axes(const std::vector<double>& xs, const std::vector<double>& ys) {
    auto extent = [](const std::vector<double>& values) {
        double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
        for (double v : values) {
            if (std::isnan(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return std::pair{lo, hi};
    };
    auto [x_min, x_max] = extent(xs);
    auto [y_min, y_max] = extent(ys);
    double cx = (x_max + x_min) / 2, cy = (y_max + y_min) / 2;
    double sx = x_max - x_min, sy = y_max - y_min;
    double span = std::isnan(sx) ? sy : std::isnan(sy) ? sx : std::max(sx, sy);
    if (std::isnan(span) || !(span >= 1e-300)) span = 1e-300;
    // Half the larger extent plus 8 percent of it. Scaling the x half by 408 / 234, the plot's
    // width over its height in pixels, makes one unit equally long on both axes.
    double half = 0.58 * span;
    double y_low = cy - half, y_high = cy + half;
    double x_low = cx - 408 * half / 234, x_high = cx + 408 * half / 234;
    // A tiny half can vanish when added to a much larger centre, leaving low equal to high; widen
    // then opens the range.
    widen(x_low, x_high);
    widen(y_low, y_high);
    return {FigureAxis{x_low, x_high, 96, 504, false}, FigureAxis{y_low, y_high, 278, 44, false}};
}

// A missing point, a non-positive value on a log axis or a non-finite position lifts the pen, so
// the next good point starts a new piece with M instead of being joined across the gap.
std::string path_data(const std::vector<PathPoint>& points, const FigureAxis& x, const FigureAxis& y) {
    std::string out;
    bool pen_down = false;
    bool drawn_before = false;
    double last_y = 0, last_py = 0;
    for (const PathPoint& p : points) {
        if (!p.present || (x.log && !(p.x > 0)) || (y.log && !(p.y > 0))) {
            pen_down = false;
            continue;
        }
        double px = axis_position(x, p.x), py = axis_position(y, p.y);
        if (!std::isfinite(px) || !std::isfinite(py)) {
            pen_down = false;
            continue;
        }
        // A change of sign with a large vertical leap also breaks the line, so a curve like 1/x is
        // not joined across its pole.
        bool jump = drawn_before && p.y * last_y < 0 && std::fabs(py - last_py) > sign_jump_pixels;
        out += fmt::format("{}{},{} ", pen_down && !jump ? 'L' : 'M', fixed1(px), fixed1(py));
        pen_down = drawn_before = true;
        last_y = p.y;
        last_py = py;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void draw_legend(std::string& svg, const std::vector<LegendItem>& items) {
    double x = 504;
    size_t drawn = 0;
    // Items are placed from the right edge leftwards, last one first, so they read in their given
    // order. With more than four labelled items, the last four are the ones drawn.
    for (auto it = items.rbegin(); it != items.rend() && drawn < max_legend_items; ++it) {
        if (it->label.empty()) continue;
        std::string label = shorten_text(it->label, legend_label_length);
        // A swatch (12 px) 4 px before its label, and 14 px between the label and the next swatch:
        // each label stands nearer its own swatch than any other.
        x -= 12 + 4 + figure_text_width(label, legend_font_px) + 14;
        svg += fmt::format(
            "<rect class=\"{}\" x=\"{}\" y=\"28\" width=\"12\" height=\"10\"/><text class=\"talp-lt\" x=\"{}\" "
            "y=\"37\">{}</text>",
            it->css_class, fixed1(x), fixed1(x + 16), escape_markup(label));
        ++drawn;
    }
}

// Indices repeat after four: 0 gives the bare family name, 1 to 3 add the suffixes 2 to 4, and 4
// is the bare name again.
std::string cycle_class(std::string_view family, size_t i) {
    size_t k = i % 4;
    return k == 0 ? std::string(family) : fmt::format("{}{}", family, k + 1);
}

}  // namespace tal
