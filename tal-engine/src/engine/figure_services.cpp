/*
 * Supplies the numbers and texts a figure needs: it re-solves a procedure with altered inputs, and
 * reads values back from outcomes and from the inputs as they were given. Both the solves and the
 * input readers work from one FigureContext, but only the solves change it, since each passes
 * through run_limited_solve, which counts it against a shared limit. The readers return nullopt
 * when a name is absent, a value has the wrong shape or a number is not finite, so a caller tests
 * one condition before drawing. The last functions turn inputs into short text for a message.
 */
#include "tal/engine/figure_services.hpp"

#include <fmt/format.h>

#include <cmath>

#include "tal/engine.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

// Limits for describe_inputs: how many inputs it lists, and how many characters of each value it
// keeps, the closing "..." included.
constexpr size_t described_inputs = 8;
constexpr size_t described_value_length = 28;

// The run is counted before the solve starts, so a solve that ends in anything but Solved still
// uses up one of the runs. With run_limit 3 the fourth call returns nullopt without solving. A
// null model is refused without counting a run.
std::optional<SolveOutcome> run_limited_solve(FigureContext& context, std::string_view key, const InputList& inputs,
                                              const std::optional<std::string>& target) {
    if (context.runs >= context.run_limit || context.model == nullptr) return std::nullopt;
    ++context.runs;
    SolveOutcome outcome = solve(*context.model, key, inputs, target);
    if (outcome.outcome != OutcomeCode::Solved) return std::nullopt;
    return outcome;
}

// The number is parsed from its written text; one that parses to infinity or NaN counts as absent,
// so callers need no check of their own.
std::optional<double> finite_json_number(const json::Value& value) {
    if (!value.is_number()) return std::nullopt;
    auto x = parse_decimal_literal(value.text());
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

// The first row of that name wins. The pointer leads into the caller's vector and is valid only
// while that vector is alive and unchanged.
const ValueRow* find_row(const std::vector<ValueRow>& values, std::string_view name) {
    for (const ValueRow& row : values)
        if (row.name == name) return &row;
    return nullptr;
}

}  // namespace

// Works on a copy, so the context keeps its original inputs for the next variation. A change
// replaces the first input of the same name in its place, or is appended: inputs a=1, b=2 with
// changes b=5, c=7 solve as a=1, b=5, c=7. If a name comes twice among the changes, the later
// value stands. Key and target stay those of the context.
std::optional<SolveOutcome> solve_with_changed_inputs(FigureContext& context, const InputChanges& changes) {
    InputList inputs = clone_inputs(context.inputs);
    for (const auto& [name, value] : changes) {
        bool replaced = false;
        for (auto& input : inputs) {
            if (input.first != name) continue;
            input.second = clone_input_value(value);
            replaced = true;
            break;
        }
        if (!replaced) inputs.emplace_back(std::string(name), clone_input_value(value));
    }
    return run_limited_solve(context, context.key, inputs, context.target);
}

// A value that is not finite is refused before a run is counted.
std::optional<SolveOutcome> solve_with_value(FigureContext& context, std::string_view name, double x) {
    if (!std::isfinite(x)) return std::nullopt;
    return solve_with_changed_inputs(context, {{name, InputValue::number(x)}});
}

// Takes neither inputs nor target from the context, but draws on the same run limit.
std::optional<SolveOutcome> solve_other_capability(FigureContext& context, std::string_view key,
                                                   const InputList& inputs) {
    return run_limited_solve(context, key, clone_inputs(inputs), std::nullopt);
}

// An outcome carries either rows of values or one single value. Where there are rows they decide
// alone, and a name missing from them gives nullopt even if the single value is set. Without rows,
// the single value is handed out only under the name it was solved for or the target's name, so it
// cannot pass for another quantity.
std::optional<double> outcome_number(const SolveOutcome& outcome, std::string_view name) {
    if (!outcome.values.empty()) {
        const ValueRow* row = find_row(outcome.values, name);
        if (row == nullptr) return std::nullopt;
        return finite_json_number(row->value);
    }
    bool named = (outcome.solved_for && *outcome.solved_for == name) || (outcome.target && *outcome.target == name);
    if (named && outcome.value && std::isfinite(*outcome.value)) return outcome.value;
    return std::nullopt;
}

