#include "window/app.hpp"

#include <SDL.h>

namespace talvio {

void create_app(App& app, StartOptions options, Renderer renderer, std::shared_ptr<Waker> waker) {
    app.toolkit = std::make_shared<ToolkitState>();
    float zoom = options.scale.value_or(1.0f);
    install_fonts(app.toolkit->fonts, zoom);
    app.toolkit->theme = initial_theme_state(zoom);

    // The toolkit starts in its dark theme.
    bool dark = start_dark_theme(options.theme, true);
    apply_theme(app.toolkit->theme, dark);

    // The copied answer goes to the system clipboard through the window's library.
    app.set_clipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
    start_app(app, std::move(options), renderer, dark, std::move(waker));
    if (app.driven) disable_animations();
}

}  // namespace talvio
