#pragma once
// fit: a formula fitted to the width of the explanation panel, broken into lines at its wide spaces
// and shrunk when a line still does not fit; a condition shrunk to fit on its one line.
#include <vector>

#include "math/layout.hpp"

namespace talvio::math {

inline constexpr float formula_size = 21.0f;
inline constexpr float condition_size = 15.5f;
inline constexpr float narrowest_panel = 80.0f;

// The pieces a formula may be broken into: a group's members cut at its spaces of one em or more
// (the spaces dropped); any other tree is one piece.
std::vector<std::vector<const Node*>> formula_segments(const Node& tree);

// The lines of a formula (display style at 21 points) for `available` points of width.
std::vector<MathBox> fit_formula(const MathContext& ctx, const Node& tree, float available);
// A condition at 15.5 points, not display, shrunk to no less than 75 % when wider than `available`.
MathBox fit_condition(const MathContext& ctx, const Node& tree, float available);

}  // namespace talvio::math
