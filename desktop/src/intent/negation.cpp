#include "intent/negation.hpp"

#include <string>
#include <string_view>

#include "intent/phrases.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace {

// Words that decline what follows them, beside the negation words that tal::text knows by their form.
constexpr std::string_view declining_verbs[] = {"skip", "avoid", "avoiding", "refrain", "forget", "stop", "cancel"};
// Negations of several words, each word as the lower-cased sentence writes it.
struct NegationPhrase {
    std::string_view first;
    std::string_view second;
    std::string_view third;  // empty for two words
};
constexpr NegationPhrase negation_phrases[] = {{"hold", "off", ""},       {"get", "rid", "of"},
                                               {"anything", "but", ""},   {"anything", "except", ""},
                                               {"no", "thanks", ""},      {"no", "thank", "you"}};
// The subject and helping verbs that a negation's own form may open with: "I don't", "you shouldn't",
// "I'd rather not", "we do not". Compared without apostrophes ("I'd" is "id").
constexpr std::string_view negation_openers[] = {"i",   "we",    "you",  "id",     "wed", "youd", "would", "should",
                                                 "rather", "do", "does", "did",    "also", "simply", "really",
                                                 "actually", "so", "then", "ok", "okay"};
constexpr std::string_view joiners[] = {"but", "though", "although", "yet", "except", "however"};
// Words after a negation that carry it on to the request: "don't want the navigation", "no need to
// switch", "no longer show".
constexpr std::string_view carried_on[] = {"want", "wanna", "need", "needs", "to", "longer", "more", "ever", "for"};

// The word as it is read for a negation: without invisible marks, and without the marks written
// after it ("don't:", "no...", "never…"), so that punctuation cannot hide a negation.
std::string bare(const Word& word) {
    std::string text = tal::text::without_invisible_marks(word.lower);
    while (!text.empty()) {
        size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const char32_t last = tal::text::decode_at(text, start).code_point;
        if (tal::text::is_alphanumeric(last) || tal::text::is_apostrophe(last)) break;
        text.resize(start);
    }
    return text;
}

bool holds_letter_or_digit(const Word& word) {
    for (char32_t c : tal::text::code_points(word.lower))
        if (tal::text::is_alphanumeric(c)) return true;
    return false;
}

size_t phrase_length(const std::vector<Word>& words, size_t at) {
    for (const NegationPhrase& phrase : negation_phrases) {
        const size_t length = phrase.third.empty() ? 2 : 3;
        if (at + length > words.size()) continue;
        if (bare(words[at]) == phrase.first && bare(words[at + 1]) == phrase.second &&
            (phrase.third.empty() || bare(words[at + 2]) == phrase.third))
            return length;
    }
    return 0;
}

}  // namespace

size_t negation_length(const std::vector<Word>& words, size_t at) {
    if (at >= words.size()) return 0;
    if (const size_t phrase = phrase_length(words, at)) return phrase;
    const std::string key = bare(words[at]);
    if (is_in(key, declining_verbs)) return 1;
    if (!tal::text::is_negation_word(key)) return 0;
    const bool last = at + 1 == words.size();
    if (key == "never") return last || words[at + 1].lower != "mind" ? 1 : 0;
    if (key == "no") return !last && !looks_like_number(words[at + 1].text) ? 1 : 0;
    return 1;
}

bool holds_negation(const std::vector<Word>& words) {
    for (size_t i = 0; i < words.size(); ++i)
        if (is_negation(words, i)) return true;
    return false;
}

std::optional<size_t> negated_request_at(const std::vector<Word>& words, size_t from) {
    size_t at = from;
    while (at < words.size() && !is_negation(words, at) &&
           (is_meaningless(words[at]) || is_joiner(words[at]) ||
            is_in(tal::text::without_apostrophes(bare(words[at])), negation_openers)))
        ++at;
    const size_t length = negation_length(words, at);
    if (length == 0) return std::nullopt;
    at += length;
    // A declining verb after a negation ("never forget to compute") says to do it: the request is
    // the verb's, which nothing reads.
    while (at < words.size()) {
        if (is_in(words[at].lower, carried_on) || !holds_letter_or_digit(words[at])) ++at;
        else if (const size_t more = negation_length(words, at); more > 0 && !is_in(bare(words[at]), declining_verbs))
            at += more;
        else break;
    }
    return at;
}

bool is_joiner(const Word& word) { return is_in(word.lower, joiners); }

}  // namespace talvio::intent
