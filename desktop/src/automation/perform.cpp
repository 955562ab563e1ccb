#include "automation/perform.hpp"

#include <fmt/format.h>

#include "app/operations.hpp"
#include "automation/resolve.hpp"
#include "data/search.hpp"
#include "tal/text.hpp"
#include "app/panel_rules.hpp"
#include "app/reading_rules.hpp"

namespace talvio {

namespace {

using tal::json::Value;
using Outcome = tal::Result<Value>;

template <class... Fs>
struct Overload : Fs... {
    using Fs::operator()...;
};

tal::PyError failure(std::string message) { return tal::PyError{tal::ErrorKind::Other, std::move(message)}; }

constexpr std::string_view no_page = "no capability is open (open one first)";

void go_home(App& app) {
    app.view = StartView{};
    app.not_read_notice.reset();
}

Outcome search(App& app, const act::Search& a) {
    app.search_text = a.query;
    app.selected_search_result = 0;
    size_t n = search_model(a.query, search_limit).size();
    return Value::object({{"results", Value::number(int64_t(n))}});
}

Outcome choose(App& app, const act::Choose& a) {
    std::vector<SearchHit> hits = search_model(app.search_text, search_limit);
    if (a.index == 0 || a.index - 1 >= hits.size()) {
        if (hits.empty()) return failure("there are no search results (search first)");
        return failure(fmt::format("there are {} search results, not {}", hits.size(), a.index));
    }
    app.selected_search_result = size_t(a.index - 1);
    const SearchHit& hit = hits[app.selected_search_result];
    open_capability_now(app, hit.model_id, hit.key);
    return Value::null();
}

Outcome open(App& app, const act::Open& a) {
    auto model = resolve_model(a.model);
    if (!model) return model.error();
    if (!a.capability) {
        go_home(app);
        app.current_capability = ModelKey{*model, std::string()};
        return Value::null();
    }
    auto key = resolve_capability(*model, *a.capability);
    if (!key) return key.error();
    std::string payload = fmt::format("{}/{}", *model, *key);
    bool on_screen = false;
    for (const ScreenItem& item : app.last_frame_record.screen_items)
        if (item.visible && item.payload == payload) on_screen = true;
    open_capability_now(app, *model, *key);
    // A row already on screen is neither opened again in the tree nor scrolled to.
    if (on_screen && app.current_capability) app.current_capability->second.clear();
    return Value::null();
}

Outcome select_tab(App& app, Tab tab) {
    CapabilityPage* page = app.page();
    if (!page) return failure(std::string(no_page));
    switch (tab) {
    case Tab::Inputs: page->tab = PageTab::Inputs; break;
    case Tab::Figures:
        page->tab = PageTab::Figures;
        page->wide_tab = WideTab::Figures;
        break;
    case Tab::Explanation:
        page->tab = PageTab::Explanation;
        page->wide_tab = WideTab::Explanation;
        break;
    }
    return Value::null();
}

// The open page's figure titles, or why there are none to act on.
tal::Result<std::vector<std::string>> figure_titles(const App& app) {
    const CapabilityPage* page = app.page();
    if (!page) return failure("no capability is open");
    if (page->figures.empty()) return failure("there is no figure on screen");
    std::vector<std::string> titles;
    for (const FigureView& f : page->figures) titles.push_back(f.entry.title);
    return titles;
}

Outcome step_figure(App& app, bool forward) {
    auto titles = figure_titles(app);
    if (!titles) return titles.error();
    CapabilityPage* page = app.page();
    const size_t n = titles->size();
    size_t& index = app.enlarged_index ? *app.enlarged_index : page->selected_figure;
    index = forward ? (index + 1) % n : (index % n + n - 1) % n;
    return Value::null();
}

// `figure` chooses the figure shown one at a time; `enlarge` opens it in the enlarged window.
Outcome pick_figure(App& app, const Target& target, bool enlarge) {
    auto titles = figure_titles(app);
    if (!titles) return titles.error();
    auto index = pick_target(target, *titles);
    if (!index) return index.error();
    if (enlarge)
        app.enlarged_index = *index;
    else
        app.page()->selected_figure = *index;
    return Value::null();
}

Outcome close(App& app) {
    if (app.enlarged_index) {
        app.enlarged_index.reset();
        return Value::null();
    }
    if (app.about_open) {
        app.about_open = false;
        return Value::null();
    }
    return failure("nothing to close (no enlarged figure, no About box)");
}

Outcome scroll(App& app, const act::Scroll& a) {
    if (!app.last_frame_record.scroll_offsets.count(a.region))
        return failure(fmt::format("the {} region is not on screen", a.region));
    ScrollRequest request{a.region, ScrollMode::By, 0};
    if (const float* points = std::get_if<float>(&a.amount))
        request.amount = *points;
    else if (std::holds_alternative<ScrollTop>(a.amount))
        request.mode = ScrollMode::Top;
    else
        request.mode = ScrollMode::Bottom;
    app.scroll_request = std::move(request);
    return Value::null();
}

// The closest capabilities of the not-read notice come first; otherwise the other readings of the
// question whose reading stands on the open page.
Outcome open_reading(App& app, const act::Reading& a) {
    if (app.not_read_notice) {
        const std::vector<SearchHit>& closest = app.not_read_notice->closest;
        std::vector<std::string> titles;
        for (const SearchHit& hit : closest) titles.push_back(hit.name);
        auto pick = pick_target(a.target, titles);
        if (!pick) return failure(fmt::format("closest capabilities: {}", pick.error().message));
        const SearchHit hit = closest[*pick];
        // The notice stays, so that the next one can be tried.
        open_capability(app, hit.model_id, hit.key, true);
        return Value::null();
    }
    const QuestionReading* reading = reading_on_screen(app);
    if (!reading) return failure("no question's reading is on screen");
    const CapabilityPage& page = *app.page();
    const std::vector<const SearchHit*> others = find_on_screen(*reading, page.data.model, page.key);
    std::vector<std::string> titles;
    for (const SearchHit* hit : others) titles.push_back(hit->name);
    auto pick = pick_target(a.target, titles);
    if (!pick) return failure(fmt::format("other readings: {}", pick.error().message));
    const std::string model(others[*pick]->model_id), key = others[*pick]->key;
    choose_capability(app, model, key);
    return Value::null();
}

Outcome needs_page(const App& app, std::string_view what) {
    if (!app.page()) return failure(std::string(no_page));
    // FIXME: comes with the panel that queues it and with the automation.
    return failure(fmt::format("{} is not built yet", what));
}

}  // namespace

NavigationMode toggled_navigation(NavigationMode mode, float window_width) {
    return navigation_wide(mode, window_width) ? NavigationMode::Hidden : NavigationMode::Shown;
}

Outcome perform_action(App& app, const ActionContext& ctx, const Action& action) {
    return std::visit(
        Overload{
            [&](const act::Home&) -> Outcome {
                go_home(app);
                return Value::null();
            },
            [&](const act::Search& a) -> Outcome { return search(app, a); },
            [&](const act::Choose& a) -> Outcome { return choose(app, a); },
            [&](const act::Open& a) -> Outcome { return open(app, a); },
            [&](const act::Ask& a) -> Outcome {
                if (tal::text::trim(a.question).empty()) return failure("give a question");
                app.ask_text = a.question;
                submit_question(app);
                return Value::null();
            },
            [&](const act::Compute&) -> Outcome {
                if (!app.page()) return failure(std::string(no_page));
                start_computation(app);
                return Value::null();
            },
            [&](const act::SelectTab& a) -> Outcome { return select_tab(app, a.tab); },
            [&](const act::NextFigure&) -> Outcome { return step_figure(app, true); },
            [&](const act::PreviousFigure&) -> Outcome { return step_figure(app, false); },
            [&](const act::Close&) -> Outcome { return close(app); },
            [&](const act::About&) -> Outcome {
                app.about_open = true;
                return Value::null();
            },
            [&](const act::Theme& a) -> Outcome {
                app.dark_theme = a.theme == ThemeChoice::Toggle ? !app.dark_theme : a.theme == ThemeChoice::Dark;
                return Value::null();
            },
            [&](const act::Nav& a) -> Outcome {
                switch (a.show) {
                case Visibility::Show: app.navigation_mode = NavigationMode::Shown; break;
                case Visibility::Hide: app.navigation_mode = NavigationMode::Hidden; break;
                case Visibility::Toggle:
                    app.navigation_mode = toggled_navigation(app.navigation_mode, ctx.window_width);
                    break;
                }
                return Value::null();
            },
            [&](const act::Scroll& a) -> Outcome { return scroll(app, a); },
            [&](const act::CloseReading&) -> Outcome {
                if (app.not_read_notice) {
                    app.not_read_notice.reset();
                    return Value::null();
                }
                if (reading_on_screen(app)) {
                    app.reading_choice.reset();
                    return Value::null();
                }
                return failure("no question's banner is on screen");
            },
            [&](const act::Set&) -> Outcome { return needs_page(app, "setting an input"); },
            [&](const act::Find&) -> Outcome { return needs_page(app, "finding a symbol"); },
            [&](const act::Reset&) -> Outcome {
                CapabilityPage* page = app.page();
                if (!page) return failure(std::string(no_page));
                for (FormInput& in : page->data.inputs) {
                    in.value_text = in.example_value;
                    in.unit_text = in.example_unit;
                }
                page->data.target = page->data.default_target;
                page->edited = false;
                start_computation(app);
                return Value::null();
            },
            [&](const act::CopyAnswer&) -> Outcome {
                const CapabilityPage* page = app.page();
                if (!page) return failure("no capability is open");
                if (!page->answer || !page->answer->solved || page->answer->rows.empty())
                    return failure("there is no answer to copy");
                const AnswerRow& row = page->answer->rows.front();
                std::string text = row.unit.empty() ? row.exact : row.exact + " " + row.unit;
                if (app.set_clipboard) app.set_clipboard(text);
                Value result = Value::object();
                result.add("copied", Value::string(text));
                return result;
            },
            [&](const act::Figure& a) -> Outcome { return pick_figure(app, a.target, false); },
            [&](const act::Enlarge& a) -> Outcome { return pick_figure(app, a.target, true); },
            [&](const act::Reading& a) -> Outcome { return open_reading(app, a); },
            [&](const act::Resize&) -> Outcome { return failure("resizing the window is not built yet"); },
            // The step runner's own kinds change nothing here.
            [&](const auto&) -> Outcome { return Value::null(); },
        },
        action);
}

}  // namespace talvio
