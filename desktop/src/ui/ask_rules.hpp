#pragma once
// ask_rules: the ask box's measures and texts apart from the toolkit: the centred column, the
// hint that fits one row in a short window, and the line under the card.
#include <functional>
#include <string>
#include <string_view>

namespace talvio {

inline constexpr float ask_column_max = 1040.0f;
inline constexpr float ask_button_width = 96.0f;
inline constexpr float ask_button_height = 42.0f;

struct AskColumn {
    float width = 0;  // points
    float left = 0;   // space before the column
};
// The column for the available width: at most 1040 wide, centred.
AskColumn ask_column(float available);

// "Ask in words, e.g. {}", cut at a word to one line `text_width` points wide as `measure` gives
// widths (fit_at_word); in a short window the example is first held to the characters that fit one
// row, cut after its last whole word within them.
std::string ask_hint(std::string_view example, bool short_window, float text_width,
                     const std::function<float(std::string_view)>& measure);

inline constexpr std::string_view ask_keys_line =
    "Enter to ask  \u00b7  Shift+Enter for a new line  \u00b7  \u2191 \u2193 earlier questions  \u00b7  Ctrl+K search";
inline constexpr std::string_view reading_line = "Reading the question";

}  // namespace talvio
