// Values written after an input's own symbol and "=" or ":", read before any guessing.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "placement_stages.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/written_value.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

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

// How a refusal quotes the symbol and what joins it to its value: the carrier word as typed ("Km
// is"), or "=" for a sign, so the user sees the wording they wrote.
std::string named_as(std::span<const QuestionToken> tokens, size_t i, size_t v) {
    if (v > i + 1 && is_carrier_word(tokens[v - 1])) return fmt::format("{} {}", tokens[i].text, tokens[v - 1].text);
    return fmt::format("{} =", tokens[i].text);
}

// A unit written for a number: after it ("250 nM", "250nM", "250 (nM)", "100 [mM]") or beside the
// symbol ("dnac2 (nM) = 250"), as written.
struct WrittenUnit {
    std::string text;
};

std::optional<InputValue> read_value_at(Placement& p, const ProcedureInput& input, size_t i, size_t v,
                                        const std::optional<WrittenUnit>& beside,
                                        const std::vector<std::string>& symbols, size_t& end);
bool read_as_nothing(const Placement& p, const ProcedureInput& input, std::span<const QuestionToken> rest,
                     size_t phrase_end, bool before_next_value);
// A value written after marks, where it ends and why it is refused (marked_value, below).
struct MarkedValue {
    size_t end = 0;
    std::string reason;
};
std::optional<MarkedValue> marked_value(const Placement& p, const ProcedureInput& input, size_t i,
                                        const std::vector<std::string>& symbols);

// "; // RAxML best tree", "; # field counts": a ";" right after a value, and signs after it to the
// next separator, are the value's too, as a solve of the same text reads them; the next input's
// "symbol =", or words alone, after the ";" are not. Where the value then ends.
size_t past_comment_after(const Placement& p, const ProcedureInput& input, size_t end,
                          const std::vector<std::string>& symbols) {
    if (end >= p.tokens.size() || p.tokens[end].text != ";") return end;
    const NumberPhrase after = number_phrase(p.tokens, end, symbols);
    if (after.end <= end + 1) return end;
    const std::span<const QuestionToken> rest = std::span<const QuestionToken>(p.tokens).subspan(end + 1,
                                                                                                 after.end - end - 1);
    const bool signs = std::any_of(rest.begin(), rest.end(),
                                   [](const QuestionToken& token) { return token.kind == TokenKind::Symbol; });
    return signs && !read_as_nothing(p, input, rest, after.end, after.before_next_value) ? after.end : end;
}

// A text ends before the next input named with a carrier and marks before its value ("seq =
// ACGT, enzyme is about EcoRI"), and the separator before it: that value is refused on its own, as
// solving it is, never read into the text.
size_t before_marked_value(const Placement& p, size_t v, size_t end, const std::vector<std::string>& symbols) {
    const std::span<const QuestionToken> tokens(p.tokens);
    for (size_t k = v + 1; k + 1 < end; ++k) {
        if (tokens[k].kind != TokenKind::Word || !is_carrier_word(tokens[k + 1])) continue;
        std::string ambiguous;
        const ProcedureInput* next = input_named(p.procedure, tokens[k], &ambiguous);
        if (next == nullptr || !marked_value(p, *next, k, symbols)) continue;
        const QuestionToken& before = tokens[k - 1];
        const bool separator = (before.kind == TokenKind::Symbol && symbol_in(before.text, ",;")) ||
                               (before.kind == TokenKind::Word && before.lower == "and");
        return separator && k - 1 > v ? k - 1 : k;
    }
    return end;
}

