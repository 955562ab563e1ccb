// The text helpers, the plot frame with its ticks and legend, and the marks drawn on a plot.
#include "figures/kit_chart.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include "tal/clamp.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/figures/placer.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio::figs {

namespace {

// The sides of the frame. The SVG texts below repeat them as literals (x 84, y 44, width 416,
// height 236), so a change here must be made there and in kit_bars.cpp too.
constexpr double left_px = 84;
constexpr double right_px = 500;
constexpr double top_px = 44;
constexpr double bottom_px = 280;

size_t chars(std::string_view text) { return tal::text::char_count(text); }

Point ordered(Point range) { return range.first <= range.second ? range : Point{range.second, range.first}; }

// Turns two ends, in either order, into an axis. Logarithmic 0 to 500 becomes 5 to 500, padded to
// 4 to 625; a flat linear 5 becomes 4.5 to 5.5, padded to 4.45 to 5.55. A logarithmic range needs
// an upper end above 0.
Axis make_axis(Point range, bool log, bool padded, double low_px, double high_px) {
    auto [lo, hi] = ordered(range);
    if (log) {
        if (!(lo > 0)) lo = hi / 100;
        if (!(hi > lo)) {
            double base = lo;
            lo = base / 10;
            hi = base * 10;
        }
        if (padded) {
            lo /= 1.25;
            hi *= 1.25;
        }
    } else {
        if (!(hi > lo) || !std::isfinite(hi - lo)) {
            double m = lo == 0 ? 1.0 : 0.1 * std::fabs(lo);
            lo -= m;
            hi += m;
        }
        if (padded) {
            double p = 0.05 * (hi - lo);
            lo -= p;
            hi += p;
        }
    }
    return Axis{lo, hi, low_px, high_px, log};
}

bool drawable(const Axis& axis, double v) { return std::isfinite(v) && (!axis.log || v > 0); }

// The tolerance keeps a value that rounding has put just past an end: with high = 500 it is 5e-10.
// NaN fails the comparisons and counts as outside.
bool inside(const Axis& axis, double v) {
    double tol = std::max(std::fabs(axis.high), 1e-300) * 1e-12;
    return std::min(axis.low, axis.high) - tol <= v && v <= std::max(axis.low, axis.high) + tol;
}

double label_char_width(std::string_view css_class) {
    if (css_class == "talp-mt") return 9;
    if (css_class == "talp-vt" || css_class == "talp-t") return 8;
    return 7.6;
}

size_t points_within(const std::vector<Point>& points, double x0, double x1, double y0, double y1) {
    return static_cast<size_t>(std::count_if(points.begin(), points.end(), [&](const Point& p) {
        return p.first >= x0 && p.first <= x1 && p.second >= y0 && p.second <= y1;
    }));
}

}  // namespace

// ---- Text and numbers ----

std::string svg_escape(std::string_view text) { return tal::escape_markup(text); }

std::vector<char32_t> collect_chars(std::string_view text) {
    std::vector<char32_t> out;
    for (char32_t c : tal::text::code_points(text)) out.push_back(c);
    return out;
}

std::string string_from_chars(std::span<const char32_t> chars_list) {
    std::string out;
    for (char32_t c : chars_list) tal::text::append_utf8(out, c);
    return out;
}

std::string replace_char(std::string_view text, char32_t c, std::string_view replacement) {
    std::string out;
    for (char32_t d : tal::text::code_points(text)) {
        if (d == c) out += replacement;
        else tal::text::append_utf8(out, d);
    }
    return out;
}

std::string format_number(unsigned digits, double x) {
    // The size test comes before the cast because converting a double outside the range of int64_t
    // is undefined; the cast also drops the sign of -0.0.
    if (std::isfinite(x) && std::fabs(x) < 1e9 && x == std::round(x)) return std::to_string(static_cast<int64_t>(x));
    return tal::format_significant(digits, x);
}

std::string format_list(std::span<const double> values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + format_number(6, values[i]);
    return out + "]";
}

std::string format_list_sig4(std::span<const double> values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + tal::format_significant(4, values[i]);
    return out + "]";
}

std::string fixed1(double x) { return tal::fixed1(x); }

std::string shortest(double x) { return tal::plain_decimal(x); }

// ---- Plot frame and ticks ----

bool axis_shows(const Axis& axis, double v) { return drawable(axis, v) && inside(axis, v); }

Point finite_range(std::span<const double> values) {
    std::optional<Point> range;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        if (!range) range = Point{v, v};
        else range = Point{std::min(range->first, v), std::max(range->second, v)};
    }
    return range.value_or(Point{0, 1});
}

