#pragma once
// figures/drawing: what a figure's SVG actually draws, read back from the text the figure kinds
// write: the box of every text as the rasters' fonts set it, every stroked line and curve (clipped
// to its plot), the plot areas and the round marks. The label placer reads it to find room for a
// label, and the tests read it to check that no text meets a line, a frame or another text.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/figures/text_measure.hpp"

namespace tal {

struct DrawnPoint {
    double x = 0;
    double y = 0;
};

struct DrawnBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool holds(const DrawnBox& inner, double slack = 0) const {
        return inner.x0 >= x0 - slack && inner.y0 >= y0 - slack && inner.x1 <= x1 + slack && inner.y1 <= y1 + slack;
    }
    bool meets(const DrawnBox& other) const { return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1; }
};

struct DrawnSegment {
    DrawnPoint a, b;
    std::string css_class;
};

// A text's ink box as its four corners (a text turned by a transform stays a parallelogram).
struct DrawnText {
    std::string text;  // markup entities read back
    std::array<DrawnPoint, 4> corners;
    double font_px = 12;
    FigureFace face = FigureFace::sans;
    DrawnBox bounds() const;
};

struct DrawnMark {
    double x = 0, y = 0, r = 0;
    std::string css_class;
};

struct FigureDrawing {
    std::vector<DrawnText> texts;
    // Strokes that a text must keep clear of: paths, lines and the edges of outlined rectangles
    // (frames and cells).
    std::vector<DrawnSegment> strokes;
    // The faint grid ("talp-g"): a background that a label need not avoid, since the grid is broken
    // where a text stands (grid_broken_under_texts).
    std::vector<DrawnSegment> grid;
    std::vector<DrawnBox> plots;  // the clip areas of the plots
    std::vector<DrawnMark> marks;
};

// The part [t0, t1] of the segment from a to b (t from 0 at a to 1 at b) that lies inside the box,
// if any (Liang and Barsky). The one line clipper, for the figures' own reading and the window's.
std::optional<std::pair<double, double>> span_inside(DrawnPoint a, DrawnPoint b, const DrawnBox& box);

// The font a class of the style sheet sets (the document's 12 px sans for an unknown class).
struct ClassFont {
    double font_px = 12;
    FigureFace face = FigureFace::sans;
};
ClassFont class_font(std::string_view css_class);

// Reads a document or a body. Unknown elements are passed over.
FigureDrawing read_drawing(std::string_view svg);

// The ink box of a text of that face and size set at (x, y) with an SVG text-anchor.
DrawnBox text_ink_box(std::string_view text, double x, double y, std::string_view anchor, double font_px,
                      FigureFace face);

// The body with each grid line broken where a text's ink, widened by a small gap, stands on it, so
// that no text is crossed by the grid behind it; a line a text covers whole is left out.
std::string grid_broken_under_texts(std::string_view body);

// Whether the text's box meets the segment, widened by `pad` pixels on every side.
bool text_meets_segment(const DrawnText& text, const DrawnSegment& segment, double pad = 0);
// Whether two texts' boxes overlap, each widened by `pad`.
bool texts_meet(const DrawnText& a, const DrawnText& b, double pad = 0);
bool box_meets_segment(const DrawnBox& box, const DrawnSegment& segment);

}  // namespace tal
