// The single numbers left after the named values and the lists, given to the number inputs they
// fit by unit kind, where the words around them point clearly.
#include <fmt/format.h>

#include <algorithm>
#include <array>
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

bool unit_is_pure(const std::optional<UnitReading>& unit) { return !unit || is_dimensionless(unit->dimension); }

bool fits(const Placement& p, const NumberCandidate& c, const ProcedureInput& input) {
    const std::string& x = p.tokens[c.token].text;
    if (!is_number_literal(x)) return false;  // no value at all: nothing to place
    if (const Dimension* dim = input_dimension(p.model, input)) {
        if (!c.unit || !same_dimension(c.unit->dimension, *dim)) return false;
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
    // Words that follow no word of the input's meaning are the sentence's, read as the number's
    // context ("number of rooted trees for 5 taxa"): only a bound or an estimate written against the
    // number ("for about 5 taxa") is a mark, the fewest words that make one.
    if (from == 0 || !is_meaning_word(input, tokens[from - 1])) {
        for (size_t k = number; k-- > from;) {
            if (tokens[k].kind != TokenKind::Word) break;
            if (std::optional<ValueMark> mark = leading_refused_mark(text_from(k))) return mark->mark;
        }
        return std::nullopt;
    }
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

// ---- a value after the input's meaning ----

// A name a person gives a number input by: its meaning up to its first note ("Michaelis constant
// (concentration)" is named "Michaelis constant"), and, for a meaning that gives its unit, also
// without it ("sodium concentration in mM" is also named "sodium concentration"). Made once for a
// reading, as tokens.
struct MeaningName {
    const ProcedureInput* input = nullptr;
    std::vector<QuestionToken> words;
};

std::vector<MeaningName> meaning_names(const Procedure& procedure) {
    std::vector<MeaningName> names;
    for (const ProcedureInput& input : procedure.inputs) {
        if (!in_input_group(InputGroup::Number, input)) continue;
        std::string_view meaning = input.meaning;
        meaning = text::trim(meaning.substr(0, meaning.find_first_of("(,:;")));
        auto add = [&](std::string_view name) {
            std::vector<QuestionToken> words = tokenize_question(name);
            if (!words.empty()) names.push_back({&input, std::move(words)});
        };
        add(meaning);
        if (const size_t in = meaning.rfind(" in "); in != std::string_view::npos)
            add(text::trim(meaning.substr(0, in)));
    }
    return names;
}

// How closely the question's tokens from `at` spell a name: 2 as written (the first word in any
// case, as a sentence may begin with it), 1 only ignoring case, 0 not at all.
int spelt_at(std::span<const QuestionToken> tokens, size_t at, const std::vector<QuestionToken>& name) {
    if (at + name.size() > tokens.size()) return 0;
    int closeness = 2;
    for (size_t k = 0; k < name.size(); ++k) {
        const QuestionToken& token = tokens[at + k];
        if (token.lower != name[k].lower || (k > 0 && !token.after_space && name[k].after_space)) return 0;
        if (k > 0 && token.text != name[k].text) closeness = 1;
    }
    return closeness;
}

bool is_carrier_at(std::span<const QuestionToken> tokens, size_t k) {
    if (k >= tokens.size()) return false;
    return is_carrier_word(tokens[k]) || (tokens[k].kind == TokenKind::Symbol && symbol_in(tokens[k].text, "=:"));
}

// An input named by its meaning at `at` and followed by a carrier ("k-mer length of", "Michaelis
// constant is"): the input and the first token after the carrier. The longest name counts, and a
// name that fits several inputs alike ("number of ab haplotypes" written in one case for n_AB and
// n_ab) names none of them.
struct MeaningNamed {
    const ProcedureInput* input = nullptr;
    size_t value = 0;
};
std::optional<MeaningNamed> named_by_meaning_at(const std::vector<MeaningName>& names,
                                                std::span<const QuestionToken> tokens, size_t at) {
    const ProcedureInput* best = nullptr;
    std::pair<size_t, int> best_fit{0, 0};  // the name's length in tokens, then how closely it is spelt
    bool several = false;
    for (const MeaningName& name : names) {
        const std::pair<size_t, int> fit{name.words.size(), spelt_at(tokens, at, name.words)};
        if (fit.second == 0 || !is_carrier_at(tokens, at + name.words.size()) || fit < best_fit) continue;
        several = fit == best_fit && best != name.input;
        if (fit > best_fit || !several) best = name.input;
        best_fit = fit;
    }
    if (!best || several) return std::nullopt;
    return MeaningNamed{best, at + best_fit.first + 1};
}

// The words that may join a value to the next input named by its meaning ("a k-mer length of 2
// and a sequence length of 10", "a Michaelis constant of 2 for a maximum rate of 10"), saying
// nothing of the value. The list holds what may stand there, so a bound, an estimate, a magnitude
// or a negation ("or less", "thousand", "not") keeps the words the value's.
bool joins_named_values(const QuestionToken& token) {
    static constexpr std::array<std::string_view, 13> words{"and", "with", "a",  "an",    "the",   "at",  "for",
                                                            "of",  "in",   "by", "given", "using", "from"};
    return token.kind == TokenKind::Word && std::find(words.begin(), words.end(), token.lower) != words.end();
}

// A word that names another input of the capability than `input`, and none of its own or a unit:
// a word of its meaning, its symbol or one of its choices ("with the kosambi map").
bool names_another_input(const Procedure& procedure, const ProcedureInput& input, const QuestionToken& token) {
    if (token.kind != TokenKind::Word || is_meaning_word(input, token)) return false;
    return std::any_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const ProcedureInput& other) {
        if (&other == &input || is_input_unit_word(other, token)) return false;
        const bool choice = std::any_of(other.choices.begin(), other.choices.end(),
                                        [&](const std::string& c) { return text::to_lower(c) == token.lower; });
        return choice || token.text == other.symbol || is_meaning_word(other, token);
    });
}