// With no value above 0 the result is (0, 1); make_axis then raises the 0 to 0.01 on a logarithmic
// axis.
Point positive_range(std::span<const double> values) {
    std::vector<double> kept;
    for (double v : values)
        if (std::isfinite(v) && v > 0) kept.push_back(v);
    return finite_range(kept);
}

// The value ticks' numbers are never made smaller than this to clear the axis title.
constexpr double least_tick_px = 9;

Plot plot_frame(Point x_range, Point y_range, bool x_log, bool y_log, bool x_padded, bool y_padded,
                std::string_view x_title, std::string_view y_title, std::string_view heading,
                std::span<const Point> held, double held_radius) {
    Plot plot;
    plot.x = make_axis(x_range, x_log, x_padded, left_px, right_px);
    // The y axis takes the bottom of the frame as its low pixel because y grows downwards in SVG.
    plot.y = make_axis(y_range, y_log, y_padded, bottom_px, top_px);
    // Has to come before the ticks: the grid is drawn from these axes and later marks are mapped
    // through the same ones, so changing an axis after this would pull the two apart.
    if (!held.empty()) {
        std::vector<double> xs, ys;
        for (const auto& [x, y] : held) {
            xs.push_back(x);
            ys.push_back(y);
        }
        // Half the frame's stroke more than the dot's radius keeps the dot off the frame.
        plot.x = tal::axis_holding(plot.x, xs, held_radius + 0.5);
        plot.y = tal::axis_holding(plot.y, ys, held_radius + 0.5);
    }
    std::string& s = plot.body;
    for (double t : tal::tick_values(plot.x, tal::model_ticks)) {
        std::string px = fixed1(tal::axis_position(plot.x, t));
        s += fmt::format("<line class=\"talp-g\" x1=\"{0}\" y1=\"44\" x2=\"{0}\" y2=\"280\"/>", px);
        s += fmt::format("<text class=\"talp-t\" x=\"{}\" y=\"300\" text-anchor=\"middle\">{}</text>", px,
                         svg_escape(sig4(t)));
    }
    // The value ticks' numbers stand between the turned axis title and the frame: all one size, made
    // smaller together when the widest would reach the title.
    const std::vector<double> y_ticks = tal::tick_values(plot.y, tal::model_ticks);
    const tal::ClassFont tick_font = tal::class_font("talp-t");
    const tal::ClassFont title_font = tal::class_font("talp-l");
    // The numbers end at x = 78. The title stands at x = 16 and is given 0.24 of its font size and
    // a 3 px gap. A 15 px title font, for example, would leave 78 - 22.6 = 55.4 px.
    const double tick_room = 78 - (16 + 0.24 * title_font.font_px + 3);
    double tick_px = tick_font.font_px;
    // Measures the widest number at a trial size. The loop below steps down 1 px at a time: from
    // 13 px it would try 12, 11, 10 and 9, then stop even if the number is still too wide.
    auto widest = [&](double px) {
        double w = 0;
        for (double t : y_ticks) w = std::max(w, tal::figure_text_width(sig4(t), px, tick_font.face));
        return w;
    };
    while (tick_px > least_tick_px && widest(tick_px) > tick_room) tick_px -= 1;
    const std::string tick_style = tick_px == tick_font.font_px
                                       ? std::string()
                                       : fmt::format(" style=\"font-size:{}px\"", shortest(tick_px));
    for (double t : y_ticks) {
        double py = tal::axis_position(plot.y, t);
        s += fmt::format("<line class=\"talp-g\" x1=\"84\" y1=\"{0}\" x2=\"500\" y2=\"{0}\"/>", fixed1(py));
        s += fmt::format("<text class=\"talp-t\" x=\"78\" y=\"{}\" text-anchor=\"end\"{}>{}</text>", fixed1(py + 5),
                         tick_style, svg_escape(sig4(t)));
    }
    s += "<rect class=\"talp-f\" x=\"84\" y=\"44\" width=\"416\" height=\"236\"/>";
    draw_plot_titles(s, x_title, y_title, heading);
    s += "<clipPath id=\"CLIPID\"><rect x=\"84\" y=\"44\" width=\"416\" height=\"236\"/></clipPath>";
    return plot;
}