// The texts this question writes for the capability's other inputs of words (a tree, a pedigree),
// where a word after a value may be one of their names, however the question names them: after the
// input's symbol and "=", ":" or a carrier word ("tree is ((…))"), and every bracketed text with a
// "," inside that is not the value's own at `v` ("Faith's PD on ((An:1,Ty:2):3,C:4) for taxa = …"),
// which is where a tree's leaves or a pedigree's individuals are written whatever words name them.
std::vector<std::string> texts_written_beside(const Placement& p, const ProcedureInput& input,
                                              const std::vector<std::string>& symbols, size_t v) {
    std::vector<std::string> beside;
    const std::span<const QuestionToken> tokens(p.tokens);
    for (size_t j = 0; j + 2 < tokens.size(); ++j) {
        const bool carried = tokens[j + 1].text == "=" || tokens[j + 1].text == ":" || is_carrier_word(tokens[j + 1]);
        if (tokens[j].kind != TokenKind::Word || !carried) continue;
        std::string ambiguous;
        const ProcedureInput* other = input_named(p.procedure, tokens[j], &ambiguous);
        if (other == nullptr || other->symbol == input.symbol || !takes_written_value(*other)) continue;
        const size_t end = written_value_end(tokens, j + 2, symbols);
        if (end > j + 2) beside.push_back(written_text(tokens.subspan(j + 2, end - j - 2)));
    }
    auto text_of = [](const QuestionToken& t) -> std::string_view { return t.text; };
    for (size_t j = 0; j < tokens.size(); ++j) {
        if (j == v || tokens[j].kind != TokenKind::Symbol || !symbol_in(tokens[j].text, "([")) continue;
        const std::optional<size_t> end = text::bracketed_end(tokens, j, tokens.size(), text_of);
        if (!end) continue;
        const std::span<const QuestionToken> inside = tokens.subspan(j, *end - j);
        if (std::any_of(inside.begin(), inside.end(), [](const QuestionToken& t) { return t.text == ","; }))
            beside.push_back(written_text(inside));
        j = *end - 1;
    }
    return beside;
}

// The value of a text, choice or parent-child-pairs input written from v, and where it ends: a list
// of numbers as a list is read, else the text the one rule of written values locates, read whole by
// the one reader of a value's text. Whether it is a valid value is the capability's question.
std::optional<InputValue> written_value(Placement& p, const ProcedureInput& input, size_t i, size_t v,
                                        const std::vector<std::string>& symbols, size_t& end) {
    const QuestionToken& first = p.tokens[v];
    if (first.kind == TokenKind::List && number_list_shape(first.text))
        return read_value_at(p, input, i, v, std::nullopt, symbols, end);
    end = written_value_end(p.tokens, v, symbols, WrittenSpan::Whole);
    if (end <= v) return std::nullopt;
    if (input.type == "choice") end = choice_value_end(p.tokens, input, v, end);
    end = before_marked_value(p, v, end, symbols);
    end = before_next_meaning(p, input, v, end);
    // What stands after the value to the end of its phrase ("// best tree", "(the child)") is the
    // reader's to read with it, as a solve of the same text reads it, unless it is read as nothing.
    // Words alone after it are judged as after a number; a bracket or a sign among them ("(the
    // child)", "// best tree") makes them the value's.
    if (const NumberPhrase phrase = number_phrase(p.tokens, end - 1, symbols); phrase.end > end) {
        const std::span<const QuestionToken> rest = std::span<const QuestionToken>(p.tokens).subspan(end,
                                                                                                     phrase.end - end);
        const bool signs = std::any_of(rest.begin(), rest.end(),
                                       [](const QuestionToken& token) { return token.kind == TokenKind::Symbol; });
        if (signs && !read_as_nothing(p, input, rest, phrase.end, phrase.before_next_value)) end = phrase.end;
    }
    end = past_comment_after(p, input, end, symbols);
    const std::span<const QuestionToken> written = std::span<const QuestionToken>(p.tokens).subspan(v, end - v);
    // In a question, words without meaning after the value are the question's, unless the value
    // holds them: a name written for another input ("taxa = Hs Mm Ty" of a tree with a leaf Ty).
    const ValueRead read =
        read_value(p.model, input, written_text(written),
                   ValueSetting{Door::Question, true, texts_written_beside(p, input, symbols, v)})
            .read;
    if (const auto* refused = std::get_if<ValueRefusal>(&read)) {
        p.doubt(fmt::format("{} {}: {}", named_as(p.tokens, i, v), joined_text(written), refused->reason));
        p.record(input, i, end, p.reading.doubts.back());
        p.written_without_value.insert(input.symbol);
        for (size_t k = v; k < end; ++k) p.consumed[k] = true;
        return std::nullopt;
    }
    // Pairs of names in brackets ("[P-S, Q-S]") are the inner text the capability reads.
    // Taken from the text as typed, as every door takes it: "P−S" keeps its minus sign.
    if (input.type == "edges" && end == v + 1 && first.kind == TokenKind::List)
        if (const auto* typed = std::get_if<std::string>(&std::get<InputValue>(read).value))
            return InputValue::text(std::string(list_inner_text(*typed)));
    return std::get<InputValue>(read);
}

