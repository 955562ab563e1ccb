#include "engine/value_lists.hpp"

#include <fmt/format.h>

#include <string>

#include "engine/value_advice.hpp"
#include "engine/value_number.hpp"
#include "engine/value_reading.hpp"
#include "engine/value_words.hpp"
#include "tal/lines.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/json.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

namespace msg {
constexpr std::string_view too_deep = "{} nests its brackets deeper than {} levels";
constexpr std::string_view two_separators =
    "'{}' parts its numbers by ',' and by ';', and a ';' may end a row: put ', ' between every two numbers";
constexpr std::string_view unread_around_list = "'{}' {} the list is not read; {}";
constexpr std::string_view curly_list = "'{}' is in curly brackets: write a list in square brackets, [{}]";
constexpr std::string_view list_in_list = "'{}' is a list inside the list: write {} as one list of numbers";
constexpr std::string_view unread_before_and_after = "'{}' before the list and '{}' after it are not read; {}";
constexpr std::string_view comma_parts_or_groups =
    "'{}' may be read two ways: a comma before three digits may part two numbers or group thousands; write {}, or "
    "{} without {}";
constexpr std::string_view comma_parts_or_points =
    "'{}' may be read two ways: a comma before three digits may part two numbers or be a decimal comma; write {}, "
    "or {} with {}";
constexpr std::string_view comma_parts_groups_or_points =
    "'{}' may be read three ways: a comma before three digits may part two numbers, group thousands or be a decimal "
    "comma; write {}, {} without {}, or {} with {}";
constexpr std::string_view all_commas = "commas";
constexpr std::string_view thousands_commas = "the thousands commas";
constexpr std::string_view a_point = "a decimal point";
constexpr std::string_view decimal_points = "decimal points";
}  // namespace msg

// Where the bracketed run that text[open] opens ends, within `limit`: one past its closing bracket.
std::optional<size_t> bracketed_end(std::string_view text, size_t open, size_t limit) {
    auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
    return text::bracketed_end(text, open, limit, byte);
}

// "(799, 10)" is a list as "[799, 10]" is, as a question reads it.
std::string square_brackets(std::string_view text) {
    const std::string_view t = text::trim(text);
    if (t.size() < 2 || t.front() != '(') return std::string(text);
    if (bracketed_end(t, 0, t.size()) != t.size()) return std::string(text);
    return "[" + std::string(t.substr(1, t.size() - 2)) + "]";
}

// A list is the whole text: what stands before its opening bracket or after its closing one
// ("－[1, 2]", "[5, 12, 6] thousand") changes what the numbers mean, and is not read.
std::optional<ValueRefusal> unread_around_list(const ProcedureInput& input, std::string_view list) {
    const size_t open = list.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    const std::optional<size_t> close = bracketed_end(list, open, list.size());
    // A bracket that does not pair is the type's to refuse, naming it.
    if (!close) return std::nullopt;
    const std::string_view before = text::trim(list.substr(0, open));
    const std::string_view after = text::trim(list.substr(*close));
    if (before.empty() && after.empty()) return std::nullopt;
    // A list of numbers written without brackets around the whole ("1 [2]") is the type's to read.
    if (!before.empty() && leading_number_length(before) > 0) return std::nullopt;
    const bool magnitude = !after.empty() && unread_advice(input, after).starts_with("write the number whole");
    std::string advice = fmt::format("write only the list of {} ({})", input.symbol, input.meaning);
    if (magnitude) {
        // The list's first number written whole shows what is meant: "5 thousand" as "5000 or 5e3".
        const std::string_view items = text::trim(list.substr(open + 1));
        const std::string_view first = items.substr(0, leading_number_length(items));
        const std::optional<std::string> whole = whole_number_text(first, after);
        advice = whole ? fmt::format("write each number whole, as {} for {}", *whole, first)
                       : std::string("write each number whole, in figures");
    }
    if (!before.empty() && !after.empty())
        return refusal(RefusalKind::TextAfterValue, fmt::format(msg::unread_before_and_after, clip_for_message(before),
                                                                clip_for_message(after), advice));
    if (!before.empty())
        return refusal(RefusalKind::TextAfterValue,
                       fmt::format(msg::unread_around_list, clip_for_message(before), "before", advice));
    return refusal(RefusalKind::TextAfterValue,
                   fmt::format(msg::unread_around_list, clip_for_message(after), "after", advice));
}

