/*
 * Gives the kinetics drawings a single call shape, in which a FigureContext passed by mutable
 * reference goes in and a Figure comes out, so that a caller can treat them alike; no types or
 * shared state are declared here.
 */
#pragma once
// figures_kin: the enzyme kinetics figures: fits, linearised plots, inhibition, progress curves and
// the chemostat.
#include "figures/figure_builder.hpp"

namespace bio {

Figure michaelis_menten_fit_figure(tal::FigureContext& context);
Figure direct_linear_plot_figure(tal::FigureContext& context);
Figure hill_fit_figure(tal::FigureContext& context);
Figure eadie_hofstee_figure(tal::FigureContext& context);
Figure hanes_woolf_figure(tal::FigureContext& context);
Figure lineweaver_burk_figure(tal::FigureContext& context);
Figure hill_plot_figure(tal::FigureContext& context);
Figure competitive_inhibition_figure(tal::FigureContext& context);
Figure inhibition_reciprocal_figure(tal::FigureContext& context);
Figure progress_curve_figure(tal::FigureContext& context);
Figure progress_curves_range_figure(tal::FigureContext& context);
Figure chemostat_figure(tal::FigureContext& context);

}  // namespace bio
