/*
 * Turns the reading of a question into the JSON outcome shown for it. The inputs are first written
 * as JSON together with a request that repeats the solve; then an incomplete reading ends with a
 * message listing its problems, and only a complete one reaches the engine. A procedure's answer
 * is headed by the result the question asked for, and a refused input is quoted in the message,
 * before the engine's answer is attached. Smaller helpers build an empty outcome, list
 * alternatives and take the answer out again.
 */
#include "tal/ask/question_outcome.hpp"

#include <cmath>

#include <fmt/format.h>

#include "tal/engine.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/ask/written_value.hpp"

namespace tal::ask {

namespace {

namespace msg {
// The first {} takes the capability's name, the second the problems joined by "; ".
constexpr std::string_view incomplete =
    "This looks like {}, but the question could not be read completely ({}). Check the inputs and solve it from the form.";
constexpr std::string_view needs = "it needs: {}";
constexpr std::string_view unplaced = "{} stated value(s) could not be placed: {}";
// Stands in for the longer form when a reading counts unplaced values but holds none of their
// texts.
constexpr std::string_view unplaced_count = "{} stated value(s) could not be placed";
constexpr std::string_view solved = "{}.";
}  // namespace msg

std::string join(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += separator;
        out += texts[i];
    }
    return out;
}

// An absent text is written as null, so the member itself is still present.
json::Value text_or_null(const std::optional<std::string>& text) {
    return text ? json::Value::string(*text) : json::Value();
}

// A JSON number whose text does not read as a finite double (1e400) is written as null: the outcome
// never carries a number its readers cannot hold.
json::Value finite_numbers_only(const json::Value& value) {
    if (value.is_number()) return std::isfinite(value.as_double()) ? value : json::Value();
    if (!value.is_array() && !value.is_object()) return value;
    // Works on a copy, so the caller's value keeps its numbers; nested arrays and objects are
    // handled by the recursion.
    json::Value out = value;
    for (json::Value& item : out.items()) item = finite_numbers_only(item);
    for (auto& member : out.members()) member.second = finite_numbers_only(member.second);
    return out;
}

}  // namespace

// Shows the user the text that was refused. With k given as "abc", the message "kmer: k must be
// whole" becomes "kmer: k: 'abc' must be whole": the match of ": k " at 4 moves on to 6, the text
// before it is kept, and the rest resumes at 8, after the name and its blank.
std::string quoting_refused_text(const Model& model, std::string_view key, const InputList& inputs,
                                 std::string message) {
    // An apostrophe is taken as a sign that the message already quotes something, so nothing is
    // quoted twice.
    if (message.find('\'') != std::string::npos) return message;
    const Procedure* procedure = nullptr;
    for (const Procedure& p : model.procedures)
        if (p.key == key) procedure = &p;
    // A formula's key matches no procedure, so its messages pass through unchanged.
    if (procedure == nullptr) return message;
    for (const auto& [name, value] : inputs) {
        // Only a value held as text has written words to quote; numbers and JSON values are passed
        // over.
        if (value.kind() != InputValue::Kind::Text) continue;
        // The input's name opens the message, or its sentence after the capability's name and ": ".
        size_t at = message.starts_with(name + " ") ? 0 : message.find(": " + name + " ");
        if (at == std::string::npos) continue;
        // Steps over the ": " so that `at` points to the name itself, as it does when the name
        // opens the message.
        if (at > 0) at += 2;
        for (const ProcedureInput& input : procedure->inputs)
            if (input.symbol == name && takes_written_value(input))
                return fmt::format("{}{}: '{}' {}", message.substr(0, at), name, std::get<1>(value.value),
                                   message.substr(at + name.size() + 1));
    }
    return message;
}

namespace {

// A procedure computes all its outputs and heads its answer with its main one; the question's answer
// is headed by the result the question names ("the p value" of a chi-square test is its p-value,
// not its chi2), with every other result still in its rows.
void head_with_asked(const Procedure& procedure, const std::string& target, SolveOutcome& solved) {
    // Does nothing unless the solve succeeded and is headed by some other result. The target must
    // be both a declared output, which supplies the phrase, and a row of the answer, which
    // supplies value and unit; otherwise the procedure's own heading stays.
    if (solved.outcome != OutcomeCode::Solved || solved.solved_for == target) return;
    const ProcedureOutput* output = nullptr;
    for (const ProcedureOutput& o : procedure.outputs)
        if (o.symbol == target) output = &o;
    if (output == nullptr) return;
    for (const ValueRow& row : solved.values) {
        if (row.name != target) continue;
        // A result that is no finite number leaves the heading without a value, rather than
        // keeping the number of the previous main result under the new name.
        solved.value = row.value.is_number() && std::isfinite(row.value.as_double())
                           ? std::optional<double>(row.value.as_double())
                           : std::nullopt;
        solved.unit = row.unit;
        solved.solved_for = target;
        solved.target = target;
        solved.phrase = output->meaning;
        return;
    }
}

}  // namespace

// The numbers given to std::get must stay in step with Kind: 0 is JSON, 1 text, 2 an integer and 3
// a float. Only JSON values can hold nested numbers, so only they go through finite_numbers_only.
json::Value input_value_to_json(const InputValue& value) {
    switch (value.kind()) {
    case InputValue::Kind::Json: return finite_numbers_only(std::get<0>(value.value));
    case InputValue::Kind::Text: return json::Value::string(std::get<1>(value.value));
    case InputValue::Kind::Int: return json::Value::number(std::get<2>(value.value));
    case InputValue::Kind::Float: return json::Value::number(std::get<3>(value.value));
    }
    return json::Value();
}

