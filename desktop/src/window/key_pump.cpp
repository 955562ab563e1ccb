#include "window/key_pump.hpp"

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

bool KeyPump::filter(const SDL_Event& event, const App& app, FrameInput& input) {
    if (event.type == SDL_KEYDOWN) {
        KeyContext ctx;
        ctx.ask_focused = input.ask_focused;
        ctx.capability_page = app.page() != nullptr;
        ctx.enlarged_open = app.enlarged_index.has_value();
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
    if (event.type == SDL_KEYUP) {
        if (m_taken.erase(event.key.keysym.scancode)) return false;
        if (m_pressed_since_frame.count(event.key.keysym.scancode)) {
            m_held.push_back(event);
            return false;
        }
        input.key_modifiers = modifiers_of(event.key);
    }
    return true;
}

std::vector<SDL_Event> KeyPump::take_held_releases() {
    m_pressed_since_frame.clear();
    std::vector<SDL_Event> held = std::move(m_held);
    m_held.clear();
    return held;
}

}  // namespace talvio
