#include "tal/engine/value_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tal/engine/coerce.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal {

namespace {

namespace msg {
constexpr std::string_view not_own_unit = "'{}' is not {}: write the value in {}, the unit of {}";
constexpr std::string_view unit_for_pure = "'{}' is a unit, but {} is a pure number: write it without a unit";
constexpr std::string_view no_unit_of = "'{}' is not a unit of {}, which takes a plain number: write only the value of {} ({})";
constexpr std::string_view not_kind_unit = "'{}' is not a unit of {}: write the value of {} in a unit of its kind";
constexpr std::string_view not_read_after = "'{}' after {} is not read; write the value in {}, the unit of {}";
constexpr std::string_view too_deep = "{} nests its brackets deeper than {} levels";
constexpr std::string_view too_many = "allows at most {} entries, got {}";
constexpr std::string_view no_fraction = "'%' is for a fraction, and {} ({}) is none: write the value of {} itself";
}  // namespace msg

constexpr std::string_view minus_sign = "\u2212";

ValueRefusal refusal(std::string reason) { return ValueRefusal{std::move(reason)}; }

// "%" is a share of a whole: read only for an input whose meaning says it is a fraction, proportion,
// frequency, probability or percentage, or names the range 0 to 1. Km, pH and a score are none.
bool is_fraction_input(const ProcedureInput& input) {
    const std::string meaning = text::to_ascii_lower(input.meaning);
    static constexpr std::string_view shares[] = {"fraction", "proportion", "frequenc", "probabilit", "percent",
                                                  "0 to 1",   "0 and 1",    "(0, 1)",   "0 < "};
    for (std::string_view share : shares)
        if (meaning.find(share) != std::string::npos) return true;
    return false;
}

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
        pieces.push_back(symbol.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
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
    for (std::string_view piece : symbol_pieces(input.symbol))
        if (piece == unit) return true;
    const std::optional<std::string> own = input_unit_of(input);
    return own && same_unit(text::trim(unit), *own);
}

// Text after a number that is written as a unit: "%", or a word beginning with a letter or "°"
// that the unit reader takes ("mM", "kg", "°C"). Other text ("/2", "apples") is left to the type.
bool written_as_unit(std::string_view rest) {
    if (rest == "%") return true;
    const char32_t first = text::decode_at(rest, 0).code_point;
    return text::is_alphabetic(first) || first == U'\u00b0' || first == U'\u00b5';
}

ValueRead number_text_value(const Model& model, const ProcedureInput& input, std::string_view text,
                            const InputValue& as_written) {
    if (std::optional<std::string> number = number_with_comma(text)) return refusal(comma_in_number_text(*number));
    if (std::optional<std::string> blank = blank_in_number_text(text)) return refusal(std::move(*blank));
    // A quantity of a kind with a unit is read, converted or refused where it is solved.
    if (kind_dimension(model, input)) return as_written;
    std::string_view t = text::trim(text);
    std::string signed_text;
    if (t.starts_with(minus_sign)) {
        signed_text = "-" + std::string(t.substr(minus_sign.size()));
        t = signed_text;
    }
    const size_t length = leading_number_length(t);
    if (length == 0) return as_written;
    const std::string_view rest = text::trim(t.substr(length));
    if (rest.empty() || !written_as_unit(rest)) return as_written;
    const std::string_view number = t.substr(0, length);
    // A unit the model reads ("mM") or the input's own: read as a question reads it. A word after
    // the number of an input in its own unit is not that unit ("50 nM" for an input in mM); other
    // words stay for the input's type to refuse.
    if (rest != "%" && !is_own_unit(input, rest) && !parse_unit(rest).has_value()) {
        const std::optional<std::string> own = input_unit_of(input);
        if (!own || words_of(rest).size() != 1) return as_written;
        return refusal(fmt::format(msg::not_read_after, rest, number, *own, input.symbol));
    }
    return read_number_value(model, input, number, rest);
}

// "(799, 10)" is a list as "[799, 10]" is, as a question reads it.
std::string square_brackets(std::string_view text) {
    const std::string_view t = text::trim(text);
    if (t.size() < 2 || t.front() != '(') return std::string(text);
    auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
    if (text::bracketed_end(t, 0, t.size(), byte) != t.size()) return std::string(text);
    return "[" + std::string(t.substr(1, t.size() - 2)) + "]";
}

// Limits checked while the text is read, before any item is made: a list nested deeper than a
// JSON document may be, and a vector longer than the input allows, are refused at the cost of one
// pass over the text.
std::optional<ValueRefusal> list_limits(const ProcedureInput& input, std::string_view text) {
    size_t depth = 0;
    for (char c : text) {
        if (text::is_opening_bracket(static_cast<unsigned char>(c)) && ++depth > json::default_max_depth)
            return refusal(fmt::format(msg::too_deep, quote_for_message(text::trim(text)), json::default_max_depth));
        if (text::is_closing_bracket(static_cast<unsigned char>(c)) && depth > 0) --depth;
    }
    if (input.type != "vector" || !input.max_length) return std::nullopt;
    const size_t items = count_list_items(text);
    if (items > *input.max_length) return refusal(fmt::format(msg::too_many, *input.max_length, items));
    return std::nullopt;
}

}  // namespace

