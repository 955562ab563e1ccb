#pragma once
// words: how question reading sees any text, a typed question or a text of the pack. A text is cut
// into tokens (words, numbers, bracketed lists, single symbols); words are compared in one form
// (lower case, Greek letters named, plurals made singular), and the words that carry no meaning for
// matching are left out. Both sides of every comparison go through these functions, so a question
// and the pack always compare like with like. Everything here is a pure function.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "tal/lexicon.hpp"

namespace tal::ask {
struct QuestionToken;
}  // namespace tal::ask

// The question's tokenizer is a splitter of typed text: its tokens are asked about as typed.
template <>
inline constexpr bool tal::lexicon::cut_by_a_splitter<tal::ask::QuestionToken> = true;

namespace tal::ask {

enum class TokenKind : uint8_t {
    Word,    // starts with a letter or "_"
    Number,  // decimal, with optional sign, fraction and exponent
    List,    // "[" to its matching "]", or a parenthesized tuple of two or more numbers
    Symbol,  // any other single character
};

struct QuestionToken {
    std::string text;          // as it stands after the character mapping; a tuple's rebuilt text
    std::string lower;         // full Unicode lower case; a tuple's rebuilt text unchanged
    bool after_space = false;  // first token, or white space right before it
    TokenKind kind = TokenKind::Symbol;
    // The token and the white space before it as the user typed them, before the character
    // mapping ("\u2265" where `text` holds ">", a line break where `after_space` says only "blank"):
    // a value's text is handed on as written. A character mapped to two ("\u2265" to ">=") is
    // written with the first of them.
    std::string written;
    std::string written_space;
    // The token as the lexicon's lists are asked about it: its text, case and all.
    lexicon::Written as_written() const { return lexicon::Written::cut(*this); }
};

// The longest input read (in characters) and the most tokens made: the tokenizer's work is bounded
// whatever the text.
inline constexpr size_t max_question_chars = 2000;
inline constexpr size_t max_question_tokens = 400;

std::vector<QuestionToken> tokenize_question(std::string_view text);

// The tokens as one text again: each token's text, a single blank before a token that had white
// space before it. A value written over several tokens (a tree, several sequences) reads back as
// the user wrote it, up to runs of white space.
std::string joined_text(std::span<const QuestionToken> tokens);

// The tokens as the user typed them: each token's written text, with the white space written
// between them (none before the first).
std::string written_text(std::span<const QuestionToken> tokens);

// The comparison form of one word (already lower case): a Greek letter becomes its name, a plural
// its singular ("frequencies" frequency, "counts" count; "mass", "virus", "analysis" stay).
std::string normalize_word(std::string_view word);

// The meaning-carrying words of a text in comparison form, in text order, repeats kept. A hyphenated
// word gives itself and then each of its pieces.
std::vector<std::string> content_words(std::string_view text);

// The 110 words that carry no meaning for matching, in their fixed order.
extern const std::array<std::string_view, 110> STOP_WORDS;

// Exact byte equality with one entry of STOP_WORDS.
bool is_stop_word(std::string_view word);

// The one list of words without meaning (the reader's, is_word_without_meaning), which any reader
// may pass over wherever they stand: the articles, politeness and its short forms ("please", "pls",
// "thx"), "now" and "just", by the lexicon's case rule ("THE" in capitals is a value's word). The
// planner and the question reader both take them from here.
bool is_meaningless(const QuestionToken& token);

}  // namespace tal::ask
