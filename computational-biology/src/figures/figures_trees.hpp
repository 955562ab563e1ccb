#pragma once
// figures_trees: trees, genealogies and networks drawn from an answer.
#include "figures/figure_builder.hpp"

namespace bio {

Figure upgma_tree_figure(tal::FigureContext& context);
Figure faith_pd_pairs_figure(tal::FigureContext& context);
Figure fitch_parsimony_figure(tal::FigureContext& context);
Figure nj_matrices_figure(tal::FigureContext& context);
Figure robinson_foulds_figure(tal::FigureContext& context);
Figure coalescent_genealogy_figure(tal::FigureContext& context);
Figure flux_balance_figure(tal::FigureContext& context);

}  // namespace bio
