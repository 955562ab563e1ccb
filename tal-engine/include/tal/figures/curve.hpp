#pragma once
// figures/curve: what happens to the answer when one quantity changes and every other input stays
// as entered. The capability is evaluated along a sweep of that quantity; every tracked quantity is
// drawn against it, the background is shaded by a category output that changes along the way, and
// the user's own value is marked. The builder names it "curve" for a whole input and
// "sensitivity" for one entry of a list or matrix.
#include <cstddef>
#include <optional>
#include <string>

#include "tal/figures/builder.hpp"

namespace tal {

std::optional<DrawnFigure> curve_figure(const EngineFigureContext& context, FigureBudget& budget,
                                        const SweepCandidate& candidate, size_t points);

// The title curve_figure gives this candidate when its first tracked quantity changes along the
// sweep (the answer's first tracked quantity stands in before the probe has chosen one); it names a
// curve that was not drawn.
std::string curve_figure_title(const EngineFigureContext& context, const SweepCandidate& candidate);

}  // namespace tal