// The words that may join a value to the next "symbol =" while saying nothing of the value
// ("n = 10 in a population of Ne = 10000"). The table lists what may stand, not what may not: a
// bound, an estimate, a range, a share, a magnitude or a negation ("or so", "each", "at most",
// "circa", "not") is none of them, whether or not anyone has written it before.
bool joins_next_value(std::string_view word) {
    static constexpr std::array<std::string_view, 44> words{
        "a",     "an",    "the",  "of",    "in",    "on",   "at",    "for",  "and",  "is",      "are",
        "was",   "were",  "be",   "been",  "by",    "with", "from",  "as",   "that", "this",    "these",
        "those", "it",    "its",  "which", "where", "when", "there", "then", "we",   "you",     "your",
        "our",   "their", "they", "given", "using", "if",   "has",   "have", "let",  "suppose", "assume"};
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A unit written anywhere in a question: the unit an input of the capability is given in ("nM" of
// dnac1, "mM" of Na), or one the unit reader knows ("kg"). A piece of a symbol is no unit: "Aa"
// before "n_Aa =" names that next input.
bool is_unit_word(const Procedure& procedure, const QuestionToken& token) {
    if (token.kind != TokenKind::Word) return false;
    for (const ProcedureInput& input : procedure.inputs) {
        const std::optional<std::string> unit = input_unit(input);
        if (unit && (token.text == *unit ||
                     (*unit == text::to_lower(*unit) && normalize_word(token.lower) == normalize_word(*unit))))
            return true;
    }
    return unit_kind_named_by(token.text).has_value();
}

bool content_words_contain(std::string_view meaning, const std::string& word) {
    const std::vector<std::string> words = content_words(meaning);
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Where a value's phrase runs into the next "symbol =" with no separator, the words between are
// read as nothing when each is a stop word that says nothing of a value, or a word of that next
// input's own name or meaning (and not of the input the value is written for): "n = 10 in a
// population of Ne = 10000". Never a number or a mark, a word written against the value, a
// magnitude ("10k", "10 k"), a unit, a bound, an approximation, a range or a negation.
bool leads_to_next_value(const Placement& p, const ProcedureInput& input, const ProcedureInput* next,
                         const QuestionToken& token, bool against_value) {
    if (token.kind != TokenKind::Word || against_value) return false;
    const std::string word = text::without_apostrophes(token.lower);
    if (joins_next_value(word) || is_meaningless(token)) return true;
    if (is_unit_word(p.procedure, token)) return false;
    // Here a generic word of a meaning ("number of …") counts as that meaning's own: it names
    // nothing, it only leads on to the next input.
    const std::string normal = normalize_word(word);
    const bool generic = in_table(GENERIC_WORDS, normal);
    auto of_meaning = [&](const ProcedureInput& in) {
        return is_meaning_word(in, token) || (generic && content_words_contain(in.meaning, normal));
    };
    return next != nullptr && of_meaning(*next) && !of_meaning(input);
}

// The tokens after a value (and its unit) to the end of its phrase are read as nothing: the words
// that close a sentence ("please", "thanks") written apart from it, or the words that lead to the
// next "symbol =" (above). An article leads on to what follows it: with nothing after it ("C = 80
// the") it is no closing word, and the reader refuses it with the value, as solving the text does.
bool read_as_nothing(const Placement& p, const ProcedureInput& input, std::span<const QuestionToken> rest,
                     size_t phrase_end, bool before_next_value) {
    if (rest.empty()) return true;
    if (rest.front().after_space && closing_token_count(rest) == rest.size()) return true;
    if (!before_next_value) return false;
    std::string ambiguous;
    const ProcedureInput* next = input_named(p.procedure, p.tokens[phrase_end], &ambiguous);
    for (size_t k = 0; k < rest.size(); ++k)
        if (!leads_to_next_value(p, input, next, rest[k], k == 0 && !rest[k].after_space)) return false;
    return true;
}

// The unit written in brackets right at `k` ("(nM)", or a List token "[mM]"): its text and the end
// of the brackets; nothing when no bracket stands there.
std::optional<std::pair<WrittenUnit, size_t>> bracketed_unit(std::span<const QuestionToken> tokens, size_t k,
                                                             size_t limit) {
    if (k >= limit) return std::nullopt;
    if (tokens[k].kind == TokenKind::List && tokens[k].text.starts_with("["))
        return std::pair{WrittenUnit{std::string(list_inner_text(tokens[k].text))}, k + 1};
    if (tokens[k].text != "(" && tokens[k].text != "[") return std::nullopt;
    auto text_of = [](const QuestionToken& t) -> std::string_view { return t.text; };
    const std::optional<size_t> close = text::bracketed_end(tokens, k, limit, text_of);
    if (!close || *close < k + 3) return std::nullopt;
    std::string inner;
    for (size_t j = k + 1; j + 1 < *close; ++j) inner += tokens[j].text;
    return std::pair{WrittenUnit{std::move(inner)}, *close};
}

// The phrase of a value written from v: to the next separator. A list or a matrix written without
// brackets runs on over each "," or ";" that a number follows ("counts = 1, 2, 3", "D = 0 1; 1 0").
NumberPhrase value_phrase(std::span<const QuestionToken> tokens, size_t v, const std::vector<std::string>& symbols,
                          bool list) {
    // A text that opens a bracket runs to its closing one, and on to the separator after it.
    size_t from = v;
    if (tokens[v].kind == TokenKind::Symbol && symbol_in(tokens[v].text, "([{")) {
        auto text_of = [](const QuestionToken& t) -> std::string_view { return t.text; };
        if (std::optional<size_t> close = text::bracketed_end(tokens, v, tokens.size(), text_of)) from = *close - 1;
    }
    NumberPhrase phrase = number_phrase(tokens, from, symbols);
    while (list && phrase.end + 1 < tokens.size() && symbol_in(tokens[phrase.end].text, ",;") &&
           tokens[phrase.end].kind == TokenKind::Symbol && tokens[phrase.end + 1].kind == TokenKind::Number)
        phrase = number_phrase(tokens, phrase.end + 1, symbols);
    return phrase;
}

// The text written for a number, a list or a matrix is located here and read whole by the one
// reader of a value's text, as every door reads it: converted, or refused quoting what was not
// read. Its phrase runs to the next separator ("Ne = 10 in thousands" is never read as 10); the one
// allowance is that a phrase running into the next "symbol =" may end in the question's own words
// ("n = 10 in a population of Ne = 10000"), and words without meaning after it are read as nothing.
// A unit written beside the symbol ("dnac2 (nM) = 250") counts as one written after the number.
std::optional<InputValue> read_value_at(Placement& p, const ProcedureInput& input, size_t i, size_t v,
                                        const std::optional<WrittenUnit>& beside,
                                        const std::vector<std::string>& symbols, size_t& end) {
    const std::span<const QuestionToken> tokens(p.tokens);
    const QuestionToken& first = tokens[v];
    NumberPhrase phrase = value_phrase(tokens, v, symbols, !takes_number(input));
    if (const size_t cut = before_marked_value(p, v, phrase.end, symbols); cut < phrase.end)
        phrase = NumberPhrase{cut, false};
    if (const size_t cut = before_next_meaning(p, input, v, phrase.end); cut < phrase.end)
        phrase = NumberPhrase{cut, false};
    // A list's comment after its ";" is the list's to be refused with, as solving that text refuses it.
    if (const size_t past = past_comment_after(p, input, phrase.end, symbols);
        past > phrase.end && tokens[v].kind == TokenKind::List)
        phrase = NumberPhrase{past, false};
    // "pH: pH of the solution is 7": the next input's name stands where the value would, so nothing
    // is written for this one, and nothing is placed.
    if (phrase.end <= v) return std::nullopt;
    end = std::max(phrase.end, v + 1);
    auto refuse = [&](const std::string& why) -> std::optional<InputValue> {
        p.doubt(fmt::format("{} {}: {}", named_as(tokens, i, v), joined_text(tokens.subspan(v, end - v)), why));
        p.record(input, i, end, p.reading.doubts.back());
        p.written_without_value.insert(input.symbol);
        for (size_t k = v; k < end; ++k) p.consumed[k] = true;
        return std::nullopt;
    };
    // Commas of two kinds in a list are named by the list stage, which reads every list so.
    // An empty item is the reader's to name first, as a solve names it.
    if (const std::string whole = written_text(tokens.subspan(v, end - v));
        !takes_number(input) && list_comma_text(whole) && !empty_list_item_text(whole))
        return std::nullopt;
    // "0. 5" is one text, although its point followed by a blank would end a sentence.
    const bool point_then_digits = first.kind == TokenKind::Number && v + 2 < tokens.size() &&
                                   tokens[v + 1].text == "." && !tokens[v + 1].after_space &&
                                   tokens[v + 2].kind == TokenKind::Number && tokens[v + 2].after_space;
    if (point_then_digits) {
        const ValueRead read = read_value_text(p.model, input, written_text(tokens.subspan(v, 3)));
        if (const auto* refused = std::get_if<ValueRefusal>(&read)) {
            end = std::max(end, v + 3);
            return refuse(refused->reason);
        }
    }
    // The text to read, up to `until`; a two-unit refusal when the unit beside the symbol and one
    // after the number differ.
    auto text_to = [&](size_t until) -> std::variant<std::string, ValueRefusal> {
        if (!beside || first.kind != TokenKind::Number) return written_text(tokens.subspan(v, until - v));
        // "dnac1 (nM) = 25 nM": the same unit twice is one; "dnac1 (nM) = 25 mM" two units for one
        // number, and either may be the one meant.
        size_t k = v + 1;
        if (k < until && tokens[k].text == beside->text) ++k;
        if (k < until && is_unit_word(p.procedure, tokens[k]))
            return ValueRefusal{RefusalKind::TwoUnits,
                                fmt::format("'{}' beside {} and '{}' after {} are two units for one value; write one",
                                            beside->text, input.symbol, joined_text(tokens.subspan(k, until - k)),
                                            first.text)};
        std::string text = first.written + " " + beside->text;
        if (k < until) text += " " + written_text(tokens.subspan(k, until - k));
        return text;
    };
    auto read_to = [&](size_t until) -> ValueRead {
        std::variant<std::string, ValueRefusal> text = text_to(until);
        if (auto* refused = std::get_if<ValueRefusal>(&text)) return std::move(*refused);
        return read_value_text(p.model, input, std::get<std::string>(text));
    };
    // The words the allowance passes over are no part of the text, where what stands before them
    // is read as a value; else the whole phrase is read, and its refusal quotes them.
    size_t written_end = phrase.end;
    ValueRead read = read_to(phrase.end);
    for (size_t k = v + 1; k < phrase.end && std::holds_alternative<ValueRefusal>(read); ++k) {
        if (!read_as_nothing(p, input, tokens.subspan(k, phrase.end - k), phrase.end, phrase.before_next_value))
            continue;
        ValueRead shorter = read_to(k);
        if (std::holds_alternative<ValueRefusal>(shorter)) continue;
        read = std::move(shorter);
        written_end = k;
    }
    if (const auto* refused = std::get_if<ValueRefusal>(&read)) return refuse(refused->reason);
    end = written_end;
    InputValue value = std::move(std::get<InputValue>(read));
    const bool one_number = first.kind == TokenKind::Number && written_end == v + 1 && !beside;
    if (one_number && input_dimension(p.model, input)) {
        p.doubt(fmt::format("{} needs a unit of its kind", input.symbol));
        return std::nullopt;
    }
    // NOTE: a named value of an integer input stays a float, as a question reads one; a whole
    // number too large to hold exactly, or not written whole, is the integer input's text to refuse.
    // A list of numbers is handed on as the numbers it holds.
    InputValue handed = value_handed_on(input, value);
    if (const auto* whole = std::get_if<int64_t>(&handed.value)) {
        if (one_number && std::fabs(static_cast<double>(*whole)) <= max_exact_whole)
            return InputValue::number(static_cast<double>(*whole));
        return value;
    }
    return handed;
}

// Text between a symbol and its "=" or ":" that is a unit in brackets ("dnac2 (nM) = 250",
// "Na [mM] = 100"), and the position of the sign after it; nothing when the sign follows the
// symbol at once or no bracket stands there.
struct BesideSymbol {
    size_t sign = 0;
    std::optional<WrittenUnit> unit;
};
std::optional<BesideSymbol> beside_symbol(std::span<const QuestionToken> tokens, size_t i) {
    if (i + 1 >= tokens.size()) return std::nullopt;
    if (tokens[i + 1].text == "=" || tokens[i + 1].text == ":") return BesideSymbol{i + 1, std::nullopt};
    auto bracketed = bracketed_unit(tokens, i + 1, tokens.size());
    if (!bracketed || bracketed->second >= tokens.size()) return std::nullopt;
    const std::string& sign = tokens[bracketed->second].text;
    if (sign != "=" && sign != ":") return std::nullopt;
    return BesideSymbol{bracketed->second, std::move(bracketed->first)};
}

// A word a number's text may be spelt as by a program ("nan", "inf"): the reader's to refuse.
bool spells_a_number(const QuestionToken& word) {
    static constexpr std::array<std::string_view, 3> words{"nan", "inf", "infinity"};
    return std::find(words.begin(), words.end(), word.lower) != words.end();
}

bool holds_a_digit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return text::is_digit(static_cast<unsigned char>(c)); });
}

