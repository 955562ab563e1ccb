/*
 * Finds the longest listed phrase at a clause's start and puts values into message patterns.
 */
#include "intent/phrases.hpp"

#include "intent/numbers.hpp"

namespace talvio::intent {

size_t longest_opening(const std::vector<Word>& words, WordList phrases) {
    size_t longest = 0;
    for (std::string_view phrase : phrases) {
        auto at = find_phrase(words, phrase);
        if (at && *at == 0) longest = std::max(longest, phrase_words(phrase));
    }
    return longest;
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto value = values.begin();
    size_t i = 0;
    while (i < pattern.size()) {
        // Values are not scanned again, so a "{}" inside a quoted sentence stays as written; so do
        // placeholders left once the values run out.
        if (pattern.compare(i, 2, "{}") == 0 && value != values.end()) {
            out += *value++;
            i += 2;
        } else {
            out.push_back(pattern[i++]);
        }
    }
    return out;
}

}  // namespace talvio::intent
