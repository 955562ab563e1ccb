#pragma once
// phrase: the readers of the phrases that say what a question asks for (the asked span and the
// head of the noun phrase after the question verb) and of the weighted words around a stated
// value. Pure functions of the token list (and of the procedures for target_meaning_words).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/ask/words.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// Words are lower case with apostrophes removed, not normalized; repeats stay.
struct NounPhrase {
    std::vector<std::string> head;       // at most 8 words
    std::vector<std::string> qualifier;  // at most 6 words; empty without a qualifier opener
};

// A normalized word near a stated value and how much it counts.
struct ContextWord {
    std::string word;
    float weight = 0.0f;  // 1.0 or 0.8 before the value, 1.5 or 0.5 after it
    bool operator==(const ContextWord&) const = default;
};

// (start, end): from the last question verb (or 0) to the first sentence end after it (or the
// token count).
std::pair<size_t, size_t> asked_span(const std::vector<QuestionToken>& tokens);

// The head words of the noun phrase that the question asks for; empty when there is none.
std::vector<std::string> asked_phrase_words(const std::vector<QuestionToken>& tokens);

// The noun phrase over the tokens from start up to, not including, min(end, token count).
NounPhrase read_noun_phrase(const std::vector<QuestionToken>& tokens, size_t start, size_t end);

// The normalized head words of the meaning of the target output of the capability with this key;
// none without a target, for a target that names no output, or an empty head.
std::optional<std::vector<std::string>> target_meaning_words(const std::vector<Procedure>& procedures,
                                                             std::string_view key,
                                                             const std::optional<std::string>& target);

// The words around the value whose first token is at p and which spans e further tokens: up to
// six words before it (nearest first), then up to three after it.
std::vector<ContextWord> value_context_words(const std::vector<QuestionToken>& tokens, size_t p, size_t e);

}  // namespace tal::ask
