// The single numbers left after the named values and the lists, given to the number inputs they
// fit by unit kind, where the words around them point clearly.
#include <fmt/format.h>

#include <cmath>

#include "placement_stages.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/written_value.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

struct NumberCandidate {
    size_t token = 0;
    bool percent = false;
    std::optional<UnitReading> unit;
    size_t span = 0;
    size_t end = 0;  // the end of its written value (number_value_end)
    std::vector<ContextWord> context;
};

bool unit_is_pure(const std::optional<UnitReading>& unit) { return !unit || is_dimensionless(unit->unit.dimension); }

bool fits(const Placement& p, const NumberCandidate& c, const ProcedureInput& input) {
    const std::string& x = p.tokens[c.token].text;
    if (!is_number_literal(x)) return false;  // no value at all: nothing to place
    if (const Dimension* dim = input_dimension(p.model, input)) {
        if (!c.unit || !same_dimension(c.unit->unit.dimension, *dim)) return false;
    } else if (!unit_is_pure(c.unit)) {
        return false;
    }
    return input.type != "integer" || (is_whole_number_literal(x) && writes_whole_number(x) && !c.percent);
}

WordSet meaning_set(const std::string& meaning) {
    WordSet set;
    for (std::string& w : content_words(meaning)) set.insert(std::move(w));
    return set;
}

WordSet result_word_set(const ProcedureOutput& output) {
    WordSet set = meaning_set(output.meaning);
    for (const std::string& piece : cut_at(text::to_lower(output.symbol), '_'))
        if (!piece.empty()) set.insert(normalize_word(piece));
    return set;
}

bool meaning_is_generic(const std::string& meaning) {
    for (const std::string& w : content_words(meaning))
        if (!in_table(GENERIC_WORDS, w) && text::char_count(w) >= 2) return false;
    return true;
}

// The last number with no words of its own may fill the last required input when that input is
// a pure number whose meaning says nothing either, and the number's words name no output.
bool fallback_fits(const Placement& p, const NumberCandidate& c, const std::vector<float>& row,
                   const ProcedureInput& input) {
    for (float s : row)
        if (s != 0.0f) return false;
    if (input_dimension(p.model, input) || !unit_is_pure(c.unit)) return false;
    if (input.type == "integer" && !is_whole_number_literal(p.tokens[c.token].text)) return false;
    if (!is_number_literal(p.tokens[c.token].text) || !meaning_is_generic(input.meaning)) return false;
    for (const ProcedureOutput& output : p.procedure.outputs)
        if (context_overlap_score(c.context, meaning_set(output.meaning), p.index.idf) > 0.0f) return false;
    return true;
}

// The value of a number placed in an input: the number with its "%" or unit, and anything after it
// that is no word of the input's meaning, as typed, read by the one reader of a value's text. An
// integer input keeps the exact whole number the reader accepted.
ValueRead stated_value(const Placement& p, const NumberCandidate& c, const ProcedureInput& input, bool unread_after) {
    const std::span<const QuestionToken> tokens(p.tokens);
    const size_t end = unread_after ? c.end : std::min(tokens.size(), c.token + 1 + c.span);
    ValueRead read = read_value_text(p.model, input, written_text(tokens.subspan(c.token, end - c.token)));
    if (const auto* value = std::get_if<InputValue>(&read); value && input.type == "integer" && end == c.token + 1) {
        InputValue whole = value_handed_on(input, *value);
        if (const auto* exact = std::get_if<int64_t>(&whole.value);
            exact && std::fabs(static_cast<double>(*exact)) <= max_exact_whole)
            return whole;
    }
    return read;
}

// The most words looked at before a number for the carrier that leads to it.
constexpr size_t max_words_before = 6;

// What stands between the last carrier before a number and the number ("of about 2", "is ≈ 2"), or
// a symbol right before it ("≈ 2"): a mark that says the number is not the value, as typed; nothing
// when only carriers stand there.
std::optional<std::string> mark_before(const Placement& p, const ProcedureInput& input, size_t number) {
    const std::span<const QuestionToken> tokens(p.tokens);
    auto text_from = [&](size_t from) {
        std::string text = " ";
        for (size_t k = from; k <= number; ++k) {
            if (k > from && tokens[k].after_space) text += ' ';
            text += tokens[k].written;
        }
        return text;
    };
    if (number == 0) return std::nullopt;
    const QuestionToken& before = tokens[number - 1];
    const bool between_numbers = number >= 2 && tokens[number - 2].kind == TokenKind::Number;
    if (before.kind == TokenKind::Symbol && !between_numbers && !symbol_in(before.text, ",;.?!()[]{}")) {
        const ValueMark mark = read_value_mark(text_from(number - 1), Door::Question);
        if (mark.kind == ValueMark::Kind::Refused) return mark.mark;
    }
    // Words between a carrier and the number ("of about 2", "of very nearly 2"), none of the input's
    // own meaning: the stretch begins with the first carrier after the input's words, and whatever
    // stands between it and the number is judged by the one table. Without a carrier the words are
    // the sentence's ("after 2 minutes").
    if (before.kind != TokenKind::Word || is_meaning_word(input, before)) return std::nullopt;
    size_t from = number - 1;
    while (from > 0 && number - from < max_words_before && tokens[from - 1].kind == TokenKind::Word &&
           !is_meaning_word(input, tokens[from - 1]))
        --from;
    for (size_t k = from; k + 1 < number; ++k) {
        const bool carrier = std::any_of(value_carriers.begin(), value_carriers.end(), [&](const Carrier& c) {
            return (c.doors & static_cast<uint8_t>(Door::Question)) != 0 && c.text == tokens[k].lower;
        });
        if (!carrier) continue;
        const ValueMark mark = read_value_mark(text_from(k), Door::Question);
        if (mark.kind == ValueMark::Kind::Refused) return mark.mark;
        return std::nullopt;
    }
    return std::nullopt;
}

