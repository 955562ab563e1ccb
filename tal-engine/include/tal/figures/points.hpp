#pragma once
// figures/points: things of the answer or the inputs that live in the plane. The rows of a
// two-column matrix input as points (coloured by a label per point, with groups as squares, named
// points as stars and a separating line w.x + b = 0), or else named two-entry vectors from the
// origin, at least one of them from the answer.
#include <optional>

#include "tal/figures/builder.hpp"

namespace tal {

std::optional<DrawnFigure> points_figure(const EngineFigureContext& context);

}  // namespace tal
