#include "window/key_pump.hpp"

#include <cfloat>

#include <imgui.h>

#include "window/app.hpp"

namespace talvio {

KeyPress key_press_of(const SDL_KeyboardEvent& e) {
    KeyPress p;
    switch (e.keysym.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: p.key = Key::Enter; break;
    case SDL_SCANCODE_UP: p.key = Key::Up; break;
    case SDL_SCANCODE_DOWN: p.key = Key::Down; break;
    case SDL_SCANCODE_LEFT: p.key = Key::Left; break;
    case SDL_SCANCODE_RIGHT: p.key = Key::Right; break;
    case SDL_SCANCODE_ESCAPE: p.key = Key::Escape; break;
    default:
        // Letters by their meaning on the keyboard layout in use.
        if (e.keysym.sym == SDLK_k) p.key = Key::K;
        if (e.keysym.sym == SDLK_l) p.key = Key::L;
        break;
    }
    p.ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    p.shift = (e.keysym.mod & KMOD_SHIFT) != 0;
    p.alt = (e.keysym.mod & KMOD_ALT) != 0;
    return p;
}

KeyModifiers modifiers_of(const SDL_KeyboardEvent& e) {
    return KeyModifiers{(e.keysym.mod & KMOD_CTRL) != 0, (e.keysym.mod & KMOD_SHIFT) != 0,
                        (e.keysym.mod & KMOD_ALT) != 0, (e.keysym.mod & KMOD_GUI) != 0};
}

namespace {

// The events the toolkit reads as input; they keep their order when some of them wait.
bool is_input_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return true;
    default: return false;
    }
}

// What the user hands the window besides the input the toolkit reads: files and text dropped on it.
bool is_drop_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: return true;
    default: return false;
    }
}

bool is_modifier(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI: return true;
    default: return false;
    }
}

// A press the frame acts on: a modifier only changes how the next key reads, and that key's
// event carries the modifiers held.
bool is_press(const SDL_Event& event) {
    if (event.type == SDL_MOUSEBUTTONDOWN) return true;
    return event.type == SDL_KEYDOWN && !is_modifier(event.key.keysym.scancode);
}

// Frames a press waits at most for the ask field's focus: a request that cannot be carried out
// (a dialog is open) must not hold the keys for ever.
constexpr int focus_wait_frames = 3;

// The search field reads its keys before it takes a focus it was asked for in the frame before,
// so a key must not reach that frame either.
bool focus_on_its_way(const App& app) {
    return app.focus_ask || app.panels.ask_cursor_to_end || app.focus_search || app.panels.search_focus_coming;
}

}  // namespace

void KeyPump::frame_done(const App& app) { m_focus_frames = focus_on_its_way(app) ? m_focus_frames + 1 : 0; }

bool KeyPump::filter(const SDL_Event& event, const App& app, FrameInput& input) {
    // Only the run acts on a driven window; the window's own events (its size, its exposure, which
    // the pictures wait for) still go on.
    if (app.driven && (is_input_event(event) || is_drop_event(event))) return false;
    if (!is_input_event(event)) return true;
    if (!m_waiting.empty()) {
        m_waiting.push_back(event);
        return false;
    }
    if (event.type == SDL_KEYUP) {
        if (m_taken.erase(event.key.keysym.scancode)) return false;
        if (m_pressed_since_frame.count(event.key.keysym.scancode)) {
            m_held.push_back(event);
            return false;
        }
    }
    // After a press, the rest waits: a later press is judged by the state this one leaves, and a
    // click is seen where it happened, not where the pointer went after it.
    const bool focus_wait = m_focus_frames >= 1 && m_focus_frames <= focus_wait_frames && focus_on_its_way(app);
    if (m_press_since_frame || (focus_wait && is_press(event))) {
        m_waiting.push_back(event);
        return false;
    }
    if (is_press(event)) m_press_since_frame = true;
    if (event.type == SDL_MOUSEMOTION) m_mouse = SDL_Point{event.motion.x, event.motion.y};
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        m_mouse = SDL_Point{event.button.x, event.button.y};
    if (event.type == SDL_KEYDOWN) {
        KeyContext ctx;
        ctx.ask_focused = input.ask_focused;
        ctx.capability_page = app.page() != nullptr;
        // The notice of a figure that does not fit enlarged stands where its dialog would, and
        // closes as it does.
        ctx.enlarged_open = app.enlarged_index.has_value() || app.panels.enlarge_refused.has_value();
        ctx.about_open = app.about_open;
        ctx.popup_open = input.popup_open;
        ctx.ask_text_empty = app.ask_text.empty();
        ctx.ask_text_has_line_break = app.ask_text.find('\n') != std::string::npos;
        ctx.history_empty = app.question_history.empty();
        ctx.history_browsing = app.history_cursor.has_value();
        KeyUse use = classify_key(key_press_of(event.key), ctx);
        if (use != KeyUse::None) {
            input.taken_keys.push_back(use);
            m_taken.insert(event.key.keysym.scancode);
            return false;
        }
        m_pressed_since_frame.insert(event.key.keysym.scancode);
        input.key_modifiers = modifiers_of(event.key);
        return true;
    }
    if (event.type == SDL_KEYUP) input.key_modifiers = modifiers_of(event.key);
    return true;
}

void KeyPump::place_pointer(ImGuiIO& io, const App& app) const {
    if (app.driven) {
        // The back end reads where the user's pointer rests and which buttons are held whatever
        // events were dropped: a driven frame starts with the pointer gone, so nothing is hovered
        // or pressed and no tooltip shows but by the run.
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        for (bool& down : io.MouseDown) down = false;
        return;
    }
    // While input waits, the pointer is where this frame's mouse events left it, not where the
    // waiting ones have moved it since (the back end reads the position as it is now).
    if (m_mouse && !m_waiting.empty() && io.MousePos.x > -FLT_MAX)
        io.MousePos = ImVec2(float(m_mouse->x), float(m_mouse->y));
}

std::vector<SDL_Event> KeyPump::take_held_releases() {
    m_pressed_since_frame.clear();
    m_press_since_frame = false;
    std::vector<SDL_Event> held = std::move(m_held);
    m_held.clear();
    return held;
}

std::vector<SDL_Event> KeyPump::take_waiting() {
    std::vector<SDL_Event> waiting = std::move(m_waiting);
    m_waiting.clear();
    return waiting;
}

}  // namespace talvio
