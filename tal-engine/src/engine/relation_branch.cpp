/*
 * Solves one relation, an equation between named quantities, for the one that is unknown. Control
 * runs through solve_relation: the inputs are read into KnownQuantities in SI units, defaults are
 * added, a target is settled, the equation is solved, and the result is checked by putting it back
 * into the relation. A step that cannot go on returns a finished outcome with its message, which
 * solve_relation passes straight to the caller. The display texts travel beside the SI numbers, so
 * that messages and output rows can show a given value in the unit it was written in.
 */
#include "tal/engine/relation_branch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tal/engine.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/py/repr.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal {

namespace {

namespace msg {
// The placeholders are filled by position, so a template whose wording changes their order or
// number needs the same change at its fmt::format call.
constexpr std::string_view not_an_input = "'{}' is not an input of {}. It takes: {}.";
constexpr std::string_view wrong_unit = "{} is a {}: its unit must be like {}, not '{}'.";
constexpr std::string_view not_a_target = "target '{}' is not a quantity of {}. It has: {}.";
constexpr std::string_view given_and_target = "{} is given as an input and asked for as the target.";
constexpr std::string_view all_given = "every quantity of {} is given; leave out the one to compute (or pass target=).";
constexpr std::string_view needs = "{} needs {}. Example: solve({}, {}).";
constexpr std::string_view few_digits =
    "{}: with these inputs only about {} significant digits of {} ({}) are certain (nearly equal quantities cancel "
    "in the formula): {} \u2248 {}{}. Give the inputs with more significant digits, or check that they are not "
    "almost equal by mistake.";
constexpr std::string_view no_digits =
    "{}: with these inputs {} ({}) cannot be computed reliably: nearly equal quantities cancel in the formula. Give "
    "the inputs with more significant digits, or check that they are not almost equal by mistake.";
constexpr std::string_view situation = "the situation is: {}";
constexpr std::string_view error_message = "{}: {}";
constexpr std::string_view hint = "These inputs cannot all hold at once: check each value and its unit.";
constexpr std::string_view sign_violated = "{} ({}) must be {}, but it was given as {}. Check this input.";
constexpr std::string_view impossible_value =
    "with these inputs, {} ({}) would come out as {}, which is impossible: it must be {}. {}";
constexpr std::string_view no_real_value =
    "with these inputs, no real value of {} ({}) satisfies the formula (it would need, for example, the square root "
    "or logarithm of a negative number, or a division by zero). {}";
constexpr std::string_view several_values =
    "these inputs allow {} values of {} ({}): {}. The formula alone cannot choose between them; use a capability or "
    "a condition that tells them apart.";
constexpr std::string_view too_small =
    "with these inputs, {} ({}) comes out at about 1e{}{}, smaller than the smallest number this program can "
    "represent (about 1e-308): it is effectively zero.";
constexpr std::string_view too_large =
    "with these inputs, {} ({}) comes out at about 1e{}{}, larger than the largest number this program can represent "
    "(about 1e308).";
constexpr std::string_view no_digit_survives =
    "with these inputs {} ({}) cannot be computed reliably: nearly equal quantities cancel in the formula and no "
    "digit of the result survives in double precision. Check each value and its unit.";
constexpr std::string_view impossible_magnitude =
    "with these inputs, {} ({}) would come out at about {}1e{}{}, which is impossible: it must be {}. {}";
// The short forms are used by error_outcome when explain_solve_error has no full sentence to give.
constexpr std::string_view short_sign = "{} = {} violates '{}'.";
constexpr std::string_view short_several = "{} admissible values for {} ({}); the branch is not determined.";
constexpr std::string_view short_no_digit = "{} cannot be computed reliably.";
constexpr std::string_view short_other = "no admissible real value for {}.";
}  // namespace msg

using SiList = std::vector<std::pair<std::string, double>>;

std::string words(std::string_view kind) { return replace_all(kind, "_", " "); }

// The pointer leads into relation.symbols, so the relation must outlive its use.
const RelationSymbol* find_symbol(const Relation& relation, std::string_view symbol) {
    for (const RelationSymbol& s : relation.symbols)
        if (s.name == symbol) return &s;
    return nullptr;
}

// An unknown kind gives an empty unit rather than a failure, so a message can still be built.
std::string kind_unit(const Model& model, std::string_view kind) {
    auto found = model.kinds.find(std::string(kind));
    return found == model.kinds.end() ? std::string() : found->second.unit;
}

// The suffix brings its own leading blank, and a unit of "1" counts as none: "m" gives " m", so a
// template can place it directly after a number without leaving a stray blank.
std::string unit_suffix(std::string_view unit) {
    if (unit.empty() || unit == "1") return {};
    return fmt::format(" {}", unit);
}

std::string description(const RelationSymbol& symbol) { return symbol.desc.empty() ? words(symbol.kind) : symbol.desc; }

// A sign other than the two named here yields only "valid", which still reads correctly in the
// sentence "it must be ...".
std::string requirement(std::string_view sign) {
    if (sign == "nonnegative") return "zero or more";
    if (sign == "positive") return "greater than zero";
    return "valid";
}

// Writes without decimals or exponent, since the result itself is placed after "1e" in a message.
std::string whole_text(double x) { return fmt::format("{:.0f}", x); }

// Lists what the relation accepts, for refusals. A symbol v of kind flow_speed, role initial and
// unit m/s reads "v (flow speed/initial, m/s)"; the role "plain" is left out.
std::string quantity_list_text(const Relation& relation, const Model& model) {
    std::string out;
    for (const RelationSymbol& s : relation.symbols) {
        if (!out.empty()) out += ", ";
        out += fmt::format("{} ({}{}, {})", s.name, words(s.kind), s.role == "plain" ? "" : "/" + s.role,
                           kind_unit(model, s.kind));
    }
    return out;
}

// Exactly one quantity of this kind (and role, when given).
std::optional<std::string> single_quantity(const Relation& relation, std::string_view kind, const std::string* role) {
    const RelationSymbol* found = nullptr;
    for (const RelationSymbol& s : relation.symbols) {
        if (s.kind != kind || (role != nullptr && s.role != *role)) continue;
        // A second match makes the request ambiguous, and taking the first would silently assign a
        // value to the wrong quantity.
        if (found != nullptr) return std::nullopt;
        found = &s;
    }
    if (found == nullptr) return std::nullopt;
    return found->name;
}

// Maps a failed solve to an outcome code: several values are Ambiguous, a result out of range or
// without a surviving digit is OutOfScope, and the remaining kinds blame the input. The outcome
// still carries the target's name and the known SI values, so a caller can show what was tried.
SolveOutcome error_outcome(const Relation& relation, const Model& model, const RelationSolveError& error,
                           const DisplayTexts& display, const std::string& target, const SiList& si) {
    OutcomeCode code = OutcomeCode::InvalidInput;
    if (error.kind == RelationSolveErrorKind::SeveralValues) code = OutcomeCode::Ambiguous;
    if (error.kind == RelationSolveErrorKind::OutOfRange || error.kind == RelationSolveErrorKind::NoDigitSurvives)
        code = OutcomeCode::OutOfScope;
    std::string explanation = explain_solve_error(relation, model, error, display);
    // Empty when the error names a symbol that the relation lacks, or reports an impossible value
    // without giving one. The message must still say something, so a shorter text is built from
    // the error alone.
    if (explanation.empty()) {
        switch (error.kind) {
        case RelationSolveErrorKind::SignViolated: {
            const RelationSymbol* s = find_symbol(relation, error.symbol);
            explanation = fmt::format(msg::short_sign, error.symbol, format_significant(6, error.value),
                                      s ? s->sign : std::string("any"));
            break;
        }
        case RelationSolveErrorKind::SeveralValues: {
            std::vector<std::string> texts;
            for (double v : error.values) texts.push_back(format_significant(6, v));
            explanation = fmt::format(msg::short_several, error.values.size(), target, fmt::join(texts, ", "));
            break;
        }
        case RelationSolveErrorKind::NoDigitSurvives: explanation = fmt::format(msg::short_no_digit, target); break;
        default: explanation = fmt::format(msg::short_other, target); break;
        }
    }
    SolveOutcome outcome = blank_outcome(code, fmt::format(msg::error_message, relation.name, explanation));
    outcome.solved_for = target;
    outcome.si = si;
    return outcome;
}

// The quantities known before the solve: the inputs given, then the defaults of the others.
struct KnownQuantities {
    Variables values;
    std::vector<std::string> symbols;  // in the order they became known
    // For a given input, its number to six significant digits with the unit as read; for a
    // default, the assumption behind it.
    DisplayTexts display;
};

// Each input as the relation's quantity it names, converted to SI; the refusal of the first that
// names none, is not read, or is in a unit of another kind.
std::optional<SolveOutcome> read_given_quantities(const Model& model, const Relation& relation, std::string_view key,
                                                  const InputList& inputs, const std::string& quantities,
                                                  KnownQuantities& known) {
    // Stops at the first input that is refused, so with two bad inputs only the earlier one is
    // reported.
    for (const auto& [name, value] : inputs) {
        auto symbol_name = resolve_quantity_name(relation, model, name);
        if (!symbol_name)
            return blank_outcome(OutcomeCode::InvalidInput,
                                 fmt::format(msg::not_an_input, clip_for_message(name), key, quantities));
        const RelationSymbol* symbol = find_symbol(relation, *symbol_name);
        auto kind = model.kinds.find(symbol ? symbol->kind : std::string());
        // The loader does not hold packs to this; such a pack is a defect, reported as one.
        if (symbol == nullptr || kind == model.kinds.end()) return internal_error_outcome();
        const UnitKind& unit_kind = kind->second;
        auto quantity = read_quantity(value, unit_kind.unit);
        if (!quantity) return unreadable_quantity_outcome(name, value, unit_kind);
        auto unit = parse_unit(quantity->unit);
        if (!unit) return unreadable_quantity_outcome(name, value, unit_kind);
        // Only the dimension has to agree, not the unit itself: a length in km is accepted where
        // the kind is stated in m, and is converted below.
        if (!(unit->dimension == unit_kind.dim))
            return blank_outcome(OutcomeCode::InvalidInput,
                                 fmt::format(msg::wrong_unit, name, words(symbol->kind), unit_kind.unit,
                                             clip_for_message(quantity->unit)));
        // Two input names can resolve to the same quantity, for example its symbol and its label.
        // The check keeps that symbol from being listed twice, which would repeat its row in the
        // output; the display text is then that of the later input.
        if (!known.values.contains(*symbol_name)) known.symbols.push_back(*symbol_name);
        store_number(known.values, *symbol_name, quantity_to_si(quantity->number, *unit, unit_kind.difference));
        known.display.insert_or_assign(*symbol_name,
                                       fmt::format("{} {}", format_significant(6, quantity->number), quantity->unit));
    }
    return std::nullopt;
}

// The default of each quantity neither given nor asked for, with the assumption it stands on.
void add_defaults(const Relation& relation, const std::optional<std::string>& target, KnownQuantities& known,
                  std::vector<std::string>& assumptions) {
    for (const RelationSymbol& s : relation.symbols) {
        // The target's own default is passed over, because filling it in would leave nothing to
        // solve for.
        if (known.values.contains(s.name) || (target && *target == s.name) || !s.default_value) continue;
        auto unit = parse_unit(s.default_value->unit);
        // Without a readable unit the default cannot be converted. The quantity then stays
        // unknown, and choose_target treats it like any other that was not given.
        if (!unit) continue;
        known.symbols.push_back(s.name);
        store_number(known.values, s.name, quantity_to_si(s.default_value->value, *unit, false));
        known.display.insert_or_assign(s.name, fmt::format("default: {}", s.default_value->assumption.value_or("")));
        // An assumption is recorded even when the default has no text of its own, so the answer
        // always shows that a value was not the user's.
        assumptions.push_back(s.default_value->assumption ? *s.default_value->assumption
                                                          : fmt::format("default {}", s.name));
    }
}

// The target when none was named (the one unknown, else the relation's left side), or the outcome
// that asks for what is missing.
std::optional<SolveOutcome> choose_target(const Model& model, const Relation& relation, std::string_view key,
                                          const KnownQuantities& known, std::optional<std::string>& target) {
    // A target that was named is in this list: solve_relation refuses one that is also given, and
    // add_defaults skips it. The list is therefore empty only when no target was named.
    std::vector<std::string> unknowns;
    for (const RelationSymbol& s : relation.symbols)
        if (!known.values.contains(s.name)) unknowns.push_back(s.name);
    if (unknowns.empty()) return blank_outcome(OutcomeCode::InvalidInput, fmt::format(msg::all_given, key));
    if (!target) {
        // For F = m * a with only m given, F and a are unknown; F is the left side and becomes the
        // target, so the message asks for a alone. With only F given, the left side is known and
        // no target is chosen, so both m and a are asked for.
        if (unknowns.size() == 1) target = unknowns.front();
        else if (std::find(unknowns.begin(), unknowns.end(), relation.lhs) != unknowns.end()) target = relation.lhs;
    }
    std::vector<std::string> missing;
    for (const std::string& u : unknowns)
        if (!target || u != *target) missing.push_back(describe_missing_quantity(relation, model, u));
    if (missing.empty()) return std::nullopt;
    // The example call leaves out the quantity to compute, or the left side when no target could
    // be settled.
    auto examples = example_inputs(relation, model, target ? *target : relation.lhs);
    return blank_outcome(OutcomeCode::NeedsInput, fmt::format(msg::needs, key, fmt::join(missing, ", "),
                                                              py::quote_text(key), fmt::join(examples, ", ")));
}

// What a solve found for its target, handed whole to the steps that shape the outcome.
struct TargetFound {
    // Name and symbol are references, to the target held in solve_relation and to an entry of the
    // relation, so this object must not outlive that call. The SI list is owned and is moved on
    // into the outcome.
    const std::string& name;
    const RelationSymbol& symbol;
    double value;
    SiList si;
};

// A value that passed its residual check but keeps fewer than five digits: out of scope, giving the
// digits that survive, or none.
SolveOutcome few_digits_outcome(const Model& model, const Relation& relation, TargetFound found,
                                double relative_error) {
    // A relative error of 3e-4 has -log10 of about 3.5, so 3 digits are claimed; 0.02 gives about
    // 1.7, so 1. Rounding down avoids promising a digit that is only partly certain, and fmax
    // keeps an error above 1 from giving a negative count.
    double digits = std::fmax(0.0, std::floor(-std::log10(relative_error)));
    std::string target_description = description(found.symbol);
    std::string message;
    // With fewer than two digits the value is not quoted at all, since even its size would
    // mislead.
    if (digits >= 2.0) {
        auto n = static_cast<unsigned>(digits);
        message = fmt::format(msg::few_digits, relation.name, n, target_description, found.name, target_description,
                              format_significant(n, found.value), unit_suffix(kind_unit(model, found.symbol.kind)));
    } else {
        message = fmt::format(msg::no_digits, relation.name, target_description, found.name);
    }
    SolveOutcome outcome = blank_outcome(OutcomeCode::OutOfScope, std::move(message));
    outcome.solved_for = found.name;
    outcome.si = std::move(found.si);
    return outcome;
}

// The answer of a solve: the value when it passed its checks, else an internal error, with the
// relation's situation among the assumptions.
SolveOutcome relation_answer(const Model& model, const Relation& relation, const KnownQuantities& known,
                             TargetFound found, bool solved, std::vector<std::string> assumptions) {
    // The conditions the relation requires are not tested here; they are added to the assumptions,
    // so that the reader of the answer can judge whether they hold.
    if (!relation.requires_.empty()) {
        std::vector<std::string> situation;
        for (const std::string& r : relation.requires_) situation.push_back(words(r));
        assumptions.push_back(fmt::format(msg::situation, fmt::join(situation, ", ")));
    }
    SolveOutcome outcome;
    outcome.outcome = solved ? OutcomeCode::Solved : OutcomeCode::InternalError;
    // A value that failed its check is left out, so it cannot be mistaken for an answer. The other
    // fields are filled either way.
    if (solved) outcome.value = found.value;
    outcome.si = std::move(found.si);
    outcome.phrase = description(found.symbol);
    outcome.assumptions = std::move(assumptions);
    outcome.name = relation.name;
    outcome.equation = relation.equation;
    // These rows cover the known quantities only; the target is reported through value, unit and
    // solved_for.
    outcome.outputs = relation_output_rows(relation, model, known.symbols, known.values, known.display);
    outcome.unit = kind_unit(model, found.symbol.kind);
    outcome.solved_for = found.name;
    outcome.target = found.name;
    return outcome;
}

}  // namespace