// From `k` (after a blank), words that only lead to other values: joining words and words naming
// another input, at least one of those, up to a number or where the next input is named by its
// meaning and carrier, or, led by a joining word, to the end of the phrase ("with the kosambi map").
bool leads_to_next_named(const Placement& p, const std::vector<MeaningName>& names, const ProcedureInput& input,
                         size_t k, size_t end) {
    const std::span<const QuestionToken> tokens(p.tokens);
    if (!tokens[k].after_space) return false;
    bool named = false;
    for (size_t j = k; j < end; ++j) {
        const QuestionToken& token = tokens[j];
        if (named_by_meaning_at(names, tokens, j)) return true;
        if (token.kind == TokenKind::Number || token.kind == TokenKind::List) return named;
        if (joins_named_values(token)) continue;
        if (!names_another_input(p.procedure, input, token)) return false;
        named = true;
    }
    // To the end of the phrase only after a joining word: "50 or less" names no strand.
    return named && joins_named_values(tokens[k]);
}

// Where the text written after a meaning and its carrier ends: at the next separator, the end of
// the sentence or the next value's name, as after a symbol, and also where words begin that only
// lead to the next input's value. A bracket opened at its start is followed to its closing one.
size_t meaning_value_end(const Placement& p, const std::vector<MeaningName>& names, const ProcedureInput& input,
                         size_t v, const std::vector<std::string>& symbols) {
    const std::span<const QuestionToken> tokens(p.tokens);
    size_t from = v;
    if (tokens[v].kind == TokenKind::Symbol && symbol_in(tokens[v].text, "([{")) {
        auto text_of = [](const QuestionToken& t) -> std::string_view { return t.text; };
        if (std::optional<size_t> close = text::bracketed_end(tokens, v, tokens.size(), text_of)) from = *close - 1;
    }
    const size_t end = std::max(number_phrase(tokens, from, symbols).end, v + 1);
    for (size_t k = from + 1; k < end; ++k)
        if (leads_to_next_named(p, names, input, k, end)) return k;
    return end;
}

