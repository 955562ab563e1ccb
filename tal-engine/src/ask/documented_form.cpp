#include "tal/ask/documented_form.hpp"

#include <algorithm>
#include <cmath>

#include "tal/ask/form_checks.hpp"
#include "tal/ask/form_match.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/written_value.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

// Typed and documented numbers are the same when within this relative distance.
constexpr double close_tolerance = 1e-9;

// Whether the number literal written stands for the documented number, once its unit converts it.
bool close(const QuestionToken& token, double documented, double scale = 1.0, double offset = 0.0) {
    return literal_stands_for(token.text, documented, close_tolerance, scale, offset);
}

// A documented number is integral when its text reads as a signed or an unsigned 64-bit integer:
// digits alone, no more than the largest unsigned one has.
bool is_integral(const json::Value& number) {
    if (number.as_int64()) return true;
    static constexpr std::string_view largest = "18446744073709551615";
    const std::string& text = number.text();
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return text.size() < largest.size() || (text.size() == largest.size() && text <= largest);
}

bool follows_exponent(const std::vector<QuestionToken>& tokens, size_t i) { return i > 0 && tokens[i - 1].text == "^"; }

// The "si" member of a formula's documented value, when it is a finite number.
const json::Value* si_number(const json::Value& value) {
    const json::Value* si = value.is_object() ? value.find("si") : nullptr;
    if (si == nullptr || !si->is_number() || !std::isfinite(si->as_double())) return nullptr;
    return si;
}

const RelationSymbol* find_symbol(const Relation& relation, std::string_view name) {
    for (const RelationSymbol& symbol : relation.symbols)
        if (symbol.name == name) return &symbol;
    return nullptr;
}

// A formula's quantity written as a number, perhaps with a unit, compared in SI.
std::optional<SlotReading> formula_number_reading(const std::vector<QuestionToken>& tokens, size_t i,
                                                  const Relation& relation, std::string_view name,
                                                  const json::Value& documented, const Model& model) {
    const RelationSymbol* symbol = find_symbol(relation, name);
    if (symbol == nullptr) return std::nullopt;
    auto kind = model.kinds.find(symbol->kind);
    if (kind == model.kinds.end()) return std::nullopt;
    const json::Value* si = si_number(documented);
    if (si == nullptr) return std::nullopt;
    std::optional<UnitReading> unit = read_unit_after(tokens, i);
    if (unit && !same_dimension(unit->dimension, kind->second.dim)) unit.reset();
    if (!unit && !is_dimensionless(kind->second.dim)) return std::nullopt;
    // As quantity_to_si converts it: a difference of temperatures takes no offset.
    auto stands_for = [&](double si_number) {
        return unit ? literal_in_unit_stands_for(tokens[i].text, unit->text, si_number, close_tolerance,
                                                 !kind->second.difference)
                    : close(tokens[i], si_number);
    };
    const std::string unit_text = unit ? unit->text : std::string();
    const double s = si->as_double();
    if (stands_for(s)) return NumberAndUnit{unit_text, false};
    if (stands_for(-s)) return NumberAndUnit{unit_text, true};
    return std::nullopt;
}

// A whole documented number says nothing about the numbers the input takes: only an input of type
// "integer" asks for whole numbers (a documented Vmax of 1 must not refuse 0.5). A key that names
// no procedure keeps the documented number's own kind.
bool integer_slot(const json::Value& documented, const ProcedureInput* input) {
    return is_integral(documented) && (input == nullptr || input->type == "integer");
}

