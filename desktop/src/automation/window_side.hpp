#pragma once
// window_side: what the step runner sees of the window in one frame and what it asks of it: the
// picture that answers an earlier screenshot request, the inner size and pixels per point, and the
// largest window the renderer draws, and the requests for a picture, an inner size, a repaint and the window's close.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "automation/window_limit.hpp"

namespace talvio {

using SteadyClock = std::chrono::steady_clock;

// The drawn frame read back: RGBA, four bytes a pixel, rows from the top.
struct WindowPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

struct WindowSide {
    // Filled by the shell before the frame.
    std::shared_ptr<const WindowPicture> picture;  // delivered with this frame; none most frames
    float inner_width = 0, inner_height = 0;       // points
    float pixels_per_point = 1;
    std::optional<DrawnLimit> drawn_limit;         // the largest window the renderer draws

    // Written by the frame for the shell.
    bool picture_requested = false;
    std::optional<std::pair<float, float>> inner_size_request;  // points
    std::optional<SteadyClock::duration> repaint_after;         // the soonest asked for
    bool close_requested = false;

    void request_repaint(SteadyClock::duration delay) {
        if (!repaint_after || delay < *repaint_after) repaint_after = delay;
    }
};

}  // namespace talvio