// "Km is 3", "map is kosambi", "seq of ACGT": a carrier word standing apart between an input's
// symbol and what begins a value of that input, read as "=" is. Whether a value begins there is
// judged by how it is written, never by what the reader makes of it, so that the reader's reason
// reaches the user. The symbols are often words of the question ("what fraction of n is the ...",
// "a rooted tree"), so what follows the carrier must be written as a value of that input: for a
// number, a list or a matrix, what an input named by its meaning and a carrier takes for a value
// (a number, a bracket, a mark or a sign, or a few words alone that are no words of a sentence:
// "rare_threshold is abc" is the reader's to refuse, as "rare_threshold = abc" is, never an input
// left unread); for a choice, any word but prose, another carrier or one of the capability's other
// symbols ("rooted is x" is the reader's to refuse, never the choice named by the symbol itself);
// for a text, the same, or a bracket or a mark.
bool carries_value(const Placement& p, const ProcedureInput& input, size_t i) {
    const std::span<const QuestionToken> tokens(p.tokens);
    if (i + 2 >= tokens.size() || !is_carrier_word(tokens[i + 1]) || !tokens[i + 1].after_space) return false;
    const bool leaf = takes_written_value(input) && named_in_brackets(tokens, i + 2);
    if (leaf) return true;
    if (!may_begin_carried_value(tokens, i + 2)) return false;
    const QuestionToken& first = tokens[i + 2];
    switch (first.kind) {
    case TokenKind::Number:
    case TokenKind::List: return true;
    case TokenKind::Word: {
        if (takes_number(input) || input.type == "vector" || input.type == "matrix")
            return holds_a_digit(first.text) || spells_a_number(first) ||
                   writes_a_value(tokens, i + 2, number_phrase(tokens, i + 2, input_symbols(p.procedure)).end);
        // A word written against what follows it (a sequence "A", a soft hyphen, "AGA…"; "un-kosambi")
        // is no word of the sentence: the whole of it is the reader's to read or refuse.
        const bool alone = i + 3 >= tokens.size() || tokens[i + 3].after_space;
        const bool own_choice = std::any_of(input.choices.begin(), input.choices.end(),
                                            [&](const std::string& c) { return text::to_lower(c) == first.lower; });
        const bool prose = first.text == first.lower && joins_next_value(text::without_apostrophes(first.lower));
        std::string ambiguous;
        const bool names_an_input = input_named(p.procedure, first, &ambiguous) != nullptr || !ambiguous.empty();
        return own_choice || !alone || (!prose && !names_an_input);
    }
    default: return !symbol_in(first.text, ":=");
    }
}

