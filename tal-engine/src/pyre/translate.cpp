// Python pattern text to PCRE2 pattern text.
#include <string>
#include <string_view>

#include "tal/text.hpp"
#include "tal/pyre.hpp"

namespace tal::pyre {

namespace {

using tal::text::is_digit;

// The length of the repetition count `{m}`, `{m,}`, `{m,k}` or `{,k}` starting at text[open], or 0
// when the brace is a literal. Only ASCII digits and one comma may stand between the braces.
std::size_t repetition_count_length(std::string_view text, std::size_t open) {
    std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) return 0;
    std::string_view inner = text.substr(open + 1, close - open - 1);
    std::size_t digits = 0;
    std::size_t commas = 0;
    for (char c : inner) {
        if (is_digit(c)) ++digits;
        else if (c == ',') ++commas;
        else return 0;
    }
    if (digits == 0 || commas > 1) return 0;
    return close - open + 1;
}

// Python's `$` without the multiline flag: the end, or just before a final line feed. It keeps this
// meaning whatever inline flags the pattern sets.
constexpr std::string_view end_of_text = "(?:\\z|(?=\\n\\z))";

}  // namespace

Result<std::string> translate_pattern(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    bool in_class = false;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\\') {
            if (i + 1 == text.size()) return PyError{ErrorKind::Other, std::string(msg::bad_escape_end)};
            char next = text[i + 1];
            if (next == 'Z' && !in_class) out += "\\z";
            else {
                out += c;
                out += next;
            }
            i += 2;
            continue;
        }
        if (in_class) {
            if (c == '[') out += "\\[";
            else {
                out += c;
                if (c == ']') in_class = false;
            }
            ++i;
            continue;
        }
        switch (c) {
        case '[':
            out += '[';
            in_class = true;
            ++i;
            if (i < text.size() && text[i] == '^') {
                out += '^';
                ++i;
            }
            // A `]` first in a class is a member, as Python reads it.
            if (i < text.size() && text[i] == ']') {
                out += "\\]";
                ++i;
            }
            break;
        case '$':
            out += end_of_text;
            ++i;
            break;
        case '{': {
            std::size_t length = repetition_count_length(text, i);
            if (length == 0) {
                out += "\\{";
                ++i;
            } else {
                if (text[i + 1] == ',') out += "{0";
                else out += '{';
                out.append(text.substr(i + 1, length - 1));
                i += length;
            }
            break;
        }
        case '}':
            out += "\\}";
            ++i;
            break;
        default:
            out += c;
            ++i;
            break;
        }
    }
    return out;
}

}  // namespace tal::pyre
