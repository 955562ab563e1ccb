/*
 * Turns what the user opens, picks or asks into changes of the App state and into jobs. Opening a
 * capability replaces the view with a new page; choosing one while a question reading exists also
 * carries the reading's values into the page's inputs before the computation starts. Submitting a
 * question starts an ask job instead. Each job gets a number from a counter raised here, which is
 * how result_is_current tells a late result from the latest request.
 */
#include "app/operations.hpp"

#include "base/identity.hpp"
#include "data/index.hpp"
#include "tal/text.hpp"
#include "ui/value_text.hpp"

namespace talvio {

namespace {

const ModelRegistration* registration_of(std::string_view model) {
    for (const auto& row : model_registrations())
        if (row.name == model) return &row;
    return nullptr;
}

std::string key_as_name(std::string_view key) {
    std::string name(key);
    for (char& c : name)
        if (c == '_') c = ' ';
    return name;
}

// The pointer leads into reading.values and is valid only while that reading stays unchanged; the
// first entry with the symbol wins.
const ReadValue* read_value_for(const QuestionReading& reading, std::string_view symbol) {
    for (const auto& v : reading.values)
        if (v.symbol == symbol) return &v;
    return nullptr;
}

// The target is the quantity to be solved for, so the code below neither fills it, clears it nor
// asks for it.
bool is_target(const CapabilityData& data, const FormInput& in) { return data.target && *data.target == in.symbol; }

bool is_symbol_char(char c) { return c == '_' || tal::text::is_ascii_letter(c) || tal::text::is_digit(c); }

// The question writes "symbol =" or "symbol:" (a unit in brackets may stand between) for the input.
bool writes_value_for(std::string_view question, std::string_view symbol) {
    // Every occurrence is tried, because the symbol's letters may also be part of a word. In "mass
    // m (kg) = 3" the first m is passed over since a letter follows it; the second stands alone,
    // its bracket is skipped and the equals sign is found.
    for (size_t at = question.find(symbol); at != std::string_view::npos; at = question.find(symbol, at + 1)) {
        if (at > 0 && is_symbol_char(question[at - 1])) continue;
        size_t k = at + symbol.size();
        if (k < question.size() && is_symbol_char(question[k])) continue;
        while (k < question.size() && question[k] == ' ') ++k;
        if (k < question.size() && (question[k] == '(' || question[k] == '[')) {
            const size_t close = question.find(question[k] == '(' ? ')' : ']', k);
            // A bracket that is not closed rules out this occurrence only; the search goes on
            // after it.
            if (close == std::string_view::npos) continue;
            k = close + 1;
            while (k < question.size() && question[k] == ' ') ++k;
        }
        if (k < question.size() && (question[k] == '=' || question[k] == ':')) return true;
    }
    return false;
}

// The question wrote a value for an input its reading still needs: that value was refused, so the
// worked example's value must not stand in its place.
bool refused_a_written_value(const App& app, const QuestionReading& reading) {
    for (const std::string& symbol : reading.needs)
        if (writes_value_for(app.last_question, symbol)) return true;
    return false;
}

}  // namespace

void open_capability(App& app, std::string_view model, std::string_view key, bool compute_now) {
    if (model != model_id) return;
    auto data = load_capability(key);
    if (!data) return;
    CapabilityPage page;
    page.key = std::string(key);
    page.description = find_cap_data(model, key);
    page.name = page.description ? page.description->name : key_as_name(key);
    // A model or key that the index does not list leaves the page's topic unset, but the page
    // still opens.
    if (const IndexModel* row = find_index_model(load_model_index(), model))
        if (auto place = find_capability(*row, key)) page.topic = place->topic->name;
    page.data = std::move(*data);
    page.model = registration_of(model);
    // Each opening gets its own number, so let_go_of_page_left sees a page opened again as a
    // different one.
    page.opened = ++app.pages_opened;
    app.view = std::move(page);
    app.current_capability = ModelKey{std::string(model), std::string(key)};
    // These belonged to the view just replaced. choose_capability must therefore set
    // reading_choice after this call, or its choice would be wiped here.
    app.reading_choice.reset();
    app.enlarged_index.reset();
    app.edited_at.reset();
    if (compute_now) start_computation(app);
}

void open_capability_now(App& app, std::string_view model, std::string_view key) {
    app.not_read_notice.reset();
    open_capability(app, model, key, true);
}

void choose_capability(App& app, std::string_view model, std::string_view key) {
    if (!app.question_reading) {
        app.not_read_notice.reset();
        open_capability(app, model, key, true);
        return;
    }
    const QuestionReading& reading = *app.question_reading;
    const bool read_one = reading.capability.model_id == model && reading.capability.key == key;
    // Opened without computing, because the inputs may still change below and one computation is
    // to run on the final values. The reference to the reading survives the call, which leaves
    // question_reading alone.
    open_capability(app, model, key, false);
    app.reading_choice = ModelKey{std::string(model), std::string(key)};
    CapabilityPage* page = app.page();
    if (!page) return;
    CapabilityData& data = page->data;
    // The reading's target replaces the page's own only when one of the page's inputs has that
    // symbol.
    if (data.relation && reading.target)
        for (const auto& in : data.inputs)
            if (in.symbol == *reading.target) data.target = *reading.target;

    size_t with_value = 0;
    for (const auto& in : data.inputs)
        if (!is_target(data, in) && read_value_for(reading, in.symbol)) ++with_value;
    const bool refused_value = read_one && !reading.has_answer && refused_a_written_value(app, reading);
    // The worked example is computed unchanged only when the reading offers nothing for this page:
    // no value for an input, no answer for this very capability and no written value that was
    // refused.
    if (with_value == 0 && !(read_one && reading.has_answer) && !refused_value) {
        start_computation(app);
        return;
    }
    page->edited = true;
    // Inputs without a read value are emptied, so the example's numbers never mix with the
    // question's. With example inputs m = 2 and v = 5 and a reading of m = 3 alone, m becomes 3
    // and v becomes empty.
    for (auto& in : data.inputs) {
        if (is_target(data, in)) continue;
        if (const ReadValue* v = read_value_for(reading, in.symbol)) {
            in.value_text = drop_point_zero(v->value);
            if (has_unit(in.unit)) in.unit_text = v->unit;
        } else {
            in.value_text.clear();
        }
    }
    app.focus_input.reset();
    // The first required input left blank gets the focus, unless the reading of this capability
    // names its own first need, which then takes precedence.
    for (const auto& in : data.inputs)
        if (!is_target(data, in) && in.required && tal::text::trim(in.value_text).empty()) {
            app.focus_input = in.symbol;
            break;
        }
    if (read_one && !reading.needs.empty()) app.focus_input = reading.needs.front();
    start_computation(app);
}

void start_computation(App& app) {
    CapabilityPage* page = app.page();
    if (!page) return;
    // Raising the counter makes results of earlier computations stale, including figures still
    // being rendered for them.
    ++app.compute_counter;
    app.edited_at.reset();
    page->computing = true;
    ComputeRequest request{page->key, page->data.inputs, page->data.target};
    // A page whose model has no registration falls back to the first one, so the list of
    // registrations must not be empty.
    const ModelRegistration& registration = page->model ? *page->model : model_registrations().front();
    start_compute_job(app.jobs, app.job_sender, registration, std::move(request), app.compute_counter, app.dark_theme,
                      page->figures_cut_request);
}

void submit_question(App& app) {
    // An owned copy is needed, because ask_text is cleared before the question is handed to the
    // job.
    std::string question(tal::text::trim(app.ask_text));
    if (question.empty()) return;
    if (!app.jobs.read_question) return;  // a window without a reader keeps the question in the box
    // Only a repeat of the latest entry is left out; a question asked earlier than that is stored
    // again. Past the limit the oldest entry goes.
    if (app.question_history.empty() || app.question_history.back() != question) {
        app.question_history.push_back(question);
        if (app.question_history.size() > question_history_limit)
            app.question_history.erase(app.question_history.begin());
    }
    app.ask_text.clear();
    app.history_cursor.reset();
    // From here on, a result for an earlier question no longer counts as current.
    ++app.ask_counter;
    app.reading_in_progress = true;
    start_ask_job(app.jobs, app.job_sender, std::move(question), app.ask_counter);
}

std::string ask_box_hint(const App& app) {
    std::optional<std::string> question;
    if (std::holds_alternative<StartView>(app.view)) {
        question = first_example_question(model_id);
    } else if (const auto* model = std::get_if<ModelView>(&app.view)) {
        question = first_example_question(model->model);
    } else if (const CapabilityPage* page = app.page()) {
        // The capability's own question is preferred; without one, the first example of the page's
        // model is used.
        if (page->description && !page->description->question.empty()) question = page->description->question;
        else question = first_example_question(page->model ? page->model->name : model_id);
    }
    // Reached with no value when the view has no case above or no example question was found.
    return question.value_or("A 3 kg object moves at 4 m/s. What is its kinetic energy?");
}

}  // namespace talvio
