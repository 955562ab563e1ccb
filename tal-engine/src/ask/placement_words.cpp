/*
 * Decides which words of a question, or of the model's own texts, carry meaning, and cuts phrases
 * and hyphenated words into comparable pieces. Comparisons go through the normalized form of a
 * word, and stop words and generic words are dropped where they would match too much. A word may
 * instead keep its case when it can be a symbol or a unit, which is how question tokens are tied
 * to one input's meaning, symbol pieces or unit. The functions keep no state between calls, so
 * they can be called in any order, but sets compared with each other must hold words normalized
 * the same way.
 */
#include "tal/ask/placement_words.hpp"

#include <algorithm>

#include "placement_stages.hpp"
#include "tal/ask/form_match.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/text.hpp"

namespace tal::ask {

// `listed` is read as a set of single characters, not as a word: "k" is in "nk", while an empty
// symbol or one of two bytes never is.
bool symbol_in(std::string_view symbol_text, std::string_view listed) {
    return symbol_text.size() == 1 && listed.find(symbol_text[0]) != std::string_view::npos;
}

// Empty pieces are kept: "a--b" cut at '-' gives "a", "" and "b", and an empty text gives one
// empty piece. The result therefore has at least one element, and callers that want no empty words
// must skip them.
std::vector<std::string> cut_at(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Tests the word exactly as given, so callers normalize it first. Length is counted in characters,
// and one or two of them are never enough.
bool is_significant_word(std::string_view word) {
    if (text::char_count(word) < 3) return false;
    return !is_stop_word(word) && !in_table(GENERIC_WORDS, word);
}

// Unlike is_significant_word this sets no minimum length, so a one-letter word can enter the set
// if neither table lists it.
void add_significant_word(WordSet& set, std::string_view word) {
    std::string n = normalize_word(word);
    if (!is_stop_word(n) && !in_table(GENERIC_WORDS, n)) set.insert(std::move(n));
}

// Order and repeats survive the filter. Words are compared as they come, so `words` and
// `exclusion` must already be in the same form.
std::vector<std::string> filter_significant_words(std::vector<std::string> words, const WordSet& exclusion) {
    std::vector<std::string> kept;
    for (std::string& w : words) {
        if (text::char_count(w) <= 2 || is_stop_word(w) || in_table(GENERIC_WORDS, w) || exclusion.contains(w))
            continue;
        kept.push_back(std::move(w));
    }
    return kept;
}

// A hyphenated word gives one part for each significant piece, and each of those parts also
// carries the whole word; a plain word gives a part without one. Of "k-mer" the piece "k" is too
// short to stay, and "mer" is kept together with "k-mer".
std::vector<WordPart> significant_word_parts(std::string_view phrase) {
    std::vector<WordPart> parts;
    for (const QuestionToken& token : tokenize_question(phrase)) {
        if (token.kind != TokenKind::Word) continue;
        std::string w = text::without_apostrophes(token.lower);
        if (w.find('-') != std::string::npos) {
            for (const std::string& piece : cut_at(w, '-')) {
                std::string n = normalize_word(piece);
                if (is_significant_word(n)) parts.push_back({std::move(n), w});
            }
            continue;
        }
        std::string n = normalize_word(w);
        // The word is tested against the stop words in both forms, so one that normalizing changes
        // into something the table does not list is still dropped.
        if (is_significant_word(n) && !is_stop_word(w)) parts.push_back({std::move(n), std::nullopt});
    }
    return parts;
}

std::vector<std::string> hyphen_parts(std::string_view word) {
    std::vector<std::string> parts = cut_at(word, '-');
    for (std::string& piece : parts) piece = normalize_word(piece);
    return parts;
}

// Gives lower-case words in order, with stop words and plurals left in, for matching whole phrases
// word by word. Hyphens and underscores separate words, so "k-mer length" becomes "k", "mer",
// "length"; tokens of other kinds, such as numbers, are left out.
std::vector<std::string> phrase_words(std::string_view phrase) {
    std::string lowered = text::to_lower(phrase);
    std::replace(lowered.begin(), lowered.end(), '-', ' ');
    std::replace(lowered.begin(), lowered.end(), '_', ' ');
    std::vector<std::string> words;
    for (const QuestionToken& token : tokenize_question(lowered)) {
        if (token.kind != TokenKind::Word) continue;
        // The tokenizer maps dashes to hyphens, so a hyphen can still stand inside a word here.
        for (const std::string& piece : cut_at(token.lower, '-'))
            if (!piece.empty()) words.push_back(text::without_apostrophes(piece));
    }
    return words;
}

namespace {

// One word written two ways: in the singular and without case, but with its case where either side
// may be a symbol or a unit ("mM" is not "MM").
bool same_word(const QuestionToken& written, const QuestionToken& own) {
    if (is_case_significant_word(own) || is_case_significant_word(written)) return own.text == written.text;
    return normalize_word(text::without_apostrophes(own.lower)) ==
           normalize_word(text::without_apostrophes(written.lower));
}

// Stop words of the text are skipped, or a shared "of" would tie a token to nearly any meaning.
bool is_word_of(std::string_view text, const QuestionToken& token) {
    for (const QuestionToken& own : tokenize_question(text))
        if (own.kind == TokenKind::Word && !is_stop_word(own.lower) && same_word(token, own)) return true;
    return false;
}

// A piece of the symbol after its first "_", as written: "cM" of d_cM.
bool is_symbol_unit(const ProcedureInput& input, const QuestionToken& token) {
    // The piece before the first "_" is skipped because it is the symbol's head, and a symbol
    // without "_" has no other piece to match. The comparison keeps case, so "cm" is not the "cM"
    // of d_cM.
    const std::vector<std::string> pieces = cut_at(input.symbol, '_');
    return pieces.size() > 1 && std::find(pieces.begin() + 1, pieces.end(), token.text) != pieces.end();
}

}  // namespace

bool is_generic_word(const QuestionToken& token) {
    return token.kind == TokenKind::Word &&
           in_table(GENERIC_WORDS, normalize_word(text::without_apostrophes(token.lower)));
}

// The order of the tests matters: a piece of the symbol counts even if it is a generic word,
// because it is accepted before that test, but a stop word is refused before either.
bool is_meaning_word(const ProcedureInput& input, const QuestionToken& token) {
    if (token.kind != TokenKind::Word || is_stop_word(token.lower)) return false;
    if (is_symbol_unit(input, token)) return true;
    // "number" of "number of taxa" heads many meanings ("number of rooted trees"): alone it names
    // no input.
    if (is_generic_word(token)) return false;
    return is_word_of(input.meaning, token);
}

std::optional<std::string> input_unit(const ProcedureInput& input) { return input_unit_of(input); }

// Only a unit that reads as a single token can equal one word; the size test also guards front()
// when the unit gives no token.
bool is_input_unit_word(const ProcedureInput& input, const QuestionToken& token) {
    if (token.kind != TokenKind::Word) return false;
    if (is_symbol_unit(input, token)) return true;
    const std::optional<std::string> unit = input_unit(input);
    if (!unit) return false;
    const std::vector<QuestionToken> unit_tokens = tokenize_question(*unit);
    return unit_tokens.size() == 1 && same_word(token, unit_tokens.front());
}

// Symbol pieces are lowered here, unlike in is_symbol_unit: d_cM adds "d" and "cm" to the words of
// its meaning.
WordSet input_words(const ProcedureInput& input) {
    WordSet set;
    for (std::string& w : content_words(input.meaning)) set.insert(std::move(w));
    // Symbol pieces are kept even when they are stop words: "N_m" gives n and m.
    for (const std::string& piece : cut_at(text::to_lower(input.symbol), '_'))
        if (!piece.empty()) set.insert(normalize_word(piece));
    return set;
}

size_t shared_word_count(const WordSet& a, const WordSet& b) {
    if (b.empty()) return 0;
    size_t count = 0;
    for (const std::string& w : a)
        if (b.contains(w)) ++count;
    return count;
}

// `position` must be a valid index into `entries`, and `word` must already have the form in which
// the index stores its words.
bool entry_has_word(const std::vector<IndexEntry>& entries, size_t position, std::string_view word) {
    const std::string key(word);
    for (const IndexField& field : entries[position].fields)
        if (field.words.contains(key)) return true;
    return false;
}

}  // namespace tal::ask
