/*
 * Turns question text into tokens and brings words to forms that can be compared.
 * tokenize_question maps typographic characters to plain ones, keeping a byte offset into the
 * input for each, then cuts the mapped text from left to right into lists, numbers, words and
 * single symbols. The offsets let a token carry both its mapped text and the text as the user
 * wrote it. content_words builds on those tokens, dropping stop words and passing the others
 * through normalize_word. joined_text and written_text go back from tokens to a string, one from
 * the mapped text and the other from the written one.
 */
#include "tal/ask/words.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "tal/lexicon.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

using tal::text::is_digit;

namespace unicode = tal::text;

// [SECTION] Word table

constexpr std::array<std::string_view, 110> stop_word_table = {
    "a",     "an",     "the",     "of",        "in",        "on",      "at",       "to",     "for",      "and",
    "or",    "is",     "are",     "was",       "were",      "be",      "been",     "by",     "with",     "from",
    "as",    "that",   "this",    "these",     "those",     "it",      "its",      "what",   "which",    "who",
    "whom",  "find",   "compute", "calculate", "determine", "given",   "give",     "using",  "use",      "how",
    "does",  "do",     "if",      "when",      "where",     "there",   "then",     "than",   "into",     "per",
    "has",   "have",   "had",     "will",      "would",     "can",     "could",    "should", "must",     "we",
    "you",   "your",   "our",     "i",         "me",        "my",      "they",     "their",  "he",       "she",
    "his",   "her",    "them",    "so",        "such",      "each",    "any",      "all",    "some",     "about",
    "after", "before", "over",    "under",     "between",   "through", "during",   "out",    "up",       "down",
    "off",   "not",    "no",      "only",      "also",      "very",    "just",     "please", "evaluate", "obtain",
    "get",   "whats",  "what's",  "let",       "suppose",   "assume",  "consider", "value",  "result",   "answer",
};

// An array initialized with fewer words than its declared size fills the rest with empty views,
// which compiles silently. Too many words is already a compile error, so this check covers the
// other direction when the table or its size is edited.
constexpr bool table_is_full() {
    for (std::string_view word : stop_word_table)
        if (word.empty()) return false;
    return true;
}
static_assert(table_is_full(), "every stop word is written out");

// [SECTION] Character classes

bool is_space(char32_t c) { return unicode::is_white_space(c); }
bool is_letter(char32_t c) { return c < 0x80 ? unicode::is_ascii_letter(c) : unicode::is_alphabetic(c); }
bool is_alnum(char32_t c) {
    if (c < 0x80) return is_digit(c) || unicode::is_ascii_letter(c);
    return unicode::is_alphanumeric(c);
}
bool is_one_of(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// [SECTION] Character mapping

// The first max_question_chars characters of the text, with typographic forms mapped to the plain
// characters a question is read in. `origins` gets, for each mapped character and one past the
// last, the byte offset in `text` of the character it was mapped from; the second character of a
// pair ("\u2264" to "<=") has the offset of the character after.
std::u32string map_characters(std::string_view text, std::vector<size_t>* origins = nullptr) {
    std::u32string out;
    // The byte count is an upper bound on the number of characters read, so this is enough room
    // unless pairs such as "<=" make the output longer than its source.
    out.reserve(std::min(text.size(), max_question_chars));
    size_t read = 0;
    size_t i = 0;
    // The cap counts characters read from the text, not characters produced, so the result can be
    // longer than max_question_chars when a character maps to a pair.
    for (; i < text.size() && read < max_question_chars; ++read) {
        unicode::Decoded d = unicode::decode_at(text, i);
        if (origins) origins->push_back(i);
        i += d.length;
        switch (d.code_point) {
        case U'\u00A0': out += U' '; break;
        case U'\u00B7':
        case U'\u00D7':
        case U'\u22C5': out += U'*'; break;
        case U'\u2013':
        case U'\u2014':
        case U'\u2212': out += U'-'; break;
        case U'\u2018':
        case U'\u2019': out += U'\''; break;
        case U'\u201C':
        case U'\u201D': out += U'"'; break;
        case U'\u2264': out += U"<="; break;
        case U'\u2265': out += U">="; break;
        default: out += d.code_point;
        }
        // Only a pair leaves origins shorter than out here. For a "≤" at byte 4, "<" gets offset 4
        // and "=" gets 7, the offset after its three bytes.
        if (origins)
            while (origins->size() < out.size()) origins->push_back(i);
    }
    // This closing entry lets a token that ends at the end of the mapped text look up origins[p]
    // with p equal to the text's length.
    if (origins) origins->push_back(i);
    return out;
}

std::string to_utf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        if (c < 0x80) out += static_cast<char>(c);
        else unicode::append_utf8(out, c);
    }
    return out;
}

