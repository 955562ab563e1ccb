/*
 * Turns a tokenized question into word lists: the phrase being asked for, its qualifier, the
 * wording of a procedure's target output, and weighted words around a value. Asked phrases start
 * from a span chosen by question verb and sentence end, which is then read as a noun phrase.
 * Output meanings are tokenized and go through that same reader, but their words are normalized
 * afterwards, while asked words are only lowercased and stripped of apostrophes. Context words
 * take a separate path, walking outward from the value until a breaking token. The functions keep
 * no state between calls.
 */
#include "tal/ask/phrase.hpp"

#include <algorithm>

#include "tal/ask/placement_words.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

bool is_word(const QuestionToken& token) { return token.kind == TokenKind::Word; }

bool is_question_verb(const QuestionToken& token) { return is_word(token) && in_table(QUESTION_VERBS, token.lower); }

// One Word token's normalized pieces, stop words left out, appended with the weight.
void append_context_word(const QuestionToken& token, float weight, std::vector<ContextWord>& out) {
    // A hyphenated token yields one entry per piece, each at the full weight, though the caller
    // counts the token once.
    for (const std::string& piece : cut_at(token.lower, '-')) {
        if (piece.empty()) continue;
        std::string n = normalize_word(text::without_apostrophes(piece));
        if (!is_stop_word(n)) out.push_back({std::move(n), weight});
    }
}

enum class ContextStep { Stop, Skip, Take };

ContextStep context_step(const QuestionToken& token) {
    switch (token.kind) {
    case TokenKind::Number:
    case TokenKind::List: return ContextStep::Stop;
    case TokenKind::Symbol: return symbol_in(token.text, CONTEXT_BREAKS) ? ContextStep::Stop : ContextStep::Skip;
    case TokenKind::Word: return token.lower == "and" ? ContextStep::Stop : ContextStep::Take;
    }
    return ContextStep::Stop;
}

}  // namespace

std::pair<size_t, size_t> asked_span(const std::vector<QuestionToken>& tokens) {
    size_t start = 0;
    // There is no break, so the last question verb wins; with none, start stays 0.
    for (size_t i = 0; i < tokens.size(); ++i)
        if (is_question_verb(tokens[i])) start = i;
    size_t end = tokens.size();
    for (size_t i = start + 1; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Symbol && symbol_in(tokens[i].text, SENTENCE_ENDS)) {
            end = i;
            break;
        }
    }
    return {start, end};
}

std::vector<std::string> asked_phrase_words(const std::vector<QuestionToken>& tokens) {
    if (tokens.empty()) return {};
    auto [start, end] = asked_span(tokens);
    // A start of 0 can mean either a verb at the front or no verb at all, so the token itself is
    // tested again.
    if (is_question_verb(tokens[start])) return read_noun_phrase(tokens, start + 1, end).head;
    const QuestionToken& first = tokens.front();
    if (!is_word(first) || in_table(CHECKING_VERBS, first.lower)) return {};
    return read_noun_phrase(tokens, 0, end).head;
}

NounPhrase read_noun_phrase(const std::vector<QuestionToken>& tokens, size_t start, size_t end) {
    NounPhrase phrase;
    const size_t limit = std::min(end, tokens.size());
    size_t pos = start;
    for (; pos < limit; ++pos) {
        const QuestionToken& token = tokens[pos];
        if (!is_word(token)) {
            bool passable = token.kind == TokenKind::Number || token.text == "'" || token.text == "%";
            // Numbers, "'" and "%" are passed over only before the first head word; after it they
            // end the head.
            if (phrase.head.empty() && passable) continue;
            break;
        }
        std::string w = text::without_apostrophes(token.lower);
        if (phrase.head.empty()) {
            if (in_table(LEADING_SKIP_WORDS, w)) continue;
        } else if (in_table(CONNECTIVES, w)) {
            break;
        }
        phrase.head.push_back(std::move(w));
        if (phrase.head.size() == 8) {
            // Steps past the eighth word, so the opener test below sees the token after it: a head
            // filling positions 0 to 7 leaves pos at 8.
            ++pos;
            break;
        }
    }
    // A connective that ended the head is still at pos, and starts a qualifier only if it is also
    // an opener.
    if (pos >= limit || !is_word(tokens[pos]) || !in_table(QUALIFIER_OPENERS, tokens[pos].lower)) return phrase;
    for (size_t q = pos + 1; q < limit && phrase.qualifier.size() < 6; ++q) {
        if (!is_word(tokens[q])) break;
        std::string w = text::without_apostrophes(tokens[q].lower);
        // Skip words come first, so "of" and "for" inside a qualifier do not end it.
        if (in_table(QUALIFIER_SKIP_WORDS, w)) continue;
        if (in_table(CONNECTIVES, w)) break;
        phrase.qualifier.push_back(std::move(w));
    }
    return phrase;
}

std::optional<std::vector<std::string>> target_meaning_words(const std::vector<Procedure>& procedures,
                                                             std::string_view key,
                                                             const std::optional<std::string>& target) {
    auto procedure = std::find_if(procedures.begin(), procedures.end(),
                                  [&](const Procedure& p) { return p.key == key; });
    if (procedure == procedures.end() || !target || procedure->outputs.empty()) return std::nullopt;
    for (const ProcedureOutput& output : procedure->outputs) {
        if (output.symbol != *target) continue;
        std::vector<QuestionToken> meaning = tokenize_question(output.meaning);
        std::vector<std::string> head = read_noun_phrase(meaning, 0, meaning.size()).head;
        // The first output with a matching symbol decides the result; later ones are not tried.
        if (head.empty()) return std::nullopt;
        for (std::string& w : head) w = normalize_word(w);
        return head;
    }
    return std::nullopt;
}

std::vector<ContextWord> value_context_words(const std::vector<QuestionToken>& tokens, size_t p, size_t e) {
    std::vector<ContextWord> words;
    size_t taken = 0;
    // Reading tokens[i - 1] while i > 0 keeps the unsigned index from wrapping when p is 0. Words
    // are added nearest first.
    for (size_t i = p; i > 0 && taken < 6; --i) {
        const QuestionToken& token = tokens[i - 1];
        ContextStep step = context_step(token);
        if (step == ContextStep::Stop) break;
        if (step == ContextStep::Skip) continue;
        // The nearest two words weigh 1.0 and the next four 0.8; stop words use up a place
        // although they add nothing.
        append_context_word(token, taken <= 1 ? 1.0f : 0.8f, words);
        ++taken;
    }
    taken = 0;
    // Tokens p through p + e are left out: with p = 4 and e = 1, this walk starts at 6 and the
    // backward one at 3.
    for (size_t i = p + e + 1; i < tokens.size() && taken < 3; ++i) {
        ContextStep step = context_step(tokens[i]);
        if (step == ContextStep::Stop) break;
        if (step == ContextStep::Skip) continue;
        append_context_word(tokens[i], taken == 0 ? 1.5f : 0.5f, words);
        ++taken;
    }
    return words;
}

}  // namespace tal::ask
