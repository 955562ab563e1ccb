#include "tal/text.hpp"

#include "tal/result.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tal::text {

namespace {

UChar32 as_uchar(char32_t c) { return static_cast<UChar32>(c); }

bool has_general_category(char32_t c, uint32_t mask) { return (U_MASK(u_charType(as_uchar(c))) & mask) != 0; }

// One language-independent case map for the process; ICU allows it to be shared once built.
const UCaseMap* root_case_map() {
    static const std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* made = ucasemap_open("", 0, &status);
        if (U_FAILURE(status)) TAL_PANIC("cannot open the Unicode case map");
        return std::unique_ptr<UCaseMap, void (*)(UCaseMap*)>(made, ucasemap_close);
    }();
    return map.get();
}

using Utf8CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string map_case(std::string_view text, Utf8CaseFunction function) {
    if (text.empty()) return {};
    std::string out(text.size() + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = function(root_case_map(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(length), '\0');
        status = U_ZERO_ERROR;
        length = function(root_case_map(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                          static_cast<int32_t>(text.size()), &status);
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) TAL_PANIC("Unicode case mapping failed");
    out.resize(static_cast<size_t>(length));
    return out;
}

}  // namespace

namespace detail {

bool is_white_space_beyond_ascii(char32_t c) { return u_isUWhiteSpace(as_uchar(c)); }

size_t multibyte_sequence_length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    size_t left = s.size() - i;
    auto continuation = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && continuation(i + 1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3 || !continuation(i + 1) || !continuation(i + 2)) return 0;
        unsigned char b1 = byte(i + 1);
        if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
        if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4 || !continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return 0;
        unsigned char b1 = byte(i + 1);
        if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && b1 >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace detail

namespace detail {

bool icu_is_alphabetic(char32_t c) { return u_isUAlphabetic(as_uchar(c)); }
bool icu_is_numeric(char32_t c) { return has_general_category(c, U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK); }
bool icu_is_decimal_digit(char32_t c) { return has_general_category(c, U_GC_ND_MASK); }
bool icu_is_lowercase(char32_t c) { return u_isULowercase(as_uchar(c)); }
bool icu_is_uppercase(char32_t c) { return u_isUUppercase(as_uchar(c)); }

}  // namespace detail

size_t ascii_prefix_length(std::string_view text) {
    const char* const begin = text.data();
    const char* p = begin;
    const char* const end = begin + text.size();
    // Eight bytes at a time: a byte of 0x80 or more sets its high bit.
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ULL) break;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    return static_cast<size_t>(p - begin);
}

Decoded decode_multibyte_at(std::string_view text, size_t byte_offset) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t i = static_cast<int32_t>(byte_offset);
    int32_t length = static_cast<int32_t>(text.size());
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) c = 0xFFFD;
    return {static_cast<char32_t>(c), static_cast<size_t>(i) - byte_offset};
}

bool is_valid_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = utf8_sequence_length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void append_multibyte_utf8(std::string& out, char32_t c) {
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, U8_MAX_LENGTH, as_uchar(c), error);
    if (error) TAL_PANIC("not a Unicode scalar value");
    out.append(buffer, static_cast<size_t>(length));
}

std::string encode_utf8(char32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

namespace {

constexpr uint64_t every_byte = 0x0101010101010101ULL;
constexpr uint64_t high_bits = 0x8080808080808080ULL;

// For eight ASCII bytes: the high bit of each byte that is at least `k` (1 to 0x80). No byte's sum
// carries into the next, as both terms are below 0x80.
constexpr uint64_t bytes_at_least(uint64_t word, unsigned k) { return word + every_byte * (0x80 - k); }

// The high bit of each of eight ASCII bytes that is a letter, and (with `digits`) a digit.
constexpr uint64_t letter_bytes(uint64_t word, bool digits) {
    const uint64_t folded = word | (every_byte * 0x20);
    uint64_t in = bytes_at_least(folded, 'a') & ~bytes_at_least(folded, 'z' + 1);
    if (digits) in |= bytes_at_least(word, '0') & ~bytes_at_least(word, '9' + 1);
    return in & high_bits;
}

size_t letters_end(std::string_view text, size_t at, bool digits) {
    const char* const data = text.data();
    while (at + 8 <= text.size()) {
        uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        if (word & high_bits) break;
        const uint64_t others = ~letter_bytes(word, digits) & high_bits;
        // The bytes are read in memory order, the first in the lowest bits.
        if (others != 0) return at + static_cast<size_t>(std::countr_zero(others)) / 8;
        at += 8;
    }
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(data[at]);
        if (!is_ascii_letter(byte) && !(digits && is_digit(byte))) break;
        ++at;
    }
    return at;
}

}  // namespace

