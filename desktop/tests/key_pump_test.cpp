// The window's share of the key events: presses it takes never reach the toolkit (nor do their
// releases), a release that follows its press before any frame waits until a frame saw it, and
// one press reaches each frame, the input after it waiting in order for the next; a driven window
// takes none of the user's input.
#include "window/key_pump.hpp"

#include <gtest/gtest.h>

#include "app/state.hpp"
#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

SDL_Event key(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

TEST(KeyPump, TakesShortcutsAndTheirReleases) {
    App app;
    FrameInput input;
    KeyPump pump;
    EXPECT_FALSE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_K, SDLK_k, KMOD_LCTRL), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_K, SDLK_k, KMOD_LCTRL), app, input));
    EXPECT_EQ(input.taken_keys, std::vector<KeyUse>{KeyUse::FocusSearch});
}

TEST(KeyPump, HoldsAQuickReleaseUntilAFrameSawThePress) {
    App app;
    FrameInput input;
    KeyPump pump;
    EXPECT_TRUE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a), app, input));
    std::vector<SDL_Event> held = pump.take_held_releases();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].type, Uint32(SDL_KEYUP));
    // After a frame, the next release goes through at once.
    EXPECT_TRUE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a), app, input));
    EXPECT_TRUE(input.taken_keys.empty());
}

TEST(KeyPump, KeepsTheModifiersAsTheKeyEventsSawThem) {
    // Ctrl+A sent at once: the keyboard's state has already let go of Ctrl when the events are
    // read, but the frame must see the press of A with Ctrl held.
    App app;
    FrameInput input;
    KeyPump pump;
    EXPECT_TRUE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), app, input));
    EXPECT_TRUE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL), app, input));
    ASSERT_TRUE(input.key_modifiers);
    EXPECT_TRUE(input.key_modifiers->ctrl);
    EXPECT_FALSE(input.key_modifiers->shift);
    // A release the toolkit gets at once brings its own modifiers.
    pump.take_held_releases();
    EXPECT_TRUE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE), app, input));
    EXPECT_FALSE(input.key_modifiers->ctrl);
}

TEST(KeyPump, EnterInTheAskFieldSubmits) {
    App app;
    FrameInput input;
    input.ask_focused = true;
    KeyPump pump;
    EXPECT_FALSE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), app, input));
    // A frame later (one press reaches each frame), Shift+Enter goes on to the field.
    EXPECT_TRUE(pump.take_held_releases().empty());
    EXPECT_TRUE(pump.take_waiting().empty());
    EXPECT_TRUE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LSHIFT), app, input));
    EXPECT_EQ(input.taken_keys, std::vector<KeyUse>{KeyUse::Submit});
}

SDL_Event button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

std::vector<Uint32> types_of(const std::vector<SDL_Event>& events) {
    std::vector<Uint32> types;
    for (const SDL_Event& e : events) types.push_back(e.type);
    return types;
}

// What the window loop does after a frame: the held releases go to the toolkit, then the waiting
// events are filtered again; gives the events that went on to the toolkit.
std::vector<SDL_Event> after_frame(KeyPump& pump, const App& app, FrameInput& input) {
    std::vector<SDL_Event> passed = pump.take_held_releases();
    for (const SDL_Event& e : pump.take_waiting())
        if (pump.filter(e, app, input)) passed.push_back(e);
    return passed;
}