// The axis titles are centred on the frame: (84 + 500) / 2 = 292 and (44 + 280) / 2 = 162. The x
// title's room of 448 px keeps a text centred at 292 at least 4 px from the right edge at 520; the
// heading starts at the frame's left side and has 434 px.
void draw_plot_titles(std::string& s, std::string_view x_title, std::string_view y_title, std::string_view heading) {
    tal::draw_x_axis_title(s, x_title, 292, 326, 2 * (520 - 292 - 4));
    tal::draw_y_axis_title(s, y_title, 162, 16, 300);
    tal::draw_title_lines(s, heading, 84, 22, 520 - 84 - 2, 2);
}

// The size of the legend's class, talp-lt.
constexpr double legend_font_px = 13;
// In a legend row a swatch (20 px) stands 4 px before its label and 18 px after the label before it,
// so that each label reads with its own swatch.
constexpr double legend_row_step = 20 + 4 + 18;

// To be called after the last mark, because the place of the legend depends on the body, the
// points and the filled boxes gathered until then. The plot itself is not changed.
std::string finish_plot(const Plot& plot) {
    std::string out = plot.body;
    if (plot.legend.empty()) return out;
    // Widths as the legend's font sets them; the box stands wholly inside the frame.
    auto label_width = [](const LegendEntry& e) { return tal::figure_text_width(e.label, legend_font_px); };
    double longest = 0;
    double row_width = 0;
    for (const LegendEntry& e : plot.legend) {
        longest = std::max(longest, label_width(e));
        row_width += label_width(e) + legend_row_step;
    }
    // The drawn box is w + 8 wide. Two entries with a longest label of 60 px give w = 90 and h =
    // 40, so the box at the lower right spans x 396 to 494 and y 236 to 276, inside the frame.
    double w = longest + 30;
    double h = static_cast<double>(plot.legend.size()) * 18 + 4;
    double x_right = right_px - w - 14;
    double x_left = 94;
    double y_top = 48;
    double y_bottom = bottom_px - h - 4;
    struct Corner {
        double x, y, x0, x1, y0, y1;
    };
    // Each corner holds the top left of the box and a somewhat larger zone in which points are
    // counted, so that a dot just beside the box also counts against it.
    const Corner corners[] = {
        {x_right, y_top, x_right - 10, x_right + w + 10, 42, 54 + h},
        {x_left, y_top, 84, 104 + w, 42, 54 + h},
        {x_right, y_bottom, x_right - 10, x_right + w + 10, y_bottom - 6, y_bottom + h + 6},
        {x_left, y_bottom, 84, 104 + w, y_bottom - 6, y_bottom + h + 6},
    };
    // The corner with the fewest points under it, and no line through its box when one has none:
    // a curve may cross a corner between two of its points.
    const tal::FigureDrawing drawn = tal::read_drawing(plot.body);
    auto crossings = [&](const Corner& c) {
        const tal::DrawnBox box{c.x, c.y, c.x + w + 8, c.y + h};
        size_t n = 0;
        for (const tal::DrawnSegment& s : drawn.strokes) n += s.css_class != "talp-f" && tal::box_meets_segment(box, s);
        for (const tal::DrawnText& t : drawn.texts) n += t.bounds().meets(box);
        // A bar counts wherever the box would stand on it, not only where its points lie.
        for (const tal::DrawnBox& bar : plot.filled) n += bar.meets(box);
        return n;
    };
    // The maximum counts let the first corner win at the start. Corners without crossings go
    // first, then those with fewer points: no crossing and 5 points beats one crossing and no
    // points. A tie keeps the earlier corner, in the order upper right, upper left, lower right,
    // lower left.
    size_t chosen = 0;
    size_t covered = SIZE_MAX;
    size_t crossed = SIZE_MAX;
    for (size_t i = 0; i < 4; ++i) {
        const Corner& c = corners[i];
        const size_t n = points_within(plot.points, c.x0, c.x1, c.y0, c.y1), k = crossings(c);
        if (std::pair(k > 0, n) < std::pair(crossed > 0, covered)) {
            covered = n;
            crossed = k;
            chosen = i;
        }
    }
    // If even the best corner covers more than two points or is crossed, a row above the frame
    // takes over, provided it fits the frame's 416 px; otherwise the box is used all the same. Two
    // labels of 60 px give row_width = 204 and t = 300, and the last label ends at 486.
    if ((covered > 2 || crossed > 0) && row_width <= 416) {
        double t = right_px - row_width + 4;
        for (const LegendEntry& e : plot.legend) {
            out += fmt::format("<path class=\"{}\" d=\"M{},34.0 L{},34.0\"/>", e.css_class, fixed1(t), fixed1(t + 20));
            out += fmt::format("<text class=\"talp-lt\" x=\"{}\" y=\"38.0\">{}</text>", fixed1(t + 24),
                               svg_escape(e.label));
            t += label_width(e) + legend_row_step;
        }
        return out;
    }
    const Corner& c = corners[chosen];
    // The box's backing breaks the grid lines under it, as the tick labels do.
    out += fmt::format("<rect class=\"talp-ka\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" data-legend=\"1\"/>",
                       fixed1(c.x), fixed1(c.y), fixed1(w + 8), fixed1(h));
    for (size_t i = 0; i < plot.legend.size(); ++i) {
        const LegendEntry& e = plot.legend[i];
        // Rows are 18 px apart, as h assumes. A label starts 26 px after the left end of its
        // swatch, so the longest one ends at c.x + w, 8 px before the right side of the box.
        double yi = c.y + 12 + 18 * static_cast<double>(i);
        double xi = c.x + 4;
        out += fmt::format("<path class=\"{}\" d=\"M{},{} L{},{}\"/>", e.css_class, fixed1(xi), fixed1(yi - 4),
                           fixed1(xi + 20), fixed1(yi - 4));
        out += fmt::format("<text class=\"talp-lt\" x=\"{}\" y=\"{}\">{}</text>", fixed1(xi + 26), fixed1(yi),
                           svg_escape(e.label));
    }
    return out;
}

