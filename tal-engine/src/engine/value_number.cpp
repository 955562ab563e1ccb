#include "engine/value_number.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/value_advice.hpp"
#include "engine/value_literals.hpp"
#include "engine/value_reading.hpp"
#include "engine/value_units.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal {

namespace {

namespace msg {
constexpr std::string_view not_own_unit = "'{}' is not {}: write the value in {}, the unit of {}";
constexpr std::string_view unit_for_pure = "'{}' is a unit, but {} is a pure number: write it without a unit";
constexpr std::string_view no_unit_of =
    "'{}' is not a unit of {}, which takes a plain number: write only the value of {} ({})";
constexpr std::string_view not_kind_unit = "'{}' is not a unit of {}: write the value of {} in a unit of its kind";
// What was not read is quoted as every message quotes a text, so that a number written in quotes
// of its own is shown in other quotes, not as "''2''".
constexpr std::string_view not_a_number = "{} is not a number; {}";
constexpr std::string_view blank_inside = "'{}' has a blank inside one number: write {}, or give one value";
constexpr std::string_view fraction = "'{}' is a fraction: write it as one number, {}";
constexpr std::string_view fraction_by_zero = "'{}' is a fraction with nothing to divide by: write one number";
constexpr std::string_view not_a_fraction =
    "'{}' is a percentage, but {} ({}) is no fraction: write its value without '%'";
constexpr std::string_view percent_of_whole =
    "'{}' is a percentage, but {} is a whole number: write its value without '%'";
constexpr std::string_view not_finite = "'{}' is not a finite number";
constexpr std::string_view below_smallest =
    "'{}' is not zero, but nearer zero than the smallest number this program holds (about 1e-308): write it in "
    "another unit, or write 0";
}  // namespace msg

std::string without_blanks(std::string_view t) {
    std::string out;
    for (char32_t c : text::code_points(t))
        if (!text::is_white_space(c)) text::append_utf8(out, c);
    return out;
}

// A unit written in brackets after a number: "(mM)", "[mM]".
std::optional<std::string_view> bracketed_unit(std::string_view rest) {
    if (rest.size() < 3) return std::nullopt;
    const bool round = rest.front() == '(' && rest.back() == ')';
    const bool square = rest.front() == '[' && rest.back() == ']';
    if (!round && !square) return std::nullopt;
    const std::string_view inner = text::trim(rest.substr(1, rest.size() - 2));
    if (inner.empty() || inner.find_first_of("()[]") != std::string_view::npos) return std::nullopt;
    return inner;
}
template <class = void>
std::optional<std::string_view> bracketed_unit(std::string&&) = delete;

// "5 percent" and "5 per cent" are "5 %", in any case; "percentage" names what an input means, and
// is no unit.
bool is_percent_in_words(std::string_view rest) {
    const std::string words = text::to_ascii_lower(blanks_as_one(rest));
    return words == "percent" || words == "per cent";
}

// A number as written for a number input, with the unit written with it (after it, or beside the
// symbol): the input's own unit leaves the number as it is, "%" divides it by 100 for an input that
// is a fraction (its meaning says fraction, proportion, frequency, probability or percentage, or
// names the range 0 to 1), and a unit of a dimensioned input's kind is kept with the number for the
// solve to convert. Any other unit, and "%" for another input, is refused, saying what the input is.
ValueRead read_number_value(const Model& model, const ProcedureInput& input, std::string_view number,
                            std::optional<std::string_view> unit);

// read_number_value for a number written as `written` ("250%", "250 percent"): a refusal quotes
// the user's own text, never the number and unit put together again.
ValueRead number_value_as_written(const Model& model, const ProcedureInput& input, std::string_view number,
                                  std::optional<std::string_view> unit, std::string_view written);

// "2 10^3", "2 10³": a power of ten written apart from its number is no blank inside one number;
// the advice writes the number whole, with the whole power, never "write 210".
std::optional<ValueRefusal> power_of_ten_apart(const ProcedureInput& input, std::string_view written) {
    const std::string signed_text = with_ascii_sign(written);
    const size_t length = leading_number_length(signed_text);
    if (length == 0) return std::nullopt;
    const std::string_view after = std::string_view(signed_text).substr(length);
    const std::optional<TenPower> ten = ten_power(after, false);
    if (after.empty() || !text::is_white_space(text::decode_at(after, 0).code_point) || !ten ||
        !text::trim(after.substr(ten->length)).empty())
        return std::nullopt;
    const std::string_view number = std::string_view(signed_text).substr(0, length);
    return text_after_number(input, blanks_as_one(text::trim(after)), after, number);
}

// "7/20": a number divided by another is refused naming the one number it stands for.
std::optional<ValueRefusal> fraction_refusal(std::string_view written, std::string_view number,
                                             std::string_view rest) {
    if (!rest.starts_with('/')) return std::nullopt;
    const std::string_view denominator = text::trim(rest.substr(1));
    const std::optional<double> top = parse_decimal_literal(number);
    const std::optional<double> bottom =
        leading_number_length(denominator) == denominator.size() ? parse_decimal_literal(denominator) : std::nullopt;
    if (top && bottom && *bottom != 0.0)
        return refusal(RefusalKind::Fraction, fmt::format(msg::fraction, clip_for_message(blanks_as_one(written)),
                                                          format_significant(12, *top / *bottom)));
    if (top && bottom)
        return refusal(RefusalKind::Fraction,
                       fmt::format(msg::fraction_by_zero, clip_for_message(blanks_as_one(written))));
    return std::nullopt;
}

}  // namespace