// The most tokens read after a name for what stands before its value: "is no more than" and a sign
// are among the longest.
constexpr size_t longest_marks = 8;

// A token that ends the stretch after a name where its value may stand: a separator, or the name of
// another input.
bool ends_marks(const Placement& p, const ProcedureInput& input, const QuestionToken& token) {
    if (token.kind == TokenKind::Symbol && symbol_in(token.text, ",;?!")) return true;
    // A choice spelt as a symbol ("rooted" of the input rooted) is the value, not another name.
    const bool choice = std::any_of(input.choices.begin(), input.choices.end(),
                                    [&](const std::string& c) { return text::to_lower(c) == token.lower; });
    return token.kind == TokenKind::Word && !choice && p.index.input_symbols.contains(token.lower);
}

// "x values [1, 2, 3]": words between a symbol and a value that only say what the value is, generic
// words ("values", "data") or words of the input's own meaning, are the value's context, no mark
// between the symbol and its value; the list and number stages place the value by them. A mark, a
// bound or an estimate among them ("x values ~[1, 2]", "x values about [1, 2]") still is one.
bool context_words_only(const ProcedureInput& input, std::string_view mark) {
    const std::vector<QuestionToken> words = tokenize_question(mark);
    if (words.empty()) return false;
    return std::all_of(words.begin(), words.end(), [&](const QuestionToken& word) {
        return word.kind == TokenKind::Word && (is_generic_word(word) || is_meaning_word(input, word));
    });
}

