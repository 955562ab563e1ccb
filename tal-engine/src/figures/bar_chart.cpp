#include "tal/figures/bar_chart.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/figures/kit.hpp"
#include "tal/figures/placer.hpp"
#include "tal/figures/sweep.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/num.hpp"

namespace tal {

namespace {

constexpr double log_scale_ratio = 10000;
constexpr size_t max_labelled_bars = 16;
constexpr size_t max_category_labels = 14;
constexpr double max_bar_width = 60;
// Two category labels side by side keep this much apart; a label's second line stands this far below.
constexpr double category_gap = 6;
constexpr double category_line_step = 15;

struct Scale {
    FigureAxis axis;
    double y(double v) const { return axis_position(axis, v); }
    double baseline() const { return axis.log ? 278 : y(0); }
};

Scale value_scale(double min, double max) {
    if (min > 0 && max / min > log_scale_ratio) return Scale{FigureAxis{min / 1.3, max * 1.3, 278, 44, true}};
    double lo = std::min(min, 0.0), hi = std::max(max, 0.0);
    if (!(hi > lo && std::isfinite(hi - lo))) {
        double pad = lo == 0 ? 1 : 0.1 * std::fabs(lo);
        lo -= pad;
        hi += pad;
    }
    double span = hi - lo;
    return Scale{FigureAxis{lo - 0.06 * span, hi + 0.06 * span, 278, 44, false}};
}

// The category labels drawn (every `step`-th), each fitted to the room its slots give: whole where the
// labels fit at the class's size or a little smaller; under a chart without an x title, whole on two
// lines broken at blanks where that fits; else cut to the part that tells each from its neighbours.
// `style` sets the smaller size where one is taken.
struct CategoryLabels {
    std::vector<std::vector<std::string>> lines;
    std::string style;
};

// Each label on at most two lines of whole words at that size, or nothing when one does not fit so.
std::optional<std::vector<std::vector<std::string>>> two_line_labels(const std::vector<std::string>& labels,
                                                                     double room, double font_px, FigureFace face) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& label : labels) {
        std::vector<std::string> lines = wrap_to_width(label, room, font_px, face, 2);
        std::string joined;
        for (const std::string& line : lines) {
            if (figure_text_width(line, font_px, face) > room) return std::nullopt;
            joined += (joined.empty() ? "" : " ") + line;
        }
        if (joined != label) return std::nullopt;
        out.push_back(std::move(lines));
    }
    return out;
}

CategoryLabels fit_category_labels(const std::vector<std::string>& categories, size_t step, double slot,
                                   bool room_below) {
    std::vector<std::string> drawn;
    for (size_t k = 0; k < categories.size(); k += step) drawn.push_back(categories[k]);
    const ClassFont font = class_font("talp-t");
    const double least = std::floor(0.8 * font.font_px);
    const double room = slot * static_cast<double>(step) - category_gap;
    const auto size_style = [&](double px) {
        return px == font.font_px ? std::string() : fmt::format(" style=\"font-size:{}px\"", fixed0(px));
    };
    const SideLabels fitted = fit_side_labels(drawn, room, font.font_px, least, font.face);
    const bool whole = fitted.texts == drawn;
    if (!whole && room_below)
        for (double px = font.font_px; px >= least; px -= 1)
            if (auto lines = two_line_labels(drawn, room, px, font.face)) return {std::move(*lines), size_style(px)};
    CategoryLabels labels{{}, size_style(fitted.font_px)};
    for (const std::string& text : fitted.texts) labels.lines.push_back({text});
    return labels;
}

}  // namespace

