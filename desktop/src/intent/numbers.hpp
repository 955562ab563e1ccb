#pragma once
// numbers: values in figures or in words, with the unit words after them, and the text a computed
// number takes in an action.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intent/words.hpp"

namespace talvio::intent {

struct SentenceValue {
    std::string text;                 // as it goes into an action
    std::optional<std::string> unit;  // "kohm", "mV", "%" ...
    double value = 0;
    size_t words = 0;         // the number's words and the unit's words
    size_t number_words = 0;  // the number's own words, without its unit
    // The number in figures as typed, with its sign; empty for a number in words ("five").
    std::string typed = {};
};

// Numbers of the planner's own, never an input's value (that is the reader's to read): a factor
// ("by 2.5", "10-fold"), a wait, an ordinal, a spelt number in figures, and the text of a value the
// reader has already read. The number that decimal figures ("2.5", "1e3") write; none for other
// text.
std::optional<double> figures_value(std::string_view figures);
// Digits alone, with an optional "+", that fit 64 bits ("12" of "12th"); none for anything else.
std::optional<uint64_t> whole_figures(std::string_view text);
// Digits alone that fit 64 bits ("2" of "figure 2", "1280" of "1280x720"); none for a sign or anything else.
std::optional<uint64_t> digits_value(std::string_view text);
std::optional<double> number_word_value(std::string_view word);
// A word that multiplies a number spelt in words ("hundred", "thousand", "lakh", "billion"), by the
// reader's table of magnitude words; the lower-cased word.
bool is_spelt_multiplier(std::string_view word);
std::optional<SentenceValue> read_sentence_value(const std::vector<Word>& words, size_t position);
// Whether the "and" at `at` is inside a mixed number ("one and a half"), which no clause is cut at.
bool mixed_number_and(const std::vector<Word>& words, size_t at);
// The first run of number words that forms no number as English writes one ("five twenty", "one
// two three", "two thousand thousand"), as written; none when every run forms one.
std::optional<std::string> unformed_number(const std::vector<Word>& words);
std::string number_text(double value);
// Whether the phrase (words separated by single blanks) occurs, and where first.
std::optional<size_t> find_phrase(const std::vector<Word>& words, std::string_view phrase);

}  // namespace talvio::intent
