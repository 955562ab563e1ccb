#pragma once
// figures/text_measure: the width of a figure's text as the rasters set it. The figure documents ask
// for "system-ui, sans-serif", which the rasters draw in DejaVu Sans (Bold for weights from 600),
// and monospace, drawn in DejaVu Sans Mono; the widths come from those fonts' advance tables, so
// that a label can be fitted to its cell before the document is written.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/figures/label_cut.hpp"

namespace tal {

enum class FigureFace { sans, sans_bold, mono };

// The width in pixels of the text in the face at font_px (advance widths, no kerning).
double figure_text_width(std::string_view text, double font_px, FigureFace face = FigureFace::sans);

// The text when it fits in max_px; otherwise as many whole characters as fit with "…" after them.
std::string shorten_to_width(std::string_view text, double max_px, double font_px, FigureFace face = FigureFace::sans);

// The largest whole font size from `font_px` down to `least_px` at which the text fits in max_px,
// or least_px when none does.
double fitting_font_size(std::string_view text, double max_px, double font_px, double least_px,
                         FigureFace face = FigureFace::sans);

// The text in at most `max_lines` lines of at most max_px each, broken between words; when the
// words do not fit, the last line ends after a whole word with "…" (a single word too long for a
// line is cut with "…"). Empty text gives no line.
std::vector<std::string> wrap_to_width(std::string_view text, double max_px, double font_px, FigureFace face,
                                       size_t max_lines);

// A title: whole on one line when it fits, else wrapped to two lines, the second shortened at a word.
std::vector<std::string> fit_title_lines(std::string_view title, double max_px, double font_px, FigureFace face);

// An axis title: whole when it fits; else without its aside (the words from its first "(", "," or
// ";" on, up to a closing bracketed unit, which stays) when that fits; else that shorter title
// wrapped to two lines.
std::vector<std::string> fit_axis_title_lines(std::string_view title, double max_px, double font_px, FigureFace face);

// A value annotation ("name = 1.833 at x = 2"): whole when it fits; else its value (from its last
// " = " on) stays and the words before it give way, ending after a whole word with "…". Without a
// value it ends after a whole word with "…".
std::string fit_value_annotation(std::string_view text, double max_px, double font_px, FigureFace face);

// Labels that stand side by side, each in room_px (a chart's categories, a grid's rows or columns),
// set alike. Whole, at the largest whole size from font_px down to least_px at which every one fits.
// Else at least_px, each that does not fit cut by tell_apart between characters. Where some cut would
// still read as another label and `marks` are given (a short text per label that tells it apart,
// such as a prefix's length), every label is its mark.
struct SideLabels {
    std::vector<std::string> texts;
    double font_px = 0;
};
SideLabels fit_side_labels(const std::vector<std::string>& labels, double room_px, double font_px, double least_px,
                           FigureFace face, const std::vector<std::string>& marks = {});

}  // namespace tal