// "[[10, 10]]": a list of numbers holds no list. The list inside is quoted whole, not its first
// piece ("'[10' is not a number").
std::optional<ValueRefusal> list_inside_list(const ProcedureInput& input, std::string_view list) {
    if (list.empty() || list.front() != '[' || bracketed_end(list, 0, list.size()) != list.size()) return std::nullopt;
    const size_t end = list.size() - 1;
    for (size_t at = 1; at < end; ++at) {
        if (!text::is_opening_bracket(static_cast<unsigned char>(list[at]))) continue;
        const std::optional<size_t> close = bracketed_end(list, at, end);
        if (!close) return std::nullopt;
        return refusal(RefusalKind::ListInList,
                       fmt::format(msg::list_in_list, clip_for_message(list.substr(at, *close - at)), input.symbol));
    }
    return std::nullopt;
}

// "[1e 5, 2]": a number of the list with a blank inside its exponent, refused as it is alone;
// split at its blank, it would be quoted as a piece ("'e' after 1").
std::optional<ValueRefusal> blank_exponent_in_list(std::string_view list) {
    auto in_number = [&](size_t at) {
        const char c = list[at];
        return text::is_digit(static_cast<unsigned char>(c)) || text::is_ascii_letter(c) || c == '.' || c == '_';
    };
    for (size_t at = 0; at < list.size(); ++at) {
        const bool starts = text::is_digit(static_cast<unsigned char>(list[at])) || list[at] == '.';
        if (!starts || (at > 0 && in_number(at - 1))) continue;
        const size_t length = leading_number_length(list.substr(at));
        if (length == 0) continue;
        if (std::optional<size_t> end = blank_exponent_end(list, at + length))
            return blank_exponent_refusal(list.substr(at, *end - at));
        at += length - 1;
    }
    return std::nullopt;
}

// A number of a matrix's text that no double holds as written ("1e-400" read as 0, "1e400" as
// infinity), refused as the same number is alone or in a list: each piece between the separators of
// rows and items is judged whole.
std::optional<ValueRefusal> matrix_number_out_of_range(std::string_view text) {
    auto separates = [](char32_t c) {
        return text::is_white_space(c) || c == U',' || c == U';' || text::is_opening_bracket(c) ||
               text::is_closing_bracket(c);
    };
    for (const TextPiece& piece : pieces_between(text, separates))
        if (std::optional<ValueRefusal> range = number_out_of_range(with_ascii_sign(piece.text))) return range;
    return std::nullopt;
}

bool is_ascii_digit_at(std::string_view text, size_t at) {
    return at < text.size() && text::is_digit(static_cast<unsigned char>(text[at]));
}

// A comma that parts two numbers, where a number ends before it: "1,2" and "1 ,2", not the "],"
// between two rows.
bool parts_numbers(std::string_view text, size_t comma) {
    size_t before = comma;
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
    return before > 0 && (is_ascii_digit_at(text, before - 1) || text[before - 1] == '.');
}

}  // namespace

ListComma list_comma(std::string_view text, size_t comma) {
    if (comma >= text.size() || text[comma] != ',' || !parts_numbers(text, comma)) return ListComma::Parts;
    // Only the digits right before the comma are its group; "1 ,000" parts two items.
    if (!is_ascii_digit_at(text, comma - 1)) return ListComma::Parts;
    for (size_t k = 1; k <= 3; ++k)
        if (!is_ascii_digit_at(text, comma + k)) return ListComma::Parts;
    if (is_ascii_digit_at(text, comma + 4)) return ListComma::Parts;
    size_t first = comma;
    while (first > 0 && is_ascii_digit_at(text, first - 1)) --first;
    const size_t digits = comma - first;
    if (digits > 3) return ListComma::Parts;
    // "1,000,000": three digits after a comma that groups thousands are a group of the same number.
    const bool after_comma = first > 0 && text[first - 1] == ',';
    if (after_comma && digits == 3 && list_comma(text, first - 1) == ListComma::MayGroupThousands)
        return ListComma::MayGroupThousands;
    // Digits after a decimal point or inside a word ("1.5,250", "e5,000") begin no number.
    if (first > 0 && (text[first - 1] == '.' || text[first - 1] == '_' || text::is_ascii_letter(text[first - 1])))
        return ListComma::Parts;
    if (text[first] == '0') return digits == 1 ? ListComma::MayBeDecimal : ListComma::Parts;
    return ListComma::MayGroupThousands;
}

