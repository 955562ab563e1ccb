/*
 * Splits text into lines at Unicode line breaks, giving each line without its break but with its
 * byte offset.
 */
#include "tal/lines.hpp"

#include "tal/text.hpp"

namespace tal::text {

bool is_line_break(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

size_t line_break_length(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    // CR LF is one break of two bytes, so "a\r\nb" gives lines at 0 and 3, with no empty line
    // between.
    if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    const Decoded d = decode_at(text, at);
    return is_line_break(d.code_point) ? d.length : 0;
}

std::vector<Line> lines_of(std::string_view text) {
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t at = 0; at < text.size();) {
        // Every line break of ASCII lies between LF and CR; the other ASCII bytes are passed over.
        if (const size_t run = ascii_end_outside(text, at, '\n', '\r'); run > at) {
            at = run;
            continue;
        }
        if (const size_t length = line_break_length(text, at)) {
            lines.push_back(Line{text.substr(start, at - start), start});
            at += length;
            start = at;
            continue;
        }
        // Steps over a whole character, so that the next decode begins on a character boundary.
        at += decode_at(text, at).length;
    }
    // Added unconditionally: empty text gives one empty line, and "a\n" gives "a" and an empty
    // line at 2.
    lines.push_back(Line{text.substr(start), start});
    return lines;
}

bool is_blank_line(std::string_view line) { return trim(line).empty(); }

}  // namespace tal::text
