#pragma once
// kinetics_figures: the enzyme kinetics figures: fits, linearised plots, inhibition, progress curves and
// the chemostat.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/kit_chart.hpp"
#include "figures/kit_builder.hpp"

namespace bio {

// ---- Parts shared by the kinetics figures ----

struct PlotMarker {
    double x = 0;
    double y = 0;
    std::string label;
};

// Transformed measurements as dots, the fitted line y = intercept + slope x across them, dashed
// lines at x = 0 and y = 0, the first marker ringed and a second one dotted; always a figure.
tal::FigureRecord linearised_plot_figure(const tal::FigureContext& context, std::string_view title,
                                         const std::vector<figs::Point>& points, double intercept, double slope,
                                         std::string_view x_title, std::string_view y_title, std::string_view header,
                                         const std::vector<PlotMarker>& markers, std::string_view caption);
// A dashed vertical line across the frame at a data x; the label may be empty.
void draw_vertical_line(figs::Plot& plot, std::string_view label, double x);
std::vector<double> reciprocals(std::span<const double> values);
std::vector<figs::Point> hill_curve_points(std::span<const double> s, double vmax, double k, double p);
// (M_i, R_i / C_i); the caller checks equal lengths and that no C is 0.
std::vector<figs::Point> marked_fraction_points(std::span<const double> m, std::span<const double> r,
                                                std::span<const double> c);
// (t, S / S0) for every time whose run with S0 and t set solves with a finite S, in time order.
std::vector<figs::Point> substrate_fraction_points(tal::FigureContext& context, double s0,
                                                   std::span<const double> times);
// The time at which the given start is half converted, by the model's time capability.
std::optional<double> half_conversion_time(tal::FigureContext& context, const tal::InputList& inputs);
std::string half_time_caption(double t);

// ---- Builders ----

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
