#include "tal/figures/heat_map.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/cell_label.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr double grid_width = 394;
constexpr double grid_height = 254;
constexpr double max_cell = 70;
constexpr double grid_left = 110;
constexpr double grid_top = 52;
constexpr size_t max_cells_with_numbers = 144;
constexpr size_t max_labels = 16;
constexpr size_t row_label_length = 10;
constexpr size_t title_length = 70;
constexpr double cell_inset = 2;
constexpr double least_cell_font = 6;
// A cut column label keeps at least one character after its "..".
constexpr size_t least_tail = 3;

// The labels under the columns, all by one rule: whole when the fonts set every drawn one inside its
// columns, else each cut alike to its last characters, as many as the fonts set inside the columns
// for every drawn one (at most `tail`), so that one row never mixes whole and cut labels.
std::vector<std::string> column_labels_drawn(const std::vector<std::string>& labels, size_t step, double width,
                                             double font_px, size_t tail) {
    auto cut_to = [&](size_t n) {
        std::vector<std::string> drawn;
        for (const std::string& label : labels) drawn.push_back(n == 0 ? label : shorten_tail(label, n));
        return drawn;
    };
    auto all_fit = [&](const std::vector<std::string>& drawn) {
        for (size_t j = 0; j < drawn.size(); j += step)
            if (figure_text_width(drawn[j], std::round(font_px)) > width - 4) return false;
        return true;
    };
    for (size_t n : {size_t{0}, tail})
        if (std::vector<std::string> drawn = cut_to(n); all_fit(drawn)) return drawn;
    for (size_t n = tail; n-- > least_tail;)
        if (std::vector<std::string> drawn = cut_to(n); all_fit(drawn)) return drawn;
    return cut_to(least_tail);
}

}  // namespace

std::string heat_map_svg(const std::vector<std::vector<double>>& grid, const std::vector<std::string>& row_labels,
                         const std::vector<std::string>& column_labels, std::string_view header) {
    std::string svg;
    header_line(svg, header);
    if (grid.empty()) return svg;
    size_t rows = grid.size(), columns = grid.front().size();
    double r = static_cast<double>(rows), c = static_cast<double>(columns);
    double by_height = grid_height / r;
    double s = std::isnan(by_height) ? grid_width / c : std::min(grid_width / c, by_height);
    s = std::min(s, max_cell);
    double x0 = (grid_width - s * c) / 2 + grid_left;
    double m = 0;
    for (const auto& row : grid)
        for (double v : row)
            if (std::isfinite(v)) m = std::max(m, std::fabs(v));
    bool numbers = columns * rows <= max_cells_with_numbers;
    double f = std::clamp(0.32 * s, 8.0, 14.0);
    // The size as the style attribute writes it (fixed0 rounds to nearest, ties to even, as this does).
    const double written_f = std::nearbyint(f);
    for (size_t i = 0; i < rows; ++i)
        for (size_t k = 0; k < grid[i].size(); ++k) {
            double v = grid[i][k];
            double x = x0 + static_cast<double>(k) * s, y = grid_top + static_cast<double>(i) * s;
            if (!std::isfinite(v)) {
                svg += fmt::format("<rect class=\"talp-f\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", fixed1(x),
                                   fixed1(y), fixed1(s), fixed1(s));
                continue;
            }
            double opacity = m > 0 ? std::fabs(v) * 0.78 / m + 0.12 : 0.12;
            svg += fmt::format("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill-opacity=\"{}\"/>",
                               v < 0 ? "talp-hn" : "talp-hp", fixed1(x), fixed1(y), fixed1(s - 1), fixed1(s - 1),
                               fixed2(opacity));
            if (!numbers) continue;
            // The number as the rasters set it, at the whole size the document writes, keeps two pixels
            // of its square free on each side, so that it never runs into its neighbour.
            const CellLabel label = fit_cell_label(cell_number_forms(v, format_significant(3, v), 3),
                                                   s - 1 - 2 * cell_inset, written_f, least_cell_font,
                                                   FigureFace::mono);
            if (label.text.empty()) continue;
            const bool usual = label.font_px == written_f;
            svg += fmt::format(
                "<text class=\"talp-ht\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\">{}</text>",
                fixed1(x + s / 2), fixed1(y + s / 2 + 0.35 * (usual ? f : label.font_px)), fixed0(label.font_px),
                escape_markup(label.text));
        }
    double g = std::clamp(0.6 * s, 8.0, 12.0);
    size_t row_step = std::max<size_t>(1, (rows + max_labels - 1) / max_labels);
    size_t column_step = std::max<size_t>(1, (columns + max_labels - 1) / max_labels);
    for (size_t j = 0; j < row_labels.size(); j += row_step)
        svg += fmt::format(
            "<text class=\"talp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"end\" style=\"font-size:{}px\">{}</text>",
            fixed1(x0 - 5), fixed1(grid_top + (static_cast<double>(j) + 0.5) * s + 4), fixed0(g),
            escape_markup(shorten_text(row_labels[j], row_label_length)));
    size_t tail = static_cast<size_t>(std::clamp(std::trunc(s * static_cast<double>(column_step) / 7.5), 2.0, 8.0));
    const std::vector<std::string> drawn = column_labels_drawn(column_labels, column_step,
                                                               s * static_cast<double>(column_step), g, tail);
    for (size_t j = 0; j < drawn.size(); j += column_step)
        svg += fmt::format(
            "<text class=\"talp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px\">{}</text>",
            fixed1(x0 + (static_cast<double>(j) + 0.5) * s), fixed1(grid_top + r * s + 15), fixed0(g),
            escape_markup(drawn[j]));
    return svg;
}

std::string computed_title(std::string_view label) {
    std::string t = shorten_text(label, title_length);
    std::string lower = text::to_lower(t);
    if (lower.size() >= 4 && lower.rfind("the ", 0) == 0) return fmt::format("{}, as computed", capitalize_first(t));
    return fmt::format("The computed {}", lowercase_first_word(t));
}

std::string shorten_tail(std::string_view s, size_t n) {
    size_t count = text::char_count(s);
    if (count <= n) return std::string(s);
    return ".." + std::string(text::char_slice(s, count - (n - 2), count));
}

}  // namespace tal
