#include "tal/lexicon.hpp"

#include <algorithm>

#include "tal/text.hpp"

namespace tal {

namespace lexicon {

namespace {

constexpr std::array<std::string_view, 4> politeness_words = {"please", "kindly", "pls", "plz"};
constexpr std::array<std::string_view, 6> thanks_words = {"thanks", "thank", "thx", "ty", "ta", "cheers"};
constexpr std::array<std::string_view, 2> filler_words = {"now", "just"};
constexpr std::array<std::string_view, 3> article_words = {"the", "a", "an"};
constexpr std::array<std::string_view, 14> thanks_phrase_words = {
    "thank you very much", "thank you so much", "thanks very much", "thanks so much", "so much thanks",
    "thanks a lot",        "thank you",         "thank u",          "many thanks",    "big thanks",
    "thanks again",        "much appreciated",  "cheers mate",      "yes please"};
// What people end a request with that asks or thanks for nothing ("right away", "for now", "asap", "ok", "lol").
constexpr std::array<std::string_view, 8> sign_off_words = {"right away", "for now", "asap", "ok",
                                                            "okay",       "lol",     "mate", "again"};
constexpr std::array<std::string_view, 6> smile_words = {":)", ":-)", ";)", ";-)", ":D", ":-D"};
constexpr std::array<std::string_view, 4> long_politeness_words = {"please", "thanks", "kindly", "cheers"};
// Longest first where one begins another.
constexpr std::array<std::string_view, 23> bound_phrase_words = {
    "no more than", "no less than", "not more than", "not less than", "at least",     "at most",
    "more than",    "less than",    "greater than",  "fewer than",    "smaller than", "larger than",
    "bigger than",  "higher than",  "lower than",    "up to",         "above",        "below",
    "about",        "around",       "roughly",       "approximately", "approx"};
// Words that say a value is not sure ("maybe", "like ((A,B),(C,D))") estimate it as much.
constexpr std::array<std::string_view, 8> estimate_word_list = {"circa",   "nearly",   "almost",   "maybe",
                                                                "perhaps", "probably", "possibly", "like"};
constexpr std::array<std::string_view, 5> text_mark_phrase_words = {"something like", "at around", "at about",
                                                                    "of about", "on the order of"};
// Marks of two characters first, so that "<=" is one mark and "+=" no sign.
constexpr std::array<std::string_view, 12> paired_mark_list = {"<=", ">=", "=<", "=>", "!=",      "<>",
                                                               "+=", "-=", "*=", "/=", "\u00d7=", "\u00f7="};
// Comparison, approximation and "±", with their forms of "or equivalent" ("≲"), "approximately"
// ("⪅", "≒") and "not" ("≮", "≰", "≉").
constexpr std::array<std::string_view, 29> comparing_mark_list = {
    "<",      ">",      "\u2264", "\u2265", "\u2266", "\u2267", "\u2a7d", "\u2a7e", "\u2260", "\u226a",
    "\u226b", "~",      "\u223c", "\u2248", "\u2243", "\u2245", "\u00b1", "\u2213", "\u2272", "\u2273",
    "\u2a85", "\u2a86", "\u2252", "\u224a", "\u226e", "\u226f", "\u2270", "\u2271", "\u2249"};
// Arithmetic, signs among it.
constexpr std::array<std::string_view, 9> arithmetic_mark_list = {"+",      "-", "\u2212", "\u2013", "*",
                                                                  "\u00d7", "/", "\u00f7", "^"};
constexpr std::array<std::string_view, 3> pronoun_words = {"it", "that", "this"};
// "same", alone or after its article, points where "that" does; it names no input as a pronoun can.
constexpr std::array<std::string_view, 1> reference_word_list = {"same"};
constexpr std::array<std::string_view, 8> trailing_politeness_words = {",",   "!",     "me",     "you",
                                                                       "for", "thank", "please", "thanks"};

}  // namespace

const WordList politeness{"politeness", CaseRule::LowerOrCapitalised, politeness_words};
const WordList thanks{"thanks", CaseRule::LowerOrCapitalised, thanks_words};
const WordList fillers{"fillers", CaseRule::LowerOrCapitalised, filler_words};
const WordList articles{"articles", CaseRule::LowerOrCapitalised, article_words};
const WordList thanks_phrases{"thanks phrases", CaseRule::LowerOrCapitalised, thanks_phrase_words};
const WordList sign_offs{"sign-offs", CaseRule::LowerOrCapitalised, sign_off_words};
const WordList smiles{"smiles", CaseRule::AnyCase, smile_words};
const WordList long_politeness{"long politeness", CaseRule::LowerOrCapitalised, long_politeness_words};
const WordList bound_phrases{"bounds and estimates", CaseRule::AnyCase, bound_phrase_words};
const WordList estimate_words{"estimate words", CaseRule::AnyCase, estimate_word_list};
const WordList text_mark_phrases{"phrases before a value of words", CaseRule::AnyCase, text_mark_phrase_words};
const WordList paired_marks{"marks of two characters", CaseRule::AnyCase, paired_mark_list};
const WordList comparing_marks{"marks that compare or estimate", CaseRule::AnyCase, comparing_mark_list};
const WordList arithmetic_marks{"arithmetic marks", CaseRule::AnyCase, arithmetic_mark_list};
const WordList pronouns{"pronouns", CaseRule::AnyCase, pronoun_words};
const WordList value_references{"references", CaseRule::AnyCase, reference_word_list};
const WordList trailing_politeness{"trailing words of a request", CaseRule::LowerOrCapitalised,
                                   trailing_politeness_words};

std::span<const WordList* const> word_lists() {
    static constexpr const WordList* all[] = {
        &politeness,      &thanks,           &fillers,       &articles,         &thanks_phrases,     &sign_offs,
        &smiles,          &long_politeness,  &bound_phrases, &estimate_words,   &text_mark_phrases,  &paired_marks,
        &comparing_marks, &arithmetic_marks, &pronouns,      &value_references, &trailing_politeness};
    return all;
}

std::span<const std::string_view> listed_words(const WordList& list) { return list.m_words; }

std::optional<std::string> as_listed(CaseRule rule, Written word) {
    const std::string lower = text::to_lower(word.text());
    if (rule == CaseRule::AnyCase) return lower;
    // Lower case, or a capital first letter alone ("Please", "Thank you"): every word of a phrase
    // after its first letter is in lower case as written. "TY" and "THE" are a value's words.
    bool first = true;
    for (char32_t c : text::code_points(word.text())) {
        if (!first && text::is_uppercase(c)) return std::nullopt;
        first = false;
    }
    return lower;
}

namespace {

// A listed word as the rule writes it too (":D" in any case is ":d"), in the one folding.
std::string folded(std::string_view listed) { return text::to_lower(listed); }

// Lower case never makes a text of fewer characters, and a character takes at most four bytes, so a
// written word of more than four bytes for each byte of a listed word cannot fold to it: such a
// word is dismissed by its size, however long it is (a sequence of 100,000 letters is no "please").
constexpr size_t most_bytes_folding_to(size_t listed_bytes) { return 4 * listed_bytes; }

bool too_long_for(std::string_view written, const WordList& list) {
    size_t longest = 0;
    for (std::string_view listed : listed_words(list)) longest = std::max(longest, listed.size());
    return written.size() > most_bytes_folding_to(longest);
}

// Where a word of `text` that begins at `at` ends, by `end`; `at` when no word begins there. The
// scan stops once the word is longer than `longest` bytes, so the end is then past that length.
size_t word_end_at(std::string_view text, size_t at, WordEnd end, size_t longest = std::string_view::npos) {
    size_t pos = at;
    while (pos < text.size() && pos - at <= longest) {
        const text::Decoded d = text::decode_at(text, pos);
        const bool in_word = end == WordEnd::AfterLetters ? text::is_alphabetic(d.code_point)
                                                          : text::is_alphanumeric(d.code_point) || d.code_point == U'_';
        if (!in_word) break;
        pos += d.length;
    }
    return pos;
}

size_t blanks_from(std::string_view text, size_t at) {
    while (at < text.size()) {
        const text::Decoded d = text::decode_at(text, at);
        if (!text::is_white_space(d.code_point)) break;
        at += d.length;
    }
    return at;
}

// The end of the phrase written at `at` as whole words, blanks between them, by the rule.
template <class Cut>
std::optional<size_t> listed_phrase_at(CaseRule rule, std::string_view phrase, std::string_view text, size_t at,
                                       WordEnd end, const Cut& cut) {
    size_t pos = at;
    size_t from = 0;
    const std::string listed = folded(phrase);
    const std::string_view wanted = listed;
    while (true) {
        const size_t blank = wanted.find(' ', from);
        const std::string_view part = wanted.substr(from, blank == std::string_view::npos ? std::string_view::npos
                                                                                          : blank - from);
        const size_t longest = most_bytes_folding_to(part.size());
        const size_t word_end = word_end_at(text, pos, end, longest);
        if (word_end == pos || word_end - pos > longest) return std::nullopt;
        const std::optional<std::string> word = as_listed(rule, cut(text.substr(pos, word_end - pos)));
        if (!word || *word != part) return std::nullopt;
        pos = word_end;
        if (blank == std::string_view::npos) return pos;
        const size_t after = blanks_from(text, pos);
        if (after == pos) return std::nullopt;
        pos = after;
        from = blank + 1;
    }
}

}  // namespace

bool holds(const WordList& list, Written word, Compared compared) {
    if (too_long_for(word.text(), list)) return false;
    const std::optional<std::string> listed = as_listed(
        compared == Compared::ByLowerCase ? CaseRule::AnyCase : list.rule(), word);
    return listed && std::any_of(listed_words(list).begin(), listed_words(list).end(),
                                 [&](std::string_view w) { return *listed == folded(w); });
}

bool is_word_without_meaning(Written word, Compared compared) {
    return holds(politeness, word, compared) || holds(thanks, word, compared) || holds(fillers, word, compared) ||
           holds(articles, word, compared);
}

bool any_listed(const WordList& list, const std::function<bool(std::string_view listed)>& test) {
    return std::any_of(listed_words(list).begin(), listed_words(list).end(),
                       [&](std::string_view w) { return test(folded(w)); });
}

std::optional<size_t> phrase_at(const WordList& list, std::string_view text, size_t at, WordEnd end) {
    for (std::string_view phrase : listed_words(list))
        if (std::optional<size_t> found = listed_phrase_at(
                list.rule(), phrase, text, at, end, [](std::string_view typed) { return Written::as_typed(typed); }))
            return found;
    return std::nullopt;
}

std::optional<std::string_view> mark_in(const WordList& list, std::string_view text) {
    for (std::string_view mark : listed_words(list))
        if (text.find(mark) != std::string_view::npos) return mark;
    return std::nullopt;
}

size_t phrase_ending(const WordList& list, std::span<const Written> words, Compared compared) {
    const CaseRule rule = compared == Compared::ByLowerCase ? CaseRule::AnyCase : list.rule();
    for (std::string_view phrase : listed_words(list)) {
        const std::string listed = folded(phrase);
        const size_t parts = static_cast<size_t>(std::count(listed.begin(), listed.end(), ' ')) + 1;
        if (parts < 2 || parts > words.size()) continue;
        // Each word in its place, as typed: a capital may begin the phrase alone ("Thank you"), so
        // a later word is asked about as a word of lower case.
        bool ends = true;
        size_t from = 0;
        for (size_t i = words.size() - parts; i < words.size() && ends; ++i) {
            const size_t blank = listed.find(' ', from);
            const std::string_view part = std::string_view(listed).substr(from, blank - from);
            std::optional<std::string> word = as_listed(rule, words[i]);
            if (word && i > words.size() - parts && rule == CaseRule::LowerOrCapitalised &&
                text::to_lower(words[i].text()) != words[i].text())
                word.reset();
            ends = word && *word == part;
            from = blank + 1;
        }
        if (ends) return parts;
    }
    return 0;
}

}  // namespace lexicon

std::span<const MagnitudeWord> magnitude_words() {
    static constexpr MagnitudeWord table[] = {
        {"hundred", "hundreds", 2, 0, true}, {"thousand", "thousands", 3, 0, true},  {"k", "", 3, 0, false},
        {"lakh", "lakhs", 5, 0, true},       {"million", "millions", 6, 0, true},    {"crore", "crores", 7, 0, true},
        {"billion", "billions", 9, 0, true}, {"trillion", "trillions", 12, 0, true}, {"dozen", "dozens", 0, 12, true},
        {"tens", "", 1, 0, false},
    };
    return table;
}

const MagnitudeWord* magnitude_word_of(std::string_view word) {
    // Every listed form is ASCII: the one folding finds it as the lists do.
    const std::string lower = text::to_lower(word);
    for (const MagnitudeWord& magnitude : magnitude_words())
        if (lower == magnitude.word || (!magnitude.plural.empty() && lower == magnitude.plural)) return &magnitude;
    return nullptr;
}

bool is_magnitude_word(std::string_view word) { return magnitude_word_of(word) != nullptr; }

}  // namespace tal
