#pragma once
// app (window side): the App's toolkit state and its start once the window has opened; the App
// itself, its operations and jobs live in app/state.hpp, app/operations.hpp and app/jobs.hpp.
#include <memory>

#include "automation/start_options.hpp"
#include "base/renderer.hpp"
#include "app/state.hpp"
#include "window/fonts.hpp"
#include "window/theme.hpp"

namespace talvio {

struct ToolkitState {
    ThemeState theme;
    FontSet fonts;
};

// Builds the state when the window has opened with `renderer`: fonts, zoom, theme, then the rest
// of the start (start_app). `waker` wakes the window thread from the jobs.
void create_app(App& app, StartOptions options, Renderer renderer, std::shared_ptr<Waker> waker);

}  // namespace talvio