// The first entry of that name decides: if it is not finite the search ends there, and a later
// duplicate is not tried.
std::optional<double> si_value_of(const std::vector<std::pair<std::string, double>>& si, std::string_view name) {
    for (const auto& [entry, x] : si) {
        if (entry != name) continue;
        if (!std::isfinite(x)) return std::nullopt;
        return x;
    }
    return std::nullopt;
}

// All or nothing: one item that is not a finite number drops the whole list. Skipping it instead
// would shift the later items against any list they are paired with.
std::optional<std::vector<double>> outcome_number_list(const std::vector<ValueRow>& values, std::string_view name) {
    const ValueRow* row = find_row(values, name);
    if (row == nullptr || !row->value.is_array() || row->value.items().empty()) return std::nullopt;
    std::vector<double> numbers;
    numbers.reserve(row->value.items().size());
    for (const json::Value& item : row->value.items()) {
        auto x = finite_json_number(item);
        if (!x) return std::nullopt;
        numbers.push_back(*x);
    }
    return numbers;
}

// Numbers are cut to six significant digits, while arrays and objects come out as JSON. A null
// value gives nullopt, just as a missing row does.
std::optional<std::string> outcome_value_text(const std::vector<ValueRow>& values, std::string_view name) {
    const ValueRow* row = find_row(values, name);
    if (row == nullptr) return std::nullopt;
    const json::Value& v = row->value;
    switch (v.type()) {
    case json::Type::Null: return std::nullopt;
    case json::Type::Bool: return std::string(v.as_bool() ? "yes" : "no");
    case json::Type::Number: {
        auto x = finite_json_number(v);
        if (!x) return std::nullopt;
        return format_significant(6, *x);
    }
    case json::Type::String: return v.text();
    case json::Type::Array:
    case json::Type::Object: return json::write(v);
    }
    return std::nullopt;
}

