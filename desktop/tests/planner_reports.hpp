#pragma once
// State reports of this program's own pages, made by the program's own writer of the report: an
// App opens a capability of the model at its worked example, computes it in place (its figures
// with their titles, not drawn), and reports what it shows. Planner tests plan on these, so a
// change of the writer reaches them as it reaches the running program.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame_results.hpp"
#include "app/jobs.hpp"
#include "app/operations.hpp"
#include "action/state_keys.hpp"
#include "app/state.hpp"
#include "automation/state_report.hpp"
#include "base/identity.hpp"
#include "data/description.hpp"
#include "figures.hpp"
#include "intent/plan.hpp"
#include "intent/view.hpp"
#include "tal/figures.hpp"
#include "tal/json.hpp"

namespace talvio::planner_test {

// The figures of an answer with their slugs, titles and captions: the pictures are not drawn. Which
// figures an answer gets must not depend on how fast the machine is, so they are built on a budget by
// count, as many evaluations as the window's figures may make, instead of its wall-clock allowance.
inline std::vector<FigureEntry> figure_titles_only(const ModelRegistration& registration, std::string_view request,
                                                   bool) {
    std::vector<FigureEntry> entries;
    auto counted = tal::json::parse(request);
    if (!counted.ok()) return entries;
    counted.value->add("clock", tal::json::Value::boolean(false));
    counted.value->add("budget", tal::json::Value::number(static_cast<int64_t>(tal::max_figure_evaluations)));
    auto records = tal::json::parse(tal::figures_for_request(registration.entry(), *counted.value));
    if (!records.ok() || !records.value->is_array()) return entries;
    for (const tal::json::Value& record : records.value->items()) {
        FigureEntry entry;
        auto text_of = [&](std::string_view key) {
            const tal::json::Value* v = record.is_object() ? record.find(key) : nullptr;
            return v != nullptr && v->is_string() ? v->text() : std::string();
        };
        entry.slug = text_of("slug");
        entry.title = text_of("title");
        entry.caption = text_of("caption");
        entries.push_back(std::move(entry));
    }
    return entries;
}

// An App whose jobs run in place, on the caller's thread.
struct ReportedApp {
    App app;
    ReportedApp() {
        JobChannel channel = make_job_channel(std::make_shared<Waker>());
        app.job_sender = std::move(channel.sender);
        app.job_receiver = std::move(channel.receiver);
        app.jobs.start_thread = [](std::function<void()> body) -> tal::Result<void> {
            body();
            return {};
        };
        app.jobs.figures = figure_titles_only;
    }
    // Opens a capability of the model and computes its worked example, with some inputs changed.
    ReportedApp& open(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values = {}) {
        open_capability(app, model_id, key, values.empty());
        if (!values.empty()) {
            for (const auto& [symbol, value] : values)
                for (FormInput& input : app.page()->data.inputs)
                    if (input.symbol == symbol) input.value_text = value;
            start_computation(app);
        }
        drain_job_results(app, [](const std::string&, const FigureRaster&) { return std::shared_ptr<Texture>(); });
        return *this;
    }
    tal::json::Value report() const { return state_report(app, ActionContext{1200, 800, 1.0f, {}}); }
};

// The report of a capability page of the model at its worked example.
inline tal::json::Value page_report(std::string_view key) { return ReportedApp().open(key).report(); }

// The report of the model's home page, with words in its search box.
inline tal::json::Value home_report(std::string_view search_text = "") {
    ReportedApp reported;
    reported.app.search_text = std::string(search_text);
    return reported.report();
}

// The words of a sentence as parted by single blanks.
inline std::vector<std::string> blank_words(std::string_view sentence) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < sentence.size()) {
        size_t blank = sentence.find(' ', start);
        if (blank == std::string_view::npos) blank = sentence.size();
        words.emplace_back(sentence.substr(start, blank - start));
        start = blank + 1;
    }
    return words;
}

