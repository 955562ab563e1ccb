#pragma once
// key_pump: the window's own share of the event stream. Key presses the window takes for itself
// (shortcuts, the ask field's Enter and history keys, the dialogs' arrows and Escape) are kept
// from the toolkit and handed to the next frame; and since the toolkit samples keys and buttons
// once per frame, the input is trickled: one press (a key other than a modifier, or a mouse
// button) reaches each frame, the input events after it wait, in order, for the next one, and a
// key pressed and released between two frames is held down until a frame has seen it. So every
// press is seen by a frame, and a press is judged by the state the presses before it left (the
// ask field let go by Escape no longer takes the Enter typed right after it). While a run drives
// the window, the user's input is no share of it at all: only the run acts on the window, and its
// pictures show no pointer of the user's.
#include <optional>
#include <set>
#include <vector>

#include <SDL.h>

#include "window/frame_input.hpp"

struct ImGuiIO;

namespace talvio {

struct App;

class KeyPump {
public:
    // Decides one event: true when it goes on to the toolkit now. Taken presses land in `input`;
    // an event that waits for a later frame is kept here. A driven window drops the user's input.
    bool filter(const SDL_Event& event, const App& app, FrameInput& input);
    // After a frame, first: notes whether the ask or search field's keyboard focus is still on its
    // way (asked for, not yet taken: a field takes it two frames after the request). Presses wait for it,
    // for a few frames at most, so that Escape typed as the window opens lets the field go
    // instead of being lost before the field has the focus.
    void frame_done(const App& app);
    // After a frame: the releases held back until the frame saw their press.
    std::vector<SDL_Event> take_held_releases();
    // After a frame and its held releases: the input events that waited for it, in order, to be
    // filtered again (the first press among them goes on, the rest wait again).
    std::vector<SDL_Event> take_waiting();
    // The mouse position of the last mouse event that went on, in window points: where the
    // toolkit should see the pointer, rather than where it is after the events still waiting.
    std::optional<SDL_Point> mouse_position() const { return m_mouse; }
    // Between the back end's new frame and the toolkit's: sets the pointer and buttons the frame
    // sees, which the back end read from the system by itself.
    void place_pointer(ImGuiIO& io, const App& app) const;

private:
    std::set<SDL_Scancode> m_pressed_since_frame;
    std::set<SDL_Scancode> m_taken;  // presses kept from the toolkit, whose releases are kept too
    std::vector<SDL_Event> m_held;
    std::vector<SDL_Event> m_waiting;
    bool m_press_since_frame = false;
    int m_focus_frames = 0;  // frames in a row that ended with the ask field's focus on its way
    std::optional<SDL_Point> m_mouse;
};

// The key of an SDL key event, as the shortcut rule names it.
KeyPress key_press_of(const SDL_KeyboardEvent& event);
// The modifier keys held when the event happened.
KeyModifiers modifiers_of(const SDL_KeyboardEvent& event);

}  // namespace talvio
