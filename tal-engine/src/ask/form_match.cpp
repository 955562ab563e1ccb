#include "tal/ask/form_match.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "tal/ask/lists_units.hpp"
#include "tal/ask/question_outcome.hpp"
#include "tal/ask/written_value.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

// A formula's quantity that the form documents with the opposite sign ("a loss of 5") is handed to
// the relation with the sign the quantity has.
std::string negated_number_text(std::string_view written) {
    size_t plus = 0;
    while (plus < written.size() && written[plus] == '+') ++plus;
    return replace_all("-" + std::string(written.substr(plus)), "--", "");
}

// What a slot's text gave: the text as written, and the reader's value or refusal.
struct SlotRead {
    std::string written;
    ValueRead read;
};

// The tokens that write a unit after a slot's number: written together, they spell the unit the
// form documents ("mmol/L" is "mmol", "/", "L").
std::optional<size_t> unit_tokens(std::span<const QuestionToken> following, std::string_view unit) {
    std::string spelt;
    for (size_t k = 1; k < following.size() && spelt.size() < unit.size(); ++k) {
        spelt += following[k].text;
        if (spelt == unit) return k;
    }
    return std::nullopt;
}

// The value a slot's token gives: the text written there (the number with its "%" or its unit, a
// list, a sequence, a text) as typed, never as the tokenizer mapped its dashes and signs, read by the
// one reader of a value's text. Nothing when the question's tokens do not have the slot's shape; the
// reader's refusal when it refuses the text.
struct SlotValue {
    const Model& model;
    const ProcedureInput* input;  // nothing for a formula's quantity
    const QuestionToken& question;
    const QuestionToken& documented;
    std::span<const QuestionToken> following;  // the question from the slot's token on
    std::span<const QuestionToken> written;    // the question's tokens of a written text
    // The texts written for the form's other texts (a tree beside taxa): a word without meaning
    // after or before this one's value that is a name there is the value's.
    std::vector<std::string> beside;
    // The words that close the sentence after the last value (", cheers mate!"), for a value of
    // words that ends the question: its reader says whose they are.
    std::span<const QuestionToken> tail = {};

    std::string with_tail(std::string text) const {
        for (const QuestionToken& token : tail) text += token.written_space + token.written;
        return text;
    }
    // A value of words read as a question's words are: the reader says which words after it are the
    // sentence's.
    std::optional<SlotRead> read_in_sentence(std::string text) const {
        ValueRead value = read_value(model, *input, text, ValueSetting{Door::Question, true, beside}).read;
        return SlotRead{std::move(text), std::move(value)};
    }

    // `as_text`: the form documents the value as a text (a list in its brackets), and hands on the
    // text the reader accepted.
    std::optional<SlotRead> read(std::string text, bool as_text = false) const {
        if (input == nullptr) return SlotRead{text, InputValue::text(text)};
        ValueRead read = read_value_text(model, *input, text);
        if (auto* value = std::get_if<InputValue>(&read); value && !as_text)
            read = value_handed_on(*input, std::move(*value));
        return SlotRead{std::move(text), std::move(read)};
    }
    // A list read whole, in its brackets, as every door reads it (its refusal quotes the brackets),
    // and handed on as the inner text the form documents when the reader leaves it a text.
    static std::optional<SlotRead> inner_of(std::optional<SlotRead> whole) {
        if (!whole) return whole;
        if (auto* value = std::get_if<InputValue>(&whole->read))
            if (const auto* text = std::get_if<std::string>(&value->value))
                whole->read = InputValue::text(std::string(list_inner_text(*text)));
        return whole;
    }
    std::optional<SlotRead> read_tokens(size_t count) const {
        if (following.size() < count) return std::nullopt;
        return read(written_text(following.first(count)));
    }