std::string lower_of(const std::string& text) {
    // A single byte of 0x80 or more means the text is not pure ASCII and needs the Unicode
    // mapping; otherwise the ASCII one is enough.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return unicode::to_lower(text);
    return unicode::to_ascii_lower(text);
}

// [SECTION] Scanning

// An optional sign, digits with at most one point (one digit at least), an optional exponent.
bool is_decimal_float(std::u32string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == U'+' || s[i] == U'-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) ++digits;
        else if (s[i] == U'.' && !point) point = true;
        else break;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == U'e' || s[i] == U'E')) {
        ++i;
        if (i < s.size() && (s[i] == U'+' || s[i] == U'-')) ++i;
        size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    // Anything left over refuses the text: "1.2.3" stops at its second point and "5x" at the x, so
    // neither is a number.
    return i == s.size();
}

std::u32string_view trim_chars(std::u32string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}
// The view returned would dangle if it were cut from a temporary string, so such a call does not
// compile. Being a template, this overload loses a tie to the one above, so an argument that
// converts equally well to both still takes the view.
template <class = void>
std::u32string_view trim_chars(std::u32string&&) = delete;

// A parenthesized tuple of two or more numbers starting at chars[p]: its rebuilt text and the
// position after its ")".
std::optional<std::pair<std::string, size_t>> read_tuple(std::u32string_view chars, size_t p) {
    size_t close = p + 1;
    while (close < chars.size() && chars[close] != U'(' && chars[close] != U')') ++close;
    // The scan also stops at an inner "(", so the outer bracket of "(1, (2, 3))" is no tuple; the
    // tokenizer makes it a symbol and reads "(2, 3)" on its own later.
    if (close >= chars.size() || chars[close] != U')') return std::nullopt;
    std::u32string_view inner = chars.substr(p + 1, close - p - 1);
    // "(1,5, 2,5)" is rebuilt with ", " between its numbers, which would hide its two kinds of comma:
    // such a text is read as it is written, and the list readers refuse it.
    if (list_comma_text(to_utf8(inner))) return std::nullopt;
    std::vector<std::u32string_view> pieces;
    // Empty pieces are kept, not skipped: "(1,,2)" gives "1", "" and "2", and the empty one then
    // fails the digit check, refusing the whole tuple.
    for (size_t start = 0;;) {
        size_t comma = inner.find(U',', start);
        pieces.push_back(
            trim_chars(inner.substr(start, comma == std::u32string_view::npos ? inner.npos : comma - start)));
        if (comma == std::u32string_view::npos) break;
        start = comma + 1;
    }
    if (pieces.size() < 2) return std::nullopt;
    for (std::u32string_view piece : pieces) {
        bool has_digit = false;
        for (char32_t c : piece) {
            if (is_digit(c)) has_digit = true;
            else if (!is_one_of(c, U"+-.eE")) return std::nullopt;
        }
        if (!has_digit || !is_decimal_float(piece)) return std::nullopt;
    }
    // Blanks are made uniform here, so "( 1,2 )" becomes "(1, 2)". The user's own spelling
    // survives in the token's written text.
    std::string text = "(";
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) text += ", ";
        text += to_utf8(pieces[i]);
    }
    text += ')';
    return std::pair{std::move(text), close + 1};
}

bool starts_number(std::u32string_view chars, size_t p) {
    auto digit_at = [&](size_t i) { return i < chars.size() && is_digit(chars[i]); };
    auto unsigned_start = [&](size_t i) {
        return digit_at(i) || (i < chars.size() && chars[i] == U'.' && digit_at(i + 1));
    };
    char32_t c = chars[p];
    if (c == U'+' || c == U'-') {
        if (!unsigned_start(p + 1)) return false;
        // A sign belongs to the number only at the start, after a blank, or after one of these
        // marks. "x=-2" holds the number -2, while "5-3" is read as 5, "-" and 3.
        return p == 0 || is_space(chars[p - 1]) || is_one_of(chars[p - 1], U"([{,=:;<>");
    }
    return unsigned_start(p);
}

