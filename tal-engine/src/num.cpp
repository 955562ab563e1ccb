#include "tal/num.hpp"

#include "tal/pystr.hpp"
#include "tal/lines.hpp"
#include "tal/text.hpp"
#include "tal/result.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

namespace tal {

namespace {

using tal::text::is_digit;

// A double in decimal exponent form: the digits without leading zeros and the exponent of the first digit.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Splits to_chars' scientific output "d.ddde+XX" into digits and exponent.
Decimal split_scientific(std::string_view text) {
    Decimal d;
    size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    d.digits.reserve(mantissa.size());
    for (char c : mantissa)
        if (c != '.') d.digits.push_back(c);
    std::string_view exp_text = text.substr(e + 1);
    int sign = 1;
    if (!exp_text.empty() && (exp_text[0] == '+' || exp_text[0] == '-')) {
        sign = exp_text[0] == '-' ? -1 : 1;
        exp_text.remove_prefix(1);
    }
    int value = 0;
    for (char c : exp_text) value = value * 10 + (c - '0');
    d.exponent = sign * value;
    return d;
}

void append_exponent(std::string& out, int exponent) {
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    if (magnitude < 10) out.push_back('0');
    out += std::to_string(magnitude);
}

std::string_view strip_trailing_zeros(std::string_view digits) {
    while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
    return digits;
}
template <class = void>
std::string_view strip_trailing_zeros(std::string&&) = delete;

// The non-finite texts shared by both formatters; nothing for a finite x.
const char* non_finite_text(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    return nullptr;
}

// True when text is a plain decimal literal without sign: digits with an optional point (a digit on
// at least one side of it) and an optional exponent with an optional sign and at least one digit.
bool is_unsigned_decimal_literal(std::string_view text) {
    size_t i = 0, n = text.size();
    size_t mantissa_digits = 0;
    while (i < n && is_digit(text[i])) ++i, ++mantissa_digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) ++i, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent_digits = 0;
        while (i < n && is_digit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == n;
}

// Whether a well-formed literal whose value from_chars reports as out of range lies above the double
// range (else it lies below it). Out of range values are far from 1, so the decimal exponent of the
// first significant digit decides; the exponent text saturates, so a thousand-digit exponent is safe.
bool literal_overflows(std::string_view text) {
    size_t i = 0, n = text.size();
    long long leading_position = 0;  // decimal exponent of the first non-zero digit, before the exponent part
    bool found = false;
    long long integer_digits = 0;
    while (i < n && is_digit(text[i])) {
        if (!found && text[i] != '0') {
            found = true;
            integer_digits = 0;
        }
        if (found) ++integer_digits;
        ++i;
    }
    if (found) leading_position = integer_digits - 1;
    if (i < n && text[i] == '.') {
        ++i;
        long long position = -1;
        while (i < n && is_digit(text[i])) {
            if (!found && text[i] != '0') {
                found = true;
                leading_position = position;
            }
            --position;
            ++i;
        }
    }
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        constexpr long long cap = 1'000'000'000'000LL;
        while (i < n && is_digit(text[i])) {
            if (exponent < cap) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    return leading_position + exponent >= 0;
}

}  // namespace

std::string format_significant(unsigned n, double x) {
    if (const char* text = non_finite_text(x)) return text;
    std::string out = std::signbit(x) ? "-" : "";
    if (x == 0.0) return out + "0";
    // NOTE: counts above the documented 65536 are clamped; no double has more than 767 significant
    // digits, so the stripped text is the same and only the buffer stays bounded.
    unsigned p = n == 0 ? 1 : (n > 65536 ? 65536 : n);
    // One digit, a point, p - 1 digits, and an exponent of at most "e+308".
    std::string buffer(static_cast<size_t>(p) + 16, '\0');
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(x),
                                std::chars_format::scientific, static_cast<int>(p - 1));
    if (result.ec != std::errc()) return out + "nan";  // unreachable: the buffer always fits
    Decimal d = split_scientific(std::string_view(buffer.data(), static_cast<size_t>(result.ptr - buffer.data())));
    int e = d.exponent;
    std::string_view digits = d.digits;
    if (e < -4 || e >= static_cast<long long>(p)) {
        out.push_back(digits[0]);
        std::string_view rest = strip_trailing_zeros(digits.substr(1));
        if (!rest.empty()) {
            out.push_back('.');
            out += rest;
        }
        append_exponent(out, e);
    } else if (e < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-e - 1), '0');
        out += strip_trailing_zeros(digits);
    } else {
        size_t integer_digits = static_cast<size_t>(e) + 1;
        out += digits.substr(0, integer_digits);
        std::string_view fraction = strip_trailing_zeros(digits.substr(integer_digits));
        if (!fraction.empty()) {
            out.push_back('.');
            out += fraction;
        }
    }
    return out;
}