std::string bar_chart_svg(const std::vector<std::string>& categories, const std::vector<BarGroup>& groups,
                          const std::vector<size_t>& highlight, std::string_view x_title, std::string_view y_title,
                          std::string_view header) {
    double min = std::numeric_limits<double>::infinity(), max = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (const BarGroup& g : groups)
        for (const std::optional<double>& v : g.values) {
            if (!v) continue;
            any = true;
            if (std::isnan(*v)) continue;
            min = std::min(min, *v);
            max = std::max(max, *v);
        }
    if (categories.empty() || !any) return {};
    Scale scale = value_scale(min, max);
    size_t n = categories.size(), g = groups.size();
    bool labels = n * g <= max_labelled_bars;
    // Room past the longest bars, up and down, for the values written beyond their ends.
    if (labels && !scale.axis.log) {
        const double label_room = class_font("talp-bt").font_px + 8;
        if (max > 0) scale.axis = axis_holding(scale.axis, {max}, label_room);
        if (min < 0) scale.axis = axis_holding(scale.axis, {min}, label_room);
    }

    std::string svg;
    draw_axes(svg, std::nullopt, scale.axis, x_title, y_title, header);
    double slot = 408.0 / static_cast<double>(n);
    double w = std::min(0.78 * slot / static_cast<double>(g), max_bar_width);
    std::vector<DrawnBox> bars;
    std::vector<std::pair<DrawnPoint, std::string>> values;
    size_t label_step = std::max<size_t>(1, (n + max_category_labels - 1) / max_category_labels);
    const CategoryLabels category_labels = fit_category_labels(categories, label_step, slot, x_title.empty());
    double y0 = scale.baseline();
    for (size_t k = 0; k < n; ++k) {
        double centre = 96 + (static_cast<double>(k) + 0.5) * slot;
        for (size_t j = 0; j < g; ++j) {
            const BarGroup& group = groups[j];
            if (group.values.size() <= k || !group.values[k]) continue;
            double v = *group.values[k];
            if (scale.axis.log && !(v > 0)) continue;
            double start = centre - static_cast<double>(g) * w / 2 + static_cast<double>(j) * w;
            double y = scale.y(v);
            std::string css = g == 1 && !highlight.empty()
                                  ? (std::find(highlight.begin(), highlight.end(), k) != highlight.end() ? "talp-b"
                                                                                                         : "talp-b4")
                                  : cycle_class("talp-b", j);
            double top = std::min(y, y0);
            svg += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", css, fixed1(start),
                               fixed1(top), fixed1(std::max(w - 1, 1.0)), fixed1(std::max(std::fabs(y - y0), 0.5)));
            const double bottom = top + std::max(std::fabs(y - y0), 0.5);
            bars.push_back({start, top, start + std::max(w - 1, 1.0), bottom});
            if (labels)
                values.emplace_back(DrawnPoint{start + w / 2, (scale.axis.log || v >= 0) ? top : bottom},
                                    format_significant(4, v));
        }
        if (k % label_step == 0) {
            const std::vector<std::string>& lines = category_labels.lines[k / label_step];
            for (size_t i = 0; i < lines.size(); ++i)
                svg += fmt::format("<text class=\"talp-t\" x=\"{}\" y=\"{}\" text-anchor=\"middle\"{}>{}</text>",
                                   fixed1(centre), fixed0(298 + category_line_step * static_cast<double>(i)),
                                   category_labels.style, escape_markup(lines[i]));
        }
    }
    // Each value beyond its bar's end, placed clear of the frame, every bar and the values before it.
    for (auto& [at, text] : values) {
        LabelRequest request;
        request.text = std::move(text);
        request.css_class = "talp-bt";
        request.at = at;
        request.room = {96, 44, 504, 278};
        request.centred = true;
        request.keep_clear = bars;
        PlacedLabel placed = place_label(svg, request);
        // A value with no clear place may stand on a bar: it takes the cells' ink, which each theme
        // sets to stand out from the bars' shades and from the card alike.
        if (!placed.clear) {
            request.css_class = "talp-bt talp-hc";
            placed = place_label(svg, request);
        }
        svg += placed.svg;
    }
    if (g >= 2) {
        std::vector<LegendItem> items;
        for (size_t j = 0; j < g; ++j) items.push_back(LegendItem{groups[j].name, cycle_class("talp-b", j)});
        draw_legend(svg, items);
    }
    return svg;
}

std::string single_group_bar_chart(const std::vector<std::string>& categories, const BarGroup& group,
                                   std::optional<size_t> highlight, std::string_view x_title, std::string_view y_title,
                                   std::string_view header) {
    std::vector<size_t> marked;
    if (highlight) marked.push_back(*highlight);
    return bar_chart_svg(categories, {group}, marked, x_title, y_title, header);
}

}  // namespace tal
