#include "tal/text.hpp"

#include "tal/result.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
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

bool is_alphabetic(char32_t c) { return u_isUAlphabetic(as_uchar(c)); }
bool is_numeric(char32_t c) { return has_general_category(c, U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK); }
bool is_decimal_digit(char32_t c) { return has_general_category(c, U_GC_ND_MASK); }
bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }
bool is_lowercase(char32_t c) { return u_isULowercase(as_uchar(c)); }
bool is_uppercase(char32_t c) { return u_isUUppercase(as_uchar(c)); }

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

size_t char_count(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        if (static_cast<unsigned char>(text[i]) < 0x80) ++i;
        else i += decode_multibyte_at(text, i).length;
    }
    return count;
}

std::optional<size_t> byte_offset_of_char(std::string_view text, size_t char_index) {
    size_t i = 0;
    for (size_t k = 0; k < char_index; ++k) {
        if (i >= text.size()) return std::nullopt;
        i += decode_at(text, i).length;
    }
    return i;
}

size_t char_offset_of_byte(std::string_view text, size_t byte_offset) {
    size_t count = 0;
    for (size_t i = 0; i < text.size() && i < byte_offset; i += decode_at(text, i).length) ++count;
    return count;
}

std::string_view char_slice(std::string_view text, size_t char_begin, size_t char_end) {
    size_t begin = byte_offset_of_char(text, char_begin).value_or(text.size());
    if (char_end <= char_begin) return text.substr(begin, 0);
    size_t end = begin;
    for (size_t k = char_begin; k < char_end && end < text.size(); ++k) end += decode_at(text, end).length;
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

std::string to_upper(std::string_view text) { return map_case(text, ucasemap_utf8ToUpper); }
std::string to_lower(std::string_view text) { return map_case(text, ucasemap_utf8ToLower); }

std::string to_ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

std::string to_ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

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
    "no",     "not",    "never",  "nor",    "neither", "nah",     "cannot",   "without",  "dont",    "doesnt",
    "didnt",  "isnt",   "arent",  "wasnt",  "werent",  "hasnt",   "havent",   "hadnt",    "neednt",  "couldnt",
    "mightnt", "mustnt", "shouldnt", "wouldnt", "wont",  "cant",    "aint",     "shant",    "darent",  "oughtnt",
    "maynt"};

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