namespace {

template <typename Float>
std::string plain_decimal_of(Float x, NanWord nan) {
    if (std::isnan(x)) return nan == NanWord::Lower ? "nan" : "NaN";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    // The widest double takes 309 digits, and the smallest subnormal 326 characters in fixed notation.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    TAL_VERIFY(ec == std::errc());
    return std::string(buffer, end);
}

}  // namespace

std::string plain_decimal(double x, NanWord nan) { return plain_decimal_of(x, nan); }
std::string plain_decimal(float x, NanWord nan) { return plain_decimal_of(x, nan); }

std::string format_float_repr(double x) {
    if (const char* text = non_finite_text(x)) return text;
    if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
    std::array<char, 64> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(x),
                                std::chars_format::scientific);
    Decimal d = split_scientific(std::string_view(buffer.data(), static_cast<size_t>(result.ptr - buffer.data())));
    std::string out = x < 0 ? "-" : "";
    int e = d.exponent;
    const std::string& digits = d.digits;
    if (e < -4 || e >= 16) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        append_exponent(out, e);
    } else if (e < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-e - 1), '0');
        out += digits;
    } else if (digits.size() > static_cast<size_t>(e) + 1) {
        out.append(digits, 0, static_cast<size_t>(e) + 1);
        out.push_back('.');
        out.append(digits, static_cast<size_t>(e) + 1);
    } else {
        out += digits;
        out.append(static_cast<size_t>(e) + 1 - digits.size(), '0');
        out += ".0";
    }
    return out;
}

std::optional<double> parse_decimal_literal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // NOTE: from_chars alone would accept "nan(1)", "inf" and hexadecimal digits, and stop early in "1e",
    // so the grammar is checked first and from_chars only converts.
    if (!is_unsigned_decimal_literal(text)) return std::nullopt;
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = literal_overflows(text) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> parse_float_text(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    auto word_is = [&](std::string_view word) { return text::ascii_equal_ignoring_case(body, word); };
    if (word_is("inf") || word_is("infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (word_is("nan")) return std::numeric_limits<double>::quiet_NaN();
    return parse_decimal_literal(text);
}

std::optional<double> parse_python_float(std::string_view text) {
    std::string_view trimmed = text::trim(text);
    if (trimmed.empty()) return std::nullopt;
    std::string_view body = trimmed;
    bool negative = false;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    std::string lowered = text::to_ascii_lower(body);
    if (lowered == "inf" || lowered == "infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // Python drops the sign of a NaN read from text.
    if (lowered == "nan") return std::numeric_limits<double>::quiet_NaN();

    std::string digits;
    digits.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '_') {
            if (i == 0 || i + 1 == body.size() || !is_digit(body[i - 1]) || !is_digit(body[i + 1])) return std::nullopt;
            continue;
        }
        digits.push_back(c);
    }
    if (digits.empty()) return std::nullopt;
    bool has_digit = false;
    for (char c : digits) {
        if (is_digit(c)) {
            has_digit = true;
        } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
            return std::nullopt;
        }
    }
    char first = digits[0];
    if (!has_digit || first == 'e' || first == 'E' || first == '+' || first == '-') return std::nullopt;
    std::optional<double> value = parse_decimal_literal(digits);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

int64_t saturating_i64(double x) {
    if (std::isnan(x)) return 0;
    // 2^63 is exact as a double; every double below it truncates into range.
    if (x >= 9223372036854775808.0) return INT64_MAX;
    if (x <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(x);
}

uint64_t saturating_u64(double x) {
    if (std::isnan(x) || x <= 0.0) return 0;
    if (x >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(x);
}

std::optional<uint64_t> read_unsigned_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, uint64_t(c - '0'), &value))
            return std::nullopt;
    }
    return value;
}

