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

// A number is read whole or not at all: its written value (the number, what is written against
// it, and the words right after it) must be the number with a unit of its kind, "%", or words of
// the input's own meaning ("10 copies"). Anything else ("10^4", "10k", "10 thousand", "1_787",
// "0.1 M", "3 per minute") refuses the value with a doubt that quotes it, and the number is used
// by no later stage.
std::optional<InputValue> number_value(Placement& p, const ProcedureInput& input, size_t i, size_t v,
                                       const std::vector<std::string>& symbols, size_t& end) {
    if (!takes_number(input)) return std::nullopt;
    const QuestionToken& number = p.tokens[v];
    end = number_value_end(p.tokens, v, symbols);
    std::optional<UnitReading> unit = read_unit_after(p.tokens, v);
    if (unit && v + unit->tokens >= end) unit.reset();
    const bool percent = v + 1 < end && p.tokens[v + 1].text == "%";
    size_t read_end = v + 1;
    if (const Dimension* dim = input_dimension(p.model, input)) {
        if (!unit || !same_dimension(unit->unit.dimension, *dim)) {
            p.doubt(fmt::format("{} needs a unit of its kind", input.symbol));
            return std::nullopt;
        }
        read_end += unit->tokens;
    } else if (unit && !is_dimensionless(unit->unit.dimension)) {
        p.doubt(fmt::format("{} is a pure number, but a unit is written after it", input.symbol));
        return std::nullopt;
    } else if (percent) {
        ++read_end;
    }
    const std::span<const QuestionToken> tokens(p.tokens);
    size_t unread = read_end;
    while (unread < end && is_meaning_word(input, tokens[unread])) ++unread;
    if (unread < end) {
        p.doubt(fmt::format("{} = {}: '{}' after {} is not read; write the number alone", p.tokens[i].text,
                            joined_text(tokens.subspan(v, end - v)), joined_text(tokens.subspan(unread, end - unread)),
                            number.text));
        p.written_without_value.insert(input.symbol);
        for (size_t k = v; k < end; ++k) p.consumed[k] = true;
        return std::nullopt;
    }
    // A number beyond the range of a double, or a whole number too large for an integer input to
    // hold exactly, is left for the later stages, which count it as unread.
    if (!std::isfinite(number.value)) return std::nullopt;
    if (input.type == "integer" && std::fabs(number.value) > max_exact_whole) return std::nullopt;
    if (input_dimension(p.model, input)) return InputValue::text(fmt::format("{} {}", number.text, unit->text));
    if (percent) return InputValue::number(number.value / 100.0);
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
            case TokenKind::Number: value = number_value(p, *input, i, v, symbols, end); break;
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
