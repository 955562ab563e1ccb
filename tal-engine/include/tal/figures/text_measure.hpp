#pragma once
// figures/text_measure: the width of a figure's text as the rasters set it. The figure documents ask
// for "system-ui, sans-serif", which the rasters draw in DejaVu Sans (Bold for weights from 600),
// and monospace, drawn in DejaVu Sans Mono; the widths come from those fonts' advance tables, so
// that a label can be fitted to its cell before the document is written.
#include <string>
#include <string_view>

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

}  // namespace tal