size_t leading_number_length(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        size_t exponent_start = k;
        while (k < text.size() && is_digit(text[k])) ++k;
        if (k > exponent_start) i = k;
    }
    return i;
}

bool is_comma_between_digits(std::string_view before, std::string_view after) {
    return !before.empty() && !after.empty() && is_digit(before.back()) && is_digit(after.front());
}

namespace {

bool ends_number(char32_t c) { return text::is_digit(c) || c == U'.'; }
bool starts_number(char32_t c) { return text::is_digit(c) || c == U'.' || c == U'+' || c == U'-' || c == U'\u2212'; }
bool separates_numbers(char32_t c) { return c == U',' || c == U';' || text::is_white_space(c); }

std::u32string characters(std::string_view text) {
    std::u32string chars;
    for (char32_t c : text::code_points(text)) chars.push_back(c);
    return chars;
}

// "1,200": a comma right between two digits.
bool is_tight_comma(std::u32string_view chars, size_t i) {
    if (chars[i] != U',' || i == 0 || i + 1 >= chars.size()) return false;
    const auto ascii = [](char32_t c) { return c < 0x80 ? static_cast<char>(c) : '\0'; };
    const char before = ascii(chars[i - 1]), after = ascii(chars[i + 1]);
    return is_comma_between_digits(std::string_view(&before, 1), std::string_view(&after, 1));
}

// The number a tight comma at `comma` stands in, as written: "3,400", "1,200,300", "7,4".
std::string number_around(std::u32string_view chars, size_t comma) {
    size_t begin = comma;
    while (begin > 0 && ends_number(chars[begin - 1])) --begin;
    // Its sign is written with it: "-0,5".
    const bool signed_number = begin > 0 && (chars[begin - 1] == U'-' || chars[begin - 1] == U'+' ||
                                             chars[begin - 1] == U'\u2212');
    if (signed_number && (begin == 1 || !text::is_alphanumeric(chars[begin - 2]))) --begin;
    size_t end = comma + 1;
    while (end < chars.size() && (ends_number(chars[end]) || is_tight_comma(chars, end))) ++end;
    std::string number;
    for (size_t i = begin; i < end; ++i) text::append_utf8(number, chars[i]);
    return number;
}

std::string quoted(std::string_view text) { return quote_for_message(text); }

}  // namespace

std::optional<std::string> unpaired_bracket_text(std::string_view text) {
    const std::optional<text::UnpairedBracket> unpaired = text::first_unpaired_bracket(text);
    if (!unpaired) return std::nullopt;
    const std::string bracket = text::encode_utf8(unpaired->bracket);
    if (text::is_opening_bracket(unpaired->bracket))
        return "the '" + bracket + "' of " + quote_for_message(text.substr(unpaired->byte_offset)) + " is not closed";
    // What a stray bracket closes is written before it: the quote ends with it.
    const std::string_view before = text.substr(0, unpaired->byte_offset + bracket.size());
    const size_t shown = text::char_count(before);
    const std::string_view tail =
        shown > message_quote_limit ? text::char_slice(before, shown - message_quote_limit, shown) : before;
    const std::string quoted =
        pystr::quote_text(tail.size() < before.size() ? "\u2026" + std::string(tail) : std::string(tail));
    return "the '" + bracket + "' at the end of " + quoted + " closes no open bracket";
}

