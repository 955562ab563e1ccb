#pragma once
// text: Unicode primitives over UTF-8 text. Character means code point (Unicode scalar value);
// properties and case mappings come from ICU, never from the C locale (White_Space is not isspace,
// and upper case of ß is SS).
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal::text {

namespace detail {
bool is_white_space_beyond_ascii(char32_t c);
size_t multibyte_sequence_length(std::string_view text, size_t i);
// ICU's answers, for any character; the inline forms below ask them beyond ASCII only.
bool icu_is_alphabetic(char32_t c);
bool icu_is_numeric(char32_t c);
bool icu_is_decimal_digit(char32_t c);
bool icu_is_lowercase(char32_t c);
bool icu_is_uppercase(char32_t c);
}  // namespace detail

// ---- character properties ----
// White_Space. ASCII is answered inline: most texts are ASCII, and trimming and splitting ask often.
inline bool is_white_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return detail::is_white_space_beyond_ascii(c);
}
// The ASCII digits 0 to 9 only: number text, JSON and the readers of the system never take other digits.
inline constexpr bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
// In ASCII, Unicode's letters are A to Z and a to z, its numbers 0 to 9: those are answered inline,
// as ICU answers them, so a sequence of letters is read at memory speed.
inline bool is_alphabetic(char32_t c) {  // Alphabetic
    if (c < 0x80) return (c | 0x20) >= U'a' && (c | 0x20) <= U'z';
    return detail::icu_is_alphabetic(c);
}
inline bool is_numeric(char32_t c) {  // general category Nd, Nl or No
    if (c < 0x80) return is_digit(c);
    return detail::icu_is_numeric(c);
}
inline bool is_decimal_digit(char32_t c) {  // general category Nd
    if (c < 0x80) return is_digit(c);
    return detail::icu_is_decimal_digit(c);
}
inline bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }  // Alphabetic or numeric
inline bool is_lowercase(char32_t c) {                                                 // Lowercase
    if (c < 0x80) return c >= U'a' && c <= U'z';
    return detail::icu_is_lowercase(c);
}
inline bool is_uppercase(char32_t c) {  // Uppercase
    if (c < 0x80) return c >= U'A' && c <= U'Z';
    return detail::icu_is_uppercase(c);
}

// ---- UTF-8 ----
// The length (1 to 4) of the well-formed UTF-8 sequence that starts at text[i] (i < text.size()), or 0
// when none does: overlong forms, surrogates and values past U+10FFFF are not well-formed.
inline size_t utf8_sequence_length(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]) < 0x80 ? 1 : detail::multibyte_sequence_length(text, i);
}

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);
// The length of the text's leading run of ASCII bytes: all of it for an ASCII text, whose
// characters are then its bytes.
size_t ascii_prefix_length(std::string_view text);
inline bool is_ascii(std::string_view text) { return ascii_prefix_length(text) == text.size(); }
// Where the run of ASCII letters (A to Z, a to z) that starts at byte `at` ends; `at` itself when no
// such letter stands there. The same for letters and the digits 0 to 9. Both read eight bytes at a
// time, so that a reader passes over a long sequence's letters at memory speed.
size_t ascii_letters_end(std::string_view text, size_t at);
size_t ascii_alphanumerics_end(std::string_view text, size_t at);
// Where the run of ASCII bytes from `at` that lie outside `first` to `last` ends (a byte of that
// range or one from 0x80 ends it).
size_t ascii_end_outside(std::string_view text, size_t at, unsigned char first, unsigned char last);
// How many bytes of the text are `byte`.
size_t count_byte(std::string_view text, char byte);

// One decoded character: its code point and how many bytes it took. A malformed sequence decodes
// as U+FFFD over its longest ill-formed prefix, at least one byte, so iteration always advances.
struct Decoded {
    char32_t code_point;
    size_t length;
};
Decoded decode_multibyte_at(std::string_view text, size_t byte_offset);
inline Decoded decode_at(std::string_view text, size_t byte_offset) {  // byte_offset < text.size()
    auto byte = static_cast<unsigned char>(text[byte_offset]);
    if (byte < 0x80) return {byte, 1};
    return decode_multibyte_at(text, byte_offset);
}

// c must be a scalar value; anything else is a defect.
void append_multibyte_utf8(std::string& out, char32_t c);
inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else append_multibyte_utf8(out, c);
}
std::string encode_utf8(char32_t c);

// Forward iteration over the characters of a text: for (char32_t c : text::code_points(s)).
class CodePointIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char32_t;

    CodePointIterator() = default;
    CodePointIterator(std::string_view text, size_t offset) : m_text(text), m_offset(offset) {}
    char32_t operator*() const { return decode_at(m_text, m_offset).code_point; }
    CodePointIterator& operator++() {
        m_offset += decode_at(m_text, m_offset).length;
        return *this;
    }
    CodePointIterator operator++(int) {
        CodePointIterator before = *this;
        ++*this;
        return before;
    }
    size_t byte_offset() const { return m_offset; }
    bool operator==(const CodePointIterator& other) const { return m_offset == other.m_offset; }