std::optional<SlotReading> number_reading(const std::vector<QuestionToken>& tokens, size_t i,
                                          const json::Value& documented, const ProcedureInput* input) {
    const QuestionToken& token = tokens[i];
    if (documented.is_number()) {
        double v = documented.as_double();
        if (close(token, v)) return PlainNumber{integer_slot(documented, input)};
        if (i + 1 < tokens.size() && tokens[i + 1].text == "%" && close(token, v, 0.01)) return Percent{};
        std::optional<UnitReading> unit = read_unit_after(tokens, i);
        if (unit && literal_in_unit_stands_for(token.text, unit->text, v, close_tolerance))
            return ConvertedNumber{unit->text};
        return std::nullopt;
    }
    if (documented.is_string()) {
        std::vector<QuestionToken> written = tokenize_question(documented.text());
        if (written.empty() || written[0].kind != TokenKind::Number ||
            !write_same_numbers(written[0].text, token.text, close_tolerance))
            return std::nullopt;
        std::string_view text = text::trim(documented.text());
        if (!text.starts_with(written[0].text)) return std::nullopt;
        std::string_view rest = text::trim(text.substr(written[0].text.size()));
        if (rest.empty()) return std::nullopt;
        std::optional<UnitReading> unit = read_unit_after(tokens, i);
        if (unit && unit->text == rest) return NumberAndUnit{std::string(rest), false};
    }
    return std::nullopt;
}

// A sequence written as one word for a text input, or several aligned sequences of at least two
// letters each separated by single blanks: the user's own sequences stand in their place.
std::optional<SlotReading> sequence_reading(const std::vector<QuestionToken>& tokens, size_t i,
                                            const json::Value& documented, const ProcedureInput* input) {
    if (input == nullptr || input->type != "text" || !documented.is_string()) return std::nullopt;
    std::string_view text = documented.text();
    std::string letters;
    size_t words = 0;
    for (size_t start = 0; start <= text.size(); ++words) {
        size_t end = std::min(text.find(' ', start), text.size());
        size_t at = i + words;
        if (at >= tokens.size() || tokens[at].kind != TokenKind::Word ||
            tokens[at].text != text.substr(start, end - start))
            return std::nullopt;
        letters += tokens[at].text;
        start = end + 1;
    }
    if (words > 1)
        for (size_t w = 0; w < words; ++w)
            if (tokens[i + w].text.size() < 2) return std::nullopt;
    std::optional<std::string_view> alphabet = sequence_alphabet(letters);
    if (!alphabet) return std::nullopt;
    return SequenceText{std::string(*alphabet), words};
}

// The documented text written from position i on (after its input's symbol): how many tokens it
// covers, or a bracketed list whose inner text it is. The one rule of written values must end it
// right there, so that the documented question reads as its own form and a text of another length
// ends where the reader would end it.
std::optional<SlotReading> written_text_reading(const std::vector<QuestionToken>& tokens, size_t i,
                                                const json::Value& documented, const ProcedureInput* input,
                                                const Procedure* procedure) {
    if (input == nullptr || procedure == nullptr || !takes_written_value(*input) || !documented.is_string())
        return std::nullopt;
    // Pairs of numbers are a list of numbers, which the list readings take.
    if (input->type == "edges" && number_list_shape("[" + documented.text() + "]")) return std::nullopt;
    const std::string wanted = without_white_space(documented.text());
    if (wanted.empty()) return std::nullopt;
    std::optional<WrittenText> reading;
    if (tokens[i].kind == TokenKind::List && without_white_space(list_inner_text(tokens[i].text)) == wanted)
        reading = WrittenText{1, true};
    std::string written;
    for (size_t end = i; !reading && end < tokens.size() && written.size() < wanted.size(); ++end) {
        written += without_white_space(tokens[end].text);
        if (written == wanted) reading = WrittenText{end + 1 - i, false};
    }
    if (!reading) return std::nullopt;
    if (written_value_end(tokens, i, input_symbols(*procedure)) != i + reading->tokens) return std::nullopt;
    return *reading;
}

