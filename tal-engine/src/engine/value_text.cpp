#include "tal/engine/value_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tal/engine/coerce.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/json.hpp"
#include "tal/num.hpp"
#include "tal/lines.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal {

namespace {

// The reader's own numbers. Only this file reads a number or a unit out of a value's text: a door
// that could reach these would read a value its own way, so they have no name outside it, and a
// door asks the questions of value_text.hpp instead, none of which gives a number back.

// A number as written for a number input, with the unit written with it (after it, or beside the
// symbol): the input's own unit leaves the number as it is, "%" divides it by 100 for an input that
// is a fraction (its meaning says fraction, proportion, frequency, probability or percentage, or
// names the range 0 to 1), and a unit of a dimensioned input's kind is kept with the number for the
// solve to convert. Any other unit, and "%" for another input, is refused, saying what the input is.
ValueRead read_number_value(const Model& model, const ProcedureInput& input, std::string_view number,
                            std::optional<std::string_view> unit);

// The number a literal written alone stands for, read as the reader reads a number's digits;
// nothing for any other text.
std::optional<double> literal_number(std::string_view literal);

// Most items in one array of a list of numbers, and most array levels.
constexpr size_t max_number_list_items = 2000;
constexpr size_t max_number_list_depth = 3;

// A list of numbers, or of such lists (three levels at most), as JSON numbers written as typed: read
// strictly as JSON first and by a lenient bracket grammar ("[1,2,3,]") second, a "(...)" text as
// "[...]". Nothing for any other text, for a list with commas of two kinds ("[1,200, 850]") or an
// empty item.
std::optional<json::Value> number_list_of(std::string_view text);

// A matrix written in rows, as the pack documents one: rows cut at ";", the numbers of a row
// separated by blanks or commas ("1 -1 0; 0 1 -1"). Nothing unless every piece is a finite number.
std::optional<json::Value> number_rows_of(std::string_view text);

// The unit a text names when written after a number ("min", "mmol/L", "°C"), with its scale and
// offset. Nothing for a text that names no unit.
std::optional<ParsedUnit> unit_named_by(std::string_view text);

// Every number of a list of numbers is a finite double ("[1e400]" holds one that is not).
bool all_numbers_finite(const json::Value& list);

namespace msg {
constexpr std::string_view not_own_unit = "'{}' is not {}: write the value in {}, the unit of {}";
constexpr std::string_view unit_for_pure = "'{}' is a unit, but {} is a pure number: write it without a unit";
constexpr std::string_view no_unit_of =
    "'{}' is not a unit of {}, which takes a plain number: write only the value of {} ({})";
constexpr std::string_view not_kind_unit = "'{}' is not a unit of {}: write the value of {} in a unit of its kind";
constexpr std::string_view too_deep = "{} nests its brackets deeper than {} levels";
// What was not read is quoted as every message quotes a text, so that a number written in quotes
// of its own is shown in other quotes, not as "''2''".
constexpr std::string_view not_a_number = "{} is not a number; {}";
constexpr std::string_view unread_after = "{} after {} is not read; {}";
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
constexpr std::string_view two_separators =
    "'{}' parts its numbers by ',' and by ';', and a ';' may end a row: put ', ' between every two numbers";
constexpr std::string_view empty_pair =
    "{} has an empty pair: a missing pair cannot be left out; write the pair that stands there, or remove the extra "
    "separator";
constexpr std::string_view unread_around_list = "'{}' {} the list is not read; {}";
constexpr std::string_view curly_list = "'{}' is in curly brackets: write a list in square brackets, [{}]";
constexpr std::string_view list_in_list = "'{}' is a list inside the list: write {} as one list of numbers";
constexpr std::string_view empty_cell =
    "'{}' has an empty cell between two tabs: a missing value cannot be left out; write the value that stands "
    "there, or remove the extra tab";
constexpr std::string_view empty_line =
    "'{}' has an empty line inside its column: a missing value cannot be left out; write the value that stands "
    "there, or remove the empty line";
constexpr std::string_view numbered_lines =
    "'{}' numbers its lines ('{}'): write only the values, without their numbers";
constexpr std::string_view invisible = "'{}' has an invisible character ({}) inside it: write the value without it";
constexpr std::string_view unread_before_and_after = "'{}' before the list and '{}' after it are not read; {}";
constexpr std::string_view unread_after_words = "{} after {} is not read: write the value of {} alone";
constexpr std::string_view two_readings =
    "{} {} {} may be read two ways, as {} or as {}: write the value of {} so that it says which";
constexpr std::string_view mark_inside =
    "'{}' inside '{}' is not read: write the value of {} itself, without a mark inside it";
}  // namespace msg

constexpr std::string_view minus_sign = "\u2212";
constexpr std::string_view en_dash = "\u2013";

ValueRefusal refusal(RefusalKind kind, std::string reason) { return ValueRefusal{kind, std::move(reason)}; }

bool is_number_input(const ProcedureInput& input) {
    return input.type.empty() || input.type == "number" || input.type == "integer";
}

// The dimension of the input's kind when it has one; nothing for a pure number.
const Dimension* kind_dimension(const Model& model, const ProcedureInput& input) {
    auto kind = model.kinds.find(input.kind);
    if (kind == model.kinds.end() || kind->second.dim == Dimension{}) return nullptr;
    return &kind->second.dim;
}

// The words of a text: runs of letters, digits and "µ".
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    size_t start = 0;
    bool in_word = false;
    for (size_t i = 0; i <= text.size();) {
        const text::Decoded d = i < text.size() ? text::decode_at(text, i) : text::Decoded{U' ', 1};
        const bool part = i < text.size() && (text::is_alphanumeric(d.code_point) || d.code_point == U'\u00b5');
        if (part && !in_word) start = i;
        if (!part && in_word) words.push_back(text.substr(start, i - start));
        in_word = part;
        i += d.length;
    }
    return words;
}

