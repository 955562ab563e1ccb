/*
 * Searches the capabilities of a model for a typed query and returns the best matches as a JSON
 * array. The query is cut to a fixed length and split into terms, each a set of weighted
 * alternative words, which rank the index entries. Boosts for matching names and keys are then
 * added, so the entries are sorted again before the limit is applied. The same alternatives pick
 * the piece of text shown with each match. A query still being typed is supported by treating its
 * last word as unfinished.
 */
#include "tal/ask/capability_search.hpp"

#include <algorithm>
#include <cmath>

#include "tal/ask/ranking.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/ask/term_alternatives.hpp"
#include "tal/ask/words.hpp"
#include "tal/json.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

// The part of a query that is read, and the words of it that are looked up.
constexpr size_t max_query_chars = 200;
// Counted before stop words are dropped; the pieces of a hyphenated word are not counted.
constexpr size_t max_query_words = 12;
constexpr size_t max_snippet_chars = 160;

// A name whose words are all matched at weight 1 gains 3 points, whatever its length.
constexpr float coverage_weight = 3.0f;
constexpr float key_boost = 10.0f;
constexpr float name_boost = 3.0f;

// The last word is unfinished while the user may still be typing it: nothing typed, or no blank
// after it.
bool ends_unfinished(std::string_view prefix) {
    char32_t last = U' ';
    bool any = false;
    for (char32_t c : text::code_points(prefix)) {
        last = c;
        any = true;
    }
    return !any || !text::is_white_space(last);
}

// One term per word, stop words passed over unless still being typed, plus one per hyphen piece.
std::vector<QueryTerm> query_terms(const SearchIndex& index, std::string_view prefix) {
    const bool unfinished = ends_unfinished(prefix);
    std::vector<std::string> words;
    for (const QuestionToken& token : tokenize_question(prefix)) {
        if (token.kind != TokenKind::Word) continue;
        if (words.size() == max_query_words) break;
        words.push_back(text::without_apostrophes(token.lower));
    }
    std::vector<QueryTerm> terms;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool last = unfinished && i + 1 == words.size();
        // An unfinished stop word is kept because it may be the start of a longer word, as "the"
        // is of "theorem".
        if (is_stop_word(word) && !last) continue;
        terms.push_back(term_alternatives(index.vocabulary, normalize_word(word), last));
        if (word.find('-') == std::string::npos) continue;
        std::string_view rest = word;
        // The whole word has its term already; its pieces are added as finished words.
        // "chi-square" also gives "chi" and "square", while "t-test" adds only "test", since a
        // piece under two bytes is skipped.
        while (true) {
            size_t dash = rest.find('-');
            std::string_view piece = rest.substr(0, dash);
            if (piece.size() >= 2) terms.push_back(term_alternatives(index.vocabulary, normalize_word(piece), false));
            if (dash == std::string_view::npos) break;
            rest.remove_prefix(dash + 1);
        }
    }
    return terms;
}

// Name coverage, then the exact key or the query inside the name.
void add_boosts(const SearchIndex& index, const std::vector<QueryTerm>& terms, std::string_view query,
                std::vector<RankedEntry>& ranked) {
    // Expects the query already trimmed and in lower case, since it is compared with lowered keys
    // and names. "gc content" becomes "gc_content" to match a key written with underscores.
    std::string key_form(query);
    std::replace(key_form.begin(), key_form.end(), ' ', '_');
    // One or two characters would occur inside too many names. This also keeps an empty query,
    // which is found in every string, from earning the name boost.
    const bool long_query = text::char_count(query) > 2;
    for (RankedEntry& r : ranked) {
        const std::vector<std::string>& name_words = index.name_words[r.entry].words;
        if (!name_words.empty()) {
            float sum = 0.0f;
            // Each name word counts with its best matching alternative. If one word of a two-word
            // name matches at weight 1, the entry gains 1 × 3 / 2 = 1.5.
            for (const std::string& name_word : name_words) {
                float best = 0.0f;
                for (const QueryTerm& term : terms)
                    for (const TermAlternative& alternative : term)
                        if (alternative.word == name_word) best = std::max(best, alternative.weight);
                sum = sum + best;
            }
            r.score = r.score + (sum * coverage_weight) / static_cast<float>(name_words.size());
        }
        const IndexEntry& entry = index.entries[r.entry];
        // The key boost excludes the name boost, so an entry gets at most one of them. Only
        // entries already ranked are boosted; none are added here.
        if (text::to_lower(entry.key) == key_form) r.score = r.score + key_boost;
        else if (long_query && text::to_lower(entry.name).find(query) != std::string::npos)
            r.score = r.score + name_boost;
    }
}

// The first of the entry's texts that shares a word with the query, cut to 160 characters.
std::string snippet(const IndexEntry& entry, const WordSet& query_words) {
    // The method text is the fallback when no text shares a word with the query. The lists texts
    // and text_words must run in parallel, as one index serves both.
    const std::string* source = &entry.method;
    if (!query_words.empty()) {
        for (size_t i = 0; i < entry.texts.size(); ++i) {
            const std::vector<std::string>& words = entry.text_words[i];
            if (std::any_of(words.begin(), words.end(),
                            [&](const std::string& w) { return query_words.contains(w); })) {
                source = &entry.texts[i];
                break;
            }
        }
    }
    // Length is counted in characters, not bytes, so the cut cannot split a UTF-8 sequence. The
    // ellipsis comes on top of the 160.
    if (text::char_count(*source) <= max_snippet_chars) return *source;
    return std::string(text::char_slice(*source, 0, max_snippet_chars)) + "\u2026";
}

}  // namespace

// Rounds to three decimals, in double so that the float's own rounding does not show in the
// output: 2.34567 becomes 2.346.
double rounded_score(float score) { return std::round(static_cast<double>(score) * 1000.0) / 1000.0; }

std::string search_capabilities(const Model& model, std::string_view query, size_t limit) {
    SearchIndexHandle index = search_index(model);
    std::string_view prefix = text::char_slice(query, 0, max_query_chars);
    // The terms are built from the untrimmed prefix, because a blank at its end shows that the
    // last word is finished. Only the boosts use the trimmed text.
    std::vector<QueryTerm> terms = query_terms(*index, prefix);
    const std::string trimmed = text::to_lower(text::trim(prefix));

    std::vector<RankedEntry> ranked = rank_entries(*index, terms);
    add_boosts(*index, terms, trimmed, ranked);
    // The boosts may have changed the order, and the limit below must keep the highest final
    // scores.
    sort_ranked_entries(*index, ranked);

    // All alternatives are included, so a snippet can be chosen for a related word that the user
    // did not type.
    WordSet query_words;
    for (const QueryTerm& term : terms)
        for (const TermAlternative& alternative : term) query_words.insert(alternative.word);

    json::Value matches = json::Value::array();
    // A limit of 0, or no ranked entry, gives an empty array.
    for (size_t i = 0; i < std::min(limit, ranked.size()); ++i) {
        const IndexEntry& entry = index->entries[ranked[i].entry];
        matches.push_back(json::Value::object({
            {"key", json::Value::string(entry.key)},
            {"name", json::Value::string(entry.name)},
            {"kind", json::Value::string(std::string(entry.kind))},
            {"topic", json::Value::string(entry.topic)},
            {"score", json::Value::number(rounded_score(ranked[i].score))},
            {"snippet", json::Value::string(snippet(entry, query_words))},
        }));
    }
    return json::write(matches);
}

}  // namespace tal::ask