size_t ascii_end_outside(std::string_view text, size_t at, unsigned char first, unsigned char last) {
    while (at + 8 <= text.size()) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (word & high_bits) break;
        if (bytes_at_least(word, first) & ~bytes_at_least(word, last + 1u) & high_bits) break;
        at += 8;
    }
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80 || (byte >= first && byte <= last)) break;
        ++at;
    }
    return at;
}

size_t count_byte(std::string_view text, char byte) {
    const uint64_t pattern = every_byte * static_cast<unsigned char>(byte);
    constexpr uint64_t low_bits = ~high_bits;
    size_t count = 0;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        const uint64_t x = word ^ pattern;
        // The high bit of exactly the bytes of x that are zero: no carry crosses a byte here.
        const uint64_t zero = ~(((x & low_bits) + low_bits) | x | low_bits);
        count += static_cast<size_t>(std::popcount(zero));
    }
    for (; at < text.size(); ++at) count += text[at] == byte;
    return count;
}

size_t ascii_letters_end(std::string_view text, size_t at) { return letters_end(text, at, false); }
size_t ascii_alphanumerics_end(std::string_view text, size_t at) { return letters_end(text, at, true); }

size_t char_count(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            // A run of ASCII is as many characters as bytes.
            const size_t run = ascii_prefix_length(text.substr(i));
            i += run;
            count += run - 1;
        } else {
            i += decode_multibyte_at(text, i).length;
        }
    }
    return count;
}

namespace {

// The byte offset `chars` characters after byte `from`, or where the text ends before that; what
// is left of `chars` tells how many characters the text lacked.
size_t advance_chars(std::string_view text, size_t from, size_t& chars) {
    size_t i = from;
    while (chars > 0 && i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            const size_t run = std::min(chars, ascii_prefix_length(text.substr(i, chars)));
            i += run;
            chars -= run;
        } else {
            i += decode_multibyte_at(text, i).length;
            --chars;
        }
    }
    return i;
}

}  // namespace

size_t byte_offset_after_chars(std::string_view text, size_t from, size_t chars) {
    return advance_chars(text, from, chars);
}

std::optional<size_t> byte_offset_of_char(std::string_view text, size_t char_index) {
    size_t left = char_index;
    const size_t i = advance_chars(text, 0, left);
    if (left > 0) return std::nullopt;
    return i;
}

size_t char_offset_of_byte(std::string_view text, size_t byte_offset) {
    size_t count = 0;
    size_t i = 0;
    while (i < text.size() && i < byte_offset) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            const size_t run = ascii_prefix_length(text.substr(i, byte_offset - i));
            i += run;
            count += run;
        } else {
            i += decode_multibyte_at(text, i).length;
            ++count;
        }
    }
    return count;
}

std::string_view char_slice(std::string_view text, size_t char_begin, size_t char_end) {
    size_t begin = byte_offset_of_char(text, char_begin).value_or(text.size());
    if (char_end <= char_begin) return text.substr(begin, 0);
    size_t chars = char_end - char_begin;
    const size_t end = advance_chars(text, begin, chars);
    return text.substr(begin, end - begin);
}

