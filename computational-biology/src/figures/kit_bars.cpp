// Bar charts: labelled values on a linear axis through 0, and bars over counts that span orders of
// magnitude (a logarithmic bar frame, bar segments and the category labels under it); list inputs
// for re-runs.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/genetics_tree_figures.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

using figs::fixed1;

namespace {

// A grid line and its label for each tick of the value axis.
void draw_value_ticks(std::string& s, const figs::Axis& axis) {
    for (double t : tal::tick_values(axis, tal::model_ticks)) {
        double p = tal::axis_position(axis, t);
        s += fmt::format("<line class=\"talp-g\" x1=\"84\" y1=\"{0}\" x2=\"500\" y2=\"{0}\"/>", fixed1(p));
        s += fmt::format("<text class=\"talp-t\" x=\"78\" y=\"{}\" text-anchor=\"end\">{}</text>", fixed1(p + 5),
                         figs::svg_escape(tal::format_significant(4, t)));
    }
}

void draw_frame_titles(std::string& s, std::string_view y_title, std::string_view header) {
    figs::draw_plot_titles(s, "", y_title, header);
}

// Splits at each "\n" and keeps empty lines: "a\n" gives "a" and "", and an empty text gives one
// empty line, so the result has at least one element. The lines are views into the caller's text,
// which must outlive them.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n')) {
        lines.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    lines.push_back(text);
    return lines;
}
// Rejects a temporary std::string at compile time, since the returned views would dangle once it
// is destroyed. Being a template, it loses the tie for a string literal, which converts equally
// well to both parameters, so literals still reach the overload above.
template <class = void>
std::vector<std::string_view> text_lines(std::string&&) = delete;

size_t widest_line(std::string_view text) {
    size_t widest = 0;
    for (std::string_view line : text_lines(text)) widest = std::max(widest, tal::text::char_count(line));
    return widest;
}

// Very large and very small values as a two-decimal mantissa and a bare exponent: 1.23e5, 1.50e-4.
std::string bar_value_text(double v) {
    // Zero and sizes from 0.001 up to, but not including, 100000 stay plain. Beyond that 123456
    // prints as "1.23e+05"; the plus sign and the leading zero of the exponent are then taken off,
    // which gives "1.23e5". v must be finite, because the text of an infinity has no 'e' to split
    // at.
    if (v == 0 || (std::fabs(v) < 100000 && std::fabs(v) >= 0.001)) return tal::format_significant(3, v);
    std::string text = fmt::format("{:.2e}", v);
    size_t e = text.find('e');
    std::string_view exponent = std::string_view(text).substr(e + 1);
    bool negative = exponent.front() == '-';
    exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    return fmt::format("{}e{}{}", text.substr(0, e), negative ? "-" : "", exponent);
}

}  // namespace

std::optional<std::string> value_bar_chart(const std::vector<std::string>& labels, const std::vector<double>& values,
                                           const std::vector<std::string>& classes, std::string_view y_title,
                                           std::string_view header) {
    // One value that is not finite refuses the whole chart. classes may be shorter than the
    // values: bars past its end take talp-b.
    if (labels.empty() || values.size() != labels.size()) return std::nullopt;
    for (double v : values)
        if (!std::isfinite(v)) return std::nullopt;
    auto [lo, hi] = figs::finite_range(values);
    // Zero is taken into the range so that the bars can start from it. Values 2 to 10 give a = 0,
    // b = 10 and top = 10.6, and with the padding an axis from -0.53 to 11.13; values -4 to 6 give
    // bottom = -5 and top = 6.6.
    double a = std::min(lo, 0.0);
    double b = std::max(hi, 0.0);
    // Room past each bar's end for its value: above a bar up, below a bar down.
    double top = b + 0.06 * (b - a);
    double bottom = a < 0 ? a - 0.1 * (b - a) : a;
    double l = std::min(bottom, top);
    double h = std::max(a, top);
    // With all values 0 the range has no length; it becomes -1 to 1 before the padding.
    if (!(h - l > 0) || !std::isfinite(h - l)) {
        double t = l == 0 ? 1.0 : 0.1 * std::fabs(l);
        l -= t;
        h += t;
    }
    double pad = 0.05 * (h - l);
    figs::Axis axis{l - pad, h + pad, 280, 44, false};
    auto py = [&](double v) { return tal::axis_position(axis, v); };

    std::string s;
    draw_value_ticks(s, axis);
    size_t n = values.size();
    double slot = 416 / static_cast<double>(n);
    double width = std::min(0.7 * slot, 70.0);
    double y0 = py(0);
    const bool rotated = !figs::category_labels_upright(labels, slot);
    for (size_t i = 0; i < n; ++i) {
        double v = values[i];
        double c = 84 + (static_cast<double>(i) + 0.5) * slot;
        double p = py(v);
        s += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                         i < classes.size() ? std::string_view(classes[i]) : std::string_view("talp-b"),
                         fixed1(c - width / 2), fixed1(std::min(p, y0)), fixed1(width),
                         fixed1(std::max(std::fabs(p - y0), 0.5)));

        std::string value = bar_value_text(v);
        std::vector<std::string_view> lines = text_lines(value);
        double k = static_cast<double>(lines.size());
        double m = static_cast<double>(widest_line(value));
        // Wide values first drop from 13 to 10 px, then odd bars move theirs 12 px further out,
        // and at last the text is cut to the characters that fit. With 16 bars the slot is 26 px:
        // "1.23e5" is set at 10 px, staggered on odd bars and kept whole, since (26 + 10) / 6 = 6.
        int font = 7.8 * m > slot - 6 ? 10 : 13;
        double stagger = i % 2 == 1 && 0.62 * font * m > slot - 8 ? 12 : 0;
        double fit = std::floor((slot + 10) / (0.6 * font));
        size_t keep = fit > 0 ? static_cast<size_t>(fit) : 0;
        for (size_t j = 0; j < lines.size(); ++j) {
            double jj = static_cast<double>(j);
            // A positive value stands above its bar, with the last line nearest to it; a negative
            // one hangs below. The least y of 16 keeps the text of a tall bar on the canvas.
            double y = v >= 0 ? p - 5 - stagger - (font + 2) * (k - 1 - jj) : p + 15 + stagger + (font + 2) * jj;
            s += fmt::format(
                "<text class=\"talp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px\">{}</text>",
                fixed1(c), fixed1(std::max(y, 16.0)), font, figs::svg_escape(tal::shorten_text(lines[j], keep)));
        }

        if (rotated) {
            if (i % figs::category_label_step(slot) == 0) s += figs::turned_category_label(labels[i], c, slot);
        } else {
            std::vector<std::string_view> label_lines = text_lines(labels[i]);
            const double x = figs::category_label_centre(labels, i, slot);
            for (size_t j = 0; j < label_lines.size(); ++j)
                s += fmt::format("<text class=\"talp-t\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>", fixed1(x),
                                 298 + 16 * j, figs::svg_escape(label_lines[j]));
        }
    }
    if (*std::min_element(values.begin(), values.end()) < 0)
        s += fmt::format("<path class=\"talp-c4\" d=\"M84,{0} L500,{0}\"/>", fixed1(y0));
    s += "<rect class=\"talp-f\" x=\"84\" y=\"44\" width=\"416\" height=\"236\"/>";
    draw_frame_titles(s, y_title, header);
    return s;
}

