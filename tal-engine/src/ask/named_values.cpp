// Values written after an input's own symbol and "=" or ":", read before any guessing.
#include <fmt/format.h>

#include <cmath>

#include "placement_stages.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/written_value.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

// The input a written symbol names, by the one lookup of symbols: the symbol as written first
// ("n_Aa" lands in n_Aa even beside n_AA), another case only when one symbol fits that way. When
// several fit only so, `ambiguous` names them and no input is meant.
const ProcedureInput* input_named(const Procedure& procedure, const QuestionToken& token, std::string* ambiguous) {
    return text::find_by_symbol(
        procedure.inputs, token.text, [](const ProcedureInput& input) -> std::string_view { return input.symbol; },
        ambiguous);
}

bool takes_number(const ProcedureInput& input) { return in_input_group(InputGroup::Number, input); }

// The value of a text, choice or parent-child-pairs input written from v, and where it ends: a list
// of numbers as written, else whatever the one rule of written values gives. Whether it is a valid
// value is the capability's question.
std::optional<InputValue> written_value(const Placement& p, const ProcedureInput& input, size_t v,
                                        const std::vector<std::string>& symbols, size_t& end) {
    const QuestionToken& first = p.tokens[v];
    if (first.kind == TokenKind::List) {
        if (std::optional<json::Value> list = parse_number_list(first.text)) {
            if (!all_numbers_finite(*list)) return std::nullopt;
            end = v + 1;
            return InputValue::from_json(std::move(*list));
        }
    }
    end = written_value_end(p.tokens, v, symbols);
    if (end <= v) return std::nullopt;
    // Pairs of names in brackets ("[P-S, Q-S]") are the inner text the capability reads.
    if (input.type == "edges" && end == v + 1 && first.kind == TokenKind::List)
        return InputValue::text(std::string(list_inner_text(first.text)));
    return InputValue::text(joined_text(std::span<const QuestionToken>(p.tokens).subspan(v, end - v)));
}

std::optional<InputValue> number_value(Placement& p, const ProcedureInput& input, size_t v) {
    if (!takes_number(input)) return std::nullopt;
    const QuestionToken& number = p.tokens[v];
    std::optional<UnitReading> unit = read_unit_after(p.tokens, v);
    if (const Dimension* dim = input_dimension(p.model, input)) {
        if (!unit || !same_dimension(unit->unit.dimension, *dim)) {
            p.doubt(fmt::format("{} needs a unit of its kind", input.symbol));
            return std::nullopt;
        }
        for (size_t k = 1; k <= unit->tokens && v + k < p.tokens.size(); ++k) p.consumed[v + k] = true;
        return InputValue::text(fmt::format("{} {}", number.text, unit->text));
    }
    if (unit && !is_dimensionless(unit->unit.dimension)) {
        p.doubt(fmt::format("{} is a pure number, but a unit is written after it", input.symbol));
        return std::nullopt;
    }
    // A number beyond the range of a double, or a whole number too large for an integer input to
    // hold exactly, is left for the later stages, which count it as unread.
    if (!std::isfinite(number.value)) return std::nullopt;
    if (input.type == "integer" && std::fabs(number.value) > max_exact_whole) return std::nullopt;
    if (v + 1 < p.tokens.size() && p.tokens[v + 1].text == "%") {
        p.consumed[v + 1] = true;
        return InputValue::number(number.value / 100.0);
    }
    return InputValue::number(number.value);
}

std::optional<InputValue> list_value(Placement& p, const ProcedureInput& input, size_t v) {
    if (takes_number(input)) return std::nullopt;
    std::optional<json::Value> list = parse_number_list(p.tokens[v].text);
    if (!list || !all_numbers_finite(*list)) return std::nullopt;
    return InputValue::from_json(std::move(*list));
}

}  // namespace

void place_named_values(Placement& p) {
    const std::vector<QuestionToken>& tokens = p.tokens;
    const std::vector<std::string> symbols = input_symbols(p.procedure);
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Word || (tokens[i + 1].text != "=" && tokens[i + 1].text != ":")) continue;
        const size_t v = i + 2;
        std::string ambiguous;
        const ProcedureInput* input = input_named(p.procedure, tokens[i], &ambiguous);
        if (!input) {
            const bool value_like = tokens[v].kind == TokenKind::Number || tokens[v].kind == TokenKind::List;
            // A symbol that fits several inputs only ignoring case names none of them: its value
            // must not land in one the user did not write.
            const bool fits_several = !ambiguous.empty();
            if (fits_several) p.doubt(std::move(ambiguous));
            // A symbol of another capability with a value: this capability cannot use the value.
            if (value_like && (fits_several || p.index.input_symbols.contains(tokens[i].lower))) {
                p.consumed[v] = true;
                ++p.reading.unread;
            }
            continue;
        }
        std::optional<InputValue> value;
        size_t end = v + 1;
        if (takes_written_value(*input)) {
            value = written_value(p, *input, v, symbols, end);
        } else {
            switch (tokens[v].kind) {
            case TokenKind::Number: value = number_value(p, *input, v); break;
            case TokenKind::List: value = list_value(p, *input, v); break;
            case TokenKind::Word:
            case TokenKind::Symbol: break;
            }
        }
        if (!value) {
            bool not_a_value = tokens[v].kind == TokenKind::Word || tokens[v].kind == TokenKind::Symbol;
            if (not_a_value && takes_number(*input)) p.written_without_value.insert(input->symbol);
            continue;
        }
        if (p.placed.contains(input->symbol)) p.doubt(fmt::format("{} is given twice", input->symbol));
        p.placed.insert_or_assign(input->symbol, std::move(*value));
        for (size_t k = i; k < end; ++k) p.consumed[k] = true;
        // The tokens of a value are that value: a leaf "A:1" inside a tree names no input.
        i = end - 1;
    }
}

}  // namespace tal::ask