// "0. 5" is one text, though its point followed by a blank would end a sentence: where it ends,
// for the reader to refuse whole.
size_t past_point_then_digits(std::span<const QuestionToken> tokens, size_t v, size_t end) {
    const bool point_then_digits = end == v + 1 && tokens[v].kind == TokenKind::Number && v + 2 < tokens.size() &&
                                   tokens[v + 1].text == "." && !tokens[v + 1].after_space &&
                                   tokens[v + 2].kind == TokenKind::Number && tokens[v + 2].after_space;
    return point_then_digits ? v + 3 : end;
}

}  // namespace

bool writes_a_value(std::span<const QuestionToken> tokens, size_t v, size_t end) {
    const QuestionToken& first = tokens[v];
    if (first.kind == TokenKind::Number || first.kind == TokenKind::List) return true;
    if (first.kind == TokenKind::Symbol) {
        const bool ends_here = v + 1 == tokens.size() || tokens[v + 1].after_space;
        return !symbol_in(first.text, ",;") && !(symbol_in(first.text, "?!.") && ends_here);
    }
    bool worded = false;
    for (size_t k = v; k < end; ++k) {
        const QuestionToken& token = tokens[k];
        if (token.kind == TokenKind::Number || token.kind == TokenKind::List) return true;
        if (is_carrier_word(token)) {
            if (worded) return false;
            continue;
        }
        worded = true;
    }
    constexpr size_t most_words_alone = 3;
    if (end - v > most_words_alone) return false;
    return std::none_of(tokens.begin() + static_cast<std::ptrdiff_t>(v),
                        tokens.begin() + static_cast<std::ptrdiff_t>(end), [](const QuestionToken& token) {
                            return token.kind == TokenKind::Word &&
                                   (is_carrier_word(token) || is_stop_word(token.lower) || is_meaningless(token));
                        });
}

bool meaning_named_at(const Placement& p, const ProcedureInput& input, size_t at) {
    const std::vector<MeaningName> names = meaning_names(p.procedure);
    // The symbol may stand inside the meaning ("score of each gap position is -1" names gap): a
    // name that begins at or before it and runs past it, to its carrier.
    size_t longest = 0;
    for (const MeaningName& name : names) longest = std::max(longest, name.words.size());
    for (size_t from = at >= longest ? at - longest + 1 : 0; from <= at; ++from) {
        const std::optional<MeaningNamed> named = named_by_meaning_at(names, p.tokens, from);
        // A meaning of one word that is the symbol itself ("x") names it as the symbol does.
        if (named && named->input == &input && named->value > at + 2) return true;
    }
    return false;
}

size_t before_next_meaning(const Placement& p, const ProcedureInput& input, size_t v, size_t end) {
    const std::vector<MeaningName> names = meaning_names(p.procedure);
    if (names.empty()) return end;
    const std::span<const QuestionToken> tokens(p.tokens);
    const std::vector<std::string> symbols = input_symbols(p.procedure);
    // Only where the next input is named by its meaning, its carrier and what the meaning's own stage
    // takes for a value: "x is the one" is prose a text may hold.
    auto names_a_value_from = [&](size_t k) {
        for (size_t j = k; j < end; ++j)
            if (const std::optional<MeaningNamed> named = named_by_meaning_at(names, tokens, j))
                return named->input != &input && named->value < tokens.size() &&
                       writes_a_value(tokens, named->value,
                                      meaning_value_end(p, names, *named->input, named->value, symbols));
        return false;
    };
    text::BracketNesting nesting;
    for (size_t k = v; k < end; ++k) {
        if (k > v && nesting.depth() == 0 && leads_to_next_named(p, names, input, k, end) && names_a_value_from(k)) {
            // The separator or the clause's own small words before them ("…, where the") are no
            // part of the value either.
            while (k - 1 > v && ((tokens[k - 1].kind == TokenKind::Symbol && symbol_in(tokens[k - 1].text, ",;")) ||
                                 (tokens[k - 1].text == tokens[k - 1].lower && is_stop_word(tokens[k - 1].lower))))
                --k;
            return k;
        }
        nesting.read(tokens[k].text);
    }
    return end;
}

