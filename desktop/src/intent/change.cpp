#include "intent/change.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <utility>

#include "intent/names.hpp"
#include "intent/numbers.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"
#include "intent/set.hpp"
#include "intent/units.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace msg {
constexpr std::string_view which_input = "which input? The inputs are {}";
constexpr std::string_view no_such_input = "the open capability has no input \"{}\": its inputs are {}";
constexpr std::string_view not_a_number = "{} is \"{}\" now: only a number can be made larger or smaller";
constexpr std::string_view not_finite = "the new value of {} is not a finite number";
constexpr std::string_view beyond_whole = "the new value of {} is beyond the whole numbers it takes";
constexpr std::string_view factor_not_positive = "a factor must be more than zero, not {}";
constexpr std::string_view to_percentage =
    "\"to {}%\" names no value of {}: write \"by {}%\" to change it by a percentage, or the value itself";
constexpr std::string_view past_zero =
    "{} is {} now, and this change would make it {}: write the value you want instead";
}  // namespace msg

namespace {

// "twice" is a written factor (below): "twice smaller" divides.
constexpr std::array<std::pair<std::string_view, double>, 5> factor_words{{
    {"double", 2},
    {"triple", 3},
    {"treble", 3},
    {"quadruple", 4},
    {"halve", 0.5},
}};

constexpr std::string_view multiply_words[] = {"multiplied", "multiply", "times"};
constexpr std::string_view divide_words[] = {"divided", "divide"};
constexpr std::string_view plus_words[] = {"plus", "add"};
constexpr std::string_view minus_words[] = {"minus", "subtract", "take"};
constexpr std::string_view increase_words[] = {"up",    "more",   "grow",   "lift",   "bump",    "raise",
                                               "boost", "bigger", "larger", "higher", "greater", "increase"};
constexpr std::string_view decrease_words[] = {"cut",    "less",   "drop",    "down",     "lower",    "reduce",
                                               "shrink", "lessen", "smaller", "decrease", "decrement"};
constexpr std::string_view small_step_words[] = {"slightly", "somewhat", "little", "bit"};
constexpr std::string_view large_step_words[] = {"lot", "way", "much"};
constexpr std::string_view reference_words[] = {"it", "that"};
constexpr std::string_view filler_words[] = {
    "make",    "set",      "change", "the",  "a",     "bit",      "little",     "slightly", "much",     "lot",
    "way",     "by",       "to",     "it",   "times", "multiply", "multiplied", "divide",   "divided",  "add",
    "plus",    "subtract", "minus",  "take", "from",  "in",       "half",       "of",       "and",      "please",
    "value",   "some",     "more",   "less", "than",  "is",       "be",         "should",   "turn",     "go",
    "push",    "pull",     "can",    "you",  "would", "could",    "get",        "rather",   "somewhat", "even",
    "percent", "%",        "factor", "fold", "away",  "off",      "x"};

std::optional<double> factor_of(const std::vector<Word>& words) {
    for (const auto& [word, factor] : factor_words)
        for (const Word& w : words)
            if (w.lower == word) return factor;
    if (find_phrase(words, "in half") || find_phrase(words, "by half")) return 0.5;
    return std::nullopt;
}

bool is_factor_word(std::string_view word) {
    return std::any_of(factor_words.begin(), factor_words.end(), [&](const auto& row) { return row.first == word; });
}

// A factor written with its number: "by a factor of 10", "10-fold", "tenfold", "10x", "10 times",
// "twice". It multiplies, or divides with a decrease word ("10x smaller"), and is never an amount
// to add or take away.
struct WrittenFactor {
    double value = 0;
    size_t words = 0;
};

constexpr std::string_view factor_marks[] = {"x", "times", "fold"};

// A plain number, in figures or in words, with no unit: the N of a factor.
std::optional<SentenceValue> plain_number(const std::vector<Word>& words, size_t at) {
    auto number = read_sentence_value(words, at);
    if (!number || number->unit) return std::nullopt;
    return number;
}

// "10-fold" and "tenfold" are one word each.
std::optional<double> fold_word(std::string_view word) {
    if (!word.ends_with("fold")) return std::nullopt;
    word.remove_suffix(4);
    if (word.ends_with('-')) word.remove_suffix(1);
    if (looks_like_number(word)) return tal::parse_decimal_literal(word);
    return number_word_value(word);
}

std::optional<WrittenFactor> written_factor_at(const std::vector<Word>& words, size_t at) {
    const std::string& w = words[at].lower;
    if (w == "twice") return WrittenFactor{2, 1};
    if (auto fold = fold_word(w)) return WrittenFactor{*fold, 1};
    if (w == "factor" && at + 1 < words.size() && words[at + 1].lower == "of")
        if (auto number = plain_number(words, at + 2)) return WrittenFactor{number->value, 2 + number->words};
    if (auto number = plain_number(words, at)) {
        const size_t after = at + number->words;
        if (after < words.size() && is_in(words[after].lower, factor_marks))
            return WrittenFactor{number->value, number->words + 1};
    }
    return std::nullopt;
}

// A filler word is still an input's name when written exactly as its symbol ("double X").
bool written_as_symbol(const Word& word, const std::vector<ViewField>& fields) {
    return std::any_of(fields.begin(), fields.end(), [&](const ViewField& f) { return f.symbol == word.text; });
}

// The new value as the input form takes it: whole numbers for integer inputs, halves away from zero;
// none for a whole number beyond 64 bits, which no integer input holds.
std::optional<std::string> value_text(double value, const ViewField& field) {
    if (field.type != "integer") return number_text(value);
    const double whole = std::round(value);
    constexpr double bound = 9223372036854775808.0;  // 2^63
    if (!(whole >= -bound && whole < bound)) return std::nullopt;
    return std::to_string(static_cast<int64_t>(whole));
}

}  // namespace

