/*
 * Tests the slots proposed for a documented question against variants of that question, and
 * removes from the slot map those that do not stand up. A variant counts only when its span has as
 * many tokens as the form's and differs in exactly one of them. The slots at that token are then
 * read from the variant through match_documented_form, and each value is compared with the one the
 * variant documents. The outcomes gather in a confirmed and a refuted set, which decide the
 * removals once the variants have been gone through. The comparisons of documented values serve
 * both to find which inputs changed and to judge values that are not a formula's.
 */
#include "tal/ask/form_checks.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "tal/ask/form_match.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/question_outcome.hpp"

namespace tal::ask {

namespace {

// What every slot tried against one variant shares.
struct CheckContext {
    const Model& model;
    std::string_view key;
    bool is_formula;
    // Refers to a local of one pass of the loop in check_form_slots, so a context must not outlive
    // the check it was built for.
    const std::vector<QuestionToken>& check_span;
    const json::Value& check_inputs;
    std::vector<std::string> changed;
    const SlotMap& slots;
};

// Documented values are written by hand and rounded: they agree within one part in a million.
constexpr double documented_tolerance = 1e-6;

bool documented_numbers_equal(double a, double b) {
    // Without this test an infinity would equal every finite number, because both the difference
    // and the scaled tolerance would be infinite.
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    // The tolerance scales with the larger magnitude: 3.14159 and 3.141592 differ by 2e-6 and may
    // differ by about 3.1e-6, so they agree, while 0 and 1e-9 do not.
    return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1e-300}) * documented_tolerance;
}

bool documented_numbers_equal(const json::Value& a, const json::Value& b) {
    return documented_numbers_equal(a.as_double(), b.as_double());
}

// A documented text that holds a list, with or without its brackets, as that list's text.
std::optional<std::string> text_as_list(const std::string& text) {
    if (number_list_shape(text)) return text;
    if (std::string bracketed = "[" + text + "]"; number_list_shape(bracketed)) return bracketed;
    return std::nullopt;
}

const RelationSymbol* formula_quantity(const Model& model, std::string_view key, std::string_view name) {
    const Relation* relation = find_relation(model, key);
    if (relation == nullptr) return nullptr;
    for (const RelationSymbol& symbol : relation->symbols)
        if (symbol.name == name) return &symbol;
    return nullptr;
}

const FormSlot* slot_named(const SlotMap& slots, std::string_view name) {
    for (const auto& [slot_name, slot] : slots)
        if (slot_name == name) return &slot;
    return nullptr;
}

// Whether the value a one-slot form reads from a check is the value the check documents: a
// formula's quantity, written as a number with its unit, by the number in SI it stands for.
bool checked_value_holds(const InputValue& value, const CheckContext& context, std::string_view name,
                         const json::Value& stated) {
    if (!context.is_formula) {
        json::Value out = input_value_to_json(value);
        // A number that overflowed has no JSON number form; it cannot confirm anything.
        if (out.is_null() && value.kind() == InputValue::Kind::Float) return false;
        return documented_values_equal(out, stated, false);
    }
    const RelationSymbol* symbol = formula_quantity(context.model, context.key, name);
    if (symbol == nullptr) return false;
    auto kind = context.model.kinds.find(symbol->kind);
    if (kind == context.model.kinds.end() || value.kind() != InputValue::Kind::Text) return false;
    // A formula's quantity is documented as an object with a numeric "si": a value read as "5 km"
    // is held against an si of 5000.
    const json::Value* si = stated.is_object() ? stated.find("si") : nullptr;
    if (si == nullptr || !si->is_number()) return false;
    std::vector<QuestionToken> tokens = tokenize_question(std::get<std::string>(value.value));
    if (tokens.empty() || tokens.front().kind != TokenKind::Number) return false;
    // As quantity_to_si converts it: a difference of temperatures takes no offset.
    if (auto unit = read_unit_after(tokens, 0))
        return literal_in_unit_stands_for(tokens.front().text, unit->text, si->as_double(), documented_tolerance,
                                          !kind->second.difference);
    // With no unit after it, the number is taken to be in SI already.
    return literal_stands_for(tokens.front().text, si->as_double(), documented_tolerance);
}

}  // namespace

