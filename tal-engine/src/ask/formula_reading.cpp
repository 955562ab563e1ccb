// One ranked relation read against the question's context.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tal/ask/assign.hpp"
#include "tal/ask/formula_reading.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/num.hpp"

namespace tal::ask {

namespace {

WordSet content_set(const std::string& text) {
    WordSet set;
    extend_word_set(set, content_words(text));
    return set;
}

const Relation* relation_of(const Model& model, std::string_view key) {
    for (const Relation& r : model.relations)
        if (r.key == key) return &r;
    return nullptr;
}

// The asked symbol: the only symbol of the label's kind and role, or the one whose description
// shares the most asked words.
const RelationSymbol* asked_symbol(const Relation& relation, const QuestionContext& context) {
    // The label is dereferenced unchecked, so the caller must have made sure it is set;
    // read_formula does so before calling.
    const auto& [kind, role] = *context.label;
    std::vector<std::pair<size_t, const RelationSymbol*>> named;
    // A role of "plain" in the label accepts a symbol of any role, as long as the kind matches.
    for (const RelationSymbol& s : relation.symbols)
        if (s.kind == kind && (role == "plain" || s.role == role))
            named.emplace_back(shared_word_count(content_set(s.desc), context.asked_set), &s);
    if (named.empty()) return nullptr;
    // A lone candidate is taken even when its description shares no word with the question; word
    // counts only decide between several.
    if (named.size() == 1) return named.front().second;
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // After the sort the best two counts stand first. Counts 2, 1, 0 pick the first symbol, while
    // 2, 2, 1 or all zeros pick none, so a tie is never settled by the order of the symbols.
    if (named[0].first == 0 || named[0].first == named[1].first) return nullptr;
    return named[0].second;
}

const Dimension* kind_dimension(const Model& model, const std::string& kind) {
    auto found = model.kinds.find(kind);
    return found == model.kinds.end() ? nullptr : &found->second.dim;
}

// Rows are the stated quantities and columns the symbols of `given`, in that order. A cell stays 0
// unless the dimensions agree; otherwise it holds the overlap between the words around the
// quantity and the words known for the symbol.
ScoreMatrix score_quantities(const Model& model, const QuestionContext& context, const SearchIndex& index,
                             const std::vector<const RelationSymbol*>& given) {
    std::vector<WordSet> words;
    for (const RelationSymbol* g : given) {
        WordSet set = content_set(g->desc);
        // Label phrases that map to the same kind and role widen a symbol's words, so a quantity
        // can match wording that the description itself lacks.
        for (const auto& [phrase, pair] : model.labels)
            if (pair.first == g->kind && pair.second == g->role) extend_word_set(set, content_words(phrase));
        words.push_back(std::move(set));
    }
    ScoreMatrix scores(context.quantities.size(), std::vector<float>(given.size(), 0.0f));
    if (given.empty() || model.kinds.empty()) return scores;
    for (size_t row = 0; row < context.quantities.size(); ++row) {
        const StatedQuantity& q = context.quantities[row];
        // Counted over all columns before any is scored, because the bonus below depends on how
        // many given symbols share this row's dimension.
        size_t same = 0;
        for (const RelationSymbol* g : given)
            if (const Dimension* d = kind_dimension(model, g->kind); d && same_dimension(*d, q.dimension)) ++same;
        for (size_t column = 0; column < given.size(); ++column) {
            const Dimension* d = kind_dimension(model, given[column]->kind);
            if (!d || !same_dimension(*d, q.dimension)) continue;
            float score = context_overlap_score(q.context_words, words[column], index.idf);
            if (same == 1) score += 1.0f;  // the only given quantity of that dimension
            scores[row][column] = score;
        }
    }
    return scores;
}

// False for an empty tag list, so a relation without exclusions is not rejected here and a default
// without `unless` tags stands.
bool any_stated(const std::vector<std::string>& tags, const WordSet& situations) {
    return std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return situations.contains(t); });
}

}  // namespace

void add_name_pieces(WordSet& set, const std::string& text) {
    for (const std::string& piece : cut_at(text, '_')) set.insert(normalize_word(piece));
}