private:
    std::string_view m_text;
    size_t m_offset = 0;
};

struct CodePoints {
    std::string_view text;
    CodePointIterator begin() const { return {text, 0}; }
    CodePointIterator end() const { return {text, text.size()}; }
};
inline CodePoints code_points(std::string_view text) { return {text}; }
// A temporary string is refused where its views would outlive it; the refusal is a template, so a
// literal still takes the view, not an ambiguous call.
template <class = void>
CodePoints code_points(std::string&&) = delete;

// Number of characters.
size_t char_count(std::string_view text);
// The byte offset at which character number char_index starts; char_index == char_count gives the
// text's size; beyond that, nothing.
std::optional<size_t> byte_offset_of_char(std::string_view text, size_t char_index);
// The number of characters that start before byte_offset (clamped to the text's size).
size_t char_offset_of_byte(std::string_view text, size_t byte_offset);
// The byte offset `chars` characters after the character that starts at byte `from`, or the
// text's size when it ends before that.
size_t byte_offset_after_chars(std::string_view text, size_t from, size_t chars);
// The characters from char_begin up to char_end (both clamped to the character count).
std::string_view char_slice(std::string_view text, size_t char_begin, size_t char_end);
template <class = void>
std::string_view char_slice(std::string&&, size_t, size_t) = delete;

// ---- trimming ----
std::string_view trim(std::string_view text);        // White_Space at both ends
std::string_view trim_start(std::string_view text);  // at the start only
std::string_view trim_end(std::string_view text);    // at the end only
template <class = void>
std::string_view trim(std::string&&) = delete;  // a temporary's trimmed view would dangle
template <class = void>
std::string_view trim_start(std::string&&) = delete;
template <class = void>
std::string_view trim_end(std::string&&) = delete;

// ---- case mapping (full mappings, language-independent) ----
std::string to_upper(std::string_view text);  // "straße" gives "STRASSE"
std::string to_lower(std::string_view text);  // a final capital sigma becomes ς

// ---- ASCII letters and case ----
// The words the system defines itself (action words, symbols, option values, format and escape
// letters) take only A to Z and a to z as letters and change the case of those alone; every other
// byte or character is left as it is, so neither a locale nor a Unicode mapping reaches them.
inline constexpr bool is_ascii_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
inline constexpr bool is_ascii_lower(char32_t c) { return c >= U'a' && c <= U'z'; }
inline constexpr bool is_ascii_letter(char32_t c) { return is_ascii_upper(c) || is_ascii_lower(c); }
inline constexpr char ascii_lower(char c) {
    return is_ascii_upper(static_cast<unsigned char>(c)) ? char(c - 'A' + 'a') : c;
}
inline constexpr char ascii_upper(char c) {
    return is_ascii_lower(static_cast<unsigned char>(c)) ? char(c - 'a' + 'A') : c;
}
inline constexpr char32_t ascii_lower(char32_t c) { return is_ascii_upper(c) ? c - U'A' + U'a' : c; }
inline constexpr char32_t ascii_upper(char32_t c) { return is_ascii_lower(c) ? c - U'a' + U'A' : c; }
std::string to_ascii_lower(std::string_view text);
std::string to_ascii_upper(std::string_view text);
// Equal once A to Z are taken as a to z ("Seq" and "SEQ"; "É" and "é" differ).
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b);

// ---- symbols the user names ----
// Which of `symbols` a name written by the user means. The symbol written exactly wins (n_Aa beside
// n_AA); else the one symbol equal to it ignoring ASCII case. Several that fit only ignoring case
// are ambiguous: a slip of the Shift key must not change another input, so none is taken and
// `fits` lists them, in their order, for the message.
struct SymbolLookup {
    std::optional<size_t> index;  // the position of the symbol meant
    std::vector<size_t> fits;     // when ambiguous, the positions of every symbol that fits
    bool ambiguous() const { return fits.size() > 1; }
};
SymbolLookup lookup_symbol(const std::vector<std::string_view>& symbols, std::string_view name);
// "N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown": the symbols at `fits`, as the lookup
// over `symbols` found them.
std::string symbol_fits_message(std::string_view name, const std::vector<std::string_view>& symbols,
                                const std::vector<size_t>& fits);
