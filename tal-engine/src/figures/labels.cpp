/*
 * Writes a swept number back into a list of inputs, and builds the titles and labels that name
 * quantities on a figure. A changed number is first written in the form its input had (inside a
 * text, in a list, whole, or with a unit), and the list is then copied with that one text put in.
 * Labels are put together from a base, an entry and a unit, and the string helpers below shorten
 * or recase them by characters rather than bytes where letters may be longer than one byte.
 */
#include "tal/figures/labels.hpp"

#include <fmt/format.h>

#include <cmath>

#include "tal/engine/figure_services.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

// Limits the base alone; the entry and unit are added after the cut and may take a label past it.
constexpr size_t quantity_label_length = 48;
// Below the micro sign every character takes the ASCII case rule.
constexpr char32_t first_non_ascii_cased = 0xB5;

// x to the nearest whole number, halves away from zero, saturating.
std::string whole_text(double x) { return fmt::format("{}", saturating_i64(std::round(x))); }

// Writes the list with one value exchanged; an index past the end changes none. A matrix of four
// values in two columns has a blank within each row and "; " before the third value.
std::string list_text(const SweepCandidate& candidate, double x) {
    std::vector<double> numbers = candidate.values;
    if (candidate.index < numbers.size()) numbers[candidate.index] = x;
    // Zero columns would make the remainder below divide by zero.
    size_t columns = candidate.columns == 0 ? 1 : candidate.columns;
    std::string out;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out += !candidate.matrix ? ", " : (i % columns == 0 ? "; " : " ");
        out += format_float_repr(numbers[i]);
    }
    return out;
}

// The order of the tests matters: a number inside a text wins over a list element, and neither
// gets the unit text. In "n = 12 per arm" with start 4 and end 6, an x of 15.2 gives "n = 15 per
// arm".
std::string changed_text(const SweepCandidate& candidate, double x) {
    if (candidate.text_number) {
        const TextNumber& t = *candidate.text_number;
        return t.text.substr(0, t.start) + whole_text(x) + t.text.substr(t.end);
    }
    if (candidate.location == CandidateLocation::Element) return list_text(candidate, x);
    if (candidate.integer) return whole_text(x);
    std::string out = format_float_repr(x);
    if (!candidate.unit_text.empty()) out += " " + candidate.unit_text;
    return out;
}

}  // namespace

InputList inputs_with_number(const InputList& inputs, const SweepCandidate& candidate, double x) {
    return inputs_with_text(inputs, candidate.name, changed_text(candidate, x));
}

// Keeps the order and length of the list. The named input becomes a text whatever kind it was, and
// a name that matches nothing leaves plain clones.
InputList inputs_with_text(const InputList& inputs, std::string_view name, std::string_view text) {
    InputList changed;
    changed.reserve(inputs.size());
    for (const auto& [input_name, value] : inputs)
        changed.emplace_back(input_name,
                             input_name == name ? InputValue::text(std::string(text)) : clone_input_value(value));
    return changed;
}

namespace {

// A quantity's meaning (or name), its ", entry k" and its " (unit)".
struct QuantityParts {
    std::string base, entry, unit;
};

QuantityParts quantity_parts(const std::vector<AnswerOutput>& outputs, const QuantityRef& ref) {
    // The index counts from 0 and the label from 1, so index 0 reads ", entry 1". Without a
    // matching output, the bare name stands with no unit.
    QuantityParts p{ref.name, ref.index ? fmt::format(", entry {}", *ref.index + 1) : std::string(), {}};
    if (const AnswerOutput* output = first_output_named(outputs, ref.name)) {
        if (!output->meaning.empty()) p.base = output->meaning;
        // A unit of "1" marks a pure number and is not shown.
        if (!output->unit_text.empty() && output->unit_text != "1") p.unit = fmt::format(" ({})", output->unit_text);
    }
    return p;
}

}  // namespace

// Only the base is shortened, so a long meaning can't push out the entry or unit that tells two
// labels apart.
std::string quantity_label(const std::vector<AnswerOutput>& outputs, const QuantityRef& ref) {
    const QuantityParts p = quantity_parts(outputs, ref);
    return shorten_title(capitalize_first(p.base), quantity_label_length) + p.entry + p.unit;
}

std::string quantity_axis_label(const std::vector<AnswerOutput>& outputs, const QuantityRef& ref) {
    const QuantityParts p = quantity_parts(outputs, ref);
    return capitalize_first(p.base) + p.entry + p.unit;
}

std::string input_axis_label(const SweepCandidate& candidate) {
    // Whole: the axis fits its title to the room it has (draw_axes), dropping an aside before the unit.
    std::string label = capitalize_first(candidate.label);
    if (!candidate.display_unit.empty() && candidate.display_unit != "1")
        label += fmt::format(" ({})", candidate.display_unit);
    return label;
}

