#pragma once
// paint: the items of a laid-out formula turned into shapes at a screen origin, in one colour. The
// window hands the shapes to the toolkit's painter; tests read them as they are.
#include <memory>
#include <variant>
#include <vector>

#include "math/math_box.hpp"

namespace talvio::math {

struct TextShape {
    std::shared_ptr<const TextRun> run;  // shared with the item, never copied
    Point pos;                           // top-left corner
    Rgba fallback;                       // for parts without a colour of their own
};
struct FilledRectShape {
    Point min, max;
    Rgba fill;
};
struct PathShape {
    std::vector<Point> points;
    float stroke = 0;  // 0: no stroke
    Rgba colour;
};
struct CircleShape {
    Point centre;
    float radius = 0;
    bool filled = false;
    float stroke = 0;  // the outline's width when not filled
    Rgba colour;
};
using Shape = std::variant<TextShape, FilledRectShape, PathShape, CircleShape>;

// Appends one shape per item (none for an empty text run) with the items moved to (x, y).
void paint_math_items(std::vector<Shape>& shapes, const std::vector<MathItem>& items, Rgba colour, float x, float y);

}  // namespace talvio::math