std::string clip_for_message(std::string_view text) {
    auto cut = text::byte_offset_of_char(text, message_quote_limit);
    if (!cut || *cut == text.size()) return std::string(text);
    return std::string(text.substr(0, *cut)) + "\u2026";
}

std::string quote_for_message(std::string_view text) { return pystr::quote_text(clip_for_message(text)); }

std::optional<std::string> number_with_comma(std::string_view text) {
    const std::u32string chars = characters(text);
    for (size_t i = 0; i < chars.size(); ++i)
        if (is_tight_comma(chars, i)) return number_around(chars, i);
    return std::nullopt;
}

namespace {

// "10,000", "1,200,300", "-12,345": digits in groups of three after the first comma, a first group
// of one to three digits that is no lone 0 (a sign before it).
bool groups_thousands(std::string_view number) {
    if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
    size_t start = 0;
    for (size_t group = 0;; ++group) {
        const size_t comma = std::min(number.find(',', start), number.size());
        const std::string_view digits = number.substr(start, comma - start);
        const bool all_digits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
            return text::is_digit(static_cast<unsigned char>(c));
        });
        if (!all_digits) return false;
        if (group == 0 && (digits.size() > 3 || digits == "0" || (digits.size() > 1 && digits[0] == '0')))
            return false;
        if (group > 0 && digits.size() != 3) return false;
        if (comma == number.size()) return group > 0;
        start = comma + 1;
    }
}

}  // namespace

std::string comma_in_number_text(std::string_view number, bool whole) {
    std::string grouped;
    std::string decimal;
    size_t commas = 0;
    for (char c : number) {
        if (c == ',') {
            ++commas;
            decimal += '.';
        } else {
            grouped += c;
            decimal += c;
        }
    }
    // "0,500" read as grouped thousands is 500, not "0500".
    const size_t sign = !grouped.empty() && (grouped[0] == '-' || grouped[0] == '+') ? 1 : 0;
    while (grouped.size() > sign + 1 && grouped[sign] == '0' && text::is_digit(static_cast<char32_t>(grouped[sign + 1])))
        grouped.erase(sign, 1);
    const size_t point = number.find('.');
    // A thousands separator stands before exactly three digits, after a first group that is no lone
    // 0: "2,0" and "0,500" have no thousands reading, and offering one ("20") would set a value many
    // times too large.
    const bool thousands = groups_thousands(number.substr(0, std::min(point, number.size())));
    std::vector<std::string> readings;
    if (thousands) readings.push_back(grouped);
    if (commas == 1 && point == std::string_view::npos) readings.push_back(decimal);
    if (point != std::string_view::npos && point < number.rfind(',')) {
        // "10.000,5": the points group thousands and the comma is the decimal comma.
        readings.clear();
        std::string dotted;
        for (char c : number)
            if (c != '.') dotted += c == ',' ? '.' : c;
        readings.push_back(std::move(dotted));
    }
    // An input of whole numbers is offered only a whole one: "1,5" is never "write 1.5" for it.
    if (whole)
        std::erase_if(readings, [](const std::string& reading) { return !writes_whole_number(reading); });
    if (readings.empty() && whole)
        return quoted(number) + " has a comma between digits, and no reading of it is a whole number: write the "
                                "whole number meant, without commas";
    if (readings.empty())
        return quoted(number) + " has a comma between digits: write the number without commas, with a point before "
                                "its decimals";
    std::string advice = readings.front();
    for (size_t i = 1; i < readings.size(); ++i) advice += " or " + readings[i];
    return quoted(number) +
           " has a comma between digits, which may be a thousands separator or a decimal comma: write " + advice;
}

