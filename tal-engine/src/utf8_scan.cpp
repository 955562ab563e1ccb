/*
 * Decodes and encodes UTF-8 one character at a time and answers white-space and letter questions
 * through ICU. Trimming and counting are both loops over next_char, which takes a byte position
 * and moves it forward by at least one, so those loops end on any input.
 */
#include "utf8_scan.hpp"

#include <unicode/uchar.h>

namespace tal::detail {

// The caller must make sure that i is below text.size(), as the first byte is read unchecked.
char32_t next_char(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // 0xC0 and 0xC1 get length 0 because they could start only overlong forms, which is why the
    // overlong test below has no two-byte case.
    size_t len = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (len == 0 || i + len > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the first byte. E2 88 92 starts with 2, then grows to 0x88 and
    // 0x2212.
    char32_t c = b0 & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            // Moves one byte, not len, so a valid character right behind a broken one is still
            // read.
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    bool overlong = (len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF));
    if (overlong || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return c;
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool is_alphanumeric(char32_t c) {
    auto u = static_cast<UChar32>(c);
    return u_isUAlphabetic(u) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string_view trim_white_space(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t k = begin;
        if (!is_white_space(next_char(text, k))) break;
        begin = k;
    }
    // Scans forward only, moving end past each character that is not white space, so inner blanks
    // stay and trailing ones drop off.
    size_t end = begin;
    size_t scan = begin;
    while (scan < text.size()) {
        char32_t c = next_char(text, scan);
        if (!is_white_space(c)) end = scan;
    }
    return text.substr(begin, end - begin);
}

size_t count_chars(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) next_char(text, i);
    return n;
}

// U+00B2 takes the two-byte branch and gives C2 B2.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace tal::detail
