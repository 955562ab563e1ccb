#pragma once
// figures/decision: which verdict the capability gives when two of the user's numeric inputs are
// varied together around the values entered; cells coloured by verdict, the user's own
// combination ringed.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tal/figures/builder.hpp"

namespace tal {

// n items spread evenly from the first to the last; the whole list when n is not smaller.
std::vector<double> pick_evenly(const std::vector<double>& items, size_t n);
std::optional<std::string> baseline_short_text(const std::vector<AnswerOutput>& outputs,
                                               const std::optional<std::string>& name);

std::optional<DrawnFigure> decision_grid_figure(const EngineFigureContext& context, FigureBudget& budget,
                                                const SweepCandidate& a, const SweepCandidate& b);

}  // namespace tal
