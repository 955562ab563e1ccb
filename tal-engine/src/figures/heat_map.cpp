/*
 * Renders a grid of numbers as an SVG heat map with a header and labelled rows and columns, and
 * words a title for such computed figures. One square cell size is worked out first, and the cell
 * positions, number size and label sizes all follow from it. Colour class shows a value's sign and
 * opacity its size relative to the largest finite magnitude. Large grids lose their cell numbers,
 * and long axes have their labels thinned out.
 */
#include "tal/clamp.hpp"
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
// A 12 by 12 grid is the largest square one that still shows its numbers.
constexpr size_t max_cells_with_numbers = 144;
constexpr size_t max_labels = 16;
constexpr size_t title_length = 70;
constexpr double cell_inset = 2;
constexpr double least_cell_font = 6;
// A row label keeps this much of the document's edge clear.
constexpr double row_label_margin = 6;
// A column label keeps two pixels of its column free on each side.
constexpr double column_label_gap = 4;

// Labels drawn smaller than the axis's own size by at most a fifth before they are cut.
double least_label_font(double font_px) { return clamp_between(std::floor(0.8 * font_px), 8.0, font_px); }

// Every `step`-th label and mark: the ones drawn.
GridLabels drawn_labels(const GridLabels& labels, size_t step) {
    // Marks are carried along only when there is one per text; otherwise they are dropped, because
    // they could not be matched to the labels by index.
    GridLabels drawn;
    for (size_t j = 0; j < labels.texts.size(); j += step) {
        drawn.texts.push_back(labels.texts[j]);
        if (labels.marks.size() == labels.texts.size()) drawn.marks.push_back(labels.marks[j]);
    }
    return drawn;
}

}  // namespace

std::string heat_map_svg(const std::vector<std::vector<double>>& grid, const std::vector<std::string>& row_texts,
                         const std::vector<std::string>& column_texts, std::string_view header,
                         const std::vector<std::string>& row_marks, const std::vector<std::string>& column_marks) {
    const GridLabels row_labels{row_texts, row_marks}, column_labels{column_texts, column_marks};
    std::string svg;
    header_line(svg, header);
    if (grid.empty()) return svg;
    // The first row sets the column count used for the layout, while the cell loop goes by each
    // row's own length.
    size_t rows = grid.size(), columns = grid.front().size();
    double r = static_cast<double>(rows), c = static_cast<double>(columns);
    double by_height = grid_height / r;
    // The cell is square, so the tighter direction decides. Five rows of ten columns give
    // min(39.4, 50.8) = 39.4. Three by three would give 84.7, which the next line cuts to 70, and
    // the grid is then centred with x0 at 202.
    double s = std::isnan(by_height) ? grid_width / c : std::min(grid_width / c, by_height);
    s = std::min(s, max_cell);
    double x0 = (grid_width - s * c) / 2 + grid_left;
    double m = 0;
    // Infinities and NaN are left out, as an infinite maximum would flatten every finite cell to
    // the faintest shade.
    for (const auto& row : grid)
        for (double v : row)
            if (std::isfinite(v)) m = std::max(m, std::fabs(v));
    bool numbers = columns * rows <= max_cells_with_numbers;
    // For a cell of 39.4 this is 12.608, which is written as 13. The fitting below uses the
    // written size, so the measured width is that of the text actually set.
    double f = std::clamp(0.32 * s, 8.0, 14.0);
    // The size as the style attribute writes it (fixed0 rounds to nearest, ties to even, as this does).
    const double written_f = std::nearbyint(f);
    for (size_t i = 0; i < rows; ++i)
        for (size_t k = 0; k < grid[i].size(); ++k) {
            double v = grid[i][k];
            double x = x0 + static_cast<double>(k) * s, y = grid_top + static_cast<double>(i) * s;
            // A value that is not finite gets a full-size square of its own class and no number.
            // Finite cells are one pixel smaller, which leaves a thin gap between neighbours.
            if (!std::isfinite(v)) {
                svg += fmt::format("<rect class=\"talp-f\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", fixed1(x),
                                   fixed1(y), fixed1(s), fixed1(s));
                continue;
            }
            // Runs from 0.12 for zero to 0.90 for the largest magnitude, so that even a zero cell
            // stays visible. With a maximum of 10, a value of -5 gives 0.51. A grid of zeros takes
            // 0.12 throughout, which avoids dividing by zero.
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
            // At the usual size the baseline shift uses the unrounded f; a label that was made
            // smaller uses its own size.
            const bool usual = label.font_px == written_f;
            svg += fmt::format(
                "<text class=\"talp-ht\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\">{}</text>",
                fixed1(x + s / 2), fixed1(y + s / 2 + 0.35 * (usual ? f : label.font_px)), fixed0(label.font_px),
                escape_markup(label.text));
        }
    double g = std::clamp(0.6 * s, 8.0, 12.0);
    // Division rounded up, so at most 16 labels remain. Forty rows give a step of 3 and labels for
    // rows 0, 3 and so on up to 39, which makes 14.
    size_t row_step = std::max<size_t>(1, (rows + max_labels - 1) / max_labels);
    size_t column_step = std::max<size_t>(1, (columns + max_labels - 1) / max_labels);
    const GridLabels rows_drawn = drawn_labels(row_labels, row_step);
    const SideLabels row_fit = fit_side_labels(rows_drawn.texts, x0 - 5 - row_label_margin, std::round(g),
                                               least_label_font(std::round(g)), FigureFace::sans, rows_drawn.marks);
    // Here k counts the drawn labels, so k * row_step is the row in the grid. The half centres the
    // label on that row, and the 4 lowers the baseline.
    for (size_t k = 0; k < row_fit.texts.size(); ++k)
        svg += fmt::format(
            "<text class=\"talp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"end\" style=\"font-size:{}px\">{}</text>",
            fixed1(x0 - 5), fixed1(grid_top + (static_cast<double>(k * row_step) + 0.5) * s + 4),
            fixed0(row_fit.font_px), escape_markup(row_fit.texts[k]));
    const GridLabels columns_drawn = drawn_labels(column_labels, column_step);
    // A label may spread over the columns skipped after thinning, so its room is the step times
    // the cell width, less the gap.
    const SideLabels column_fit =
        fit_side_labels(columns_drawn.texts, s * static_cast<double>(column_step) - column_label_gap, std::round(g),
                        least_label_font(std::round(g)), FigureFace::sans, columns_drawn.marks);
    for (size_t k = 0; k < column_fit.texts.size(); ++k)
        svg += fmt::format(
            "<text class=\"talp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px\">{}</text>",
            fixed1(x0 + (static_cast<double>(k * column_step) + 0.5) * s), fixed1(grid_top + r * s + 15),
            fixed0(column_fit.font_px), escape_markup(column_fit.texts[k]));
    return svg;
}

// The label is shortened before the other words are added, so the title can be longer than the
// limit. A label that already opens with "the", in any case, is not given a second article: "the
// error surface" becomes "The error surface, as computed". The space in the test keeps a word like
// "theta" from matching.
std::string computed_title(std::string_view label) {
    std::string t = shorten_text(label, title_length);
    std::string lower = text::to_lower(t);
    if (lower.size() >= 4 && lower.rfind("the ", 0) == 0) return fmt::format("{}, as computed", capitalize_first(t));
    return fmt::format("The computed {}", lowercase_first_word(t));
}

}  // namespace tal