bool json_values_equal(const json::Value& a, const json::Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case json::Type::Null: return true;
    case json::Type::Bool: return a.as_bool() == b.as_bool();
    case json::Type::Number:
    // Numbers compare by their text and not as doubles, so no tolerance applies here.
    case json::Type::String: return a.text() == b.text();
    case json::Type::Array:
        if (a.items().size() != b.items().size()) return false;
        for (size_t i = 0; i < a.items().size(); ++i)
            if (!json_values_equal(a.items()[i], b.items()[i])) return false;
        return true;
    case json::Type::Object:
        // Equal counts, together with each key of a being found in b, make the order of members
        // irrelevant.
        if (a.members().size() != b.members().size()) return false;
        for (const auto& [key, value] : a.members()) {
            const json::Value* other = b.find(key);
            if (other == nullptr || !json_values_equal(value, *other)) return false;
        }
        return true;
    }
    return false;
}

// Only the common length is compared, so a caller that cares about surplus tokens must compare the
// sizes itself, as documented_values_equal does. Two numbers may be spelt differently if they
// agree within 1e-9; other tokens must match exactly, case included.
bool token_runs_differ(std::span<const QuestionToken> a, std::span<const QuestionToken> b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i].kind == TokenKind::Number && b[i].kind == TokenKind::Number) {
            if (!write_same_numbers(a[i].text, b[i].text, 1e-9)) return true;
        } else if (a[i].text != b[i].text) {
            return true;
        }
    }
    return false;
}

bool documented_values_equal(const json::Value& a, const json::Value& b, bool is_formula) {
    if (is_formula) {
        // There is no fallback for a formula: if either side lacks a numeric "si" the values are
        // unequal, even when the two are identical, and changed_inputs then lists that input as
        // changed.
        const json::Value* x = a.is_object() ? a.find("si") : nullptr;
        const json::Value* y = b.is_object() ? b.find("si") : nullptr;
        return x && y && x->is_number() && y->is_number() && documented_numbers_equal(*x, *y);
    }
    if (a.is_number() && b.is_number()) return documented_numbers_equal(a, b);
    if (a.is_string() && b.is_string()) {
        auto x = text_as_list(a.text());
        auto y = text_as_list(b.text());
        // The list comparison needs both texts to be lists, so "1, 2" equals "[1, 2]"; otherwise
        // the texts are compared token by token.
        if (x && y) return write_same_numbers(*x, *y, documented_tolerance);
        std::vector<QuestionToken> ta = tokenize_question(a.text());
        std::vector<QuestionToken> tb = tokenize_question(b.text());
        return ta.size() == tb.size() && !token_runs_differ(ta, tb);
    }
    if (a.is_string() && b.is_array()) {
        // A matrix documented in rows compares with the list of lists it stands for.
        return write_same_numbers(text_as_list(a.text()).value_or(a.text()), json::write(b), documented_tolerance);
    }
    if (a.is_array() && b.is_string()) return documented_values_equal(b, a, false);
    if (a.is_array() && b.is_array()) {
        if (a.items().size() != b.items().size()) return false;
        for (size_t i = 0; i < a.items().size(); ++i)
            if (!documented_values_equal(a.items()[i], b.items()[i], false)) return false;
        return true;
    }
    // Objects end up here, so numbers inside them must match by text, while numbers inside arrays
    // were compared with the tolerance above.
    return json_values_equal(a, b);
}

// Stricter than token_runs_differ: the text must be identical, so "5" and "5.0" count as a
// difference. Surplus tokens are not reported.
std::vector<size_t> differing_positions(std::span<const QuestionToken> a, std::span<const QuestionToken> b) {
    std::vector<size_t> positions;
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i].text != b[i].text) positions.push_back(i);
    return positions;
}

// Several slots may share a token, as elements of one list do. A slot is found only by its first
// token, so a variant that changes just the unit after a number finds no slot.
std::vector<std::string> slots_at_position(const SlotMap& slots, size_t position) {
    std::vector<std::string> names;
    for (const auto& [name, slot] : slots)
        if (slot.token == position) names.push_back(name);
    return names;
}

// An input present on one side only counts as changed: from a=1, b=2 to a=1, b=3, c=4 the result
// is b and c.
std::vector<std::string> changed_inputs(const json::Value& form_inputs, const json::Value& check_inputs,
                                        bool is_formula) {
    std::vector<std::string> changed;
    auto add = [&](const std::string& name) {
        if (std::find(changed.begin(), changed.end(), name) == changed.end()) changed.push_back(name);
    };
    for (const auto& [name, value] : form_inputs.members()) {
        const json::Value* other = check_inputs.find(name);
        if (other == nullptr || !documented_values_equal(value, *other, is_formula)) add(name);
    }
    for (const auto& [name, value] : check_inputs.members())
        if (form_inputs.find(name) == nullptr) add(name);
    return changed;
}

