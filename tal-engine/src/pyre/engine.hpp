#pragma once
// The PCRE2 side of pyre: one run of a compiled program, and the UTF-8 steps the loops need.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tal/pyre.hpp"
#include "tal/text.hpp"

namespace tal::pyre::detail {

// The offset of the character after the one at `offset` (offset < text.size()); a damaged text still
// moves forward and stays in bounds.
inline std::size_t next_char_offset(std::string_view text, std::size_t offset) {
    return offset + text::decode_at(text, offset).length;
}

// Byte offset of character position `pos` (clamped into [0, length]).
std::size_t char_to_byte(std::string_view text, int64_t pos);

// The text of a byte span, clamped to the text so that a span can never read outside it.
inline std::string_view span_text(std::string_view text, ByteSpan span) {
    std::size_t start = span.start < text.size() ? span.start : text.size();
    std::size_t end = span.end < text.size() ? span.end : text.size();
    return end > start ? text.substr(start, end - start) : std::string_view{};
}
template <class = void>
std::string_view span_text(std::string&&, ByteSpan) = delete;

PyError engine_error(int code);

// Runs one program over `text` (already cut at the caller's end position) from byte offset `start`.
// The first run of an operation checks the text's UTF-8 (unless the caller knows it valid); later
// runs over the same text skip the check. Anchored runs accept only a match that begins at `start`.
// The match data is the thread's own, reused by every run (its spans are copied out at once).
class Runner {
public:
    Runner(const PatternRef& pattern, std::string_view text, TextCheck check = TextCheck::Check)
        : m_pattern(pattern), m_text(text), m_checked(check == TextCheck::KnownValid) {}
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    Result<std::optional<MatchData>> run(Program program, std::size_t start, bool anchored);

private:
    const PatternRef& m_pattern;
    std::string_view m_text;
    bool m_checked = false;
};

}  // namespace tal::pyre::detail
