#pragma once
// figures/answer_figures: figures drawn from the solved answer alone, without evaluating again:
// the cells of a matrix output, the named parts of one output, and the numbers of one unit side
// by side.
#include <cstddef>
#include <optional>

#include "tal/figures/builder.hpp"

namespace tal {

std::optional<DrawnFigure> matrix_figure(const EngineFigureContext& context);
std::optional<DrawnFigure> component_bars_figure(const EngineFigureContext& context, size_t minimum_count);
std::optional<DrawnFigure> values_side_by_side_figure(const EngineFigureContext& context, size_t minimum_count);

}  // namespace tal