// A value written after anything but the question's carriers ("Km > 3", "S0 = ~10", "Km is about
// 3", "Km := 3", "map ≠ haldane"): where it ends and why it is refused, quoting what stands there as
// typed; nothing when the symbol at i is followed by its carriers and value alone, or by no value.
std::optional<MarkedValue> marked_value(const Placement& p, const ProcedureInput& input, size_t i,
                                        const std::vector<std::string>& symbols) {
    const std::span<const QuestionToken> tokens(p.tokens);
    std::string after;
    std::vector<size_t> starts;
    const size_t last = std::min(tokens.size(), i + 1 + longest_marks);
    // The marks are read as written, so the one quoted is the user's own ("\u2265", not ">=").
    for (size_t j = i + 1; j < last && !ends_marks(p, input, tokens[j]); ++j) {
        if (tokens[j].after_space) after += ' ';
        starts.push_back(tokens[j].written.empty() ? std::string::npos : after.size());
        after += tokens[j].written;
    }
    const bool choice = input.type == "choice";
    // A number or a list begins with a digit or a bracket; a sequence, a tree or names with any word.
    const bool numbers = takes_number(input) || input.type == "vector" || input.type == "matrix";
    const ValueMark mark = choice    ? read_choice_mark(after, Door::Question, input)
                           : numbers ? read_value_mark(after, Door::Question)
                                     : read_value_mark(after, Door::Question, ValueStart::Text);
    if (mark.kind != ValueMark::Kind::Refused) return std::nullopt;
    // "pH of the solution is 7": the symbol begins the input's own meaning, whose stage reads it.
    if (meaning_named_at(p, input, i)) return std::nullopt;
    const bool carried = !text::trim(std::string_view(after).substr(0, mark.mark_at)).empty();
    if (!carried && context_words_only(input, mark.mark)) return std::nullopt;
    // A choice's symbol is often a word of the question ("a rooted or unrooted tree"): words after
    // it are a mark only after a carrier ("map is about kosambi"); a symbol always is.
    if (choice && !carried && text::is_alphabetic(text::decode_at(mark.mark, 0).code_point)) return std::nullopt;
    const auto at = std::find(starts.begin(), starts.end(), mark.value_at);
    if (at == starts.end()) return std::nullopt;
    const size_t v = i + 1 + static_cast<size_t>(at - starts.begin());
    const bool value_like = tokens[v].kind == TokenKind::Number || tokens[v].kind == TokenKind::List ||
                            (choice && tokens[v].kind == TokenKind::Word);
    if (!value_like) return std::nullopt;
    // The value quoted is its whole text as written, a list's to its last item ("<1, 2, 3>").
    const size_t end = tokens[v].kind == TokenKind::Number
                           ? std::max(value_phrase(tokens, v, symbols, !takes_number(input)).end, v + 1)
                           : v + 1;
    const std::string value = written_text(tokens.subspan(v, end - v));
    // The question's own "=", ":" or carrier word joins the symbol to a number's text; whatever
    // stands after it up to the number is that text's, quoted whole as solving the text quotes it
    // ("k = of about 2": 'of about', not 'about'). A choice's reader passes over carriers itself.
    std::string quoted = mark.mark;
    const bool joined = tokens[i + 1].text == "=" || tokens[i + 1].text == ":" || is_carrier_word(tokens[i + 1]);
    if (numbers && joined && starts.size() > 1 && starts[1] != std::string::npos && starts[1] < mark.mark_at)
        quoted = text::trim(std::string_view(after).substr(starts[1], mark.value_at - starts[1]));
    return MarkedValue{end, fmt::format("{}: {}", written_text(tokens.subspan(i, end - i)),
                                        refused_mark_reason(input.symbol, quoted, value))};
}

