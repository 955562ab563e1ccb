// The context of a question for the formula reader: wording notes, stated situations, stated
// quantities, the asked phrase and the label of the asked quantity.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tal/ask/formula_reading.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/question_reader.hpp"

namespace tal::ask {

namespace {

// Limits how many ranked candidates are tried, not how many readings come out: a candidate that
// gives no reading still uses up one of the 40.
constexpr size_t max_formula_candidates = 40;
// Shorter phrases must match a whole word, since a few letters begin too many unrelated words.
constexpr size_t prefix_rule_min_bytes = 6;

// A missing key, a value that is not a string and an item that is no object all give an empty
// text, which as a phrase matches nothing.
std::string member_text(const json::Value& object, std::string_view key) {
    const json::Value* v = object.is_object() ? object.find(key) : nullptr;
    return v && v->is_string() ? v->text() : std::string();
}

std::string wording_note(const std::string& phrase) {
    return fmt::format("the wording '{}' is not read by this reader", phrase);
}

// Lets a single stem stand for its endings: "revers", at exactly six bytes, is found in "reversed"
// and "reversible". Phrases of several words get no such rule.
bool found_by_prefix(const std::vector<std::string>& phrase, const std::vector<std::string>& words) {
    if (phrase.size() != 1 || phrase[0].size() < prefix_rule_min_bytes) return false;
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.starts_with(phrase[0]); });
}

// Phrases under "unsupported" must appear as whole words, while those under "sign" and "refine"
// may also match by prefix. Each phrase found leaves a note that quotes it as the model writes it.
void read_wording(const Model& model, const std::vector<std::string>& words, QuestionContext& context) {
    for (const json::Value& item : term_items(model, "unsupported"))
        if (item.is_string() && contains_phrase(phrase_words(item.text()), words))
            context.notes.push_back(wording_note(item.text()));
    for (std::string_view key : {"sign", "refine"}) {
        for (const json::Value& item : term_items(model, key)) {
            if (!item.is_string()) continue;
            std::vector<std::string> phrase = phrase_words(item.text());
            if (contains_phrase(phrase, words) || found_by_prefix(phrase, words))
                context.notes.push_back(wording_note(item.text()));
        }
    }
    // These phrases are understood rather than refused: they leave a tag and no note, and two
    // phrases with the same tag count once.
    for (const json::Value& item : term_items(model, "context"))
        if (contains_phrase(phrase_words(member_text(item, "phrase")), words))
            context.situations.insert(member_text(item, "tag"));
}

// A list leaves a note and no quantity. A number right after "^" is an exponent, part of the
// number or unit before it, so it is passed over.
void read_quantities(const std::vector<QuestionToken>& tokens, QuestionContext& context) {
    for (size_t i = 0; i < tokens.size();) {
        const QuestionToken& token = tokens[i];
        if (token.kind == TokenKind::List) context.notes.push_back("a list of values");
        if (token.kind != TokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) {
            ++i;
            continue;
        }
        StatedQuantity q;
        size_t span = 0;
        if (std::optional<UnitReading> unit = read_unit_after(tokens, i)) {
            q.value_text = fmt::format("{} {}", token.text, unit->text);
            span = unit->tokens;
            q.dimension = unit->dimension;
        } else {
            q.value_text = token.text;
        }
        // The unit's length is handed on so that the context words are looked for around the whole
        // value, not between the number and its unit.
        q.context_words = value_context_words(tokens, i, span);
        context.quantities.push_back(std::move(q));
        // Steps over the number and its unit together: for a number with a one-token unit, span is
        // 1 and i moves by 2. Without a unit span stays 0 and i moves by 1.
        i += span + 1;
    }
}

// A quantity's dimension alone can imply a situation, whatever words stand around it. It must run
// after read_quantities, whose result it searches; kinds that the model lacks or that are
// dimensionless imply nothing.
void read_situations_of_kinds(const Model& model, QuestionContext& context) {
    if (context.quantities.empty() || !model.terms.is_object()) return;
    const json::Value* kind_tags = model.terms.find("kind_tags");
    if (!kind_tags || !kind_tags->is_object()) return;
    for (const auto& [kind, tag] : kind_tags->members()) {
        auto found = model.kinds.find(kind);
        if (found == model.kinds.end() || is_dimensionless(found->second.dim)) continue;
        const Dimension& dim = found->second.dim;
        if (std::any_of(context.quantities.begin(), context.quantities.end(),
                        [&](const StatedQuantity& q) { return same_dimension(q.dimension, dim); }))
            context.situations.insert(tag.is_string() ? tag.text() : std::string());
    }
}

