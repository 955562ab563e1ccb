#pragma once
// key_pump: the window's own share of the event stream. Key presses the window takes for itself
// (shortcuts, the ask field's Enter and history keys, the dialogs' arrows and Escape) are kept
// from the toolkit and handed to the next frame; and since the toolkit samples keys once per
// frame, a key pressed and released between two frames is held down until a frame has seen it.
#include <set>
#include <vector>

#include <SDL.h>

#include "window/frame_input.hpp"

namespace talvio {

struct App;

class KeyPump {
public:
    // Decides one event: true when it goes on to the toolkit now. Taken presses land in `input`.
    bool filter(const SDL_Event& event, const App& app, FrameInput& input);
    // After a frame: the releases held back until the frame saw their press.
    std::vector<SDL_Event> take_held_releases();

private:
    std::set<SDL_Scancode> m_pressed_since_frame;
    std::set<SDL_Scancode> m_taken;  // presses kept from the toolkit, whose releases are kept too
    std::vector<SDL_Event> m_held;
};

// The key of an SDL key event, as the shortcut rule names it.
KeyPress key_press_of(const SDL_KeyboardEvent& event);
// The modifier keys held when the event happened.
KeyModifiers modifiers_of(const SDL_KeyboardEvent& event);

}  // namespace talvio