std::optional<std::string> blank_in_number_text(std::string_view text) {
    const std::string_view t = text::trim(text);
    size_t i = 0;
    if (t.starts_with("\u2212")) i = std::string_view("\u2212").size();
    else if (!t.empty() && (t[0] == '+' || t[0] == '-')) i = 1;
    bool point = false;
    // One group of digits with at most one point in the whole number; nothing when none starts at i.
    auto group = [&](size_t at) -> std::optional<size_t> {
        size_t k = at, digits = 0;
        bool seen_point = point;
        while (k < t.size() && (is_digit(t[k]) || (t[k] == '.' && !seen_point))) {
            if (t[k] == '.') seen_point = true;
            else ++digits;
            ++k;
        }
        if (digits == 0) return std::nullopt;
        point = seen_point;
        return k;
    };
    std::optional<size_t> end = group(i);
    if (!end) return std::nullopt;
    bool blank = false;
    while (true) {
        size_t k = *end;
        while (k < t.size()) {
            const text::Decoded d = text::decode_at(t, k);
            if (!text::is_white_space(d.code_point)) break;
            k += d.length;
        }
        if (k == *end) break;
        const bool was_point = point;
        const std::optional<size_t> next = group(k);
        // "0.5 0.7": the digits after the blank run on to a second point, so they are another number.
        if (!next || (*next < t.size() && t[*next] == '.')) break;
        // "0.5 0.7" holds two points: two numbers, not one written with a blank.
        if (was_point && std::string_view(t).substr(k, *next - k).find('.') != std::string_view::npos) break;
        blank = true;
        end = next;
    }
    if (!blank) return std::nullopt;
    std::string shown;
    std::string whole;
    bool in_blank = false;
    for (char32_t c : text::code_points(t.substr(0, *end))) {
        if (text::is_white_space(c)) {
            if (!in_blank) shown += ' ';
            in_blank = true;
            continue;
        }
        in_blank = false;
        text::append_utf8(shown, c);
        text::append_utf8(whole, c);
    }
    return quoted(shown) + " has a blank inside one number: write " + whole + ", or give one value";
}

std::optional<std::string> empty_list_item_text(std::string_view text, ItemSeparators separators) {
    const std::string_view t = text::trim(text);
    const auto separates = [&](char c) { return c == ',' || (c == ';' && separators == ItemSeparators::CommasAndSemicolons); };
    // What stood last at each bracket level, blanks aside: the level's opening, a separator, or an item.
    enum class Last : uint8_t { Opening, Separator, Item };
    std::vector<Last> levels{Last::Opening};
    bool empty = false;
    for (size_t i = 0; i < t.size() && !empty;) {
        const text::Decoded d = text::decode_at(t, i);
        i += d.length;
        const char32_t c = d.code_point;
        if (text::is_white_space(c)) continue;
        if (text::is_opening_bracket(c)) {
            levels.back() = Last::Item;
            levels.push_back(Last::Opening);
        } else if (text::is_closing_bracket(c)) {
            empty = levels.back() == Last::Separator;
            if (levels.size() > 1) levels.pop_back();
            levels.back() = Last::Item;
        } else if (c < 0x80 && separates(static_cast<char>(c))) {
            empty = levels.back() != Last::Item;
            levels.back() = Last::Separator;
        } else {
            levels.back() = Last::Item;
        }
    }
    if (!empty && levels.back() != Last::Separator) return std::nullopt;
    return quoted(t) +
           " has an empty item: a missing value cannot be left out, as every later value would move; write the "
           "number that stands there, or remove the extra separator";
}