ClauseOutcome plan_relative_change(const std::vector<Word>& words, const PlannerView& view) {
    std::optional<double> factor = factor_of(words);
    bool multiply = has_any(words, multiply_words);
    bool divide = has_any(words, divide_words);
    bool plus = has_any(words, plus_words);
    bool minus = has_any(words, minus_words);
    bool increase = has_any(words, increase_words);
    bool decrease = has_any(words, decrease_words);
    bool reference = has_any(words, reference_words);
    if (increase && decrease) return NotRead{};
    if (!factor && !multiply && !divide && !plus && !minus && !increase && !decrease && !has_word(words, "twice"))
        return NotRead{};

    std::vector<Word> name;
    std::optional<SentenceValue> quantity;
    std::optional<WrittenFactor> written;
    // The reader reads every word: its own, the input's name, and the value it changes by; a value
    // it does not use ("from 2 to 5", "by 10% instead of 20%") is not read.
    WordsRead read = all_read(words);
    size_t quantity_at = 0;
    for (size_t i = 0; i < words.size();) {
        if (auto found = written_factor_at(words, i)) {
            // Two factors, or a factor beside an amount, say no one change.
            if (written) return NotRead{};
            i += found->words;
            written = found;
            continue;
        }
        if (auto value = read_sentence_value(words, i)) {
            if (quantity) mark_unread(read, quantity_at, quantity->words);
            quantity_at = i;
            i += std::max<size_t>(value->words, 1);
            quantity = std::move(value);
            continue;
        }
        const std::string& w = words[i].lower;
        if ((!is_in(w, increase_words) && !is_in(w, decrease_words) && !is_factor_word(w) && !is_in(w, filler_words)) ||
            written_as_symbol(words[i], view.fields))
            name.push_back(words[i]);
        ++i;
    }

    // "rather than" names another change, and a second factor word another factor: neither is read.
    if (auto rather = find_phrase(words, "rather than")) mark_unread(read, *rather, 2);
    bool factor_seen = false;
    for (size_t i = 0; i < words.size(); ++i)
        if (is_factor_word(words[i].lower)) {
            if (factor_seen) mark_unread(read, i);
            factor_seen = true;
        }

    const ViewField* field = nullptr;
    NamedInput named = name_input(view.fields, name);
    if (auto* message = std::get_if<std::string>(&named)) return std::move(*message);
    if (auto* found = std::get_if<const ViewField*>(&named)) field = *found;
    if (field == nullptr) {
        if (view.last_set_symbol && (name.empty() || reference)) {
            for (const ViewField& f : view.fields)
                if (f.symbol == *view.last_set_symbol) field = &f;
            if (field == nullptr) return NotRead{};
        } else if (reference && name.empty() && !quantity && decrease && view.enlarged_figure) {
            PlanPiece piece;
            piece.actions.push_back(act::Close{});
            piece.read = std::move(read);
            return piece;
        } else if (name.empty() && (factor || written || reference)) {
            if (view.fields.empty()) return NotRead{};
            return fmt::format(msg::which_input, symbols_text(view.fields));
        } else {
            if (name.empty() || view.fields.empty() || !is_symbol_word(name)) return NotRead{};
            return fmt::format(msg::no_such_input, words_text(name), symbols_text(view.fields));
        }
    }

    // "set strands to double": a listed choice after "to" or "=" is the value to set, not a factor.
    if (field->type == "choice" || field->type == "boolean") {
        size_t to = 0;
        while (to < words.size() && words[to].lower != "to" && words[to].lower != "=") ++to;
        if (to < words.size() && choice_from_words(*field, words_from(words, to + 1))) return NotRead{};
    }

    auto current = tal::parse_decimal_literal(tal::text::trim(field->value));
    if (!current) return fmt::format(msg::not_a_number, field->symbol, field->value);
    double v = *current;
    // A relative change in words ("decrease", "make smaller", a percentage) keeps the value on its
    // side of zero; reaching zero exactly is asked for only by an amount equal to the value. Words of
    // arithmetic ("minus", "multiply by") are carried out as written.
    bool keeps_sign = false;
    if (written && quantity) {
        return NotRead{};
    } else if (written) {
        if (!(written->value > 0)) return fmt::format(msg::factor_not_positive, number_text(written->value));
        if (factor) return NotRead{};  // "double Km 3 times"
        if (decrease || divide) v /= written->value;
        else v *= written->value;
    } else if (factor) {
        v *= *factor;
    } else if (multiply && quantity) {
        v *= quantity->value;
    } else if (divide && quantity) {
        if (quantity->value == 0) return std::string(division_message);
        v /= quantity->value;
    } else if (!quantity) {
        bool small = has_any(words, small_step_words);
        bool large = has_any(words, large_step_words);
        if (increase) v *= small ? 1.1 : large ? 10 : 2;
        else if (decrease) v *= small ? 0.9 : large ? 0.1 : 0.5;
        else return NotRead{};
    } else {
        double sign = plus ? 1 : (decrease || minus) ? -1 : 1;
        bool percentage = quantity->unit == "%";
        keeps_sign = !plus && !minus;
        size_t to = 0;
        while (to < words.size() && words[to].lower != "to") ++to;
        if (to < words.size() && value_follows(words, to) && read_sentence_value(words, to + 1)->unit == "%") {
            const std::string number = read_sentence_value(words, to + 1)->text;
            return fmt::format(msg::to_percentage, number, field->symbol, number);
        }
        if (to < words.size() && value_follows(words, to) && !percentage) {
            auto result = value_for_input(*quantity, *field);
            if (auto* message = std::get_if<std::string>(&result)) return std::move(*message);
            auto& set = std::get<SetValue>(result);
            PlanPiece piece;
            piece.actions.push_back(set_action(*field, std::move(set.text), std::move(set.unit)));
            // "increase Km to 5" sets 5: a word after the value ("to 5 less") says more than that.
            mark_unread(read, quantity_at + quantity->words, words.size());
            piece.read = std::move(read);
            return piece;
        }
        if (percentage) {
            v *= 1 + sign * quantity->value / 100;
        } else {
            auto converted = convert_to_input_unit(*field, *quantity);
            if (auto* message = std::get_if<std::string>(&converted)) return std::move(*message);
            v += sign * std::get<double>(converted);
        }
    }
    // A huge value doubled, or a figure beyond range, must not be set as a number it is not.
    if (!std::isfinite(v)) return fmt::format(msg::not_finite, field->symbol);
    if (keeps_sign && ((*current > 0 && v < 0) || (*current < 0 && v > 0)))
        return fmt::format(msg::past_zero, field->symbol, tal::text::trim(field->value), number_text(v));

    std::optional<std::string> text = value_text(v, *field);
    if (!text) return fmt::format(msg::beyond_whole, field->symbol);
    std::optional<std::string> unit;
    if (field->has_unit && !field->unit.empty()) unit = field->unit;
    PlanPiece piece;
    piece.actions.push_back(set_action(*field, std::move(*text), std::move(unit)));
    piece.read = std::move(read);
    return piece;
}

}  // namespace talvio::intent
