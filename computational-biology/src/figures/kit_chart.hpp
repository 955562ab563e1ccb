#pragma once
// kit_chart: the chart toolkit of the model's own figures. Every function writes SVG body text
// for the 520 px frame that make_model_figure wraps around it, using the shared talp-* classes.
// Coordinates computed from data carry one decimal; constants, radii and font sizes are written
// in their shortest form without an exponent. Widths and cuts count characters, never bytes.
//
// [SECTION] Text and numbers   [SECTION] Plot frame and ticks   [SECTION] Marks
// [SECTION] Tables, bar panels and value rows   [SECTION] Residue strips
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/figures/kit.hpp"

namespace bio {
using tal::sig4;
}  // namespace bio

namespace bio::figs {

// ---- [SECTION] Text and numbers ----

// "&", "<", ">" and the double quote as entities, "&" first; the apostrophe stays. A character
// XML forbids (a control character pasted into an input) becomes U+FFFD, so the document parses.
std::string svg_escape(std::string_view text);
std::vector<char32_t> collect_chars(std::string_view text);
std::string string_from_chars(std::span<const char32_t> chars);
std::string replace_char(std::string_view text, char32_t c, std::string_view replacement);
// A whole number below 1e9 in size as an integer ("0" for -0.0), else format_significant(digits).
std::string format_number(unsigned digits, double x);
std::string format_list(std::span<const double> values);       // "[1, 2.5, 1e-07]"
std::string format_list_sig4(std::span<const double> values);  // "[1, 2, 0.3333]"
// Exactly one decimal; non-finite values as "NaN", "inf", "-inf" so the engine's screen drops them.
std::string fixed1(double x);
// The shortest text that reads back, never with an exponent (3, 3.5, 10.799999999999999).
std::string shortest(double x);

// ---- [SECTION] Plot frame and ticks ----

using Point = std::pair<double, double>;

// Data values low..high drawn at pixels low_px..high_px, linear or base-10 logarithmic: the chart
// kit's axis, mapped with tal::axis_position and ticked with tal::tick_values under tal::model_ticks.
using Axis = tal::FigureAxis;

struct LegendEntry {
    std::string css_class;
    std::string label;
};

// A chart under construction: plot area x 84..500, y 44..280 of a 340 px high figure.
struct Plot {
    std::string body;
    std::vector<LegendEntry> legend;
    std::vector<Point> points;  // pixels drawn so far; the legend keeps clear of them
    // Filled shapes drawn so far (bars): a label placed later stands beside them, never across them.
    std::vector<tal::DrawnBox> filled;
    Axis x;
    Axis y;
    double height = 340;
};

inline constexpr double plot_height = 340;

// The value can be drawn on the axis (finite, above 0 when logarithmic) and lies within its ends,
// widened by max(|high|, 1e-300) × 1e-12 on both sides.
bool axis_shows(const Axis& axis, double value);
// Grid, tick labels, frame, titles, heading (none when empty) and the "CLIPID" clip rectangle.
// Ranges may come in either order. The axes reach past the range as far as it takes to draw each
// of the `held` points whole as a dot of `held_radius` pixels.
Plot plot_frame(Point x_range, Point y_range, bool x_log, bool y_log, bool x_padded, bool y_padded,
                std::string_view x_title, std::string_view y_title, std::string_view heading,
                std::span<const Point> held = {}, double held_radius = 0);
// The x title under the plot, the y title beside it and the heading above it, each written whole
// when it fits its room: an axis title drops its aside, then wraps to two lines; the heading wraps to
// two lines, then ends after a whole word with "…". Empty ones add nothing.
void draw_plot_titles(std::string& s, std::string_view x_title, std::string_view y_title, std::string_view heading);
// The body followed by the legend, as a box in the emptiest corner or a row above the plot.
std::string finish_plot(const Plot& plot);
Point finite_range(std::span<const double> values);    // (0, 1) without a finite value
Point positive_range(std::span<const double> values);  // over the finite values above 0

// ---- [SECTION] Marks ----

// Points that cannot be drawn break the line into runs; clipped to the plot area.
void draw_curve(Plot& plot, std::span<const Point> points, std::string_view css_class, std::string_view label,
                bool dashed);
void draw_dots(Plot& plot, std::span<const Point> points, std::string_view css_class, double radius);
// The radius of the marked point's mark.
inline constexpr double marker_radius = 6;
void draw_marker(Plot& plot, std::string_view label, double x, double y);
// A label for the point at pixel `at` (a mark of radius `clearance` drawn there), or for the line
// ending there (along_line), placed clear of everything the plot draws so far. With `only_clear`
// nothing is drawn when no place is clear; the result tells whether it was drawn.
bool place_plot_label(Plot& plot, std::string_view css_class, std::string_view text, Point at, double clearance,
                      bool along_line = false, bool only_clear = false);
// A text at a pixel position, moved inside the canvas. anchor: "start", "middle" or "end".
void draw_label(Plot& plot, std::string_view anchor, std::string_view css_class, std::string_view text, double x,
                double y);
// A dashed level line across the plot; its label beside the line's end, or in the legend when the
// plot's lines leave it no clear place there.
void draw_reference_line(Plot& plot, std::string_view label, double y);
std::optional<std::vector<Point>> read_point_pairs(const tal::FigureContext& context, std::string_view x_name,
                                                   std::string_view y_name);
std::vector<double> collect_values(std::span<const Point> points, std::span<const double> extra);
std::string quantity_meaning(const tal::FigureContext& context, std::string_view symbol);

// ---- [SECTION] Tables, bar panels and value rows ----

using TableCell = std::optional<double>;
struct CellPosition {
    size_t row = 0;
    size_t column = 0;
    bool operator==(const CellPosition&) const = default;
};

struct Drawn {
    std::string body;
    double y = 0;  // the height of a table, the next y of rows and strips
};

Drawn matrix_table_svg(const std::vector<std::vector<TableCell>>& rows, const std::vector<std::string>& row_labels,
                       const std::vector<std::string>& column_labels, std::string_view row_title,
                       std::string_view column_title, std::string_view heading, std::optional<CellPosition> highlighted,
                       const std::vector<CellPosition>& path, unsigned digits);
// Nothing without labels, with unequal counts or with a value that is not finite.
std::optional<std::string> bar_panel(const std::vector<std::string>& labels, const std::vector<double>& values,
                                     const std::vector<size_t>& highlighted, std::string_view value_title,
                                     std::string_view heading);

// The names under a row of bars, each bar's slot `slot` pixels wide: upright when each fits its
// slot, otherwise turned just steeply enough that neighbours stand apart, and short enough to end
// inside the figure. A name's lines ("\n") are set upright one under the other, turned on one line.
bool category_labels_upright(const std::vector<std::string>& labels, double slot);
std::string turned_category_label(std::string_view label, double x, double slot);
// Where upright name `i` of a bar chart's frame (84 to 500 px) is centred: its slot's middle, or
// moved inside where an end name would reach the frame's side.
double category_label_centre(const std::vector<std::string>& labels, size_t i, double slot);
// Every how many bars a turned name is written: 1 unless slots are too narrow for names on end.
size_t category_label_step(double slot);

struct LabelledRow {
    std::string label;
    std::string text;  // items joined by ", "
};
// y is the baseline of the first row.
Drawn draw_value_rows(const std::vector<LabelledRow>& rows, double y);
// The closing "returned:" row of the figures that repeat the answer's values.
Drawn returned_row(std::string text, double y);

// ---- [SECTION] Residue strips ----

// The class of the letter at a position over the whole list; empty for the default talp-f.
using LetterClass = std::function<std::string_view(size_t position, char32_t letter)>;
struct Swatch {
    std::string css_class;
    std::string label;
};

// y is the top of the first row; the result's y is below the last row.
Drawn residue_strip(std::span<const char32_t> letters, size_t per_row, const LetterClass& letter_class, double y);
// y is the baseline of the labels.
std::string swatch_legend(const std::vector<Swatch>& entries, double y);

}  // namespace bio::figs
