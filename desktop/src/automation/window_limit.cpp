/*
 * Checks a wanted window or script size against the largest frame the renderer draws, and words
 * the refusal with a size that does draw. Window sizes come in points and are turned into whole
 * pixels by one shared rounding, used both for the check and for the search of the largest size,
 * so the two agree. Script sizes are compared as they are, without a scale.
 */
#include "automation/window_limit.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/app_options.hpp"

namespace talvio {

namespace msg {
constexpr auto window_not_drawn =
    "the window cannot be {}x{} ({}x{} pixels): the renderer draws at most {}x{} pixels, a window of at most {}x{} "
    "at this scale";
constexpr auto script_size_not_drawn =
    "the script's \"size\" {}x{} cannot be drawn with this renderer, which draws at most {}x{} pixels: a \"size\" "
    "of at most {}x{} draws";
}  // namespace msg

DrawnLimit drawn_limit(int texture_side, int viewport_width, int viewport_height) {
    return {std::min(texture_side, viewport_width), std::min(texture_side, viewport_height)};
}

namespace {

// Pixels of a side in points, as the window takes it (whole pixels, halves away from zero).
long pixels_of(double points, double pixels_per_point) { return std::lround(points * pixels_per_point); }

int largest_side(int limit, double pixels_per_point) {
    // A scale of zero, below zero or NaN cannot divide, so the limit is returned unchanged.
    if (!(pixels_per_point > 0)) return limit;
    // The division is only a first guess, since rounding can let one more point fit. With a limit
    // of 4096 at 1.25 it gives 3276, but 3277 points make 4096.25, which rounds to 4096, so the
    // answer is 3277. The second loop steps back if the guess is too large.
    long side = long(std::floor(double(limit) / pixels_per_point));
    while (pixels_of(double(side + 1), pixels_per_point) <= limit) ++side;
    while (side > 0 && pixels_of(double(side), pixels_per_point) > limit) --side;
    return int(side);
}

}  // namespace

std::pair<int, int> largest_drawn_points(DrawnLimit limit, float pixels_per_point) {
    return {largest_side(limit.width, pixels_per_point), largest_side(limit.height, pixels_per_point)};
}

std::optional<std::string> window_not_drawn(float width, float height, float pixels_per_point,
                                            std::optional<DrawnLimit> limit) {
    if (!limit) return std::nullopt;
    const long w = pixels_of(width, pixels_per_point), h = pixels_of(height, pixels_per_point);
    // A side exactly at the limit still draws.
    if (w <= limit->width && h <= limit->height) return std::nullopt;
    // A window is never asked larger than a resize takes.
    auto [most_w, most_h] = largest_drawn_points(*limit, pixels_per_point);
    most_w = std::min(most_w, max_window_width);
    most_h = std::min(most_h, max_window_height);
    return fmt::format(msg::window_not_drawn, width, height, w, h, limit->width, limit->height,
                       most_w, most_h);
}

std::optional<std::string> script_size_not_drawn(int width, int height, DrawnLimit limit) {
    if (width <= limit.width && height <= limit.height) return std::nullopt;
    // Only a side past its limit is reduced: 5000x1000 against 4096x4096 suggests 4096x1000.
    return fmt::format(msg::script_size_not_drawn, width, height, limit.width, limit.height,
                       std::min(width, limit.width), std::min(height, limit.height));
}

}  // namespace talvio
