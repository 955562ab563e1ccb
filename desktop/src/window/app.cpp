#include "window/app.hpp"

#include <cstdio>

#include "window/start_frame.hpp"

namespace talvio {

void create_app(App& app, StartOptions options, Renderer renderer, std::shared_ptr<Waker> waker) {
    app.toolkit = std::make_shared<ToolkitState>();
    float zoom = options.scale.value_or(1.0f);
    install_fonts(app.toolkit->fonts, zoom);
    app.toolkit->theme = initial_theme_state(zoom);

    // The toolkit starts in its dark theme.
    bool dark = start_dark_theme(options.theme, true);
    apply_theme(app.toolkit->theme, dark);

    start_app(app, std::move(options), renderer, dark, std::move(waker));
}

void update_frame(App& app) {
    // FIXME: the frame update drains the job channel and draws the panels; until then the results
    // are taken off the channel and dropped.
    while (app.job_receiver.try_receive()) {
    }
    Palette palette = make_palette(app.dark_theme);
    draw_start_frame(app, palette);
    if (app.pending_theme) {
        app.dark_theme = *app.pending_theme;
        apply_theme(app.toolkit->theme, app.dark_theme);
        app.pending_theme.reset();
    }
    if (app.driven) {
        // FIXME: the step runner is not built yet; a driven run ends at once as a failed run.
        std::fputs("the automation is not built yet: the run ends without its steps\n", stderr);
        exit_status.store(1);
        app.close_requested = true;
    }
}

}  // namespace talvio