ValueRead number_text_value(const Model& model, const ProcedureInput& input, std::string_view text) {
    const std::string_view written = text::trim(text);
    if (std::optional<std::string> number = number_with_comma(written))
        return refusal(RefusalKind::CommaInNumber, comma_in_number_text(*number, input.type == "integer"));
    if (std::optional<ValueRefusal> apart = power_of_ten_apart(input, written)) return std::move(*apart);
    if (std::optional<std::string> blank = blank_in_number_text(written))
        return refusal(RefusalKind::BlankInsideNumber, std::move(*blank));
    // A quantity of a kind with a unit is read, converted or refused where it is solved.
    if (kind_dimension(model, input)) return InputValue::text(std::string(written));
    const std::string t = with_ascii_sign(written);
    const size_t length = leading_number_length(t);
    if (length == 0) {
        // "inf" and "nan" name no number a measurement gives.
        if (written.empty()) return InputValue::text(std::string(written));
        return refusal(RefusalKind::NotANumber,
                       fmt::format(msg::not_a_number, quote_for_message(blanks_as_one(written)),
                                   unread_advice(input, written, false)));
    }
    const std::string_view number = std::string_view(t).substr(0, length);
    if (std::optional<size_t> end = blank_exponent_end(t, length))
        return blank_exponent_refusal(std::string_view(t).substr(0, *end));
    const std::string_view rest = text::trim(std::string_view(t).substr(length));
    if (rest.empty()) return read_number_value(model, input, number, std::nullopt);
    if (std::optional<ValueRefusal> fraction = fraction_refusal(written, number, rest)) return std::move(*fraction);
    std::string_view unit = rest;
    if (std::optional<std::string_view> inner = bracketed_unit(rest)) unit = *inner;
    if (text::is_white_space(text::decode_at(t, length).code_point) && is_percent_in_words(rest)) unit = "%";
    // "%", the input's own unit, or a unit the model reads: read as every door reads a number with
    // its unit. Any other text after the number is not read.
    if (unit == "%" || is_own_unit(input, unit) || parse_unit(unit).has_value())
        return number_value_as_written(model, input, number, unit, written);
    return text_after_number(input, blanks_as_one(rest), rest, number);
}

std::optional<size_t> blank_exponent_end(std::string_view t, size_t at) {
    auto blanks = [&](size_t k) { return t.size() - text::trim_start(t.substr(k)).size(); };
    size_t k = blanks(at);
    bool blank = k != at;
    if (k >= t.size() || (t[k] != 'e' && t[k] != 'E')) return std::nullopt;
    size_t next = blanks(k + 1);
    blank = blank || next != k + 1;
    k = next;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) {
        next = blanks(k + 1);
        blank = blank || next != k + 1;
        k = next;
    }
    const size_t digits = k;
    while (k < t.size() && text::is_digit(t[k])) ++k;
    if (!blank || k == digits) return std::nullopt;
    return k;
}