// Escape lets the ask field go and Enter then computes; both typed between two frames, Enter must
// not be judged while the field still has the focus (it would submit the question instead).
TEST(KeyPump, APressAfterAnotherWaitsForTheStateItsFrameLeaves) {
    App app;
    FrameInput input;
    input.ask_focused = true;
    KeyPump pump;
    EXPECT_TRUE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL), app, input));
    EXPECT_TRUE(input.taken_keys.empty());

    // The frame saw Escape: the field lost the focus.
    input.ask_focused = false;
    std::vector<SDL_Event> second = after_frame(pump, app, input);
    EXPECT_EQ(types_of(second), (std::vector<Uint32>{SDL_KEYUP, SDL_KEYDOWN, SDL_KEYDOWN}));
    EXPECT_EQ(second[1].key.keysym.scancode, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(second[2].key.keysym.scancode, SDL_SCANCODE_RETURN);
    EXPECT_TRUE(input.taken_keys.empty());

    // Enter stays down for that frame; its release, and Ctrl's after it, come after.
    std::vector<SDL_Event> third = after_frame(pump, app, input);
    EXPECT_EQ(types_of(third), (std::vector<Uint32>{SDL_KEYUP, SDL_KEYUP}));
    EXPECT_EQ(third[0].key.keysym.scancode, SDL_SCANCODE_RETURN);
    EXPECT_EQ(third[1].key.keysym.scancode, SDL_SCANCODE_LCTRL);
    EXPECT_TRUE(after_frame(pump, app, input).empty());
}

// A shortcut pressed and released between two frames acts, with the state the press before it left.
TEST(KeyPump, AQuickShortcutAfterAnotherKeyActsInTheNextFrame) {
    App app;
    FrameInput input;
    KeyPump pump;
    EXPECT_TRUE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_K, SDLK_k, KMOD_LCTRL), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_K, SDLK_k, KMOD_LCTRL), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a), app, input));
    EXPECT_TRUE(input.taken_keys.empty());
    // Ctrl+K and its release are the window's; A's release follows a frame later.
    EXPECT_TRUE(after_frame(pump, app, input).empty());
    EXPECT_EQ(input.taken_keys, std::vector<KeyUse>{KeyUse::FocusSearch});
    std::vector<SDL_Event> last = after_frame(pump, app, input);
    EXPECT_EQ(types_of(last), std::vector<Uint32>{SDL_KEYUP});
    EXPECT_EQ(last[0].key.keysym.scancode, SDL_SCANCODE_A);
}

// Modifiers are no press of their own: Ctrl, then K, both go on at once.
TEST(KeyPump, ModifiersDoNotMakeTheNextKeyWait) {
    App app;
    FrameInput input;
    KeyPump pump;
    EXPECT_TRUE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_K, SDLK_k, KMOD_LCTRL), app, input));
    EXPECT_EQ(input.taken_keys, std::vector<KeyUse>{KeyUse::FocusSearch});
    EXPECT_TRUE(pump.take_waiting().empty());
}

// Two clicks between two frames: the second waits, and the pointer is seen where the first was.
TEST(KeyPump, OneClickAFrameAtItsOwnPlace) {
    App app;
    FrameInput input;
    KeyPump pump;
    EXPECT_TRUE(pump.filter(motion(10, 20), app, input));
    EXPECT_TRUE(pump.filter(button(SDL_MOUSEBUTTONDOWN, 10, 20), app, input));
    EXPECT_FALSE(pump.filter(button(SDL_MOUSEBUTTONUP, 10, 20), app, input));
    EXPECT_FALSE(pump.filter(motion(300, 400), app, input));
    EXPECT_FALSE(pump.filter(button(SDL_MOUSEBUTTONDOWN, 300, 400), app, input));
    EXPECT_FALSE(pump.filter(button(SDL_MOUSEBUTTONUP, 300, 400), app, input));
    ASSERT_TRUE(pump.mouse_position().has_value());
    EXPECT_EQ(pump.mouse_position()->x, 10);
    EXPECT_EQ(pump.mouse_position()->y, 20);
    std::vector<SDL_Event> next = after_frame(pump, app, input);
    EXPECT_EQ(types_of(next), (std::vector<Uint32>{SDL_MOUSEBUTTONUP, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN}));
    EXPECT_EQ(pump.mouse_position()->x, 300);
    EXPECT_EQ(types_of(after_frame(pump, app, input)), std::vector<Uint32>{SDL_MOUSEBUTTONUP});
}

