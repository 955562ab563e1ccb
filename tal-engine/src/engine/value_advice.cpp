/*
 * Turns a number followed by text that could not be read into advice on what to write instead.
 * text_after_number wraps that advice in a refusal, and unread_advice picks its wording: the
 * number written whole, a request for one value, or the value alone. For the first,
 * whole_number_text splits the typed number into sign, digits and exponent, then reads the text
 * after it as digit groups, a power of ten or a magnitude word. Powers of ten from either source
 * are added to the exponent before shifted_decimal spells the result. The functions share no
 * state, and an empty optional means that no exact number can be offered.
 */
#include "engine/value_advice.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/value_literals.hpp"
#include "engine/value_reading.hpp"
#include "engine/value_units.hpp"
#include "tal/lexicon.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

namespace msg {
constexpr std::string_view unread_after = "{} after {} is not read; {}";
}  // namespace msg

// The magnitude a text after a number writes: its first word ("thousand", "2 million taxa"), or a
// word after "in" ("in thousands", "5 taxa in millions"). Nothing when another number stands
// before it ("3 4 thousand" is no "3 thousand").
const MagnitudeWord* magnitude_written(std::string_view unread) {
    const std::vector<std::string_view> words = words_of(unread);
    // The digit test runs before the lookup, so a digit in an earlier word or in the magnitude
    // word itself ends the search, while digits in later words do not matter.
    for (size_t k = 0; k < words.size(); ++k) {
        if (std::any_of(words[k].begin(), words[k].end(), [](char c) { return text::is_digit(c); })) return nullptr;
        const MagnitudeWord* magnitude = magnitude_word_of(words[k]);
        if (magnitude && (k == 0 || text::to_ascii_lower(words[k - 1]) == "in")) return magnitude;
    }
    return nullptr;
}

// A superscript digit ("³" of "10³") as its ASCII digit; nothing for another character.
std::optional<char> superscript_digit(char32_t c) {
    // Superscript 1, 2 and 3 lie in Latin-1, apart from 0 and 4 to 9, so a single range test from
    // U+2070 would miss them and take in characters that are no digits.
    switch (c) {
    case U'\u2070': return '0';
    case U'\u00b9': return '1';
    case U'\u00b2': return '2';
    case U'\u00b3': return '3';
    default: break;
    }
    if (c >= U'\u2074' && c <= U'\u2079') return static_cast<char>('4' + (c - U'\u2074'));
    return std::nullopt;
}

// A plain decimal (digits with at most one point, no sign) moved `power` places: written whole,
// and with one digit before the point and an exponent. Nothing for a number of no digits but 0.
std::optional<std::string> shifted_decimal(std::string_view sign, std::string_view whole, std::string_view fraction,
                                           long power) {
    const std::string all = std::string(whole) + std::string(fraction);
    const size_t lead = all.find_first_not_of('0');
    // Zeros alone have no leading digit to place, so the result is "0", without sign or exponent.
    if (lead == std::string::npos) return std::string("0");
    const std::string significant = all.substr(lead, all.find_last_not_of('0') + 1 - lead);
    // The power of ten of the first significant digit. "2.5" moved 3 places gives 1 - 1 - 0 + 3 =
    // 3, and "0.05" unmoved gives 1 - 1 - 2 = -2. The sizes are cast to long first because the
    // result may be negative, as for ".5".
    const long exponent = long(whole.size()) - 1 - long(lead) + power;
    const std::string mantissa =
        significant.size() == 1 ? significant : significant.substr(0, 1) + "." + significant.substr(1);
    const std::string scientific = fmt::format("{}{}e{}", sign, mantissa, exponent);
    // A number of more than twenty places is only readable with its exponent.
    if (exponent > 20 || exponent < -20) return scientific;
    std::string plain;
    if (exponent < 0) {
        plain = "0." + std::string(size_t(-exponent - 1), '0') + significant;
    } else {
        // The whole part needs exponent + 1 digits: "25" with exponent 3 is padded with two zeros
        // to "2500", while with exponent 0 the digits left over go after a point, as "2.5".
        plain = significant.substr(0, std::min(significant.size(), size_t(exponent) + 1));
        plain.append(size_t(exponent) + 1 > significant.size() ? size_t(exponent) + 1 - significant.size() : 0, '0');
        if (significant.size() > size_t(exponent) + 1) plain += "." + significant.substr(size_t(exponent) + 1);
    }
    const std::string whole_text = fmt::format("{}{}", sign, plain);
    return whole_text == scientific ? whole_text : fmt::format("{} or {}", whole_text, scientific);
}

}  // namespace