std::string_view trim_start(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        Decoded d = decode_at(text, i);
        if (!is_white_space(d.code_point)) break;
        i += d.length;
    }
    return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t end = static_cast<int32_t>(text.size());
    while (end > 0) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, 0, previous, c);
        if (c < 0 || !is_white_space(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return text.substr(0, static_cast<size_t>(end));
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

// In ASCII the full, language-independent case mappings are A to Z and a to z alone, so an ASCII
// text is mapped byte by byte; any other text goes to ICU whole, its context rules (a final sigma)
// included.
std::string to_upper(std::string_view text) {
    if (!is_ascii(text)) return map_case(text, ucasemap_utf8ToUpper);
    return to_ascii_upper(text);
}
std::string to_lower(std::string_view text) {
    if (!is_ascii(text)) return map_case(text, ucasemap_utf8ToLower);
    return to_ascii_lower(text);
}

namespace {

// The case bit (0x20) flipped on the bytes from `first` to `first` + 25, and on no other: eight
// bytes at a time while they are ASCII.
std::string flip_case_of_range(std::string_view text, unsigned char first) {
    std::string out(text.size(), '\0');
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & high_bits) {
            for (size_t k = i; k < i + 8; ++k) {
                const auto byte = static_cast<unsigned char>(text[k]);
                out[k] = static_cast<char>(static_cast<unsigned char>(byte - first) < 26 ? byte ^ 0x20 : byte);
            }
            continue;
        }
        const uint64_t in = bytes_at_least(word, first) & ~bytes_at_least(word, first + 26u) & high_bits;
        word ^= in >> 2;  // 0x80 >> 2 is the case bit
        std::memcpy(out.data() + i, &word, sizeof word);
    }
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out[i] = static_cast<char>(static_cast<unsigned char>(byte - first) < 26 ? byte ^ 0x20 : byte);
    }
    return out;
}

}  // namespace

std::string to_ascii_lower(std::string_view text) { return flip_case_of_range(text, 'A'); }

std::string to_ascii_upper(std::string_view text) { return flip_case_of_range(text, 'a'); }

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

SymbolLookup lookup_symbol(const std::vector<std::string_view>& symbols, std::string_view name) {
    SymbolLookup found;
    for (size_t i = 0; i < symbols.size(); ++i)
        if (symbols[i] == name) {
            found.index = i;
            return found;
        }
    for (size_t i = 0; i < symbols.size(); ++i)
        if (ascii_equal_ignoring_case(symbols[i], name)) found.fits.push_back(i);
    if (found.fits.size() == 1) found.index = found.fits.front();
    return found;
}

std::string symbol_fits_message(std::string_view name, const std::vector<std::string_view>& symbols,
                                const std::vector<size_t>& fits) {
    std::string out(name);
    out += " fits ";
    for (size_t i = 0; i < fits.size(); ++i) {
        if (i > 0) out += i + 1 == fits.size() ? " and " : ", ";
        out += symbols.at(fits[i]);
    }
    out += ": write the symbol as shown";
    return out;
}

std::string lossy_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (size_t i = 0; i < bytes.size();) {
        const Decoded d = decode_at(bytes, i);
        append_utf8(out, d.code_point);
        i += d.length;
    }
    return out;
}

bool is_apostrophe(char32_t c) {
    switch (c) {
    case U'\'':
    case U'`':
    case U'\u00B4':  // acute accent
    case U'\u02B9':  // modifier letter prime
    case U'\u02BB':  // modifier letter turned comma
    case U'\u02BC':  // modifier letter apostrophe
    case U'\u02BD':  // modifier letter reversed comma
    case U'\u02BE':  // modifier letter right half ring
    case U'\u02C8':  // modifier letter vertical line
    case U'\u055A':  // Armenian apostrophe
    case U'\u05F3':  // Hebrew geresh
    case U'\u07F4':  // NKo high tone apostrophe
    case U'\u07F5':  // NKo low tone apostrophe
    case U'\u1FBD':  // Greek koronis
    case U'\u1FBF':  // Greek psili
    case U'\u1FFE':  // Greek dasia
    case U'\u2018':
    case U'\u2019':
    case U'\u201B':
    case U'\u2032':  // prime
    case U'\u2035':  // reversed prime
    case U'\uA78B':  // Latin capital saltillo
    case U'\uA78C':  // Latin small saltillo
    case U'\uFF07':  // fullwidth apostrophe
        return true;
    default: return false;
    }
}

bool is_invisible_mark(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || c == 0x061C || c == 0x180E || c == 0x00AD;
}

namespace {

template <class Drop>
std::string without(std::string_view text, Drop drop) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Decoded d = decode_at(text, i);
        if (!drop(d.code_point)) out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

// Negations once apostrophes are left out; a contraction typed with its apostrophe is known by
// its form instead, so a list cannot miss one.
constexpr std::string_view negation_keys[] = {
    "no",       "not",     "never", "nor",    "neither", "nah",    "cannot", "without", "dont",    "doesnt",  "didnt",
    "isnt",     "arent",   "wasnt", "werent", "hasnt",   "havent", "hadnt",  "neednt",  "couldnt", "mightnt", "mustnt",
    "shouldnt", "wouldnt", "wont",  "cant",   "aint",    "shant",  "darent", "oughtnt", "maynt"};

}  // namespace