void add_list_candidates(const std::vector<QuestionToken>& tokens, size_t i, const std::string& name,
                         const json::Value& documented, const ProcedureInput* input,
                         std::vector<SlotCandidate>& candidates) {
    const std::string& list = tokens[i].text;
    const std::optional<NumberListShape> shape = number_list_shape(list);
    if (!shape) return;
    if (documented.is_string()) {
        std::string_view text = text::trim(documented.text());
        bool bracketed = text.starts_with("[");
        const std::string written = bracketed ? std::string(text) : "[" + std::string(text) + "]";
        if (number_list_shape(written)) {
            if (write_same_numbers(list, written, close_tolerance))
                candidates.push_back({name, i, std::nullopt, ListText{bracketed}});
        } else if (input != nullptr && input->type == "matrix") {
            // A matrix documented in rows ("1 -1 0; 0 1 -1") and written as a list of lists.
            if (write_same_numbers(list, text, close_tolerance))
                candidates.push_back({name, i, std::nullopt, WholeList{}});
        }
        return;
    }
    if (documented.is_array()) {
        if (write_same_numbers(list, json::write(documented), close_tolerance))
            candidates.push_back({name, i, std::nullopt, WholeList{}});
        return;
    }
    // Only a flat list's items are numbers of their own.
    if (!documented.is_number() || !std::isfinite(documented.as_double()) || shape->depth != 1) return;
    bool integral = integer_slot(documented, input);
    const std::vector<std::string> items = split_list_text(list);
    for (size_t j = 0; j < items.size(); ++j)
        if (literal_stands_for(items[j], documented.as_double(), close_tolerance))
            candidates.push_back({name, i, j, ListElement{j, integral}});
}

const ProcedureInput* find_input(const Procedure* procedure, std::string_view symbol) {
    if (procedure == nullptr) return nullptr;
    for (const ProcedureInput& input : procedure->inputs)
        if (input.symbol == symbol) return &input;
    return nullptr;
}

// The documented input whose symbol and "=" or ":" stand right before position i, when the
// procedure takes it: the value there is that input's by its place, whatever other input happens to
// have the same documented value.
const std::string* named_at(const std::vector<QuestionToken>& tokens, size_t i, const json::Value& inputs,
                            const Procedure* procedure) {
    if (i < 2 || tokens[i - 2].kind != TokenKind::Word || (tokens[i - 1].text != "=" && tokens[i - 1].text != ":"))
        return nullptr;
    for (const auto& [name, documented] : inputs.members())
        if (name == tokens[i - 2].text && find_input(procedure, name) != nullptr) return &name;
    return nullptr;
}

// The candidates of one token for the inputs it may hold (only the named one after a symbol).
void add_token_candidates(const std::vector<QuestionToken>& tokens, size_t i, const json::Value& inputs,
                          const Relation* relation, const Procedure* procedure, const Model& model,
                          const std::string* named, std::vector<SlotCandidate>& candidates) {
    const QuestionToken& token = tokens[i];
    for (const auto& [name, documented] : inputs.members()) {
        if (named != nullptr && name != *named) continue;
        const ProcedureInput* input = find_input(procedure, name);
        if (named != nullptr)
            if (auto reading = written_text_reading(tokens, i, documented, input, procedure)) {
                candidates.push_back({name, i, std::nullopt, std::move(*reading)});
                continue;
            }
        if (token.kind == TokenKind::Symbol) continue;
        if (token.kind == TokenKind::Word) {
            if (auto reading = sequence_reading(tokens, i, documented, input))
                candidates.push_back({name, i, std::nullopt, std::move(*reading)});
            continue;
        }
        if (token.kind == TokenKind::List) {
            if (relation == nullptr) add_list_candidates(tokens, i, name, documented, input, candidates);
            continue;
        }
        std::optional<SlotReading> reading = relation != nullptr
                                                 ? formula_number_reading(tokens, i, *relation, name, documented, model)
                                                 : number_reading(tokens, i, documented, input);
        if (reading) candidates.push_back({name, i, std::nullopt, std::move(*reading)});
    }
}

