#pragma once
// app (window side): the App's toolkit state and its start once the window has opened; the App
// itself, its operations and jobs live in app/state.hpp, app/operations.hpp and app/jobs.hpp.
#include <memory>
#include <optional>
#include <string>

#include "automation/start_options.hpp"
#include "base/renderer.hpp"
#include "app/state.hpp"
#include "tal/result.hpp"
#include "window/fonts.hpp"
#include "window/theme.hpp"

namespace talvio {

struct ToolkitState {
    ThemeState theme;
    FontSet fonts;
};

// Builds the state when the window has opened with `renderer`: fonts, zoom, theme, then the rest
// of the start (start_app). `waker` wakes the window thread from the jobs. A scale whose fonts do
// not fit the renderer's textures (`texture_limit` pixels a side) is refused with the largest
// scale that draws: nothing would be drawn at it.
tal::Result<void> create_app(App& app, StartOptions options, Renderer renderer, std::shared_ptr<Waker> waker,
                             int texture_limit);

// The refusal of a scale whose fonts do not fit the renderer's textures.
std::string scale_not_drawn_message(float scale, int texture_limit, std::optional<float> largest);

}  // namespace talvio
