#pragma once
// app: the application state of the window and its start. The panels and worker jobs join in
// later; for now the state holds the theme, the fonts, the view and the automation run.
#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/renderer.hpp"
#include "window/fonts.hpp"
#include "window/theme.hpp"

namespace talvio {

enum class ViewKind { Start, Model, Capability };

struct App {
    StartOptions options;
    Renderer renderer = Renderer::Glow;
    ViewKind view = ViewKind::Start;
    std::optional<std::pair<std::string, std::string>> current_capability;
    std::optional<uint64_t> pending_enlarge;
    std::string ask_text;
    bool driven = false;
    bool focus_ask = true;
    bool dark_theme = true;
    bool close_requested = false;
    ThemeState theme;
    FontSet fonts;
    // The selected row of the start frame's list.
    size_t selected_row = 0;
    // The theme chosen with the switch this frame, applied after drawing.
    std::optional<bool> pending_theme;
};

// Builds the state when the window has opened with `renderer`: fonts, zoom, theme, the log line,
// the crash-test switch and the command line's --open and --ask.
void create_app(App& app, StartOptions options, Renderer renderer);

// One frame: draws the window's content and performs what the widgets asked for.
void update_frame(App& app);

}  // namespace talvio
