/*
 * Scans a clause from left to right, and the first word that gives a position decides: "the second
 * or third" gives 2. Ordinal words are tried first, then digits with an ending, the list's end,
 * and a number after a marker or "#". A bare "2" points to nothing, since figures count only with
 * an ending or a marker.
 */
#include "intent/ordinal.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "intent/numbers.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace {

constexpr std::array<std::pair<std::string_view, uint64_t>, 21> ordinal_words{{
    {"first", 1},  {"1st", 1},    {"top", 1},   {"second", 2}, {"2nd", 2},   {"third", 3},  {"3rd", 3},
    {"fourth", 4}, {"4th", 4},    {"fifth", 5}, {"5th", 5},    {"sixth", 6}, {"6th", 6},    {"seventh", 7},
    {"7th", 7},    {"eighth", 8}, {"8th", 8},   {"ninth", 9},  {"9th", 9},   {"tenth", 10}, {"10th", 10},
}};

constexpr std::array<std::string_view, 10> marker_words{"#",      "no",     "hit",    "match",   "number",
                                                        "result", "option", "figure", "reading", "suggestion"};

bool is_marker(std::string_view word) {
    for (std::string_view marker : marker_words)
        if (marker == word) return true;
    return false;
}

}  // namespace

std::optional<uint64_t> digit_ordinal(std::string_view word) {
    // One digit and a two-letter ending are the least an ordinal takes; this also keeps the size
    // minus 2 below from wrapping around.
    if (word.size() < 3) return std::nullopt;
    std::string_view digits = word.substr(0, word.size() - 2);
    if (digits.starts_with('+')) return std::nullopt;
    auto number = whole_figures(digits);
    if (!number) return std::nullopt;
    const std::string suffix = tal::text::to_lower(word.substr(word.size() - 2));
    // 1st, 2nd, 3rd, but 11th, 12th, 13th; every other number takes "th".
    const uint64_t last_two = *number % 100;
    std::string_view expected = "th";
    // 112 leaves 12 and keeps "th", while 22 lies outside 11 to 13 and its last digit 2 asks for
    // "nd".
    if (last_two < 11 || last_two > 13) {
        if (*number % 10 == 1) expected = "st";
        else if (*number % 10 == 2) expected = "nd";
        else if (*number % 10 == 3) expected = "rd";
    }
    if (suffix != expected) return std::nullopt;
    return number;
}

std::optional<OrdinalAt> find_ordinal_at(const std::vector<Word>& words, uint64_t last) {
    for (size_t i = 0; i < words.size(); ++i) {
        std::string_view word = words[i].lower;
        for (const auto& [name, position] : ordinal_words)
            if (word == name) return OrdinalAt{position, i, 1};
        if (auto position = digit_ordinal(word)) return OrdinalAt{*position, i, 1};
        if (word == "last" || word == "bottom") {
            // An empty list has no last item, and the search ends here even if a later word is an
            // ordinal.
            if (last == 0) return std::nullopt;
            return OrdinalAt{last, i, 1};
        }
        if (is_marker(word) && i + 1 < words.size()) {
            std::string_view next = words[i + 1].lower;
            while (next.starts_with('#')) next.remove_prefix(1);
            // "number 2" and "number #2" both give position 2 over two words; without figures
            // next, the scan goes on.
            if (auto number = whole_figures(next)) return OrdinalAt{*number, i, 2};
        }
        if (word.size() >= 2 && word.starts_with('#')) {
            if (auto number = whole_figures(word.substr(1))) return OrdinalAt{*number, i, 1};
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> find_ordinal(const std::vector<Word>& words, uint64_t last) {
    if (auto found = find_ordinal_at(words, last)) return found->position;
    return std::nullopt;
}

}  // namespace talvio::intent
