#include "ui/text_fit.hpp"

#include <algorithm>
#include <cstdint>

#include "tal/text.hpp"

namespace talvio {

namespace {

size_t next_char_end(std::string_view text, size_t at) { return at + tal::text::decode_at(text, at).length; }

}  // namespace

std::string fit_one_line(std::string_view text, float max_width, const std::function<float(std::string_view)>& measure) {
    const float limit = std::max(max_width, min_line_width);
    size_t newline = text.find('\n');
    std::string_view row = text.substr(0, newline);
    bool more = newline != std::string_view::npos;
    if (!more && measure(row) <= limit) return std::string(row);
    const std::string_view ellipsis = "\u2026";
    float room = limit - measure(ellipsis);
    size_t end = 0;
    while (end < row.size()) {
        size_t next = next_char_end(row, end);
        if (measure(row.substr(0, next)) > room) break;
        end = next;
    }
    return std::string(row.substr(0, end)) + std::string(ellipsis);
}

}  // namespace talvio
