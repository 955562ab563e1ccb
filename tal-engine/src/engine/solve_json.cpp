/*
 * Carries questions and answers between JSON and the solver. A request is first measured and
 * tested for parts that would be lost in reading, then split into key, inputs and target, solved,
 * and its outcome written back as JSON text. Refusals found on the way become ordinary outcomes,
 * so a bad request is answered in the same form as a good one. A solved answer is also kept in a
 * cache of one entry for the current thread, together with the work it took. The check functions
 * read a request by the same steps but return just the refusal, or nothing.
 */
#include "tal/engine/solve_json.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "tal/engine.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/pyfmt.hpp"
#include "tal/text.hpp"
#include "tal/py/value.hpp"

namespace tal {

namespace {

constexpr std::string_view not_json = "not a JSON request: {}";
// This text and the ones ending in "bytes" have no final period, nor has named_refusal; the
// functions that turn them into outcomes add it. The others that name a pair, a repeat or a number
// bring their own.
constexpr std::string_view past_limit = "inputs: at most {} {}, got {}";
constexpr std::string_view not_a_pair = "inputs: each pair is [name, value], a name and one value; got {}.";
constexpr std::string_view member_twice = "'{}' is given twice in the request: give it once.";
constexpr std::string_view input_twice = "inputs: {} is given twice: give each input once.";
constexpr std::string_view number_refused = "{}: {}.";
constexpr std::string_view named_refusal = "{}: {}";
constexpr std::string_view named_text_left_out = "{}: its text is longer than {} bytes";
constexpr std::string_view input_name_left_out = "inputs: an input's name is longer than {} bytes";
constexpr std::string_view text_left_out = "a text of the request is longer than {} bytes";

// An absent member and one written as null come out the same, as does any member of a request that
// is not an object.
json::Value member_or_null(const json::Value& request, std::string_view key) {
    const json::Value* found = request.is_object() ? request.find(key) : nullptr;
    return found ? *found : json::Value();
}

json::Value optional_text(const std::optional<std::string>& text) {
    return text ? json::Value::string(*text) : json::Value();
}

}  // namespace

// Being thread_local, the cache needs no lock, and a thread sees just the answer it computed
// itself. The reference should not be handed to another thread.
AnswerCache& answer_cache() {
    thread_local AnswerCache cache;
    return cache;
}

// The key is the JSON text of a three-item array: capability key, inputs, target. Other members of
// the request do not count, and a missing target is written as null, so a request without one and
// a request with a null one share a key.
std::string figure_cache_key(const json::Value& request) {
    return json::write(json::Value::array(
        {member_or_null(request, "key"), member_or_null(request, "inputs"), member_or_null(request, "target")}));
}

// Reads both forms of inputs, an object of names and values or an array of pairs, and keeps their
// order and repeats. It refuses nothing: an element that is no proper pair becomes an input with
// an empty name or a null value. read_request therefore calls dropped_part first, which turns such
// elements away.
InputList request_inputs(const json::Value* inputs) {
    InputList list;
    if (inputs == nullptr) return list;
    if (inputs->is_object()) {
        list.reserve(inputs->members().size());
        for (const auto& [name, value] : inputs->members()) list.emplace_back(name, json_to_input(value));
    } else if (inputs->is_array()) {
        list.reserve(inputs->items().size());
        for (const json::Value& element : inputs->items()) {
            std::string name;
            json::Value value;
            if (element.is_array()) {
                const auto& items = element.items();
                if (!items.empty() && items[0].is_string()) name = items[0].text();
                if (items.size() >= 2) value = items[1];
            }
            list.emplace_back(std::move(name), json_to_input(value));
        }
    }
    return list;
}

// Nothing when the count is within the limit, the limit itself included. The message says "pairs"
// for an array and "inputs" for an object, and leaves the final period to the caller.
std::optional<std::string> inputs_past_limit(const json::Value* inputs, size_t limit) {
    if (inputs == nullptr) return std::nullopt;
    const size_t count = inputs->is_array() ? inputs->item_count() : inputs->members().size();
    if (count <= limit) return std::nullopt;
    return fmt::format(past_limit, pyfmt::group_thousands(std::to_string(limit)),
                       inputs->is_array() ? "pairs" : "inputs", pyfmt::group_thousands(std::to_string(count)));
}

namespace {

// The characters of every text in a value, a list's items and a matrix's cells included; a value whose
// texts hold no more bytes than `most` is not counted further.
uint64_t characters_of_texts(const json::Value& value, uint64_t most) {
    std::vector<const json::Value*> texts;
    // A list of values still to visit takes the place of recursion, so the depth of the nesting
    // does not use up the call stack. The names of members are not counted, just the texts in
    // their values.
    std::vector<const json::Value*> pending{&value};
    uint64_t bytes = 0;
    while (!pending.empty()) {
        const json::Value* next = pending.back();
        pending.pop_back();
        // A text its reader left out counts its characters past those it holds.
        if (next->is_string()) bytes += next->text().size() + next->characters_left_out(), texts.push_back(next);
        for (const json::Value& item : next->items()) pending.push_back(&item);
        for (const json::Member& member : next->members()) pending.push_back(&member.second);
    }
    // In UTF-8 a text never has more characters than bytes, so a byte count within the limit
    // settles the matter without decoding. With a limit of 100, 90 bytes return at once, while 150
    // bytes of two-byte letters are counted properly and give 75.
    if (bytes <= most) return bytes;
    uint64_t characters = 0;
    for (const json::Value* text : texts) characters += text::char_count(text->text()) + text->characters_left_out();
    return characters;
}

// Stops at the first text or member name, at any depth, that was not kept whole.
bool holds_text_left_out(const json::Value& value) {
    std::vector<const json::Value*> pending{&value};
    while (!pending.empty()) {
        const json::Value* next = pending.back();
        pending.pop_back();
        if (next->characters_left_out() > 0 || next->keys_left_out() > 0) return true;
        for (const json::Value& item : next->items()) pending.push_back(&item);
        for (const json::Member& member : next->members()) pending.push_back(&member.second);
    }
    return false;
}

}  // namespace

// Gives a refusal naming the first input whose texts are too long for the capability. Without a
// text key, without inputs or with a key that is no procedure there is no limit to measure
// against, so nothing is returned and later steps judge the request.
std::optional<std::string> request_text_past_limit(const Model& model, const json::Value& request) {
    const json::Value* key = request.is_object() ? request.find("key") : nullptr;
    const json::Value* inputs = request.is_object() ? request.find("inputs") : nullptr;
    if (key == nullptr || !key->is_string() || inputs == nullptr) return std::nullopt;
    const auto procedure = std::find_if(model.procedures.begin(), model.procedures.end(),
                                        [&](const Procedure& p) { return p.key == key->text(); });
    if (procedure == model.procedures.end()) return std::nullopt;
    const uint64_t most = longest_capability_text(*procedure);
    auto past = [&](const std::string& name, const json::Value& value) -> std::optional<std::string> {
        // An input name the procedure does not know is still measured, with null in the input's
        // place, so a long text cannot get by under a wrong name.
        const auto input = std::find_if(procedure->inputs.begin(), procedure->inputs.end(),
                                        [&](const ProcedureInput& i) { return i.symbol == name; });
        std::optional<std::string> reason = characters_past(most, characters_of_texts(value, most),
                                                            input == procedure->inputs.end() ? nullptr : &*input);
        if (!reason) return std::nullopt;
        return fmt::format(named_refusal, clip_for_message(name), *reason);
    };
    if (inputs->is_object())
        for (const auto& [name, value] : inputs->members())
            if (auto refused = past(name, value)) return refused;
    // Elements that are not pairs are passed over here, since there is no name to report;
    // dropped_part refuses them afterwards.
    if (inputs->is_array())
        for (const json::Value& pair : inputs->items())
            if (pair.is_array() && pair.items().size() >= 2 && pair.items()[0].is_string())
                if (auto refused = past(pair.items()[0].text(), pair.items()[1])) return refused;
    return std::nullopt;
}

json::ReadLimits request_line_read_limits(const Model& model) {
    // The limit must suit whichever capability the line turns out to ask for, which is not known
    // before reading, so the longest of them all counts, and never less than longest_word_text.
    uint64_t most = longest_word_text;
    for (const Procedure& procedure : model.procedures) most = std::max(most, longest_capability_text(procedure));
    json::ReadLimits limits = request_read_limits;
    // Capabilities count characters but the reader counts bytes, and a UTF-8 character takes up to
    // four. So 1000 characters become 4000 bytes, and a text within the limit is read whole
    // whatever its letters. Past a quarter of SIZE_MAX the product would wrap round to a small
    // limit, so the largest size is used.
    limits.max_text = most > SIZE_MAX / 4 ? SIZE_MAX : static_cast<size_t>(most) * 4;
    return limits;
}

// Looks for the place of the text that was left out, from the most exact to the least: an input by
// name, then a member of the request, then the request as a whole. The final period is the
// caller's to add.
std::string text_left_out_refusal(const json::Value& request, size_t max_text) {
    const std::string limit = pyfmt::group_thousands(std::to_string(max_text));
    auto named = [&](std::string_view name) { return fmt::format(named_text_left_out, clip_for_message(name), limit); };
    if (request.is_object()) {
        for (const auto& [name, value] : request.members()) {
            // When an input's own name was not kept whole there is no name to report, so the
            // message speaks of an input's name in general. This must come before the values are
            // searched.
            if (name == "inputs" && value.is_object() && value.keys_left_out() > 0)
                return fmt::format(input_name_left_out, limit);
            if (name == "inputs" && value.is_object())
                for (const auto& [input, input_value] : value.members())
                    if (holds_text_left_out(input_value)) return named(input);
            if (name == "inputs" && value.is_array())
                for (const json::Value& pair : value.items())
                    if (pair.is_array() && pair.items().size() == 2 && pair.items()[0].is_string()) {
                        // The name is tested before the value, because the message for the value
                        // repeats the name, and that must be a whole one.
                        if (pair.items()[0].characters_left_out() > 0) return fmt::format(input_name_left_out, limit);
                        if (holds_text_left_out(pair.items()[1])) return named(pair.items()[0].text());
                    }
            // Reached for members other than inputs, and for inputs in which the searches above
            // found nothing; the message then names the member itself, such as target.
            if (holds_text_left_out(value)) return named(name);
        }
    }
    return fmt::format(text_left_out, limit);
}

// The members outcome, message, value and unit are always written, with null where there is no
// value or unit; the rest appear when they have something to say. The order of the add calls is
// the order in which the members are built.
json::Value outcome_to_json(const SolveOutcome& outcome) {
    json::Value out = json::Value::object();
    out.add("outcome", json::Value::string(std::string(outcome_code_text(outcome.outcome))));
    out.add("message", json::Value::string(outcome.message));
    // A non-finite value is written as null: it is never a JSON number.
    out.add("value", outcome.value ? json::Value::number(*outcome.value) : json::Value());
    out.add("unit", optional_text(outcome.unit));
    if (outcome.solved_for) out.add("solved_for", json::Value::string(*outcome.solved_for));
    if (!outcome.si.empty()) {
        // Written as an array of pairs and not as an object, which keeps the order in which the
        // inputs were given.
        json::Value si = json::Value::array();
        for (const auto& [name, x] : outcome.si)
            si.push_back(json::Value::array({json::Value::string(name), json::Value::number(x)}));
        out.add("si", std::move(si));
    }
    if (!outcome.values.empty()) {
        json::Value values = json::Value::array();
        for (const ValueRow& row : outcome.values)
            values.push_back(
                json::Value::array({json::Value::string(row.name), row.value, json::Value::string(row.unit)}));
        out.add("values", std::move(values));
    }
    if (outcome.target) out.add("target", json::Value::string(*outcome.target));
    if (!outcome.phrase.empty()) out.add("phrase", json::Value::string(outcome.phrase));
    if (!outcome.assumptions.empty()) {
        json::Value assumptions = json::Value::array();
        for (const std::string& a : outcome.assumptions) assumptions.push_back(json::Value::string(a));
        out.add("assumptions", std::move(assumptions));
    }
    if (!outcome.name.empty()) out.add("name", json::Value::string(outcome.name));
    if (!outcome.equation.empty()) out.add("equation", json::Value::string(outcome.equation));
    return out;
}

namespace {

// What a request asks: the capability's key, its inputs and the target; or why it is refused unread.
struct RequestParts {
    std::string key;
    InputList inputs;
    std::optional<std::string> target;
    std::optional<SolveOutcome> refused;
};

// The first name given twice among `names`, or nothing.
template <class Names>
std::optional<std::string> name_twice(const Names& names) {
    // Compares a name with all those before it, which is quick for short lists but grows with the
    // square of their length. In a, b, b, a it returns b, the name whose repeat comes first. The
    // views must outlive the call; the result is a copy.
    std::vector<std::string_view> seen;
    for (std::string_view name : names) {
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) return std::string(name);
        seen.push_back(name);
    }
    return std::nullopt;
}

// A JSON number inside a value that no double holds as written: past the largest, or not zero but
// nearer zero than the smallest. Read as infinity, "no number" or 0 it would be another number.
std::optional<ValueRefusal> number_not_held(const json::Value& value) {
    // A double ends near 1.8e308, so 1e400 would be read as infinity, and 1e-400 would be read as
    // 0. Lists and objects are searched to their depths and the first such number is returned.
    if (value.is_number()) return number_out_of_range(value.text());
    if (value.is_array())
        for (const json::Value& item : value.items())
            if (auto refused = number_not_held(item)) return refused;
    if (value.is_object())
        for (const auto& [key, member] : value.members())
            if (auto refused = number_not_held(member)) return refused;
    return std::nullopt;
}

// Why the request is not read whole, naming what it would drop: a member or an input given twice, a
// pair that is not [name, value], a number no double holds.
std::optional<std::string> dropped_part(const json::Value& request, const json::Value* inputs) {
    if (request.is_object()) {
        // Reading by name finds one member, so a second "key" or "target" would be lost silently;
        // any repeated member is refused, whether or not it is used later.
        std::vector<std::string_view> keys;
        for (const auto& [key, member] : request.members()) keys.push_back(key);
        if (auto twice = name_twice(keys)) return fmt::format(member_twice, clip_for_message(*twice));
    }
    if (inputs == nullptr) return std::nullopt;
    std::vector<std::string_view> names;
    // Names and values point into the request and are not copied, so the tests cost little memory
    // even for large inputs.
    std::vector<std::pair<std::string_view, const json::Value*>> values;
    if (inputs->is_object()) {
        for (const auto& [name, value] : inputs->members()) values.emplace_back(name, &value);
    } else if (inputs->is_array()) {
        for (const json::Value& element : inputs->items()) {
            // Exactly two items are asked for, which is stricter than request_inputs: ["m", 2, 3]
            // would lose its 3 there, so it is refused here.
            const bool pair = element.is_array() && element.items().size() == 2 && element.items()[0].is_string();
            if (!pair) return fmt::format(not_a_pair, clip_for_message(json::write(element)));
            values.emplace_back(element.items()[0].text(), &element.items()[1]);
        }
    }
    for (const auto& [name, value] : values) names.push_back(name);
    // Repeats are looked for before numbers, so a name given twice is reported even if one of its
    // values is also out of range.
    if (auto twice = name_twice(names)) return fmt::format(input_twice, clip_for_message(*twice));
    for (const auto& [name, value] : values)
        if (auto refused = number_not_held(*value)) return fmt::format(number_refused, name, refused->reason);
    return std::nullopt;
}

RequestParts read_request(const json::Value& request) {
    RequestParts read;
    const json::Value* inputs_member = request.is_object() ? request.find("inputs") : nullptr;
    // The count is tested first because dropped_part compares the names with one another, and the
    // limit keeps that work bounded.
    if (auto past = inputs_past_limit(inputs_member, request_read_limits.max_items)) {
        read.refused = blank_outcome(OutcomeCode::InvalidInput, *past + ".");
        return read;
    }
    if (auto dropped = dropped_part(request, inputs_member)) {
        read.refused = blank_outcome(OutcomeCode::InvalidInput, std::move(*dropped));
        return read;
    }
    read.inputs = request_inputs(inputs_member);
    const json::Value* key_member = request.is_object() ? request.find("key") : nullptr;
    // A key that is missing or no text leaves read.key empty, and solve looks that up like any
    // other key. A target that is no text counts as none given.
    if (key_member && key_member->is_string()) read.key = key_member->text();
    const json::Value* target_member = request.is_object() ? request.find("target") : nullptr;
    if (target_member && target_member->is_string()) read.target = target_member->text();
    return read;
}

// A text too long for the capability is refused before the request's inputs are copied out of it, and
// so is a request with a text its reader left out, wherever that text stands: no part of such a text
// is ever read as the text.
RequestParts read_text_measured(const Model& model, const json::Value& request, LeftOut left_out) {
    // Measuring comes first, as its message can name the input and the capability's own limit; the
    // general refusal for a text left out is the second choice.
    if (std::optional<std::string> past = request_text_past_limit(model, request)) {
        RequestParts read;
        read.refused = blank_outcome(OutcomeCode::InvalidInput, *past + ".");
        return read;
    }
    if (left_out.texts) {
        RequestParts read;
        read.refused = blank_outcome(
            OutcomeCode::InvalidInput, text_left_out_refusal(request, request_line_read_limits(model).max_text) + ".");
        return read;
    }
    return read_request(request);
}

SolveOutcome not_json_outcome(const json::ParseError& error) {
    return blank_outcome(OutcomeCode::UnrecognizedFormat, fmt::format(not_json, error.message));
}

}  // namespace

