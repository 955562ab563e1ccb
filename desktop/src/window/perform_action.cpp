/*
 * Carries out one user-interface action on the App and answers with null or an error message.
 * perform_action visits the action variant and the handler for its kind either changes App fields
 * in place or goes through a helper, as opening, scrolling and the theme do. A scroll is only left
 * as a request in the App, not carried out here. Questions about what is on screen are answered
 * from the record of the last frame, not from the one being built.
 */
#include "window/perform_action.hpp"

#include <fmt/format.h>

#include "app/identity.hpp"
#include "automation/resolve.hpp"
#include "tal/text.hpp"
#include "window/app.hpp"
#include "window/panel_util.hpp"

namespace talvio {

namespace {

using tal::json::Value;
using Outcome = tal::Result<Value>;

// Merges the handlers into one callable for std::visit. An exact handler wins over the generic
// `const auto&` one at the end of the list, so an action kind added without a handler still
// compiles and answers null. Overload{...} without a deduction guide needs C++20.
template <class... Fs>
struct Overload : Fs... {
    using Fs::operator()...;
};

tal::PyError failure(std::string message) { return tal::PyError{tal::ErrorKind::Other, std::move(message)}; }

constexpr std::string_view no_page = "no capability is open (open one first)";

bool capability_shown(const App& app) { return app.view == ViewKind::Capability; }

// DisplaySize counts zoomed units; dividing by the zoom gives points, the unit toggled_navigation
// expects. At zoom 2 a width of 1600 becomes 800.
float window_width_points() { return ImGui::GetIO().DisplaySize.x / zoom_factor(); }

Outcome go_home(App& app) {
    app.view = ViewKind::Start;
    // FIXME: the open capability page and the not-read notice are dropped here once they exist.
    return Value::null();
}

// Both names are resolved before the App is touched by a capability request, so an unknown model
// or capability leaves it as it was. A model alone leads to the start view, with an empty key
// standing for "no capability".
Outcome open(App& app, const act::Open& a) {
    auto model = resolve_model(a.model);
    if (!model) return model.error();
    if (!a.capability) {
        (void)go_home(app);
        app.current_capability = std::pair{*model, std::string()};
        return Value::null();
    }
    auto key = resolve_capability(*model, *a.capability);
    if (!key) return key.error();
    // Must be spelled exactly as the screen items spell their payload, model, slash, key, since
    // the two are compared as text.
    std::string payload = fmt::format("{}/{}", *model, *key);
    bool on_screen = false;
    for (const ScreenItem& item : app.last_frame_record.screen_items)
        if (item.visible && item.payload == payload) on_screen = true;
    // FIXME: open_capability_now once the capability page exists; until then the request is noted.
    app.current_capability = std::pair{*model, *key};
    // A row already on screen is neither re-opened in the tree nor scrolled to.
    if (on_screen) app.current_capability->second.clear();
    return Value::null();
}

Outcome scroll(App& app, const act::Scroll& a) {
    // A region counts as on screen when the last frame recorded a scroll offset for it; a misspelt
    // name fails the same way.
    if (!app.last_frame_record.scroll_offsets.count(a.region))
        return failure(fmt::format("the {} region is not on screen", a.region));
    ScrollRequest request{a.region, ScrollMode::By, 0};
    if (const float* points = std::get_if<float>(&a.amount))
        request.amount = *points;
    else if (std::holds_alternative<ScrollTop>(a.amount))
        request.mode = ScrollMode::Top;
    else
        request.mode = ScrollMode::Bottom;
    // The App holds one request, so a second scroll before the first is taken replaces it instead
    // of adding to it.
    app.scroll_request = std::move(request);
    return Value::null();
}

Outcome set_theme(App& app, ThemeChoice choice) {
    // Toggle flips the present setting and the other choices ignore it: with dark on, Toggle gives
    // light, while Dark keeps dark.
    app.dark_theme = choice == ThemeChoice::Toggle ? !app.dark_theme : choice == ThemeChoice::Dark;
    apply_theme(app.theme, app.dark_theme);
    return Value::null();
}

}  // namespace

// Works from what shows now, not from the stored mode. Under the automatic setting a window 1000
// points wide shows the panel, so the result is Hidden; at 800 points it is Shown. The result is
// never the automatic setting, so one toggle fixes the choice until something else sets the mode.
NavigationMode toggled_navigation(NavigationMode mode, float window_width) {
    return navigation_wide(mode, window_width) ? NavigationMode::Hidden : NavigationMode::Shown;
}

Outcome perform_action(App& app, const Action& action) {
    // std::visit needs one return type from all handlers, which is why each spells out Outcome
    // even where it returns only an error.
    return std::visit(
        Overload{
            [&](const act::Home&) -> Outcome { return go_home(app); },
            [&](const act::Search& a) -> Outcome {
                app.search_text = a.query;
                // A new query puts the selection back on the first row, so a row picked for the
                // previous query does not carry over.
                app.search_selected = 0;
                // FIXME: {"results": n} from the capability search once it is built.
                return Value::null();
            },
            [&](const act::Choose& a) -> Outcome {
                // FIXME: the hits of the capability search once it is built.
                size_t hits = 0;
                // The index counts from 1, so 0 is refused before 1 is subtracted from it.
                if (a.index == 0 || a.index - 1 >= hits) {
                    if (hits == 0) return failure("there are no search results (search first)");
                    return failure(fmt::format("there are {} search results, not {}", hits, a.index));
                }
                app.search_selected = size_t(a.index - 1);
                return Value::null();
            },
            [&](const act::Open& a) -> Outcome { return open(app, a); },
            [&](const act::Ask& a) -> Outcome {
                // Trimming serves only this test; the text is stored with its spaces as given.
                if (tal::text::trim(a.question).empty()) return failure("give a question");
                app.ask_text = a.question;
                // FIXME: submit_question once the ask job is built.
                return Value::null();
            },
            [&](const act::Compute&) -> Outcome {
                if (!capability_shown(app)) return failure(std::string(no_page));
                return Value::null();
            },
            [&](const act::SelectTab&) -> Outcome {
                if (!capability_shown(app)) return failure(std::string(no_page));
                return Value::null();
            },
            [&](const act::Close&) -> Outcome {
                // One action closes one thing, the enlarged figure before the About box. With both
                // open it takes two.
                if (app.enlarged_index) {
                    app.enlarged_index.reset();
                    return Value::null();
                }
                if (app.about_open) {
                    app.about_open = false;
                    return Value::null();
                }
                return failure("nothing to close (no enlarged figure, no About box)");
            },
            [&](const act::About&) -> Outcome {
                app.about_open = true;
                return Value::null();
            },
            [&](const act::Theme& a) -> Outcome { return set_theme(app, a.theme); },
            [&](const act::Nav& a) -> Outcome {
                switch (a.show) {
                case Visibility::Show: app.navigation_mode = NavigationMode::Shown; break;
                case Visibility::Hide: app.navigation_mode = NavigationMode::Hidden; break;
                case Visibility::Toggle:
                    app.navigation_mode = toggled_navigation(app.navigation_mode, window_width_points());
                    break;
                }
                return Value::null();
            },
            [&](const act::Scroll& a) -> Outcome { return scroll(app, a); },
            [&](const act::Set&) -> Outcome {
                if (!capability_shown(app)) return failure(std::string(no_page));
                return failure("setting inputs is not built yet");
            },
            [&](const act::Find&) -> Outcome {
                if (!capability_shown(app)) return failure(std::string(no_page));
                return failure("finding a symbol is not built yet");
            },
            [&](const act::Reset&) -> Outcome {
                if (!capability_shown(app)) return failure(std::string(no_page));
                return failure("resetting inputs is not built yet");
            },
            [&](const act::CopyAnswer&) -> Outcome {
                if (!capability_shown(app)) return failure("no capability is open");
                return failure("there is no answer to copy");
            },
            [&](const act::Figure&) -> Outcome { return failure("no capability is open"); },
            [&](const act::Enlarge&) -> Outcome { return failure("no capability is open"); },
            [&](const act::NextFigure&) -> Outcome { return failure("no capability is open"); },
            [&](const act::PreviousFigure&) -> Outcome { return failure("no capability is open"); },
            [&](const act::Reading&) -> Outcome { return failure("no question's reading is on screen"); },
            [&](const act::CloseReading&) -> Outcome { return failure("no question's banner is on screen"); },
            [&](const act::Resize&) -> Outcome { return failure("resizing the window is not built yet"); },
            // The step runner's own kinds change nothing here.
            [&](const auto&) -> Outcome { return Value::null(); },
        },
        action);
}

}  // namespace talvio