// Replaces in place, so a member keeps its position and its name appears once; a new name goes to
// the end.
void set_member(json::Value& object, std::string_view key, json::Value value) {
    for (auto& member : object.members())
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    object.add(std::string(key), std::move(value));
}

// Every member is present from the start, with null or an empty object where nothing is known yet,
// and set_member can fill one in later without adding a second of the same name.
json::Value outcome_base(std::string_view code, std::string_view message) {
    json::Value out = json::Value::object();
    out.add("outcome", json::Value::string(std::string(code)));
    out.add("capability", json::Value());
    out.add("inputs", json::Value::object());
    out.add("target", json::Value());
    out.add("message", json::Value::string(std::string(message)));
    return out;
}

// Relations are searched first, so a key found in both lists is labelled a formula. An unknown key
// gives a default label, not an error.
CapabilityLabel capability_label(const Model& model, std::string_view key) {
    for (const Relation& relation : model.relations)
        if (relation.key == key) return {relation.name, "formula"};
    for (const Procedure& procedure : model.procedures)
        if (procedure.key == key) return {procedure.name, "procedure"};
    return {};
}

// Keeps the order of `keys`, with one item for each of them.
json::Value alternatives_json(const Model& model, const std::vector<std::string>& keys) {
    json::Value list = json::Value::array();
    for (const std::string& key : keys) {
        json::Value item = json::Value::object();
        item.add("capability", json::Value::string(key));
        item.add("name", json::Value::string(capability_label(model, key).name));
        list.push_back(std::move(item));
    }
    return list;
}

// Inputs exist in two forms here: the JSON copy goes into the outcome and its request, while the
// engine gets the typed values of the reading. An input name that occurs twice appears once in the
// JSON, with its later value.
json::Value solved_outcome(const Model& model, const CandidateReading& reading, std::string_view reading_label,
                           json::Value alternatives) {
    CapabilityLabel label = capability_label(model, reading.key);
    json::Value inputs = json::Value::object();
    for (const auto& [name, value] : reading.inputs) set_member(inputs, name, input_value_to_json(value));
    // Only a formula is solved for an asked quantity; a procedure computes all its outputs.
    std::optional<std::string> engine_target;
    // For a procedure this stays empty, so its request carries a null target while the outcome's
    // own target still names what was asked.
    if (label.kind == "formula" && reading.target) engine_target = reading.target;

    json::Value request = json::Value::object();
    request.add("key", json::Value::string(reading.key));
    // Copied here because the same object is moved into the outcome further down; the request must
    // be built before that move.
    request.add("inputs", inputs);
    request.add("target", text_or_null(engine_target));

    json::Value out = json::Value::object();
    out.add("capability", json::Value::string(reading.key));
    out.add("name", json::Value::string(label.name));
    out.add("kind", json::Value::string(label.kind));
    out.add("inputs", std::move(inputs));
    out.add("target", text_or_null(reading.target));
    out.add("request", std::move(request));
    out.add("reading", json::Value::string(std::string(reading_label)));
    if (alternatives.is_array() && !alternatives.items().empty()) out.add("alternatives", std::move(alternatives));

    // An incomplete reading never reaches the engine, so its outcome has no answer. The problems
    // are told in a fixed order: missing inputs, values without a place, then doubts, as in "it
    // needs: S; 1 stated value(s) could not be placed: '7'".
    if (!reading.complete()) {
        std::vector<std::string> problems;
        if (!reading.needs.empty()) problems.push_back(fmt::format(msg::needs, join(reading.needs, ", ")));
        if (reading.unread > 0) {
            std::vector<std::string> quoted;
            for (const std::string& text : reading.unread_texts) quoted.push_back("'" + text + "'");
            problems.push_back(quoted.empty() ? fmt::format(msg::unplaced_count, reading.unread)
                                              : fmt::format(msg::unplaced, reading.unread, join(quoted, ", ")));
        }
        problems.insert(problems.end(), reading.doubts.begin(), reading.doubts.end());
        json::Value needs = json::Value::array();
        for (const std::string& need : reading.needs) needs.push_back(json::Value::string(need));
        out.add("outcome", json::Value::string(std::string(outcome_code_text(OutcomeCode::NeedsInput))));
        out.add("needs", std::move(needs));
        out.add("message", json::Value::string(fmt::format(msg::incomplete, label.name, join(problems, "; "))));
        return out;
    }

    SolveOutcome solved = solve(model, reading.key, reading.inputs, engine_target);
    // Must come before the answer is written as JSON, or the old heading would be the one shown.
    if (label.kind != "formula" && reading.target)
        for (const Procedure& procedure : model.procedures)
            if (procedure.key == reading.key) head_with_asked(procedure, *reading.target, solved);
    out.add("outcome", json::Value::string(std::string(outcome_code_text(solved.outcome))));
    // A solved outcome says only the capability's name, as the result stands in the answer. A
    // refused input may have its text quoted, and other outcomes keep the engine's message.
    std::string message = solved.outcome == OutcomeCode::Solved ? fmt::format(msg::solved, label.name)
                          : solved.outcome == OutcomeCode::InvalidInput
                              ? quoting_refused_text(model, reading.key, reading.inputs, solved.message)
                              : solved.message;
    out.add("message", json::Value::string(std::move(message)));
    out.add("answer", outcome_to_json(solved));
    return out;
}

// Takes out only the answer and leaves the code, message and request as they are. It returns right
// after erasing, since the iterator is no longer valid then.
void remove_answer(json::Value& outcome) {
    if (!outcome.is_object()) return;
    auto& members = outcome.members();
    for (auto it = members.begin(); it != members.end(); ++it)
        if (it->first == "answer") {
            members.erase(it);
            return;
        }
}

}  // namespace tal::ask