// The marked value at i is refused, and no later stage reads the value. True when it was refused.
bool refuse_marked_value(Placement& p, const ProcedureInput& input, size_t i, const std::vector<std::string>& symbols) {
    std::optional<MarkedValue> marked = marked_value(p, input, i, symbols);
    if (!marked) return false;
    p.doubt(std::move(marked->reason));
    p.record(input, i, marked->end, p.reading.doubts.back());
    p.written_without_value.insert(input.symbol);
    for (size_t k = i; k < marked->end; ++k) p.consumed[k] = true;
    return true;
}

// Lines pasted with their numbering ("counts =⏎1. 40⏎2. 35⏎3. 25") are one text, handed whole to the
// reader, which refuses it quoting the numbering: read apart, the first "." would end the sentence
// and the numbers would be values. True when it was refused.
bool refuse_numbered_lines(Placement& p, const ProcedureInput& input, size_t i, size_t v) {
    const std::span<const QuestionToken> tokens(p.tokens);
    if (takes_written_value(input)) return false;
    const size_t end = numbered_lines_end(tokens, v);
    if (end <= v) return false;
    const std::span<const QuestionToken> written = tokens.subspan(v, end - v);
    const ValueRead read = read_value_text(p.model, input, written_text(written));
    const auto* refused = std::get_if<ValueRefusal>(&read);
    if (refused == nullptr) return false;
    p.doubt(fmt::format("{} {}: {}", named_as(tokens, i, v), joined_text(written), refused->reason));
    p.record(input, i, end, p.reading.doubts.back());
    p.written_without_value.insert(input.symbol);
    for (size_t k = i; k < end; ++k) p.consumed[k] = true;
    return true;
}

}  // namespace

