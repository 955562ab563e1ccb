/*
 * Reads the words of action arguments into typed values, or returns an error whose message is
 * filled from the texts below. Most parsers trim their text first and compare words in lower case.
 * The float reader serves the size, time and scroll parsers, and `parse_text_and_seconds` uses
 * `parse_seconds` to take a time off the end of a text. Nothing is remembered between calls.
 * Results own their strings, except that `split_word` returns views, which last only as long as
 * the caller's text.
 */
#include "action/arguments.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <fmt/format.h>

#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio {

// Internal linkage: other modules keep their own msg tables in this namespace.
namespace {
namespace msg {
constexpr std::string_view give = "give {}";
constexpr std::string_view no_closing_quote = "the text has no closing quote";
constexpr std::string_view bad_time = "\"{}\": write the time as 3s or 1500ms";
// The limits in these texts are written by hand, not taken from the checks further down, so a
// changed range in `parse_wait`, `parse_fps` or `parse_window_size` needs its message changed too.
constexpr std::string_view bad_wait = "\"{}\": wait idle, or a time such as 500, 500ms or 2s (at most 10 minutes)";
constexpr std::string_view bad_fps = "\"{}\": frames a second, 1 to 120";
constexpr std::string_view bad_size_form = "\"{}\": write the size as WIDTHxHEIGHT, e.g. 1600x1000";
constexpr std::string_view size_out_of_range = "{}x{}: the window is between 640x480 and 7680x4320";
constexpr std::string_view bad_tab = "\"{}\": use inputs, figures or explanation";
constexpr std::string_view bad_theme = "\"{}\": use dark, light or toggle";
constexpr std::string_view bad_visibility = "\"{}\": use show, hide or toggle";
constexpr std::string_view not_scrollable = "\"{}\" does not scroll: use one of {}";
constexpr std::string_view bad_scroll_amount = "\"{}\": give points (positive scrolls down), top or bottom";
constexpr std::string_view no_target = "give a number (from 1) or words of a title";
constexpr std::string_view count_from_one = "numbers count from 1";
}  // namespace msg
}  // namespace

