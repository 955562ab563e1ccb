#pragma once
// population_figures: the genetics, population and ecology figures.
#include <string>
#include <vector>

#include "figures/kit_chart.hpp"
#include "figures/kit_builder.hpp"

namespace bio {

// ---- Parts of the Leslie figures ----

// Swatches laid out leftwards from x 500, the last entry first, so the first ends up leftmost.
std::string legend_from_right(const std::vector<figs::Swatch>& entries);
// "; growth settles to lambda = {} per step (the model's growth-rate capability)"
std::string growth_rate_caption(double lambda);

// ---- Builders ----

Figure ace_figure(tal::FigureContext& context);
Figure chao1_figure(tal::FigureContext& context);
Figure beta_diversity_figure(tal::FigureContext& context);
Figure schumacher_eschmeyer_figure(tal::FigureContext& context);
Figure species_area_figure(tal::FigureContext& context);
Figure leslie_projection_figure(tal::FigureContext& context);
Figure leslie_convergence_figure(tal::FigureContext& context);
Figure offspring_genotypes_figure(tal::FigureContext& context);
Figure phenotype_punnett_figure(tal::FigureContext& context);
Figure hardy_weinberg_bars_figure(tal::FigureContext& context);
Figure de_finetti_figure(tal::FigureContext& context);
Figure hw_exact_test_figure(tal::FigureContext& context);
Figure haplotype_table_figure(tal::FigureContext& context);
Figure inbreeding_kinds_figure(tal::FigureContext& context);
Figure fluctuating_ne_figure(tal::FigureContext& context);
Figure drift_heterozygosity_figure(tal::FigureContext& context);
Figure fst_figure(tal::FigureContext& context);
Figure heterozygote_advantage_figure(tal::FigureContext& context);
Figure haploid_selection_figure(tal::FigureContext& context);
Figure recessive_lethal_figure(tal::FigureContext& context);
Figure ne_sex_ratio_figure(tal::FigureContext& context);

}  // namespace bio
