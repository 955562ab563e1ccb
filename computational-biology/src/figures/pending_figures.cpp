// Builders that are declared but not drawn yet: each gives no figure until its own source lands,
// when its line here goes. The figure entry already calls them in their place.
#include "figures/figs_bio.hpp"
#include "figures/figures_pop.hpp"
#include "figures/figures_seq.hpp"
#include "figures/figures_trees.hpp"

namespace bio {

Figure hardy_weinberg_bars_figure(tal::FigureContext&) { return std::nullopt; }
Figure de_finetti_figure(tal::FigureContext&) { return std::nullopt; }
Figure hw_exact_test_figure(tal::FigureContext&) { return std::nullopt; }
Figure drift_heterozygosity_figure(tal::FigureContext&) { return std::nullopt; }
Figure fst_figure(tal::FigureContext&) { return std::nullopt; }
Figure heterozygote_advantage_figure(tal::FigureContext&) { return std::nullopt; }
Figure haploid_selection_figure(tal::FigureContext&) { return std::nullopt; }
Figure recessive_lethal_figure(tal::FigureContext&) { return std::nullopt; }
Figure ne_sex_ratio_figure(tal::FigureContext&) { return std::nullopt; }

}  // namespace bio
