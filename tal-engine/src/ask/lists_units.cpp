#include "tal/ask/lists_units.hpp"

#include <algorithm>
#include <cmath>

#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

namespace unicode = tal::text;

constexpr size_t max_unit_tokens = 7;

bool is_unit_symbol(std::string_view text) {
    return !text.empty() && unicode::char_count(text) == 1 && UNIT_SYMBOLS.find(text) != std::string_view::npos;
}

// Whether the token at step k of a unit run (k = 1 right after the number) may join the unit.
bool may_join_unit(const QuestionToken& token, size_t k) {
    switch (token.kind) {
    case TokenKind::List: return false;
    case TokenKind::Word: return true;
    case TokenKind::Number:
        if (k >= 2) return true;
        [[fallthrough]];
    case TokenKind::Symbol:
        if (k == 1) return token.text == "%" || token.text == "°";
        return token.kind == TokenKind::Symbol && is_unit_symbol(token.text);
    }
    return false;
}

bool ends_unfinished(std::string_view text) {
    return !text.empty() && std::string_view("(*-/^").find(text.back()) != std::string_view::npos;
}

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
        unicode::Decoded d = unicode::decode_at(text, position);
        if (!unicode::is_white_space(d.code_point)) return;
        position += d.length;
    }
}

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

std::optional<UnitReading> read_unit_after(const std::vector<QuestionToken>& tokens, size_t position) {
    std::optional<UnitReading> best;
    std::string text;
    for (size_t k = 1; k <= max_unit_tokens; ++k) {
        if (position + k >= tokens.size()) break;
        const QuestionToken& token = tokens[position + k];
        // The tokens of a unit after its first are written together: "m s^-1" is the unit m.
        if (k >= 2 && token.after_space) break;
        if (!may_join_unit(token, k)) break;
        text += token.text;
        if (ends_unfinished(text)) continue;
        Result<ParsedUnit> parsed = parse_unit(text);
        if (parsed.has_value()) best = UnitReading{text, k, parsed.value()};
    }
    return best;
}

std::optional<json::Value> read_bracket_list(std::string_view text, size_t& position, size_t depth) {
    if (depth > max_list_depth || position >= text.size() || text[position] != '[') return std::nullopt;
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
            std::string_view run = text.substr(position, end - position);
            std::optional<double> x = parse_decimal_literal(run);
            if (!x || !std::isfinite(*x)) return std::nullopt;
            items.push_back(is_json_number_text(run) ? json::Value::number_text(std::string(run))
                                                     : json::Value::number(*x));
            position = end;
        }
        if (items.size() > max_list_items) return std::nullopt;
        skip_white_space(text, position);
        if (position >= text.size()) return std::nullopt;
        if (text[position] == ',') ++position;
        else if (text[position] != ']') return std::nullopt;
    }
}

std::string_view list_inner_text(std::string_view list) {
    std::string_view trimmed = unicode::trim(list);
    if (trimmed.size() < 2) return {};
    return unicode::trim(trimmed.substr(1, trimmed.size() - 2));
}

bool is_number_list_item(const json::Value& item, size_t depth) {
    if (item.is_number()) return true;
    if (!item.is_array() || depth + 1 > 2 || item.items().size() > max_list_items) return false;
    return std::all_of(item.items().begin(), item.items().end(),
                       [&](const json::Value& inner) { return is_number_list_item(inner, depth + 1); });
}

std::optional<json::Value> parse_number_list(std::string_view text) {
    std::string_view trimmed = unicode::trim(text);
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
    if (!value || !value->is_array() || value->items().size() > max_list_items) return std::nullopt;
    for (const json::Value& item : value->items())
        if (!is_number_list_item(item, 0)) return std::nullopt;
    // "[1,200, 850]" reads as JSON, but its numbers are not known; "[5, 10,]" has an empty item: the
    // solve refuses both so too.
    if (list_comma_text(trimmed) || empty_list_item_text(trimmed)) return std::nullopt;
    return value;
}

bool all_numbers_finite(const json::Value& list) {
    if (list.is_number()) return std::isfinite(list.as_double());
    for (const json::Value& item : list.items())
        if (!all_numbers_finite(item)) return false;
    return true;
}

std::optional<json::Value> parse_number_rows(std::string_view text) {
    std::vector<json::Value> rows;
    size_t items = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find(';', start), text.size());
        std::vector<json::Value> row;
        std::string_view rest = text.substr(start, end - start);
        while (!rest.empty()) {
            size_t skip = rest.find_first_not_of(" \t,");
            if (skip == std::string_view::npos) break;
            rest.remove_prefix(skip);
            size_t length = std::min(rest.find_first_of(" \t,"), rest.size());
            std::optional<double> x = parse_float_text(rest.substr(0, length));
            if (!x || !std::isfinite(*x) || ++items > max_list_items) return std::nullopt;
            row.push_back(json::Value::number(*x));
            rest.remove_prefix(length);
        }
        if (row.empty()) return std::nullopt;
        rows.push_back(json::Value::array(std::move(row)));
        start = end + 1;
    }
    return json::Value::array(std::move(rows));
}

bool numbers_close(double a, double b, double tolerance) {
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1e-300}) * tolerance;
}

bool number_lists_equal(const json::Value& a, const json::Value& b) {
    if (a.is_number() && b.is_number()) return numbers_close(a.as_double(), b.as_double(), 1e-9);
    if (!a.is_array() || !b.is_array() || a.items().size() != b.items().size()) return false;
    for (size_t i = 0; i < a.items().size(); ++i)
        if (!number_lists_equal(a.items()[i], b.items()[i])) return false;
    return true;
}

bool same_dimension(const Dimension& a, const Dimension& b) { return a == b; }

bool is_dimensionless(const Dimension& d) { return d == Dimension{}; }

size_t list_depth(const json::Value& list) {
    size_t depth = 0;
    const json::Value* level = &list;
    while (level->is_array()) {
        ++depth;
        if (level->items().empty()) break;
        level = &level->items().front();
    }
    return depth;
}

bool takes_list_depth(std::string_view type, size_t depth) {
    if (type == "vector") return depth == 1;
    if (type == "matrix" || type == "edges") return depth == 2;
    return false;
}

}  // namespace tal::ask