// Every place where a documented value is found, in token order and then input order. An input
// found after its own symbol keeps only that place: its value found elsewhere is a coincidence.
std::vector<SlotCandidate> slot_candidates(const std::vector<QuestionToken>& tokens, const json::Value& inputs,
                                           const Relation* relation, const Procedure* procedure, const Model& model) {
    std::vector<SlotCandidate> candidates;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (follows_exponent(tokens, i)) continue;
        const std::string* named = relation == nullptr ? named_at(tokens, i, inputs, procedure) : nullptr;
        // A symbol is a value only as the start of a text written after its input's symbol (a tree).
        if (tokens[i].kind == TokenKind::Symbol && named == nullptr) continue;
        const size_t first = candidates.size();
        add_token_candidates(tokens, i, inputs, relation, procedure, model, named, candidates);
        for (size_t c = first; c < candidates.size(); ++c) candidates[c].named = named != nullptr;
        // The tokens of a written text are that text, never a value of their own.
        for (size_t c = first; c < candidates.size(); ++c)
            if (const auto* text = std::get_if<WrittenText>(&candidates[c].reading)) i += text->tokens - 1;
    }
    std::erase_if(candidates, [&](const SlotCandidate& c) {
        return !c.named && std::any_of(candidates.begin(), candidates.end(),
                                       [&](const SlotCandidate& d) { return d.named && d.input == c.input; });
    });
    return candidates;
}

// A value is trusted only when it is found at one place and that place's text is unique.
bool is_unique(const SlotCandidate& c, const std::vector<SlotCandidate>& candidates,
               const std::vector<QuestionToken>& tokens) {
    size_t at_place = 0;
    size_t same_input = 0;
    for (const SlotCandidate& d : candidates) {
        if (d.token == c.token && (!d.element || !c.element || *d.element == *c.element)) ++at_place;
        if (d.input == c.input) ++same_input;
    }
    if (at_place != 1 || same_input != 1) return false;
    if (c.named) return true;  // its place, not its text, says whose value it is
    const QuestionToken& token = tokens[c.token];
    if (token.kind == TokenKind::Symbol) return true;
    for (size_t p = 0; p < tokens.size(); ++p) {
        if (p == c.token || follows_exponent(tokens, p)) continue;
        if (tokens[p].kind == token.kind && tokens[p].lower == token.lower) return false;
    }
    return true;
}

const std::string* unit_of(const SlotReading& reading) {
    if (const auto* r = std::get_if<NumberAndUnit>(&reading)) return &r->unit;
    if (const auto* r = std::get_if<ConvertedNumber>(&reading)) return &r->unit;
    return nullptr;
}

std::string string_member(const json::Value& item, std::string_view key) {
    const json::Value* value = item.find(key);
    return value != nullptr && value->is_string() ? value->text() : std::string();
}

}  // namespace

const std::array<std::string_view, 4> SEQUENCE_ALPHABETS = {"ACGT", "ACGU", "ACGTU", "ACDEFGHIKLMNPQRSTVWY"};

std::optional<std::string_view> sequence_alphabet(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (std::string_view alphabet : SEQUENCE_ALPHABETS)
        if (text.find_first_not_of(alphabet) == std::string_view::npos) return alphabet;
    return std::nullopt;
}

const std::vector<std::vector<std::string_view>> LEAD_IN_PHRASES = {
    {"please"}, {"can", "you"}, {"could", "you"}, {"what", "is"}, {"what", "are"}, {"what's"}, {"whats"},
    {"find"},   {"compute"},    {"calculate"},    {"determine"},  {"evaluate"},    {"give"},   {"get"},
    {"obtain"}, {"tell", "me"}, {"work", "out"},  {"me"},         {"the"},
};

std::pair<size_t, size_t> question_span(const std::vector<QuestionToken>& tokens) {
    auto fits = [&](const std::vector<std::string_view>& phrase, size_t start) {
        if (phrase.size() >= tokens.size() - start) return false;
        for (size_t j = 0; j < phrase.size(); ++j) {
            const QuestionToken& token = tokens[start + j];
            if (token.kind != TokenKind::Word || token.lower != phrase[j]) return false;
        }
        return true;
    };
    size_t start = 0;
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& phrase : LEAD_IN_PHRASES) {
            if (fits(phrase, start)) {
                start += phrase.size();
                moved = true;
                break;
            }
        }
    }
    size_t end = tokens.size();
    while (end > start && tokens[end - 1].kind == TokenKind::Symbol &&
           (tokens[end - 1].text == "." || tokens[end - 1].text == "?" || tokens[end - 1].text == "!"))
        --end;
    return {start, end};
}

