/*
 * Draws the lists of numbers found among an answer's outputs. numeric_lists picks out the usable
 * lists, and series_figure then looks for one that can serve as an x axis. If it finds one with
 * suitable partners, xy_plot draws those against it; otherwise entry_chart shows the first list,
 * with similar ones beside it, entry by entry. The lists point into the context's outputs, so the
 * context must outlive them. No model evaluation takes place here: the plotted numbers are those
 * already computed.
 */
#include "tal/figures/series.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/bar_chart.hpp"
#include "tal/figures/heat_map.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/line_plot.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr size_t max_list = 400;
constexpr size_t min_x_list = 4;
constexpr size_t max_y_lists = 3;
constexpr size_t max_stemmed = 40;
constexpr size_t max_dots = 200;
constexpr size_t max_bars = 40;
constexpr size_t title_part = 50;
constexpr size_t listed_values = 8;

// Holds a parsed copy of the numbers beside a pointer to the output they came from, which supplies
// the name and unit. The pointer is not owned.
struct NumericList {
    const AnswerOutput* output;
    std::vector<double> values;
    bool whole() const {
        return std::all_of(values.begin(), values.end(), [](double v) { return v == std::trunc(v); });
    }
};

// Keeps arrays of 2 to 400 items that json_number_list can read as numbers, in output order. That
// order matters later: the first list that fits becomes the x axis, and the front one leads the
// entry chart.
std::vector<NumericList> numeric_lists(const std::vector<AnswerOutput>& outputs) {
    std::vector<NumericList> lists;
    for (const AnswerOutput& output : outputs) {
        const json::Value& v = output.value;
        if (!v.is_array() || v.items().size() < 2 || v.items().size() > max_list) continue;
        if (std::optional<std::vector<double>> numbers = json_number_list(v.items()))
            lists.push_back(NumericList{&output, std::move(*numbers)});
    }
    return lists;
}

void widen_with_margin(double& low, double& high) {
    if (!(high > low) || !std::isfinite(high - low)) {
        double pad = low == 0 ? 1 : 0.1 * std::fabs(low);
        low -= pad;
        high += pad;
    }
    double margin = 0.06 * (high - low);
    low -= margin;
    high += margin;
}

std::string label_of(const EngineFigureContext& context, const NumericList& list) {
    return quantity_axis_label(context.outputs, QuantityRef{list.output->name, std::nullopt});
}

// Each list in ys must be as long as a, because they are read with the same index j. series_figure
// checks this before calling.
DrawnFigure xy_plot(const EngineFigureContext& context, const NumericList& a,
                    const std::vector<const NumericList*>& ys) {
    size_t n = a.values.size();
    double x_low = *std::min_element(a.values.begin(), a.values.end());
    double x_high = *std::max_element(a.values.begin(), a.values.end());
    // Starting both ends at 0 keeps the zero line inside the y range, which the stems need as
    // their foot.
    double y_low = 0, y_high = 0;
    for (const NumericList* b : ys)
        for (double v : b->values) {
            y_low = std::min(y_low, v);
            y_high = std::max(y_high, v);
        }
    widen_with_margin(x_low, x_high);
    widen_with_margin(y_low, y_high);
    FigureAxis x{x_low, x_high, 96, 504, false}, y{y_low, y_high, 278, 44, false};
    std::string x_title = label_of(context, a);
    std::string y_title = ys.size() == 1 ? label_of(context, *ys.front()) : "Value";
    std::string svg;
    draw_axes(svg, x, y, x_title, y_title, context.answer_summary);
    // Pixel height of the value zero. 234 is the distance between the axis ends 278 and 44, and
    // 408 below is the distance between 96 and 504, so these numbers must change together with the
    // axes above.
    double y0 = 278 - 234 * (0 - y_low) / (y_high - y_low);
    std::vector<LegendItem> legend;
    for (size_t i = 0; i < ys.size(); ++i) {
        std::vector<PathPoint> points;
        for (size_t j = 0; j < n; ++j) points.push_back(PathPoint{true, a.values[j], ys[i]->values[j]});
        svg += fmt::format("<path class=\"{}\" d=\"{}\"/>", cycle_class("talp-c", i), path_data(points, x, y));
        // The path runs through all n points, but only the first 200 get a dot, and stems appear
        // only for lists of up to 40 points.
        for (size_t j = 0; j < std::min(n, max_dots); ++j) {
            double px = 96 + 408 * (a.values[j] - x_low) / (x_high - x_low);
            double py = 278 - 234 * (ys[i]->values[j] - y_low) / (y_high - y_low);
            if (n <= max_stemmed)
                svg += fmt::format("<line class=\"talp-g\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>", fixed1(px),
                                   fixed1(y0), fixed1(px), fixed1(py));
            svg += fmt::format("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"3.5\"/>", cycle_class("talp-d", i),
                               fixed1(px), fixed1(py));
        }
        legend.push_back(LegendItem{ys[i]->output->name, cycle_class("talp-b", i)});
    }
    if (ys.size() >= 2) draw_legend(svg, legend);
    std::string names;
    for (const NumericList* b : ys) names += (names.empty() ? "" : " and ") + b->output->name;
    DrawnFigure figure;
    figure.title = fmt::format("{} against {}", shorten_title(drop_parenthesized_tail(y_title), title_part),
                               lowercase_first_word(shorten_title(drop_parenthesized_tail(x_title), title_part)));
    figure.caption = fmt::format("The computed {} plotted against {} ({} points, from your inputs).", names,
                                 a.output->name, n);
    figure.body = std::move(svg);
    return figure;
}

