#pragma once
// phrases: the small word-list tests the phrase readers share. Every comparison is on whole
// lower-cased words.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intent/words.hpp"

namespace talvio::intent {

using WordList = std::span<const std::string_view>;
using WordsGiven = std::initializer_list<std::string_view>;

inline bool is_in(std::string_view word, WordList list) {
    for (std::string_view item : list)
        if (item == word) return true;
    return false;
}
inline bool is_in(std::string_view word, WordsGiven list) { return is_in(word, WordList(list.begin(), list.size())); }

// Whether any word of the clause is one of the list.
inline bool has_any(const std::vector<Word>& words, WordList list) {
    for (const Word& word : words)
        if (is_in(word.lower, list)) return true;
    return false;
}
inline bool has_any(const std::vector<Word>& words, WordsGiven list) {
    return has_any(words, WordList(list.begin(), list.size()));
}

inline bool has_word(const std::vector<Word>& words, std::string_view word) {
    for (const Word& w : words)
        if (w.lower == word) return true;
    return false;
}

// The lower-cased words joined by single blanks.
inline std::string clause_text(const std::vector<Word>& words) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out += words[i].lower;
    }
    return out;
}

// The clause text as a reader of whole phrases compares it: the words without meaning that stand
// anywhere ("now", "just") pass over; the articles stay, as the phrases hold them ("close the banner").
inline std::string phrase_text(const std::vector<Word>& words) {
    std::string out;
    for (const Word& word : words) {
        if (is_meaningless(word) && !is_in(word.lower, {"the", "a", "an"})) continue;
        if (!out.empty()) out.push_back(' ');
        out += word.lower;
    }
    return out;
}

inline size_t phrase_words(std::string_view phrase) {
    size_t n = 1;
    for (char c : phrase)
        if (c == ' ') ++n;
    return n;
}

// How many words the longest of the phrases that start the clause takes; 0 when none does.
size_t longest_opening(const std::vector<Word>& words, WordList phrases);

// The words from `from` on, as a new list.
inline std::vector<Word> words_from(const std::vector<Word>& words, size_t from) {
    if (from >= words.size()) return {};
    return std::vector<Word>(words.begin() + static_cast<std::ptrdiff_t>(from), words.end());
}

// Fills the "{}" placeholders in order.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace talvio::intent