std::string solve_json(const Model& model, std::string_view request_text) {
    auto parsed = json::parse(request_text, request_read_limits);
    if (!parsed.ok()) {
        SolveOutcome refused = not_json_outcome(parsed.error);
        // A request that could not be parsed gets a short reply with just the outcome and the
        // message, not the full form with null members.
        json::Value out = json::Value::object();
        out.add("outcome", json::Value::string(std::string(outcome_code_text(refused.outcome))));
        out.add("message", json::Value::string(refused.message));
        return json::write(out);
    }
    return solve_json(model, *parsed.value, LeftOut{.items = parsed.items_left_out, .texts = parsed.texts_left_out});
}

std::string solve_json(const Model& model, const json::Value& request, LeftOut left_out) {
    RequestParts read = read_text_measured(model, request, left_out);

    // The counter runs on from whatever was done before, so the work of this question is the
    // difference of two readings: 1200 before and 1750 after make 550 steps. The reading of the
    // request is not included.
    uint64_t steps_before = py::work_limit().counter;
    SolveOutcome outcome = read.refused ? std::move(*read.refused) : solve(model, read.key, read.inputs, read.target);
    uint64_t steps = py::work_limit().counter - steps_before;

    // The text must be written before the outcome is moved into the cache below, or it would be
    // made from an emptied outcome.
    std::string text = json::write(outcome_to_json(outcome));
    // The entry is either replaced or cleared, so an outcome that is not SOLVED never leaves the
    // answer to an earlier question in its place.
    AnswerCache& cache = answer_cache();
    // The key of a request not read whole would not tell it from another.
    if (outcome.outcome == OutcomeCode::Solved && !left_out.items)
        cache.entry = CachedAnswer{figure_cache_key(request), std::move(outcome), steps};
    else cache.entry.reset();
    return text;
}

// Nothing means the request is not refused. Text that is no JSON gives the same outcome code and
// message that solve_json would write.
std::optional<SolveOutcome> check_json(const Model& model, std::string_view request_text) {
    auto parsed = json::parse(request_text, request_read_limits);
    if (!parsed.ok()) return not_json_outcome(parsed.error);
    return check_request(model, *parsed.value);
}

// Goes through the same measuring and reading as solve_json, then leaves the rest to check_inputs.
// The answer cache is not touched, so a check between two questions does not drop the kept answer.
std::optional<SolveOutcome> check_request(const Model& model, const json::Value& request) {
    RequestParts read = read_text_measured(model, request, LeftOut{});
    if (read.refused) return read.refused;
    return check_inputs(model, read.key, read.inputs, read.target);
}

}  // namespace tal
