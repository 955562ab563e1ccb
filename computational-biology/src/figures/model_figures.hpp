#pragma once
// model_figures: the model's figure entry, the figures the biology model adds to an answer.
#include <vector>

#include "tal/entry.hpp"

namespace bio {

std::vector<tal::FigureRecord> model_figures(tal::FigureContext& context);

}  // namespace bio