// ---- Marks ----

void draw_curve(Plot& plot, std::span<const Point> points, std::string_view css_class, std::string_view label,
                bool dashed) {
    std::string data;
    // Tells whether the next point continues the line. On linear axes (1, 2), (2, NaN), (3, 4),
    // (4, 5) give M, M, L, so the gap is not bridged. Points beyond the axes stay in the path and
    // are cut by the clip rectangle, which lets the line run up to the frame.
    bool run = false;
    for (const Point& p : points) {
        if (!drawable(plot.x, p.first) || !drawable(plot.y, p.second)) {
            run = false;
            continue;
        }
        double px = tal::axis_position(plot.x, p.first);
        double py = tal::axis_position(plot.y, p.second);
        plot.points.emplace_back(px, py);
        data += fmt::format("{}{},{} ", run ? "L" : "M", fixed1(px), fixed1(py));
        run = true;
    }
    if (data.empty()) return;
    plot.body += fmt::format("<g clip-path=\"url(#CLIPID)\"><path class=\"{}\"{} d=\"{}\"/></g>", css_class,
                             dashed ? " stroke-dasharray=\"6 4\"" : "", data);
    if (!label.empty()) plot.legend.push_back({std::string(css_class), std::string(label)});
}

void draw_dots(Plot& plot, std::span<const Point> points, std::string_view css_class, double radius) {
    // Unlike a curve, dots are not clipped: one whose centre is off the axes is left out whole. No
    // legend entry is added.
    for (const Point& p : points) {
        if (!drawable(plot.x, p.first) || !drawable(plot.y, p.second) || !inside(plot.x, p.first) ||
            !inside(plot.y, p.second))
            continue;
        double px = tal::axis_position(plot.x, p.first);
        double py = tal::axis_position(plot.y, p.second);
        plot.points.emplace_back(px, py);
        plot.body += fmt::format("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", css_class, fixed1(px),
                                 fixed1(py), shortest(radius));
    }
}

void draw_marker(Plot& plot, std::string_view label, double x, double y) {
    if (!drawable(plot.x, x) || !drawable(plot.y, y) || !inside(plot.x, x) || !inside(plot.y, y)) return;
    double px = tal::axis_position(plot.x, x);
    double py = tal::axis_position(plot.y, y);
    plot.body += fmt::format("<circle class=\"talp-m talp-hk\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", fixed1(px), fixed1(py),
                             shortest(marker_radius));
    plot.points.emplace_back(px, py);
    // Comes after the circle, since place_plot_label looks for a free place in the body as drawn
    // so far.
    if (!label.empty()) place_plot_label(plot, "talp-mt", label, {px, py}, marker_radius);
}