// The lookup over any range of records by a projection to their symbol: the record meant, or
// nullptr with `message` set when the name is ambiguous (left alone when nothing fits).
template <class Range, class SymbolOf>
auto find_by_symbol(Range& records, std::string_view name, SymbolOf symbol_of, std::string* message = nullptr)
    -> decltype(&*std::begin(records)) {
    std::vector<std::string_view> symbols;
    for (auto& r : records) symbols.push_back(symbol_of(r));
    const SymbolLookup found = lookup_symbol(symbols, name);
    if (found.index) return &*std::next(std::begin(records), static_cast<std::ptrdiff_t>(*found.index));
    if (found.ambiguous() && message) *message = symbol_fits_message(name, symbols, found.fits);
    return nullptr;
}

// ---- words as people write them ----
// Every character written for an apostrophe: the straight and curly ones, the modifier letters,
// primes and accents that keyboards and phones put in their place, and the apostrophes of other
// scripts. "don't" is the same word whichever of them it was typed with.
bool is_apostrophe(char32_t c);
// Zero-width characters and direction marks: invisible, so a word must read the same without them.
bool is_invisible_mark(char32_t c);
std::string without_apostrophes(std::string_view word);
std::string without_invisible_marks(std::string_view text);

// A word that negates what follows it: "no", "not", "never", "nor", "neither", "nah", "cannot",
// "without", and every contraction in n't, by its form and with any apostrophe or none ("isn't",
// "needn’t", "wont"). `word` is one word in lower case; invisible marks in it are ignored.
bool is_negation_word(std::string_view word);

// A choice named by whole words. Words and choices are compared in lower case with blanks, "-" and
// "_" left out on both sides, so "bias-corrected", "bias corrected" and "Bias_Corrected" name
// bias_corrected; one or more words in a row must spell the whole choice, so the "rooted" of
// "unrooted" or the "e" of "sure" names nothing. Longer choices are tried first. The position of
// the choice in `choices`, or nothing; the span form also tells which words spelled it.
std::string squeezed_choice_text(std::string_view text);
struct ChoiceInWords {
    size_t choice;      // its position in `choices`
    size_t first_word;  // the words that spell it
    size_t word_count;
};
std::optional<ChoiceInWords> find_choice_span(const std::vector<std::string_view>& choices,
                                              const std::vector<std::string_view>& words);
std::optional<size_t> find_choice_in_words(const std::vector<std::string_view>& choices,
                                           const std::vector<std::string_view>& words);

// ---- brackets ----
// Round, square and curly brackets, as people write lists, trees, groups and asides with them.
// Brackets pair by kind: "[" is closed by "]" only, so "[1, 2)" leaves its "[" open and its ")"
// closes nothing. Every reader that asks where a bracketed text ends, or how deep a word stands
// inside brackets, asks this one nesting.
class BracketNesting {
public:
    // Reads one character; anything but a bracket changes nothing.
    void read(char32_t c);
    void read(std::string_view text);
    // Brackets opened and not yet closed.
    size_t depth() const { return m_open.size(); }
    // The first closing bracket read that closed no open bracket of its kind (none open, or another
    // kind open innermost): nothing pairs it, and it stays out of the nesting.
    std::optional<char32_t> stray() const { return m_stray; }

private:
    std::u32string m_open;
    std::optional<char32_t> m_stray;
};
inline constexpr bool is_opening_bracket(char32_t c) { return c == U'(' || c == U'[' || c == U'{'; }
inline constexpr bool is_closing_bracket(char32_t c) { return c == U')' || c == U']' || c == U'}'; }

// The end (one past) of the bracketed run that pieces[begin] opens: the position after the piece
// that closes it, within `limit`. Nothing when it is not closed there, or when a closing bracket of
// another kind comes first. `text_of` gives a piece's text or character.
template <class Pieces, class TextOf>
std::optional<size_t> bracketed_end(const Pieces& pieces, size_t begin, size_t limit, TextOf text_of) {
    BracketNesting nesting;
    for (size_t i = begin; i < limit; ++i) {
        nesting.read(text_of(pieces[i]));
        if (nesting.stray()) return std::nullopt;
        if (nesting.depth() == 0) return i + 1;
    }
    return std::nullopt;
}

// How deep each piece of a text stands inside brackets: those opened before it and not yet closed,
// plus those its own text opens ("[5" stands inside its bracket, and so does "20]").
std::vector<size_t> bracket_depths(const std::vector<std::string_view>& pieces);

// The first bracket of a text that does not pair up, and where it stands (a byte offset): an
// opening bracket never closed, or a closing bracket that closes none that is open. Nothing when
// every bracket pairs.
struct UnpairedBracket {
    char32_t bracket;
    size_t byte_offset;
    bool operator==(const UnpairedBracket&) const = default;
};
std::optional<UnpairedBracket> first_unpaired_bracket(std::string_view text);
// ---- bytes from outside ----
// Bytes from outside (file names, a child's error output) made into text: every ill-formed UTF-8
// sequence is replaced by U+FFFD, as decode_at reads it.
std::string lossy_utf8(std::string_view bytes);

}  // namespace tal::text