// Goes from the context's key to the procedure, from the name to its declared input, and from
// there to the value as written. An input that is declared but not given yields nullopt; no
// default is filled in here.
std::optional<TypedInput> typed_input(const FigureContext& context, std::string_view name) {
    if (context.model == nullptr) return std::nullopt;
    const Procedure* procedure = nullptr;
    for (const Procedure& p : context.model->procedures)
        if (p.key == context.key) {
            procedure = &p;
            break;
        }
    if (procedure == nullptr) return std::nullopt;
    const ProcedureInput* input = nullptr;
    for (const ProcedureInput& i : procedure->inputs)
        if (i.symbol == name) {
            input = &i;
            break;
        }
    if (input == nullptr) return std::nullopt;
    for (const auto& [given, written] : context.inputs) {
        if (given != name) continue;
        // A text is read as the solve read it, by the one reader of a value's text.
        InputValue value = written;
        if (written.kind() == InputValue::Kind::Text) {
            // The other text inputs are passed along as the setting in which this text is read;
            // inputs of other kinds are left out of it.
            ValueSetting setting;
            for (const auto& [other, text] : context.inputs)
                if (other != name && text.kind() == InputValue::Kind::Text)
                    setting.beside.push_back(std::get<std::string>(text.value));
            ValueRead read = read_value(*context.model, *input, std::get<std::string>(written.value), setting).read;
            // A refused reading is not an error here; the caller simply gets no value.
            if (std::holds_alternative<ValueRefusal>(read)) return std::nullopt;
            value = std::move(std::get<InputValue>(read));
        }
        // NOTE: number-typed inputs are read as the solve reads them; input coercion has no
        // reader for them, and without this a figure could never read a number input back.
        if (input->type.empty() || input->type == "number") {
            auto number = read_number_input(*context.model, *input, name, value);
            if (auto* x = std::get_if<double>(&number)) return TypedInput::number(*x);
            return std::nullopt;
        }
        Coerced read = coerce_input(*input, value);
        if (auto* typed = std::get_if<TypedInput>(&read)) return std::move(*typed);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> input_text(const FigureContext& context, std::string_view name) {
    auto typed = typed_input(context, name);
    if (!typed || typed->kind() != TypedInput::Kind::Text) return std::nullopt;
    return std::get<std::string>(std::move(typed->value));
}

// Number, Int and Vector all come out as a list, so a caller can treat a lone value 5 as {5.0}. An
// Int beyond 2^53 may lose its last digits in the conversion to double. A vector with one
// non-finite entry is dropped whole.
std::optional<std::vector<double>> input_numbers(const FigureContext& context, std::string_view name) {
    auto typed = typed_input(context, name);
    if (!typed) return std::nullopt;
    switch (typed->kind()) {
    case TypedInput::Kind::Number: {
        double x = std::get<double>(typed->value);
        if (!std::isfinite(x)) return std::nullopt;
        return std::vector<double>{x};
    }
    case TypedInput::Kind::Int: return std::vector<double>{static_cast<double>(std::get<int64_t>(typed->value))};
    case TypedInput::Kind::Vector: {
        auto& numbers = std::get<std::vector<double>>(typed->value);
        for (double x : numbers)
            if (!std::isfinite(x)) return std::nullopt;
        // The vector lives in the local typed value, so its storage can be moved out; returning
        // the reference as it is would copy it.
        return std::move(numbers);
    }
    default: return std::nullopt;
    }
}

// A matrix with no rows or with an entry that is not finite gives nullopt. Row lengths are not
// compared here.
std::optional<Matrix> input_matrix(const FigureContext& context, std::string_view name) {
    auto typed = typed_input(context, name);
    if (!typed || typed->kind() != TypedInput::Kind::Matrix) return std::nullopt;
    auto& rows = std::get<Matrix>(typed->value);
    if (rows.empty()) return std::nullopt;
    for (const auto& row : rows)
        for (double x : row)
            if (!std::isfinite(x)) return std::nullopt;
    return std::move(rows);
}

// The result starts with a blank because it is meant to follow another sentence: integers m=2 and
// v=3 give " Your inputs: m = 2, v = 3.". Without inputs it is empty, so it can be appended
// unconditionally. Inputs past the limit are dropped silently.
std::string describe_inputs(const InputList& inputs) {
    if (inputs.empty()) return {};
    std::string listed;
    for (size_t i = 0; i < inputs.size() && i < described_inputs; ++i) {
        if (i != 0) listed += ", ";
        // input_value_text has no text for a JSON value other than a bool or a string, so "(list)"
        // stands in for it.
        std::string value = input_value_text(inputs[i].second).value_or("(list)");
        listed += fmt::format("{} = {}", inputs[i].first, shorten_text(value, described_value_length));
    }
    // A shortened last value ends the sentence with its own "...": no fourth dot after it.
    return fmt::format(" Your inputs: {}{}", listed, listed.ends_with("...") ? "" : ".");
}

std::optional<std::string> input_value_text(const InputValue& value) {
    switch (value.kind()) {
    case InputValue::Kind::Text: return std::get<std::string>(value.value);
    case InputValue::Kind::Int: return std::to_string(std::get<int64_t>(value.value));
    case InputValue::Kind::Float: return format_float_repr(std::get<double>(value.value));
    case InputValue::Kind::Json: {
        const json::Value& v = std::get<json::Value>(value.value);
        if (v.is_bool()) return std::string(v.as_bool() ? "true" : "false");
        if (v.is_string()) return v.text();
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// The limit counts characters, not bytes, and includes the "...". With n = 12, "first second
// third" is cut to the nine characters "first sec" and then back to "first...". In "abc defghijkl"
// the blank lies at 3 of 9, less than half, so the cut stays inside the word: "abc defgh...". For
// n of 3 or less nothing is kept and the result is "..." alone.
std::string shorten_text(std::string_view text, size_t n) {
    if (text::char_count(text) <= n) return std::string(text);
    const size_t keep = n > 3 ? n - 3 : 0;
    const std::string_view cut = text::char_slice(text, 0, keep);
    // Half a word can read as another word ("firs"), so a cut inside a word ends after the word
    // before it, without the comma or colon that would dangle before "...". A word longer than half
    // of what is kept (a sequence, a value, a name) is cut where the count falls, so that a cut never
    // loses most of its room.
    std::string_view words = cut;
    // The text is longer than the cut here, so this index exists. A blank right after the cut
    // means that the cut already ends on a whole word.
    if (text[cut.size()] != ' ')
        if (const size_t blank = cut.rfind(' '); blank != std::string_view::npos && 2 * blank >= cut.size())
            words = cut.substr(0, blank);
    // If only blanks and separators were kept, this empties the view, and the return below falls
    // back to the raw cut.
    while (!words.empty() && (words.back() == ' ' || words.back() == ',' || words.back() == ';' || words.back() == ':'))
        words.remove_suffix(1);
    return std::string(words.empty() ? cut : words) + "...";
}

InputList clone_inputs(const InputList& inputs) { return inputs; }

InputValue clone_input_value(const InputValue& value) { return value; }

}  // namespace tal
