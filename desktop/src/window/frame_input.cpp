/*
 * Folds repaint requests into one deadline that can only move earlier.
 */
#include "window/frame_input.hpp"

namespace talvio {

void FrameInput::repaint_after(Clock::duration delay, Clock::time_point now) {
    Clock::time_point when = now + delay;
    // With 50 ms pending, asking for 200 ms at the same `now` changes nothing.
    if (!repaint_at || when < *repaint_at) repaint_at = when;
}

}  // namespace talvio
