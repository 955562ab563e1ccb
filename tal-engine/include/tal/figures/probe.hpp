#pragma once
// figures/probe: which of the sweep candidates really move the answer. Each candidate is tried at
// a few changed values under the evaluation budget; the first group of values that changes a
// number or a short text decides how it is swept and what is plotted against it. The candidates
// that move nothing are dropped, the rest ranked by how much they move the answer.
#include <vector>

#include "tal/figures/builder.hpp"

namespace tal {

std::vector<SweepCandidate> probe_candidates(const EngineFigureContext& context, FigureBudget& budget,
                                             std::vector<SweepCandidate> candidates);

}  // namespace tal
