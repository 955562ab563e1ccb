#include "tal/ask/form_match.hpp"

#include "tal/num.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "tal/ask/lists_units.hpp"
#include "tal/ask/question_outcome.hpp"
#include "tal/ask/written_value.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal::ask {

namespace {

// The largest whole number an integer slot takes: beyond it a double no longer holds every
// integer exactly, so the value could not be the one the question wrote.
constexpr double max_slot_integer = 9e15;

// A slot number as the input it fills: an Int for an integer slot (only when whole and small
// enough to be exact), else a Float. Non-finite numbers are never placed.
std::optional<InputValue> slot_number(double value, bool integer) {
    if (!std::isfinite(value)) return std::nullopt;
    if (!integer) return InputValue::number(value);
    if (value != std::trunc(value) || std::fabs(value) > max_slot_integer) return std::nullopt;
    return InputValue::integer(static_cast<int64_t>(value));
}

std::optional<InputValue> finite_float(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    return InputValue::number(value);
}

std::string negated_number_text(std::string_view written) {
    size_t plus = 0;
    while (plus < written.size() && written[plus] == '+') ++plus;
    return replace_all("-" + std::string(written.substr(plus)), "--", "");
}

// The value a slot's token gives, by the slot's reading; nothing when the token does not give one.
struct SlotValue {
    const QuestionToken& question;
    const QuestionToken& documented;
    std::span<const QuestionToken> following;  // the question from the slot's token on
    std::span<const QuestionToken> written;    // the question's tokens of a written text

    std::optional<InputValue> operator()(const PlainNumber& r) const {
        // "3.00000000000000001" reads as the double 3, but the number written is not whole: the
        // input's own check refuses the text as written.
        const bool whole_double = std::isfinite(question.value) && question.value == std::trunc(question.value);
        if (r.integer && whole_double && !writes_whole_number(question.text)) return InputValue::text(question.text);
        return slot_number(question.value, r.integer);
    }
    std::optional<InputValue> operator()(const Percent&) const { return finite_float(question.value / 100.0); }
    std::optional<InputValue> operator()(const NumberAndUnit& r) const {
        std::string number = r.negate ? negated_number_text(question.text) : replace_all(question.text, "--", "");
        if (!r.unit.empty()) number += " " + r.unit;
        return InputValue::text(std::move(number));
    }
    std::optional<InputValue> operator()(const ConvertedNumber& r) const {
        auto unit = parse_unit(r.unit);
        if (!unit.has_value()) return std::nullopt;
        return finite_float(question.value * unit.value().scale + unit.value().offset);
    }
    std::optional<InputValue> operator()(const ListElement& r) const {
        auto list = parse_number_list(question.text);
        if (!list || list->items().size() <= r.index) return std::nullopt;
        const json::Value& item = list->items()[r.index];
        if (!item.is_number()) return std::nullopt;
        return slot_number(item.as_double(), r.integer);
    }
    std::optional<InputValue> operator()(const WholeList&) const {
        auto list = same_depth_list();
        // A number too large for a double has no JSON number form to hand on.
        if (!list || !all_numbers_finite(*list)) return std::nullopt;
        return InputValue::from_json(std::move(*list));
    }
    std::optional<InputValue> operator()(const ListText& r) const {
        if (!same_depth_list()) return std::nullopt;
        std::string_view written = text::trim(question.text);
        if (written.size() < 2) return std::nullopt;
        std::string inner(written.substr(1, written.size() - 2));
        return InputValue::text(r.bracketed ? "[" + inner + "]" : inner);
    }

    std::optional<InputValue> operator()(const SequenceText& r) const {
        if (following.size() < r.words) return std::nullopt;
        std::string text;
        for (size_t w = 0; w < r.words; ++w) {
            const QuestionToken& word = following[w];
            if (word.kind != TokenKind::Word || word.text.empty() ||
                word.text.find_first_not_of(r.alphabet) != std::string::npos)
                return std::nullopt;
            if (w > 0) text += ' ';
            text += word.text;
        }
        return InputValue::text(std::move(text));
    }

    std::optional<InputValue> operator()(const WrittenText& r) const {
        if (written.empty()) return std::nullopt;
        if (r.inner && written.size() == 1 && written.front().kind == TokenKind::List)
            return InputValue::text(std::string(list_inner_text(written.front().text)));
        // As typed: a line break between rows or pairs is theirs.
        return InputValue::text(written_text(written));
    }