    std::optional<SlotRead> operator()(const PlainNumber&) const { return read_tokens(1); }
    std::optional<SlotRead> operator()(const Percent&) const {
        if (following.size() < 2 || following[1].text != "%") return std::nullopt;
        return read_tokens(2);
    }
    std::optional<SlotRead> operator()(const NumberAndUnit& r) const {
        if (input == nullptr) {
            // A formula's quantity is the relation's to read, with its unit.
            std::string number = r.negate ? negated_number_text(question.text) : replace_all(question.text, "--", "");
            if (!r.unit.empty()) number += " " + r.unit;
            return SlotRead{number, InputValue::text(number)};
        }
        if (r.unit.empty()) return read_tokens(1);
        const std::optional<size_t> unit = unit_tokens(following, r.unit);
        if (!unit) return std::nullopt;
        return read_tokens(1 + *unit);
    }
    std::optional<SlotRead> operator()(const ConvertedNumber& r) const {
        const std::optional<size_t> unit = unit_tokens(following, r.unit);
        if (!unit) return std::nullopt;
        return read_tokens(1 + *unit);
    }
    std::optional<SlotRead> operator()(const ListElement& r) const {
        const std::vector<std::string> items = split_list_text(question.written);
        if (items.size() <= r.index) return std::nullopt;
        return read(items[r.index]);
    }
    std::optional<SlotRead> operator()(const WholeList&) const {
        if (!same_depth_list()) return std::nullopt;
        return read(question.written);
    }
    std::optional<SlotRead> operator()(const ListText& r) const {
        if (!same_depth_list()) return std::nullopt;
        if (r.bracketed) return read(question.written, true);
        return inner_of(read(question.written, true));
    }

    std::optional<SlotRead> operator()(const SequenceText& r) const {
        if (following.size() < r.words) return std::nullopt;
        for (size_t w = 0; w < r.words; ++w) {
            const QuestionToken& word = following[w];
            if (word.kind != TokenKind::Word || word.text.empty() ||
                word.text.find_first_not_of(r.alphabet) != std::string::npos)
                return std::nullopt;
        }
        std::string text = joined_text(following.first(r.words));
        if (!tail.empty() && input != nullptr) return read_in_sentence(with_tail(std::move(text)));
        return read(std::move(text));
    }

    std::optional<SlotRead> operator()(const WrittenText& r) const {
        if (written.empty()) return std::nullopt;
        if (r.inner && written.size() == 1 && written.front().kind == TokenKind::List)
            return inner_of(read(written.front().written));
        // As typed: a line break between rows or pairs is theirs. A question is a sentence: the
        // reader says which words after the value are the sentence's.
        if (input == nullptr) return read(written_text(written));
        return read_in_sentence(with_tail(written_text(written)));
    }

    // Whether the question's list and the form's nest alike, both lists of numbers.
    bool same_depth_list() const {
        const std::optional<NumberListShape> list = number_list_shape(question.text);
        const std::optional<NumberListShape> form_list = number_list_shape(documented.text);
        return list && form_list && list->depth == form_list->depth;
    }
};

const ProcedureInput* slot_input(const Model& model, const DocumentedForm& form, std::string_view name) {
    for (const Procedure& procedure : model.procedures) {
        if (procedure.key != form.key) continue;
        for (const ProcedureInput& input : procedure.inputs)
            if (input.symbol == name) return &input;
    }
    return nullptr;
}

// An input the form's capability does not list is read as the kind of value its slot documents: a
// number (a whole one for an integer slot), a list of numbers nested as the documented one, or a
// text. A formula's quantity has no input: the relation reads its text with its unit.
std::optional<ProcedureInput> stand_in_input(std::string_view name, const SlotReading& reading,
                                             const QuestionToken& documented) {
    if (std::holds_alternative<NumberAndUnit>(reading)) return std::nullopt;
    ProcedureInput input;
    input.symbol = std::string(name);
    if (const auto* plain = std::get_if<PlainNumber>(&reading)) input.type = plain->integer ? "integer" : "number";
    else if (const auto* element = std::get_if<ListElement>(&reading))
        input.type = element->integer ? "integer" : "number";
    else if (std::holds_alternative<Percent>(reading) || std::holds_alternative<ConvertedNumber>(reading))
        input.type = "number";
    else if (std::holds_alternative<WholeList>(reading) || std::holds_alternative<ListText>(reading)) {
        const std::optional<NumberListShape> list = number_list_shape(documented.text);
        input.type = list && list->depth == 2 ? "matrix" : "vector";
    } else input.type = "text";
    // A percentage of a slot no capability describes is a share of a whole.
    if (std::holds_alternative<Percent>(reading)) input.meaning = "fraction";
    return input;
}