// Expects a position that starts_number accepted. A point is taken only with a digit after it, so
// the "." in "k is 3." stays outside the number and can still close the sentence.
size_t number_end(std::u32string_view chars, size_t p) {
    size_t i = p;
    if (chars[i] == U'+' || chars[i] == U'-') ++i;
    while (i < chars.size() && is_digit(chars[i])) ++i;
    if (i + 1 < chars.size() && chars[i] == U'.' && is_digit(chars[i + 1])) {
        ++i;
        while (i < chars.size() && is_digit(chars[i])) ++i;
    }
    if (i < chars.size() && (chars[i] == U'e' || chars[i] == U'E')) {
        // The exponent is scanned with a separate index, and i moves only once it proves complete:
        // in "2e+" the number ends after the 2.
        size_t j = i + 1;
        if (j < chars.size() && (chars[j] == U'+' || chars[j] == U'-')) ++j;
        if (j < chars.size() && is_digit(chars[j])) {
            while (j < chars.size() && is_digit(chars[j])) ++j;
            // "1.5e3kg" is 1.5 followed by the word e3kg, not 1500 followed by kg.
            if (j >= chars.size() || !is_letter(chars[j])) i = j;
        }
    }
    return i;
}

size_t word_end(std::u32string_view chars, size_t p) {
    size_t i = p + 1;
    while (i < chars.size()) {
        char32_t c = chars[i];
        if (is_alnum(c) || c == U'_') {
            // A hyphen or apostrophe joins a word only when a letter follows: "un-rooted" is one
            // word, but "x-1" stops after the x. The step of two passes the mark and that letter.
            ++i;
        } else if ((c == U'-' || c == U'\'') && i + 1 < chars.size() && is_letter(chars[i + 1])) {
            i += 2;
        } else {
            break;
        }
    }
    return i;
}

QuestionToken make_token(TokenKind kind, std::string text, bool after_space) {
    QuestionToken token;
    // The lower-case form has to be taken before the text is moved away on the next line.
    token.lower = lower_of(text);
    token.text = std::move(text);
    token.after_space = after_space;
    token.kind = kind;
    return token;
}

}  // namespace

const std::array<std::string_view, 110> STOP_WORDS = stop_word_table;

// The lookup is exact, so a word has to be in lower case to be found. The set is built once, at
// the first call, and its views point into the constant table.
bool is_stop_word(std::string_view word) {
    static const std::unordered_set<std::string_view> table(stop_word_table.begin(), stop_word_table.end());
    return table.contains(word);
}

bool is_meaningless(const QuestionToken& token) { return lexicon::is_word_without_meaning(token.as_written()); }

// At each position the longer readings are tried first: tuple, bracketed list, number, word. A
// bracket that begins no list falls through to a one-character symbol. Reading stops at
// max_question_tokens, and blanks after the last token belong to no token.
std::vector<QuestionToken> tokenize_question(std::string_view text) {
    std::vector<size_t> origins;
    const std::u32string mapped = map_characters(text, &origins);
    const std::u32string_view chars = mapped;
    std::vector<QuestionToken> tokens;
    size_t p = 0;
    size_t last_end = 0;  // where the token before ends, in `text`
    // Each token made from chars[start, p) takes its text as written, and the blanks before it.
    auto mark_written = [&](size_t start) {
        QuestionToken& token = tokens.back();
        // The second half of a pair starts and ends at the same offset. For "≤", the "<" token
        // takes the whole written character and the "=" token an empty text, so joining the
        // written texts does not repeat it.
        const size_t from = origins[start], to = std::max(origins[p], from);
        token.written_space = std::string(text.substr(last_end, from > last_end ? from - last_end : 0));
        token.written = std::string(text.substr(from, to - from));
        last_end = to;
    };
    while (p < chars.size() && tokens.size() < max_question_tokens) {
        char32_t c = chars[p];
        if (is_space(c)) {
            ++p;
            continue;
        }
        // The first token counts as standing after a blank even when nothing precedes it.
        bool after_space = p == 0 || is_space(chars[p - 1]);
        if (c == U'(' && p + 1 < chars.size()) {
            if (auto tuple = read_tuple(chars, p)) {
                QuestionToken token;
                token.text = tuple->first;
                token.lower = std::move(tuple->first);
                token.after_space = after_space;
                token.kind = TokenKind::List;
                tokens.push_back(std::move(token));
                // mark_written takes origins[p] as the token's end, so p has to move past the
                // token before the call, and the start is saved first.
                const size_t start = p;
                p = tuple->second;
                mark_written(start);
                continue;
            }
        }
        if (c == U'[') {
            // A "[...]" list runs to the "]" that pairs its "["; an open one is no list.
            if (auto end = unicode::bracketed_end(chars, p, chars.size(), [](char32_t ch) { return ch; })) {
                tokens.push_back(make_token(TokenKind::List, to_utf8(chars.substr(p, *end - p)), after_space));
                const size_t start = p;
                p = *end;
                mark_written(start);
                continue;
            }
        }
        // This has to come before the symbol fallback, which would otherwise cut "-2" or ".5" into
        // a mark and a number.
        if (starts_number(chars, p)) {
            size_t end = number_end(chars, p);
            tokens.push_back(make_token(TokenKind::Number, to_utf8(chars.substr(p, end - p)), after_space));
            const size_t start = p;
            p = end;
            mark_written(start);
            continue;
        }
        if (is_letter(c) || c == U'_') {
            size_t end = word_end(chars, p);
            tokens.push_back(make_token(TokenKind::Word, to_utf8(chars.substr(p, end - p)), after_space));
            const size_t start = p;
            p = end;
            mark_written(start);
            continue;
        }
        tokens.push_back(make_token(TokenKind::Symbol, to_utf8(chars.substr(p, 1)), after_space));
        ++p;
        mark_written(p - 1);
    }
    return tokens;
}

