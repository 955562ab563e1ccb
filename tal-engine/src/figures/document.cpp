#include "tal/figures/document.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "figure_data.hpp"
#include "tal/engine/figure_services.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal {

namespace {

// Plot area of every engine figure.
constexpr double plot_left = 96;
constexpr double plot_right = 504;
constexpr double plot_top = 44;
constexpr double plot_bottom = 278;

bool forbidden_in_xml(char32_t c) {
    return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0xFFFE || c == 0xFFFF;
}

std::string fixed_text(double x, int decimals) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "NaN";  // cannot happen: 400 bytes hold every double with one decimal
    return std::string(buffer, end);
}

// The engine's axis titles: the x title centred at x 300 under the tick labels, the y title turned
// a quarter and centred at y 161 beside them.
// The sizes of the classes of axis titles (talp-l, bold) and headers (talp-mt, monospace).
constexpr double axis_title_px = 15;
constexpr double title_px = 15;
constexpr double x_title_room = 2 * (520 - 300 - 4);
constexpr double y_title_room = 300;

}  // namespace

std::string_view figure_style_sheet() { return embedded::figure_style_css(); }

std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        text::Decoded d = text::decode_at(text, i);
        i += d.length;
        switch (d.code_point) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: text::append_utf8(out, forbidden_in_xml(d.code_point) ? U'\uFFFD' : d.code_point);
        }
    }
    return out;
}

std::string fixed1(double x) { return fixed_text(x, 1); }
std::string fixed0(double x) { return fixed_text(x == 0 ? 0.0 : x, 0); }
std::string fixed2(double x) { return fixed_text(x, 2); }

std::string svg_document(std::string_view id, std::string_view title, std::string_view description, double height,
                         std::string_view body) {
    std::string h = fixed0(std::round(height));
    std::string out;
    out.reserve(body.size() + figure_style_sheet().size() + 512);
    out += fmt::format(
        "<svg class=\"talp\" viewBox=\"0 0 520 {0}\" role=\"img\" aria-labelledby=\"{1}-t\" aria-describedby=\"{1}-d\" "
        "xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\" width=\"520\" "
        "height=\"{0}\">",
        h, id);
    out += "<style>";
    out += figure_style_sheet();
    out += "</style>";
    out += fmt::format("<title id=\"{}-t\">{}</title>", id, escape_markup(title));
    out += fmt::format("<desc id=\"{}-d\">{}</desc>", id, escape_markup(description));
    // Every figure kind draws its grid before its labels; the grid gives way to them here, once for all.
    out += replace_all(grid_broken_under_texts(body), "CLIPID", fmt::format("{}-k", id));
    out += "</svg>";
    return out;
}

void draw_axes(std::string& svg, const std::optional<FigureAxis>& x, const std::optional<FigureAxis>& y,
               std::string_view x_title, std::string_view y_title, std::string_view header) {
    if (x) {
        for (double v : tick_values(*x, engine_ticks)) {
            std::string px = fixed1(axis_position(*x, v));
            svg += fmt::format(
                "<line class=\"talp-g\" x1=\"{0}\" y1=\"44\" x2=\"{0}\" y2=\"278\"/>"
                "<text class=\"talp-t\" x=\"{0}\" y=\"298\" text-anchor=\"middle\">{1}</text>",
                px, escape_markup(sig4(v)));
        }
    }
    if (y) {
        for (double v : tick_values(*y, engine_ticks)) {
            double py = axis_position(*y, v);
            svg += fmt::format(
                "<line class=\"talp-g\" x1=\"96\" y1=\"{0}\" x2=\"504\" y2=\"{0}\"/>"
                "<text class=\"talp-t\" x=\"90\" y=\"{1}\" text-anchor=\"end\">{2}</text>",
                fixed1(py), fixed1(py + 5), escape_markup(sig4(v)));
        }
    }
    svg += fmt::format("<rect class=\"talp-f\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", plot_left, plot_top,
                       plot_right - plot_left, plot_bottom - plot_top);
    draw_x_axis_title(svg, x_title, 300, 326, x_title_room);
    draw_y_axis_title(svg, y_title, 161, 16, y_title_room);
    header_line(svg, header);
}

void draw_x_axis_title(std::string& svg, std::string_view title, double centre_x, double baseline, double room) {
    const std::vector<std::string> lines = fit_axis_title_lines(title, room, axis_title_px, FigureFace::sans_bold);
    const double first = lines.size() > 1 ? baseline - 7 : baseline;
    for (size_t k = 0; k < lines.size(); ++k)
        svg += fmt::format("<text class=\"talp-l\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                           fixed1(centre_x), fixed0(first + 16 * double(k)), escape_markup(lines[k]));
}

void draw_y_axis_title(std::string& svg, std::string_view title, double centre_y, double x, double room) {
    // One letter turned a quarter reads as another sign ("v" as ">"): it stands upright, centred
    // where the turned title's ink would be.
    if (text::char_count(title) == 1) {
        svg += fmt::format("<text class=\"talp-l\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>", fixed0(x - 6),
                           fixed1(centre_y + 5), escape_markup(title));
        return;
    }
    const std::vector<std::string> lines = fit_axis_title_lines(title, room, axis_title_px, FigureFace::sans_bold);
    const double first = lines.size() > 1 ? x - 2 : x;
    for (size_t k = 0; k < lines.size(); ++k)
        svg += fmt::format(
            "<text class=\"talp-l\" transform=\"translate({},{}) rotate(-90)\" text-anchor=\"middle\">{}</text>",
            fixed0(first + 16 * double(k)), fixed1(centre_y), escape_markup(lines[k]));
}

void draw_title_lines(std::string& svg, std::string_view text, double x, double baseline, double room,
                      size_t max_lines) {
    std::vector<std::string> lines = fit_title_lines(text, room, title_px, FigureFace::mono);
    if (lines.size() > max_lines) lines = wrap_to_width(text, room, title_px, FigureFace::mono, max_lines);
    const double first = lines.size() > 1 ? baseline - 3 : baseline;
    for (size_t k = 0; k < lines.size(); ++k)
        svg += fmt::format("<text class=\"talp-mt\" x=\"{}\" y=\"{}\">{}</text>", fixed0(x),
                           fixed0(first + 17 * double(k)), escape_markup(lines[k]));
}

void header_line(std::string& svg, std::string_view text) {
    // The header starts at x 96 and ends before the document's right edge; a long one takes a
    // second line above the plot, and only then ends after a whole word with "…".
    draw_title_lines(svg, text, 96, 20, 520 - 96 - 2, 2);
}

}  // namespace tal
