#pragma once
// figures/series: the lists of numbers an answer returns. Lists plotted against a strictly
// increasing list of the same length, or else the first list entry by entry with up to two
// similar lists: bars up to 40 entries, a line beyond.
#include <optional>

#include "tal/figures/builder.hpp"

namespace tal {

std::optional<DrawnFigure> series_figure(const EngineFigureContext& context);

}  // namespace tal
