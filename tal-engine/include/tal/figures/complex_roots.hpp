#pragma once
// figures/complex_roots: complex answers (objects with "re" and "im") as dots in the complex plane,
// with the track each one follows while the first ranked sweep candidate runs over its range.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/expr.hpp"  // Complex
#include "tal/figures/builder.hpp"

namespace tal {

using ComplexTrack = std::vector<Complex>;

struct ComplexMarker {
    std::string name;
    Complex value;
};

// The plane body: tracks clipped to the plot area, the dashed unit circle when asked, labelled markers.
std::string complex_plane_svg(const std::vector<ComplexTrack>& tracks, const std::vector<ComplexMarker>& markers,
                              bool unit_circle, std::string_view header);

// The number of sweep points for this many evaluations left: 2 to 31.
size_t complex_sweep_points(uint64_t evaluations_left);

std::optional<DrawnFigure> complex_roots_figure(const EngineFigureContext& context, FigureBudget& budget,
                                                const std::vector<SweepCandidate>& ranked);

}  // namespace tal
