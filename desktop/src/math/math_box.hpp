#pragma once
// math_box: a laid-out formula as positioned drawing items (single-line text runs and vector shapes)
// with a width, an ascent and a descent. Points, x to the right, y downward, baseline at y = 0.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/colour.hpp"

namespace talvio::math {

struct Point {
    float x = 0, y = 0;
};

// Where a run's glyphs paint, in points from the top-left corner of its line.
struct Ink {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// One line of text as measured once; items share it instead of copying it.
struct TextRun {
    std::string text;
    std::string family;  // "math", "math-it", "math-bf" or "prose"
    float size = 0;      // points
    Rgba colour;
    float width = 0;
    std::optional<Ink> ink;  // when the fonts know their glyphs
};

struct TextItem {
    std::shared_ptr<const TextRun> run;
    Point offset;  // top-left corner of the text
};
struct RectItem {
    Point min, max;
};
struct PolylineItem {
    std::vector<Point> points;
    float width = 0;
};
struct DiscItem {
    Point centre;
    float radius = 0;
};
struct RingItem {
    Point centre;
    float radius = 0;
    float width = 0;
};

using MathItem = std::variant<TextItem, RectItem, PolylineItem, DiscItem, RingItem>;

struct MathBox {
    std::vector<MathItem> items;
    float width = 0, ascent = 0, descent = 0;
    bool single_italic = false;  // the box of a one-character italic identifier
};

// Moves the child's items into the parent shifted by (dx, dy) and widens the parent's ascent and
// descent to hold them; the parent's width is the caller's to set.
void place_box(MathBox& parent, MathBox&& child, float dx, float dy);

}  // namespace talvio::math
