/*
 * Reads the unit written after a number in a tokenized question, and holds small helpers for list
 * text, dimensions and list nesting. The unit reader joins tokens one by one, asks after each
 * complete piece whether it names a unit, and remembers the longest that did. The functions keep
 * no state between calls.
 */
#include "tal/ask/lists_units.hpp"

#include <algorithm>
#include <cmath>

#include "tal/text.hpp"

namespace tal::ask {

namespace {

namespace unicode = tal::text;

constexpr size_t max_unit_tokens = 7;

// Length is counted in characters, not bytes, so a symbol encoded in several bytes can still
// qualify.
bool is_unit_symbol(std::string_view text) {
    return !text.empty() && unicode::char_count(text) == 1 && UNIT_SYMBOLS.find(text) != std::string_view::npos;
}

// Whether the token at step k of a unit run (k = 1 right after the number) may join the unit.
bool may_join_unit(const QuestionToken& token, size_t k) {
    switch (token.kind) {
    case TokenKind::List: return false;
    case TokenKind::Word: return true;
    case TokenKind::Number:
        // A number may continue a unit, as an exponent does, but cannot start one.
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
        // A later match overwrites an earlier one, and a longer text that names no unit leaves the
        // shorter reading in place. `k` is the number of tokens the unit takes up.
        if (std::optional<Dimension> kind = unit_kind_named_by(text)) best = UnitReading{text, k, *kind};
    }
    return best;
}

// Drops the first and last character without checking that they are brackets: "[ 1, 2 ]" gives "1,
// 2". The result views the caller's text, which must outlive it.
std::string_view list_inner_text(std::string_view list) {
    std::string_view trimmed = unicode::trim(list);
    if (trimmed.size() < 2) return {};
    return unicode::trim(trimmed.substr(1, trimmed.size() - 2));
}

bool same_dimension(const Dimension& a, const Dimension& b) { return a == b; }

bool is_dimensionless(const Dimension& d) { return d == Dimension{}; }

bool takes_list_depth(std::string_view type, size_t depth) {
    if (type == "vector") return depth == 1;
    if (type == "matrix" || type == "edges") return depth == 2;
    return false;
}

}  // namespace tal::ask