// The pieces of a symbol after its first "_": "cM" of d_cM.
std::vector<std::string_view> symbol_pieces(std::string_view symbol) {
    std::vector<std::string_view> pieces;
    size_t at = symbol.find('_');
    while (at != std::string_view::npos) {
        const size_t next = symbol.find('_', at + 1);
        pieces.push_back(
            symbol.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        at = next;
    }
    return pieces;
}

bool has_capital_after_first(std::string_view word) {
    return word.size() > 1 && std::any_of(word.begin() + 1, word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A written unit is the own unit: as written when its case carries meaning ("mM" is not "nM"),
// else in any case and with or without a final "s" ("Centimorgan" for centimorgans).
bool same_unit(std::string_view written, std::string_view own) {
    if (written == own) return true;
    if (has_capital_after_first(written) || has_capital_after_first(own)) return false;
    const auto singular = [](std::string_view w) {
        std::string lower = text::to_ascii_lower(w);
        if (lower.size() > 2 && lower.back() == 's') lower.pop_back();
        return lower;
    };
    return singular(written) == singular(own);
}

// The unit is the input's own, as its meaning or its symbol names it ("mM" for a concentration in
// mM, "cM" for d_cM).
bool is_own_unit(const ProcedureInput& input, std::string_view unit) {
    const std::vector<std::string_view> written = words_of(unit);
    if (written.size() != 1 || written.front().size() != text::trim(unit).size()) return false;
    // A piece of the symbol is the unit only of an input whose meaning names one: "cM" of d_cM, a
    // distance in centimorgans. The "f" of N_f and the "max" of mu_max are no units.
    const std::optional<std::string> own = input_unit_of(input);
    if (!own) return false;
    for (std::string_view piece : symbol_pieces(input.symbol))
        if (piece == unit) return true;
    return same_unit(text::trim(unit), *own);
}

// "%" is a share of a whole: read only for an input whose meaning says it is a fraction, a
// proportion, a frequency, a probability or a percentage, or names the range 0 to 1. Km, pH, a
// score or a count is none.
bool takes_percent(const ProcedureInput& input) {
    static constexpr std::string_view shares[] = {"fraction",      "fractions",  "fractional",  "proportion",
                                                  "proportions",   "frequency",  "frequencies", "probability",
                                                  "probabilities", "percentage", "percentages", "percent"};
    for (std::string_view word : words_of(input.meaning))
        if (std::find(std::begin(shares), std::end(shares), text::to_ascii_lower(word)) != std::end(shares))
            return true;
    const std::string_view meaning = input.meaning;
    for (size_t at = meaning.find("0 to 1"); at != std::string_view::npos; at = meaning.find("0 to 1", at + 1)) {
        const size_t end = at + 6;
        const bool starts = at == 0 || !(text::is_digit(meaning[at - 1]) || meaning[at - 1] == '.');
        const bool ends = end == meaning.size() || !(text::is_digit(meaning[end]) || meaning[end] == '.');
        if (starts && ends) return true;
    }
    return false;
}

// A minus written as U+2212 or an en dash, as typeset text writes one, is the sign "-".
std::string with_ascii_sign(std::string_view t) {
    for (std::string_view minus : {minus_sign, en_dash})
        if (t.starts_with(minus)) return "-" + std::string(t.substr(minus.size()));
    return std::string(t);
}

// The magnitude a text after a number writes: its first word ("thousand", "2 million taxa"), or a
// word after "in" ("in thousands", "5 taxa in millions"). Nothing when another number stands
// before it ("3 4 thousand" is no "3 thousand").
const MagnitudeWord* magnitude_written(std::string_view unread) {
    const std::vector<std::string_view> words = words_of(unread);
    for (size_t k = 0; k < words.size(); ++k) {
        if (std::any_of(words[k].begin(), words[k].end(), [](char c) { return text::is_digit(c); })) return nullptr;
        const MagnitudeWord* magnitude = magnitude_word_of(words[k]);
        if (magnitude && (k == 0 || text::to_ascii_lower(words[k - 1]) == "in")) return magnitude;
    }
    return nullptr;
}

// A superscript digit ("³" of "10³") as its ASCII digit; nothing for another character.
std::optional<char> superscript_digit(char32_t c) {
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

// A power of ten written after a number, as people write one in prose: "x10^3", "*10^3", "× 10³",
// "·10**-3", or after a number that is 10 itself, "^4", "**4", "⁴". The exponent, and how much of
// the text it took; nothing for any other text.
struct TenPower {
    long exponent = 0;
    size_t length = 0;
};
std::optional<TenPower> ten_power(std::string_view t, bool after_ten) {
    size_t at = 0;
    auto skip_blanks = [&] {
        while (at < t.size() && text::is_white_space(text::decode_at(t, at).code_point))
            at += text::decode_at(t, at).length;
    };
    skip_blanks();
    bool base = after_ten;
    if (!base) {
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
    if (!exponent || *exponent > 400) return std::nullopt;
    return TenPower{negative ? -long(*exponent) : long(*exponent), at};
}

// A plain decimal (digits with at most one point, no sign) moved `power` places: written whole,
// and with one digit before the point and an exponent. Nothing for a number of no digits but 0.
std::optional<std::string> shifted_decimal(std::string_view sign, std::string_view whole, std::string_view fraction,
                                           long power) {
    const std::string all = std::string(whole) + std::string(fraction);
    const size_t lead = all.find_first_not_of('0');
    if (lead == std::string::npos) return std::string("0");
    const std::string significant = all.substr(lead, all.find_last_not_of('0') + 1 - lead);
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
        plain = significant.substr(0, std::min(significant.size(), size_t(exponent) + 1));
        plain.append(size_t(exponent) + 1 > significant.size() ? size_t(exponent) + 1 - significant.size() : 0, '0');
        if (significant.size() > size_t(exponent) + 1) plain += "." + significant.substr(size_t(exponent) + 1);
    }
    const std::string whole_text = fmt::format("{}{}", sign, plain);
    return whole_text == scientific ? whole_text : fmt::format("{} or {}", whole_text, scientific);
}

// The user's own number written whole, for an advice: `number` as typed ("2", "-1.5", "2.5e3")
// with the text after it that multiplies it ("thousand", "in millions", "x10^3", "³", "dozen") or
// groups its digits ("_787"). "2" and "thousand" give "2000 or 2e3", "1" and "_787" "1787". Nothing
// where the text after it says no such number: the advice then quotes none.
std::optional<std::string> whole_number_text(std::string_view number, std::string_view unread) {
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
    const std::string_view whole = number.substr(0, point), fraction = point == std::string_view::npos
                                                                            ? std::string_view()
                                                                            : number.substr(point + 1);
    auto digits = [](std::string_view t) { return std::all_of(t.begin(), t.end(), [](char c) { return text::is_digit(c); }); };
    if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) return std::nullopt;
    const std::string_view rest = text::trim(unread);
    if (rest.starts_with('_') && fraction.empty() && exponent == 0) {
        std::string grouped(whole);
        for (std::string_view t = rest; !t.empty(); t.remove_prefix(4)) {
            if (t.size() < 4 || t[0] != '_' || !digits(t.substr(1, 3))) return std::nullopt;
            grouped += t.substr(1, 3);
        }
        return fmt::format("{}{}", sign, grouped);
    }
    // "10^4", "10⁴": a power of ten itself; "2.5x10^3", "5 *10^3": the number times one.
    if (number == "10" && exponent == 0)
        if (std::optional<TenPower> ten = ten_power(rest, true)) return shifted_decimal(sign, "1", "", ten->exponent);
    if (std::optional<TenPower> ten = ten_power(rest, false))
        return shifted_decimal(sign, whole, fraction, exponent + ten->exponent);
    // "2 thousand", "10 in thousands", "5 taxa in millions": the magnitude multiplies the number.
    if (const MagnitudeWord* magnitude = magnitude_written(rest)) {
        if (magnitude->factor == 0) return shifted_decimal(sign, whole, fraction, exponent + magnitude->power);
        // "3 dozen": a factor that is no power of ten, for which a number written in figures is exact
        // enough: only a whole number or one with a few places gives one.
        const std::optional<double> x = literal_number(typed);
        if (!x) return std::nullopt;
        const double product = *x * double(magnitude->factor);
        if (!std::isfinite(product) || std::fabs(product) > 9007199254740992.0 || product != std::floor(product))
            return std::nullopt;
        return fmt::format("{}", static_cast<int64_t>(product));
    }
    return std::nullopt;
}

// What to write instead of a number with text after it that was not read: the number whole for a
// magnitude, an exponent or a digit group (the user's own number written whole where it can be:
// `number` is the number as typed); one value for a range, a bound or a second number; else the
// value alone, in the input's unit when its meaning names one.
std::string unread_advice(const ProcedureInput& input, std::string_view unread, bool after_number = true,
                          std::string_view number = {}) {
    const char32_t first = text::decode_at(unread, 0).code_point;
    const bool superscript = first == U'\u00b9' || first == U'\u00b2' || first == U'\u00b3' ||
                             (first >= U'\u2070' && first <= U'\u2079');
    const bool digit_group = first == U'_' || text::is_digit(first);
    const bool magnitude = magnitude_written(unread) != nullptr || ten_power(text::trim(unread), false);
    if (superscript || digit_group || magnitude || first == U'^' || first == U'*') {
        if (std::optional<std::string> whole = whole_number_text(number, unread))
            return fmt::format("write the number whole, as {}", *whole);
        return "write the number whole, in figures";
    }
    bool one_value = false;
    for (char32_t c : text::code_points(unread))
        one_value = one_value || (after_number && text::is_digit(c)) || c == U'\u00b1' || c == U'~' || c == U'\u2248' ||
                    c == U'\u2013';
    if (one_value) return fmt::format("one value is needed for {}", input.symbol);
    if (const std::optional<std::string> own = input_unit_of(input))
        return fmt::format("write the value in {}, the unit of {}", *own, input.symbol);
    return fmt::format("write only the value of {} ({})", input.symbol, input.meaning);
}

// "1e 5", "1 e5", "1e- 5": an exponent parted from its number or its digits by a blank. The length
// of that whole number in `t` from the end of its digits `at`, or nothing.
std::optional<size_t> blank_exponent_end(std::string_view t, size_t at) {
    auto blanks = [&](size_t k) {
        while (k < t.size()) {
            const text::Decoded d = text::decode_at(t, k);
            if (!text::is_white_space(d.code_point)) break;
            k += d.length;
        }
        return k;
    };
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

std::string without_blanks(std::string_view t) {
    std::string out;
    for (char32_t c : text::code_points(t))
        if (!text::is_white_space(c)) text::append_utf8(out, c);
    return out;
}

std::string blanks_as_one(std::string_view t) {
    std::string out;
    bool in_blank = false;
    for (char32_t c : text::code_points(t)) {
        const bool blank = text::is_white_space(c);
        if (blank && !in_blank) out += ' ';
        if (!blank) text::append_utf8(out, c);
        in_blank = blank;
    }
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

// "5 percent" and "5 per cent" are "5 %", in any case; "percentage" names what an input means, and
// is no unit.
bool is_percent_in_words(std::string_view rest) {
    const std::string words = text::to_ascii_lower(blanks_as_one(rest));
    return words == "percent" || words == "per cent";
}

// read_number_value for a number written as `written` ("250%", "250 percent"): a refusal quotes
// the user's own text, never the number and unit put together again.
ValueRead number_value_as_written(const Model& model, const ProcedureInput& input, std::string_view number,
                                  std::optional<std::string_view> unit, std::string_view written);

// The text is one number, and what stands after it is read as a unit of the input or "%", or the
// text is refused quoting what was not read. A number never comes out of part of the text.
ValueRead number_text_value(const Model& model, const ProcedureInput& input, std::string_view text) {
    const std::string_view written = text::trim(text);
    if (std::optional<std::string> number = number_with_comma(written))
        return refusal(RefusalKind::CommaInNumber, comma_in_number_text(*number));
    // "2 10^3", "2 10³": a power of ten written apart from its number is no blank inside one number;
    // the advice writes the number whole, with the whole power, never "write 210".
    if (const std::string signed_text = with_ascii_sign(written); const size_t length = leading_number_length(signed_text)) {
        const std::string_view after = std::string_view(signed_text).substr(length);
        const std::optional<TenPower> ten = ten_power(after, false);
        if (!after.empty() && text::is_white_space(text::decode_at(after, 0).code_point) && ten &&
            text::trim(after.substr(ten->length)).empty()) {
            const std::string_view number = std::string_view(signed_text).substr(0, length);
            return refusal(RefusalKind::TextAfterValue,
                           fmt::format(msg::unread_after, quote_for_message(blanks_as_one(text::trim(after))), number,
                                       unread_advice(input, after, true, number)));
        }
    }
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
    if (std::optional<size_t> end = blank_exponent_end(t, length)) {
        const std::string_view whole = std::string_view(t).substr(0, *end);
        return refusal(RefusalKind::BlankInsideNumber,
                       fmt::format(msg::blank_inside, blanks_as_one(whole), without_blanks(whole)));
    }
    const std::string_view rest = text::trim(std::string_view(t).substr(length));
    if (rest.empty()) return read_number_value(model, input, number, std::nullopt);
    if (rest.starts_with('/')) {
        const std::string_view denominator = text::trim(rest.substr(1));
        const std::optional<double> top = parse_decimal_literal(number);
        const std::optional<double> bottom = leading_number_length(denominator) == denominator.size()
                                                 ? parse_decimal_literal(denominator)
                                                 : std::nullopt;
        if (top && bottom && *bottom != 0.0)
            return refusal(RefusalKind::Fraction, fmt::format(msg::fraction, clip_for_message(blanks_as_one(written)),
                                                              format_significant(12, *top / *bottom)));
        if (top && bottom)
            return refusal(RefusalKind::Fraction,
                           fmt::format(msg::fraction_by_zero, clip_for_message(blanks_as_one(written))));
    }
    std::string_view unit = rest;
    if (std::optional<std::string_view> inner = bracketed_unit(rest)) unit = *inner;
    if (text::is_white_space(text::decode_at(t, length).code_point) && is_percent_in_words(rest)) unit = "%";
    // "%", the input's own unit, or a unit the model reads: read as every door reads a number with
    // its unit. Any other text after the number is not read.
    if (unit == "%" || is_own_unit(input, unit) || parse_unit(unit).has_value())
        return number_value_as_written(model, input, number, unit, written);
    return refusal(RefusalKind::TextAfterValue, fmt::format(msg::unread_after, quote_for_message(blanks_as_one(rest)),
                                                            number, unread_advice(input, rest, true, number)));
}

// "(799, 10)" is a list as "[799, 10]" is, as a question reads it.
std::string square_brackets(std::string_view text) {
    const std::string_view t = text::trim(text);
    if (t.size() < 2 || t.front() != '(') return std::string(text);
    auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
    if (text::bracketed_end(t, 0, t.size(), byte) != t.size()) return std::string(text);
    return "[" + std::string(t.substr(1, t.size() - 2)) + "]";
}

// A list is the whole text: what stands before its opening bracket or after its closing one
// ("－[1, 2]", "[5, 12, 6] thousand") changes what the numbers mean, and is not read.
std::optional<ValueRefusal> unread_around_list(const ProcedureInput& input, std::string_view list) {
    const size_t open = list.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
    const std::optional<size_t> close = text::bracketed_end(list, open, list.size(), byte);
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

// Pairs of a pedigree begin with names ("A-C 1, B-C 2"): words before a number there are its own,
// and only a mark before its brackets ("about [P-S]"), or a sign, stands before the value.
bool names_before_a_number(const ProcedureInput& input, std::string_view text, const ValueMark& mark) {
    if (input.type != "edges") return false;
    const bool bracket = mark.value_at < text.size() &&
                         text::is_opening_bracket(static_cast<unsigned char>(text[mark.value_at]));
    bool words = false;
    for (char32_t c : text::code_points(mark.mark)) words = words || text::is_alphanumeric(c);
    return words && !bracket;
}

// Text after the closing bracket of the list the text holds ("[1, 2] thousand").
bool text_after_list(std::string_view text) {
    const size_t open = text.find('[');
    if (open == std::string_view::npos) return false;
    auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
    const std::optional<size_t> close = text::bracketed_end(text, open, text.size(), byte);
    return close && !text::trim(text.substr(*close)).empty();
}

// "[[10, 10]]": a list of numbers holds no list. The list inside is quoted whole, not its first
// piece ("'[10' is not a number").
std::optional<ValueRefusal> list_inside_list(const ProcedureInput& input, std::string_view list) {
    auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
    if (list.empty() || list.front() != '[' || text::bracketed_end(list, 0, list.size(), byte) != list.size())
        return std::nullopt;
    const size_t end = list.size() - 1;
    for (size_t at = 1; at < end; ++at) {
        if (!text::is_opening_bracket(static_cast<unsigned char>(list[at]))) continue;
        const std::optional<size_t> close = text::bracketed_end(list, at, end, byte);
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
        if (std::optional<size_t> end = blank_exponent_end(list, at + length)) {
            const std::string_view whole = list.substr(at, *end - at);
            return refusal(RefusalKind::BlankInsideNumber,
                           fmt::format(msg::blank_inside, blanks_as_one(whole), without_blanks(whole)));
        }
        at += length - 1;
    }
    return std::nullopt;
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

// Measured before anything reads the text: its length against the longest text any input of the
// capability takes, then a list's items, a matrix's rows and columns or a pedigree's pairs, counted
// without making them. A huge text costs one pass over it, not the work of reading it.
std::optional<ValueRefusal> past_limit(const Model& model, const ProcedureInput& input, std::string_view text) {
    if (std::optional<std::string> past = text_past_capability_limit(model, input, text))
        return refusal(RefusalKind::TooLarge, std::move(*past));
    if (std::optional<std::string> past = list_text_past_limit(input, text))
        return refusal(RefusalKind::TooLarge, std::move(*past));
    return std::nullopt;
}

// Pasted text: what a spreadsheet or a document carries that is no part of a value.

// Whether the text between two separators holds nothing: every character of it is White_Space, a
// no-break or an ideographic space as much as a blank, so a cell that looks empty is empty.
bool is_blank_text(std::string_view text) { return text::trim(text).empty(); }

// The text from `at` up to the next `separator`, or to the end.
std::string_view up_to(std::string_view text, size_t at, char separator) {
    return text.substr(at, std::min(text.find(separator, at), text.size()) - at);
}

// "40\t\t35": two tabs of a pasted row hold an empty cell, a missing value; leaving it out would move
// every later value.
std::optional<ValueRefusal> empty_pasted_cell(std::string_view text) {
    for (size_t at = text.find('\t'); at != std::string_view::npos; at = text.find('\t', at + 1)) {
        const std::string_view cell = up_to(text, at + 1, '\t');
        const bool one_line = text::lines_of(cell).size() == 1;
        if (at + 1 + cell.size() < text.size() && one_line && is_blank_text(cell))
            return refusal(RefusalKind::EmptyItem, fmt::format(msg::empty_cell, clip_for_message(blanks_as_one(text))));
    }
    // "45⏎⏎30⏎25", with any line break (LF, CR LF, CR alone, VT, FF, NEL, U+2028, U+2029), and a line
    // of no-break spaces alike: an empty line of a pasted column is an empty cell as two tabs are, and
    // leaving it out would move every later value. The text is trimmed, so empty lines before or
    // after the column are none of its cells.
    const std::vector<text::Line> lines = text::lines_of(text);
    for (size_t k = 1; k + 1 < lines.size(); ++k)
        if (is_blank_text(lines[k].text))
            return refusal(RefusalKind::EmptyItem, fmt::format(msg::empty_line, clip_for_message(blanks_as_one(text))));
    return std::nullopt;
}

// "1. 40⏎2. 35⏎3. 25": lines that begin with their own numbers ("1." or "1)") and a blank. Read as
// items, the numbering would be values.
std::optional<ValueRefusal> numbered_lines_of(std::string_view text) {
    size_t lines = 0;
    std::string_view first;
    for (const text::Line& written : text::lines_of(text)) {
        const std::string_view line = text::trim(written.text);
        if (line.empty()) continue;
        size_t digits = 0;
        while (digits < line.size() && text::is_digit(static_cast<unsigned char>(line[digits]))) ++digits;
        const bool numbered = digits > 0 && digits + 1 < line.size() && (line[digits] == '.' || line[digits] == ')') &&
                              text::is_white_space(text::decode_at(line, digits + 1).code_point);
        if (!numbered) return std::nullopt;
        if (lines++ == 0) first = line.substr(0, digits + 1);
    }
    if (lines < 2) return std::nullopt;
    return refusal(RefusalKind::NumberedLines,
                   fmt::format(msg::numbered_lines, clip_for_message(blanks_as_one(text)), first));
}

// A soft hyphen or a zero-width character inside a value: invisible where it was typed, it parts
// "1", "20" into two pieces, or joins them into 120, by the door that reads it. Refused here, the
// same at every door.
std::optional<ValueRefusal> invisible_character(std::string_view text) {
    struct Invisible {
        char32_t code_point;
        std::string_view name;
    };
    static constexpr Invisible invisibles[] = {{U'\u00ad', "a soft hyphen"},
                                               {U'\u200b', "a zero-width space"},
                                               {U'\u200c', "a zero-width non-joiner"},
                                               {U'\u200d', "a zero-width joiner"},
                                               {U'\u2060', "a word joiner"},
                                               {U'\ufeff', "a zero-width no-break space"},
                                               {U'\u180e', "a Mongolian vowel separator"}};
    for (char32_t c : text::code_points(text))
        for (const Invisible& invisible : invisibles)
            if (c == invisible.code_point)
                return refusal(RefusalKind::InvisibleCharacter,
                               fmt::format(msg::invisible, clip_for_message(text), invisible.name));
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
    size_t start = 0;
    for (size_t at = 0; at <= text.size();) {
        const text::Decoded d = at < text.size() ? text::decode_at(text, at) : text::Decoded{U' ', 1};
        if (separates(d.code_point)) {
            if (at > start)
                if (std::optional<ValueRefusal> range = number_out_of_range(with_ascii_sign(text.substr(start, at - start))))
                    return range;
            start = at + d.length;
        }
        at += d.length;
    }
    return std::nullopt;
}

// The names written for the capability's other inputs: the runs of a text between blanks and the
// marks that part names in a tree, a pedigree or a list ("((An:1,Ty:2):3)" names An and Ty).
std::vector<std::string_view> names_beside(const std::vector<std::string>& beside) {
    std::vector<std::string_view> names;
    auto parts = [](char32_t c) {
        return text::is_white_space(c) || text::is_opening_bracket(c) || text::is_closing_bracket(c) ||
               std::u32string_view(U",;:-\u2013\u2014\u2212='\"").find(c) != std::u32string_view::npos;
    };
    for (const std::string& written : beside) {
        const std::string_view t = written;
        size_t start = 0;
        for (size_t at = 0; at <= t.size();) {
            const text::Decoded d = at < t.size() ? text::decode_at(t, at) : text::Decoded{U' ', 1};
            if (parts(d.code_point)) {
                if (at > start) names.push_back(t.substr(start, at - start));
                start = at + d.length;
            }
            at += d.length;
        }
    }
    return names;
}

// Whether a value can hold a word it is followed or begun by: the name of a leaf or an individual
// written for another input, as written (held) or only in another case (two readings); letters the
// value itself is written in ("ty" after a protein of T and Y: two readings).
enum class Holds { No, Yes, TwoReadings };
struct HeldWord {
    Holds holds = Holds::No;
    std::string as;  // what else the word may be, for the refusal
};

HeldWord value_holds(std::string_view word, std::string_view value, const std::vector<std::string_view>& names) {
    if (word.empty()) return {};
    const std::string lower = text::to_lower(word);
    for (std::string_view name : names) {
        if (name == word) return {Holds::Yes, {}};
        if (text::to_lower(name) == lower)
            return {Holds::TwoReadings, fmt::format("the name '{}' written for another input", name)};
    }
    // A run of the value's own letters: the value is letters and blanks only, and holds every letter
    // of the word in some case.
    bool letters = true;
    for (char32_t c : text::code_points(value)) letters = letters && (text::is_alphabetic(c) || text::is_white_space(c));
    const std::string value_lower = text::to_lower(value);
    for (char32_t c : text::code_points(lower)) {
        std::string one;
        text::append_utf8(one, c);
        letters = letters && text::is_alphabetic(c) && value_lower.find(one) != std::string::npos;
    }
    if (letters) return {Holds::TwoReadings, fmt::format("letters of {}", clip_for_message(text::trim(value)))};
    return {};
}

ValueRefusal two_readings(const ProcedureInput& input, std::string_view word, std::string_view where,
                          std::string_view value, const HeldWord& held,
                          std::string_view otherwise = "a word without meaning") {
    return refusal(RefusalKind::TwoReadings, fmt::format(msg::two_readings, quote_for_message(word), where,
                                                         clip_for_message(text::trim(value)), held.as, otherwise,
                                                         input.symbol));
}

// The words of a text between its blanks, with where each begins and ends.
struct WordAt {
    std::string_view text;
    size_t at = 0;
    size_t end = 0;
};
std::vector<WordAt> words_between_blanks(std::string_view t) {
    std::vector<WordAt> words;
    size_t start = 0;
    for (size_t at = 0; at <= t.size();) {
        const text::Decoded d = at < t.size() ? text::decode_at(t, at) : text::Decoded{U' ', 1};
        if (text::is_white_space(d.code_point)) {
            if (at > start) words.push_back(WordAt{t.substr(start, at - start), start, at});
            start = at + d.length;
        }
        at += d.length;
    }
    return words;
}

// A word as a name is compared: without the marks that end a sentence after it ("Ty!", "please.").
std::string_view without_closing_marks(std::string_view word) {
    while (!word.empty() && std::string_view(".!?,").find(word.back()) != std::string_view::npos) word.remove_suffix(1);
    return word;
}

// How a value of words ends: where the value's own text ends in `t`, and what was left out after it.
struct WordsRead {
    size_t end = 0;
    std::vector<PartLeftOut> left_out;
};

// A value of words (a sequence, names, a tree, a pedigree, states, a choice) is read whole: a mark
// or estimate before it ("about ATGC", "~kosambi", "the SITTINGS") makes it another text than the
// value, and is refused. Words without meaning after it ("A B please") are the sentence's where the
// text stands in one, and refused in a value field; a slip of one ("A B plese") is refused at every
// door. A word without meaning the value can hold (a leaf "Ty", "the", "Now" of the tree beside
// taxa) is the value's, before or after it; one it may hold read otherwise (the leaf "ty" for "Ty")
// is refused naming both readings.
std::variant<WordsRead, ValueRefusal> words_around(const ProcedureInput& input, std::string_view t,
                                                   const ValueSetting& setting) {
    const std::vector<std::string_view> names = names_beside(setting.beside);
    if (std::optional<ValueMark> mark = leading_text_mark(t)) {
        // Words without meaning that are names written beside ("the C" with a leaf "the") begin
        // the value; a bound, an estimate or a symbol never does.
        bool names_alone = true;
        for (const WordAt& word : words_between_blanks(mark->mark)) {
            if (!lexicon::is_word_without_meaning(word.text)) {
                names_alone = false;
                break;
            }
            const HeldWord held = value_holds(word.text, {}, names);
            if (held.holds == Holds::TwoReadings)
                return two_readings(input, word.text, "before", t.substr(mark->value_at), held);
            names_alone = names_alone && held.holds == Holds::Yes;
        }
        if (!names_alone)
            return refusal(RefusalKind::Mark, refused_mark_reason(input.symbol, mark->mark,
                                                                  clip_for_message(t.substr(mark->value_at)),
                                                                  setting.door));
    }
    const std::vector<WordAt> words = words_between_blanks(t);
    // An article before a value of letters written in its case ("A GATTACA", "a gattaca") may be
    // the value's own letter; before words of mixed case ("A and B"), or among parts written as it is
    // ("A A A"), it is a part of the value like the others.
    if (words.size() > 1 && lexicon::holds(lexicon::articles, words.front().text) &&
        words[1].at < closing_words_at(t)) {
        const std::string_view article = words.front().text;
        const std::string_view rest = t.substr(words[1].at, closing_words_at(t) - words[1].at);
        const bool one_case = text::to_upper(rest) == rest ? text::to_upper(article) == article
                                                           : text::to_lower(rest) == rest && text::to_lower(article) == article;
        const bool apart = std::any_of(words.begin() + 1, words.end(), [&](const WordAt& word) {
            return word.at < words[1].at + rest.size() && text::char_count(word.text) != text::char_count(article);
        });
        if (const HeldWord held = value_holds(article, rest, names);
            one_case && apart && held.holds == Holds::TwoReadings)
            return two_readings(input, article, "before", rest, held, "an article");
    }
    // Words that close a sentence after a tree are its root's label to the tree's reader.
    if (input.type == "text")
        if (const std::optional<ClosingAfterTree> after = closing_words_after_tree(t))
            return two_readings(input, after->words, "after", t.substr(0, after->at),
                                HeldWord{Holds::TwoReadings, "the label of the tree's root"},
                                after->slip ? "a slip of a word without meaning" : "a word without meaning");
    const size_t closing = closing_words_at(t);
    size_t end = t.size();
    if (closing > 0 && closing < t.size()) {
        // The value holds every closing word up to the last it can hold; the rest is left out.
        end = closing;
        const std::string_view value = t.substr(0, closing);
        for (const WordAt& word : words) {
            if (word.at < closing) continue;
            const HeldWord held = value_holds(without_closing_marks(word.text), value, names);
            if (held.holds == Holds::TwoReadings) return two_readings(input, word.text, "after", value, held);
            if (held.holds == Holds::Yes) end = word.end;
        }
    } else if (words.size() > 1 && is_misspelt_politeness(words.back().text) &&
               value_holds(without_closing_marks(words.back().text), {}, names).holds != Holds::Yes) {
        return refusal(RefusalKind::TextAfterValue,
                       fmt::format(msg::unread_after_words, quote_for_message(words.back().text),
                                   clip_for_message(text::trim(t.substr(0, words.back().at))), input.symbol));
    }
    if (end == t.size()) return WordsRead{end, {}};
    const std::string_view unread = text::trim(t.substr(end));
    if (!setting.in_sentence)
        return refusal(RefusalKind::TextAfterValue,
                       fmt::format(msg::unread_after_words, quote_for_message(unread),
                                   clip_for_message(text::trim(t.substr(0, end))), input.symbol));
    return WordsRead{end, {PartLeftOut{std::string(unread), "words without meaning after the value: the sentence's"}}};
}

// A mark that compares or estimates glued inside a value of several parts ("~P-D" and "P~-D" in a
// pedigree, "A ~C" in taxa, "D:~ATCG" in leaf states, "[1, ~2]"): refused naming it, as it is at the
// value's start, never read as part of a name or dropped.
std::optional<ValueRefusal> mark_inside(const ProcedureInput& input, std::string_view t) {
    const bool pairs = input.type == "edges";
    auto parts_at = [&](char32_t c) {
        return text::is_white_space(c) || c == U',' || c == U';' || text::is_opening_bracket(c) ||
               text::is_closing_bracket(c) ||
               (pairs && std::u32string_view(U"-\u2013\u2014\u2212").find(c) != std::u32string_view::npos);
    };
    size_t start = 0;
    for (size_t at = 0; at <= t.size();) {
        const text::Decoded d = at < t.size() ? text::decode_at(t, at) : text::Decoded{U' ', 1};
        if (parts_at(d.code_point)) {
            const std::string_view part = t.substr(start, at - start);
            // A leaf's state or length after its name's ":" is a part of its own ("D:~ATCG").
            std::optional<std::string> mark = comparing_mark_in(part);
            for (size_t colon = part.find(':'); !mark && colon != std::string_view::npos;
                 colon = part.find(':', colon + 1))
                mark = comparing_mark_in(part.substr(colon + 1, part.find(':', colon + 1) - colon - 1));
            if (mark)
                return refusal(RefusalKind::MarkInside,
                               fmt::format(msg::mark_inside, *mark, clip_for_message(part), input.symbol));
            start = at + d.length;
        }
        at += d.length;
    }
    return std::nullopt;
}

// The refusals of pasted text, before any reading: the same for every type.
std::optional<ValueRefusal> pasted_text_refusal(const ProcedureInput& input, std::string_view text) {
    if (std::optional<ValueRefusal> invisible = invisible_character(text)) return invisible;
    const bool lists = input.type == "vector" || input.type == "matrix" || is_number_input(input);
    if (!lists) return std::nullopt;
    if (std::optional<ValueRefusal> cell = empty_pasted_cell(text)) return cell;
    return numbered_lines_of(text);
}

}  // namespace

std::optional<std::string> input_unit_of(const ProcedureInput& input) {
    // Besides the articles and pronouns of the lexicon ("in the", "in that").
    static constexpr std::string_view no_unit[] = {"each", "one", "its", "their"};
    const std::vector<std::string_view> words = words_of(input.meaning);
    // The unit ends the meaning ("sodium concentration in mM"): "in successive generations" names
    // none.
    if (words.size() >= 2) {
        const std::string_view in = words[words.size() - 2], unit = words.back();
        const std::string next = text::to_ascii_lower(unit);
        const bool stop = std::find(std::begin(no_unit), std::end(no_unit), next) != std::end(no_unit) ||
                          lexicon::holds(lexicon::articles, next) || lexicon::holds(lexicon::pronouns, next);
        if (text::to_ascii_lower(in) == "in" && !stop && text::is_alphabetic(text::decode_at(unit, 0).code_point))
            return std::string(unit);
    }
    // A piece of the symbol is no unit to offer: the "m" of N_m stands for males, not metres.
    return std::nullopt;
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

namespace {

// A list of numbers, read whole: its brackets, its separators and each of its numbers, as a number
// alone is read.
ValueRead list_text_value(const Model& model, const ProcedureInput& input, std::string_view t) {
    auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
    // "{1, 2}" may be a set or a group: no list is read from it.
    if (t.front() == '{' && text::bracketed_end(t, 0, t.size(), byte) == t.size()) {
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
    if (std::optional<ValueRefusal> inside = mark_inside(input, list)) return std::move(*inside);
    // Each number of the list is read whole, as a number alone is: "3/20", "1_000" and "5 %" are
    // refused; an item that is no number at all is the type's to name.
    for (const std::string& item : split_list_text(list)) {
        if (std::optional<ValueRefusal> range = number_out_of_range(with_ascii_sign(item)))
            return std::move(*range);
        const std::string signed_item = with_ascii_sign(item);
        const size_t length = leading_number_length(signed_item);
        const bool bracketed = signed_item.find_first_of("[]()") != std::string::npos;
        if (length == 0 || length == signed_item.size() || bracketed) continue;
        ValueRead read = number_text_value(model, input, item);
        if (std::holds_alternative<ValueRefusal>(read)) return read;
        const std::string_view rest = std::string_view(signed_item).substr(length);
        return refusal(RefusalKind::TextAfterValue,
                       fmt::format(msg::unread_after, quote_for_message(rest), signed_item.substr(0, length),
                                   unread_advice(input, rest, true, signed_item.substr(0, length))));
    }
    return InputValue::text(list);
}

// A matrix, read whole: what stands around its brackets, its empty items and numbers no double holds.
ValueRead matrix_text_value(const ProcedureInput& input, std::string_view t) {
    const InputValue as_written = InputValue::text(std::string(t));
    // A matrix in brackets is the whole text, as a list is ("[[0, 2], [2, 0]] thousand"); rows in
    // brackets of their own may follow one another.
    if (t.front() == '[') {
        auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
        const std::optional<size_t> close = text::bracketed_end(t, 0, t.size(), byte);
        const std::string_view after = close ? text::trim(t.substr(*close)) : std::string_view();
        if (!after.empty() && !text::is_opening_bracket(static_cast<unsigned char>(after.front())))
            if (std::optional<ValueRefusal> around = unread_around_list(input, t)) return std::move(*around);
    }
    // Rows may be cut at ";" and at line breaks; only the numbers within a row are items.
    if (std::optional<std::string> empty = empty_list_item_text(t, ItemSeparators::Commas))
        return refusal(RefusalKind::EmptyItem, std::move(*empty));
    if (std::optional<ValueRefusal> range = matrix_number_out_of_range(t)) return std::move(*range);
    return as_written;
}

// The reader, with the parts it leaves out gathered in `left_out`.
ValueRead read_core(const Model& model, const ProcedureInput& input, std::string_view text,
                    const ValueSetting& setting, std::vector<PartLeftOut>& left_out) {
    const Door door = setting.door;
    if (std::optional<ValueRefusal> refused = past_limit(model, input, text)) return std::move(*refused);
    // Blanks around a value, a pasted sequence's final line break among them, are no part of it.
    const std::string_view t = text::trim(text);
    const InputValue as_written = InputValue::text(std::string(t));
    // A text of blanks alone is left as it was given, for the input's own check to name.
    if (t.empty()) return InputValue::text(std::string(text));
    if (std::optional<ValueRefusal> pasted = pasted_text_refusal(input, t)) return std::move(*pasted);
    // "~2", "about 2", "<1, 2, 3>", "- 5": a mark before the number says it is not the value. A text
    // of letters (a sequence, a tree's names) is the type's to read.
    const bool numbers = is_number_input(input) || input.type == "vector" || input.type == "matrix" ||
                         input.type == "edges";
    // A list with text after it as well is refused naming both, what stands before it and after.
    if (numbers && !(input.type == "vector" && text_after_list(t)))
        if (std::optional<ValueMark> mark = leading_refused_mark(t); mark && !names_before_a_number(input, t, *mark))
            return refusal(RefusalKind::Mark, refused_mark_reason(input.symbol, mark->mark,
                                                                  clip_for_message(t.substr(mark->value_at)), door));
    if (is_number_input(input)) return number_text_value(model, input, t);
    // A choice is read as it is listed, however it was spelt ("Bias corrected" is bias_corrected).
    if (input.type == "choice")
        if (std::optional<std::string> choice = named_choice(input, t)) return InputValue::text(std::move(*choice));
    if (input.type == "text" || input.type == "choice" || input.type == "edges") {
        std::variant<WordsRead, ValueRefusal> around = words_around(input, t, setting);
        if (auto* refused = std::get_if<ValueRefusal>(&around)) return std::move(*refused);
        WordsRead& words = std::get<WordsRead>(around);
        if (words.end < t.size()) {
            // What is left is read as the value, by every rule a value of its own is read by.
            left_out.insert(left_out.end(), words.left_out.begin(), words.left_out.end());
            return read_core(model, input, t.substr(0, words.end), setting, left_out);
        }
        if (input.type != "choice")
            if (std::optional<ValueRefusal> inside = mark_inside(input, t)) return std::move(*inside);
    }
    if (input.type == "choice") {
        // "≠ haldane", "about kosambi": a mark before a choice is refused as after the input's name.
        // The text is read by one rule at every door; only the advice is the door's.
        if (const ValueMark mark = read_choice_mark(t, Door::Question, input);
            mark.kind == ValueMark::Kind::Refused && mark.value_at > 0 &&
            text::is_white_space(text::decode_at(t, mark.value_at - 1).code_point))
            return refusal(RefusalKind::Mark, refused_mark_reason(input.symbol, mark.mark,
                                                                  clip_for_message(t.substr(mark.value_at)), door));
        return refusal(RefusalKind::NoSuchChoice, no_choice_reason(input, as_written));
    }
    if (input.type == "vector" || input.type == "matrix" || input.type == "edges")
        if (std::optional<ValueRefusal> refused = list_limits(t)) return std::move(*refused);
    if (input.type == "vector") return list_text_value(model, input, t);
    if (input.type == "matrix") return matrix_text_value(input, t);
    if (input.type == "edges") {
        // An empty pair is a missing pair, refused as an empty item of a list is.
        if (empty_list_item_text(t))
            return refusal(RefusalKind::EmptyItem, fmt::format(msg::empty_pair, quote_for_message(t)));
        return as_written;
    }
    return as_written;
}

}  // namespace

ValueReading read_value(const Model& model, const ProcedureInput& input, std::string_view text,
                        const ValueSetting& setting) {
    ValueReading reading;
    reading.read = read_core(model, input, text, setting, reading.left_out);
    return reading;
}

ValueRead read_value_text(const Model& model, const ProcedureInput& input, std::string_view text, Door door) {
    return read_value(model, input, text, ValueSetting{door, false, {}}).read;
}

namespace {

// The JSON number grammar: "-"? ("0" | [1-9][0-9]*) ("." [0-9]+)? ([eE] [+-]? [0-9]+)?
bool is_json_number_text(std::string_view s) {
    size_t i = 0;
    auto digits = [&] {
        size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') ++i;
    else if (digits() == 0) return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

void skip_white_space(std::string_view text, size_t& position) {
    while (position < text.size()) {
        const text::Decoded d = text::decode_at(text, position);
        if (!text::is_white_space(d.code_point)) return;
        position += d.length;
    }
}

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// The lenient grammar: a "[...]" list starting at text[position], moving position past it.
std::optional<json::Value> read_bracket_list(std::string_view text, size_t& position, size_t depth) {
    if (depth > max_number_list_depth || position >= text.size() || text[position] != '[') return std::nullopt;
    ++position;
    std::vector<json::Value> items;
    while (true) {
        skip_white_space(text, position);
        if (position >= text.size()) return std::nullopt;
        if (text[position] == ']') {
            ++position;
            return json::Value::array(std::move(items));
        }
        if (text[position] == '[') {
            std::optional<json::Value> nested = read_bracket_list(text, position, depth + 1);
            if (!nested) return std::nullopt;
            items.push_back(std::move(*nested));
        } else {
            size_t end = position;
            while (end < text.size() && is_number_char(text[end])) ++end;
            const std::string_view run = text.substr(position, end - position);
            const std::optional<double> x = parse_decimal_literal(run);
            if (!x || !std::isfinite(*x)) return std::nullopt;
            items.push_back(is_json_number_text(run) ? json::Value::number_text(std::string(run))
                                                     : json::Value::number(*x));
            position = end;
        }
        if (items.size() > max_number_list_items) return std::nullopt;
        skip_white_space(text, position);
        if (position >= text.size()) return std::nullopt;
        if (text[position] == ',') ++position;
        else if (text[position] != ']') return std::nullopt;
    }
}

bool is_number_list_item(const json::Value& item, size_t depth) {
    if (item.is_number()) return true;
    if (!item.is_array() || depth + 1 > 2 || item.items().size() > max_number_list_items) return false;
    return std::all_of(item.items().begin(), item.items().end(),
                       [&](const json::Value& inner) { return is_number_list_item(inner, depth + 1); });
}

}  // namespace

size_t numbered_lines_length(std::string_view text) {
    size_t lines = 0;
    size_t end = 0;
    for (const text::Line& written : text::lines_of(text)) {
        const std::string_view line = written.text;
        const size_t first = line.size() - text::trim_start(line).size();
        if (first == line.size()) continue;
        size_t digits = first;
        while (digits < line.size() && text::is_digit(static_cast<unsigned char>(line[digits]))) ++digits;
        const bool numbered = digits > first && digits + 1 < line.size() &&
                              (line[digits] == '.' || line[digits] == ')') &&
                              text::is_white_space(text::decode_at(line, digits + 1).code_point);
        if (!numbered) break;
        ++lines;
        // The last line's value ends where a separator follows it, before the next input's text.
        const size_t separator = line.find_first_of(",;", digits + 1);
        end = written.at + (separator == std::string_view::npos ? line.size() : separator);
        if (separator != std::string_view::npos) break;
    }
    return lines >= 2 ? end : 0;
}

namespace {

std::optional<double> literal_number(std::string_view literal) { return parse_decimal_literal(literal); }

}  // namespace

bool is_number_literal(std::string_view literal) {
    const std::optional<double> x = literal_number(literal);
    return x && std::isfinite(*x);
}

bool is_whole_number_literal(std::string_view literal) {
    // 2^53: past it a double no longer holds every whole number, so the one written may be another.
    constexpr double largest_exact_whole = 9007199254740992.0;
    const std::optional<double> x = literal_number(literal);
    return x && std::isfinite(*x) && std::trunc(*x) == *x && std::fabs(*x) <= largest_exact_whole;
}

namespace {

// Array levels along first items: a flat (or empty) list 1, a list of lists 2.
size_t depth_along_first_items(const json::Value& list) {
    size_t depth = 0;
    for (const json::Value* level = &list; level->is_array(); level = &level->items().front()) {
        ++depth;
        if (level->items().empty()) break;
    }
    return depth;
}

bool numbers_within(double a, double b, double tolerance) {
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1e-300}) * tolerance;
}

bool same_numbers(const json::Value& a, const json::Value& b, double tolerance) {
    if (a.is_number() && b.is_number()) return numbers_within(a.as_double(), b.as_double(), tolerance);
    if (!a.is_array() || !b.is_array() || a.items().size() != b.items().size()) return false;
    for (size_t i = 0; i < a.items().size(); ++i)
        if (!same_numbers(a.items()[i], b.items()[i], tolerance)) return false;
    return true;
}

// A number literal, a list of numbers or a matrix in rows, as its numbers.
std::optional<json::Value> numbers_written(std::string_view text) {
    if (const std::optional<double> x = literal_number(text::trim(text))) return json::Value::number(*x);
    if (std::optional<json::Value> list = number_list_of(text)) return list;
    return number_rows_of(text);
}

}  // namespace

bool literal_stands_for(std::string_view literal, double number, double tolerance, double scale, double offset) {
    const std::optional<double> x = literal_number(literal);
    return x && std::isfinite(*x) && numbers_within(*x * scale + offset, number, tolerance);
}

std::optional<NumberListShape> number_list_shape(std::string_view text) {
    const std::optional<json::Value> list = number_list_of(text);
    if (!list) return std::nullopt;
    NumberListShape shape;
    shape.items = list->items().size();
    shape.finite = all_numbers_finite(*list);
    shape.depth = depth_along_first_items(*list);
    return shape;
}

bool write_same_numbers(std::string_view a, std::string_view b, double tolerance) {
    const std::optional<json::Value> x = numbers_written(a);
    const std::optional<json::Value> y = numbers_written(b);
    return x && y && same_numbers(*x, *y, tolerance);
}

namespace {

std::optional<ParsedUnit> unit_named_by(std::string_view text) {
    Result<ParsedUnit> parsed = parse_unit(text);
    if (!parsed.has_value()) return std::nullopt;
    return parsed.value();
}

}  // namespace

std::optional<Dimension> unit_kind_named_by(std::string_view text) {
    const std::optional<ParsedUnit> unit = unit_named_by(text);
    if (!unit) return std::nullopt;
    return unit->dimension;
}

bool literal_in_unit_stands_for(std::string_view literal, std::string_view unit, double number, double tolerance,
                                bool with_offset) {
    const std::optional<ParsedUnit> named = unit_named_by(unit);
    return named && literal_stands_for(literal, number, tolerance, named->scale, with_offset ? named->offset : 0.0);
}

namespace {

std::optional<json::Value> number_list_of(std::string_view text) {
    std::string_view trimmed = text::trim(text);
    std::string rewritten;
    if (trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')') {
        rewritten = "[" + std::string(trimmed.substr(1, trimmed.size() - 2)) + "]";
        trimmed = rewritten;
    }
    std::optional<json::Value> value;
    json::ParseResult strict = json::parse(trimmed);
    if (strict.ok()) {
        value = std::move(strict.value);
    } else {
        size_t position = 0;
        value = read_bracket_list(trimmed, position, 0);
        if (value && position != trimmed.size()) value.reset();
    }
    if (!value || !value->is_array() || value->items().size() > max_number_list_items) return std::nullopt;
    for (const json::Value& item : value->items())
        if (!is_number_list_item(item, 0)) return std::nullopt;
    // "[1,200, 850]" reads as JSON, but its numbers are not known; "[5, 10,]" has an empty item: the
    // reader refuses both so too.
    if (list_comma_text(trimmed) || empty_list_item_text(trimmed)) return std::nullopt;
    return value;
}


std::optional<json::Value> number_rows_of(std::string_view text) {
    std::vector<json::Value> rows;
    size_t items = 0;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(';', start), text.size());
        std::vector<json::Value> row;
        std::string_view rest = text.substr(start, end - start);
        while (!rest.empty()) {
            const size_t skip = rest.find_first_not_of(" \t,");
            if (skip == std::string_view::npos) break;
            rest.remove_prefix(skip);
            const size_t length = std::min(rest.find_first_of(" \t,"), rest.size());
            const std::optional<double> x = parse_float_text(rest.substr(0, length));
            if (!x || !std::isfinite(*x) || ++items > max_number_list_items) return std::nullopt;
            row.push_back(json::Value::number(*x));
            rest.remove_prefix(length);
        }
        if (row.empty()) return std::nullopt;
        rows.push_back(json::Value::array(std::move(row)));
        start = end + 1;
    }
    return json::Value::array(std::move(rows));
}

bool all_numbers_finite(const json::Value& list) {
    if (list.is_number()) return std::isfinite(list.as_double());
    for (const json::Value& item : list.items())
        if (!all_numbers_finite(item)) return false;
    return true;
}

}  // namespace

std::optional<Quantity> read_quantity(const InputValue& value, std::string_view own_unit) {
    switch (value.kind()) {
    case InputValue::Kind::Int: return Quantity{static_cast<double>(std::get<int64_t>(value.value)), std::string(own_unit)};
    case InputValue::Kind::Float: return Quantity{std::get<double>(value.value), std::string(own_unit)};
    case InputValue::Kind::Json: return std::nullopt;
    case InputValue::Kind::Text: break;
    }
    const std::string written = with_ascii_sign(text::trim(std::get<std::string>(value.value)));
    const size_t length = leading_number_length(written);
    if (length == 0) return std::nullopt;
    const std::optional<double> number = literal_number(std::string_view(written).substr(0, length));
    if (!number) return std::nullopt;
    const std::string_view unit = text::trim(std::string_view(written).substr(length));
    return Quantity{*number, std::string(unit.empty() ? own_unit : unit)};
}

InputValue value_handed_on(const ProcedureInput& input, InputValue read) {
    const auto* text = std::get_if<std::string>(&read.value);
    if (text == nullptr) return read;
    if (input.type == "integer") {
        const Coerced typed = coerce_input(input, read);
        if (const auto* whole = std::get_if<TypedInput>(&typed); whole && whole->kind() == TypedInput::Kind::Int)
            return InputValue::integer(std::get<int64_t>(whole->value));
        return read;
    }
    if (is_number_input(input)) {
        // A bare number for a quantity of a kind with a unit is in the kind's own unit: the number it
        // writes. Anything else (a unit after it) is the solve's to convert.
        const std::string_view t = text::trim(*text);
        const std::string signed_text = with_ascii_sign(t);
        const std::optional<double> x = parse_decimal_literal(signed_text);
        if (!t.empty() && x && std::isfinite(*x) && leading_number_length(signed_text) == signed_text.size())
            return InputValue::number(*x);
        return read;
    }
    if (input.type != "vector" && input.type != "matrix" && input.type != "edges") return read;
    // A list the input's own reading refuses ("[0, —1]") stays as written, for the solve to refuse as
    // it refuses that text; pairs of numbers for a pedigree are the capability's to name.
    if (input.type != "edges" && !std::holds_alternative<TypedInput>(coerce_input(input, read))) return read;
    std::optional<json::Value> list = number_list_of(*text);
    if (!list || !all_numbers_finite(*list)) return read;
    if (depth_along_first_items(*list) != (input.type == "vector" ? 1u : 2u)) return read;
    return InputValue::from_json(std::move(*list));
}

}  // namespace tal