namespace {

tal::PyError failure(std::string message) { return tal::PyError{tal::ErrorKind::Value, std::move(message)}; }

// The regions that scroll, in the order the message lists them.
constexpr std::string_view scroll_regions[] = {"navigation", "home",        "model",
                                               "answer",     "inputs",      "explanation",
                                               "enlarged_figure"};

// The distance for the words up and down; `parse_scroll_amount` negates it for up, because
// positive points scroll down.
constexpr float points_per_scroll_step = 300.0f;
// Ten minutes, the same span that `most_seconds` allows for a time written after a text.
constexpr uint64_t most_wait_ms = 600000;
constexpr float most_seconds = 600.0f;

bool ends_with(std::string_view text, std::string_view tail) {
    // The sizes are compared first because they are unsigned: with a text shorter than the tail
    // the subtraction would wrap to a huge offset and substr would throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The byte offset of the first white space character, or npos.
size_t first_white_space(std::string_view text) {
    // Walks whole characters but answers in bytes, so a caller can pass the result to substr
    // without cutting a multi-byte character.
    for (auto it = tal::text::code_points(text).begin(); it != tal::text::code_points(text).end(); ++it)
        if (tal::text::is_white_space(*it)) return it.byte_offset();
    return std::string_view::npos;
}

// The byte offset just after the last white space character, or npos when there is none.
size_t after_last_white_space(std::string_view text) {
    size_t after = std::string_view::npos;
    // Scans forward and keeps the latest hit. The decoded length is added because Unicode white
    // space can take several bytes: an ideographic space at offset 5 gives 8, not 6.
    for (auto it = tal::text::code_points(text).begin(); it != tal::text::code_points(text).end(); ++it)
        if (tal::text::is_white_space(*it))
            after = it.byte_offset() + tal::text::decode_at(text, it.byte_offset()).length;
    return after;
}

// Whole numbers of the argument words: those of tal/num.hpp, within the width of T. Inlined in every
// build, so that the reader is called by the functions the value-reading check allows, whatever a
// build (the sanitizer's) would keep out of line.
template <class T>
[[gnu::always_inline]] inline std::optional<T> read_unsigned_of_width(std::string_view text) {
    std::optional<uint64_t> value = tal::read_unsigned_decimal(text);
    // Checked before the cast, which would otherwise wrap: as 32 bits, 4294967326 would turn into
    // 30 and pass as a frame rate.
    if (!value || *value > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(*value);
}

}  // namespace

std::optional<float> read_float32(std::string_view text) {
    // This first reading decides whether the text is a number at all; the second one below only
    // improves the rounding.
    std::optional<double> wide = tal::parse_float_text(text);
    if (!wide) return std::nullopt;
    // Infinity and NaN are returned as values, not refused, so callers that need a real number
    // must test for it themselves.
    if (!std::isfinite(*wide)) return static_cast<float>(*wide);
    // The text is rounded to 32 bits directly: through a double first, a text halfway between two
    // floats after the double's rounding could land on the wrong one.
    std::string_view body = text;
    // The sign is taken off by hand because std::from_chars does not accept a leading plus; a
    // minus is put back at the end.
    bool negative = false;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    float value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // When from_chars reports an error, such as a value too small for a float, or stops before the
    // end, the already accepted double is used. `value` alone would not hold the whole number
    // then.
    if (ec != std::errc() || end != body.data() + body.size()) return static_cast<float>(*wide);
    return negative ? -value : value;
}

std::optional<uint64_t> read_unsigned(std::string_view text) { return read_unsigned_of_width<uint64_t>(text); }

SplitWord split_word(std::string_view text) {
    text = tal::text::trim_start(text);
    if (text.empty()) return {};
    if (text[0] == '"') {
        // The search starts at 1 to skip the opening quote. Without a closing quote the text falls
        // through to the white space split and the quote stays part of the word, whereas
        // `parse_text_and_seconds` refuses such a text.
        size_t close = text.find('"', 1);
        if (close != std::string_view::npos)
            return {text.substr(1, close - 1), tal::text::trim_start(text.substr(close + 1))};
    }
    size_t space = first_white_space(text);
    if (space == std::string_view::npos) return {text, {}};
    return {text.substr(0, space), tal::text::trim_start(text.substr(space))};
}

tal::Result<std::string> require_text(std::string_view text, std::string_view description) {
    std::string_view trimmed = tal::text::trim(text);
    if (trimmed.empty()) return failure(fmt::format(msg::give, description));
    return std::string(trimmed);
}

tal::Result<TextAndSeconds> parse_text_and_seconds(std::string_view text) {
    text = tal::text::trim(text);
    // An empty text is a success with empty text and no time; callers that need words must check
    // for that.
    if (text.empty()) return TextAndSeconds{};
    if (text[0] == '"') {
        size_t close = text.find('"', 1);
        if (close == std::string_view::npos) return failure(std::string(msg::no_closing_quote));
        TextAndSeconds out{std::string(text.substr(1, close - 1)), std::nullopt};
        // After a closing quote only a time may follow, so anything else is an error here, while
        // in an unquoted text a last word that is no time simply stays in the text.
        std::string_view after = tal::text::trim(text.substr(close + 1));
        if (after.empty()) return out;
        out.seconds = parse_seconds(after);
        if (!out.seconds) return failure(fmt::format(msg::bad_time, after));
        return out;
    }
    size_t last = after_last_white_space(text);
    // A time counts only when white space stands before it. "Hello 2s" gives "Hello" and 2
    // seconds, but "2s" alone is kept as the text. Quoting also protects a time: "\"Lap 2s\""
    // keeps all of "Lap 2s".
    if (last != std::string_view::npos) {
        if (std::optional<float> seconds = parse_seconds(text.substr(last)))
            return TextAndSeconds{std::string(tal::text::trim(text.substr(0, last))), seconds};
    }
    return TextAndSeconds{std::string(text), std::nullopt};
}

std::optional<float> parse_seconds(std::string_view text) {
    std::string lowered = tal::text::to_ascii_lower(tal::text::trim(text));
    std::string_view s = lowered;
    if (s.empty()) return std::nullopt;
    std::optional<float> value;
    // The longer unit is tested first, since "1500ms" also ends in "s" and would leave "1500m",
    // which is no number. Here 1500 / 1000 gives 1.5.
    if (s.size() >= 2 && ends_with(s, "ms")) {
        value = read_float32(s.substr(0, s.size() - 2));
        if (value) *value /= 1000.0f;
    } else if (ends_with(s, "s")) {
        value = read_float32(s.substr(0, s.size() - 1));
    }
    // A number without a unit leaves `value` empty and is refused here, which is what keeps
    // "Figure 3" from being read as a text with a three second time.
    if (!value || !std::isfinite(*value) || *value < 0 || *value > most_seconds) return std::nullopt;
    return value;
}

tal::Result<uint64_t> parse_wait(std::string_view text) {
    std::string lowered = tal::text::to_ascii_lower(tal::text::trim(text));
    std::string_view number = lowered;
    // Factor from the written unit to milliseconds: "2s" gives 2 * 1000 = 2000, while "500" and
    // "500ms" both stay 500.
    double unit = 1;
    if (number.size() >= 2 && ends_with(number, "ms")) {
        number.remove_suffix(2);
    } else if (ends_with(number, "s")) {
        number.remove_suffix(1);
        unit = 1000;
    }
    std::optional<double> value = tal::parse_float_text(tal::text::trim(number));
    // NaN fails both comparisons' negations alike, so it is refused with the out-of-range values.
    if (!value || !(*value >= 0)) return failure(fmt::format(msg::bad_wait, text));
    double ms = *value * unit;
    // The limit is tested before rounding and before the cast, as converting a double too large
    // for 64 bits is undefined. So 600s passes, and 600000.4 is refused although it would round
    // down.
    if (!(ms <= double(most_wait_ms))) return failure(fmt::format(msg::bad_wait, text));
    // Halves round away from zero, so "1.5" waits 2 ms.
    return static_cast<uint64_t>(std::round(ms));
}

tal::Result<uint32_t> parse_fps(std::string_view text) {
    // The case is not lowered here, so only a lower case "fps" is taken off.
    std::string_view s = tal::text::trim(text);
    while (ends_with(s, "fps")) s.remove_suffix(3);
    // Trimmed again because "30 fps" leaves "30 " once the unit is gone, and the digit reader
    // takes no spaces.
    s = tal::text::trim(s);
    std::optional<uint32_t> fps = read_unsigned_of_width<uint32_t>(s);
    if (!fps || *fps < 1 || *fps > 120) return failure(fmt::format(msg::bad_fps, text));
    return *fps;
}

tal::Result<WindowSize> parse_window_size(std::string_view text) {
    std::string_view s = tal::text::trim(text);
    // Splits at the first x, so in "1600x1000x2" the height would be "1000x2", which is no number
    // and gets the message about the form.
    size_t x = s.find_first_of("xX");
    if (x == std::string_view::npos) return failure(fmt::format(msg::bad_size_form, text));
    std::optional<float> width = read_float32(tal::text::trim(s.substr(0, x)));
    std::optional<float> height = read_float32(tal::text::trim(s.substr(x + 1)));
    if (!width || !height) return failure(fmt::format(msg::bad_size_form, text));
    // Written as what must hold, so that NaN, which fails every comparison, is refused along with
    // infinity and sizes out of range.
    bool fits = *width >= 640 && *width <= 7680 && *height >= 480 && *height <= 4320;
    if (!fits) return failure(fmt::format(msg::size_out_of_range, float_text(*width), float_text(*height)));
    return WindowSize{*width, *height};
}

tal::Result<Tab> parse_tab(std::string_view text) {
    std::string word = tal::text::to_ascii_lower(tal::text::trim(text));
    if (word == "input" || word == "inputs") return Tab::Inputs;
    if (word == "figure" || word == "figures") return Tab::Figures;
    if (word == "meaning" || word == "details" || word == "explanation" || word == "what this means")
        return Tab::Explanation;
    return failure(fmt::format(msg::bad_tab, word));
}

tal::Result<ThemeChoice> parse_theme(std::string_view text) {
    std::string word = tal::text::to_ascii_lower(tal::text::trim(text));
    if (word.empty() || word == "toggle") return ThemeChoice::Toggle;
    if (word == "dark") return ThemeChoice::Dark;
    if (word == "light") return ThemeChoice::Light;
    return failure(fmt::format(msg::bad_theme, word));
}

tal::Result<Visibility> parse_visibility(std::string_view text) {
    std::string word = tal::text::to_ascii_lower(tal::text::trim(text));
    if (word.empty() || word == "toggle") return Visibility::Toggle;
    if (word == "on" || word == "show" || word == "open" || word == "true") return Visibility::Show;
    if (word == "off" || word == "hide" || word == "close" || word == "false") return Visibility::Hide;
    return failure(fmt::format(msg::bad_visibility, word));
}

tal::Result<std::string> parse_scroll_region(std::string_view text) {
    std::string word = tal::text::to_ascii_lower(tal::text::trim(text));
    for (std::string_view region : scroll_regions)
        if (word == region) return word;
    // The list in the message is joined from `scroll_regions`, so a region added there is accepted
    // and listed at once.
    return failure(fmt::format(msg::not_scrollable, word, fmt::join(scroll_regions, ", ")));
}

tal::Result<ScrollAmount> parse_scroll_amount(std::string_view text) {
    std::string word = tal::text::to_ascii_lower(tal::text::trim(text));
    if (word == "up") return ScrollAmount(-points_per_scroll_step);
    if (word == "down") return ScrollAmount(points_per_scroll_step);
    if (word == "top") return ScrollAmount(ScrollTop{});
    if (word == "bottom" || word == "end") return ScrollAmount(ScrollBottom{});
    std::optional<float> points = read_float32(word);
    // `read_float32` accepts inf and nan as numbers, so they have to be turned away here.
    if (!points || !std::isfinite(*points)) return failure(fmt::format(msg::bad_scroll_amount, word));
    return ScrollAmount(*points);
}

tal::Result<Target> parse_target(std::string_view text) {
    std::string_view s = tal::text::trim(text);
    if (s.empty()) return failure(std::string(msg::no_target));
    // Only a text that is wholly a number counts as one: "2" and "+2" are the number 2, while "2
    // samples", "-1" or digits beyond 64 bits become title words.
    if (std::optional<uint64_t> number = read_unsigned(s)) {
        if (*number == 0) return failure(std::string(msg::count_from_one));
        return Target(*number);
    }
    return Target(std::string(s));
}

std::optional<std::string> first_text(const tal::json::Value& object, std::initializer_list<std::string_view> keys) {
    if (!object.is_object()) return std::nullopt;
    for (std::string_view key : keys) {
        const tal::json::Value* value = object.find(key);
        if (!value) continue;
        // The `continue` in the default case belongs to the loop, not the switch: a key holding
        // null, an array or an object is passed over and the next key is tried.
        switch (value->type()) {
        case tal::json::Type::String:
        case tal::json::Type::Number: return value->text();
        case tal::json::Type::Bool: return std::string(value->as_bool() ? "true" : "false");
        default: continue;
        }
    }
    return std::nullopt;
}

}  // namespace talvio