    // The question's list, when both tokens read as lists of the same nesting depth.
    std::optional<json::Value> same_depth_list() const {
        auto list = parse_number_list(question.text);
        auto form_list = parse_number_list(documented.text);
        if (!list || !form_list || list_depth(*list) != list_depth(*form_list)) return std::nullopt;
        return list;
    }
};

// Where the form's tokens stand in the question: a written text may cover more or fewer tokens
// than the documented one, so positions after it shift.
struct Alignment {
    std::vector<size_t> at;     // per form token, its position in the question
    std::vector<size_t> until;  // per form token, the end of the question's tokens it stands for
};

std::optional<InputValue> read_binding(const FormBinding& binding, const DocumentedForm& form,
                                       std::span<const QuestionToken> span, const Alignment& alignment) {
    if (const json::Value* fixed = binding.fixed()) return json_to_input(*fixed);
    const BindingSlot& slot = *binding.slot();
    const size_t at = alignment.at[slot.token];
    const std::span<const QuestionToken> written = span.subspan(at, alignment.until[slot.token] - at);
    return std::visit(SlotValue{span[at], form.tokens[slot.token], span.subspan(at), written}, slot.reading);
}

bool is_element_slot(const FormBinding* binding) {
    return std::holds_alternative<ListElement>(binding->slot()->reading);
}

// A slotted list position: the documented items outside the slots must stay as documented.
bool list_slots_agree(const QuestionToken& f, const QuestionToken& q, const std::vector<const FormBinding*>& slots) {
    auto documented = parse_number_list(f.text);
    auto asked = parse_number_list(q.text);
    if (!documented || !asked || documented->items().size() != asked->items().size()) return false;
    for (size_t j = 0; j < asked->items().size(); ++j) {
        if (!asked->items()[j].is_number()) return false;
        bool slotted = false;
        for (const FormBinding* binding : slots)
            if (is_element_slot(binding) && std::get<ListElement>(binding->slot()->reading).index == j) slotted = true;
        if (!slotted && !number_lists_equal(documented->items()[j], asked->items()[j])) return false;
    }
    return true;
}

// Where the form names one of its inputs before "=" or ":", the position of that input's symbol.
std::optional<size_t> symbol_at(const DocumentedForm& form, size_t i) {
    const QuestionToken& f = form.tokens[i];
    if (f.kind != TokenKind::Word || i + 1 >= form.tokens.size()) return std::nullopt;
    const std::string& sign = form.tokens[i + 1].text;
    if (sign != "=" && sign != ":") return std::nullopt;
    auto symbol = std::find(form.input_symbols.begin(), form.input_symbols.end(), f.text);
    if (symbol == form.input_symbols.end()) return std::nullopt;
    return static_cast<size_t>(symbol - form.input_symbols.begin());
}

bool positions_agree(const QuestionToken& f, const QuestionToken& q, bool unit_token) {
    if (unit_token || is_case_significant_word(f) || is_case_significant_word(q)) {
        if (f.text == q.text) return true;
    } else if (f.kind == q.kind && f.lower == q.lower) {
        return true;
    }
    return f.kind == TokenKind::List && q.kind == TokenKind::List &&
           without_white_space(f.lower) == without_white_space(q.lower);
}

}  // namespace