ValueRefusal blank_exponent_refusal(std::string_view whole) {
    return refusal(RefusalKind::BlankInsideNumber,
                   fmt::format(msg::blank_inside, blanks_as_one(whole), without_blanks(whole)));
}

std::optional<ValueRefusal> number_out_of_range(std::string_view literal) {
    const std::optional<double> x = parse_float_text(literal);
    if (!x) return std::nullopt;
    if (!std::isfinite(*x))
        return refusal(RefusalKind::OutOfRange, fmt::format(msg::not_finite, clip_for_message(literal)));
    if (*x != 0.0) return std::nullopt;
    const std::string_view digits = literal.substr(0, literal.find_first_of("eE"));
    if (digits.find_first_of("123456789") == std::string_view::npos) return std::nullopt;
    return refusal(RefusalKind::OutOfRange, fmt::format(msg::below_smallest, clip_for_message(literal)));
}

namespace {

ValueRead read_number_value(const Model& model, const ProcedureInput& input, std::string_view number,
                            std::optional<std::string_view> unit) {
    return number_value_as_written(model, input, number, unit, {});
}


ValueRead number_value_as_written(const Model& model, const ProcedureInput& input, std::string_view number,
                                  std::optional<std::string_view> unit, std::string_view as_typed) {
    const std::optional<double> x = parse_float_text(number);
    if (std::optional<ValueRefusal> range = number_out_of_range(number)) return std::move(*range);
    // A whole number is the integer input's to read from its text, which says whether it is exact.
    const bool whole = input.type == "integer";
    const InputValue plain = x && !whole ? InputValue::number(*x) : InputValue::text(std::string(number));
    if (!unit || unit->empty()) return plain;
    const Dimension* dim = kind_dimension(model, input);
    const std::optional<std::string> own = input_unit_of(input);
    if (*unit == "%" && !dim) {
        // A share of what? An input in mM or cM is not a fraction of anything.
        if (own)
            return refusal(RefusalKind::UnitNotOfInput,
                           fmt::format(msg::not_own_unit, *unit, *own, *own, input.symbol));
        const std::string written = as_typed.empty() ? fmt::format("{} %", number) : clip_for_message(as_typed);
        if (!takes_percent(input))
            return refusal(RefusalKind::PercentOnNoFraction,
                           fmt::format(msg::not_a_fraction, written, input.symbol, input.meaning));
        if (whole)
            return refusal(RefusalKind::PercentOnNoFraction, fmt::format(msg::percent_of_whole, written, input.symbol));
        if (!x) return InputValue::text(written);
        return InputValue::number(*x / 100.0);
    }
    if (is_own_unit(input, *unit)) return plain;
    const Result<ParsedUnit> parsed = parse_unit(*unit);
    // Another name of the input's own unit ("mmol/L" for mM, "µmol/L" for µM): the same number.
    if (own && same_quantity_unit(*unit, *own)) return plain;
    if (parsed.has_value() && dim && parsed.value().dimension == *dim)
        return InputValue::text(fmt::format("{} {}", number, *unit));
    if (own)
        return refusal(RefusalKind::UnitNotOfInput, fmt::format(msg::not_own_unit, *unit, *own, *own, input.symbol));
    if (parsed.has_value() && !dim)
        return refusal(RefusalKind::UnitNotOfInput, fmt::format(msg::unit_for_pure, *unit, input.symbol));
    if (!dim)
        return refusal(RefusalKind::UnitNotOfInput,
                       fmt::format(msg::no_unit_of, *unit, input.symbol, input.symbol, input.meaning));
    return refusal(RefusalKind::UnitNotOfInput, fmt::format(msg::not_kind_unit, *unit, input.symbol, input.symbol));
}

}  // namespace

}  // namespace tal
