#include "tal/ask/target.hpp"

#include <algorithm>

#include "tal/ask/phrase.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

bool is_stop_or_generic(const std::string& w) { return is_stop_word(w) || in_table(GENERIC_WORDS, w); }

std::optional<std::string> head_word_of(const std::vector<std::string>& asked) {
    if (asked.size() == 1) return asked.front();
    for (auto w = asked.rbegin(); w != asked.rend(); ++w)
        if (text::char_count(*w) > 1) return *w;
    return std::nullopt;
}

// The last word of the noun phrase that a text opens with, normalized; none for an empty head.
std::optional<std::string> last_head_word(const std::string& phrase_text) {
    std::vector<QuestionToken> tokens = tokenize_question(phrase_text);
    std::vector<std::string> head = read_noun_phrase(tokens, 0, tokens.size()).head;
    if (head.empty()) return std::nullopt;
    return normalize_word(head.back());
}

// The symbol lower-cased and cut at "_", each non-empty piece normalized.
std::vector<std::string> symbol_pieces(const std::string& symbol) {
    std::vector<std::string> pieces;
    for (const std::string& piece : cut_at(text::to_lower(symbol), '_'))
        if (!piece.empty()) pieces.push_back(normalize_word(piece));
    return pieces;
}

// A capital letter standing alone in the meaning ("1 - D") is kept apart from the words by a
// leading byte that no word holds.
std::string capital_letter_element(const std::string& letter) { return std::string(1, '\x01') + letter; }

bool is_lone_capital(const QuestionToken& token) {
    if (token.kind != TokenKind::Word || text::char_count(token.text) != 1) return false;
    char32_t c = text::decode_at(token.text, 0).code_point;
    return text::is_ascii_upper(c) || text::is_uppercase(c);
}

std::optional<std::string> by_name(const Procedure& procedure, const std::string& head_word) {
    std::optional<std::string> last = last_head_word(procedure.name);
    if (!last || *last != head_word || procedure.outputs.empty()) return std::nullopt;
    for (const ProcedureOutput& output : procedure.outputs)
        if (output.symbol == procedure.primary) return procedure.primary;
    if (procedure.outputs.size() == 1) return procedure.outputs.front().symbol;
    return std::nullopt;
}

std::optional<std::string> by_asked_phrase(const Procedure& procedure, const std::vector<WordSet>& output_sets,
                                           const std::vector<std::string>& asked, const std::string& head_word) {
    WordSet asked_set(asked.begin(), asked.end());
    std::vector<size_t> named = output_named_by(procedure.outputs, head_word);
    if (named.empty())
        for (size_t i = 0; i < procedure.outputs.size(); ++i) named.push_back(i);
    std::vector<TargetCandidate> candidates;
    for (size_t i : named)
        if (auto c = target_candidate(i, output_sets[i], head_word, asked, asked_set, procedure))
            candidates.push_back(std::move(*c));
    if (candidates.empty()) return by_name(procedure, head_word);

    size_t best = 0;
    for (const TargetCandidate& c : candidates) best = std::max(best, c.overlap);
    std::vector<const TargetCandidate*> tied;
    for (const TargetCandidate& c : candidates)
        if (c.overlap == best) tied.push_back(&c);
    if (tied.size() == 1) return tied.front()->symbol;
    const TargetCandidate* kept = nullptr;
    for (const TargetCandidate* c : tied) {
        if (c->unasked != 0) continue;
        if (kept) return std::nullopt;
        kept = c;
    }
    if (kept) return kept->symbol;
    return std::nullopt;
}

std::optional<std::string> by_asked_span(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
    auto [start, end] = asked_span(tokens);
    WordSet question;
    for (size_t i = start; i < end; ++i) {
        if (tokens[i].kind != TokenKind::Word) continue;
        std::string w = normalize_word(text::without_apostrophes(tokens[i].lower));
        if (!is_stop_or_generic(w)) question.insert(std::move(w));
    }
    std::vector<std::pair<size_t, const std::string*>> counts;
    for (const ProcedureOutput& output : procedure.outputs) {
        WordSet words;
        for (std::string& w : content_words(output.meaning)) words.insert(std::move(w));
        words.insert(normalize_word(text::to_lower(output.symbol)));
        counts.emplace_back(shared_word_count(words, question), &output.symbol);
    }
    if (counts.empty()) return std::nullopt;
    if (counts.size() == 1) return counts.front().first > 0 ? std::optional(*counts.front().second) : std::nullopt;
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (counts[0].first > 0 && counts[0].first > counts[1].first) return *counts[0].second;
    return std::nullopt;
}