std::vector<std::string> procedure_input_symbols(const Model& model, std::string_view key) {
    if (find_relation(model, key) != nullptr) return {};
    for (const Procedure& procedure : model.procedures)
        if (procedure.key == key) return input_symbols(procedure);
    return {};
}

const Relation* find_relation(const Model& model, std::string_view key) {
    for (const Relation& relation : model.relations)
        if (relation.key == key) return &relation;
    return nullptr;
}

SlotMap locate_slots(const std::vector<QuestionToken>& tokens, const std::string& key, const json::Value& inputs,
                     const Model& model) {
    const Relation* relation = find_relation(model, key);
    const Procedure* procedure = nullptr;
    if (relation == nullptr)
        for (const Procedure& candidate : model.procedures)
            if (candidate.key == key) {
                procedure = &candidate;
                break;
            }
    std::vector<SlotCandidate> candidates = slot_candidates(tokens, inputs, relation, procedure, model);
    SlotMap slots;
    for (const SlotCandidate& c : candidates)
        if (is_unique(c, candidates, tokens))
            slots.push_back({c.input, FormSlot{c.token, c.element, c.reading, c.named}});
    return slots;
}

std::optional<DocumentedForm> read_documented_form(const json::Value& item, const Model& model) {
    const json::Value* question = item.find("q");
    if (question == nullptr || !question->is_string()) return std::nullopt;
    std::vector<QuestionToken> all = tokenize_question(question->text());
    auto [start, end] = question_span(all);
    DocumentedForm form;
    form.tokens.assign(std::make_move_iterator(all.begin() + static_cast<ptrdiff_t>(start)),
                       std::make_move_iterator(all.begin() + static_cast<ptrdiff_t>(end)));
    form.unit_tokens.assign(form.tokens.size(), false);
    form.outcome = string_member(item, "outcome");
    if (form.outcome != "SOLVED") return form;

    std::string key = string_member(item, "key");
    const json::Value* inputs = item.find("inputs");
    if (key.empty() || inputs == nullptr || !inputs->is_object()) return std::nullopt;
    SlotMap slots = locate_slots(form.tokens, key, *inputs, model);
    if (const json::Value* checks = item.find("checks"); checks != nullptr && checks->is_array())
        check_form_slots(form.tokens, key, *inputs, *checks, model, slots);

    const bool is_formula = find_relation(model, key) != nullptr;
    for (const auto& [input_name, documented] : inputs->members()) {
        // A named reference, since clang does not capture structured bindings in a lambda.
        const std::string& name = input_name;
        auto slot = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.first == name; });
        if (slot != slots.end()) {
            const FormSlot& place = slot->second;
            if (const std::string* unit = unit_of(place.reading); unit != nullptr && !unit->empty()) {
                if (std::optional<UnitReading> read = read_unit_after(form.tokens, place.token))
                    for (size_t p = place.token + 1; p <= place.token + read->tokens && p < form.tokens.size(); ++p)
                        form.unit_tokens[p] = true;
            }
            form.bindings.push_back({name, BindingSlot{place.token, place.reading}});
        } else if (is_formula) {
            const json::Value* si = si_number(documented);
            if (si == nullptr) return std::nullopt;
            form.bindings.push_back({name, *si});
        } else {
            form.bindings.push_back({name, documented});
        }
    }
    form.input_symbols = procedure_input_symbols(model, key);
    form.key = std::move(key);
    if (const json::Value* target = item.find("target"); target != nullptr && target->is_string())
        form.target = target->text();
    return form;
}

}  // namespace tal::ask
