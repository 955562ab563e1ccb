#pragma once
// figures/document: the frame that turns a drawn body into one self-contained SVG document, the
// style sheet every figure carries, escaping of text for SVG, and the axes of an engine plot (drawn with the chart
// kit).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/figures/kit.hpp"

namespace tal {

// The style sheet: 32 rules, no white space; the desktop's dark theme replaces some of its greys.
// After them come the ink classes, which only paint: each is written after an element's own class
// (class="talp-k talp-hk") where that element lies on shaded cells, never alone.
std::string_view figure_style_sheet();
inline constexpr std::string_view figure_ink_classes[] = {"talp-hc", "talp-hk", "talp-ik"};

// "&", "<", ">" and the double quote as entities (the apostrophe stays); a character XML 1.0
// forbids, or a malformed UTF-8 sequence, becomes U+FFFD so that the document still parses.
std::string escape_markup(std::string_view text);

// A number in fixed notation with exactly one (fixed1), no (fixed0) or two (fixed2) decimals, without a locale.
// Non-finite numbers are spelled "NaN", "inf" and "-inf", the spellings the figure screen finds.
std::string fixed1(double x);
std::string fixed0(double x);
std::string fixed2(double x);

// The whole document: root element, style sheet, title and description (both escaped), and the
// body with every "CLIPID" replaced by "{id}-k". The height is rounded half away from zero.
std::string svg_document(std::string_view id, std::string_view title, std::string_view description, double height,
                         std::string_view body);

// Grid lines with tick labels, the frame, the axis titles and the header of an engine plot
// (plot area x 96..504, y 278..44), appended to svg. Empty titles and headers add nothing.
void draw_axes(std::string& svg, const std::optional<FigureAxis>& x, const std::optional<FigureAxis>& y,
               std::string_view x_title, std::string_view y_title, std::string_view header);

// The header line at the top left; nothing for an empty text.
void header_line(std::string& svg, std::string_view text);

// An axis title in talp-l, written whole when it fits `room` pixels; else without its aside, else on
// two lines (fit_axis_title_lines). The x title is centred at centre_x on `baseline`, its two lines
// around it; the y title is turned a quarter and centred at centre_y, its baseline at x, a second
// line 16 px to the right.
void draw_x_axis_title(std::string& svg, std::string_view title, double centre_x, double baseline, double room);
void draw_y_axis_title(std::string& svg, std::string_view title, double centre_y, double x, double room);

// A header or figure title in talp-mt from x on `baseline`: whole when it fits `room` pixels, else
// on up to max_lines lines 17 px apart (the first moved 3 px up), the last ending after a whole
// word with "…".
void draw_title_lines(std::string& svg, std::string_view text, double x, double baseline, double room,
                      size_t max_lines);

}  // namespace tal