// The inputs a page's name changes, "{key}?{symbol}={value}&...": each value runs to the next "&".
inline std::vector<std::pair<std::string, std::string>> page_values(std::string_view page) {
    const size_t ask = page.find('?');
    std::vector<std::pair<std::string, std::string>> values;
    if (ask == std::string_view::npos) return values;
    for (size_t at = ask + 1; at < page.size();) {
        size_t end = page.find('&', at);
        if (end == std::string_view::npos) end = page.size();
        const std::string_view pair = page.substr(at, end - at);
        const size_t equals = pair.find('=');
        values.emplace_back(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
        at = end + 1;
    }
    return values;
}

// The report of a capability page with some inputs changed, named "{key}?{symbol}={value}&...".
inline tal::json::Value changed_page_report(std::string_view page) {
    return ReportedApp().open(page.substr(0, page.find('?')), page_values(page)).report();
}

// The report of a page by name: "" the model's home page, "search:{words}" the home page with
// words in the search box, "{key}?{symbol}={value}&..." a capability with those inputs, else a
// capability at its worked example. Made once per name.
inline const tal::json::Value& page_state(const std::string& page) {
    static std::map<std::string, tal::json::Value> made;
    auto it = made.find(page);
    if (it != made.end()) return it->second;
    tal::json::Value state = page.empty()                              ? home_report()
                             : page.starts_with("search:")             ? home_report(page.substr(7))
                             : page.find('?') != std::string::npos ? changed_page_report(page)
                                                                       : page_report(page);
    return made.emplace(page, std::move(state)).first->second;
}

// The plan as the describing texts of its actions joined by " | ", " say: " and the reply; a
// message as "error: " and the message.
inline std::string outcome(std::string_view sentence, const tal::json::Value& state) {
    PlanResult result = plan_sentence(sentence, state);
    if (auto* message = std::get_if<std::string>(&result)) return "error: " + *message;
    const auto& plan = std::get<Plan>(result);
    std::string text;
    for (const Action& action : plan.actions) text += (text.empty() ? "" : " | ") + describe_action(action);
    if (plan.say) text += " say: " + *plan.say;
    return text;
}

inline std::string outcome(std::string_view sentence, const std::string& page) {
    return outcome(sentence, page_state(page));
}

// The answer member of the report once a plan is carried out on `page` (a page's name as for
// page_state) and the page computes: the capability the plan opens last, or the page's own, with the
// inputs the plan sets there typed into its form; none where the plan ends on no capability.
inline std::optional<tal::json::Value> answer_when_computed(const Plan& plan, std::string_view page) {
    std::string key(page.substr(0, page.find('?')));
    std::vector<std::pair<std::string, std::string>> values = page_values(page);
    std::vector<act::Set> sets;
    for (const Action& action : plan.actions) {
        if (const auto* open = std::get_if<act::Open>(&action)) {
            key = open->capability.value_or("");
            values.clear();
            sets.clear();
        } else if (std::holds_alternative<act::Home>(action)) {
            key.clear();
            sets.clear();
        } else if (std::holds_alternative<act::Reset>(action)) {
            values.clear();
            sets.clear();
        } else if (const auto* set = std::get_if<act::Set>(&action)) {
            sets.push_back(*set);
        }
    }
    if (key.empty()) return std::nullopt;
    ReportedApp reported;
    open_capability(reported.app, model_id, key, false);
    if (reported.app.page() == nullptr) return std::nullopt;
    for (FormInput& input : reported.app.page()->data.inputs) {
        for (const auto& [symbol, value] : values)
            if (input.symbol == symbol) input.value_text = value;
        for (const act::Set& set : sets)
            if (input.symbol == set.input) {
                input.value_text = set.value;
                if (set.unit) input.unit_text = *set.unit;
            }
    }
    start_computation(reported.app);
    drain_job_results(reported.app,
                      [](const std::string&, const FigureRaster&) { return std::shared_ptr<Texture>(); });
    const tal::json::Value state = reported.report();
    const tal::json::Value* answer = state.find(state_keys::answer);
    if (answer == nullptr) return std::nullopt;
    return *answer;
}

// The message the page shows when it computes with the inputs the sentence's plan leaves it, where
// the capability refuses them; none where it answers, or where the sentence plans nothing.
inline std::optional<std::string> refused_when_computed(std::string_view sentence, const std::string& page) {
    const PlanResult result = plan_sentence(sentence, page_state(page));
    const auto* plan = std::get_if<Plan>(&result);
    if (plan == nullptr) return std::nullopt;
    const std::optional<tal::json::Value> answer = answer_when_computed(*plan, page);
    if (!answer || !answer->is_object()) return std::nullopt;
    const tal::json::Value* state = answer->find(state_keys::state);
    const tal::json::Value* message = answer->find(state_keys::message);
    if (state == nullptr || !state->is_string() || state->text() != state_keys::refused) return std::nullopt;
    if (message == nullptr || !message->is_string()) return std::string();
    return message->text();
}

}  // namespace talvio::planner_test
