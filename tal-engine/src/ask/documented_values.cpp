#include "tal/ask/documented_values.hpp"

#include <algorithm>

#include "placement_stages.hpp"
#include "tal/ask/form_match.hpp"
#include "tal/ask/question_reader.hpp"

namespace tal::ask {

namespace {

// The named values of a text read for one procedure, as the question reader reads them.
struct NamedValues {
    std::vector<NamedValueRead> reads;
    PlacedValues placed;
};

NamedValues named_values_of(const Model& model, const SearchIndex& index, const Procedure& procedure,
                            const std::vector<QuestionToken>& tokens) {
    NamedValues out;
    Placement placement(model, index, procedure, tokens);
    placement.named_reads = &out.reads;
    if (tokens.size() >= 3) place_named_values(placement);
    out.placed = std::move(placement.placed);
    return out;
}

// The text as a row of items: a token outside named values, or a whole named value (its symbol,
// its sign and its value). Nothing when two named values overlap.
struct Item {
    size_t token = 0;
    const NamedValueRead* named = nullptr;
};

std::optional<std::vector<Item>> items_of(size_t size, const std::vector<NamedValueRead>& reads) {
    std::vector<Item> items;
    size_t next = 0;
    for (size_t k = 0; k < size;) {
        if (next < reads.size() && reads[next].name < k) return std::nullopt;
        if (next < reads.size() && reads[next].name == k) {
            items.push_back({k, &reads[next]});
            k = std::max(reads[next].end, k + 1);
            ++next;
            continue;
        }
        items.push_back({k, nullptr});
        ++k;
    }
    if (next != reads.size()) return std::nullopt;
    return items;
}

const NamedValueRead* read_of(const std::vector<NamedValueRead>& reads, std::string_view symbol) {
    for (const NamedValueRead& read : reads)
        if (read.symbol == symbol) return &read;
    return nullptr;
}

bool inside(const NamedValueRead& read, size_t token) { return token >= read.name && token < read.end; }

bool fixed_in_form(const DocumentedForm& form, std::string_view symbol) {
    return std::any_of(form.bindings.begin(), form.bindings.end(),
                       [&](const FormBinding& binding) { return binding.input == symbol && binding.fixed(); });
}

bool same_text(std::span<const QuestionToken> a, std::span<const QuestionToken> b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) { return x.text == y.text; });
}

// Where the form's own slot takes its value to: the slot's tokens, then the unit or "%" it reads.
size_t slot_end(const DocumentedForm& form, const BindingSlot& slot) {
    size_t end = slot.token + 1;
    if (const auto* text = std::get_if<WrittenText>(&slot.reading)) end = slot.token + text->tokens;
    if (const auto* sequences = std::get_if<SequenceText>(&slot.reading)) end = slot.token + sequences->words;
    while (end < form.tokens.size() && end < form.unit_tokens.size() && form.unit_tokens[end]) ++end;
    if (std::holds_alternative<Percent>(slot.reading) && end < form.tokens.size() && form.tokens[end].text == "%")
        ++end;
    return end;
}

}  // namespace

std::optional<DocumentedValues> match_documented_values(const Model& model, const SearchIndex& index,
                                                        const DocumentedForm& form,
                                                        const std::vector<QuestionToken>& span) {
    if (form.key.empty() || span.empty() || form.tokens.empty()) return std::nullopt;
    // Most forms are told apart by their first word, before any value is read.
    if (form_slots_at(form, 0).empty() && !form_token_agrees(form, 0, span.front())) return std::nullopt;
    const Procedure* procedure = find_procedure(model, form.key);
    if (procedure == nullptr) return std::nullopt;
    const NamedValues documented = named_values_of(model, index, *procedure, form.tokens);
    if (documented.reads.empty()) return std::nullopt;
    const NamedValues asked = named_values_of(model, index, *procedure, span);
    const auto form_items = items_of(form.tokens.size(), documented.reads);
    const auto question_items = items_of(span.size(), asked.reads);
    if (!form_items || !question_items || form_items->size() != question_items->size()) return std::nullopt;

    // A slot inside a named value is that input's own; the later words of a slot of several
    // sequences are read with its first word.
    std::vector<bool> in_sequences(form.tokens.size(), false);
    for (const FormBinding& binding : form.bindings) {
        const BindingSlot* slot = binding.slot();
        if (slot == nullptr || slot->token >= form.tokens.size()) continue;
        // The documented value read as a named value ends where the slot ends: words the form
        // writes after its value ("enzyme = EcoRI and 7 more") are the form's, not the value's.
        for (const NamedValueRead& read : documented.reads)
            if (inside(read, slot->token) && (read.symbol != binding.input || read.end != slot_end(form, *slot)))
                return std::nullopt;
        if (const auto* sequences = std::get_if<SequenceText>(&slot->reading))
            for (size_t w = 1; w < sequences->words && slot->token + w < form.tokens.size(); ++w)
                in_sequences[slot->token + w] = true;
    }

    std::vector<size_t> at(form.tokens.size(), span.size());  // each form token's place in the question
    for (size_t k = 0; k < form_items->size(); ++k) {
        const Item& f = (*form_items)[k];
        const Item& q = (*question_items)[k];
        if (f.named || q.named) {
            if (!f.named || !q.named || f.named->symbol != q.named->symbol) return std::nullopt;
            // A value the form holds fixed, not read from a slot, is the form's only as written.
            if (fixed_in_form(form, f.named->symbol) &&
                !same_text(std::span(form.tokens).subspan(f.named->name, f.named->end - f.named->name),
                           std::span(span).subspan(q.named->name, q.named->end - q.named->name)))
                return std::nullopt;
            continue;
        }
        at[f.token] = q.token;
        if (in_sequences[f.token]) continue;
        const bool slotted = !form_slots_at(form, f.token).empty();
        if (slotted ? !slot_position_agrees(form, f.token, span[q.token])
                    : !form_token_agrees(form, f.token, span[q.token]))
            return std::nullopt;
    }

    DocumentedValues out;
    for (const FormBinding& binding : form.bindings) {
        if (const json::Value* fixed = binding.fixed()) {
            out.values.emplace_back(binding.input, json_to_input(*fixed));
            continue;
        }
        if (const NamedValueRead* read = read_of(asked.reads, binding.input)) {
            if (read->refusal) {
                out.refused.push_back(binding.input);
                out.doubts.push_back(*read->refusal);
                continue;
            }
            auto placed = asked.placed.find(binding.input);
            if (placed == asked.placed.end()) return std::nullopt;
            out.values.emplace_back(binding.input, placed->second);
            continue;
        }
        const BindingSlot& slot = *binding.slot();
        if (slot.token >= at.size() || at[slot.token] >= span.size()) return std::nullopt;
        if (!read_form_slot(model, binding, form, span, at[slot.token], out)) return std::nullopt;
    }
    // Every value the question names is one of the form's inputs: none is dropped.
    for (const NamedValueRead& read : asked.reads)
        if (std::none_of(form.bindings.begin(), form.bindings.end(),
                         [&](const FormBinding& binding) { return binding.input == read.symbol; }))
            return std::nullopt;
    return out;
}

}  // namespace tal::ask