SolveOutcome solve_relation(const Model& model, const Relation& relation, std::string_view key, const InputList& inputs,
                            const std::optional<std::string>& target_name) {
    // Built once up front because the refusal of an input and the refusal of a target both list
    // it.
    std::string quantities = quantity_list_text(relation, model);
    KnownQuantities known;
    if (auto refused = read_given_quantities(model, relation, key, inputs, quantities, known)) return *refused;

    // Resolved before the defaults are added, so "given as an input" is judged against the user's
    // inputs alone: naming a quantity that merely has a default is allowed.
    std::optional<std::string> target;
    if (target_name) {
        target = resolve_quantity_name(relation, model, *target_name);
        if (!target)
            return blank_outcome(OutcomeCode::InvalidInput,
                                 fmt::format(msg::not_a_target, clip_for_message(*target_name), key, quantities));
        if (known.values.contains(*target))
            return blank_outcome(OutcomeCode::InvalidInput, fmt::format(msg::given_and_target, *target));
    }

    std::vector<std::string> assumptions = relation.assumptions;
    // Has to stand between the two steps around it: after the target is resolved, so that its
    // default is skipped, and before choose_target, so that a quantity with a default no longer
    // counts as unknown. With F = m * g, m given and a default for g, only F is left to find.
    add_defaults(relation, target, known, assumptions);
    // When this returns nothing the target is set: at least one quantity was unknown and none is
    // missing, which can only be if the unknown one is the target. The lines below dereference it
    // on that ground.
    if (auto asked = choose_target(model, relation, key, known, target)) return *asked;

    SiList si;
    // Taken before the solve, in the order the quantities became known, so it holds no entry for
    // the target. It relies on each listed symbol having a stored value.
    for (const std::string& s : known.symbols) si.emplace_back(s, known.values.find(s)->second);
    const RelationSymbol* target_symbol = find_symbol(relation, *target);
    if (target_symbol == nullptr) return internal_error_outcome();

    TargetSolution solution = solve_relation_target(relation, *target, known.values);
    if (auto* error = std::get_if<RelationSolveError>(&solution))
        return error_outcome(relation, model, *error, known.display, *target, si);
    Candidate candidate = std::get<Candidate>(solution);
    // The candidate goes into a copy, so known.values keeps only what was given or assumed.
    Variables with_target = known.values;
    store_number(with_target, *target, candidate.x);
    auto residual = relation_residual(relation, with_target);
    // The relation cannot be evaluated at the candidate, so the candidate is no solution, and it
    // is reported in the same way as an equation without a real value.
    if (!residual) {
        RelationSolveError error;
        error.kind = RelationSolveErrorKind::NoRealValue;
        error.symbol = *target;
        return error_outcome(relation, model, error, known.display, *target, si);
    }
    // Either bound is enough. With t = 1e-12, r = 3e-12 passes by the first and r = 5e-10 only by
    // the second, while r = 1e-6 fails both.
    bool passed = residual->r <= 4.0 * residual->t || residual->r <= 1e-9;
    // A result of exactly zero has no relative error and would divide by zero, so it counts as 0
    // and skips the digit check. For x = 200 and e = 0.01 the result is 5e-5, above the bound of
    // 1e-5 below, and the outcome reports 4 digits.
    double relative_error = candidate.x == 0.0 ? 0.0 : candidate.e / std::fabs(candidate.x);
    TargetFound found{*target, *target_symbol, candidate.x, std::move(si)};
    // Only a result that passed is explained by lost digits. One that failed its check, or whose
    // relation has inconsistent dimensions, goes on to relation_answer, which turns it into an
    // internal error.
    if (passed && relation.dimensions_consistent && relative_error > 1e-5)
        return few_digits_outcome(model, relation, std::move(found), relative_error);
    return relation_answer(model, relation, known, std::move(found), passed && relation.dimensions_consistent,
                           std::move(assumptions));
}

