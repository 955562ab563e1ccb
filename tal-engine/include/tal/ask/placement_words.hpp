#pragma once
// placement_words: the fixed word tables that value placement compares words with, and the small
// word operations built on them. Every table holds lower-case words without apostrophes and is
// compared byte for byte with words that were already lower-cased and stripped of apostrophes.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/ask/search_index.hpp"
#include "tal/ask/words.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// A connective ends the head of a noun phrase and ends its qualifier.
inline constexpr std::array<std::string_view, 55> CONNECTIVES = {
    "given",  "with", "when",   "if",     "where",  "using", "that",   "which", "whose",  "assuming", "for",
    "from",   "of",   "in",     "at",     "to",     "by",    "on",     "after", "before", "under",    "between",
    "while",  "as",   "than",   "and",    "or",     "is",    "are",    "was",   "were",   "be",       "will",
    "does",   "do",   "would",  "should", "can",    "could", "must",   "has",   "have",   "had",      "about",
    "around", "over", "across", "among",  "within", "per",   "versus", "vs",    "into",   "onto",     "through"};

// A question without a question verb that opens with one of these asks for no phrase.
inline constexpr std::array<std::string_view, 50> CHECKING_VERBS = {
    "verify",   "check",  "show", "prove", "decide", "test",  "confirm", "is",    "are",     "does",
    "do",       "can",    "will", "would", "should", "could", "if",      "given", "suppose", "assume",
    "consider", "let",    "use",  "using", "with",   "for",   "in",      "a",     "an",      "there",
    "we",       "i",      "you",  "they",  "it",     "here",  "this",    "that",  "these",   "those",
    "imagine",  "assess", "tell", "say",   "on",     "at",    "after",   "when",  "two",     "three"};

inline constexpr std::array<std::string_view, 14> QUESTION_VERBS = {
    "how",     "what",    "find",    "give",     "which",    "state",     "obtain",
    "compute", "express", "predict", "estimate", "evaluate", "calculate", "determine"};

// Passed over before the first head word of a noun phrase.
inline constexpr std::array<std::string_view, 29> LEADING_SKIP_WORDS = {
    "a",        "is",        "an",        "be",          "are",          "was",    "the",    "its",
    "new",      "were",      "this",      "that",        "will",         "much",   "many",   "their",
    "these",    "would",     "value",     "exact",       "total",        "values", "needed", "required",
    "expected", "resulting", "numerical", "approximate", "corresponding"};

// The word after a head that opens a qualifier.
inline constexpr std::array<std::string_view, 5> QUALIFIER_OPENERS = {"of", "in", "for", "about", "around"};

// Passed over inside a qualifier.
inline constexpr std::array<std::string_view, 10> QUALIFIER_SKIP_WORDS = {"a",   "an",   "of",   "the",   "its",
                                                                          "for", "this", "each", "these", "their"};

// Words that say a value is there without saying what it is.
inline constexpr std::array<std::string_view, 26> GENERIC_WORDS = {
    "set",    "data",   "list",    "item",    "value",     "given",      "score",       "point",      "these",
    "those",  "above",  "below",   "entry",   "group",     "sample",     "number",      "series",     "result",
    "figure", "record", "dataset", "reading", "following", "collection", "observation", "measurement"};

// A Symbol token whose one character is listed here ends the asked span.
inline constexpr std::string_view SENTENCE_ENDS = ".?!;";
// A Symbol token whose one character is listed here ends the words around a stated value.
inline constexpr std::string_view CONTEXT_BREAKS = ".?!;,";

// Exact membership in one of the tables above (the length is compared before the bytes).
template <size_t N>
bool in_table(const std::array<std::string_view, N>& table, std::string_view word) {
    for (std::string_view entry : table)
        if (entry.size() == word.size() && entry == word) return true;
    return false;
}

// A word of the input's own meaning ("copies" for "number of sampled gene copies"): words are
// compared in the singular and without case, but with their case where either side may be a
// symbol or a unit ("mM" is not "MM"); stop words never count. A piece of the symbol after its
// first "_", as written, counts too ("cM" for d_cM). Such words name an input among words written
// around a number; written after its own number, they would change what the number means.
bool is_meaning_word(const ProcedureInput& input, const QuestionToken& token);
// The unit an input is given in, as its meaning names it: the word after "in" ("sodium
// concentration in mM", "map distance in centimorgans"). Nothing when the meaning names none; a
// piece of the symbol is never offered as a unit (the "m" of N_m means males).
std::optional<std::string> input_unit(const ProcedureInput& input);
// The word written is that unit, or a piece of the symbol after its first "_" ("250 nM" for an
// input "in nM", "35 cM" for d_cM): the value is already in the input's unit.
bool is_input_unit_word(const ProcedureInput& input, const QuestionToken& token);

// A symbol token's one character is one of the listed characters.
bool symbol_in(std::string_view symbol_text, std::string_view listed);

// The pieces of text cut at every separator, empty pieces included ("a--b" gives a, "", b).
std::vector<std::string> cut_at(std::string_view text, char separator);

// One significant word of a text; `whole` is the hyphenated word it was cut from, if any.
struct WordPart {
    std::string word;
    std::optional<std::string> whole;
    bool operator==(const WordPart&) const = default;
};

// At least 3 characters, no stop word, no generic word; the word is tested unchanged.
bool is_significant_word(std::string_view word);
// Inserts the normalized word unless it is a stop word or a generic word (no length test).
void add_significant_word(WordSet& set, std::string_view word);
// The words of more than 2 characters that are no stop word, no generic word and not excluded.
std::vector<std::string> filter_significant_words(std::vector<std::string> words, const WordSet& exclusion);
// The significant words of a text in text order; hyphenated words give their pieces.
std::vector<WordPart> significant_word_parts(std::string_view text);
// The pieces of a word cut at every hyphen, each normalized.
std::vector<std::string> hyphen_parts(std::string_view word);
// The words of a name or phrase, "_" and "-" taken as blanks; not normalized.
std::vector<std::string> phrase_words(std::string_view text);
// The words of an input: the content words of its meaning and the pieces of its symbol.
WordSet input_words(const ProcedureInput& input);
// How many members of a are in b; 0 when b is empty.
size_t shared_word_count(const WordSet& a, const WordSet& b);
// Whether any field of the entry at this position holds the word (position < entries.size()).
bool entry_has_word(const std::vector<IndexEntry>& entries, size_t position, std::string_view word);

}  // namespace tal::ask