// Escape typed as the window opens, while the ask field's focus is on its way: it waits until
// the field has the focus, so that it lets the field go instead of being lost.
TEST(KeyPump, PressesWaitForTheAskFieldsFocusOnItsWay) {
    App app;
    FrameInput input;
    KeyPump pump;
    app.focus_ask = true;
    pump.frame_done(app);  // the window's first frame: the request waits for a frame of its own
    EXPECT_FALSE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), app, input));
    EXPECT_FALSE(pump.filter(key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), app, input));
    app.focus_ask = false;
    app.panels.ask_cursor_to_end = true;  // asked; the field takes the focus in the next frame
    pump.frame_done(app);
    EXPECT_TRUE(after_frame(pump, app, input).empty());
    app.panels.ask_cursor_to_end = false;  // the field has it
    pump.frame_done(app);
    std::vector<SDL_Event> passed = after_frame(pump, app, input);
    ASSERT_EQ(types_of(passed), std::vector<Uint32>{SDL_KEYDOWN});
    EXPECT_EQ(passed[0].key.keysym.scancode, SDL_SCANCODE_ESCAPE);
}

// A focus that cannot arrive (a dialog keeps it) holds the keys for a few frames only.
TEST(KeyPump, AFocusThatDoesNotArriveHoldsThePressesBriefly) {
    App app;
    FrameInput input;
    KeyPump pump;
    app.focus_ask = true;
    pump.frame_done(app);
    EXPECT_FALSE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), app, input));
    int frames = 1;
    std::vector<SDL_Event> passed;
    while (passed.empty() && frames < 10) {
        pump.frame_done(app);
        passed = after_frame(pump, app, input);
        ++frames;
    }
    EXPECT_EQ(types_of(passed), std::vector<Uint32>{SDL_KEYDOWN});
    EXPECT_EQ(frames, 4);
}

SDL_Event of_type(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event window_event(SDL_WindowEventID id) {
    SDL_Event e = of_type(SDL_WINDOWEVENT);
    e.window.event = Uint8(id);
    return e;
}

struct DrivenEventCase {
    const char* name;
    SDL_Event event;
    bool goes_on;
};

class DrivenWindowEvents : public ::testing::TestWithParam<DrivenEventCase> {};

// Only the run acts on a driven window: the user's keys, shortcuts included, clicks, motion,
// scrolling, text and drops are dropped and nothing waits; the window's own events go on.
TEST_P(DrivenWindowEvents, OnlyTheWindowsOwnGoOn) {
    App app;
    app.driven = true;
    FrameInput input;
    input.ask_focused = true;
    KeyPump pump;
    EXPECT_EQ(pump.filter(GetParam().event, app, input), GetParam().goes_on);
    EXPECT_TRUE(input.taken_keys.empty());
    EXPECT_FALSE(input.key_modifiers.has_value());
    EXPECT_FALSE(pump.mouse_position().has_value());
    EXPECT_TRUE(pump.take_held_releases().empty());
    EXPECT_TRUE(pump.take_waiting().empty());
}

INSTANTIATE_TEST_SUITE_P(
    KeyPump, DrivenWindowEvents,
    ::testing::Values(
        DrivenEventCase{"shortcut", key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), false},
        DrivenEventCase{"enter_in_the_ask_field", key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), false},
        DrivenEventCase{"letter", key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), false},
        DrivenEventCase{"release", key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a), false},
        DrivenEventCase{"text", of_type(SDL_TEXTINPUT), false}, DrivenEventCase{"motion", motion(10, 20), false},
        DrivenEventCase{"click", button(SDL_MOUSEBUTTONDOWN, 10, 20), false},
        DrivenEventCase{"wheel", of_type(SDL_MOUSEWHEEL), false},
        DrivenEventCase{"dropped_file", of_type(SDL_DROPFILE), false},
        DrivenEventCase{"exposed", window_event(SDL_WINDOWEVENT_EXPOSED), true},
        DrivenEventCase{"resized", window_event(SDL_WINDOWEVENT_SIZE_CHANGED), true},
        DrivenEventCase{"quit", of_type(SDL_QUIT), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
