#pragma once
// window_limit: the largest window the renderer draws. A window is drawn into one frame of pixels,
// and a renderer takes frames (its textures and its viewport) only up to a side; past it the
// interface is drawn across part of the window only. A resize past the limit is refused, naming
// the largest window that draws at the scale; the window's size at start is shrunk to it, and a
// script's "size" past it is refused.
#include <optional>
#include <string>
#include <utility>

namespace talvio {

// The largest frame a renderer draws, in pixels a side.
struct DrawnLimit {
    int width = 0;
    int height = 0;
};

// The renderer's largest texture side and viewport sides together.
DrawnLimit drawn_limit(int texture_side, int viewport_width, int viewport_height);

// The largest inner size in whole points whose pixels stay within the limit at `pixels_per_point`.
std::pair<int, int> largest_drawn_points(DrawnLimit limit, float pixels_per_point);

// Why a window of width x height points cannot be drawn at `pixels_per_point` ("the window cannot
// be ... : the renderer draws at most ..."), or nothing when it can (or the limit is not known).
std::optional<std::string> window_not_drawn(float width, float height, float pixels_per_point,
                                            std::optional<DrawnLimit> limit);

// Why a script's "size" of width x height pixels cannot be drawn, or nothing when it can.
std::optional<std::string> script_size_not_drawn(int width, int height, DrawnLimit limit);

}  // namespace talvio
