/*
 * Offers each drawing as a free function of the same signature, so they can be called or stored
 * interchangeably. The FigureContext is passed by non-const reference, so it must outlive the call
 * and may be changed by it. The header defines no types of its own and takes both Figure and
 * FigureContext through the figure builder header.
 */
#pragma once
// figures_pop: the genetics, population and ecology figures.
#include "figures/figure_builder.hpp"

namespace bio {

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
