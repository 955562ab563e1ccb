#pragma once
// app_options: what the App starts with, as the program's entry read it from the command line or a
// script: the window's size, theme, zoom and renderer, the page to open, the question to ask and the
// figure to enlarge; what drives the window; the bounds of the window's size; and the exit status
// of the run.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/exit_codes.hpp"

namespace talvio {

// The scales a window may be drawn at (--scale, a script's "scale").
inline constexpr float least_window_scale = 0.5f, most_window_scale = 4.0f;

struct AppOptions {
    std::optional<std::pair<float, float>> size;
    std::optional<std::string> theme;
    std::optional<float> scale;
    std::optional<std::string> renderer;
    std::optional<std::string> open;
    std::optional<std::string> ask;
    std::optional<uint64_t> enlarge;
};

// Who drives the window: the user alone, control lines, or a script run.
enum class Driver { Nobody, ControlLines, Script };

// Whole pixels of a window side given in points: rounded, at least 1 and at most
// max_window_extent (a huge or infinite size included); NaN gives the fallback.
inline constexpr int max_window_extent = 32767;
int window_extent(float points, int fallback);

// The size a window opens at: the asked whole pixels brought within 640x480 to 7680x4320 and, when
// the screen's usable size is known, within the screen too (yet never below 640x480). A size past
// those bounds is a mistake of the caller's; it costs memory and may fail to open at all.
inline constexpr int min_window_width = 640;
inline constexpr int min_window_height = 480;
inline constexpr int max_window_width = 7680;
inline constexpr int max_window_height = 4320;
struct WindowPixels {
    int width = 0;
    int height = 0;
    bool clamped = false;  // differs from the asked size
};
WindowPixels clamp_window_size(int width, int height, std::optional<std::pair<int, int>> screen);

// The process exit status after the window closed; a script run sets it.
extern std::atomic<int> exit_status;

}  // namespace talvio
