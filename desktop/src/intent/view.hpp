#pragma once
// view: the planner's own picture of the screen, read once from the state report and changed by
// every planned action, so a later clause sees what an earlier one will have done.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "action/action.hpp"
#include "tal/json.hpp"

namespace talvio::intent {

struct ViewField {
    std::string symbol;
    std::string meaning;
    std::string value;
    std::string unit;  // "unit", or "unit_default" when that is empty
    std::string type;
    std::vector<std::string> choices;
    bool has_unit = false;
};

struct ViewValue {
    std::string symbol;
    std::string meaning;
    std::string value;
    std::string unit;
};

struct ViewSearchResult {
    std::string name;
    std::string open;  // "{model}/{key}"
};

struct PlannerView {
    std::optional<uint64_t> current_figure;
    std::optional<uint64_t> enlarged_figure;
    std::string view;
    std::string capability_name;
    std::vector<ViewField> fields;
    std::string answer_state;
    std::vector<ViewValue> answer_values;
    std::string answer_message;
    std::vector<std::string> figure_titles;
    std::string search_text;
    std::vector<ViewSearchResult> search_results;
    std::vector<std::string> other_readings;
    std::vector<std::string> closest;
    std::vector<std::string> regions;
    std::string app_version;
    std::vector<std::string> path_names;
    std::optional<std::string> model_id;
    std::optional<std::string> open_capability;
    std::optional<std::string> explanation_text;
    std::optional<std::string> last_set_symbol;
    bool find_offered = false;
    bool answer_pending = false;
    bool figures_one_at_a_time = false;
    bool dark = true;
    bool about_open = false;
    bool banner_shown = false;
    bool regions_stale = false;
    bool tabs_shown = false;
};

PlannerView read_planner_view(const tal::json::Value& state);
void apply_to_view(PlannerView& view, const Action& action);

// Opens a capability in the view as the window would: the page, its name and its form at the
// worked example (for this application's model), with the answer and its figures cleared.
void apply_open_to_view(PlannerView& view, std::string_view model_id, std::string_view key);

}  // namespace talvio::intent
