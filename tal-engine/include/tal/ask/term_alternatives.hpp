#pragma once
// term_alternatives: the index words that may stand for one typed word: the word itself, words it
// begins (the user may still be typing it) and words one or two edits away (a misspelling).
#include <string>
#include <string_view>
#include <vector>

#include "tal/ask/ranking.hpp"

namespace tal::ask {

// Weights of the kinds of match.
inline constexpr float exact_weight = 1.0f;
inline constexpr float unfinished_prefix_weight = 0.85f;
inline constexpr float prefix_weight = 0.7f;
inline constexpr float near_weight = 0.65f;    // edit distance 0 or 1
inline constexpr float distant_weight = 0.5f;  // edit distance 2
inline constexpr size_t max_term_alternatives = 40;

// `word` in comparison form; `unfinished` when it is the last word of the query, still being typed.
// Best weight first, ties by word in byte order, at most 40.
QueryTerm term_alternatives(const std::vector<std::string>& vocabulary, std::string_view word, bool unfinished);

// The edit distance of the first 40 characters of a and b when it is at most `limit`, else limit + 1.
size_t bounded_edit_distance(std::string_view a, std::string_view b, size_t limit);

}  // namespace tal::ask