std::optional<std::string> input_unit_of(const ProcedureInput& input) {
    static constexpr std::string_view no_unit[] = {"a", "an", "the", "each", "one", "its", "their", "this", "that"};
    const std::vector<std::string_view> words = words_of(input.meaning);
    for (size_t k = 0; k + 1 < words.size(); ++k) {
        const std::string next = text::to_ascii_lower(words[k + 1]);
        const bool stop = std::find(std::begin(no_unit), std::end(no_unit), next) != std::end(no_unit);
        if (text::to_ascii_lower(words[k]) == "in" && !stop && text::is_alphabetic(text::decode_at(words[k + 1], 0).code_point))
            return std::string(words[k + 1]);
    }
    // A piece of the symbol is no unit to offer: the "m" of N_m stands for males, not metres.
    return std::nullopt;
}

ValueRead read_number_value(const Model& model, const ProcedureInput& input, std::string_view number,
                            std::optional<std::string_view> unit) {
    const std::optional<double> x = parse_float_text(number);
    // A whole number is the integer input's to read from its text, which says whether it is exact.
    const bool whole = input.type == "integer";
    const InputValue plain = x && !whole ? InputValue::number(*x) : InputValue::text(std::string(number));
    if (!unit || unit->empty()) return plain;
    const Dimension* dim = kind_dimension(model, input);
    const std::optional<std::string> own = input_unit_of(input);
    if (*unit == "%" && !dim) {
        // A share of what? An input in mM or cM is not a fraction of anything.
        if (own) return refusal(fmt::format(msg::not_own_unit, *unit, *own, *own, input.symbol));
        if (!is_fraction_input(input)) return refusal(fmt::format(msg::no_fraction, input.symbol, input.meaning, input.symbol));
        if (!x || whole) return InputValue::text(fmt::format("{} {}", number, *unit));
        return InputValue::number(*x / 100.0);
    }
    if (is_own_unit(input, *unit)) return plain;
    const Result<ParsedUnit> parsed = parse_unit(*unit);
    if (parsed.has_value() && dim && parsed.value().dimension == *dim)
        return InputValue::text(fmt::format("{} {}", number, *unit));
    if (own) return refusal(fmt::format(msg::not_own_unit, *unit, *own, *own, input.symbol));
    if (parsed.has_value() && !dim) return refusal(fmt::format(msg::unit_for_pure, *unit, input.symbol));
    if (!dim) return refusal(fmt::format(msg::no_unit_of, *unit, input.symbol, input.symbol, input.meaning));
    return refusal(fmt::format(msg::not_kind_unit, *unit, input.symbol, input.symbol));
}

ValueRead read_value_text(const Model& model, const ProcedureInput& input, std::string_view text) {
    const InputValue as_written = InputValue::text(std::string(text));
    if (is_number_input(input)) return number_text_value(model, input, text, as_written);
    if (input.type == "vector" || input.type == "matrix" || input.type == "edges")
        if (std::optional<ValueRefusal> refused = list_limits(input, text)) return std::move(*refused);
    if (input.type == "vector") {
        const std::string list = square_brackets(text);
        if (std::optional<std::string> empty = empty_list_item_text(list)) return refusal(std::move(*empty));
        if (std::optional<std::string> commas = list_comma_text(list, LineBreaks::Blanks))
            return refusal(std::move(*commas));
        return InputValue::text(list);
    }
    if (input.type == "matrix") {
        // Rows may be cut at ";" and at line breaks; only the numbers within a row are items.
        if (std::optional<std::string> empty = empty_list_item_text(text, ItemSeparators::Commas))
            return refusal(std::move(*empty));
        return as_written;
    }
    return as_written;
}

}  // namespace tal