bool is_blank_text(const InputValue& value) {
    const auto* text = std::get_if<std::string>(&value.value);
    return text != nullptr && text::trim(*text).empty();
}

void place_named_values(Placement& p) {
    const std::vector<QuestionToken>& tokens = p.tokens;
    const std::vector<std::string> symbols = input_symbols(p.procedure);
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Word) continue;
        std::optional<BesideSymbol> beside = beside_symbol(tokens, i);
        std::string ambiguous;
        if (!beside) {
            // "Km > 3", "Km is about 3": no value of Km, and no later stage may read the 3 as one.
            const ProcedureInput* marked = input_named(p.procedure, tokens[i], &ambiguous);
            if (marked && refuse_marked_value(p, *marked, i, symbols)) continue;
            if (!marked || !carries_value(p, *marked, i)) continue;
            beside = BesideSymbol{i + 1, std::nullopt};
        }
        if (beside->sign + 1 >= tokens.size()) continue;
        const size_t v = beside->sign + 1;
        const ProcedureInput* input = input_named(p.procedure, tokens[i], &ambiguous);
        if (input && !beside->unit && refuse_marked_value(p, *input, i, symbols)) continue;
        if (!input) {
            const bool value_like = tokens[v].kind == TokenKind::Number || tokens[v].kind == TokenKind::List;
            // A symbol that fits several inputs only ignoring case names none of them: its value
            // must not land in one the user did not write.
            const bool fits_several = !ambiguous.empty();
            if (fits_several) p.doubt(std::move(ambiguous));
            // A symbol of another capability with a value: this capability cannot use the value.
            if (value_like && (fits_several || p.index.input_symbols.contains(tokens[i].lower))) {
                p.consumed[v] = true;
                p.unread(fmt::format("{} = {}", tokens[i].text, tokens[v].text));
            }
            continue;
        }
        std::optional<InputValue> value;
        size_t end = v + 1;
        if (beside->unit && !takes_number(*input)) {
            // A unit beside the symbol of a sequence, a list or a choice is read by nothing.
            const std::span<const QuestionToken> between(tokens.data() + i + 1, beside->sign - i - 1);
            p.doubt(fmt::format("'{}' beside {} is not read; write {} = and its value", joined_text(between),
                                input->symbol, input->symbol));
            p.written_without_value.insert(input->symbol);
            continue;
        }
        if (refuse_numbered_lines(p, *input, i, v)) continue;
        if (takes_written_value(*input)) {
            value = written_value(p, *input, i, v, symbols, end);
        } else {
            value = read_value_at(p, *input, i, v, beside->unit, symbols, end);
        }
        // No input is placed with an empty value: nothing written is no value.
        if (!value || is_blank_text(*value)) continue;
        if (p.placed.contains(input->symbol)) p.doubt(fmt::format("{} is given twice", input->symbol));
        p.placed.insert_or_assign(input->symbol, std::move(*value));
        p.record(*input, i, end);
        for (size_t k = i; k < end; ++k) p.consumed[k] = true;
        // The tokens of a value are that value: a leaf "A:1" inside a tree names no input.
        i = end - 1;
    }
}

}  // namespace tal::ask