// The result is a key for comparison, not always a real word ("series" becomes "sery"), so both
// sides of a comparison need to pass through here. Greek letters match only as the entire word,
// and two look-alike characters both give "mu".
std::string normalize_word(std::string_view word) {
    struct GreekName {
        std::string_view letter;
        std::string_view name;
    };
    static constexpr GreekName greek[] = {
        {"σ", "sigma"}, {"μ", "mu"},    {"µ", "mu"},    {"λ", "lambda"}, {"α", "alpha"}, {"β", "beta"},
        {"ρ", "rho"},   {"θ", "theta"}, {"ω", "omega"}, {"δ", "delta"},  {"Δ", "delta"}, {"π", "pi"},
    };
    for (const GreekName& g : greek)
        if (word == g.letter) return std::string(g.name);
    // Without this exception the plural rule below would turn "times" into "time".
    if (word == "times") return std::string(word);
    size_t n = unicode::char_count(word);
    // Lengths are counted in characters, not bytes, so accented letters do not inflate them.
    // "studies" becomes "study", while the four-letter "ties" falls to the next rule and becomes
    // "tie".
    if (n >= 5 && word.ends_with("ies")) return std::string(word.substr(0, word.size() - 3)) + "y";
    // Endings that are seldom plurals are left alone, as in "mass", "radius" and "analysis", and
    // so are words of three letters such as "gas".
    if (n >= 4 && word.ends_with('s') && !word.ends_with("ss") && !word.ends_with("us") && !word.ends_with("is"))
        return std::string(word.substr(0, word.size() - 1));
    return std::string(word);
}

std::vector<std::string> content_words(std::string_view text) {
    std::vector<std::string> words;
    for (const QuestionToken& token : tokenize_question(text)) {
        if (token.kind != TokenKind::Word) continue;
        std::string w = unicode::without_apostrophes(token.lower);
        std::string n = normalize_word(w);
        // Both forms are checked, because either alone misses some: "values" is a stop word only
        // once it is normalized to "value", and "does" only before it becomes "doe".
        if (!is_stop_word(w) && !is_stop_word(n)) words.push_back(std::move(n));
        // A hyphenated word yields itself and its parts, so it can match either way: "p-value"
        // gives "p-value" and "p", its "value" being a stop word.
        if (w.find('-') == std::string::npos) continue;
        std::string_view rest = w;
        while (true) {
            size_t dash = rest.find('-');
            std::string_view piece = rest.substr(0, dash);
            if (!piece.empty() && !is_stop_word(piece)) words.push_back(normalize_word(piece));
            if (dash == std::string_view::npos) break;
            rest.remove_prefix(dash + 1);
        }
    }
    return words;
}

std::string joined_text(std::span<const QuestionToken> tokens) {
    std::string text;
    for (const QuestionToken& token : tokens) {
        // A run of blanks shrinks to one, and a blank before the first token is dropped.
        if (!text.empty() && token.after_space) text += ' ';
        text += token.text;
    }
    return text;
}

std::string written_text(std::span<const QuestionToken> tokens) {
    std::string text;
    for (const QuestionToken& token : tokens) {
        // Blanks come back exactly as typed, except those before the first token, so a span cut
        // from the middle of a question does not start with a gap.
        if (!text.empty()) text += token.written_space;
        text += token.written;
    }
    return text;
}

}  // namespace tal::ask
