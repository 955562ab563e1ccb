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
std::string_view figure_style_sheet();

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

}  // namespace tal
