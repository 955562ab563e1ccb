/*
 * Tells a question from a command by its words alone: an interface word rules the sentence out,
 * and otherwise a quantity, an opening question word or a question mark must be backed by enough
 * words that hold letters.
 */
#include "intent/question_shape.hpp"

#include "intent/numbers.hpp"
#include "intent/phrases.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace {

constexpr std::string_view interface_words[] = {"app",    "tab",     "menu",       "mode",      "page",   "click",
                                                "theme",  "button",  "window",     "screen",    "scroll", "search",
                                                "figure", "sidebar", "navigation", "screenshot"};
constexpr std::string_view question_words[] = {
    "a",    "is",    "an",    "if",    "how",    "can",     "why",     "what",     "find",      "when",
    "does", "which", "given", "solve", "derive", "explain", "compute", "estimate", "determine", "calculate"};

bool holds_letter(const Word& word) {
    for (char32_t c : tal::text::code_points(word.lower)) {
        if (tal::text::is_ascii_letter(c)) return true;
        // Letters beyond ASCII count too, so a Greek symbol standing alone is a letter word.
        if (c > 0xA9 && tal::text::is_alphabetic(c)) return true;
    }
    return false;
}

bool states_quantity(const std::vector<Word>& words) {
    // An equals sign is enough, whatever stands around it.
    if (has_word(words, "=")) return true;
    for (size_t i = 0; i < words.size(); ++i) {
        auto value = read_sentence_value(words, i);
        // A bare number or a percentage does not count, only a value with another unit.
        if (value && value->unit && *value->unit != "%") return true;
    }
    return false;
}

}  // namespace

bool looks_like_question(const std::vector<Word>& words) {
    // The empty check also guards the front() call below.
    if (words.empty() || has_any(words, interface_words)) return false;
    const bool quantity = states_quantity(words);
    const bool question_start = is_in(words.front().lower, question_words);
    size_t letter_words = 0;
    for (const Word& word : words)
        if (holds_letter(word)) ++letter_words;
    // "Km = 5 mM" states a quantity but holds only two letter words, so it is no question.
    if ((question_start && letter_words > 3) || (quantity && letter_words > 2)) return true;
    if (has_word(words, "?")) return letter_words > 3;
    return false;
}

}  // namespace talvio::intent