std::string without_white_space(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        text::Decoded d = text::decode_at(text, i);
        if (!text::is_white_space(d.code_point)) out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

bool is_case_significant_word(const QuestionToken& token) {
    if (token.kind != TokenKind::Word || is_stop_word(token.lower)) return false;
    size_t count = 0;
    for (char32_t c : text::code_points(token.text)) {
        if (count > 0 && text::is_uppercase(c)) return true;
        ++count;
    }
    return count < 3;
}

bool form_token_agrees(const DocumentedForm& form, size_t i, const QuestionToken& q) {
    // The question's word names the form's input by the one lookup of symbols: "N_aa", which fits
    // n_AA, n_Aa and n_aa only ignoring case, names none of them.
    if (std::optional<size_t> symbol = symbol_at(form, i)) {
        if (q.kind != TokenKind::Word) return false;
        const std::vector<std::string_view> symbols(form.input_symbols.begin(), form.input_symbols.end());
        return text::lookup_symbol(symbols, q.text).index == symbol;
    }
    bool unit_token = i < form.unit_tokens.size() && form.unit_tokens[i];
    return positions_agree(form.tokens[i], q, unit_token);
}

std::vector<const FormBinding*> form_slots_at(const DocumentedForm& form, size_t i) {
    std::vector<const FormBinding*> slots;
    for (const FormBinding& binding : form.bindings)
        if (const BindingSlot* slot = binding.slot(); slot != nullptr && slot->token == i) slots.push_back(&binding);
    return slots;
}

bool slot_position_agrees(const DocumentedForm& form, size_t i, const QuestionToken& q) {
    const std::vector<const FormBinding*> slots = form_slots_at(form, i);
    if (form.tokens[i].kind != q.kind) return false;
    const bool element_slot = std::any_of(slots.begin(), slots.end(), is_element_slot);
    return !element_slot || list_slots_agree(form.tokens[i], q, slots);
}

std::optional<InputValue> read_form_slot(const BindingSlot& slot, const DocumentedForm& form,
                                         std::span<const QuestionToken> span, size_t at) {
    return std::visit(SlotValue{span[at], form.tokens[slot.token], span.subspan(at), span.subspan(at, 1)},
                      slot.reading);
}

std::optional<InputList> match_documented_form(const DocumentedForm& form, std::span<const QuestionToken> span) {
    const size_t n = form.tokens.size();
    auto agrees = [&](size_t i, size_t q) { return form_token_agrees(form, i, span[q]); };
    // Most forms are told apart by their length or their first words: those tests come before any
    // work on the slots.
    bool has_written = false;
    size_t written_tokens = 0;  // tokens of the form inside written texts, less one each
    size_t first_slot = n;
    for (const FormBinding& binding : form.bindings) {
        const BindingSlot* slot = binding.slot();
        if (slot == nullptr || slot->token >= n) continue;
        first_slot = std::min(first_slot, slot->token);
        if (const auto* text = std::get_if<WrittenText>(&slot->reading)) {
            written_tokens += std::min(text->tokens, n - slot->token) - 1;
            has_written = true;
        }
    }
    if (has_written ? span.size() < n - written_tokens : span.size() != n) return std::nullopt;
    for (size_t i = 0; i < first_slot && i < span.size(); ++i)
        if (!agrees(i, i)) return std::nullopt;

    std::unordered_map<size_t, std::vector<const FormBinding*>> slots_at;
    std::vector<bool> in_sequences(n, false);  // the later words of a slot of several sequences
    std::vector<size_t> written_at(n, 0);      // the documented length of a written text starting here
    for (const FormBinding& binding : form.bindings) {
        const BindingSlot* slot = binding.slot();
        if (slot == nullptr || slot->token >= n) continue;
        slots_at[slot->token].push_back(&binding);
        if (const auto* sequences = std::get_if<SequenceText>(&slot->reading))
            for (size_t w = 1; w < sequences->words && slot->token + w < n; ++w) in_sequences[slot->token + w] = true;
        if (const auto* text = std::get_if<WrittenText>(&slot->reading))
            written_at[slot->token] = std::min(text->tokens, n - slot->token);
    }
    Alignment alignment{std::vector<size_t>(n, 0), std::vector<size_t>(n, 0)};
    size_t q = 0;
    for (size_t i = 0; i < n;) {
        if (written_at[i] > 0) {
            // The text ends where the one rule of written values ends it, as the reader reads it;
            // the form's next words must stand right there.
            const size_t after = i + written_at[i];
            const size_t end = written_value_end(span, q, form.input_symbols);
            if (end <= q) return std::nullopt;
            for (size_t k = i; k < after; ++k) alignment.at[k] = q;
            alignment.until[i] = end;
            q = end;
            i = after;
            continue;
        }
        if (q >= span.size()) return std::nullopt;
        const size_t fi = i++;
        const size_t qi = q++;
        alignment.at[fi] = qi;
        alignment.until[fi] = qi + 1;
        if (in_sequences[fi]) continue;  // read with the slot's first word
        auto slotted = slots_at.find(fi);
        if (slotted != slots_at.end()) {
            const QuestionToken& f = form.tokens[fi];
            if (f.kind != span[qi].kind) return std::nullopt;
            bool element_slot = std::any_of(slotted->second.begin(), slotted->second.end(), is_element_slot);
            if (element_slot && !list_slots_agree(f, span[qi], slotted->second)) return std::nullopt;
            continue;
        }
        if (!agrees(fi, qi)) return std::nullopt;
    }
    if (q != span.size()) return std::nullopt;

    InputList values;
    values.reserve(form.bindings.size());
    for (const FormBinding& binding : form.bindings) {
        auto value = read_binding(binding, form, span, alignment);
        if (!value) return std::nullopt;
        values.emplace_back(binding.input, std::move(*value));
    }
    return values;
}

}  // namespace tal::ask
