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

constexpr size_t x_title_length = 62;
constexpr size_t y_title_length = 34;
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

// The x-axis title, centred at x 300 in bold 15-pixel text, kept inside the document: a title that
// its character count let through but the font sets wider ends with "…".
std::string fit_x_title(const std::string& title) {
    return shorten_to_width(title, 2 * (520 - 300 - 2), 15, FigureFace::sans_bold);
}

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
    if (!x_title.empty())
        svg += fmt::format("<text class=\"talp-l\" x=\"{}\" y=\"326\" text-anchor=\"middle\">{}</text>", fixed1(300),
                           escape_markup(fit_x_title(shorten_text(x_title, x_title_length))));
    if (!y_title.empty())
        svg += fmt::format(
            "<text class=\"talp-l\" transform=\"translate(16,{}) rotate(-90)\" text-anchor=\"middle\">{}</text>",
            fixed1(161), escape_markup(shorten_text(y_title, y_title_length)));
    header_line(svg, header);
}

void header_line(std::string& svg, std::string_view text) {
    if (text.empty()) return;
    // The header starts at x 96; a long one ends with "…" before the document's right edge.
    svg += fmt::format("<text class=\"talp-mt\" x=\"96\" y=\"20\">{}</text>",
                       escape_markup(shorten_to_width(text, 520 - 96 - 2, 15, FigureFace::mono)));
}

}  // namespace tal
