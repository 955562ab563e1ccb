#include "window/app.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include "automation/control.hpp"
#include "automation/runner.hpp"
#include "base/log.hpp"
#include "base/stop.hpp"

namespace talvio {

std::string scale_not_drawn_message(float scale, int texture_limit, std::optional<float> largest) {
    const std::string why = fmt::format(
        "the scale {} cannot be drawn with this renderer: its fonts do not fit a texture of {}x{} pixels", scale,
        texture_limit, texture_limit);
    if (!largest) return why + ", at any scale";
    return fmt::format("{}; a --scale or script \"scale\" of at most {} draws", why, *largest);
}

tal::Result<void> create_app(App& app, StartOptions options, Renderer renderer, std::shared_ptr<Waker> waker,
                             int texture_limit) {
    app.toolkit = std::make_shared<ToolkitState>();
    float zoom = options.scale.value_or(1.0f);
    if (!install_fonts(app.toolkit->fonts, zoom, texture_limit))
        return tal::other_error(scale_not_drawn_message(zoom, texture_limit, largest_drawn_scale(zoom, texture_limit)));
    app.toolkit->theme = initial_theme_state(zoom);

    // The toolkit starts in its dark theme.
    bool dark = start_dark_theme(options.theme, true);
    apply_theme(app.toolkit->theme, dark);

    // The copied answer goes to the system clipboard through the window's library.
    app.set_clipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
    Driver driver = driver_of(options.automation);
    start_app(app, options, renderer, dark, std::move(waker), std::nullopt, driver);
    if (!app.driven) return {};

    // A driven window holds still between frames: nothing glides or fades on its own.
    disable_animations();
    ControlChannel channel = make_control_channel();
    if (driver == Driver::ControlLines) {
        // Each line wakes the window. Without the thread no line would ever be read: the run ends at
        // once, saying what it could not get, never as if every line were answered.
        auto started = start_control_thread(std::move(channel.sender), [w = app.waker] { w->request_repaint(); });
        if (!started) {
            log_line(started.error().message);
            request_stop(no_thread);
        }
    }
    if (auto run = make_run(options, std::move(channel.receiver)))
        app.automation = std::make_shared<AutomationRun>(std::move(*run));
    return {};
}

}  // namespace talvio
