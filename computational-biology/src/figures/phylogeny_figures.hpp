#pragma once
// phylogeny_figures: trees, genealogies and networks drawn from an answer.
#include <string>
#include <string_view>

#include "figures/kit_builder.hpp"

namespace bio {

// A straight arrow from (x1, y1) to the tip (x2, y2): a shaft of the given class ending 8 px short
// of the tip and a filled head 8 px long and 10 px wide, filled in the shaft's colour ("talp-d" for
// a "talp-c" shaft, else "talp-kd"). A start on the tip draws a point, safely.
void draw_arrow(std::string& body, std::string_view css_class, double x1, double y1, double x2, double y2);

Figure upgma_tree_figure(tal::FigureContext& context);
Figure faith_pd_pairs_figure(tal::FigureContext& context);
Figure fitch_parsimony_figure(tal::FigureContext& context);
Figure nj_matrices_figure(tal::FigureContext& context);
Figure robinson_foulds_figure(tal::FigureContext& context);
Figure coalescent_genealogy_figure(tal::FigureContext& context);
Figure flux_balance_figure(tal::FigureContext& context);

}  // namespace bio