// Tries the strictest reading first: the exact symbol with its case kept, then "kind/role", then a
// kind by itself, and last a label of the model. The symbol comes first so that m and M remain two
// quantities. Whatever matches, the result is a symbol of this relation, or nullopt when nothing
// fits or more than one quantity would.
std::optional<std::string> resolve_quantity_name(const Relation& relation, const Model& model, std::string_view name) {
    if (find_symbol(relation, name) != nullptr) return std::string(name);
    if (size_t slash = name.find('/'); slash != std::string_view::npos) {
        // The part after the slash is the role, and an empty one means "plain", so "speed/" asks
        // for the plain speed. A name with a slash is settled here and never falls through to the
        // labels.
        std::string role(name.substr(slash + 1));
        if (role.empty()) role = "plain";
        return single_quantity(relation, name.substr(0, slash), &role);
    }
    // " Flow_Rate " becomes "flow rate", the form in which labels are looked up; for the kind
    // lookup the blanks turn back into underscores, giving "flow_rate".
    std::string normalised = replace_all(text::to_lower(text::trim(name)), "_", " ");
    if (auto found = single_quantity(relation, replace_all(normalised, " ", "_"), nullptr)) return found;
    if (auto label = model.labels.find(normalised); label != model.labels.end()) {
        const auto& [kind, role] = label->second;
        // The label's own role is preferred. If the relation has no quantity in that role but just
        // one of the kind, that one is meant: a label for speed/initial finds the only speed even
        // when its role is plain. With two speeds, neither of them initial, nothing is chosen.
        if (auto found = single_quantity(relation, kind, &role)) return found;
        if (auto found = single_quantity(relation, kind, nullptr)) return found;
    }
    return std::nullopt;
}

