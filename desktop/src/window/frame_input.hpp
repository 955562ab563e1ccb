#pragma once
// frame_input: what the window shell hands the frame update besides the toolkit's own input: the
// key presses the shell took for the window (they never reached a widget), what had the keyboard
// focus in the last frame (the shell decides the next presses from it), and the repaint the frame
// asks for.
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "automation/window_side.hpp"
#include "ui/shortcuts.hpp"

namespace talvio {

using Clock = std::chrono::steady_clock;

// The modifier keys as a key event saw them when it happened.
struct KeyModifiers {
    bool ctrl = false, shift = false, alt = false, super = false;
};

struct FrameInput {
    // Filled by the shell between two frames; emptied by the frame that handles them.
    std::vector<KeyUse> taken_keys;
    // The modifiers of the last key event the toolkit got. The toolkit reads the modifiers from
    // the keyboard's state when it handles an event, which is already the state after every event
    // the system queued: keys sent together (Ctrl+A from a tool, a fast hand) would reach the
    // frame without their Ctrl. The frame puts these back.
    std::optional<KeyModifiers> key_modifiers;
    // Written by the frame for the shell.
    bool ask_focused = false;
    bool popup_open = false;
    std::optional<Clock::time_point> repaint_at;        // the earliest repaint asked for
    std::optional<std::pair<float, float>> inner_size;  // a window size in points asked for
    // What the automation sees of the window and asks of it.
    WindowSide window;

    // Asks for a frame at `when` at the latest.
    void repaint_after(Clock::duration delay, Clock::time_point now = Clock::now());
    void repaint_now() { repaint_after(Clock::duration::zero()); }
};

}  // namespace talvio
