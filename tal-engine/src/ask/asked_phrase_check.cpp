// The phrase that names what the question asks for, compared with the capability: how well it
// names the chosen output (the reading's score adjustment), whether it rather names an input or a
// bare symbol, and whether its words are words of this capability at all.
#include <fmt/format.h>

#include "placement_stages.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

void add_content_words(WordSet& set, const std::string& text) {
    for (std::string& w : content_words(text)) set.insert(std::move(w));
}

bool stop_or_generic(const std::string& w) { return is_stop_word(w) || in_table(GENERIC_WORDS, w); }

// The question with the words that placement read as a value, or as the symbol before one, turned
// into symbols: they end the asked phrase as any other non-word does ("the GC content of seq =
// ATGC" asks about the GC content, not about seq or ATGC). The words around a value that named its
// input, and a choice written by name, are left out: "number of unrooted trees" asks about the
// number of trees, with unrooted its value.
std::vector<QuestionToken> placed_words_as_symbols(const Placement& p) {
    std::vector<QuestionToken> out;
    out.reserve(p.tokens.size());
    for (size_t i = 0; i < p.tokens.size(); ++i) {
        if (p.value_words[i]) continue;
        out.push_back(p.tokens[i]);
        if (p.consumed[i] && out.back().kind == TokenKind::Word) out.back().kind = TokenKind::Symbol;
    }
    return out;
}

NounPhrase asked_phrase(const std::vector<QuestionToken>& tokens) {
    if (asked_phrase_words(tokens).empty()) return {};
    auto [start, end] = asked_span(tokens);
    const QuestionToken& first = tokens[start];
    bool verb = first.kind == TokenKind::Word && in_table(QUESTION_VERBS, first.lower);
    return read_noun_phrase(tokens, verb ? start + 1 : start, end);
}

// The words of the capability that an asked head word may be.
WordSet capability_vocabulary(const Procedure& procedure, const std::optional<std::string>& target) {
    WordSet v;
    add_content_words(v, procedure.name);
    add_content_words(v, procedure.topic);
    for (const std::string& keyword : procedure.keywords) add_content_words(v, keyword);
    if (!target) return v;
    for (const ProcedureOutput& output : procedure.outputs) {
        if (output.symbol != *target) continue;
        add_content_words(v, output.meaning);
        std::string symbol = text::to_lower(output.symbol);
        for (const std::string& piece : cut_at(symbol, '_'))
            if (!piece.empty()) v.insert(normalize_word(piece));
        v.insert(normalize_word(symbol));
        break;
    }
    return v;
}

// The words a qualifier may name: of the name, every output, every input and the keywords.
WordSet result_vocabulary(const Procedure& procedure) {
    WordSet v;
    add_content_words(v, procedure.name);
    for (const ProcedureOutput& output : procedure.outputs) {
        add_content_words(v, output.meaning);
        v.insert(normalize_word(text::to_lower(output.symbol)));
    }
    for (const ProcedureInput& input : procedure.inputs) add_content_words(v, input.meaning);
    for (const std::string& keyword : procedure.keywords) add_content_words(v, keyword);
    return v;
}

void check_head_words(Placement& p, const std::vector<std::string>& head) {
    const WordSet v = capability_vocabulary(p.procedure, p.reading.target);
    for (const std::string& h : head) {
        std::string w = normalize_word(h);
        if (stop_or_generic(w)) continue;
        // A short word of the capability itself ("GC" of GC content) is a word, not a symbol.
        if (v.contains(w)) continue;
        if (text::char_count(w) < 3) {
            p.doubt(fmt::format("the asked quantity is written as the symbol '{}'", w));
            return;
        }
        if (h.find('-') != std::string::npos) {
            bool foreign_piece = false;
            for (const std::string& piece : cut_at(h, '-')) {
                std::string n = normalize_word(piece);
                if (text::char_count(n) >= 3 && !stop_or_generic(n) && !v.contains(n)) {
                    foreign_piece = true;
                    break;
                }
            }
            if (!foreign_piece) continue;
        }
        p.doubt(fmt::format("the asked '{}' is not a word of this capability", w));
        return;
    }
}

void check_qualifier_words(Placement& p, const std::vector<std::string>& qualifier) {
    const WordSet v2 = result_vocabulary(p.procedure);
    for (const std::string& word : qualifier) {
        for (const std::string& piece : hyphen_parts(word)) {
            if (stop_or_generic(piece) || v2.contains(piece)) continue;
            p.doubt(
                fmt::format("the question asks about a result of '{}', which this capability does not name", piece));
            return;
        }
    }
}

}  // namespace

void check_asked_phrase(Placement& p) {
    NounPhrase phrase = asked_phrase(placed_words_as_symbols(p));
    if (phrase.head.empty()) p.doubt("the question does not say which quantity it asks for");
    WordSet asked;
    for (const std::string& w : phrase.head) add_significant_word(asked, w);
    for (const std::string& w : phrase.qualifier) add_significant_word(asked, w);

    if (const std::optional<std::string>& target = p.reading.target) {
        WordSet target_words;
        for (const ProcedureOutput& output : p.procedure.outputs) {
            if (output.symbol != *target) continue;
            add_content_words(target_words, output.meaning);
            target_words.insert(normalize_word(text::to_lower(output.symbol)));
        }
        const size_t k = shared_word_count(asked, target_words);
        p.reading.score_adjustment = static_cast<float>(k) + (*target == p.procedure.primary ? 1.5f : 0.0f);
        for (const ProcedureInput& input : p.procedure.inputs) {
            if (shared_word_count(asked, input_words(input)) > k) {
                p.doubt(fmt::format("the asked quantity is the input {}", input.symbol));
                break;
            }
        }
    }
    if (!phrase.head.empty()) check_head_words(p, phrase.head);
    if (!phrase.qualifier.empty()) check_qualifier_words(p, phrase.qualifier);
}

}  // namespace tal::ask
