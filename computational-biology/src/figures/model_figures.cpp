#include "figures/model_figures.hpp"

namespace bio {

// FIXME: no figure builder exists yet, so every answer has only the engine's figures.
std::vector<tal::FigureRecord> model_figures(tal::FigureContext&) { return {}; }

}  // namespace bio
