#include "intent/reading.hpp"

#include <algorithm>

namespace talvio::intent {

namespace {

// Marks that end a request; the words without meaning are words.hpp's one list.
constexpr std::string_view marks[] = {"!", "?", "."};

}  // namespace

void mark_read(WordsRead& read, size_t from, size_t count) {
    for (size_t i = from; i < read.size() && i - from < count; ++i) read[i] = true;
}

void mark_unread(WordsRead& read, size_t from, size_t count) {
    for (size_t i = from; i < read.size() && i - from < count; ++i) read[i] = false;
}

void mark_listed(WordsRead& read, const std::vector<Word>& words, WordList list) {
    for (size_t i = 0; i < words.size() && i < read.size(); ++i)
        if (is_in(words[i].lower, list)) read[i] = true;
}

bool is_known_filler(const Word& word) { return is_meaningless(word) || is_in(word.lower, marks); }

bool every_word_read(const std::vector<Word>& words, const WordsRead& read) {
    const std::vector<size_t> depths = bracket_depths(words);
    if (!words.empty()) {
        // A bracket left open is an unknown word: the rest of the sentence would be taken into it.
        size_t closes = 0;
        for (char c : words.back().text)
            if (c == ')' || c == ']' || c == '}') ++closes;
        if (depths.back() > closes) return false;
    }
    for (size_t i = 0; i < words.size(); ++i)
        if (!(i < read.size() && read[i]) && !is_known_filler(words[i])) return false;
    return true;
}

PlanPiece read_piece(std::vector<Action> actions, WordsRead read) {
    return PlanPiece{std::move(actions), std::nullopt, std::move(read)};
}

}  // namespace talvio::intent
