#include "engine/value_literals.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/value_lists.hpp"
#include "engine/value_reading.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/json.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal {

namespace {

// The reader's own numbers. Only the reader reads a number or a unit out of a value's text: this
// file, and value_number.cpp for the one number of a number input with its unit. A door that could
// reach these would read a value its own way, so they have no name outside this file, and a door
// asks the questions of value_text.hpp instead, none of which gives a number back.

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
    position = text.size() - text::trim_start(text.substr(position)).size();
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

std::optional<double> literal_number(std::string_view literal) { return parse_decimal_literal(literal); }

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

std::optional<std::string> whole_product_text(std::string_view literal, unsigned factor) {
    const std::optional<double> x = literal_number(literal);
    if (!x) return std::nullopt;
    const double product = *x * double(factor);
    if (!std::isfinite(product) || std::fabs(product) > 9007199254740992.0 || product != std::floor(product))
        return std::nullopt;
    return fmt::format("{}", static_cast<int64_t>(product));
}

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

// A unit as the unit reader reads it, a molar concentration ("mM", "µM", "nM", "M") as its moles
// per litre, which the unit table writes so; "cM" is a centimorgan, never a concentration. Nothing
// for a unit with an offset (°C).
std::optional<ParsedUnit> unit_of_one_size(std::string_view unit) {
    std::string written(text::trim(unit));
    static constexpr std::string_view molar[] = {"M", "mM", "\u00b5M", "uM", "nM", "pM"};
    if (std::find(std::begin(molar), std::end(molar), written) != std::end(molar)) {
        written.pop_back();
        written += "mol/L";
    }
    const std::optional<ParsedUnit> read = unit_named_by(written);
    if (!read || read->offset != 0.0) return std::nullopt;
    return read;
}

}  // namespace

bool same_quantity_unit(std::string_view written, std::string_view own) {
    const std::optional<ParsedUnit> a = unit_of_one_size(written);
    const std::optional<ParsedUnit> b = unit_of_one_size(own);
    return a && b && a->dimension == b->dimension && std::fabs(a->scale / b->scale - 1.0) < 1e-12;
}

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
    // "[1,200, 850]" and "[100,200,300]" read as JSON, but their numbers are not known; "[5, 10,]"
    // has an empty item: the reader refuses them all so too.
    if (list_comma_text(trimmed) || comma_list_readings(trimmed) || empty_list_item_text(trimmed)) return std::nullopt;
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
    case InputValue::Kind::Int:
        return Quantity{static_cast<double>(std::get<int64_t>(value.value)), std::string(own_unit)};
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
