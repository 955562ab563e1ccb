/*
 * Builds the planner's picture of the window from its JSON state, then plays planned actions on
 * that picture so it shows what the window would show after them. read_planner_view makes the
 * first picture, and apply_to_view changes it in place, one action at a time in the order planned,
 * as each step builds on the last. Opening a capability, choosing a search hit and resetting the
 * form share apply_open_to_view, which refills the form. An action that makes the answer out of
 * date clears its values and sets answer_pending.
 */
#include "intent/view.hpp"

#include <string_view>
#include <utility>

#include "action/state_keys.hpp"
#include "data/capability.hpp"
#include "data/description.hpp"
#include "data/search.hpp"

namespace talvio::intent {

namespace {

// The application's own model: the only one whose capabilities the planner can fill in.
constexpr std::string_view own_model = "computational_biology";
// How many hits a planned search lists.
constexpr size_t search_list_limit = 60;

using tal::json::Value;
namespace key = state_keys;

// Null or a value that is no object gives null, so calls can be nested, as in member(member(root,
// key::window), key::theme), without a check at each level.
const Value* member(const Value* value, std::string_view key) {
    if (value == nullptr || !value->is_object()) return nullptr;
    return value->find(key);
}

// A value's text: nothing for null, a string itself, anything else its compact JSON.
std::string value_text(const Value* value) {
    if (value == nullptr || value->is_null()) return {};
    if (value->is_string()) return value->text();
    return tal::json::write(*value);
}

// Returns a reference in every case: a missing value or one that is no array gives the shared
// empty vector, so callers loop over it without a check. Otherwise the reference lives only as
// long as the JSON value.
const std::vector<Value>& array_items(const Value* value) {
    static const std::vector<Value> none;
    return value != nullptr && value->is_array() ? value->items() : none;
}

// A negative number, or one that as_int64 gives no integer for, counts as absent: 3 gives 3, while
// -1 gives none. The sign is tested before the cast, which would turn -1 into a huge index.
std::optional<uint64_t> whole_number(const Value* value) {
    if (value == nullptr || !value->is_number()) return std::nullopt;
    auto n = value->as_int64();
    if (!n || *n < 0) return std::nullopt;
    return static_cast<uint64_t>(*n);
}

// Unlike value_text, this keeps a missing string apart from an empty one: "" gives an empty
// string, null gives none.
std::optional<std::string> string_member(const Value* value) {
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->text();
}

// Each item gives one entry, and an item without a name gives an empty string, so positions match
// those of the array.
std::vector<std::string> names_of(const Value* array) {
    std::vector<std::string> names;
    for (const Value& item : array_items(array)) names.push_back(value_text(member(&item, key::name)));
    return names;
}

// The unit in use wins over the default one. With an empty unit and the default "mM", the field
// has a unit and shows "mM"; with both empty it has none.
ViewField read_field(const Value& item) {
    ViewField field;
    field.symbol = value_text(member(&item, key::symbol));
    field.meaning = value_text(member(&item, key::meaning));
    field.value = value_text(member(&item, key::value));
    std::string unit = value_text(member(&item, key::unit));
    std::string unit_default = value_text(member(&item, key::unit_default));
    field.has_unit = !unit.empty() || !unit_default.empty();
    field.unit = unit.empty() ? std::move(unit_default) : std::move(unit);
    field.type = value_text(member(&item, key::type));
    for (const Value& choice : array_items(member(&item, key::choices))) field.choices.push_back(value_text(&choice));
    return field;
}

// A page left for another: only the theme and the version stay.
void start_fresh(PlannerView& view, std::string page) {
    PlannerView fresh;
    fresh.dark = view.dark;
    fresh.app_version = std::move(view.app_version);
    fresh.view = std::move(page);
    fresh.regions_stale = true;
    view = std::move(fresh);
}

// Splits at the first slash, so "a/b/c" is model "a" and key "b/c"; text without a slash changes
// nothing.
void open_model_key(PlannerView& view, std::string_view open) {
    size_t slash = open.find('/');
    if (slash == std::string_view::npos) return;
    // apply_open_to_view overwrites view.open_capability while it still needs both parts, so they
    // must point into a copy and not into the view's own string.
    std::string text(open);
    apply_open_to_view(view, std::string_view(text).substr(0, slash), std::string_view(text).substr(slash + 1));
}

}  // namespace

// Sections the state lacks are no error: the text read from them is empty, the lists are empty and
// the optional values stay unset.
PlannerView read_planner_view(const Value& state) {
    PlannerView view;
    const Value* root = &state;
    const Value* figures = member(root, key::figures);
    const Value* capability = member(root, key::capability);
    const Value* inputs = member(root, key::inputs);
    const Value* answer = member(root, key::answer);
    const Value* search = member(root, key::search);

    view.current_figure = whole_number(member(figures, key::current));
    view.enlarged_figure = whole_number(member(member(root, key::enlarged), key::index));
    view.view = value_text(member(root, key::view));
    view.capability_name = value_text(member(capability, key::name));
    for (const Value& item : array_items(member(inputs, key::fields))) view.fields.push_back(read_field(item));
    view.answer_state = value_text(member(answer, key::state));
    for (const Value& item : array_items(member(answer, key::values)))
        view.answer_values.push_back(
            ViewValue{value_text(member(&item, key::symbol)), value_text(member(&item, key::meaning)),
                      value_text(member(&item, key::value)), value_text(member(&item, key::unit))});
    view.answer_message = value_text(member(answer, key::message));
    for (const Value& item : array_items(member(figures, key::items)))
        view.figure_titles.push_back(value_text(member(&item, key::title)));
    view.search_text = value_text(member(search, key::text));
    for (const Value& item : array_items(member(search, key::results)))
        view.search_results.push_back(
            ViewSearchResult{value_text(member(&item, key::name)), value_text(member(&item, key::open))});
    const Value* reading = member(root, key::reading);
    const Value* not_read = member(root, key::not_read);
    view.other_readings = names_of(member(reading, key::other_readings));
    view.closest = names_of(member(not_read, key::closest));
    // Only the names of the regions are kept, not their rectangles.
    if (const Value* rects = member(root, key::rects); rects != nullptr && rects->is_object())
        for (const auto& entry : rects->members()) view.regions.push_back(entry.first);
    view.app_version = value_text(member(member(root, key::app), key::version));
    view.path_names = names_of(member(root, key::path));
    view.model_id = string_member(member(member(root, key::model), key::id));
    view.open_capability = string_member(member(capability, key::open));
    // An empty explanation counts as none, so explanation_text, when set, is never empty here.
    if (auto text = string_member(member(member(root, key::explanation), key::text)); text && !text->empty())
        view.explanation_text = std::move(text);
    const Value* find = member(inputs, key::find);
    view.find_offered = find != nullptr && find->is_object();
    const Value* shown = member(figures, key::shown);
    view.figures_one_at_a_time = shown != nullptr && shown->is_string() && shown->text() == key::one_at_a_time;
    const Value* theme = member(member(root, key::window), key::theme);
    // Dark is the fallback: a state with no theme, or with one other than light, is read as dark.
    view.dark = !(theme != nullptr && theme->is_string() && theme->text() == key::light);
    const Value* about = member(root, key::about);
    view.about_open = about != nullptr && about->is_object();
    // Either section shows the banner, but only as an object; a JSON null under the key counts as
    // no banner.
    view.banner_shown = (reading != nullptr && reading->is_object()) || (not_read != nullptr && not_read->is_object());
    const Value* tab = member(capability, key::tab);
    view.tabs_shown = tab != nullptr && tab->is_string();
    return view;
}

// Both views must point outside the strings this function replaces, because key is read again
// after open_capability is assigned. Fields are filled only for the application's own model; for
// another one the name and the fields stay empty.
void apply_open_to_view(PlannerView& view, std::string_view model_id, std::string_view key) {
    // Here key:: is still the namespace alias although a parameter has the same name, since a name
    // before :: is looked up only among namespaces, types and templates.
    view.view = key::capability_view;
    view.model_id = std::string(model_id);
    view.open_capability = std::string(model_id) + "/" + std::string(key);
    view.capability_name.clear();
    view.fields.clear();
    if (model_id == own_model) {
        // The name and the inputs come from separate lookups, so one may be found without the
        // other.
        if (const CapData* cap = find_cap_data(model_id, key)) view.capability_name = cap->name;
        if (auto data = load_capability(key)) {
            for (const FormInput& input : data->inputs) {
                ViewField field;
                field.symbol = input.symbol;
                field.meaning = input.label;
                field.value = input.value_text;
                field.has_unit = has_unit(input.unit);
                // The unit's display text is preferred, and the plain unit stands in when that
                // text is empty.
                if (field.has_unit) field.unit = input.unit_text.empty() ? input.unit : input.unit_text;
                field.type = input.type;
                field.choices = input.choices;
                view.fields.push_back(std::move(field));
            }
        }
    }
    // The old answer belongs to the earlier inputs. Clearing it and setting answer_pending lets a
    // later question about a value have it computed instead of reading a stale one.
    view.answer_state.clear();
    view.answer_values.clear();
    view.answer_message.clear();
    view.figure_titles.clear();
    view.explanation_text.reset();
    view.enlarged_figure.reset();
    view.answer_pending = true;
    view.regions_stale = true;
    view.banner_shown = false;
    // The form is the worked example's again: no value the sentence set is on screen to refer to.
    view.last_set_symbol.reset();
}

// Changes the view only, never the window. An action with no branch here leaves the view as it
// was.
void apply_to_view(PlannerView& view, const Action& action) {
    if (std::holds_alternative<act::Home>(action)) {
        start_fresh(view, "home");
    } else if (const auto* open = std::get_if<act::Open>(&action)) {
        if (open->capability) {
            apply_open_to_view(view, open->model, *open->capability);
        } else {
            std::string model = open->model;
            // start_fresh replaces the whole view, so model_id has to be set after it or it would
            // be lost.
            start_fresh(view, key::model_view);
            view.model_id = std::move(model);
        }
    } else if (const auto* search = std::get_if<act::Search>(&action)) {
        view.search_text = search->query;
        view.search_results.clear();
        // Runs the search at once and joins model and key with a slash, the form that
        // open_model_key splits when a later Choose picks a hit.
        for (const SearchHit& hit : search_model(search->query, search_list_limit))
            view.search_results.push_back(ViewSearchResult{hit.name, std::string(hit.model_id) + "/" + hit.key});
    } else if (const auto* choose = std::get_if<act::Choose>(&action)) {
        // The index counts from 1: with 3 results, 3 opens the last one, while 0 and 4 open
        // nothing. The results and the search text are cleared in each case.
        if (choose->index >= 1 && choose->index <= view.search_results.size()) {
            std::string open = view.search_results[choose->index - 1].open;
            open_model_key(view, open);
        }
        view.search_results.clear();
        view.search_text.clear();
    } else if (const auto* set = std::get_if<act::Set>(&action)) {
        for (ViewField& field : view.fields) {
            if (field.symbol != set->input) continue;
            field.value = set->value;
            // A set without a unit keeps the unit the field already shows.
            if (set->unit) field.unit = *set->unit;
            break;
        }
        // Recorded even when no field has this symbol, and the answer is dropped then too.
        view.last_set_symbol = set->input;
        view.answer_values.clear();
        view.answer_state.clear();
        view.answer_pending = true;
    } else if (std::holds_alternative<act::Reset>(action)) {
        // Resetting is opening the same capability again, which also drops the answer, the
        // enlarged figure and the last set symbol. With no capability open nothing happens.
        if (view.open_capability) {
            std::string open = *view.open_capability;
            open_model_key(view, open);
        }
    } else if (const auto* figure = std::get_if<act::Figure>(&action)) {
        // Only a target given as a number moves the current figure; another kind of target leaves
        // it alone, and the same holds for enlarging below.
        if (const auto* number = std::get_if<uint64_t>(&figure->target)) view.current_figure = *number;
    } else if (const auto* enlarge = std::get_if<act::Enlarge>(&action)) {
        if (const auto* number = std::get_if<uint64_t>(&enlarge->target)) view.enlarged_figure = *number;
    } else if (std::holds_alternative<act::CloseReading>(action)) {
        view.banner_shown = false;
    } else if (std::holds_alternative<act::Close>(action)) {
        // Closes the enlarged figure and the about box together, whichever is open; the banner has
        // its own action above.
        view.enlarged_figure.reset();
        view.about_open = false;
    } else if (std::holds_alternative<act::About>(action)) {
        view.about_open = true;
    } else if (const auto* theme = std::get_if<act::Theme>(&action)) {
        switch (theme->theme) {
        case ThemeChoice::Light: view.dark = false; break;
        case ThemeChoice::Dark: view.dark = true; break;
        // Toggle depends on the theme left by earlier planned actions, so two toggles in one plan
        // cancel out.
        case ThemeChoice::Toggle: view.dark = !view.dark; break;
        }
    }
}

}  // namespace talvio::intent
