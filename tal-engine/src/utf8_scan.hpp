#pragma once
// utf8_scan: the few code-point steps the engine core's readers need (units, pack). Malformed
// bytes count as one character each (U+FFFD), so scanning never stalls.
#include <cstddef>
#include <string>
#include <string_view>

namespace tal::detail {

// Decodes the scalar value at text[i] and moves i past it.
char32_t next_char(std::string_view text, size_t& i);
void append_utf8(std::string& out, char32_t c);
size_t count_chars(std::string_view text);

bool is_white_space(char32_t c);    // Unicode White_Space
bool is_alphanumeric(char32_t c);   // Alphabetic or any Numeric_Type
std::string_view trim_white_space(std::string_view text);

}  // namespace tal::detail
