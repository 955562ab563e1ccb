// The window's share of the key events: presses it takes never reach the toolkit (nor do their
// releases), and a release that follows its press before any frame waits until a frame saw it.
#include "window/key_pump.hpp"

#include <gtest/gtest.h>

#include "app/state.hpp"

namespace {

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
    EXPECT_TRUE(pump.filter(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LSHIFT), app, input));
    EXPECT_EQ(input.taken_keys, std::vector<KeyUse>{KeyUse::Submit});
}

}  // namespace