// An output named by its symbol written out in words: "p value", "p-value" and "P value" are
// p_value, "Ne over N" is Ne_over_N (hyphen and blank are one in a name), and "p-distance" names the
// output "p" of a capability that has no p_distance. A name so written is the asked quantity,
// wherever it stands in the asked span, before the head word's reading could take another result.
std::optional<std::string> by_written_symbol(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
    auto [start, end] = asked_span(tokens);
    // The pieces of the span's words, cut at "-".
    std::vector<std::string> pieces;
    for (size_t i = start; i < end; ++i) {
        if (tokens[i].kind != TokenKind::Word) {
            pieces.emplace_back();  // a non-word parts two runs
            continue;
        }
        for (const std::string& piece : cut_at(tokens[i].lower, '-'))
            if (!piece.empty()) pieces.push_back(piece);
    }
    for (const ProcedureOutput& output : procedure.outputs) {
        const std::vector<std::string> name = cut_at(text::to_lower(output.symbol), '_');
        if (name.size() < 2) continue;
        for (size_t k = 0; k + name.size() <= pieces.size(); ++k)
            if (std::equal(name.begin(), name.end(), pieces.begin() + std::ptrdiff_t(k))) return output.symbol;
    }
    // "p-distance": a hyphenated word whose first piece is an output's whole symbol and whose
    // other pieces say what it is.
    for (size_t i = start; i < end; ++i) {
        if (tokens[i].kind != TokenKind::Word || tokens[i].lower.find('-') == std::string::npos) continue;
        const std::vector<std::string> parts = cut_at(tokens[i].lower, '-');
        if (parts.size() < 2 || parts.front().empty()) continue;
        const bool named = std::all_of(parts.begin() + 1, parts.end(), [](const std::string& part) {
            return !part.empty() && !is_stop_or_generic(normalize_word(part));
        });
        if (!named) continue;
        for (const ProcedureOutput& output : procedure.outputs)
            if (output.symbol.find('_') == std::string::npos && text::to_lower(output.symbol) == parts.front())
                return output.symbol;
    }
    return std::nullopt;
}

}  // namespace

WordSet output_word_set(const ProcedureOutput& output) {
    WordSet set;
    for (std::string& w : content_words(output.meaning)) set.insert(std::move(w));
    for (std::string& piece : symbol_pieces(output.symbol)) set.insert(std::move(piece));
    set.insert(normalize_word(text::to_lower(output.symbol)));
    return set;
}

std::vector<std::string> asked_words(const std::vector<QuestionToken>& tokens) {
    std::vector<std::string> words;
    for (const std::string& w : asked_phrase_words(tokens)) {
        words.push_back(normalize_word(w));
        if (w.find('-') == std::string::npos) continue;
        for (const std::string& piece : cut_at(w, '-'))
            if (!piece.empty()) words.push_back(normalize_word(piece));
    }
    std::erase_if(words, is_stop_or_generic);
    return words;
}

std::vector<size_t> output_named_by(const std::vector<ProcedureOutput>& outputs, const std::string& head_word) {
    std::vector<size_t> named;
    for (size_t i = 0; i < outputs.size(); ++i) {
        std::optional<std::string> last = last_head_word(outputs[i].meaning);
        std::vector<std::string> pieces = symbol_pieces(outputs[i].symbol);
        if ((last && *last == head_word) || std::find(pieces.begin(), pieces.end(), head_word) != pieces.end())
            named.push_back(i);
    }
    return named;
}

std::optional<TargetCandidate> target_candidate(size_t output, const WordSet& output_words,
                                                const std::string& head_word, const std::vector<std::string>& asked,
                                                const WordSet& asked_set, const Procedure& procedure) {
    if (!output_words.contains(head_word)) return std::nullopt;
    const ProcedureOutput& out = procedure.outputs[output];
    TargetCandidate candidate;
    candidate.symbol = out.symbol;
    for (const std::string& w : asked)
        if (output_words.contains(w)) ++candidate.overlap;
    WordSet unasked;
    for (std::string& w : content_words(out.meaning))
        if (!asked_set.contains(w) && !in_table(GENERIC_WORDS, w)) unasked.insert(std::move(w));
    for (const QuestionToken& token : tokenize_question(out.meaning))
        if (is_lone_capital(token)) unasked.insert(capital_letter_element(token.text));
    candidate.unasked = unasked.size();
    return candidate;
}

std::optional<std::string> find_target(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
    std::vector<WordSet> output_sets;
    for (const ProcedureOutput& output : procedure.outputs) output_sets.push_back(output_word_set(output));
    if (std::optional<std::string> written = by_written_symbol(procedure, tokens)) return written;
    std::vector<std::string> asked = asked_words(tokens);
    if (std::optional<std::string> head = head_word_of(asked))
        return by_asked_phrase(procedure, output_sets, asked, *head);
    return by_asked_span(procedure, tokens);
}

}  // namespace tal::ask