// Finds the asked symbol, assigns the stated quantities to the remaining symbols, fills gaps from
// implied phrases, then lists what is still needed. Nothing is returned when the relation, label
// or target is missing, an excluded situation is stated, or a stated quantity finds no place.
std::optional<CandidateReading> read_formula(const Model& model, const QuestionContext& context,
                                             const SearchIndex& index, const std::vector<QuestionToken>& tokens,
                                             const RankedEntry& candidate) {
    const Relation* relation = relation_of(model, index.entries[candidate.entry].key);
    if (!relation || !context.label) return std::nullopt;
    const RelationSymbol* target = asked_symbol(*relation, context);
    if (!target) return std::nullopt;

    CandidateReading reading;
    reading.key = relation->key;
    reading.target = target->name;
    reading.score = candidate.score;
    // A missing required situation only adds a doubt, whereas a stated excluded one drops the
    // whole reading. A tag such as "steady_state" is shown as "steady state".
    for (const std::string& tag : relation->requires_) {
        if (context.situations.contains(tag)) continue;
        std::string shown = tag;
        std::replace(shown.begin(), shown.end(), '_', ' ');
        reading.doubts.push_back(fmt::format("the situation '{}' is not stated", shown));
    }
    if (any_stated(relation->excludes, context.situations)) return std::nullopt;

    // These pointers refer into the model's relation, and their order fixes the column numbers
    // used by the score matrix and the assignment pairs.
    std::vector<const RelationSymbol*> given;
    for (const RelationSymbol& s : relation->symbols)
        if (s.name != target->name) given.push_back(&s);
    ScoreMatrix scores = score_quantities(model, context, index, given);
    MarginAssignment assignment = assign_by_margin(scores, scores.size(), 1.25f);
    if (!assignment.unplaced_rows.empty()) return std::nullopt;  // a stated quantity fits no quantity of the relation

    PlacedValues placed;
    for (auto [row, column] : assignment.pairs)
        placed.insert_or_assign(given[column]->name, InputValue::text(context.quantities[row].value_text));
    const std::vector<std::string> words = question_words(tokens);
    for (const json::Value& e : term_items(model, "implied")) {
        // Falls back when the entry is no object, the key is absent or its value is not a string,
        // so a malformed entry does not break the reading.
        auto text_of = [&](std::string_view key, std::string fallback) {
            const json::Value* v = e.is_object() ? e.find(key) : nullptr;
            return v && v->is_string() ? v->text() : fallback;
        };
        if (!contains_phrase(phrase_words(text_of("phrase", "")), words)) continue;
        const std::string kind = text_of("kind", ""), role = text_of("role", "plain");
        const json::Value* value = e.is_object() ? e.find("value") : nullptr;
        const double x = value && value->is_number() ? value->as_double() : std::nan("");
        for (const RelationSymbol* g : given) {
            // Stated quantities were placed first and are skipped here, so an implied value never
            // replaces one the user wrote. Each matching phrase fills at most one symbol, the
            // first free one of its kind and role.
            if (g->kind != kind || g->role != role || placed.contains(g->name)) continue;
            placed.insert_or_assign(g->name,
                                    InputValue::text(fmt::format("{} {}", format_float_repr(x), text_of("unit", ""))));
            break;
        }
    }
    for (const RelationSymbol* g : given) {
        if (placed.contains(g->name)) continue;
        // A default counts only while none of its `unless` situations is stated; otherwise the
        // symbol must be supplied by the user.
        if (!g->default_value || any_stated(g->default_value->unless, context.situations))
            reading.needs.push_back(g->name);
    }
    // Walking the relation's symbols keeps the inputs in the relation's own order. The target
    // cannot appear, as it was left out of `given`.
    for (const RelationSymbol& s : relation->symbols)
        if (auto value = placed.find(s.name); value != placed.end()) reading.inputs.emplace_back(s.name, value->second);
    reading.doubts.insert(reading.doubts.end(), context.notes.begin(), context.notes.end());

    WordSet target_words = content_set(target->desc);
    add_name_pieces(target_words, target->kind);
    add_name_pieces(target_words, target->role);
    // Only the first foreign word raises a doubt. Words of the target's description, kind or role
    // and generic words are passed over.
    for (const std::string& w : context.unlabelled_words) {
        if (target_words.contains(w) || in_table(GENERIC_WORDS, w)) continue;
        reading.doubts.push_back(fmt::format("the asked '{}' is not part of {}", w, target->desc));
        break;
    }
    return reading;
}

}  // namespace tal::ask