// The value of one slot, or the reader's refusal framed as every refused value is framed: the
// symbol and what was written for it when the question names it there, else what was written.
std::optional<SlotRead> read_slot(const Model& model, const std::string& name, const BindingSlot& slot,
                                  const DocumentedForm& form, std::span<const QuestionToken> span, size_t at,
                                  size_t until, std::vector<std::string> beside,
                                  std::span<const QuestionToken> tail = {}) {
    const ProcedureInput* input = slot_input(model, form, name);
    const std::optional<ProcedureInput> stand_in = input ? std::nullopt
                                                         : stand_in_input(name, slot.reading, form.tokens[slot.token]);
    const SlotValue value{model,
                          input      ? input
                          : stand_in ? &*stand_in
                                     : nullptr,
                          span[at],
                          form.tokens[slot.token],
                          span.subspan(at),
                          span.subspan(at, until - at),
                          std::move(beside),
                          tail};
    return std::visit(value, slot.reading);
}

void add_read(DocumentedValues& out, const std::string& name, SlotRead slot, bool named) {
    if (auto* value = std::get_if<InputValue>(&slot.read)) {
        out.values.emplace_back(name, std::move(*value));
        return;
    }
    const ValueRefusal& refused = std::get<ValueRefusal>(slot.read);
    out.refused.push_back(name);
    out.doubts.push_back(named ? fmt::format("{} = {}: {}", name, slot.written, refused.reason)
                               : fmt::format("{}: {}", slot.written, refused.reason));
}

// Where the form's tokens stand in the question: a written text may cover more or fewer tokens
// than the documented one, so positions after it shift.
struct Alignment {
    std::vector<size_t> at;     // per form token, its position in the question
    std::vector<size_t> until;  // per form token, the end of the question's tokens it stands for
};

// The form writes the slot right after its input's symbol and "=" or ":".
bool named_slot(const DocumentedForm& form, const std::string& name, const BindingSlot& slot) {
    return slot.token >= 2 && (form.tokens[slot.token - 1].text == "=" || form.tokens[slot.token - 1].text == ":") &&
           form.tokens[slot.token - 2].text == name;
}

// Whether the binding's slot is a value of words that ends the question's span: the words that
// close the sentence after it are its reader's to judge.
bool ends_with_words(const BindingSlot& slot, std::span<const QuestionToken> span, const Alignment& alignment) {
    if (const auto* sequences = std::get_if<SequenceText>(&slot.reading))
        return alignment.at[slot.token] + sequences->words == span.size();
    return std::holds_alternative<WrittenText>(slot.reading) && alignment.until[slot.token] == span.size();
}

// A binding's value into `out`; false when the question's tokens do not have its slot's shape.
// `tail` (the words closing the sentence) goes to the reader of a value of words that ends the span,
// and `tail_read` says so.
bool read_binding(const Model& model, const FormBinding& binding, const DocumentedForm& form,
                  std::span<const QuestionToken> span, const Alignment& alignment, DocumentedValues& out,
                  std::span<const QuestionToken> tail, bool& tail_read) {
    if (const json::Value* fixed = binding.fixed()) {
        out.values.emplace_back(binding.input, json_to_input(*fixed));
        return true;
    }
    const BindingSlot& slot = *binding.slot();
    const size_t at = alignment.at[slot.token];
    std::vector<std::string> beside;
    for (const FormBinding& other : form.bindings) {
        const BindingSlot* other_slot = other.slot();
        if (&other == &binding || other_slot == nullptr || !std::holds_alternative<WrittenText>(other_slot->reading))
            continue;
        const size_t from = alignment.at[other_slot->token], to = alignment.until[other_slot->token];
        if (to > from) beside.push_back(written_text(span.subspan(from, to - from)));
    }
    const bool takes_tail = !tail.empty() && ends_with_words(slot, span, alignment);
    tail_read = tail_read || takes_tail;
    std::optional<SlotRead> read = read_slot(model, binding.input, slot, form, span, at, alignment.until[slot.token],
                                             std::move(beside), takes_tail ? tail : std::span<const QuestionToken>{});
    if (!read) return false;
    add_read(out, binding.input, std::move(*read), named_slot(form, binding.input, slot));
    return true;
}

bool is_element_slot(const FormBinding* binding) {
    return std::holds_alternative<ListElement>(binding->slot()->reading);
}