namespace {

// Every slot at the changed position must read the variant's new value of its own input.
bool check_slots(const std::vector<std::string>& names, const CheckContext& context) {
    for (const std::string& name : names) {
        // The token changed but this input's documented value did not, so the slot was reading a
        // number that belongs to something else.
        if (std::find(context.changed.begin(), context.changed.end(), name) == context.changed.end()) return false;
        const FormSlot* slot = slot_named(context.slots, name);
        if (slot == nullptr) return false;
        DocumentedForm probe;
        // The variant serves as both form and question, so its fixed words are compared with
        // themselves and only the slot's reading is put to the test. The slot's position carries
        // over because both spans have the same length.
        probe.tokens = context.check_span;
        probe.unit_tokens.assign(probe.tokens.size(), false);
        probe.outcome = "SOLVED";
        probe.key = std::string(context.key);
        probe.input_symbols = procedure_input_symbols(context.model, context.key);
        probe.bindings.push_back(FormBinding{name, BindingSlot{slot->token, slot->reading}});
        std::optional<DocumentedValues> values = match_documented_form(context.model, probe, context.check_span);
        if (!values || !values->refused.empty() || values->values.empty()) return false;
        const json::Value* stated = context.check_inputs.find(name);
        if (stated == nullptr || !checked_value_holds(values->values.front().second, context, name, *stated))
            return false;
    }
    return true;
}

// A slot found by its place after its own symbol, or a sequence found once as a word of its
// alphabet, is no coincidence: it stands without a variant that confirms it, and goes only when a
// variant refutes it.
void keep_confirmed_slots(SlotMap& slots, const std::set<std::string>& confirmed,
                          const std::set<std::string>& refuted) {
    // A name can be in both sets, and then refuted wins: one failing variant outweighs those that
    // hold.
    std::erase_if(slots, [&](const auto& slot) {
        bool needs_confirming = !slot.second.named && !std::holds_alternative<SequenceText>(slot.second.reading);
        return (needs_confirming && !confirmed.contains(slot.first)) || refuted.contains(slot.first);
    });
}

}  // namespace

void check_form_slots(const std::vector<QuestionToken>& tokens, std::string_view key, const json::Value& inputs,
                      const json::Value& checks, const Model& model, SlotMap& slots) {
    bool is_formula = find_relation(model, key) != nullptr;
    std::set<std::string> confirmed;
    std::set<std::string> refuted;
    size_t seen = 0;
    for (const json::Value& check : checks.items()) {
        if (seen++ == max_form_checks) break;
        const json::Value* q = check.find("q");
        const json::Value* check_inputs = check.find("inputs");
        if (q == nullptr || !q->is_string() || check_inputs == nullptr || !check_inputs->is_object()) continue;
        std::vector<QuestionToken> check_tokens = tokenize_question(q->text());
        auto [start, end] = question_span(check_tokens);
        std::vector<QuestionToken> check_span(check_tokens.begin() + static_cast<std::ptrdiff_t>(start),
                                              check_tokens.begin() + static_cast<std::ptrdiff_t>(end));
        if (check_span.size() != tokens.size()) continue;
        std::vector<size_t> differing = differing_positions(tokens, check_span);
        // With two or more changed tokens a changed input could not be traced to one position, so
        // such a variant neither confirms nor refutes.
        if (differing.size() != 1) continue;
        std::vector<std::string> names = slots_at_position(slots, differing.front());
        if (names.empty()) continue;
        CheckContext context{model,      key,           is_formula,
                             check_span, *check_inputs, changed_inputs(inputs, *check_inputs, is_formula),
                             slots};
        // The equal counts, with check_slots finding each name among the changed inputs, require
        // the two to be the same set. If the token holds only a slot for a while a and b both
        // changed, the variant fails and a is refuted.
        bool holds = names.size() == context.changed.size() && check_slots(names, context);
        for (const std::string& name : names) (holds ? confirmed : refuted).insert(name);
    }
    // Slots are removed only after the loop, because later variants still look up positions in the
    // full map.
    keep_confirmed_slots(slots, confirmed, refuted);
}

}  // namespace tal::ask
