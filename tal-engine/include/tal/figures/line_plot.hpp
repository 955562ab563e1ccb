#pragma once
// figures/line_plot: one or more series over a numeric x axis, with optional shaded bands that mark
// ranges of x sharing a label and an optional marked point. Its y scale follows the bulk of the data
// when a few values lie far outside it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/figures/sweep.hpp"

namespace tal {

struct PlotSeries {
    std::string name;
    std::vector<PathPoint> points;
};

struct BandSample {
    double x = 0.0;
    std::optional<std::string> label;
};

struct LinePlot {
    double x_low = 0.0;
    double x_high = 1.0;
    std::vector<PlotSeries> series;
    std::vector<BandSample> bands;
    std::string x_title;
    std::string y_title;
    std::optional<std::pair<double, double>> marker;
    std::string marker_label;
    std::string header;
    bool points = false;  // margins on x and dots on every series
    bool log_x = false;   // a logarithmic x axis is allowed
};

// The body of an engine figure document.
std::string line_plot_svg(const LinePlot& plot);

}  // namespace tal
