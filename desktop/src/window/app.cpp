#include "window/app.hpp"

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

}  // namespace talvio
