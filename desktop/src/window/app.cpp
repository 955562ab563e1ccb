#include "window/app.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

#include "app/crash.hpp"
#include "app/identity.hpp"
#include "app/log.hpp"
#include "app/utf8.hpp"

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

    if (const char* crash = std::getenv("TALVIO_CRASH_TEST"); crash && is_valid_utf8(crash)) {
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

}  // namespace talvio
