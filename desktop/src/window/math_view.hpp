#pragma once
// math_view: formulas in the window. Runs are measured with the baked "math" families of the font
// atlas, and a laid-out box is painted with the toolkit's painter, clipped to where it was placed.
#include <imgui.h>

#include "math/layout.hpp"

namespace talvio {

// Measures runs with the window's fonts (window thread only).
class WindowMathFonts : public math::MathFonts {
public:
    math::RunMetrics measure(std::string_view family, float size, std::string_view text) const override;
};

// Paints `box` in `colour` with its baseline origin at (x, y) in points, clipped to `clip` (points)
// within the current clip rectangle.
void paint_math_box(ImDrawList* painter, const math::MathBox& box, Rgba colour, float x, float y, ImVec4 clip);

}  // namespace talvio
