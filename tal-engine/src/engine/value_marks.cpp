#include "tal/engine/value_marks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "tal/text.hpp"

namespace tal {

namespace {

// Marks of two characters first, so that "<=" is one mark and "+=" no sign.
constexpr std::array<std::string_view, 12> paired_marks = {"<=", ">=", "=<", "=>", "!=", "<>",
                                                           "+=", "-=", "*=", "/=", "\u00d7=", "\u00f7="};

// Comparison, approximation, "±" and arithmetic.
constexpr std::array<std::string_view, 27> single_marks = {
    "<",      ">",      "\u2264", "\u2265", "\u2266", "\u2267", "\u2a7d", "\u2a7e", "\u2260",
    "\u226a", "\u226b", "~",      "\u223c", "\u2248", "\u2243", "\u2245", "\u00b1", "\u2213",
    "+",      "-",      "\u2212", "\u2013", "*",      "\u00d7", "/",      "\u00f7", "^"};

// The signs a number may begin with.
constexpr std::array<std::string_view, 4> signs = {"+", "-", "\u2212", "\u2013"};

// Words that bound or estimate the number after them, longest first where one begins another.
constexpr std::array<std::string_view, 23> mark_phrases = {
    "no more than",  "no less than", "not more than", "not less than", "at least",    "at most",
    "more than",     "less than",    "greater than",  "fewer than",    "smaller than", "larger than",
    "bigger than",   "higher than",  "lower than",    "up to",         "above",       "below",
    "about",         "around",       "roughly",       "approximately", "approx"};

constexpr std::array<std::string_view, 3> estimate_words = {"circa", "nearly", "almost"};

bool digit_at(std::string_view text, size_t at) { return at < text.size() && text::is_digit(static_cast<unsigned char>(text[at])); }

size_t skip_blanks(std::string_view text, size_t at) {
    while (at < text.size()) {
        const text::Decoded d = text::decode_at(text, at);
        if (!text::is_white_space(d.code_point)) break;
        at += d.length;
    }
    return at;
}

// The word (a run of letters) at `at`, and where it ends.
std::string_view word_at(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size()) {
        const text::Decoded d = text::decode_at(text, end);
        if (!text::is_alphabetic(d.code_point)) break;
        end += d.length;
    }
    return text.substr(at, end - at);
}

// The end of the phrase's words written from `at`, blanks between them, whole words only.
std::optional<size_t> phrase_end(std::string_view text, size_t at, std::string_view phrase) {
    size_t pos = at;
    size_t from = 0;
    while (from < phrase.size()) {
        const size_t blank = phrase.find(' ', from);
        const std::string_view part = phrase.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from);
        if (from > 0) {
            const size_t after = skip_blanks(text, pos);
            if (after == pos) return std::nullopt;
            pos = after;
        }
        const std::string_view word = word_at(text, pos);
        if (text::to_lower(word) != part) return std::nullopt;
        pos += word.size();
        if (blank == std::string_view::npos) break;
        from = blank + 1;
    }
    return pos;
}

template <size_t N>
std::optional<std::string_view> symbol_mark(std::string_view text, size_t at, const std::array<std::string_view, N>& marks) {
    for (std::string_view mark : marks)
        if (text.substr(at).starts_with(mark)) return mark;
    return std::nullopt;
}

ValueMark refused(std::string_view text, size_t at, size_t end) {
    return ValueMark{ValueMark::Kind::Refused, skip_blanks(text, end), std::string(text.substr(at, end - at))};
}

// A number begins at `at`: a digit, or a point and a digit.
bool number_at(std::string_view text, size_t at) {
    return digit_at(text, at) || (at < text.size() && text[at] == '.' && digit_at(text, at + 1));
}

// The comparison or estimate words at `at` ("at least", "about"), as a refused mark.
std::optional<ValueMark> refused_words(std::string_view text, size_t at, std::string_view word) {
    for (std::string_view phrase : mark_phrases)
        if (auto end = phrase_end(text, at, phrase)) return refused(text, at, *end);
    const std::string lower = text::to_lower(word);
    if (std::find(estimate_words.begin(), estimate_words.end(), lower) != estimate_words.end())
        return refused(text, at, at + word.size());
    return std::nullopt;
}

}  // namespace

ValueMark read_value_mark(std::string_view after_name, std::span<const std::string_view> carrier_words) {
    const std::string_view text = after_name;
    bool carried = false;
    size_t at = skip_blanks(text, 0);
    auto value_here = [&]() { return ValueMark{carried ? ValueMark::Kind::Carrier : ValueMark::Kind::None, at, {}}; };
    while (at < text.size()) {
        if (auto mark = symbol_mark(text, at, paired_marks)) return refused(text, at, at + mark->size());
        if (auto sign = symbol_mark(text, at, signs)) {
            // "-0.5" after a blank or a carrier begins the value; "N+5" and "N - 5" are sums.
            const size_t next = at + sign->size();
            if ((number_at(text, next) && at > 0) || carried) return value_here();
            return refused(text, at, next);
        }
        if (auto mark = symbol_mark(text, at, single_marks)) return refused(text, at, at + mark->size());
        if (text[at] == '=' || text[at] == ':') {
            carried = true;
            at = skip_blanks(text, at + 1);
            continue;
        }
        const std::string_view word = word_at(text, at);
        if (word.empty()) return value_here();
        if (std::optional<ValueMark> mark = refused_words(text, at, word)) return *mark;
        const std::string lower = text::to_lower(word);
        if (std::find(carrier_words.begin(), carrier_words.end(), lower) == carrier_words.end()) return value_here();
        carried = true;
        at = skip_blanks(text, at + word.size());
    }
    return value_here();
}

std::optional<ValueMark> leading_refused_mark(std::string_view value_text) {
    const std::string_view text = value_text;
    const size_t at = skip_blanks(text, 0);
    if (at >= text.size()) return std::nullopt;
    std::optional<ValueMark> found;
    if (auto mark = symbol_mark(text, at, paired_marks)) {
        found = refused(text, at, at + mark->size());
    } else if (auto sign = symbol_mark(text, at, signs)) {
        // "-5" is a number and "-inf" the type's to name; "- 5" and "+ [1, 2]" are a sum or a
        // difference.
        const size_t next = at + sign->size();
        if (next < text.size() && !text::is_white_space(text::decode_at(text, next).code_point)) return std::nullopt;
        found = refused(text, at, next);
    } else if (auto mark = symbol_mark(text, at, single_marks)) {
        found = refused(text, at, at + mark->size());
    } else {
        const std::string_view word = word_at(text, at);
        if (word.empty()) return std::nullopt;
        found = refused_words(text, at, word);
        // "x" is the times sign written as a letter only standing apart before a number ("x 3"): a
        // sequence or a name may begin with it.
        const size_t after = skip_blanks(text, at + word.size());
        const bool sign = after + 1 < text.size() && (text[after] == '-' || text[after] == '+');
        if (!found && text::to_lower(word) == "x" && after > at + word.size() &&
            (number_at(text, after) || (sign && number_at(text, after + 1))))
            found = refused(text, at, at + word.size());
    }
    if (!found || found->value_at >= text.size()) return std::nullopt;
    return found;
}

std::string refused_mark_reason(std::string_view symbol, std::string_view mark, std::string_view value) {
    return fmt::format("'{}' between {} and {} is not read: write the value of {} itself, with only \"=\" or \":\" "
                       "before it",
                       mark, symbol, value, symbol);
}

}  // namespace tal