// A slotted list position: the documented items outside the slots must stay as documented.
bool list_slots_agree(const QuestionToken& f, const QuestionToken& q, const std::vector<const FormBinding*>& slots) {
    const std::optional<NumberListShape> documented = number_list_shape(f.text);
    const std::optional<NumberListShape> asked = number_list_shape(q.text);
    // Items are numbers of their own only in flat lists.
    if (!documented || !asked || documented->items != asked->items) return false;
    if (asked->items == 0) return true;
    if (documented->depth != 1 || asked->depth != 1) return false;
    const std::vector<std::string> documented_items = split_list_text(f.text);
    const std::vector<std::string> asked_items = split_list_text(q.text);
    if (documented_items.size() != asked_items.size()) return false;
    for (size_t j = 0; j < asked_items.size(); ++j) {
        bool slotted = false;
        for (const FormBinding* binding : slots)
            if (is_element_slot(binding) && std::get<ListElement>(binding->slot()->reading).index == j) slotted = true;
        if (!slotted && !write_same_numbers(documented_items[j], asked_items[j], 1e-9)) return false;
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
    // Blanks aside, a list writes the form's list only where its numbers are known: "[1,10,100,1000]"
    // may hold 10100 as well, and is the reader's to refuse.
    return f.kind == TokenKind::List && q.kind == TokenKind::List &&
           without_white_space(f.lower) == without_white_space(q.lower) &&
           (!number_list_shape(f.text) || number_list_shape(q.text));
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

bool read_form_slot(const Model& model, const FormBinding& binding, const DocumentedForm& form,
                    std::span<const QuestionToken> span, size_t at, DocumentedValues& out) {
    const BindingSlot& slot = *binding.slot();
    std::optional<SlotRead> read = read_slot(model, binding.input, slot, form, span, at, at + 1, {});
    if (!read) return false;
    add_read(out, binding.input, std::move(*read), named_slot(form, binding.input, slot));
    return true;
}

std::optional<DocumentedValues> match_documented_form(const Model& model, const DocumentedForm& form,
                                                      std::span<const QuestionToken> span,
                                                      std::span<const QuestionToken> tail) {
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
    std::vector<bool> in_sequences(n, false);                  // the later words of a slot of several sequences
    std::vector<size_t> written_at(n, 0);                      // the documented length of a written text starting here
    std::vector<const ProcedureInput*> choice_at(n, nullptr);  // a written choice, which ends at a separator
    for (const FormBinding& binding : form.bindings) {
        const BindingSlot* slot = binding.slot();
        if (slot == nullptr || slot->token >= n) continue;
        slots_at[slot->token].push_back(&binding);
        if (const auto* sequences = std::get_if<SequenceText>(&slot->reading))
            for (size_t w = 1; w < sequences->words && slot->token + w < n; ++w) in_sequences[slot->token + w] = true;
        if (const auto* text = std::get_if<WrittenText>(&slot->reading)) {
            written_at[slot->token] = std::min(text->tokens, n - slot->token);
            const ProcedureInput* input = slot_input(model, form, binding.input);
            if (input && input->type == "choice") choice_at[slot->token] = input;
        }
    }
    Alignment alignment{std::vector<size_t>(n, 0), std::vector<size_t>(n, 0)};
    size_t q = 0;
    for (size_t i = 0; i < n;) {
        if (written_at[i] > 0) {
            // The text ends where the one rule of written values ends it, as the reader reads it;
            // the form's next words must stand right there.
            const size_t after = i + written_at[i];
            size_t end = written_value_end(span, q, form.input_symbols);
            if (end <= q) return std::nullopt;
            if (choice_at[i]) end = choice_value_end(span, *choice_at[i], q, end);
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

    DocumentedValues values;
    values.values.reserve(form.bindings.size());
    bool tail_read = false;
    for (const FormBinding& binding : form.bindings)
        if (!read_binding(model, binding, form, span, alignment, values, tail, tail_read)) return std::nullopt;
    // Words closing the sentence are passed over only after a number or a list, which hold none, or
    // where a value's reader has judged them.
    if (!tail.empty() && !tail_read && !span.empty() && span.back().kind != TokenKind::Number &&
        span.back().kind != TokenKind::List)
        return std::nullopt;
    return values;
}

}  // namespace tal::ask
