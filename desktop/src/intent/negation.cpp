#include "intent/negation.hpp"

#include <string>
#include <string_view>

#include "intent/phrases.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace {

// Compared without apostrophes, so that every way of writing one ("don't", "dont", "don´t",
// "donʼt") is the same word; the sentence's words already have curly quotes made straight.
constexpr std::string_view negations[] = {"no",    "not",      "never",   "dont",  "doesnt",
                                          "didnt", "shouldnt", "mustnt",  "wont",  "wouldnt",
                                          "cant",  "cannot",   "without", "avoid", "avoiding"};
// Words that may stand before a negation without being the request: politeness, a subject, a
// helping verb, and the joiners.
constexpr std::string_view fillers[] = {"please", "kindly", "just",     "also",   "simply", "really", "actually", "so",
                                        "then",   "ok",     "okay",     "now",    "i",      "we",     "you",      "id",
                                        "wed",    "youd",   "would",    "should", "rather", "do",     "does",     "did",
                                        "but",    "though", "although", "yet",    "except", "however"};
constexpr std::string_view joiners[] = {"but", "though", "although", "yet", "except", "however"};
// Words after a negation that carry it on to the request: "don't want the navigation", "no need to
// switch", "no longer show".
constexpr std::string_view carried_on[] = {"want", "wanna", "need", "needs", "to", "longer", "more", "ever", "for"};

bool is_apostrophe(char32_t c) {
    return c == '\'' || c == '`' || c == U'\u00B4' || c == U'\u02BC' || c == U'\u2032' || c == U'\uFF07';
}

// The word's lower-case text without apostrophes.
std::string key_of(const Word& word) {
    std::string key;
    for (char32_t c : tal::text::code_points(word.lower))
        if (!is_apostrophe(c)) tal::text::append_utf8(key, c);
    return key;
}

}  // namespace

bool is_negation(const std::vector<Word>& words, size_t at) {
    if (at >= words.size()) return false;
    const std::string key = key_of(words[at]);
    if (!is_in(key, negations)) return false;
    const bool last = at + 1 == words.size();
    if (key == "never") return last || words[at + 1].lower != "mind";
    if (key == "no") return !last && !looks_like_number(words[at + 1].text);
    return true;
}

bool holds_negation(const std::vector<Word>& words) {
    for (size_t i = 0; i < words.size(); ++i)
        if (is_negation(words, i)) return true;
    return false;
}

std::optional<size_t> negated_request_at(const std::vector<Word>& words, size_t from) {
    size_t at = from;
    while (at < words.size() && !is_negation(words, at) && is_in(key_of(words[at]), fillers)) ++at;
    if (!is_negation(words, at)) return std::nullopt;
    ++at;
    while (at < words.size() && (is_in(words[at].lower, carried_on) || is_negation(words, at))) ++at;
    return at;
}

bool is_joiner(const Word& word) { return is_in(word.lower, joiners); }

}  // namespace talvio::intent
