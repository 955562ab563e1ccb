#include "window/app.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

#include "app/crash.hpp"
#include "app/identity.hpp"
#include "app/log.hpp"
#include "tal/text.hpp"
#include "window/start_frame.hpp"

namespace talvio {

void create_app(App& app, StartOptions options, Renderer renderer) {
    app.options = std::move(options);
    app.renderer = renderer;
    float zoom = app.options.scale.value_or(1.0f);
    install_fonts(app.fonts, zoom);
    app.theme = initial_theme_state(zoom);

    // The toolkit starts in its dark theme; only the exact names choose.
    bool dark = true;
    if (app.options.theme == "dark") dark = true;
    if (app.options.theme == "light") dark = false;
    apply_theme(app.theme, dark);
    app.dark_theme = dark;

    log_line(fmt::format("window open (renderer {})", renderer_name(renderer)));

    if (const char* crash = std::getenv("TALVIO_CRASH_TEST"); crash && tal::text::is_valid_utf8(crash)) {
        std::string_view mode(crash);
        if (mode == "panic") panic_here("crash test (TALVIO_CRASH_TEST=panic)");
        if (mode == "native") {
            std::signal(SIGSEGV, SIG_DFL);
            std::raise(SIGSEGV);
        }
    }

    app.driven = !std::holds_alternative<std::monostate>(app.options.automation);
    app.focus_ask = !app.driven;
    if (std::holds_alternative<ScriptSource>(app.options.automation)) exit_status.store(1);
    app.pending_enlarge = app.options.enlarge;

    // FIXME: the job channel, the control-input and warm-up threads join with the worker jobs.
    if (app.options.open) {
        const std::string& open = *app.options.open;
        size_t slash = open.find('/');
        std::string model = open.substr(0, slash);
        std::string key = slash == std::string::npos ? std::string() : open.substr(slash + 1);
        if (model == model_id && key.empty()) {
            app.view = ViewKind::Model;
            app.current_capability = std::pair{model, std::string()};
        }
        // FIXME: opening a capability comes with the capability page.
    }
    if (app.options.ask) app.ask_text = *app.options.ask;  // FIXME: submitted once the ask job exists.
}

void update_frame(App& app) {
    Palette palette = make_palette(app.dark_theme);
    draw_start_frame(app, palette);
    if (app.pending_theme) {
        app.dark_theme = *app.pending_theme;
        apply_theme(app.theme, app.dark_theme);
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