// The longest label phrase found in the asked phrase wins. Two phrases of that length with
// different labels leave the quantity unnamed rather than picking one, while two with the same
// label agree.
void read_label(const Model& model, QuestionContext& context) {
    std::vector<std::pair<std::string, QuantityLabel>> labels(model.labels.begin(), model.labels.end());
    // Sorting makes the first of several equally long phrases the same on every run, whatever
    // order the model's labels are stored in.
    std::stable_sort(labels.begin(), labels.end());
    size_t best = 0;
    bool ambiguous = false;
    std::vector<std::string> found;
    for (const auto& [phrase, pair] : labels) {
        std::vector<std::string> p = phrase_words(phrase);
        if (p.size() < best || !contains_phrase(p, context.asked_phrase)) continue;
        // A longer phrase also clears an ambiguity among shorter ones: if two-word phrases give
        // labels A and B, and a three-word phrase then gives C, the label is C.
        if (p.size() > best) {
            context.label = pair;
            best = p.size();
            found = std::move(p);
            ambiguous = false;
        } else if (context.label != pair) {
            ambiguous = true;
        }
    }
    // Only the label is dropped. The words of the first longest phrase still count as label words
    // below, so they are not reported as unlabelled.
    if (ambiguous) context.label.reset();
    for (const std::string& w : found) context.label_words.insert(normalize_word(w));
    for (const std::string& w : context.asked_set)
        if (!context.label_words.contains(w)) context.unlabelled_words.push_back(w);
    std::sort(context.unlabelled_words.begin(), context.unlabelled_words.end());
}

}  // namespace

// Returns a reference into the model, valid as long as the model is. A missing table, or one that
// is no array, gives the shared empty list, so callers can loop without a test.
const std::vector<json::Value>& term_items(const Model& model, std::string_view key) {
    static const std::vector<json::Value> none;
    const json::Value* value = model.terms.is_object() ? model.terms.find(key) : nullptr;
    return value && value->is_array() ? value->items() : none;
}

// The words must stand next to each other and in order. An empty phrase is refused here, as it
// would otherwise match at once in any question.
bool contains_phrase(const std::vector<std::string>& phrase, const std::vector<std::string>& words) {
    if (phrase.empty() || phrase.size() > words.size()) return false;
    for (size_t i = 0; i + phrase.size() <= words.size(); ++i)
        if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(i))) return true;
    return false;
}

// The steps depend on each other: quantities come before the situations drawn from their
// dimensions, all situations before the role notes, and the asked phrase and set before the label.
QuestionContext build_question_context(const Model& model, const std::vector<QuestionToken>& tokens) {
    QuestionContext context;
    const std::vector<std::string> words = question_words(tokens);
    read_wording(model, words, context);
    read_quantities(tokens, context);
    read_situations_of_kinds(model, context);
    if (!context.situations.empty()) {
        for (const json::Value& item : term_items(model, "role_default_tags"))
            if (context.situations.contains(item.is_string() ? item.text() : std::string()))
                context.notes.push_back("the wording sets which state a stated quantity belongs to");
    }
    auto [start, end] = asked_span(tokens);
    // Put at the front so that a label phrase beginning with "how" can match.
    if (start < tokens.size() && tokens[start].lower == "how") context.asked_phrase.push_back("how");
    // Split at hyphens because phrase_words splits the label phrases the same way; an unsplit
    // "k-mer" would never equal "k" followed by "mer".
    for (const std::string& w : asked_phrase_words(tokens))
        for (std::string& piece : cut_at(w, '-'))
            if (!piece.empty()) context.asked_phrase.push_back(std::move(piece));
    // The phrase keeps its stop words, which word-by-word matching needs; the set leaves them out
    // and holds normalized words.
    for (const std::string& w : context.asked_phrase) {
        std::string n = normalize_word(w);
        if (!is_stop_word(n)) context.asked_set.insert(std::move(n));
    }
    read_label(model, context);
    return context;
}

FormulaReadings read_context(const Model& model, const SearchIndex& index, const std::vector<QuestionToken>& tokens,
                             const std::vector<RankedEntry>& candidates) {
    QuestionContext context = build_question_context(model, tokens);
    FormulaReadings result;
    for (size_t i = 0; i < candidates.size() && i < max_formula_candidates; ++i)
        if (auto reading = read_formula(model, context, index, tokens, candidates[i]))
            result.readings.push_back(std::move(*reading));
    // The notes are moved out only after the loop, since read_formula is given the whole context
    // for each candidate.
    result.notes = std::move(context.notes);
    if (!context.label) result.notes.push_back("the asked quantity is not named");
    return result;
}

}  // namespace tal::ask
