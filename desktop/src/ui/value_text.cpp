/*
 * Prepares numbers, read values and headings as display text, with each value line passing its
 * number through the ".0" trimming.
 */
#include "ui/value_text.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace talvio {

std::string drop_point_zero(std::string_view text) {
    // The size test comes first so that size() - 2 cannot wrap below zero; a bare ".0" also stays
    // whole.
    if (text.size() < 3 || text.substr(text.size() - 2) != ".0") return std::string(text);
    std::string_view stem = text.substr(0, text.size() - 2);
    std::string_view digits = stem;
    if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
    if (digits.empty()) return std::string(text);
    // One other character keeps the full text: "1.5.0" comes back unchanged, while "-12.0" gives
    // "-12".
    for (char c : digits)
        if (c < '0' || c > '9') return std::string(text);
    return std::string(stem);
}

std::vector<std::string> read_value_lines(const std::vector<ReadValue>& values) {
    std::vector<std::string> lines;
    for (const auto& v : values) {
        std::string line = v.symbol + " = " + drop_point_zero(v.value);
        if (!v.unit.empty()) line += " " + v.unit;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string upper_case_text(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    // The root locale keeps the result independent of the user's language; Turkish rules would
    // turn "i" into a dotted capital.
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace talvio
