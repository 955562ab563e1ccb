#pragma once
// A toolkit context without a display: fonts built, display size set, keys mapped as the SDL
// back end maps them. Tests feed pointer and keys, run the real panel code for a frame or two and
// look at what it recorded and queued.
#include <imgui.h>

#include <SDL_scancode.h>

#include "window/fonts.hpp"
#include "window/theme.hpp"

namespace test {

using namespace talvio;

// The side of the largest texture of the software renderer that headless runs draw with: the
// fonts are built as that window builds them.
constexpr int software_texture_limit = 16384;

class HeadlessUi {
public:
    // `zoom` is the window's scale: fonts and styles as a window started with it has them.
    explicit HeadlessUi(float width = 1320, float height = 860, float zoom = 1.0f) {
        m_context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
        io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
        io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
        io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
        io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
        io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
        io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
        io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
        io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
        io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
        io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
        io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
        io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
        install_fonts(fonts, zoom, software_texture_limit);
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        theme = initial_theme_state(zoom);
        apply_theme(theme, true);
    }
    ~HeadlessUi() { ImGui::DestroyContext(m_context); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    void resize(float width, float height) { ImGui::GetIO().DisplaySize = ImVec2(width, height); }

    // Runs one frame around `draw`.
    template <class F>
    void frame(F&& draw) {
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        // Keys and clicks count once: they go up again before the next frame.
        ImGuiIO& io = ImGui::GetIO();
        for (bool& down : io.KeysDown) down = false;
        io.MouseDown[0] = false;
        io.KeyCtrl = io.KeyShift = io.KeyAlt = false;
    }

    void mouse_at(float x, float y) { ImGui::GetIO().MousePos = ImVec2(x, y); }
    void press_mouse() { ImGui::GetIO().MouseDown[0] = true; }
    void press_key(int scancode) { ImGui::GetIO().KeysDown[scancode] = true; }
    void type(const char* text) { ImGui::GetIO().AddInputCharactersUTF8(text); }

    FontSet fonts;
    ThemeState theme;

private:
    ImGuiContext* m_context = nullptr;
};

}  // namespace test
