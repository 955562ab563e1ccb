#pragma once
// explain: explanation texts with placeholders ({in:x}, {out:H}, {val:n}, {unit:H}) filled from a
// JSON summary of an answer, and answer values rendered as display text. A text with a placeholder
// that cannot be filled gives nothing, so a half-filled explanation is never shown.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tal/json.hpp"

namespace tal {

enum class PlaceholderPrefix { In, Out, Val, Unit };

struct Placeholder {
    PlaceholderPrefix prefix;
    std::string_view name;
    size_t length;  // after the opening brace, the closing brace included
};

// Reads a placeholder from the text just after an opening brace.
std::optional<Placeholder> parse_placeholder(std::string_view s);
template <class = void>
std::optional<Placeholder> parse_placeholder(std::string&&) = delete;

// data: {"inputs": {symbol: {"value", "unit"}}, "outputs": {...}}.
std::optional<std::string> fill_explanation(std::string_view text, const json::Value& data);

// A value as display text: numbers to 6 significant digits unless whole, true "yes", lists and
// objects item by item, {"re", "im"} as a complex number; null (anywhere) gives nothing.
std::optional<std::string> render_value(const json::Value& v);

// A JSON number read as a double; anything else gives nothing.
std::optional<double> number_value(const json::Value& v);

}  // namespace tal
