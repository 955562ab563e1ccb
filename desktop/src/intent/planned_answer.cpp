#include "intent/planned_answer.hpp"

#include "action/state_keys.hpp"
#include "base/log.hpp"
#include "compute.hpp"
#include "data/capability.hpp"
#include "data/description.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal/json.hpp"

namespace talvio::intent {

namespace {

constexpr std::string_view own_model = "computational_biology";

// The compute request of the capability's page with the form's fields; nothing when the key is not
// one of its capabilities.
std::optional<ComputeRequest> request_with_fields(std::string_view key, const std::vector<ViewField>& fields) {
    auto data = load_capability(key);
    if (!data) return std::nullopt;
    for (const ViewField& field : fields) {
        for (FormInput& input : data->inputs) {
            if (input.symbol != field.symbol) continue;
            input.value_text = field.value;
            if (field.has_unit) input.unit_text = field.unit;
            break;
        }
    }
    return ComputeRequest{data->key, std::move(data->inputs), data->target};
}

// The capability's answer with the form's fields; nothing when the key is not one of its capabilities.
std::optional<Answer> answer_with_fields(std::string_view key, const std::vector<ViewField>& fields) {
    std::optional<ComputeRequest> request = request_with_fields(key, fields);
    if (!request) return std::nullopt;
    return compute_capability(model_registrations().front(), *request);
}

std::optional<PlannedAnswer> compute_with_fields(std::string_view key, const std::vector<ViewField>& fields) {
    std::optional<Answer> computed = answer_with_fields(key, fields);
    if (!computed) return std::nullopt;
    const ModelRegistration& registration = model_registrations().front();
    Answer& answer = *computed;
    PlannedAnswer planned;
    planned.solved = answer.solved;
    if (!answer.solved) {
        planned.message = answer.message;
        return planned;
    }
    for (const AnswerRow& row : answer.rows)
        planned.values.push_back(ViewValue{row.name, row.label, row.display, row.unit});
    const tal::Model& model = registration.entry();  // builds the model entry when it is not there yet
    auto parsed = tal::json::parse(tal::figures_for_request(model, answer.request_text));
    if (!parsed.ok() || !parsed.value->is_array()) return planned;
    for (const tal::json::Value& record : parsed.value->items()) {
        const tal::json::Value* title = record.is_object() ? record.find("title") : nullptr;
        if (title == nullptr || title->is_null()) planned.figure_titles.emplace_back();
        else if (title->is_string()) planned.figure_titles.push_back(title->text());
        else planned.figure_titles.push_back(tal::json::write(*title));
    }
    return planned;
}

}  // namespace

namespace {

// What a request is made of: the fields' symbols, values and units.
bool same_request_fields(const std::vector<ViewField>& a, const std::vector<ViewField>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].symbol != b[i].symbol || a[i].value != b[i].value || a[i].has_unit != b[i].has_unit ||
            (a[i].has_unit && a[i].unit != b[i].unit))
            return false;
    return true;
}

// The last judgements on this thread: a sentence that sets one value many times, beside a long
// sequence, has it judged once.
struct LastRefusal {
    std::string key;
    std::vector<ViewField> fields;
    std::optional<std::string> refusal;
};

std::optional<std::string> judged_refusal(std::string_view key, const std::vector<ViewField>& fields) {
    std::optional<ComputeRequest> request = request_with_fields(key, fields);
    if (!request) return std::nullopt;
    // The request the page would send, judged by the capability's checks: the refusal is the one its
    // answer would give, without waiting for the answer itself.
    const tal::Model& model = builtin_model();
    std::optional<tal::SolveOutcome> refused = tal::check_json(model, build_solve_request(*request).text);
    if (!refused) return std::nullopt;
    if (refused->outcome == tal::OutcomeCode::InternalError) log_line(internal_error_log_line(*request));
    return std::move(refused->message);
}

}  // namespace

std::optional<std::string> refusal_of_inputs(std::string_view key, const std::vector<ViewField>& fields) {
    // A value is judged beside the page as shown, and the page alone: a few judgements are kept.
    constexpr size_t kept = 4;
    thread_local std::vector<LastRefusal> last;
    for (const LastRefusal& judged : last)
        if (judged.key == key && same_request_fields(judged.fields, fields)) return judged.refusal;
    std::optional<std::string> refusal = judged_refusal(key, fields);
    if (last.size() == kept) last.erase(last.begin());
    last.push_back(LastRefusal{std::string(key), fields, refusal});
    return refusal;
}

std::optional<std::string> refusal_beyond_shown(const std::optional<std::string>& open_capability,
                                                const std::vector<ViewField>& shown,
                                                const std::vector<ViewField>& now) {
    if (!open_capability) return std::nullopt;
    const std::string_view open = *open_capability;
    const size_t slash = open.find('/');
    if (slash == std::string_view::npos || open.substr(0, slash) != own_model) return std::nullopt;
    const std::string_view key = open.substr(slash + 1);
    std::optional<std::string> refusal = refusal_of_inputs(key, now);
    if (!refusal || refusal == refusal_of_inputs(key, shown)) return std::nullopt;
    return refusal;
}

const AnswerSource& model_answers() {
    static const AnswerSource source = compute_with_fields;
    return source;
}

void load_planned_answer(PlannerView& view, const AnswerSource& answers) {
    if (!view.answer_pending) return;
    view.answer_pending = false;
    if (!view.open_capability) return;
    std::string_view open = *view.open_capability;
    size_t slash = open.find('/');
    if (slash == std::string_view::npos || open.substr(0, slash) != own_model) return;
    std::optional<PlannedAnswer> planned = answers(open.substr(slash + 1), view.fields);
    if (!planned) return;
    view.answer_message = std::move(planned->message);
    view.answer_values = std::move(planned->values);
    if (!planned->solved) {
        view.answer_state = std::string(state_keys::refused);
        return;
    }
    view.answer_state = std::string(state_keys::answered);
    view.figure_titles = std::move(planned->figure_titles);
}

}  // namespace talvio::intent
