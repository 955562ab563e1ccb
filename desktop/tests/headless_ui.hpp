#pragma once
// A toolkit context without a display: fonts built, display size set, keys mapped as the SDL
// back end maps them. Tests feed pointer and keys, run the real panel code for a frame or two and
// look at what it recorded and queued.
#include <algorithm>
#include <memory>
#include <vector>

#include <imgui.h>

#include <SDL_scancode.h>

#include "window/fonts.hpp"
#include "window/theme.hpp"

namespace test {

using namespace talvio;

// The side of the largest texture of the software renderer that headless runs draw with: the
// fonts are built as that window builds them.
constexpr int software_texture_limit = 16384;

// A font atlas built at one scale, and the fonts baked into it.
struct BuiltFonts {
    float zoom = 0;
    ImFontAtlas atlas;
    FontSet fonts;
    ImFont* body = nullptr;  // the context's default font
};

class HeadlessUi {
public:
    // `zoom` is the window's scale: fonts and styles as a window started with it has them.
    explicit HeadlessUi(float width = 1320, float height = 860, float zoom = 1.0f) : m_fonts(fonts_at(zoom)) {
        // The toolkit makes a new context current only when none is: a window opened while another
        // lives would otherwise be set up, and drawn, in the other's context.
        m_context = ImGui::CreateContext(&m_fonts->atlas);
        ImGui::SetCurrentContext(m_context);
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
        if (!m_fonts->atlas.IsBuilt()) {
            install_fonts(m_fonts->fonts, zoom, software_texture_limit);
            // Nothing is drawn to a screen: as the window does once its texture holds the atlas,
            // the pixels are let go and only the glyphs' places are kept.
            io.Fonts->ClearTexData();
            m_fonts->body = io.FontDefault;
        }
        use_window_fonts(m_fonts->fonts);
        io.FontDefault = m_fonts->body;
        fonts = m_fonts->fonts;
        theme = initial_theme_state(zoom);
        apply_theme(theme, true);
    }
    ~HeadlessUi() { ImGui::DestroyContext(m_context); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    void resize(float width, float height) { io().DisplaySize = ImVec2(width, height); }

    // Runs one frame around `draw`.
    template <class F>
    void frame(F&& draw) {
        io();
        use_window_fonts(m_fonts->fonts);
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        // Keys and clicks count once: they go up again before the next frame.
        ImGuiIO& io = ImGui::GetIO();
        for (bool& down : io.KeysDown) down = false;
        io.MouseDown[0] = false;
        io.KeyCtrl = io.KeyShift = io.KeyAlt = false;
    }

    void mouse_at(float x, float y) { io().MousePos = ImVec2(x, y); }
    void press_mouse() { io().MouseDown[0] = true; }
    void press_key(int scancode) { io().KeysDown[scancode] = true; }
    void type(const char* text) { io().AddInputCharactersUTF8(text); }

    FontSet fonts;
    ThemeState theme;

private:
    // This window's own input, with its context made current for what follows.
    ImGuiIO& io() {
        ImGui::SetCurrentContext(m_context);
        return ImGui::GetIO();
    }

    // Baking the fonts costs most of a short test's time, and suites that step through many pages
    // open a window for each, some going back and forth between two scales: windows of one scale
    // share the atlas built last at it, as the toolkit allows contexts to. Four scales are kept; an
    // atlas is kept by every window that uses it.
    static std::shared_ptr<BuiltFonts> fonts_at(float zoom) {
        static std::vector<std::shared_ptr<BuiltFonts>> recent;
        auto built = std::find_if(recent.begin(), recent.end(), [&](const auto& b) { return b->zoom == zoom; });
        std::shared_ptr<BuiltFonts> fonts = built != recent.end() ? *built : std::make_shared<BuiltFonts>();
        if (built != recent.end()) recent.erase(built);
        fonts->zoom = zoom;
        recent.insert(recent.begin(), fonts);
        if (recent.size() > 4) recent.pop_back();
        return fonts;
    }

    std::shared_ptr<BuiltFonts> m_fonts;
    ImGuiContext* m_context = nullptr;
};

}  // namespace test