// "with a k-mer length of 2", "the Michaelis constant is 3": the text written after an input's
// meaning and its carrier is that input's, found here and read whole by the one reader of a value's
// text. What it refuses is refused with its reason, and no later stage takes a number out of it.
void place_meaning_values(Placement& p) {
    const std::span<const QuestionToken> tokens(p.tokens);
    const std::vector<std::string> symbols = input_symbols(p.procedure);
    const std::vector<MeaningName> names = meaning_names(p.procedure);
    if (names.empty()) return;
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (p.consumed[i] || tokens[i].kind != TokenKind::Word) continue;
        const std::optional<MeaningNamed> named = named_by_meaning_at(names, tokens, i);
        if (!named || named->value >= tokens.size() || p.consumed[named->value]) continue;
        const ProcedureInput& input = *named->input;
        if (p.placed.contains(input.symbol) || p.written_without_value.contains(input.symbol)) continue;
        const size_t v = named->value;
        const size_t phrase_end = meaning_value_end(p, names, input, v, symbols);
        if (!writes_a_value(tokens, v, phrase_end)) continue;
        size_t end = past_point_then_digits(tokens, v, phrase_end);
        // The words that close a sentence, written apart after the value ("2 please"), are read as
        // nothing, as after a symbol.
        if (const size_t closing = closing_token_count(tokens.subspan(v + 1, end - v - 1));
            closing > 0 && tokens[end - closing].after_space)
            end -= closing;
        const std::span<const QuestionToken> written = tokens.subspan(v, end - v);
        for (size_t k = i; k < end; ++k) p.consumed[k] = true;
        ValueRead read = read_value_text(p.model, input, written_text(written));
        if (const auto* refused = std::get_if<ValueRefusal>(&read)) {
            p.doubt(fmt::format("{}: {}", written_text(written), refused->reason));
            p.written_without_value.insert(input.symbol);
            i = end - 1;
            continue;
        }
        const bool one_number = written.size() == 1 && written.front().kind == TokenKind::Number;
        if (one_number && input_dimension(p.model, input)) {
            p.doubt(fmt::format("{} needs a unit of its kind", input.symbol));
            p.written_without_value.insert(input.symbol);
            i = end - 1;
            continue;
        }
        InputValue value = std::move(std::get<InputValue>(read));
        if (is_blank_text(value)) {
            i = end - 1;
            continue;
        }
        // An integer input keeps the exact whole number the reader accepted, as a stated number does.
        if (input.type == "integer" && one_number) {
            InputValue whole = value_handed_on(input, value);
            if (const auto* exact = std::get_if<int64_t>(&whole.value);
                exact && std::fabs(static_cast<double>(*exact)) <= max_exact_whole)
                value = std::move(whole);
        }
        p.placed.insert_or_assign(input.symbol, std::move(value));
        i = end - 1;
    }
}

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
        // A magnitude further on in the number's phrase ("for 5 taxa in thousands") changes what
        // the number meant, past the prose words that end its value: the reader reads them together.
        for (size_t k = c.end, phrase_end = number_phrase(tokens, t, symbols).end; k < phrase_end; ++k)
            if (tokens[k].kind == TokenKind::Word && is_magnitude_word(tokens[k].lower)) c.end = k + 1;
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
        mark_value_context(p, input, c.token, end - 1);
    }
    if (unplaced > 0)
        for (size_t row : assignment.unplaced_rows) p.unread(tokens[candidates[row].token].text);
}

}  // namespace tal::ask