// Spaces inside a piece go as well as those around it, and empty pieces stay: "a b, c,,d" gives
// "ab", "c", "" and "d", and an empty text gives one empty piece.
std::vector<std::string> compact_comma_pieces(std::string_view text) {
    std::vector<std::string> pieces;
    while (true) {
        size_t at = text.find(',');
        std::string piece(tal::text::trim(text.substr(0, at)));
        std::erase(piece, ' ');
        pieces.push_back(std::move(piece));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

tal::InputValue number_list_input(std::span<const double> values) {
    std::vector<tal::json::Value> items;
    for (double v : values) items.push_back(tal::json::Value::number(v));
    return tal::InputValue::from_json(tal::json::Value::array(std::move(items)));
}

figs::Plot log_bar_frame(size_t n, std::string_view y_title, std::string_view header, double a, double b) {
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    // A logarithmic axis needs a lower end above 0, so for 0 and 500 it becomes 5, and the axis
    // runs from 4 to 625. Equal ends of 100 get a decade each way, 8 to 1250. The larger of a and
    // b must be above 0.
    if (!(lo > 0)) lo = hi / 100;
    figs::Plot plot;
    plot.x = figs::Axis{0, static_cast<double>(std::max<size_t>(n, 1)), 84, 500, false};
    plot.y = hi > lo ? figs::Axis{lo / 1.25, hi * 1.25, 280, 44, true}
                     : figs::Axis{lo / 10 / 1.25, lo * 10 * 1.25, 280, 44, true};
    std::string& s = plot.body;
    draw_value_ticks(s, plot.y);
    s += "<rect class=\"talp-f\" x=\"84\" y=\"44\" width=\"416\" height=\"236\"/>";
    s += "<clipPath id=\"CLIPID\"><rect x=\"84\" y=\"44\" width=\"416\" height=\"236\"/></clipPath>";
    draw_frame_titles(s, y_title, header);
    return plot;
}

void draw_bar_segment(figs::Plot& plot, double x, double y0, double y1, std::string_view css_class, double width) {
    double px = tal::axis_position(plot.x, x);
    double p0 = tal::axis_position(plot.y, y0);
    double p1 = tal::axis_position(plot.y, y1);
    if (!std::isfinite(px) || !std::isfinite(p0) || !std::isfinite(p1)) return;
    // The segment carries no clip path, so its ends are clamped to the frame here. One lying
    // wholly above or below the frame shrinks to a half-pixel sliver at its edge.
    p0 = std::clamp(p0, 44.0, 280.0);
    p1 = std::clamp(p1, 44.0, 280.0);
    double top = std::min(p0, p1);
    double bottom = std::max(p0, p1);
    plot.body += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", css_class,
                             fixed1(px - width / 2), fixed1(top), fixed1(width), fixed1(std::max(bottom - top, 0.5)));
    // Tells the legend placement about the bar: one from pixel 100 to 130 leaves points at 100,
    // 112 and 124. The box pushed next also serves place_plot_label, which keeps labels off it.
    for (double y = top; y < bottom; y += 12) plot.points.emplace_back(px, y);
    plot.filled.push_back(tal::DrawnBox{px - width / 2, top, px + width / 2, bottom});
}

// item.x is a data value on plot.x, not a pixel; names are shortened to 10 characters.
void draw_category_labels(figs::Plot& plot, const std::vector<CategoryLabel>& items) {
    for (const CategoryLabel& item : items)
        plot.body += fmt::format(
            "<text class=\"talp-t\" x=\"{}\" y=\"296\" text-anchor=\"middle\" style=\"font-size:12px\">{}</text>",
            fixed1(tal::axis_position(plot.x, item.x)), figs::svg_escape(tal::shorten_text(item.label, 10)));
}

}  // namespace bio