// Gives text such as "m (mass, kg)", or the bare symbol when the relation does not have it.
std::string describe_missing_quantity(const Relation& relation, const Model& model, std::string_view symbol) {
    const RelationSymbol* s = find_symbol(relation, symbol);
    if (s == nullptr) return std::string(symbol);
    return fmt::format("{} ({}, {})", s->name, s->desc.empty() ? s->kind : s->desc, kind_unit(model, s->kind));
}

// Lists every quantity but the one left out, including those already given or covered by a
// default, so the example shows a complete call with items such as m='... kg'.
std::vector<std::string> example_inputs(const Relation& relation, const Model& model, std::string_view left_out) {
    std::vector<std::string> examples;
    for (const RelationSymbol& s : relation.symbols)
        if (s.name != left_out) examples.push_back(fmt::format("{}='... {}'", s.name, kind_unit(model, s.kind)));
    return examples;
}

// Writes the full sentence for a failed solve, or returns an empty text when it lacks what the
// sentence needs; error_outcome depends on that empty text to switch to its short forms.
std::string explain_solve_error(const Relation& relation, const Model& model, const RelationSolveError& error,
                                const DisplayTexts& display) {
    const RelationSymbol* s = find_symbol(relation, error.symbol);
    if (s == nullptr) return {};
    std::string d = description(*s);
    std::string unit = kind_unit(model, s->kind);
    std::string u = unit_suffix(unit);
    std::string r = requirement(s->sign);
    switch (error.kind) {
    case RelationSolveErrorKind::SignViolated: {
        // The display text is preferred because it shows the value as the user wrote it; the
        // error's own number with the kind's unit is used only when there is no such text.
        auto shown = display.find(s->name);
        return fmt::format(msg::sign_violated, d, s->name, r,
                           shown != display.end() ? shown->second : value_with_unit_text(error.value, unit));
    }
    case RelationSolveErrorKind::ImpossibleValue:
        if (error.values.empty()) return {};
        return fmt::format(msg::impossible_value, d, s->name, value_with_unit_text(error.values.front(), unit), r,
                           msg::hint);
    case RelationSolveErrorKind::NoRealValue: return fmt::format(msg::no_real_value, d, s->name, msg::hint);
    case RelationSolveErrorKind::SeveralValues: {
        std::vector<std::string> texts;
        for (double v : error.values) texts.push_back(value_with_unit_text(v, unit));
        return fmt::format(msg::several_values, error.values.size(), d, s->name, fmt::join(texts, ", "));
    }
    case RelationSolveErrorKind::OutOfRange: {
        // error.m is floored and printed as the power of ten: -320.4 gives "1e-321" and 310.7
        // gives "1e310". Its sign alone decides between the too small and the too large message.
        // The result is described by its exponent because a double could not hold it.
        std::string magnitude = whole_text(std::floor(error.m));
        if (error.m < 0.0) return fmt::format(msg::too_small, d, s->name, magnitude, u);
        return fmt::format(msg::too_large, d, s->name, magnitude, u);
    }
    case RelationSolveErrorKind::NoDigitSurvives: return fmt::format(msg::no_digit_survives, d, s->name);
    case RelationSolveErrorKind::ImpossibleMagnitude:
        // Only a minus is written; a positive or zero sign adds nothing before the "1e".
        return fmt::format(msg::impossible_magnitude, d, s->name, error.sign < 0 ? "-" : "",
                           whole_text(std::floor(error.m)), u, r, msg::hint);
    }
    return {};
}

// Computed values are shown to four significant digits, fewer than the six kept for given inputs.
std::string value_with_unit_text(double x, std::string_view unit) {
    return format_significant(4, x) + unit_suffix(unit);
}

// Gives one row for each known symbol, in the same order. A missing piece becomes an empty unit,
// 0.0 or an empty text instead of dropping the row, so the rows stay in step with the symbols
// passed in.
std::vector<OutputValue> relation_output_rows(const Relation& relation, const Model& model,
                                              const std::vector<std::string>& known_symbols, const Variables& known,
                                              const DisplayTexts& display) {
    std::vector<OutputValue> rows;
    for (const std::string& symbol : known_symbols) {
        const RelationSymbol* s = find_symbol(relation, symbol);
        auto value = known.find(symbol);
        auto shown = display.find(symbol);
        rows.push_back(OutputValue{symbol, s ? kind_unit(model, s->kind) : std::string(),
                                   value != known.end() ? value->second : 0.0,
                                   shown != display.end() ? shown->second : std::string()});
    }
    return rows;
}

}  // namespace tal
