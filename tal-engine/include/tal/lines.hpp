#pragma once
// lines: the one reader of lines. A line ends at any Unicode line break: LF, CR LF (one break), CR,
// VT, FF, NEL (U+0085), U+2028 and U+2029. Every reader of lines, cells, columns and matrices cuts a
// text here, so a column pasted with CR alone or with U+2028 is cut where one pasted with LF is, and
// an empty line made by any of them is the empty cell it is.
#include <cstddef>
#include <string_view>
#include <vector>

namespace tal::text {

bool is_line_break(char32_t c);

// The length of the line break that begins at `at` (2 for CR LF), or 0 when none does.
size_t line_break_length(std::string_view text, size_t at);

// One line of a text: its characters without the break, and where it begins.
struct Line {
    std::string_view text;
    size_t at = 0;
};

// The lines of a text, in order: n line breaks give n + 1 lines, the empty ones too.
std::vector<Line> lines_of(std::string_view text);
template <class = void>
std::vector<Line> lines_of(std::string&&) = delete;  // the lines would outlive the text

// A line whose every character is White_Space (none at all, blanks, no-break or ideographic
// spaces) is empty: a cell that looks empty is empty.
bool is_blank_line(std::string_view line);

}  // namespace tal::text
