#pragma once
// words: a sentence cut into words, and the small word functions every phrase reader shares.
#include "tal/lexicon.hpp"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvio::intent {
struct Word;
}  // namespace talvio::intent

// The sentence's cutter is a splitter of typed text: its words are asked about as written.
template <>
inline constexpr bool tal::lexicon::cut_by_a_splitter<talvio::intent::Word> = true;

namespace talvio::intent {

struct Word {
    std::string lower;  // full Unicode lower case; every comparison with a word list uses it
    std::string text;   // as written: symbols, messages and questions passed on unchanged
    // Whether white space stood before the word in the sentence: "," and ")" are words of their own,
    // and a value written with them ("[5, 10, 20]") is given back as it was written.
    bool after_blank = true;
    // The characters the sentence gave this word, as typed, with the white space and any word-less
    // marks (quotes, a closing point) since the word before: a value is handed on exactly as written.
    // Empty for a word no sentence gave.
    std::string typed = {};
    // `typed` with the thousands separators the sentence dropped from it put back ("[1,200,850]");
    // empty where none was dropped. Only an input that takes one number is handed "1000" for "1,000".
    std::string typed_with_commas = {};
    // The word as the lexicon's lists are asked about it: as written, case and all.
    tal::lexicon::Written as_written() const { return tal::lexicon::Written::cut(*this); }
};
// Whether the word is in one of the lexicon's lists as a sentence's words are compared with every
// list: by its lower-case text ("PLEASE" is "please"). Only the reader of a value's text, inside the
// span a door hands it, keeps a word in capitals as the value's.
bool listed(const tal::lexicon::WordList& list, const Word& word);
using Clause = std::vector<Word>;

std::vector<Word> sentence_words(std::string_view trimmed_sentence);
// The words without the politeness of a request's wording: its leading phrases, a closing "for
// me", its trailing words ("please", "thanks", "for", ...). Nothing else is taken away.
std::vector<Word> strip_politeness(std::vector<Word> words);
// The words strip_politeness keeps, [from, closing). Those in [to, closing) are the program's own
// words without meaning that close the request ("cheers", "ty", "now", "ok", "many thanks"): a value
// written last may hold them (a leaf named "Ty", a protein "MATE"), and the reader of that value
// says whether it does; elsewhere they are the sentence's. A phrase of them keeps its last word even
// where that word is one of the request's trailing words ("thanks" of "many thanks").
struct KeptWords {
    size_t from = 0;
    size_t to = 0;
    size_t closing = 0;
};
KeptWords politeness_bounds(const std::vector<Word>& words);
// Where the words that close a clause begin (with the "," or ";" before them): the clause's words
// are read without them, and then the one reader of a value written last is handed them too and
// says which are the value's. The clause's size when none close it.
size_t closing_at(const std::vector<Word>& clause);
// Whether the words, not empty, are all the program's own words that close a request ("cheers
// mate", "right away", "ok"), as the engine's one count of them reads them.
bool only_closing_words(const std::vector<Word>& words);
// Whether strip_politeness may take the word away: it is part of a politeness phrase, a trailing
// word, a comma, or a word of politeness or thanks the readers pass over.
bool is_politeness_word(const Word& word);
// Whether a word that closes a request may be a value's whole text: any but the trailing words of a
// request's wording ("please", "thanks", "for", "me"), which are no value.
bool may_be_a_value(const Word& word);
// Whether the words, not empty, are all trailing words of a request's wording ("please", "thank
// you", "me"): wherever they stand, they are no value ("use thanks for seq").
bool only_politeness(const std::vector<Word>& words);
std::optional<std::string> refused_request(const std::vector<Word>& words);
std::string word_stem(std::string_view text);
bool has_stem(const std::vector<std::string>& texts, std::string_view word);
std::string words_text(const std::vector<Word>& words);
// The words as the sentence wrote them: one blank only where white space stood between them.
std::string written_text(const std::vector<Word>& words);
// The words as they were typed, white space and quotes included, without the blanks around them;
// as written_text gives them when a word was not typed in a sentence.
std::string typed_text(const std::vector<Word>& words);
// typed_text with every thousands separator the sentence dropped put back: the text of a value for
// an input that takes more than one number, or words, where a comma before three digits may part
// two numbers as well as group thousands ("[100,200,300]"), for the reader to judge.
std::string typed_text_with_commas(const std::vector<Word>& words);
// How deep inside round, square or curly brackets each word stands: the count of brackets opened
// before it and not yet closed, plus those its own text opens ("[5" is inside, and so is "20]").
std::vector<size_t> bracket_depths(const std::vector<Word>& words);
bool looks_like_number(std::string_view text);
std::vector<std::string> content_words(const std::vector<Word>& words);
bool is_demonstrative(const Word& word);
// The one list of words without meaning, which any reader may pass over wherever they stand: the
// articles, politeness ("please", "kindly", "thanks"), "now" and "just". Every other word is read
// by the form that reads its clause, in the place the form gives it.
bool is_meaningless(const Word& word);
// A preposition: a word that leads to what follows it, read only where a form gives it a place.
bool is_preposition(const Word& word);
// A dash standing alone ("-", "\u2013", "\u2014", "\u2212"): the sign of the number after it, or a
// word that no form reads.
bool is_dash_word(const Word& word);

// A word of comparison at `at` ("<", ">=", "\u2264", "!=", "<>"), with how many words it takes ("<"
// and "=" written together are two words) and its text as written; none when the word compares
// nothing.
struct Comparison {
    size_t words = 0;
    std::string text;
};
std::optional<Comparison> comparison_at(const std::vector<Word>& words, size_t at);
// The first word of comparison among the words, as written.
std::optional<std::string> comparison_in(const std::vector<Word>& words);

}  // namespace talvio::intent
