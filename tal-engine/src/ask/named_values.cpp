// Values written after an input's own symbol and "=" or ":", read before any guessing.
#include <fmt/format.h>

#include <cmath>

#include "placement_stages.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

// The input a written symbol names, by the one lookup of symbols: the symbol as written first
// ("n_Aa" lands in n_Aa even beside n_AA), another case only when one symbol fits that way. When
// several fit only so, `ambiguous` names them and no input is meant.
const ProcedureInput* input_named(const Procedure& procedure, const QuestionToken& token,
                                  std::string* ambiguous = nullptr) {
    return text::find_by_symbol(
        procedure.inputs, token.text, [](const ProcedureInput& input) -> std::string_view { return input.symbol; },
        ambiguous);
}

bool ends_a_word_value(const std::vector<QuestionToken>& tokens, size_t v) {
    if (v + 1 >= tokens.size()) return true;
    const QuestionToken& next = tokens[v + 1];
    return (next.kind == TokenKind::Symbol && symbol_in(next.text, "!,.;?")) || next.lower == "and";
}

bool takes_number(const ProcedureInput& input) { return in_input_group(InputGroup::Number, input); }

// The next "symbol =" (or one of this capability's symbols and ":", since a tree or leaf states hold
// "name:" of their own) starts at j.
bool names_a_value_at(const Placement& p, size_t j) {
    const std::vector<QuestionToken>& tokens = p.tokens;
    if (j + 1 >= tokens.size() || tokens[j].kind != TokenKind::Word) return false;
    const std::string& sign = tokens[j + 1].text;
    if (sign == "=") return true;
    std::string ambiguous;
    return sign == ":" && (input_named(p.procedure, tokens[j], &ambiguous) != nullptr || !ambiguous.empty());
}

// Where a text written after its symbol ends: at the ",", ";" or "and" before the next "symbol =";
// right before a next "symbol =" written without one, less the linking words before it ("X with
// pedigree = ..."); else before the question's closing marks.
size_t written_text_end(const Placement& p, size_t v) {
    const std::vector<QuestionToken>& tokens = p.tokens;
    size_t end = tokens.size();
    while (end > v + 1 && tokens[end - 1].kind == TokenKind::Symbol && symbol_in(tokens[end - 1].text, ".?!")) --end;
    for (size_t j = v + 1; j + 1 < end; ++j) {
        if (!names_a_value_at(p, j)) continue;
        const QuestionToken& before = tokens[j - 1];
        const bool separator =
            (before.kind == TokenKind::Symbol && symbol_in(before.text, ",;")) || before.lower == "and";
        if (separator) return j - 1;
        size_t last = j;
        while (last > v + 1 && tokens[last - 1].kind == TokenKind::Word && text::char_count(tokens[last - 1].lower) > 1 &&
               is_stop_word(tokens[last - 1].lower))
            --last;
        return last;
    }
    return end;
}

// A text input takes whatever is written for it, of any shape: several sequences, a tree, taxa,
// leaf states. Whether it is a valid value is the capability's question.
std::optional<InputValue> written_text_value(Placement& p, size_t v) {
    const size_t end = written_text_end(p, v);
    if (end <= v) return std::nullopt;
    for (size_t k = v + 1; k < end; ++k) p.consumed[k] = true;
    return InputValue::text(joined_text(std::span<const QuestionToken>(p.tokens).subspan(v, end - v)));
}

std::optional<InputValue> word_value(Placement& p, const ProcedureInput& input, size_t v) {
    if (input.type != "text" && input.type != "choice") return std::nullopt;
    if (ends_a_word_value(p.tokens, v)) return InputValue::text(p.tokens[v].text);
    if (input.type == "text") return written_text_value(p, v);
    p.doubt(fmt::format("{} is written as an expression this reader does not read", input.symbol));
    return std::nullopt;
}

std::optional<InputValue> number_value(Placement& p, const ProcedureInput& input, size_t v) {
    // A choice written as a number (a logarithm base of 2 or 10) is the choice as written.
    if (input.type == "choice" && ends_a_word_value(p.tokens, v)) return InputValue::text(p.tokens[v].text);
    if (input.type == "text") return written_text_value(p, v);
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
    if (!list) {
        // Pairs of names ("[P-S, Q-S]") are the inner text the capability reads; any other text
        // input takes the bracketed text with whatever follows it.
        if (input.type == "text") return written_text_value(p, v);
        if (input.type != "edges") return std::nullopt;
        return InputValue::text(std::string(list_inner_text(p.tokens[v].text)));
    }
    if (!all_numbers_finite(*list)) return std::nullopt;
    return InputValue::from_json(std::move(*list));
}

}  // namespace

void place_named_values(Placement& p) {
    const std::vector<QuestionToken>& tokens = p.tokens;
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
        switch (tokens[v].kind) {
        case TokenKind::Word: value = word_value(p, *input, v); break;
        case TokenKind::Number: value = number_value(p, *input, v); break;
        case TokenKind::List: value = list_value(p, *input, v); break;
        case TokenKind::Symbol:
            if (input->type == "text") value = written_text_value(p, v);
            break;
        }
        if (!value) {
            bool not_a_value = tokens[v].kind == TokenKind::Word || tokens[v].kind == TokenKind::Symbol;
            if (not_a_value && takes_number(*input)) p.written_without_value.insert(input->symbol);
            continue;
        }
        if (p.placed.contains(input->symbol)) p.doubt(fmt::format("{} is given twice", input->symbol));
        p.placed.insert_or_assign(input->symbol, std::move(*value));
        p.consumed[i] = p.consumed[i + 1] = p.consumed[v] = true;
    }
}

}  // namespace tal::ask
