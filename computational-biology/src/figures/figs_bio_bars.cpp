// Bars over counts that span orders of magnitude: a logarithmic bar frame, bar segments and the
// category labels under it; and list inputs for re-runs.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/figs_bio.hpp"
#include "tal/num.hpp"

namespace bio {

using figs::fixed1;

// Copies the values in order into a JSON array, the form a list input takes when a model is run
// again. An empty span gives an empty array.
tal::InputValue number_list_input(std::span<const double> values) {
    std::vector<tal::json::Value> items;
    for (double v : values) items.push_back(tal::json::Value::number(v));
    return tal::InputValue::from_json(tal::json::Value::array(std::move(items)));
}

// Builds the empty frame that the bars are drawn into: x runs from 0 to n (at least 1), y is
// logarithmic. The bounds a and b may come in either order.
figs::Plot log_bar_frame(size_t n, std::string_view y_title, std::string_view header, double a, double b) {
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    // A logarithmic axis cannot start at zero or below, so the lower bound becomes a hundredth of
    // the upper one: 0 and 500 give 5 and 500, and with the margin an axis from 4 to 625.
    if (!(lo > 0)) lo = hi / 100;
    figs::Plot plot;
    plot.x = figs::Axis{0, static_cast<double>(std::max<size_t>(n, 1)), 84, 500, false};
    // Equal bounds would leave an axis without extent, so they are spread a decade each way before
    // the margin: 8 and 8 give 0.64 to 100.
    plot.y = hi > lo ? figs::Axis{lo / 1.25, hi * 1.25, 280, 44, true}
                     : figs::Axis{lo / 10 / 1.25, lo * 10 * 1.25, 280, 44, true};
    std::string& s = plot.body;
    for (double t : figs::axis_ticks(plot.y)) {
        double p = figs::axis_pixel(plot.y, t);
        s += fmt::format("<line class=\"talp-g\" x1=\"84\" y1=\"{0}\" x2=\"500\" y2=\"{0}\"/>", fixed1(p));
        s += fmt::format("<text class=\"talp-t\" x=\"78\" y=\"{}\" text-anchor=\"end\">{}</text>", fixed1(p + 5),
                         figs::svg_escape(tal::format_significant(4, t)));
    }
    // The rectangle repeats the axis pixel ranges (500 - 84 = 416, 280 - 44 = 236). Change the
    // axes, this frame and the clip path together.
    s += "<rect class=\"talp-f\" x=\"84\" y=\"44\" width=\"416\" height=\"236\"/>";
    s += "<clipPath id=\"CLIPID\"><rect x=\"84\" y=\"44\" width=\"416\" height=\"236\"/></clipPath>";
    s += fmt::format(
        "<text class=\"talp-l\" transform=\"translate(16,162.0) rotate(-90)\" text-anchor=\"middle\">{}</text>",
        figs::svg_escape(figs::truncate_text(y_title, 32)));
    if (!header.empty())
        s += fmt::format("<text class=\"talp-mt\" x=\"84\" y=\"22\">{}</text>",
                         figs::svg_escape(figs::truncate_text(header, 46)));
    return plot;
}

// Here x, y0 and y1 are in axis units, but width is in pixels, centred on x. The two y values may
// come in either order.
void draw_bar_segment(figs::Plot& plot, double x, double y0, double y1, std::string_view css_class, double width) {
    double px = figs::axis_pixel(plot.x, x);
    double p0 = figs::axis_pixel(plot.y, y0);
    double p1 = figs::axis_pixel(plot.y, y1);
    // Clamping cannot repair a NaN, so a segment with a position that is not finite is left out
    // whole, with no rectangle and no points.
    if (!std::isfinite(px) || !std::isfinite(p0) || !std::isfinite(p1)) return;
    // Cuts the segment at the frame's top (44) and bottom (280). One wholly outside collapses onto
    // an edge and is drawn 0.5 pixels high.
    p0 = std::clamp(p0, 44.0, 280.0);
    p1 = std::clamp(p1, 44.0, 280.0);
    double top = std::min(p0, p1);
    double bottom = std::max(p0, p1);
    plot.body += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", css_class,
                             fixed1(px - width / 2), fixed1(top), fixed1(width), fixed1(std::max(bottom - top, 0.5)));
    // Records a point every 12 pixels down the bar: one from 100 to 130 gives 100, 112 and 124.
    for (double y = top; y < bottom; y += 12) plot.points.emplace_back(px, y);
}

// Centres each label on its x position, 16 pixels below the frame's bottom edge, cut to 10 so that
// neighbours have room.
void draw_category_labels(figs::Plot& plot, const std::vector<CategoryLabel>& items) {
    for (const CategoryLabel& item : items)
        plot.body += fmt::format("<text class=\"talp-t\" x=\"{}\" y=\"296\" text-anchor=\"middle\" font-size=\"12\">{}</text>",
                                 fixed1(figs::axis_pixel(plot.x, item.x)),
                                 figs::svg_escape(figs::truncate_text(item.label, 10)));
}

}  // namespace bio