bool place_plot_label(Plot& plot, std::string_view css_class, std::string_view text, Point at, double clearance,
                      bool along_line, bool only_clear) {
    if (text.empty()) return false;
    tal::LabelRequest request;
    request.text = std::string(text);
    request.css_class = std::string(css_class);
    request.at = {at.first, at.second};
    request.clearance = clearance;
    request.room = {left_px, top_px, right_px, bottom_px};
    request.along_line = along_line;
    request.keep_clear = plot.filled;
    const tal::PlacedLabel placed = tal::place_label(plot.body, request);
    // Nothing in the plot has changed at this point, so a caller told false can put the text
    // elsewhere, as draw_reference_line does.
    if (only_clear && !placed.clear) return false;
    plot.body += placed.svg;
    // The legend, placed last, keeps clear of the label as of the points.
    const tal::DrawnBox& b = placed.box;
    // Six points: left, middle and right on the upper and lower edges of the label's box.
    for (double fx : {0.0, 0.5, 1.0})
        for (double fy : {0.0, 1.0}) plot.points.emplace_back(b.x0 + fx * (b.x1 - b.x0), b.y0 + fy * (b.y1 - b.y0));
    return true;
}

void draw_label(Plot& plot, std::string_view anchor, std::string_view css_class, std::string_view text, double x,
                double y) {
    if (text.empty()) return;
    // The width is an estimate per character, enough to move the text sideways. Ten talp-t
    // characters centred at x = 20 give w = 80 and left = -20, so x becomes 44 and the text starts
    // at 4.
    double w = label_char_width(css_class) * static_cast<double>(chars(text));
    double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
    if (left < 4) x += 4 - left;
    else if (left + w > 516) x -= left + w - 516;
    y = tal::clamp_between(y, 14.0, plot.height - 4);
    plot.body += fmt::format("<text class=\"{}\" x=\"{}\" y=\"{}\" text-anchor=\"{}\">{}</text>", css_class, fixed1(x),
                             fixed1(y), anchor, svg_escape(text));
}

void draw_reference_line(Plot& plot, std::string_view label, double y) {
    if (!drawable(plot.y, y) || !inside(plot.y, y)) return;
    double py = tal::axis_position(plot.y, y);
    plot.body += fmt::format("<path class=\"talp-c4\" stroke-dasharray=\"5 4\" d=\"M84,{0} L500,{0}\"/>", fixed1(py));
    // The empty label is tested first because place_plot_label also returns false for an empty
    // text, which would then put a blank entry in the legend. A line that is off the axis has
    // returned above and gets no entry.
    if (!label.empty() && !place_plot_label(plot, "talp-lt", label, {right_px - 4, py}, 0, true, true))
        plot.legend.push_back({"talp-c4", std::string(label)});
}

std::optional<std::vector<Point>> read_point_pairs(const tal::FigureContext& context, std::string_view x_name,
                                                   std::string_view y_name) {
    std::optional<std::vector<double>> xs = tal::input_numbers(context, x_name);
    std::optional<std::vector<double>> ys = tal::input_numbers(context, y_name);
    // The lists are paired by position, so unequal lengths give nothing rather than a shortened
    // list; two points are the least accepted.
    if (!xs || !ys || xs->size() != ys->size() || xs->size() < 2) return std::nullopt;
    std::vector<Point> points;
    for (size_t i = 0; i < xs->size(); ++i) points.emplace_back((*xs)[i], (*ys)[i]);
    return points;
}

// Puts the y values of the points and the extra ones in one list, so that a single finite_range
// call can cover both.
std::vector<double> collect_values(std::span<const Point> points, std::span<const double> extra) {
    std::vector<double> out;
    for (const Point& p : points) out.push_back(p.second);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

std::string quantity_meaning(const tal::FigureContext& context, std::string_view symbol) {
    if (context.model == nullptr) return std::string(symbol);
    // The first procedure with the context's key decides. Its inputs are searched before its
    // outputs, so a symbol found in both takes the input's meaning. Without a model, a matching
    // procedure, a matching symbol or any text left after the cut, the symbol itself is returned.
    for (const tal::Procedure& procedure : context.model->procedures) {
        if (procedure.key != context.key) continue;
        const std::string* meaning = nullptr;
        for (const tal::ProcedureInput& input : procedure.inputs)
            if (input.symbol == symbol) {
                meaning = &input.meaning;
                break;
            }
        if (meaning == nullptr)
            for (const tal::ProcedureOutput& output : procedure.outputs)
                if (output.symbol == symbol) {
                    meaning = &output.meaning;
                    break;
                }
        if (meaning == nullptr) return std::string(symbol);
        // Both stops are applied one after the other, so the text ends before whichever comes
        // first: "rate (optional) (e.g. 5)" becomes "rate".
        std::string_view cut = *meaning;
        for (std::string_view stop : {" (e.g.", " (optional"})
            if (size_t at = cut.find(stop); at != std::string_view::npos) cut = cut.substr(0, at);
        return cut.empty() ? std::string(symbol) : std::string(cut);
    }
    return std::string(symbol);
}

}  // namespace bio::figs
