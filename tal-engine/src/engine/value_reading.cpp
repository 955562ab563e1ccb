/*
 * Makes normalized copies of a value's text, one for parsing its sign and one for matching or
 * quoting its words.
 */
#include "engine/value_reading.hpp"

#include "tal/text.hpp"

namespace tal {

namespace {

constexpr std::string_view minus_sign = "\u2212";
constexpr std::string_view en_dash = "\u2013";

}  // namespace

std::string with_ascii_sign(std::string_view t) {
    // Both dashes take three bytes in UTF-8, so after a replacement offsets into the result no
    // longer fit `t`.
    for (std::string_view minus : {minus_sign, en_dash})
        if (t.starts_with(minus)) return "-" + std::string(t.substr(minus.size()));
    return std::string(t);
}

std::string blanks_as_one(std::string_view t) {
    std::string out;
    bool in_blank = false;
    for (char32_t c : text::code_points(t)) {
        const bool blank = text::is_white_space(c);
        // A run at either end also leaves one space, since nothing is trimmed here.
        if (blank && !in_blank) out += ' ';
        if (!blank) text::append_utf8(out, c);
        in_blank = blank;
    }
    return out;
}

}  // namespace tal
