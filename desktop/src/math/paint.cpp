/*
 * Turns a laid-out formula's items into drawing shapes, appended to the caller's list in item
 * order. Item positions are relative to the formula's origin, so (x, y) is where the left end of
 * its baseline lands. One colour is applied to every shape, which is how lines and discs, holding
 * none of their own, get one.
 */
#include "math/paint.hpp"

#include <type_traits>

namespace talvio::math {

void paint_math_items(std::vector<Shape>& shapes, const std::vector<MathItem>& items, Rgba colour, float x, float y) {
    auto at = [&](Point p) { return Point{x + p.x, y + p.y}; };
    const bool transparent = colour == Rgba{0, 0, 0, 0};
    for (const MathItem& item : items) {
        std::visit(
            [&](const auto& it) {
                using T = std::decay_t<decltype(it)>;
                if constexpr (std::is_same_v<T, TextItem>) {
                    if (it.run && !it.run->text.empty()) shapes.push_back(TextShape{it.run, at(it.offset), colour});
                } else if constexpr (std::is_same_v<T, RectItem>) {
                    shapes.push_back(FilledRectShape{at(it.min), at(it.max), colour});
                } else if constexpr (std::is_same_v<T, PolylineItem>) {
                    // A line with no positive width, or in the all-zero colour, is still added,
                    // with width 0.
                    PathShape path{{}, it.width > 0 && !transparent ? it.width : 0.0f, colour};
                    path.points.reserve(it.points.size());
                    for (Point p : it.points) path.points.push_back(at(p));
                    shapes.push_back(std::move(path));
                } else if constexpr (std::is_same_v<T, DiscItem>) {
                    shapes.push_back(CircleShape{at(it.centre), it.radius, true, 0, colour});
                } else {
                    shapes.push_back(CircleShape{at(it.centre), it.radius, false, it.width, colour});
                }
            },
            item);
    }
}

}  // namespace talvio::math