std::string without_apostrophes(std::string_view word) { return without(word, is_apostrophe); }

std::string without_invisible_marks(std::string_view text) { return without(text, is_invisible_mark); }

bool is_negation_word(std::string_view word) {
    const std::string seen = without_invisible_marks(word);
    std::vector<char32_t> tail;
    for (char32_t c : code_points(seen)) {
        tail.push_back(c);
        if (tail.size() > 3) tail.erase(tail.begin());
    }
    if (tail.size() == 3 && tail[0] == U'n' && is_apostrophe(tail[1]) && tail[2] == U't') return true;
    const std::string key = without_apostrophes(seen);
    for (std::string_view k : negation_keys)
        if (key == k) return true;
    return false;
}

std::string squeezed_choice_text(std::string_view text) {
    std::string out;
    for (char c : to_lower(text))
        if (c != ' ' && c != '-' && c != '_') out += c;
    return out;
}

std::optional<ChoiceInWords> find_choice_span(const std::vector<std::string_view>& choices,
                                              const std::vector<std::string_view>& words) {
    std::vector<size_t> order(choices.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return choices[a].size() > choices[b].size(); });
    std::vector<std::string> squeezed;
    squeezed.reserve(words.size());
    for (std::string_view word : words) squeezed.push_back(squeezed_choice_text(word));
    for (size_t at : order) {
        const std::string wanted = squeezed_choice_text(choices[at]);
        // An empty choice would be found in any words at all.
        if (wanted.empty()) continue;
        for (size_t from = 0; from < squeezed.size(); ++from) {
            if (squeezed[from].empty()) continue;
            std::string joined;
            // Each word that counts adds a letter, so a choice spans at most as many words as it has
            // letters; the bound keeps a run of lone dashes from being joined over and over.
            const size_t last = std::min(squeezed.size(), from + wanted.size());
            for (size_t to = from; to < last && joined.size() < wanted.size(); ++to) {
                joined += squeezed[to];
                if (joined == wanted) return ChoiceInWords{at, from, to - from + 1};
            }
        }
    }
    return std::nullopt;
}

std::optional<size_t> find_choice_in_words(const std::vector<std::string_view>& choices,
                                           const std::vector<std::string_view>& words) {
    const std::optional<ChoiceInWords> found = find_choice_span(choices, words);
    if (!found) return std::nullopt;
    return found->choice;
}

namespace {

constexpr char32_t closing_of(char32_t opening) { return opening == U'(' ? U')' : opening == U'[' ? U']' : U'}'; }

}  // namespace

void BracketNesting::read(char32_t c) {
    if (is_opening_bracket(c)) {
        m_open.push_back(c);
    } else if (is_closing_bracket(c)) {
        if (!m_open.empty() && closing_of(m_open.back()) == c) m_open.pop_back();
        else if (!m_stray) m_stray = c;
    }
}

void BracketNesting::read(std::string_view text) {
    for (char32_t c : code_points(text)) read(c);
}

std::vector<size_t> bracket_depths(const std::vector<std::string_view>& pieces) {
    std::vector<size_t> depths;
    depths.reserve(pieces.size());
    BracketNesting nesting;
    for (std::string_view piece : pieces) {
        size_t opened = 0;
        for (char32_t c : code_points(piece)) opened += is_opening_bracket(c);
        depths.push_back(nesting.depth() + opened);
        nesting.read(piece);
    }
    return depths;
}

std::optional<UnpairedBracket> first_unpaired_bracket(std::string_view text) {
    // The offsets of the brackets still open, innermost last, beside the nesting that pairs them.
    BracketNesting nesting;
    std::vector<size_t> open_at;
    for (size_t i = 0; i < text.size();) {
        const Decoded d = decode_at(text, i);
        const size_t before = nesting.depth();
        nesting.read(d.code_point);
        if (nesting.stray()) return UnpairedBracket{*nesting.stray(), i};
        if (nesting.depth() > before) open_at.push_back(i);
        else if (nesting.depth() < before) open_at.pop_back();
        i += d.length;
    }
    if (open_at.empty()) return std::nullopt;
    // The outermost bracket left open is the one the reader must close first to make sense of it.
    return UnpairedBracket{decode_at(text, open_at.front()).code_point, open_at.front()};
}

}  // namespace tal::text