std::optional<std::string> list_comma_text(std::string_view text, LineBreaks line_breaks) {
    const std::u32string chars = characters(text);
    std::optional<size_t> tight;
    bool spaced_comma = false;
    bool other_separator = false;
    bool any_comma = false;
    std::optional<std::pair<size_t, size_t>> blank_only;  // numbers parted by blanks alone, no comma, ';' or line break
    for (size_t i = 0; i < chars.size();) {
        if (!separates_numbers(chars[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        bool comma = false;
        for (; end < chars.size() && separates_numbers(chars[end]); ++end) comma = comma || chars[end] == U',';
        // Only what stands between two numbers separates them: "], [" separates rows.
        const bool between = i > 0 && ends_number(chars[i - 1]) && end < chars.size() && starts_number(chars[end]);
        if (between) any_comma = any_comma || comma;
        // A row of a matrix may end at a line break; any other blank parts nothing.
        const auto blank = [&](char32_t c) {
            const bool line_break = text::is_line_break(c);
            return text::is_white_space(c) && !(line_break && line_breaks == LineBreaks::EndRows);
        };
        if (between && !blank_only &&
            std::all_of(chars.begin() + static_cast<std::ptrdiff_t>(i), chars.begin() + static_cast<std::ptrdiff_t>(end),
                        blank))
            blank_only = std::pair{i, end};
        if (between && end == i + 1 && chars[i] == U',') {
            // A lone comma is a separator of the same kind as the one between digits ("1,-2").
            if (!tight && is_tight_comma(chars, i)) tight = i;
        } else if (between) {
            (comma ? spaced_comma : other_separator) = true;
        }
        i = end;
    }
    if (any_comma && blank_only && !tight) {
        // "[5, 7 10, 20]": "7 10" may be one number with a blank for a thousands separator, or two
        // numbers with a comma left out.
        size_t begin = blank_only->first;
        while (begin > 0 && ends_number(chars[begin - 1])) --begin;
        size_t end = blank_only->second;
        while (end < chars.size() && (end == blank_only->second || ends_number(chars[end]))) ++end;
        // A no-break space is quoted as the blank it shows, as a question reads it.
        const auto shown = [](std::u32string_view part) {
            std::string out;
            for (char32_t c : part) text::append_utf8(out, c == U'\u00a0' ? U' ' : c);
            return out;
        };
        const std::u32string_view all(chars);
        size_t first = 0, last = chars.size();
        while (first < last && text::is_white_space(chars[first])) ++first;
        while (last > first && text::is_white_space(chars[last - 1])) --last;
        return quoted(shown(all.substr(first, last - first))) + " separates its numbers by commas and by blanks: " +
               quoted(shown(all.substr(begin, end - begin))) + " may be one number or two; put ', ' between every two numbers";
    }
    if (!tight || (!spaced_comma && !other_separator)) return std::nullopt;
    const std::string number = number_around(chars, *tight);
    if (spaced_comma)
        return quoted(text::trim(text)) + " has commas of two kinds: '" + number +
               "' may be one number, written with a thousands separator or a decimal comma, or two numbers; write "
               "each number without a comma and put ', ' between the numbers";
    return quoted(text::trim(text)) + " has a comma between digits in '" + number +
           "' while its numbers are separated by ';' or blanks: it may be one number, written with a thousands "
           "separator or a decimal comma, or two numbers; write each number without a comma";
}

bool writes_whole_number(std::string_view literal) {
    if (!parse_decimal_literal(literal)) return false;
    if (!literal.empty() && (literal[0] == '+' || literal[0] == '-')) literal.remove_prefix(1);
    std::string digits;
    int64_t before_point = -1;
    size_t i = 0;
    for (; i < literal.size() && literal[i] != 'e' && literal[i] != 'E'; ++i) {
        if (literal[i] == '.') before_point = static_cast<int64_t>(digits.size());
        else digits += literal[i];
    }
    if (before_point < 0) before_point = static_cast<int64_t>(digits.size());
    int64_t exponent = 0;
    if (i < literal.size()) {
        std::string_view e = literal.substr(i + 1);
        const bool negative = !e.empty() && e[0] == '-';
        if (!e.empty() && (e[0] == '+' || e[0] == '-')) e.remove_prefix(1);
        for (char c : e) exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    // Digits from this position on stand after the point once the exponent has moved it.
    const int64_t whole_digits = before_point + exponent;
    for (size_t k = static_cast<size_t>(std::max<int64_t>(whole_digits, 0)); k < digits.size(); ++k)
        if (digits[k] != '0') return false;
    return true;
}

}  // namespace tal
