#pragma once
// arguments: the words of an action's arguments turned into typed values, or into one message that
// quotes what was written and says what is expected. The text lines, the JSON steps, the script file
// and the sentence planner all read their arguments here, so every form accepts the same words and
// reports the same messages. White space is Unicode's; lower-casing touches A to Z only.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "action/action.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

// The first word of a text (or a double-quoted phrase, kept exactly) and the rest after it, both
// without leading white space. Views into the text.
struct SplitWord {
    std::string_view word;
    std::string_view rest;
};
SplitWord split_word(std::string_view text);
template <class = void>
SplitWord split_word(std::string&&) = delete;  // the views would outlive the text

// The text trimmed, or "give {description}" when nothing is left.
tal::Result<std::string> require_text(std::string_view text, std::string_view description);

// A text with an optional time after it ('Hello 2s', '"Step two" 1500ms').
struct TextAndSeconds {
    std::string text;
    std::optional<float> seconds;
};
tal::Result<TextAndSeconds> parse_text_and_seconds(std::string_view text);

// Seconds written with their unit ("3s", "1500ms"), 0 to 600; nothing for anything else.
std::optional<float> parse_seconds(std::string_view text);

// Milliseconds of a pause: a bare number counts as milliseconds; at most 600000.
tal::Result<uint64_t> parse_wait(std::string_view text);

// Frames a second, 1 to 120 ("30", "30fps", "+30").
tal::Result<uint32_t> parse_fps(std::string_view text);

// A window size written WIDTHxHEIGHT, 640x480 to 7680x4320.
struct WindowSize {
    float width = 0;
    float height = 0;
};
tal::Result<WindowSize> parse_window_size(std::string_view text);

tal::Result<Tab> parse_tab(std::string_view text);
tal::Result<ThemeChoice> parse_theme(std::string_view text);          // empty: toggle
tal::Result<Visibility> parse_visibility(std::string_view text);      // empty: toggle
tal::Result<std::string> parse_scroll_region(std::string_view text);  // the region in lower case
tal::Result<ScrollAmount> parse_scroll_amount(std::string_view text);
// A number counted from 1, or the words of a title.
tal::Result<Target> parse_target(std::string_view text);

// The first of the keys whose value is a string (unchanged), a number (its text as written) or a
// boolean ("true", "false"); null, arrays and objects count as absent. Nothing for a non-object.
std::optional<std::string> first_text(const tal::json::Value& object, std::initializer_list<std::string_view> keys);

// A 32-bit float read from the whole text: decimal digits with an optional point, exponent and sign,
// or inf, infinity or nan in any case.
std::optional<float> read_float32(std::string_view text);

// An unsigned decimal number: an optional "+" and digits only, fitting 64 bits.
std::optional<uint64_t> read_unsigned(std::string_view text);

}  // namespace talvio