// The first token of the number's written value that the reading does not read: after the
// number, its "%" or unit, only words of the input's own meaning may stand.
std::optional<size_t> first_unread_after(const Placement& p, const NumberCandidate& c, const ProcedureInput& input) {
    const size_t read = c.token + 1 + c.span;
    for (size_t k = read; k < c.end; ++k)
        if (!is_meaning_word(input, p.tokens[k])) return k;
    return std::nullopt;
}

}  // namespace

void place_numbers(Placement& p) {
    const std::vector<QuestionToken>& tokens = p.tokens;
    const std::vector<std::string> symbols = input_symbols(p.procedure);
    std::vector<NumberCandidate> candidates;
    for (size_t t = 0; t < tokens.size(); ++t) {
        if (tokens[t].kind != TokenKind::Number || p.consumed[t]) continue;
        if (t > 0 && tokens[t - 1].text == "^") continue;  // an exponent is no value
        // "10,000" is one number that may be 10000 or 10.000: refused whole, never read in parts.
        if (t >= 2 && is_comma_in_number(tokens, t - 1)) continue;
        if (t + 2 < tokens.size() && is_comma_in_number(tokens, t + 1)) {
            size_t end = t + 1;
            while (end + 1 < tokens.size() && is_comma_in_number(tokens, end)) end += 2;
            const std::string written = joined_text(std::span<const QuestionToken>(tokens).subspan(t, end - t));
            p.doubt(comma_in_number_text(written));
            p.unread(written);
            continue;
        }
        NumberCandidate c;
        c.token = t;
        c.percent = t + 1 < tokens.size() && tokens[t + 1].text == "%";
        c.unit = read_unit_after(tokens, t);
        c.span = c.percent ? 1 : c.unit ? c.unit->tokens : 0;
        c.end = number_value_end(tokens, t, symbols);
        c.context = value_context_words(tokens, t, c.span);
        candidates.push_back(std::move(c));
    }
    std::vector<const ProcedureInput*> inputs = unplaced_inputs(p.procedure.inputs, InputGroup::Number, p.placed);
    std::erase_if(inputs, [&](const ProcedureInput* input) { return p.written_without_value.contains(input->symbol); });
    std::vector<WordSet> input_sets;
    for (const ProcedureInput* input : inputs) input_sets.push_back(input_words(*input));

    ScoreMatrix scores;
    for (const NumberCandidate& c : candidates) {
        std::vector<float> row(inputs.size(), 0.0f);
        for (size_t k = 0; k < inputs.size(); ++k)
            if (fits(p, c, *inputs[k])) row[k] = context_overlap_score(c.context, input_sets[k], p.index.idf);
        scores.push_back(std::move(row));
    }
    MarginAssignment assignment = assign_by_margin(scores, candidates.size(), 1.5f);

    size_t unplaced = assignment.unplaced_rows.size();
    if (unplaced == 1) {
        std::vector<size_t> required;
        for (size_t k : assignment.unplaced_columns)
            if (inputs[k]->required) required.push_back(k);
        size_t row = assignment.unplaced_rows.front();
        if (required.size() == 1 && fallback_fits(p, candidates[row], scores[row], *inputs[required.front()])) {
            assignment.pairs.emplace_back(row, required.front());
            unplaced = 0;
        }
    }

    for (auto [row, column] : assignment.pairs) {
        const NumberCandidate& c = candidates[row];
        const ProcedureInput& input = *inputs[column];
        // A number is read whole or not at all, as after its symbol: "10^4", "10 thousand" and
        // "0.1 M" are never placed as their first number. What stands after it besides words of
        // the input's meaning is the one reader's to read with it, or to refuse with its reason.
        const bool unread_after = first_unread_after(p, c, input).has_value();
        const size_t end = unread_after ? c.end : std::min(tokens.size(), c.token + 1 + c.span);
        const std::span<const QuestionToken> value(tokens.data() + c.token, end - c.token);
        if (std::optional<std::string> mark = mark_before(p, input, c.token)) {
            p.doubt(fmt::format("{} {}: {}", *mark, joined_text(value),
                                refused_mark_reason(input.symbol, *mark, written_text(value))));
            p.unread(joined_text(value));
            continue;
        }
        ValueRead read = stated_value(p, c, input, unread_after);
        if (const auto* refused = std::get_if<ValueRefusal>(&read)) {
            p.doubt(fmt::format("{}: {}", joined_text(value), refused->reason));
            p.unread(joined_text(value));
            continue;
        }
        float own = context_overlap_score(c.context, input_sets[column], p.index.idf);
        for (const ProcedureOutput& output : p.procedure.outputs) {
            if (context_overlap_score(c.context, result_word_set(output), p.index.idf) > own) {
                p.doubt(
                    fmt::format("the words before {} describe a result, not {}", tokens[c.token].text, input.symbol));
                break;
            }
        }
        p.placed.insert_or_assign(input.symbol, std::move(std::get<InputValue>(read)));
    }
    if (unplaced > 0)
        for (size_t row : assignment.unplaced_rows) p.unread(tokens[candidates[row].token].text);
}

}  // namespace tal::ask
