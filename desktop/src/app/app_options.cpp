/*
 * Converts an asked window side to whole pixels, brings a window size within fixed bounds and the
 * screen, and holds the run's exit status.
 */
#include "app/app_options.hpp"
#include "tal/clamp.hpp"

#include <algorithm>
#include <cmath>

namespace talvio {

std::atomic<int> exit_status{0};

int window_extent(float points, int fallback) {
    // Checked before the conversion: a float outside the int range (or NaN) has no int value.
    if (std::isnan(points)) return fallback;
    float rounded = points + 0.5f;
    // Positive infinity lands here too, so it never reaches the int conversion below.
    if (!(rounded < float(max_window_extent))) return max_window_extent;
    // The conversion drops the fraction, so 99.5 points become 100; 0.2 becomes 0 and is raised to
    // 1.
    return std::max(1, int(rounded));
}

WindowPixels clamp_window_size(int width, int height, std::optional<std::pair<int, int>> screen) {
    int most_w = max_window_width, most_h = max_window_height;
    if (screen) {
        // Raising a small screen to the minimum keeps the upper bound from falling below the lower
        // one: a 500 pixel wide screen gives 640.
        most_w = tal::clamp_between(screen->first, min_window_width, most_w);
        most_h = tal::clamp_between(screen->second, min_window_height, most_h);
    }
    WindowPixels size;
    size.width = tal::clamp_between(width, min_window_width, most_w);
    size.height = tal::clamp_between(height, min_window_height, most_h);
    size.clamped = size.width != width || size.height != height;
    return size;
}

}  // namespace talvio
