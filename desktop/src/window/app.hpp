#pragma once
// app: the application state of the window and its start. The panels and worker jobs join in
// later; for now the state holds the theme, the fonts, the view and the automation run.
#include <optional>
#include <string>
#include <vector>

#include "action/action.hpp"
#include "app/options.hpp"
#include "app/renderer.hpp"
#include "ui/frame_record.hpp"
#include "ui/panel_rules.hpp"
#include "window/fonts.hpp"
#include "window/frame_input.hpp"
#include "window/panel_memory.hpp"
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

    // The frame: actions queued by widgets, the layout records and the pending scroll request.
    std::vector<Action> pending_actions;
    FrameRecord frame_record, last_frame_record;
    std::optional<ScrollRequest> scroll_request;
    NavigationMode navigation_mode = NavigationMode::Automatic;
    std::string search_text;
    size_t search_selected = 0;
    bool focus_search = false;
    bool about_open = false;
    std::optional<size_t> enlarged_index;
    std::vector<std::string> question_history;
    std::optional<size_t> history_cursor;
    // What the panels remember between frames beyond the toolkit's own memory.
    PanelMemory panels;
};

// Builds the state when the window has opened with `renderer`: fonts, zoom, theme, the log line,
// the crash-test switch and the command line's --open and --ask.
void create_app(App& app, StartOptions options, Renderer renderer);


}  // namespace talvio
