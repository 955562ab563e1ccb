#pragma once
// figures/sweep: the small pieces the generic figures share: the values at which a varied input is
// evaluated and their order, a short name of the varied input, equal-scale axes in the plane, SVG
// path data of a list of points, and the legend row.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/figures/candidates.hpp"
#include "tal/figures/document.hpp"

namespace tal {

struct PathPoint {
    bool present = true;
    double x = 0.0;
    double y = 0.0;
};

struct LegendItem {
    std::string label;
    std::string css_class;
};

// Ascending, stable, plain less-than (a NaN stays where the comparisons leave it).
void sort_ascending(std::vector<double>& values);

std::pair<double, double> sweep_range(const SweepCandidate& candidate);
// About n values across the sweep range, with the user's value among them.
std::vector<double> candidate_values(const SweepCandidate& candidate, size_t n);
// 0, n − 1, then the midpoints breadth first: 9 gives 0, 8, 4, 2, 6, 1, 3, 5, 7.
std::vector<size_t> evaluation_order(size_t n);
// "x", "x[3]", "D[2,2]" or "the number in label".
std::string candidate_ref_text(const SweepCandidate& candidate);

// Ranges with one scale across and up for the plot area 408 by 234.
std::pair<FigureAxis, FigureAxis> plane_axes(const std::vector<double>& xs, const std::vector<double>& ys);

// "M96.0,278.0 L..." with the pen lifted at absent or undrawable points and across sign jumps.
std::string path_data(const std::vector<PathPoint>& points, const FigureAxis& x, const FigureAxis& y);

// At most the last four labelled items, right-aligned at 504.
void draw_legend(std::string& svg, const std::vector<LegendItem>& items);

// The class of position i in a family of four ("talp-c", "talp-c2", ...).
std::string cycle_class(std::string_view family, size_t i);

}  // namespace tal
