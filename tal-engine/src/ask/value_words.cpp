// The words a placed value owns besides its own tokens: the words that named its input around it,
// and a choice written by name. A value the user wrote is a value, whatever its kind, so the checks
// of the asked phrase never take its words for the quantity asked.
#include "placement_stages.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

bool names_input(const ProcedureInput& input, const QuestionToken& token) {
    if (token.kind != TokenKind::Word) return false;
    return token.lower == text::to_lower(input.symbol) || is_generic_word(token) || is_meaning_word(input, token);
}

}  // namespace

void mark_value_context(Placement& p, const ProcedureInput& input, size_t first, size_t last) {
    for (size_t i = first; i > 0 && names_input(input, p.tokens[i - 1]) && !p.consumed[i - 1]; --i)
        p.value_words[i - 1] = true;
    for (size_t i = last + 1; i < p.tokens.size() && names_input(input, p.tokens[i]) && !p.consumed[i]; ++i)
        p.value_words[i] = true;
}

void mark_choice_words(Placement& p, const std::string& choice) {
    WordSet spelt;
    for (const std::string& w : phrase_words(choice)) spelt.insert(normalize_word(w));
    for (size_t i = 0; i < p.tokens.size(); ++i) {
        const std::vector<std::string> pieces = question_words(std::span(p.tokens).subspan(i, 1));
        if (pieces.empty()) continue;
        bool all = true;
        for (const std::string& piece : pieces) all = all && spelt.contains(normalize_word(piece));
        if (all) p.value_words[i] = true;
    }
}

}  // namespace tal::ask