std::string meaning_or_name(const std::vector<AnswerOutput>& outputs, std::string_view name) {
    const AnswerOutput* output = first_output_named(outputs, name);
    if (output == nullptr) return std::string(name);
    return output->meaning.empty() ? output->name : output->meaning;
}

std::string capitalize_first(std::string_view s) {
    if (s.empty()) return {};
    text::Decoded first = text::decode_at(s, 0);
    std::string rest(s.substr(first.length));
    if (first.code_point < first_non_ascii_cased) {
        return std::string(1, text::ascii_upper(s[0])) + rest;
    }
    // The first character goes over with all its bytes, since a letter such as "é" takes two in
    // UTF-8.
    return text::to_upper(s.substr(0, first.length)) + rest;
}

// Cuts at the last " (", so "Rate (per site) (1/s)" keeps "(per site)". A text that does not end
// in ")" stays whole.
std::string drop_parenthesized_tail(std::string_view s) {
    if (s.empty() || s.back() != ')') return std::string(s);
    size_t open = s.rfind(" (");
    if (open == std::string_view::npos) return std::string(s);
    return std::string(s.substr(0, open));
}

namespace {

// The text without its bracketed asides (" (per site)", " [a, b]"), spaces joined.
std::string without_asides(std::string_view s) {
    std::string out;
    int depth = 0;
    for (char c : s) {
        if (c == '(' || c == '[') {
            // Taking the blanks before an aside leaves just the one after it: "Rate (per site) of
            // growth" becomes "Rate of growth".
            if (depth++ == 0)
                while (!out.empty() && out.back() == ' ') out.pop_back();
            continue;
        }
        // Either kind of closing bracket ends a level. One with no opening before it falls through
        // and is kept as text.
        if ((c == ')' || c == ']') && depth > 0) {
            --depth;
            continue;
        }
        if (depth == 0) out += c;
    }
    return std::string(text::trim(out));
}

}  // namespace

// Gives up as little as it can: the whole title if it fits, then the title without asides, then a
// cut at a blank. With n = 10, "Growth rate of cells" has room for 7 characters, "Growth ", and
// ends as "Growth...".
std::string shorten_title(std::string_view s, size_t n) {
    if (text::char_count(s) <= n) return std::string(s);
    std::string plain = without_asides(s);
    if (!plain.empty() && text::char_count(plain) <= n) return plain;
    // A title that is all asides would leave nothing to cut, so the cut falls back to the full
    // text.
    if (plain.empty()) plain = std::string(s);
    const size_t room = n > 3 ? n - 3 : 0;
    std::string_view cut = text::char_slice(plain, 0, room);
    // End after a whole word: a word cut in two can read as another word.
    if (const size_t space = cut.rfind(' '); space != std::string_view::npos && space > 0) cut = cut.substr(0, space);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == ',' || cut.back() == ';' || cut.back() == ':'))
        cut.remove_suffix(1);
    return std::string(cut) + "...";
}

// Keeps the open brackets as a stack, so kinds must match in nesting order: "([a])" closes,
// "([a)]" does not, and a text without brackets does.
bool brackets_close(std::string_view s) {
    std::string open;
    for (char c : s) {
        if (c == '(' || c == '[') open += c;
        else if (c == ')' || c == ']') {
            if (open.empty() || open.back() != (c == ')' ? '(' : '[')) return false;
            open.pop_back();
        }
    }
    return open.empty();
}

// Lowers the first letter only where the word is a capital followed by lowercase letters alone.
// "Growth rate" becomes "growth rate", while "DNA", "X" and "K2" stay, as lowering them could
// change their meaning. Blanks before the word are kept.
std::string lowercase_first_word(std::string_view s) {
    size_t start = 0;
    while (start < s.size() && text::is_white_space(text::decode_at(s, start).code_point))
        start += text::decode_at(s, start).length;
    if (start >= s.size()) return std::string(s);
    size_t end = start;
    size_t count = 0;
    bool rest_lower = true;
    bool first_upper = false;
    while (end < s.size()) {
        text::Decoded d = text::decode_at(s, end);
        if (text::is_white_space(d.code_point)) break;
        bool ascii_upper = text::is_ascii_upper(d.code_point);
        bool ascii_lower = text::is_ascii_lower(d.code_point);
        if (count == 0)
            first_upper = ascii_upper || (text::is_uppercase(d.code_point) && text::is_alphabetic(d.code_point));
        else
            rest_lower = rest_lower &&
                         (ascii_lower || (text::is_lowercase(d.code_point) && text::is_alphabetic(d.code_point)));
        ++count;
        end += d.length;
    }
    // A single letter is left alone because it may be a symbol. A digit, hyphen or comma inside
    // the word also clears rest_lower.
    if (!first_upper || count < 2 || !rest_lower) return std::string(s);
    size_t first_length = text::decode_at(s, start).length;
    return std::string(s.substr(0, start)) + text::to_lower(s.substr(start, first_length)) +
           std::string(s.substr(start + first_length));
}

}  // namespace tal
