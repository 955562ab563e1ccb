/*
 * Turns a filled-in form into a JSON request, has the engine solve it and shapes the JSON that
 * comes back into an Answer. compute_capability() runs the whole path: build_solve_request(),
 * tal::solve_json(), then read_outcome(), which stops early unless the outcome is SOLVED. For a
 * solved one, raw_rows() collects the values, which are first copied into display rows and then
 * moved into the explanation's context. Wherever the form's inputs are gathered, the requested
 * target and blank values are left out, so request, explanation and log line cover the same
 * inputs.
 */
#include "compute.hpp"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "base/identity.hpp"
#include "base/log.hpp"
#include "tal/ask/question_outcome.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/explain.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

using tal::json::Value;

// A missing member and one that is not a string both read as empty text, so callers need only test
// for empty.
std::string text_member(const Value& v, std::string_view key) {
    const Value* m = v.find(key);
    return m && m->is_string() ? m->text() : std::string();
}

// One answer value still held as JSON, since the display text, the exact text and the explanation
// are each made from it in their own way.
struct RawRow {
    std::string name;
    Value value;
    std::string unit;
};

// The values are moved out of the outcome, which is read no further.
std::vector<RawRow> raw_rows(Value& outcome, const ComputeRequest& request) {
    std::vector<RawRow> rows;
    Value* values = nullptr;
    if (auto at = tal::json::map_index_of(outcome, "values")) values = &outcome.members()[*at].second;
    // A list of values takes precedence, each element being [name, value, unit]. An element with
    // parts missing still gives a row, with those fields left empty or null. An empty list falls
    // through to the single "value" below.
    if (values && values->is_array() && !values->items().empty()) {
        for (Value& el : values->items()) {
            RawRow row;
            auto& items = el.items();  // empty for a non-array element
            if (!items.empty() && items[0].is_string()) row.name = items[0].text();
            if (items.size() > 1) row.value = std::move(items[1]);
            if (items.size() > 2 && items[2].is_string()) row.unit = items[2].text();
            rows.push_back(std::move(row));
        }
        return rows;
    }
    const Value* value = outcome.find("value");
    // With neither a list nor a single value that is not null, the result is no rows at all, even
    // for a solved outcome.
    if (value && !value->is_null()) {
        RawRow row;
        // The outcome's own target names the row if it gives one, then the target asked for, then
        // the plain word "value".
        if (const Value* t = outcome.find("target"); t && t->is_string()) row.name = t->text();
        else if (request.target) row.name = *request.target;
        else row.name = "value";
        row.value = *value;
        row.unit = text_member(outcome, "unit");
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string display_text(const Value& v) {
    if (v.is_null()) return "none";
    if (v.is_bool()) return v.as_bool() ? "true" : "false";
    // The engine's rendering is preferred; a value it gives no text for is shown as its JSON.
    if (auto rendered = tal::render_value(v)) return *rendered;
    return tal::json::write(v);
}

std::string exact_text(const Value& v) {
    // Numbers and strings give their own text, bypassing tal::render_value, and a string comes
    // without the quotes that JSON would add.
    if (v.is_number() || v.is_string()) return v.text();
    return tal::json::write(v);
}

std::string row_label(const RawRow& row, const ComputeRequest& request, const CapData* cap) {
    // The form is searched first, so when the target is itself one of the form's inputs, its row
    // carries the label the user saw there. The capability's outputs come next, and a name found
    // in neither has an empty label.
    for (const auto& in : request.inputs)
        if (in.symbol == row.name) return in.label;
    if (cap)
        for (const auto& out : cap->outputs)
            if (out.symbol == row.name) return out.meaning;
    return {};
}

// The context takes the typed inputs and the rows' values, which are not needed afterwards.
std::optional<std::string> filled_explanation(const Explain& explain, Value typed_inputs, std::vector<RawRow> rows) {
    // Each row becomes name -> {"value", "unit"}, the same shape explained_inputs() gives the
    // inputs, so a text can refer to both alike.
    Value outputs = Value::object();
    for (auto& row : rows) {
        Value entry = Value::object();
        entry.add("value", std::move(row.value));
        entry.add("unit", Value::string(std::move(row.unit)));
        outputs.add(std::move(row.name), std::move(entry));
    }
    Value context = Value::object();
    context.add("inputs", std::move(typed_inputs));
    context.add("outputs", std::move(outputs));
    // The standard text is tried first. The short one is used only when the standard one is
    // absent, empty or cannot be filled; if both fail there is no explanation.
    for (const auto* text : {&explain.standard, &explain.short_text}) {
        if (!*text || (*text)->empty()) continue;
        if (auto filled = tal::fill_explanation(**text, context)) return filled;
    }
    return std::nullopt;
}

// What the explanation shows for one input: the value the engine's reader reads from the form's
// text, handed on as the solve takes it ("90 %" is 0.9, a whole number for an integer input is that
// integer, a list its numbers), and a boolean as the solve reads its word. A text the reader leaves
// as written (a number of a quantity with its unit) is shown as typed.
Value explained_value(const tal::Model& model, const tal::ProcedureInput* input, std::string_view value) {
    // No declaration was found for this symbol, so there is no type to read the text by and it is
    // shown as typed.
    if (input == nullptr) return Value::string(std::string(value));
    const tal::ValueRead read = tal::read_value_text(model, *input, value);
    const auto* read_value = std::get_if<tal::InputValue>(&read);
    if (read_value == nullptr) return Value::string(std::string(value));
    const tal::InputValue handed = tal::value_handed_on(*input, *read_value);
    if (input->type == "boolean") {
        // Coercion decides which words count as true or false; a word it does not turn into a
        // boolean is shown as typed.
        const tal::Coerced typed = tal::coerce_input(*input, handed);
        const auto* word = std::get_if<tal::TypedInput>(&typed);
        if (word != nullptr && word->kind() == tal::TypedInput::Kind::Bool)
            return Value::boolean(std::get<bool>(word->value));
        return Value::string(std::string(value));
    }
    switch (handed.kind()) {
    case tal::InputValue::Kind::Float: return Value::number(std::get<double>(handed.value));
    case tal::InputValue::Kind::Int: return Value::number(std::get<int64_t>(handed.value));
    case tal::InputValue::Kind::Json: return std::get<Value>(handed.value);
    // Text leaves the switch and ends at the last return, which uses the typed text rather than
    // the handed-on one.
    case tal::InputValue::Kind::Text: break;
    }
    return Value::string(std::string(value));
}

// The inputs the explanation sees, symbol -> {"value", "unit"}, each as the engine reads it.
Value explained_inputs(const tal::Model& model, const ComputeRequest& request) {
    const tal::Procedure* procedure = nullptr;
    for (const tal::Procedure& p : model.procedures)
        if (p.key == request.key) procedure = &p;
    Value typed = Value::object();
    for (const auto& in : request.inputs) {
        // The target is the unknown being solved for, so whatever its field still holds is not an
        // input.
        if (request.target && in.symbol == *request.target) continue;
        std::string_view value = tal::text::trim(in.value_text);
        if (value.empty()) continue;
        const tal::ProcedureInput* input = nullptr;
        if (procedure)
            for (const tal::ProcedureInput& declared : procedure->inputs)
                if (declared.symbol == in.symbol) input = &declared;
        Value entry = Value::object();
        entry.add("value", explained_value(model, input, value));
        // The unit stays apart from the value here, while build_solve_request() joins the two into
        // one text.
        entry.add("unit",
                  Value::string(has_unit(in.unit) ? std::string(tal::text::trim(in.unit_text)) : std::string()));
        typed.add(in.symbol, std::move(entry));
    }
    return typed;
}

// The form's values as the solve request sends them, each as the text written.
tal::InputList written_texts(const ComputeRequest& request) {
    tal::InputList texts;
    for (const auto& in : request.inputs) {
        if (request.target && in.symbol == *request.target) continue;
        std::string_view value = tal::text::trim(in.value_text);
        if (!value.empty()) texts.emplace_back(in.symbol, tal::InputValue::text(std::string(value)));
    }
    return texts;
}

}  // namespace

// Each input is sent as one string, value and unit joined by a space: " 5 " with the unit text
// "kN" goes out as "5 kN", and without a unit as "5". The engine thus reads the text the user
// wrote, not a number converted here.
SolveRequest build_solve_request(const ComputeRequest& request) {
    Value sent = Value::object();
    for (const auto& in : request.inputs) {
        if (request.target && in.symbol == *request.target) continue;
        std::string_view value = tal::text::trim(in.value_text);
        if (value.empty()) continue;
        std::string unit = has_unit(in.unit) ? std::string(tal::text::trim(in.unit_text)) : std::string();
        std::string text(value);
        if (!unit.empty()) text += " " + unit;
        sent.add(in.symbol, Value::string(std::move(text)));
    }
    Value req = Value::object();
    req.add("key", Value::string(request.key));
    req.add("inputs", std::move(sent));
    // The member is present even without a target, as null.
    req.add("target", request.target ? Value::string(*request.target) : Value::null());
    return SolveRequest{tal::json::write(req)};
}

Answer read_outcome(const ModelRegistration& registration, const ComputeRequest& request, SolveRequest sent,
                    std::string_view outcome_text, double elapsed_ms) {
    auto parsed = tal::json::parse(outcome_text);
    // Text that does not parse becomes null, which has no outcome code, so it ends as
    // INTERNAL_ERROR below.
    Value outcome = parsed.ok() ? std::move(*parsed.value) : Value::null();
    Answer answer;
    const Value* code = outcome.find("outcome");
    answer.outcome = code && code->is_string() ? code->text() : "INTERNAL_ERROR";
    answer.solved = answer.outcome == "SOLVED";
    answer.message = text_member(outcome, "message");
    answer.elapsed_ms = elapsed_ms;
    answer.request_text = std::move(sent.text);
    // An unsolved answer carries just its code, message, time and request text; the rows, formula
    // line, assumptions and explanation stay empty.
    if (!answer.solved) return answer;

    // Capability data and explanations are looked up only for the model named model_id. Another
    // model's rows still get labels from the form, as row_label() accepts a null cap.
    const bool described = registration.name == model_id;
    const CapData* cap = described ? find_cap_data(registration.name, request.key) : nullptr;
    std::vector<RawRow> rows = raw_rows(outcome, request);
    for (const auto& row : rows) {
        AnswerRow shown;
        shown.name = row.name;
        shown.label = row_label(row, request, cap);
        shown.display = display_text(row.value);
        shown.exact = exact_text(row.value);
        // The unit "1" is hidden in the shown row only; `rows` keeps it for the explanation.
        shown.unit = row.unit == "1" ? std::string() : row.unit;
        answer.rows.push_back(std::move(shown));
    }
    std::string name = text_member(outcome, "name");
    std::string equation = text_member(outcome, "equation");
    // A name "Bending" with the equation "M = F*a" gives "Bending: M = F*a"; an empty equation, or
    // one equal to the name, gives the name alone.
    answer.formula_line = equation.empty() || equation == name ? name : name + ": " + equation;
    if (const Value* assumptions = outcome.find("assumptions"); assumptions && assumptions->is_array())
        for (const Value& a : assumptions->items())
            if (a.is_string()) answer.assumptions.push_back(a.text());
    if (described)
        if (const Explain* explain = load_model_description(0).find_explain(request.key))
            answer.explanation = filled_explanation(*explain, explained_inputs(registration.entry(), request),
                                                    std::move(rows));
    return answer;
}

// Value and unit are joined as in the request, so the line shows what the engine was given; if
// nothing was sent it says "no inputs".
std::string internal_error_log_line(const ComputeRequest& request) {
    std::string inputs;
    for (const auto& in : request.inputs) {
        if (request.target && in.symbol == *request.target) continue;
        std::string_view value = tal::text::trim(in.value_text);
        if (value.empty()) continue;
        std::string text(value);
        if (has_unit(in.unit)) {
            std::string_view unit = tal::text::trim(in.unit_text);
            if (!unit.empty()) text += " " + std::string(unit);
        }
        if (!inputs.empty()) inputs += ", ";
        inputs += tal::clip_for_message(in.symbol) + "=" + tal::quote_for_message(text);
    }
    return fmt::format("computation ended as INTERNAL_ERROR: {} with {}", tal::quote_for_message(request.key),
                       inputs.empty() ? std::string("no inputs") : inputs);
}

Answer compute_capability(const ModelRegistration& registration, const ComputeRequest& request) {
    const tal::Model& model = registration.entry();
    SolveRequest sent = build_solve_request(request);
    // The clock covers the engine call alone, not building the request or shaping the answer.
    auto start = std::chrono::steady_clock::now();
    std::string outcome = tal::solve_json(model, sent.text);
    double elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Answer answer = read_outcome(registration, request, std::move(sent), outcome, elapsed_ms);
    // This catches both an outcome the engine itself reports as INTERNAL_ERROR and one
    // read_outcome() could not read.
    if (answer.outcome == "INTERNAL_ERROR") log_line(internal_error_log_line(request));
    // A refused text is quoted as the question's answer quotes it: one message, whichever door.
    if (answer.outcome == "INVALID_INPUT")
        answer.message = tal::ask::quoting_refused_text(model, request.key, written_texts(request), answer.message);
    return answer;
}

std::string_view outcome_headline(std::string_view code) {
    if (code == "SOLVED") return "Answer";
    if (code == "AMBIGUOUS") return "More than one reading";
    if (code == "NO_SOLUTION") return "No admissible answer";
    if (code == "OUT_OF_SCOPE") return "Outside this model";
    if (code == "MISSING_INPUT") return "A value is missing";
    if (code == "INVALID_INPUT") return "An input cannot be used";
    if (code == "UNRECOGNIZED_FORMAT") return "Not understood";
    // INTERNAL_ERROR and codes not listed above share this headline.
    return "Not computed";
}

// No request text or time is filled in, and `solved` keeps its default of false, so callers can
// treat this like another unsolved answer.
Answer aborted_answer() {
    Answer answer;
    answer.outcome = "INTERNAL_ERROR";
    answer.message = "This computation stopped unexpectedly. Try other inputs.";
    return answer;
}

}  // namespace talvio