// A loose test for names of one family: equal names, two names both shorter than 3 characters, or
// two longer ones with the same first or last three characters. So "x" matches "y", "flow_in"
// matches "flow_out", and "x" does not match "flow".
bool shares_name(std::string_view a, std::string_view b) {
    if (a == b) return true;
    size_t na = text::char_count(a), nb = text::char_count(b);
    if (na < 3 && nb < 3) return true;
    if (na < 3 || nb < 3) return false;
    return text::char_slice(a, 0, 3) == text::char_slice(b, 0, 3) ||
           text::char_slice(a, na - 3, na) == text::char_slice(b, nb - 3, nb);
}

DrawnFigure entry_chart(const EngineFigureContext& context, const std::vector<NumericList>& lists) {
    const NumericList& first = lists.front();
    size_t n = first.values.size();
    std::vector<const NumericList*> shown;
    for (const NumericList& l : lists) {
        if (shown.size() >= max_y_lists) break;
        // The first list passes all these tests against itself, so shown is not empty and its
        // front is that first list. The title and caption below rely on this.
        if (l.values.size() == n && l.output->unit_text == first.output->unit_text && l.whole() == first.whole() &&
            shares_name(l.output->name, first.output->name))
            shown.push_back(&l);
    }
    std::vector<std::string> categories;
    // The first output made up of n strings names the entries; without one they are numbered from
    // 1.
    for (const AnswerOutput& o : context.outputs) {
        const json::Value& v = o.value;
        if (!v.is_array() || v.items().size() != n ||
            !std::all_of(v.items().begin(), v.items().end(), [](const json::Value& e) { return e.is_string(); }))
            continue;
        for (const json::Value& e : v.items()) categories.push_back(e.text());
        break;
    }
    if (categories.empty())
        for (size_t j = 1; j <= n; ++j) categories.push_back(std::to_string(j));
    const std::string& unit = first.output->unit_text;
    std::string y_title = shown.size() == 1 ? label_of(context, first)
                                            : "Value" + (unit.empty() || unit == "1" ? "" : fmt::format(" ({})", unit));
    DrawnFigure figure;
    // Up to 40 entries are drawn as bars. Beyond that a line plot takes over, with the entry
    // number, starting at 1, as its x value, so the text categories are not used there.
    if (n <= max_bars) {
        std::vector<BarGroup> groups;
        for (const NumericList* l : shown)
            groups.push_back(
                BarGroup{l->output->name, std::vector<std::optional<double>>(l->values.begin(), l->values.end())});
        figure.body = bar_chart_svg(categories, groups, {}, "Entry", y_title, context.answer_summary);
    } else {
        LinePlot plot;
        plot.x_low = 1;
        plot.x_high = static_cast<double>(n);
        for (const NumericList* l : shown) {
            PlotSeries series{l->output->name, {}};
            for (size_t j = 0; j < n; ++j)
                series.points.push_back(PathPoint{true, static_cast<double>(j + 1), l->values[j]});
            plot.series.push_back(std::move(series));
        }
        plot.x_title = "Entry";
        plot.y_title = y_title;
        plot.header = context.answer_summary;
        plot.points = true;
        figure.body = line_plot_svg(plot);
    }
    std::string names;
    for (const NumericList* l : shown) names += (names.empty() ? "" : ", ") + l->output->name;
    figure.title = shown.size() == 1 ? computed_title(drop_parenthesized_tail(y_title)) : "The computed " + names;
    std::string values;
    // Only the first list's values are quoted in the caption, at most 8 of them, followed by dots
    // when there are more.
    for (size_t j = 0; j < std::min(n, listed_values); ++j)
        values += (j ? ", " : "") + format_significant(4, first.values[j]);
    figure.caption = fmt::format("Every entry of {} as computed for your inputs ({} entries{}: {}{}).", names, n,
                                 shown.size() >= 2 ? fmt::format(", {} first", first.output->name) : "", values,
                                 n > listed_values ? ", ..." : "");
    return figure;
}

}  // namespace

// The x axis is the first list of at least 4 strictly increasing values that has a partner to
// plot. A list such as 0, 1, 1, 2 does not qualify because of the repeat.
std::optional<DrawnFigure> series_figure(const EngineFigureContext& context) {
    std::vector<NumericList> lists = numeric_lists(context.outputs);
    if (lists.empty()) return std::nullopt;
    for (const NumericList& a : lists) {
        if (a.values.size() < min_x_list) continue;
        bool increasing = true;
        for (size_t j = 1; j < a.values.size(); ++j) increasing = increasing && a.values[j] > a.values[j - 1];
        if (!increasing) continue;
        std::vector<const NumericList*> ys;
        // Partners have another name, the same length and at least one fractional value; at most
        // three are taken. Comparing names also keeps a from being plotted against itself. If none
        // is left, the search moves on to the next increasing list.
        for (const NumericList& b : lists)
            if (ys.size() < max_y_lists && b.output->name != a.output->name && b.values.size() == a.values.size() &&
                !b.whole())
                ys.push_back(&b);
        if (!ys.empty()) return xy_plot(context, a, ys);
    }
    return entry_chart(context, lists);
}

}  // namespace tal