std::optional<TenPower> ten_power(std::string_view t, bool after_ten) {
    size_t at = 0;
    // Recomputes `at` as an offset into the whole of t, so the length returned at the end also
    // counts the blanks skipped.
    auto skip_blanks = [&] { at = t.size() - text::trim_start(t.substr(at)).size(); };
    skip_blanks();
    bool base = after_ten;
    if (!base) {
        // The times sign is optional: "10^3" straight after a number is taken as a factor too.
        for (std::string_view times : {"*", "x", "X", "\u00d7", "\u00b7", "\u22c5"})
            if (t.substr(at).starts_with(times)) {
                at += times.size();
                break;
            }
        skip_blanks();
        if (!t.substr(at).starts_with("10")) return std::nullopt;
        at += 2;
        base = true;
    }
    std::string digits;
    bool negative = false;
    // Superscript digits need no "^" before them. Plain digits do, or "x1000" would pass for a
    // power of ten.
    if (at < t.size() && superscript_digit(text::decode_at(t, at).code_point)) {
        while (at < t.size())
            if (std::optional<char> d = superscript_digit(text::decode_at(t, at).code_point)) {
                digits += *d;
                at += text::decode_at(t, at).length;
            } else {
                break;
            }
    } else {
        skip_blanks();
        if (t.substr(at).starts_with("**")) at += 2;
        else if (t.substr(at).starts_with("^")) at += 1;
        else return std::nullopt;
        skip_blanks();
        if (at < t.size() && (t[at] == '-' || t[at] == '+')) negative = t[at++] == '-';
        while (at < t.size() && text::is_digit(static_cast<unsigned char>(t[at]))) digits += t[at++];
    }
    // "x10^3.5" or "10^3x" is no power of ten that the advice may write out.
    if (at < t.size() && !text::is_white_space(text::decode_at(t, at).code_point)) return std::nullopt;
    const std::optional<uint64_t> exponent = read_unsigned_decimal(digits);
    // The bound keeps the cast to long and the later sums of exponents far from overflow.
    if (!exponent || *exponent > 400) return std::nullopt;
    return TenPower{negative ? -long(*exponent) : long(*exponent), at};
}

