#pragma once
// formula_reading: the reader of formula capabilities (a pack's relations). The question's wording
// is compared with the pack's terms (wordings this reader does not read, situations, implied
// values), its numbers with their units and surrounding words are collected, and the asked phrase
// is matched with the pack's labels; each ranked relation is then read against that context:
// which of its quantities is asked for, and which stated quantity goes into which other one.
// Only a model with relations uses it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/ask/phrase.hpp"
#include "tal/ask/question_outcome.hpp"
#include "tal/ask/ranking.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/ask/words.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// A number stated in the question.
struct StatedQuantity {
    std::string value_text;  // the number as written, then a blank and its unit when one follows
    std::vector<ContextWord> context_words;
    Dimension dimension;  // of the unit read after the number; dimensionless without one
};

// A label phrase's pair: the kind and the role of the quantity it names.
using QuantityLabel = std::pair<std::string, std::string>;

struct QuestionContext {
    std::vector<std::string> notes;  // in the order they arose
    WordSet situations;
    std::vector<StatedQuantity> quantities;  // in question order
    std::vector<std::string> asked_phrase;   // lower case, as written
    WordSet asked_set;                       // normalized, no stop words
    std::optional<QuantityLabel> label;      // none when no label or two different ones tie
    WordSet label_words;
    std::vector<std::string> unlabelled_words;  // asked_set without label_words, by bytes
};

struct FormulaReadings {
    std::vector<CandidateReading> readings;
    std::vector<std::string> notes;
};

// Reads the first 40 ranked candidates that are relations against the question's context.
FormulaReadings read_context(const Model& model, const SearchIndex& index, const std::vector<QuestionToken>& tokens,
                             const std::vector<RankedEntry>& candidates);

QuestionContext build_question_context(const Model& model, const std::vector<QuestionToken>& tokens);

// The phrase's words (at least one) stand consecutively in the word list, compared byte for byte.
bool contains_phrase(const std::vector<std::string>& phrase, const std::vector<std::string>& words);

// The reading of one ranked relation, or none when the candidate cannot be read as it.
std::optional<CandidateReading> read_formula(const Model& model, const QuestionContext& context,
                                             const SearchIndex& index, const std::vector<QuestionToken>& tokens,
                                             const RankedEntry& candidate);

// The list of the pack's terms under this key; empty when the key is absent or holds no list.
const std::vector<json::Value>& term_items(const Model& model, std::string_view key);

// Inserts the normalized pieces of the text cut at "_".
void add_name_pieces(WordSet& set, const std::string& text);

}  // namespace tal::ask
