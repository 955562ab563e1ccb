#pragma once
// candidates: the general reading of a question that no documented question matches. The
// question's words rank the capabilities, the best-ranked procedures each read the question
// through value placement, and the readings are compared: one is solved or needs input, several
// close ones make the question ambiguous, none makes it out of scope.
#include <array>
#include <span>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/ask/question_outcome.hpp"
#include "tal/ask/ranking.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/ask/words.hpp"
#include "tal/json.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// Words whose presence changes a question's meaning in a way this reader does not read: every
// negation, as the planner knows them (tal::text::is_negation_word), and these.
inline constexpr std::array<std::string_view, 13> MEANING_CHANGING_WORDS = {
    "omit",     "except",    "ignore",    "rather",     "instead",       "neglect",         "ignoring",
    "omitting", "excluding", "clockwise", "neglecting", "anticlockwise", "counterclockwise"};

// A negation, or one of MEANING_CHANGING_WORDS; `word` is one of question_words.
bool is_meaning_changing_word(std::string_view word);

// Reads the question (its whole token list, and the span of it without lead-in words and closing
// punctuation, whose words rank the capabilities) by the ranked capabilities and decides among
// the readings.
json::Value read_candidates(const Model& model, const SearchIndex& index, const std::vector<QuestionToken>& tokens,
                            std::span<const QuestionToken> span);

// One query term per distinct non-stop word of the span, at most 60.
std::vector<QueryTerm> question_terms(std::span<const QuestionToken> span);

// How many of the ranked entries are read: the first 12 at most, none below 0.3 times the top score.
size_t entries_to_read(const std::vector<RankedEntry>& ranked);

// The decision among readings already in ranking order (score, then key) with their doubts
// complete. ranked and notes serve the out-of-scope answer.
json::Value decide_readings(const Model& model, const SearchIndex& index, const std::vector<CandidateReading>& readings,
                            const std::vector<RankedEntry>& ranked, const std::vector<std::string>& notes);

// The developer listing of one reading, one line ending in a line feed.
std::string debug_line(const CandidateReading& reading);

}  // namespace tal::ask