std::optional<std::string> whole_number_text(std::string_view number, std::string_view unread) {
    // Kept with its sign and exponent for whole_product_text, since `number` is cut down below.
    const std::string_view typed = number;
    std::string_view sign;
    if (number.starts_with('-') || number.starts_with('+')) {
        sign = number.substr(0, 1);
        number.remove_prefix(1);
    }
    long exponent = 0;
    if (const size_t e = number.find_first_of("eE"); e != std::string_view::npos) {
        std::string_view written = number.substr(e + 1);
        const bool negative = written.starts_with('-');
        if (written.starts_with('-') || written.starts_with('+')) written.remove_prefix(1);
        const std::optional<uint64_t> power = read_unsigned_decimal(written);
        if (!power || *power > 400) return std::nullopt;
        exponent = negative ? -long(*power) : long(*power);
        number = number.substr(0, e);
    }
    const size_t point = number.find('.');
    // Without a point, `point` is npos and point + 1 would wrap to 0, making the whole number its
    // own fraction.
    const std::string_view whole = number.substr(0, point), fraction = point == std::string_view::npos
                                                                            ? std::string_view()
                                                                            : number.substr(point + 1);
    auto digits = [](std::string_view t) { return std::all_of(t.begin(), t.end(), [](char c) { return text::is_digit(c); }); };
    // The digit test passes on an empty part, so "5." and ".5" are accepted, and a number with no
    // digits at all must be refused separately.
    if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) return std::nullopt;
    const std::string_view rest = text::trim(unread);
    if (rest.starts_with('_') && fraction.empty() && exponent == 0) {
        std::string grouped(whole);
        // Each pass takes one "_" and exactly three digits, so "1" with "_787_000" gives
        // "1787000", and a group of another length gives nothing.
        for (std::string_view t = rest; !t.empty(); t.remove_prefix(4)) {
            if (t.size() < 4 || t[0] != '_' || !digits(t.substr(1, 3))) return std::nullopt;
            grouped += t.substr(1, 3);
        }
        return fmt::format("{}{}", sign, grouped);
    }
    // "10^4", "10⁴": a power of ten itself; "2.5x10^3", "5 *10^3": the number times one.
    if (number == "10" && exponent == 0)
        if (std::optional<TenPower> ten = ten_power(rest, true)) return shifted_decimal(sign, "1", "", ten->exponent);
    // An exponent already typed is added to the one that follows: "2e3" with "x10^2" gives "200000
    // or 2e5".
    if (std::optional<TenPower> ten = ten_power(rest, false))
        return shifted_decimal(sign, whole, fraction, exponent + ten->exponent);
    // "2 thousand", "10 in thousands", "5 taxa in millions": the magnitude multiplies the number.
    if (const MagnitudeWord* magnitude = magnitude_written(rest)) {
        // A factor of 0 marks a magnitude that is a pure power of ten, for which moving the point
        // is enough.
        if (magnitude->factor == 0) return shifted_decimal(sign, whole, fraction, exponent + magnitude->power);
        // "3 dozen": a factor that is no power of ten, for which a number written in figures is exact
        // enough: only a whole number or one with a few places gives one.
        return whole_product_text(typed, magnitude->factor);
    }
    return std::nullopt;
}

std::string unread_advice(const ProcedureInput& input, std::string_view unread, bool after_number,
                          std::string_view number) {
    const char32_t first = text::decode_at(unread, 0).code_point;
    const bool superscript = first == U'\u00b9' || first == U'\u00b2' || first == U'\u00b3' ||
                             (first >= U'\u2070' && first <= U'\u2079');
    const bool digit_group = first == U'_' || text::is_digit(first);
    const bool magnitude = magnitude_written(unread) != nullptr || ten_power(text::trim(unread), false);
    // Both answers here must begin with "write the number whole": unread_around_list tests for
    // that prefix to tell a magnitude after a list. It passes no number, so whole_number_text
    // gives nothing and the general wording is returned.
    if (superscript || digit_group || magnitude || first == U'^' || first == U'*') {
        if (std::optional<std::string> whole = whole_number_text(number, unread))
            return fmt::format("write the number whole, as {}", *whole);
        return "write the number whole, in figures";
    }
    bool one_value = false;
    // A digit points to a second value only when the text follows a number. The signs for
    // plus-minus, about and a range count in either case.
    for (char32_t c : text::code_points(unread))
        one_value = one_value || (after_number && text::is_digit(c)) || c == U'\u00b1' || c == U'~' || c == U'\u2248' ||
                    c == U'\u2013';
    if (one_value) return fmt::format("one value is needed for {}", input.symbol);
    if (const std::optional<std::string> own = input_unit_of(input))
        return fmt::format("write the value in {}, the unit of {}", *own, input.symbol);
    return fmt::format("write only the value of {} ({})", input.symbol, input.meaning);
}

ValueRefusal text_after_number(const ProcedureInput& input, std::string_view shown, std::string_view unread,
                               std::string_view number) {
    // `shown` is only quoted, while `unread` decides the advice, so a caller may quote the text in
    // another form than the one judged.
    return refusal(RefusalKind::TextAfterValue, fmt::format(msg::unread_after, quote_for_message(shown), number,
                                                            unread_advice(input, unread, true, number)));
}

}  // namespace tal
