#include "intent/change.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <utility>
#include <variant>

#include "intent/names.hpp"
#include "intent/numbers.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"
#include "intent/set.hpp"
#include "intent/set_naming.hpp"
#include "intent/units.hpp"
#include "intent/words.hpp"
#include "tal/text.hpp"
#include "tal/lexicon.hpp"

namespace talvio::intent {

namespace msg {
constexpr std::string_view which_input = "which input? The inputs are {}";
constexpr std::string_view no_such_input = "the open capability has no input \"{}\": its inputs are {}";
constexpr std::string_view not_a_number = "{} is \"{}\" now: only a number can be made larger or smaller";
constexpr std::string_view not_read_now = "{} is \"{}\" now, which is no number to change: {}";
constexpr std::string_view not_finite = "the new value of {} is not a finite number";
constexpr std::string_view lost_to_zero =
    "the new value of {} is too small to tell from 0, which this change does not ask for: write the value you want "
    "instead";
constexpr std::string_view beyond_whole = "the new value of {} is beyond the whole numbers it takes";
constexpr std::string_view factor_not_positive = "a factor must be more than zero, not {}";
constexpr std::string_view share_or_value =
    "\"to {}%\" may be the value of {} or {}% of its value now: write the value you want itself";
constexpr std::string_view share_against =
    "{}% of {} would make it {}, which \"{}\" does not ask for: write the value you want instead";
constexpr std::string_view factor_unit = "a factor has no unit: '{}'";
constexpr std::string_view factor_unit_amount = "'{}' is no unit of {}: write the amount without it";
constexpr std::string_view past_zero =
    "{} is {} now, and this change would make it {}: write the value you want instead";
// A factor, share or amount that moves the value against the words that say which way it goes.
constexpr std::string_view factor_against_up =
    "a factor of {0} with \"{1}\" has two readings: {2} {0} times as large, {3}, which is smaller, or {2} {4}% "
    "larger, {5}: write the value you want instead";
constexpr std::string_view factor_against_down =
    "a factor of {0} with \"{1}\" has two readings: {2} divided by {0}, {3}, which is larger, or {2} {0} times as "
    "large, {4}: write the value you want instead";
constexpr std::string_view amount_against =
    "{0} with \"{1}\" has two readings: {2} {3}, which is {4}, or {2} {5}, by {6} without its sign: write the "
    "value you want instead";
// A share, a factor, "bigger" or "smaller" on a value below zero: its size or its value.
constexpr std::string_view size_or_value =
    "{0} has two readings on a value below zero: {1} {2}, {3} in size, or {1} {4}, {5} in value: write the "
    "value you want instead";
constexpr std::string_view share_of_signed =
    "{0}% of {1} would make it {2}, {3} in size and {4} in value, and \"{5}\" on a value below zero may mean "
    "either: write the value you want instead";
constexpr std::string_view two_halves =
    "\"{0}\" with \"{1}\" has two readings: {2} {3}, by 0.5, or {2} {4}, by 50%: write the value you want "
    "instead";
}  // namespace msg

namespace {

// The verbs that change an input by their own factor: "double N".
constexpr std::array<std::pair<std::string_view, double>, 5> factor_verbs{{
    {"double", 2},
    {"triple", 3},
    {"treble", 3},
    {"quadruple", 4},
    {"halve", 0.5},
}};
constexpr std::string_view increase_verbs[] = {"increase", "raise", "grow", "lift", "bump", "boost"};
constexpr std::string_view decrease_verbs[] = {"decrease", "reduce", "lower",  "cut",
                                               "drop",     "shrink", "lessen", "decrement"};
constexpr std::string_view bigger_words[] = {"bigger", "larger", "higher", "greater", "more"};
constexpr std::string_view smaller_words[] = {"smaller", "lower", "less"};
// Words after which "plus" or "minus" begins a value, as its sign: the planner's carriers of the one
// table, and the "by" and "from" of a change ("increase Km by minus 2").
bool leads_a_sign(const Word& word) { return is_value_carrier(word) || is_in(word.lower, {"by", "from"}); }

// What a form does to the value on screen.
enum class Change { Factor, Divide, Add, Percent, SetTo };

struct Reading {
    Change change = Change::Factor;
    double factor = 1;                    // Factor and Divide
    std::optional<SentenceValue> amount;  // Add (signed by `sign`), Percent, SetTo
    std::vector<Word> amount_after;       // the words written after the amount's number: its unit
    double sign = 1;
    // A change in words keeps the value on its side of zero, and a value at zero from going below
    // it; only a factor written with its sign ("multiply N by -1", "Km times -2") may cross it.
    bool keeps_sign = true;
    // The factor the opposite word of direction gives in the same form ("a bit bigger" 1.1, "a bit
    // smaller" 0.9): the change read in value rather than in size, on a value below zero. 0 where it
    // is the factor's reciprocal.
    double opposite = 0;
    bool written_factor = false;  // "10x", "a factor of 10": must be more than zero
    size_t name_from = 0;         // the input's name: words [name_from, name_to)
    size_t name_to = 0;
    bool asks_for_factor = false;  // "double" alone still asks which input
    bool decrease = false;
    // The word that says which way the value goes ("increase", "smaller"), as typed; none where the
    // words say no way ("multiply", "add", "times").
    std::optional<std::string> direction;
    // "by a half" or "by one half", as typed: 0.5 or 50%, which the words do not tell apart.
    std::optional<std::string> half_phrase;
    std::optional<std::string> factor_unit;  // a unit written after a factor, which takes none
};

// A factor written with its number, ending the words: "10 times", "10x", "10-fold", "tenfold", "twice".
// Its first word, or none.
struct WrittenFactor {
    double value = 0;
    size_t at = 0;
};

std::optional<double> fold_word(std::string_view word) {
    if (!word.ends_with("fold")) return std::nullopt;
    word.remove_suffix(4);
    if (word.ends_with('-')) word.remove_suffix(1);
    if (looks_like_number(word)) return figures_value(word);
    return number_word_value(word);
}

// The number that starts at `at`: "a half" is read at "half", its article being the number's, and
// takes both words.
std::optional<SentenceValue> value_at(const std::vector<Word>& k, size_t at, size_t end) {
    if (at + 1 < end && is_in(k[at].lower, {"a", "an"}) && k[at + 1].lower == "half") {
        auto value = read_sentence_value(k, at + 1);
        if (value) {
            ++value->words;
            ++value->number_words;
        }
        return value;
    }
    return read_sentence_value(k, at);
}

// A plain number (no unit) that takes exactly the words [at, end).
std::optional<SentenceValue> number_spanning(const std::vector<Word>& k, size_t at, size_t end) {
    if (at >= end) return std::nullopt;
    auto value = value_at(k, at, end);
    if (!value || value->unit || at + value->words != end) return std::nullopt;
    return value;
}

// A quantity that takes the words [at, end): a number, with "%" or the words written after it (a
// unit), which the reader of a value's text reads or refuses for the input.
std::optional<SentenceValue> quantity_spanning(const std::vector<Word>& k, size_t at, size_t end) {
    if (at >= end) return std::nullopt;
    auto value = value_at(k, at, end);
    if (!value || at + value->number_words > end) return std::nullopt;
    if (at + value->words != end && value->unit) return std::nullopt;
    // More figures after the number ("by 1 1/2", "by 1 0") are no unit: no form reads them.
    for (size_t i = at + value->number_words; i < end; ++i)
        if (k[i].text.find_first_of("0123456789") != std::string::npos) return std::nullopt;
    return value;
}

std::optional<WrittenFactor> factor_ending(const std::vector<Word>& k, size_t from, size_t end) {
    if (end <= from) return std::nullopt;
    const std::string& last = k[end - 1].lower;
    if (last == "twice") return WrittenFactor{2, end - 1};
    if (auto fold = fold_word(last)) return WrittenFactor{*fold, end - 1};
    if (last == "times" || last == "x" || last == "fold")
        for (size_t at = from; at + 1 < end; ++at)
            if (auto n = number_spanning(k, at, end - 1)) return WrittenFactor{n->value, at};
    return std::nullopt;
}

// "a bit", "a little bit", "slightly", "a lot", "much", "way" (the articles are gone) ending the words.
struct Step {
    double up = 1;
    double down = 1;
    size_t at = 0;
};
std::optional<Step> step_ending(const std::vector<Word>& k, size_t from, size_t end) {
    if (end <= from) return std::nullopt;
    const std::string& last = k[end - 1].lower;
    if (last == "bit" && end >= from + 2 && k[end - 2].lower == "little") return Step{1.1, 0.9, end - 2};
    if (is_in(last, {"bit", "little", "slightly", "somewhat"})) return Step{1.1, 0.9, end - 1};
    if (is_in(last, {"lot", "much", "way"})) return Step{10, 0.1, end - 1};
    return std::nullopt;
}

// The tail of "increase X ...": by Q, by Q%, by half, by a factor of N, N-fold, N times, a step, or
// "to Q"; nothing (the whole verb) doubles or halves.
std::optional<Reading> change_tail(const std::vector<Word>& k, size_t at, bool decrease) {
    const size_t n = k.size();
    Reading r;
    r.decrease = decrease;
    r.name_to = at;
    if (at == n) {
        r.factor = decrease ? 0.5 : 2;
        r.opposite = decrease ? 2 : 0.5;
        return r;
    }
    const std::string& w = k[at].lower;
    // "bump X up a bit", "turn X down by 2": the verb's own "up" or "down" after the name.
    if (w == (decrease ? "down" : "up") && at + 1 <= n && (at + 1 == n || k[at + 1].lower != w))
        if (auto r = change_tail(k, at + 1, decrease)) {
            r->name_to = at;
            return r;
        }
    if (w == "by" && at + 2 == n && k[at + 1].lower == "half") {
        r.factor = decrease ? 0.5 : 1.5;
        r.opposite = decrease ? 1.5 : 0.5;
        return r;
    }
    if (w == "by" && at + 3 < n && k[at + 1].lower == "factor" && k[at + 2].lower == "of")
        if (auto number = number_spanning(k, at + 3, n)) {
            r.written_factor = true;
            r.change = decrease ? Change::Divide : Change::Factor;
            r.factor = number->value;
            return r;
        }
    // "by 2 times", "by 10x": a factor written after "by".
    if (w == "by")
        if (auto written = factor_ending(k, at + 1, n); written && written->at == at + 1) {
            r.written_factor = true;
            r.change = decrease ? Change::Divide : Change::Factor;
            r.factor = written->value;
            return r;
        }
    if (w == "by" && at + 3 == n && is_in(k[at + 1].lower, {"a", "an", "one"}) && k[at + 2].lower == "half")
        r.half_phrase = written_text({k.begin() + std::ptrdiff_t(at), k.end()});
    if (w == "by")
        if (auto amount = quantity_spanning(k, at + 1, n)) {
            r.amount_after.assign(k.begin() + std::ptrdiff_t(at + 1 + amount->number_words), k.end());
            r.sign = decrease ? -1 : 1;
            r.change = amount->unit == "%" ? Change::Percent : Change::Add;
            r.amount = std::move(amount);
            return r;
        }
    if (w == "to")
        if (auto amount = quantity_spanning(k, at + 1, n)) {
            r.change = Change::SetTo;
            r.amount_after.assign(k.begin() + std::ptrdiff_t(at + 1 + amount->number_words), k.end());
            r.amount = std::move(amount);
            return r;
        }
    if (auto written = factor_ending(k, at, n); written && written->at == at) {
        r.written_factor = true;
        r.change = decrease ? Change::Divide : Change::Factor;
        r.factor = written->value;
        return r;
    }
    if (auto step = step_ending(k, at, n); step && step->at == at) {
        r.factor = decrease ? step->down : step->up;
        r.opposite = decrease ? step->up : step->down;
        return r;
    }
    return std::nullopt;
}

// The forms, each word in its place; none when the words are not one of them.
// "double X", "cut X in half", "make X twice": a factor the verb names.
std::optional<Reading> read_factor_verb_form(const std::vector<Word>& k) {
    const size_t n = k.size();
    const std::string& first = k[0].lower;
    // double, triple or halve X
    for (const auto& [verb, factor] : factor_verbs)
        if (first == verb) {
            Reading r;
            r.factor = factor;
            r.asks_for_factor = true;
            r.name_from = 1;
            r.name_to = n;
            return r;
        }
    // cut X in half
    if (first == "cut" && n >= 3 && k[n - 2].lower == "in" && k[n - 1].lower == "half") {
        Reading r;
        r.factor = 0.5;
        r.asks_for_factor = true;
        r.name_from = 1;
        r.name_to = n - 2;
        r.decrease = true;
        return r;
    }
    // make X twice
    if (first == "make" && n >= 3 && k[n - 1].lower == "twice") {
        Reading r;
        r.factor = 2;
        r.written_factor = true;
        r.name_from = 1;
        r.name_to = n - 1;
        return r;
    }
    return std::nullopt;
}

// "make X [a bit | a lot | N times | Nx] bigger or smaller".
std::optional<Reading> read_comparative_form(const std::vector<Word>& k) {
    const size_t n = k.size();
    const std::string& first = k[0].lower;
    if (first == "make" && n >= 2 && (is_in(k[n - 1].lower, bigger_words) || is_in(k[n - 1].lower, smaller_words))) {
        const bool smaller = is_in(k[n - 1].lower, smaller_words);
        Reading r;
        r.decrease = smaller;
        r.direction = k[n - 1].text;
        r.name_from = 1;
        r.name_to = n - 1;
        r.factor = smaller ? 0.5 : 2;
        if (auto written = factor_ending(k, 1, n - 1)) {
            r.written_factor = true;
            r.change = smaller ? Change::Divide : Change::Factor;
            r.factor = written->value;
            r.name_to = written->at;
        } else if (auto step = step_ending(k, 1, n - 1)) {
            r.factor = smaller ? step->down : step->up;
            r.opposite = smaller ? step->up : step->down;
            r.name_to = step->at;
        }
        return r;
    }
    return std::nullopt;
}

// "increase or decrease X by Q, by Q%, by a factor of N, N-fold, N times, to Q": a clause that
// begins with an increase or decrease verb is read this way or not at all.
std::optional<Reading> read_increase_form(const std::vector<Word>& k) {
    const size_t n = k.size();
    const bool increase = is_in(k[0].lower, increase_verbs);
    const bool decrease = is_in(k[0].lower, decrease_verbs);
    size_t from = 1;
    if (from < n && k[from].lower == (increase ? "up" : "down")) ++from;  // "bump up X", "turn down X"
    for (size_t at = from; at <= n; ++at) {
        // The name ends where a tail reads the rest of the words whole.
        if (auto r = change_tail(k, at, decrease)) {
            r->name_from = from;
            r->direction = k[0].text;
            return r;
        }
    }
    return std::nullopt;
}

// "multiply or divide X by N".
std::optional<Reading> read_multiply_form(const std::vector<Word>& k) {
    const size_t n = k.size();
    const std::string& first = k[0].lower;
    if ((first == "multiply" || first == "divide") && n >= 4)
        for (size_t by = 2; by + 1 < n; ++by)
            if (k[by].lower == "by") {
                // "by a factor of 3" is "by 3".
                size_t at = by + 1;
                if (at + 2 < n && k[at].lower == "factor" && k[at + 1].lower == "of") at += 2;
                if (auto number = quantity_spanning(k, at, n)) {
                    Reading r;
                    r.change = first == "divide" ? Change::Divide : Change::Factor;
                    r.keeps_sign = false;
                    r.factor = number->value;
                    // "by 50%" is by 0.5; any other word after the number makes no factor.
                    if (number->unit == "%") r.factor /= 100;
                    else if (at + number->number_words != n)
                        r.factor_unit = written_text({k.begin() + std::ptrdiff_t(at + number->number_words), k.end()});
                    r.amount = std::move(number);
                    r.name_from = 1;
                    r.name_to = by;
                    return r;
                }
            }
    return std::nullopt;
}

// "add Q to X", "subtract or take Q from X".
std::optional<Reading> read_add_form(const std::vector<Word>& k) {
    const size_t n = k.size();
    const std::string& first = k[0].lower;
    const bool add = first == "add";
    if ((add || first == "subtract" || first == "take") && n >= 4) {
        const std::string_view joiner = add ? "to" : "from";
        for (size_t j = 2; j + 1 < n; ++j)
            if (k[j].lower == joiner)
                if (auto amount = quantity_spanning(k, 1, j)) {
                    Reading r;
                    r.amount_after.assign(k.begin() + std::ptrdiff_t(1 + amount->number_words),
                                          k.begin() + std::ptrdiff_t(j));
                    r.change = amount->unit == "%" ? Change::Percent : Change::Add;
                    r.sign = add ? 1 : -1;
                    r.amount = std::move(amount);
                    r.name_from = j + 1;
                    r.name_to = n;
                    return r;
                }
    }
    return std::nullopt;
}

// "X times N".
std::optional<Reading> read_times_form(const std::vector<Word>& k) {
    const size_t n = k.size();
    for (size_t p = 1; p + 1 < n; ++p)
        if (k[p].lower == "times")
            if (auto number = number_spanning(k, p + 1, n)) {
                Reading r;
                r.factor = number->value;
                r.keeps_sign = false;
                r.name_from = 0;
                r.name_to = p;
                return r;
            }
    return std::nullopt;
}

// "[set] X plus or minus Q".
std::optional<Reading> read_plus_minus_form(const std::vector<Word>& k) {
    const size_t n = k.size();
    const std::string& first = k[0].lower;
    // [set] X plus or minus Q: right after the input's name "plus" and "minus" change it; after "to",
    // "by" or "=" they are the sign of the value that begins there ("set Km to minus 5").
    const size_t verb = is_in(first, {"set", "make", "change", "update"}) ? 1 : 0;
    for (size_t p = verb + 1; p + 1 < n; ++p)
        // A mark before it ("open = ~ minus 0.5", "Km ≈ plus 3") is a mark, never a change: the set
        // reader refuses it, quoting it.
        if ((k[p].lower == "plus" || k[p].lower == "minus") && !leads_a_sign(k[p - 1]) &&
            setting::is_letter_or_digit_word(k[p - 1]))
            if (auto amount = quantity_spanning(k, p + 1, n)) {
                Reading r;
                r.amount_after.assign(k.begin() + std::ptrdiff_t(p + 1 + amount->number_words), k.end());
                r.change = amount->unit == "%" ? Change::Percent : Change::Add;
                r.sign = k[p].lower == "plus" ? 1 : -1;
                r.amount = std::move(amount);
                r.name_from = verb;
                r.name_to = p;
                return r;
            }
    return std::nullopt;
}

std::optional<Reading> read_form(const std::vector<Word>& k) {
    if (k.empty()) return std::nullopt;
    if (auto r = read_factor_verb_form(k)) return r;
    if (auto r = read_comparative_form(k)) return r;
    if (is_in(k[0].lower, increase_verbs) || is_in(k[0].lower, decrease_verbs)) return read_increase_form(k);
    for (auto* form : {read_multiply_form, read_add_form, read_times_form, read_plus_minus_form})
        if (std::optional<Reading> r = form(k)) return r;
    return std::nullopt;
}

// The new value as the input form takes it: an integer input takes the whole number nearest to it,
// halves away from zero (half of 5 is 3, of -5 is -3); none for a whole number beyond 64 bits, which
// no integer input holds.
std::optional<std::string> value_text(double value, const ViewField& field) {
    if (field.type != "integer") return number_text(value);
    const double whole = std::round(value);
    constexpr double bound = 9223372036854775808.0;  // 2^63
    if (!(whole >= -bound && whole < bound)) return std::nullopt;
    return std::to_string(static_cast<int64_t>(whole));
}

// An amount to add, in the input's own terms: a plain number as it is; with a unit, read by the
// reader of a value's text for the input, which takes only the input's own unit.
std::variant<double, std::string> amount_of(const ViewField& field, const SentenceValue& amount,
                                            const std::vector<Word>& after, const PlannerView& view) {
    if (after.empty()) return amount.value;
    auto read = read_set_text(field, amount, after, view);
    if (auto* message = std::get_if<std::string>(&read)) return std::move(*message);
    const std::string& text = std::get<SetValue>(read).text;
    if (auto number = figures_value(text); number && std::isfinite(*number)) return *number;
    return fmt::format(msg::factor_unit_amount, written_text(after), field.symbol);
}
}  // namespace

namespace {

using Named = std::variant<const ViewField*, ClauseOutcome>;

// Whether a word of the name is a number ("one", "2") that the input's symbol and meaning do not write.
bool number_beside_name(const std::vector<Word>& name, const ViewField& field) {
    const std::string own_text = field.symbol + " " + field.meaning;
    std::vector<std::string> own;
    for (std::string_view word : written_words(own_text))
        own.push_back(tal::text::to_lower(word));
    for (size_t i = 0; i < name.size(); ++i)
        if (read_sentence_value(name, i) && std::find(own.begin(), own.end(), name[i].lower) == own.end())
            return true;
    return false;
}

// The input the change names, the last one set for "it", or what to say when it names none.
Named changed_input(const std::vector<Word>& words, const std::vector<Word>& k, const Reading& r,
                    const PlannerView& view) {
    const std::vector<Word> name(k.begin() + std::ptrdiff_t(r.name_from), k.begin() + std::ptrdiff_t(r.name_to));
    const bool reference = name.size() == 1 && is_demonstrative(name.front());
    if (!name.empty() && !reference) {
        NamedInput named = name_input(view.fields, name);
        if (auto* message = std::get_if<std::string>(&named)) return ClauseOutcome{std::move(*message)};
        if (auto* found = std::get_if<const ViewField*>(&named)) {
            // "make k one higher": a number among the name's words is a number, never an article the
            // name passes over, unless the input's meaning writes it.
            if (number_beside_name(name, **found)) return ClauseOutcome{NotRead{}};
            return *found;
        }
        if (view.fields.empty() || !is_symbol_word(name)) return ClauseOutcome{NotRead{}};
        return ClauseOutcome{fmt::format(msg::no_such_input, words_text(name), symbols_text(view.fields))};
    }
    if (view.last_set_symbol) {
        for (const ViewField& f : view.fields)
            if (f.symbol == *view.last_set_symbol) return &f;
        return ClauseOutcome{NotRead{}};
    }
    if (reference && r.decrease && r.change == Change::Factor && !r.written_factor && view.enlarged_figure &&
        k.front().lower == "make")
        // "make it smaller" while a figure is enlarged.
        return ClauseOutcome{read_piece({act::Close{}}, all_read(words))};
    if (r.asks_for_factor || r.written_factor || reference) {
        if (view.fields.empty()) return ClauseOutcome{NotRead{}};
        return ClauseOutcome{fmt::format(msg::which_input, symbols_text(view.fields))};
    }
    return ClauseOutcome{NotRead{}};
}

// The value as a message shows it: as the input would take it.
std::string shown_as_set(double value, const ViewField& field) {
    return value_text(value, field).value_or(number_text(value));
}

// "lower Vmax to 80%" names a share of the value on screen, unless the input takes "80%" as a value
// of its own (a fraction), where the sentence may mean either: the share as a factor, or why not.
std::optional<ClauseOutcome> share_as_factor(Reading& r, const ViewField& field, const std::vector<Word>& k,
                                             const PlannerView& view) {
    if (!refused_value(field, r.amount->text + "%", view))
        return fmt::format(msg::share_or_value, r.amount->text, field.symbol, r.amount->text);
    const double share = r.amount->value / 100;
    // On a value below zero a share larger in size is smaller in value: the word of direction
    // agrees with one reading and not the other, whatever the share.
    const auto shown = shown_number(field, view);
    if (const double* current = std::get_if<double>(&shown); current && *current < 0 && share != 1) {
        const double v = *current * share;
        return fmt::format(msg::share_of_signed, r.amount->text, field.symbol, shown_as_set(v, field),
                           share > 1 ? "larger" : "smaller", share > 1 ? "smaller" : "larger", k.front().text);
    }
    if (r.decrease ? !(share < 1) : !(share > 1))
        return fmt::format(msg::share_against, r.amount->text, field.symbol, r.decrease ? "larger" : "smaller",
                           k.front().text);
    r.change = Change::Factor;
    r.factor = share;
    return std::nullopt;
}

// A change whose words say which way the value goes, with a factor below 1, a negative amount or
// share, or "by a half", may mean two values: the clause is refused naming both. One place decides
// it for every form that carries such a word.
std::optional<ClauseOutcome> two_ways(const Reading& r, const ViewField& field, double current,
                                      const PlannerView& view) {
    if (!r.direction) return std::nullopt;
    const std::string& verb = *r.direction;
    const auto as_set = [&](double v) { return shown_as_set(v, field); };
    if (r.half_phrase) {
        const double sign = r.decrease ? -1 : 1;
        const std::string by_half = as_set(current + sign * 0.5);
        const std::string by_share = as_set(current * (1 + sign * 0.5));
        // Where both readings give one value (1 less a half, or less half of it) there is nothing to ask.
        if (by_half == by_share) return std::nullopt;
        return fmt::format(msg::two_halves, *r.half_phrase, verb, field.symbol, by_half, by_share);
    }
    const bool against_factor = r.written_factor && r.factor > 0 && r.factor < 1 &&
                                (r.change == Change::Factor || r.change == Change::Divide);
    if (against_factor) {
        const std::string f = number_text(r.factor);
        if (r.decrease)
            return fmt::format(msg::factor_against_down, f, verb, field.symbol, as_set(current / r.factor),
                               as_set(current * r.factor));
        return fmt::format(msg::factor_against_up, f, verb, field.symbol, as_set(current * r.factor),
                           number_text(r.factor * 100), as_set(current * (1 + r.factor)));
    }
    if ((r.change == Change::Add || r.change == Change::Percent) && r.amount && r.amount->value < 0) {
        const double sign = r.decrease ? -1 : 1;
        const bool percent = r.change == Change::Percent;
        double amount = r.amount->value;
        if (!percent) {
            // The amount in the input's own terms; one the input cannot take is refused by the change.
            auto converted = amount_of(field, *r.amount, r.amount_after, view);
            if (!std::holds_alternative<double>(converted)) return std::nullopt;
            amount = std::get<double>(converted);
            if (!(amount < 0)) return std::nullopt;
        }
        const auto moved = [&](double a) { return percent ? current * (1 + sign * a / 100) : current + sign * a; };
        const double as_written = moved(amount);
        // Where both readings give one value (a share of a value at 0) there is nothing to ask.
        if (as_written == current) return std::nullopt;
        const std::string unit = percent ? "%" : r.amount_after.empty() ? "" : " " + written_text(r.amount_after);
        return fmt::format(msg::amount_against, number_text(r.amount->value) + unit, verb, field.symbol,
                           as_set(as_written), (as_written < current) ? "smaller" : "larger", as_set(moved(-amount)),
                           number_text(-r.amount->value) + unit);
    }
    return std::nullopt;
}

// Whether a change from `current` to `v` takes the value past zero: across it, or below it from zero.
bool passes_zero(double current, double v) {
    return (current > 0 && v < 0) || (current < 0 && v > 0) || (current == 0 && v < 0);
}

// The new value as a number, as the input takes it: an integer input rounds it.
double set_as(double value, const ViewField& field) { return field.type == "integer" ? std::round(value) : value; }

// The value the change gives from the one on screen, or why it gives none.
std::variant<double, ClauseOutcome> changed_value(const Reading& r, const ViewField& field, double current,
                                                  const PlannerView& view) {
    double v = current;
    bool asks_for_zero = false;
    switch (r.change) {
    case Change::Factor:
        if (r.written_factor && !(r.factor > 0)) return fmt::format(msg::factor_not_positive, number_text(r.factor));
        asks_for_zero = r.factor == 0;
        v *= r.factor;
        break;
    case Change::Divide:
        if (r.written_factor && !(r.factor > 0)) return fmt::format(msg::factor_not_positive, number_text(r.factor));
        if (r.factor == 0) return std::string(division_message);
        v /= r.factor;
        break;
    case Change::Percent:
        asks_for_zero = r.sign * r.amount->value == -100;
        v *= 1 + r.sign * r.amount->value / 100;
        break;
    case Change::Add: {
        // The amount in the input's own terms, read as every door reads a value: "increase Na by 10 mM"
        // adds 10 to a sodium concentration in mM.
        auto converted = amount_of(field, *r.amount, r.amount_after, view);
        if (auto* message = std::get_if<std::string>(&converted)) return std::move(*message);
        const double amount = r.sign * std::get<double>(converted);
        asks_for_zero = current + amount == 0;
        v += amount;
        break;
    }
    case Change::SetTo: break;
    }
    // A huge value doubled, or a figure beyond range, must not be set as a number it is not; nor may
    // a factor that leaves nothing of the value set a 0 that was not asked for.
    if (!std::isfinite(v)) return fmt::format(msg::not_finite, field.symbol);
    if (v == 0 && current != 0 && !asks_for_zero) return fmt::format(msg::lost_to_zero, field.symbol);
    if (r.keeps_sign && passes_zero(current, set_as(v, field)))
        return fmt::format(msg::past_zero, field.symbol, tal::text::trim(field.value), shown_as_set(v, field));
    return v;
}

// On a value below zero a share, a factor, "bigger" or "smaller" with a word of direction moves the
// number's size, while an amount moves its value: "increase gap by 50%" on gap -1 may be -1.5,
// larger in size, or -0.5, larger in value. The clause is refused naming both, unless the input
// takes one value for both. `sized` is the value read in size, which the change computed.
std::optional<ClauseOutcome> size_or_value(const Reading& r, const ViewField& field, double current, double sized) {
    if (!r.direction || !(current < 0)) return std::nullopt;
    double valued = 0;
    std::string what = fmt::format("\"{}\"", *r.direction);
    switch (r.change) {
    case Change::Factor: valued = current * (r.opposite != 0 ? r.opposite : 1 / r.factor); break;
    case Change::Divide: valued = current * r.factor; break;
    case Change::Percent:
        valued = current * (1 - r.sign * r.amount->value / 100);
        what = fmt::format("{}% with {}", number_text(r.amount->value), what);
        break;
    default: return std::nullopt;
    }
    if (r.written_factor) what = fmt::format("a factor of {} with {}", number_text(r.factor), what);
    const std::string in_size = shown_as_set(sized, field);
    const std::string in_value = shown_as_set(valued, field);
    if (!std::isfinite(valued) || in_size == in_value) return std::nullopt;
    return fmt::format(msg::size_or_value, what, field.symbol, in_size,
                       std::abs(sized) > std::abs(current) ? "larger" : "smaller", in_value,
                       valued > current ? "larger" : "smaller");
}

}  // namespace

ClauseOutcome plan_relative_change(const std::vector<Word>& words, const PlannerView& view) {
    // The words with meaning, each of which the form must place.
    // An article before "half" or "hundred" is part of the number ("one and a half").
    std::vector<Word> k;
    for (size_t i = 0; i < words.size(); ++i)
        if (!is_meaningless(words[i]) || (i + 1 < words.size() && is_in(words[i].lower, {"a", "an"}) &&
                                          (words[i + 1].lower == "half" || is_spelt_multiplier(words[i + 1].lower))))
            k.push_back(words[i]);
    std::optional<Reading> form = read_form(k);
    if (!form) return NotRead{};
    Reading& r = *form;
    Named named = changed_input(words, k, r, view);
    if (auto* outcome = std::get_if<ClauseOutcome>(&named)) return std::move(*outcome);
    const ViewField& field = *std::get<const ViewField*>(named);

    if (r.factor_unit) return fmt::format(msg::factor_unit, *r.factor_unit);
    if (r.change == Change::SetTo && r.amount->unit == "%")
        if (auto refused = share_as_factor(r, field, k, view)) return std::move(*refused);
    if (r.change == Change::SetTo) return plan_set_value(field, *r.amount, r.amount_after, view, all_read(words));

    // The value on screen, read as every door reads an input's text: a number the reader refuses
    // ("1,5", "1e-400") is no number to change, and says why.
    const auto shown = shown_number(field, view);
    if (const auto* reason = std::get_if<std::string>(&shown)) {
        if (reason->empty()) return fmt::format(msg::not_a_number, field.symbol, field.value);
        return fmt::format(msg::not_read_now, field.symbol, field.value, *reason);
    }
    const double current = std::get<double>(shown);
    if (auto refused = two_ways(r, field, current, view)) return std::move(*refused);
    auto changed = changed_value(r, field, current, view);
    if (auto* outcome = std::get_if<ClauseOutcome>(&changed)) return std::move(*outcome);
    const double v = std::get<double>(changed);
    if (auto refused = size_or_value(r, field, current, v)) return std::move(*refused);

    std::optional<std::string> text = value_text(v, field);
    if (!text) return fmt::format(msg::beyond_whole, field.symbol);
    // The new value is read as a value set outright is; whether the capability takes it ("multiply N
    // by -1", "decrease Vmax by 100%") is its own check's to say when the page computes.
    if (auto refused = refused_value(field, *text, view)) return std::move(*refused);
    return read_piece({set_action(field, std::move(*text), std::nullopt)}, all_read(words));
}

}  // namespace talvio::intent
