#pragma once
// figures/choice: the answer for every value of a choice or yes/no input, every other input as the
// user entered it, one bar per choice with the user's own choice highlighted.
#include <optional>

#include "tal/figures/builder.hpp"

namespace tal {

std::optional<DrawnFigure> choice_figure(const EngineFigureContext& context, FigureBudget& budget);

}  // namespace tal