std::optional<ValueRefusal> comma_list_readings(std::string_view list) {
    const std::string_view t = text::trim(list);
    auto blank_after = [&](size_t at) {
        return at + 1 < t.size() && text::is_white_space(text::decode_at(t, at + 1).code_point);
    };
    bool groups = false;
    bool decimal = false;
    for (size_t at = t.find(','); at != std::string_view::npos; at = t.find(',', at + 1)) {
        if (!parts_numbers(t, at)) continue;
        // A blank after a comma settles what the commas do; commas of two kinds are refused as such.
        if (blank_after(at)) return std::nullopt;
        const ListComma comma = list_comma(t, at);
        groups = groups || comma == ListComma::MayGroupThousands;
        decimal = decimal || comma == ListComma::MayBeDecimal;
    }
    if (!groups && !decimal) return std::nullopt;
    // Each reading written so that no comma is left to doubt: every comma parting numbers; every
    // comma that may group thousands doing so; every comma that may be a decimal comma being one,
    // once in each number.
    std::string parted;
    std::string grouped;
    std::string pointed;
    bool comma_left = false;
    bool point_left = false;
    size_t points = 0;
    bool pointed_number = false;
    for (size_t at = 0; at < t.size(); ++at) {
        const bool digit = is_ascii_digit_at(t, at);
        if (t[at] != ',' || blank_after(at)) {
            parted += t[at];
            grouped += t[at];
            pointed += t[at];
            if (!digit) pointed_number = false;
            continue;
        }
        parted += ", ";
        const ListComma comma = list_comma(t, at);
        if (comma == ListComma::MayGroupThousands) {
            // A comma that groups stays in its number.
        } else {
            grouped += ", ";
            comma_left = true;
        }
        if (comma != ListComma::Parts && !pointed_number) {
            pointed += '.';
            pointed_number = true;
            ++points;
        } else {
            pointed += ", ";
            point_left = true;
            pointed_number = false;
        }
    }
    // A list written without brackets is offered in them, so that its numbers stand apart from the
    // sentence's commas; rows are offered as they were written.
    if (t.find_first_of("[]();") == std::string_view::npos && text::lines_of(t).size() == 1)
        parted = "[" + parted + "]";
    // One number left: written alone, as it is meant ("100200300", "0.250").
    auto alone = [](std::string& reading) {
        const std::string_view inner = text::trim(std::string_view(reading));
        if (inner.size() >= 2 && inner.front() == '[' && inner.back() == ']' &&
            inner.find_first_of("[]", 1) == inner.size() - 1)
            reading = std::string(text::trim(inner.substr(1, inner.size() - 2)));
    };
    if (!comma_left) alone(grouped);
    if (!point_left) alone(pointed);
    // Rows parted by ";" are quoted, so that the commas of the advice stand apart from its own.
    auto shown = [&](const std::string& reading) {
        return t.find(';') == std::string_view::npos ? clip_for_message(reading) : quote_for_message(reading);
    };
    const std::string_view without = comma_left ? msg::thousands_commas : msg::all_commas;
    const std::string_view point_words = points > 1 ? msg::decimal_points : msg::a_point;
    const std::string written = clip_for_message(t);
    std::string reason =
        groups && decimal
            ? fmt::format(msg::comma_parts_groups_or_points, written, shown(parted), shown(grouped), without,
                          shown(pointed), point_words)
        : groups ? fmt::format(msg::comma_parts_or_groups, written, shown(parted), shown(grouped), without)
                 : fmt::format(msg::comma_parts_or_points, written, shown(parted), shown(pointed), point_words);
    return refusal(RefusalKind::CommaListReadings, std::move(reason));
}

// A list nested deeper than a JSON document may be is refused at the cost of one pass over the
// text, before any item is made.
std::optional<ValueRefusal> list_limits(std::string_view text) {
    size_t depth = 0;
    for (char c : text) {
        if (text::is_opening_bracket(static_cast<unsigned char>(c)) && ++depth > json::default_max_depth)
            return refusal(RefusalKind::TooLarge,
                           fmt::format(msg::too_deep, quote_for_message(text::trim(text)), json::default_max_depth));
        if (text::is_closing_bracket(static_cast<unsigned char>(c)) && depth > 0) --depth;
    }
    return std::nullopt;
}

