/*
 * Answers a question put to a model: a key picks a procedure or, failing that, a relation, and the
 * given inputs are read, checked and computed into a SolveOutcome. For a procedure,
 * run_procedure_until fills one RunTables from the inputs, then tests for missing inputs, whole
 * numbers and the stated conditions, in that order, before anything is computed. The answer comes
 * either from the pack's own expressions or from the model's native entry, and both ways meet in
 * assemble_outcome, which withholds the values when the residual is too large. Bad input, refused
 * conditions and internal defects all travel back as outcomes with a code and a message.
 */
#include "tal/engine.hpp"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <limits>

#include "tal/engine/coerce.hpp"
#include "tal/engine/relation_branch.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal {

namespace {

namespace msg {
constexpr std::string_view unknown_capability = "unknown capability '{}'";
constexpr std::string_view not_an_input = "'{}' is not an input of {}. It takes: {}.";
constexpr std::string_view unsupported_type = "{}: a {} input is not supported by this build.";
constexpr std::string_view coerce_refusal = "{}.";
constexpr std::string_view text_refusal = "{}: {}.";
constexpr std::string_view mismatch = "{}: expected a {}, got {}.";
constexpr std::string_view wrong_unit = "{} is a {}: its unit must be like {}, not '{}'.";
constexpr std::string_view not_a_number = "{}={} is not a number.";
constexpr std::string_view needs = "{} needs {} ({}). Example: {}.";
// This and the two texts after it are fragments without a final period, because
// procedure_error_outcome sets them into procedure_refusal, which puts the procedure's name in
// front and the period behind.
constexpr std::string_view not_whole = "{} must be a whole number";
constexpr std::string_view condition_fails = "the condition {} does not hold for these inputs";
constexpr std::string_view no_real_value = "{} has no real value for these inputs";
// NOTE: without a final period: the capability's refusal adds one.
constexpr std::string_view effectively_zero =
    "with these inputs, {} comes out at about 1e{}, smaller than the smallest number this program can represent "
    "(about 1e-308): it is effectively zero";
constexpr std::string_view procedure_refusal = "{}: {}.";
constexpr std::string_view internal_error =
    "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
    "question.";
constexpr std::string_view failed_check = "I computed a value but it did not pass the checks, so I am not showing it.";
}  // namespace msg

// The largest residual an answer may have and still be shown. It is compared with <=, so a NaN
// residual fails as well.
constexpr double residual_limit = 1e-9;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using SiList = std::vector<std::pair<std::string, double>>;
using TextTable = std::map<std::string, std::string, std::less<>>;

// The first match wins when a key stands twice. The pointer leads into the model's own list, so it
// holds as long as that list is not changed; null means no such procedure.
const Procedure* find_procedure(const Model& model, std::string_view key) {
    for (const Procedure& p : model.procedures)
        if (p.key == key) return &p;
    return nullptr;
}

const Relation* find_relation(const Model& model, std::string_view key) {
    for (const Relation& r : model.relations)
        if (r.key == key) return &r;
    return nullptr;
}

const ProcedureInput* find_input(const Procedure& procedure, std::string_view symbol) {
    for (const ProcedureInput& input : procedure.inputs)
        if (input.symbol == symbol) return &input;
    return nullptr;
}

const ProcedureOutput* find_output(const Procedure& procedure, std::string_view symbol) {
    for (const ProcedureOutput& output : procedure.outputs)
        if (output.symbol == symbol) return &output;
    return nullptr;
}

// Gives the list for the not_an_input refusal, in the order the procedure declares its inputs,
// such as "m (mass), v (speed)".
std::string input_list_text(const Procedure& procedure) {
    std::string out;
    for (const ProcedureInput& input : procedure.inputs) {
        if (!out.empty()) out += ", ";
        out += fmt::format("{} ({})", input.symbol, input.meaning);
    }
    return out;
}

SolveOutcome invalid(std::string message) { return blank_outcome(OutcomeCode::InvalidInput, std::move(message)); }

// A number as given: a text has been read by the one reader of a value's text before it comes here,
// and a text still left is no number.
std::optional<double> plain_number(const InputValue& value) {
    switch (value.kind()) {
    case InputValue::Kind::Float: return std::get<double>(value.value);
    case InputValue::Kind::Int: return static_cast<double>(std::get<int64_t>(value.value));
    case InputValue::Kind::Text: return std::nullopt;
    // Among JSON values a boolean alone counts as a number, true as 1 and false as 0; a list, an
    // object or null gives nothing and ends as "is not a number".
    case InputValue::Kind::Json: {
        const json::Value& v = std::get<json::Value>(value.value);
        if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// A condition's difference d tested with its operator; NaN fails every operator.
bool condition_holds(const ProcedureCondition& condition, const Variables& si_numbers) {
    // NaN stands until a real difference is found, so an expression that cannot be evaluated, or
    // one with a true imaginary part, makes the condition fail instead of passing unnoticed.
    double d = nan;
    // An imaginary part is taken as rounding noise up to 1e-12 of the real part, or up to 1e-12
    // flat when the real part is below 1 in size. For a real part of 500 that allows 5e-10.
    if (auto z = eval_node(condition.diff, si_numbers);
        z && std::fabs(z->im) <= std::fmax(std::fabs(z->re), 1.0) * 1e-12)
        d = z->re;
    if (std::isnan(d)) return false;
    const std::string& op = condition.op;
    if (op == ">") return d > 0.0;
    if (op == "<") return d < 0.0;
    // Inequality needs a gap wider than rounding noise: d = 1e-13 counts as equal here and fails,
    // while the same d passes the > test above, which has no tolerance.
    if (op == "!=") return std::fabs(d) > 1e-12;
    if (op == ">=") return d >= 0.0;
    if (op == "<=") return d <= 0.0;
    return false;
}

// The model's own code runs here; a defect inside it is an internal error for this question, not the end
// of the program, and the crash hook has reported it either way.
std::optional<ProcedureOutcome> call_compute_entry(const Model& model, std::string_view key,
                                                   const TypedInputs& values) {
    try {
        return model.compute_entry(key, values);
    } catch (...) {
        (void)defect_from_current_exception(__FILE__, __LINE__);
        // The empty result is what run_procedure_until turns into the internal error outcome, so
        // no exception leaves this call.
        return std::nullopt;
    }
}

// Reads the number back from its JSON text. A value that is no number, cannot be parsed or is too
// large for a finite double comes back as NaN, so callers have one thing to test.
double json_number_or_nan(const json::Value& value) {
    if (!value.is_number()) return nan;
    auto x = parse_decimal_literal(value.text());
    return x && std::isfinite(*x) ? *x : nan;
}

// Divides the gap between two complex numbers by the sum of their sizes, but by no less than 1. So
// 1000 against 1001 gives 1/2001, about 5e-4, while 1e-12 against 3e-12 gives just 2e-12: small
// numbers are compared by their plain difference.
double relative_difference(Complex left, Complex right) {
    double difference = std::hypot(left.re - right.re, left.im - right.im);
    double size = std::hypot(left.re, left.im) + std::hypot(right.re, right.im);
    return difference / std::fmax(1.0, size);
}

// What one run has read from its inputs. The native entries take values, the pack's expressions
// take si_numbers, and texts are kept to be repeated in the answer. number_names holds the numeric
// names in the order they were first given, and a name listed there has an entry in si_numbers,
// which later lookups rely on without a test.
struct RunTables {
    TypedInputs values;
    Variables si_numbers;
    TextTable texts;
    std::vector<std::string> number_names;
};

// Outputs from the pack's expressions, with the residual of the capability's equations.
SolveOutcome compute_from_pack(const Model& model, const Procedure& procedure, RunTables& tables, SiList si) {
    std::vector<ValueRow> values;
    for (const ProcedureOutput& output : procedure.outputs) {
        // A pack output without an expression, or one that does not come out finite, is put down
        // to the engine or its model and not to the person asking, so it is an internal error and
        // not a refusal.
        if (!output.expr) return internal_error_outcome();
        auto z = eval_node(*output.expr, tables.si_numbers);
        if (!z || !std::isfinite(z->re) || !std::isfinite(z->im)) return internal_error_outcome();
        // The same tolerance as in condition_holds: 2 + 1e-13i passes and is shown as 2, while a
        // result of 0 + 1i is refused as having no real value.
        if (std::fabs(z->im) > std::fmax(std::fabs(z->re), 1.0) * 1e-12)
            return procedure_error_outcome(procedure, si, fmt::format(msg::no_real_value, output.symbol));
        // A zero or a subnormal number may be a true zero or a result too small for a double. The
        // magnitude, a power of ten worked out separately, tells them apart: at -320.4 the refusal
        // says about 1e-320. When no usable magnitude below -307 comes back, the number is kept as
        // it is.
        if (z->re == 0.0 || std::fabs(z->re) < std::numeric_limits<double>::min()) {
            Magnitude magnitude = node_magnitude(*output.expr, tables.si_numbers);
            if (magnitude.ok && std::isfinite(magnitude.m) && magnitude.m < -307.0)
                return procedure_error_outcome(
                    procedure, si,
                    fmt::format(msg::effectively_zero, output.symbol, fmt::format("{:.0f}", std::round(magnitude.m))));
        }
        // Negative zero equals 0.0, so this turns it into plain zero and the answer never shows a
        // minus sign before a zero.
        double re = z->re == 0.0 ? 0.0 : z->re;
        values.push_back(ValueRow{output.symbol, json::Value::number(re), unit_of_kind(model, output.kind)});
    }
    // The outputs join a copy, because tables.si_numbers must stay as the inputs were given:
    // assemble_outcome reports the inputs from it.
    Variables with_outputs = tables.si_numbers;
    // The numbers are read back from the rows, so the equations are tested with the values that
    // will be shown and not with the ones held before they were written.
    for (const ValueRow& row : values) store_number(with_outputs, row.name, json_number_or_nan(row.value));
    // The residual ends as the largest gap among the equations. A procedure without equations
    // keeps 0 and passes.
    double residual = 0.0;
    for (const ProcedureEquation& equation : procedure.equations) {
        auto left = eval_node(equation.lhs, with_outputs);
        auto right = eval_node(equation.rhs, with_outputs);
        if (!left || !right) {
            // A side that cannot be evaluated means the check could not be made. Infinity is above
            // any limit, so assemble_outcome withholds the values.
            residual = std::numeric_limits<double>::infinity();
            break;
        }
        double r = relative_difference(*left, *right);
        if (r > residual) residual = r;
    }
    return assemble_outcome(residual, procedure, std::move(values), std::move(si), tables.number_names,
                            tables.si_numbers, tables.texts, model);
}

}  // namespace

// Procedures are looked up first, so one hides a relation with the same key. The target matters to
// relations alone; a procedure has its own primary output and the target is dropped.
SolveOutcome solve(const Model& model, std::string_view key, const InputList& inputs,
                   const std::optional<std::string>& target) {
    if (find_procedure(model, key) != nullptr) return run_procedure(model, key, inputs);
    if (const Relation* relation = find_relation(model, key))
        return solve_relation(model, *relation, key, inputs, target);
    return invalid(fmt::format(msg::unknown_capability, clip_for_message(key)));
}

namespace {

// How far a procedure runs: to its answer, or through its input checks only.
enum class ProcedureWork : uint8_t { Compute, ChecksOnly };

// Declared ahead of its body because run_procedure and check_inputs call it from above.
SolveOutcome run_procedure_until(const Model& model, std::string_view key, const InputList& inputs,
                                 ProcedureWork work);

// The model's check entry, guarded as the compute entry is: nothing when the checks passed and the
// procedure stopped, and a defect is an internal error.
std::optional<ProcedureOutcome> call_check_entry(const Model& model, std::string_view key, const TypedInputs& values,
                                                 bool& passed) {
    try {
        std::optional<ProcedureOutcome> outcome = model.check_entry(key, values);
        // An empty result would otherwise mean two things, that the checks passed or that the
        // entry threw. On a throw this line is not reached and passed keeps the false its caller
        // set.
        passed = !outcome;
        return outcome;
    } catch (...) {
        (void)defect_from_current_exception(__FILE__, __LINE__);
        return std::nullopt;
    }
}

}  // namespace

SolveOutcome run_procedure(const Model& model, std::string_view key, const InputList& inputs) {
    return run_procedure_until(model, key, inputs, ProcedureWork::Compute);
}

// An empty return means the inputs are not refused. A procedure can stop after its checks; a
// relation has no such short way, so it is solved in full and its answer is thrown away.
std::optional<SolveOutcome> check_inputs(const Model& model, std::string_view key, const InputList& inputs,
                                         const std::optional<std::string>& target) {
    SolveOutcome outcome = find_procedure(model, key) != nullptr
                               ? run_procedure_until(model, key, inputs, ProcedureWork::ChecksOnly)
                               : solve(model, key, inputs, target);
    // Whatever is not SOLVED is handed back whole, a request for more input and an internal error
    // included, not just invalid input.
    if (outcome.outcome == OutcomeCode::Solved) return std::nullopt;
    return outcome;
}

namespace {

SolveOutcome run_procedure_until(const Model& model, std::string_view key, const InputList& inputs,
                                 ProcedureWork work) {
    const Procedure* found = find_procedure(model, key);
    if (found == nullptr) return invalid(fmt::format(msg::unknown_capability, clip_for_message(key)));
    const Procedure& procedure = *found;

    RunTables tables;
    // Inputs are read in the order given and the first bad one ends the run, so later faults are
    // not reported with it. When a name comes twice, the later value replaces the earlier one in
    // the tables.
    for (const auto& [name, given] : inputs) {
        const ProcedureInput* input = find_input(procedure, name);
        if (input == nullptr)
            return invalid(fmt::format(msg::not_an_input, clip_for_message(name), key, input_list_text(procedure)));
        // A text is read as every door reads it: the form, a question and a sentence give the same value.
        std::optional<InputValue> read_text;
        if (given.kind() == InputValue::Kind::Text) {
            // The other inputs' texts as given: a name written there (a leaf of the tree beside taxa)
            // is one a text may hold.
            ValueSetting setting;
            for (const auto& [other, written] : inputs)
                if (other != name && written.kind() == InputValue::Kind::Text)
                    setting.beside.push_back(std::get<std::string>(written.value));
            ValueRead read = read_value(model, *input, std::get<std::string>(given.value), setting).read;
            if (auto* refused = std::get_if<ValueRefusal>(&read))
                return invalid(fmt::format(msg::text_refusal, name, refused->reason));
            read_text = std::move(std::get<InputValue>(read));
        }
        // A reference to either the value read from a text or the one given. read_text is declared
        // in the loop body, so it outlives this reference.
        const InputValue& value = read_text ? *read_text : given;
        const std::string& type = input->type;
        if (type.empty() || type == "number") {
            auto read = read_number_input(model, *input, name, value);
            if (auto* refused = std::get_if<SolveOutcome>(&read)) return std::move(*refused);
            double si_number = std::get<double>(read);
            // The name must be looked up before the number is stored. After the store it would be
            // found each time, number_names would stay empty and the answer would list no numeric
            // inputs.
            if (!tables.si_numbers.contains(name)) tables.number_names.push_back(name);
            store_number(tables.si_numbers, name, si_number);
            tables.values.insert_or_assign(name, TypedInput::number(si_number));
            continue;
        }
        // Pack expressions work on numbers, so a procedure without native code takes numbers and
        // choices and refuses other input types here.
        if (type != "choice" && !procedure.native) return invalid(fmt::format(msg::unsupported_type, name, type));
        // Coercion ends in one of three ways: a failure that brings its own message, a mismatch
        // for which the message is made here from the wanted type and the given value, or the
        // typed value.
        Coerced read = coerce_input(*input, value);
        if (auto* refused = std::get_if<CoerceFailure>(&read))
            return invalid(fmt::format(msg::coerce_refusal, refused->message));
        if (std::holds_alternative<CoerceMismatch>(read))
            return invalid(fmt::format(msg::mismatch, name, type, input_value_repr(value)));
        // The text is copied into texts before typed is moved into values; the other way round,
        // the copy would be taken from a moved-from value.
        TypedInput& typed = std::get<TypedInput>(read);
        if (typed.kind() == TypedInput::Kind::Text)
            tables.texts.insert_or_assign(name, std::get<std::string>(typed.value));
        tables.values.insert_or_assign(name, std::move(typed));
    }

    // All missing inputs are gathered before answering, so one reply asks for them together.
    // Inputs that are not required may be absent without a word.
    std::vector<const ProcedureInput*> missing;
    for (const ProcedureInput& input : procedure.inputs)
        if (input.required && !tables.values.contains(input.symbol)) missing.push_back(&input);
    if (!missing.empty()) {
        std::string symbols;
        std::string meanings;
        for (const ProcedureInput* input : missing) {
            // The comma operator puts both additions under the one if. With m and v missing,
            // symbols becomes "m, v" and meanings "mass; speed".
            if (!symbols.empty()) symbols += ", ", meanings += "; ";
            symbols += input->symbol;
            meanings += input->meaning;
        }
        return blank_outcome(OutcomeCode::NeedsInput,
                             fmt::format(msg::needs, key, symbols, meanings, procedure.structured_example));
    }

    // From here on a refusal can show the numbers as they were read, so the list is built before
    // the checks that may refuse.
    SiList si;
    si.reserve(tables.number_names.size());
    for (const std::string& name : tables.number_names) si.emplace_back(name, tables.si_numbers.find(name)->second);

    for (const ProcedureInput& input : procedure.inputs) {
        if (input.kind != "integer") continue;
        auto number = tables.si_numbers.find(input.symbol);
        if (number == tables.si_numbers.end()) continue;
        // Whole means unchanged by cutting the fraction off: 4.0 passes, 2.5 is cut to 2 and
        // refused. NaN equals nothing, itself included, so it is refused too.
        if (!(std::trunc(number->second) == number->second))
            return procedure_error_outcome(procedure, si, fmt::format(msg::not_whole, input.symbol));
    }
    // Conditions are tested before any computing, and the first one that fails is the one named.
    for (const ProcedureCondition& condition : procedure.conditions)
        if (!condition_holds(condition, tables.si_numbers))
            return procedure_error_outcome(procedure, si, fmt::format(msg::condition_fails, condition.text));

    // A pack procedure is computed in full even when just the checks were asked for, as its
    // refusals for unreal or vanishing results come out of the computing itself.
    if (!procedure.native) return compute_from_pack(model, procedure, tables, std::move(si));
    if (!model.compute_entry) return internal_error_outcome();
    std::optional<ProcedureOutcome> outcome;
    // A model without a check entry falls through to the compute entry, so its checks cost a whole
    // run but give the same refusals.
    if (work == ProcedureWork::ChecksOnly && model.check_entry) {
        bool passed = false;
        outcome = call_check_entry(model, key, tables.values, passed);
        // Checks passed, nothing computed: a bare SOLVED, which check_inputs reads as no refusal.
        if (passed) return blank_outcome(OutcomeCode::Solved, {});
    } else {
        outcome = call_compute_entry(model, key, tables.values);
    }
    if (!outcome) return internal_error_outcome();
    // A rejection is about the inputs, so its message is passed on; a failure, like the caught
    // exception above, is reported as an internal error without details.
    if (auto* rejected = std::get_if<ProcedureRejected>(&*outcome))
        return procedure_error_outcome(procedure, si, rejected->message);
    if (std::holds_alternative<ProcedureFailed>(*outcome)) return internal_error_outcome();
    const ProcedureRows& rows = std::get<ProcedureRows>(*outcome);
    return assemble_outcome(rows.residual, procedure, rows_to_values(procedure, model, rows.rows), std::move(si),
                            tables.number_names, tables.si_numbers, tables.texts, model);
}

}  // namespace

// Gives the number ready for computing, or the finished refusal in its place. A kind the model
// knows is read as a quantity with a unit and converted to SI; "number" and kinds the model does
// not list are read as plain numbers.
std::variant<double, SolveOutcome> read_number_input(const Model& model, const ProcedureInput& input,
                                                     std::string_view name, const InputValue& value) {
    auto kind = model.kinds.find(input.kind);
    if (input.kind != "number" && kind != model.kinds.end()) {
        auto quantity = read_quantity(value, kind->second.unit);
        if (!quantity) return unreadable_quantity_outcome(name, value, kind->second);
        auto unit = parse_unit(quantity->unit);
        if (!unit) return unreadable_quantity_outcome(name, value, kind->second);
        // Compares dimensions and not unit names, so any unit of the right dimension is taken:
        // km/h will do where m/s is expected, but kg will not. The message shows the kind with
        // spaces, "flow_rate" as "flow rate".
        if (!(unit->dimension == kind->second.dim))
            return invalid(fmt::format(msg::wrong_unit, name, replace_all(input.kind, "_", " "), kind->second.unit,
                                       clip_for_message(quantity->unit)));
        return quantity_to_si(quantity->number, *unit, kind->second.difference);
    }
    auto number = plain_number(value);
    if (!number) return invalid(fmt::format(msg::not_a_number, name, input_value_repr(value)));
    return *number;
}

// A refusal that still carries the numbers as read and the output that was sought, so the reader
// can see what the procedure was working with.
SolveOutcome procedure_error_outcome(const Procedure& procedure, const SiList& si, std::string_view message) {
    SolveOutcome outcome = invalid(fmt::format(msg::procedure_refusal, procedure.name, message));
    outcome.si = si;
    outcome.solved_for = procedure.primary;
    return outcome;
}

SolveOutcome internal_error_outcome() {
    return blank_outcome(OutcomeCode::InternalError, std::string(msg::internal_error));
}

// Empty for "number" and for a kind the model does not list, so callers need no separate test for
// a value without a unit.
std::string unit_of_kind(const Model& model, std::string_view kind) {
    if (kind == "number") return {};
    auto found = model.kinds.find(std::string(kind));
    return found == model.kinds.end() ? std::string() : found->second.unit;
}

// Keeps the order of the native rows. A row whose name the procedure does not declare stays in the
// answer, with an empty unit.
std::vector<ValueRow> rows_to_values(const Procedure& procedure, const Model& model,
                                     const std::vector<OutputRow>& rows) {
    std::vector<ValueRow> values;
    values.reserve(rows.size());
    for (const OutputRow& row : rows) {
        const ProcedureOutput* output = find_output(procedure, row.name);
        values.push_back(ValueRow{row.name, row.value, output ? unit_of_kind(model, output->kind) : std::string()});
    }
    return values;
}

// Builds the final outcome for both ways of computing. When the residual is over the limit, the
// value and the rows are left out, but the inputs, the name, the method and the assumptions are
// still filled in.
SolveOutcome assemble_outcome(double residual, const Procedure& procedure, std::vector<ValueRow> values, SiList si,
                              const std::vector<std::string>& number_input_names, const Variables& si_numbers,
                              const TextTable& texts, const Model& model) {
    bool passes = residual <= residual_limit;
    SolveOutcome outcome;
    if (passes) {
        // The single value is taken from the first row named as the primary output. If that row
        // holds a text or a list, value stays unset though the outcome is still SOLVED.
        for (const ValueRow& row : values) {
            if (row.name != procedure.primary) continue;
            if (double x = json_number_or_nan(row.value); !std::isnan(x)) outcome.value = x;
            break;
        }
    }
    outcome.outcome = passes ? OutcomeCode::Solved : OutcomeCode::InternalError;
    if (!passes) outcome.message = std::string(msg::failed_check);
    outcome.si = std::move(si);
    if (passes) outcome.values = std::move(values);
    if (!procedure.outputs.empty()) outcome.phrase = procedure.outputs.front().meaning;
    outcome.assumptions = procedure.assumptions;
    outcome.name = procedure.name;
    outcome.equation = procedure.method;
    for (const std::string& name : number_input_names) {
        const ProcedureInput* input = find_input(procedure, name);
        // The lookup is used without a test, so a name in number_input_names must have its number
        // in si_numbers; run_procedure_until adds the two together.
        outcome.outputs.push_back(OutputValue{
            name, input ? unit_of_kind(model, input->kind) : std::string(), si_numbers.find(name)->second, {}});
    }
    // Walks the declared inputs and not the table, which is sorted by name, so texts come out in
    // the procedure's order. NaN in the number's place marks an entry that has just a text.
    for (const ProcedureInput& input : procedure.inputs)
        if (auto text = texts.find(input.symbol); text != texts.end())
            outcome.outputs.push_back(OutputValue{input.symbol, {}, nan, text->second});
    const ProcedureOutput* primary = find_output(procedure, procedure.primary);
    outcome.unit = primary ? unit_of_kind(model, primary->kind) : std::string();
    outcome.solved_for = procedure.primary;
    outcome.target = procedure.primary;
    return outcome;
}

// A number stored under a name already present replaces the old one.
void store_number(Variables& table, std::string_view name, double x) { table.insert_or_assign(std::string(name), x); }

}  // namespace tal
