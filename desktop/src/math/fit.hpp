#pragma once
// fit: a formula fitted to the width of the explanation panel, broken into lines at its wide spaces
// and shrunk when a line still does not fit; a condition shrunk to fit on its one line.
#include <vector>

#include "math/layout.hpp"

namespace talvio::math {

inline constexpr float formula_size = 21.0f;
inline constexpr float condition_size = 15.5f;
inline constexpr float narrowest_panel = 80.0f;

// Where a box paints, in points from its origin on the baseline (`top` is negative above it): the
// typesetter's ascent and descent are estimates, while a run's glyphs fill the line of its font and
// may reach past it (a large sum) or past their advance (an italic's slant), and a stroke reaches
// half its width past its points.
struct Extent {
    float left = 0, top = 0, right = 0, bottom = 0;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};
Extent painted_extent(const MathBox& box);

// The pieces a formula may be broken into: a group's members cut at its spaces of one em or more
// (the spaces dropped); any other tree is one piece.
std::vector<std::vector<const Node*>> formula_segments(const Node& tree);

// The lines of a formula (display style at 21 points) for `available` points of width. A line that
// does not fit at 70 % of the size is made smaller still, so that it paints whole within the width.
std::vector<MathBox> fit_formula(const MathContext& ctx, const Node& tree, float available);
// A condition at 15.5 points, not display, shrunk when wider than `available`: to no less than 75 %
// while that fits, and further where only a smaller size paints it whole.
MathBox fit_condition(const MathContext& ctx, const Node& tree, float available);

}  // namespace talvio::math