// Text after the closing bracket of the list the text holds ("[1, 2] thousand").
bool text_after_list(std::string_view text) {
    const size_t open = text.find('[');
    if (open == std::string_view::npos) return false;
    const std::optional<size_t> close = bracketed_end(text, open, text.size());
    return close && !text::trim(text.substr(*close)).empty();
}

// A list of numbers, read whole: its brackets, its separators and each of its numbers, as a number
// alone is read.
ValueRead list_text_value(const Model& model, const ProcedureInput& input, std::string_view t) {
    // "{1, 2}" may be a set or a group: no list is read from it.
    if (t.front() == '{' && bracketed_end(t, 0, t.size()) == t.size()) {
        const std::string_view inner = text::trim(t.substr(1, t.size() - 2));
        return refusal(RefusalKind::CurlyBrackets,
                       fmt::format(msg::curly_list, clip_for_message(t), clip_for_message(inner)));
    }
    const std::string list = square_brackets(t);
    if (std::optional<std::string> unpaired = unpaired_bracket_text(list))
        return refusal(RefusalKind::UnpairedBracket, std::move(*unpaired));
    if (std::optional<ValueRefusal> around = unread_around_list(input, list)) return std::move(*around);
    if (std::optional<ValueRefusal> nested = list_inside_list(input, list)) return std::move(*nested);
    if (std::optional<ValueRefusal> exponent = blank_exponent_in_list(list)) return std::move(*exponent);
    if (std::optional<std::string> empty = empty_list_item_text(list))
        return refusal(RefusalKind::EmptyItem, std::move(*empty));
    if (std::optional<std::string> commas = list_comma_text(list, LineBreaks::Blanks))
        return refusal(RefusalKind::MixedSeparators, std::move(*commas));
    // "[1, 2; 3, 4]": a ";" among commas may end a row, and a list has none.
    if (list.find(',') != std::string::npos && list.find(';') != std::string::npos)
        return refusal(RefusalKind::MixedSeparators, fmt::format(msg::two_separators, clip_for_message(list)));
    if (std::optional<ValueRefusal> readings = comma_list_readings(list)) return std::move(*readings);
    if (std::optional<ValueRefusal> inside = mark_inside(input, list)) return std::move(*inside);
    // Each number of the list is read whole, as a number alone is: "3/20", "1_000" and "5 %" are
    // refused; an item that is no number at all is the type's to name.
    for (const std::string& item : split_list_text(list)) {
        if (std::optional<ValueRefusal> range = number_out_of_range(with_ascii_sign(item))) return std::move(*range);
        const std::string signed_item = with_ascii_sign(item);
        const size_t length = leading_number_length(signed_item);
        const bool bracketed = signed_item.find_first_of("[]()") != std::string::npos;
        if (length == 0 || length == signed_item.size() || bracketed) continue;
        ValueRead read = number_text_value(model, input, item);
        if (std::holds_alternative<ValueRefusal>(read)) return read;
        const std::string_view rest = std::string_view(signed_item).substr(length);
        return text_after_number(input, rest, rest, std::string_view(signed_item).substr(0, length));
    }
    return InputValue::text(list);
}

// A matrix, read whole: what stands around its brackets, its empty items and numbers no double holds.
ValueRead matrix_text_value(const ProcedureInput& input, std::string_view t) {
    const InputValue as_written = InputValue::text(std::string(t));
    // A matrix in brackets is the whole text, as a list is ("[[0, 2], [2, 0]] thousand"); rows in
    // brackets of their own may follow one another.
    if (t.front() == '[') {
        const std::optional<size_t> close = bracketed_end(t, 0, t.size());
        const std::string_view after = close ? text::trim(t.substr(*close)) : std::string_view();
        if (!after.empty() && !text::is_opening_bracket(static_cast<unsigned char>(after.front())))
            if (std::optional<ValueRefusal> around = unread_around_list(input, t)) return std::move(*around);
    }
    // Rows may be cut at ";" and at line breaks; only the numbers within a row are items.
    if (std::optional<std::string> empty = empty_list_item_text(t, ItemSeparators::Commas))
        return refusal(RefusalKind::EmptyItem, std::move(*empty));
    if (std::optional<ValueRefusal> range = matrix_number_out_of_range(t)) return std::move(*range);
    if (std::optional<ValueRefusal> readings = comma_list_readings(t)) return std::move(*readings);
    return as_written;
}

}  // namespace tal
