#pragma once
// figures/cell_label: a number written in a table's or heat map's cell, fitted to the cell by the
// widths the rasters' fonts give, so that it never runs into the number of the cell beside it.
#include <string>
#include <vector>

#include "tal/figures/text_measure.hpp"

namespace tal {

struct CellLabel {
    std::string text;  // empty: no form fits, and the cell shows its shade alone
    double font_px = 0;
};

// The forms of a number a cell may show, most wanted first: `usual`, then the value written with
// `digits` - 1 down to 1 significant digits.
std::vector<std::string> cell_number_forms(double value, std::string usual, unsigned digits);

// The first form at the cell's size when it fits in `room_px`. Otherwise each form in turn, passing
// over one no narrower than a form before it, at the largest whole size down to four fifths of the
// cell's; then the narrowest form at the largest whole size down to `least_px`; else nothing.
CellLabel fit_cell_label(const std::vector<std::string>& forms, double room_px, double font_px, double least_px,
                         FigureFace face);

}  // namespace tal
