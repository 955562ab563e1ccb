#include "intent/set_form.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "base/identity.hpp"
#include "data/description.hpp"
#include "intent/change.hpp"
#include "intent/names.hpp"
#include "intent/negation.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"
#include "intent/units.hpp"
#include "intent/planned_answer.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/words.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

#include "intent/set_naming.hpp"
#include "intent/set_value_text.hpp"
#include "tal/lexicon.hpp"

namespace talvio::intent::setting {

namespace msg {
constexpr std::string_view two_inputs = "\"{}\" names two inputs, {} and {}: say which one to set";
}  // namespace msg


// A word that may follow a value and asks for nothing: one without meaning ("now", "kindly"), a mark
// that ends the request, or "instead". An article is no such word: it would begin another value.
bool closes_value(const Word& word) {
    return (is_known_filler(word) && !is_in(word.lower, {"the", "a", "an"})) || word.lower == "instead";
}

// Where a value typed as words ends: before the closing words at its end ("set seq to GATTACA now")
// and before "instead" or "rather", which name another choice. Only closing words may follow it; any
// other word ("instead of GATTACA") is left unread, so the clause is not understood.
size_t typed_value_end(const std::vector<Word>& words, size_t from, WordsRead& read) {
    const std::vector<size_t> depths = bracket_depths(words);
    size_t end = from;
    while (end < words.size() &&
           !(depths[end] == 0 && (closes_value(words[end]) || is_in(words[end].lower, {"rather", "than"}))))
        ++end;
    mark_read(read, from, end - from);
    for (size_t i = end; i < words.size(); ++i)
        if (closes_value(words[i])) mark_read(read, i);
    return end;
}

namespace {

// The longest run of marks and connectors between a name and its value ("should be at least").
constexpr size_t longest_marks = 5;

// What stands between a name and its value. A mark of any kind that is no carrier ("-> 3", ":= 3",
// "\u2252 2") is refused as the one table says; words are judged as a value's leading words are,
// for a spelt sign ("minus 1") is the planner's number and a word of estimate ("about 3") is refused.
tal::ValueMark planner_value_mark(std::string_view after_name) {
    tal::ValueMark mark = tal::read_value_mark(after_name, tal::Door::Planner);
    if (mark.kind != tal::ValueMark::Kind::Refused) return mark;
    bool words = false;
    for (char32_t c : tal::text::code_points(mark.mark)) words = words || tal::text::is_alphabetic(c);
    if (!words) return mark;
    // Words are refused only where the reader refuses them at the start of a value ("about 3", "at
    // most 3"); any others begin the value ("minus 1") or belong to the name.
    const std::optional<tal::ValueMark> leading = tal::leading_refused_mark(after_name.substr(mark.mark_at));
    if (!leading) return tal::ValueMark{tal::ValueMark::Kind::None, mark.mark_at, {}, 0};
    return tal::ValueMark{tal::ValueMark::Kind::Refused, mark.mark_at + leading->value_at, leading->mark,
                          mark.mark_at + leading->mark_at};
}

}  // namespace

// A mark between the input's name and its value that makes the number no value of it: "N + 5",
// "N * 3", "N += 5", "r ~ 2", "Km is about 3". The one rule of value marks decides, with this
// reader's connectors carrying the value; the name is the words before the mark, at least one.
std::optional<std::string> refused_mark(const std::vector<Word>& words, const std::vector<ViewField>& fields,
                                        size_t from, size_t c, const SentenceValue& value) {
    const std::vector<Word> value_words = slice(words, c, c + value.number_words);
    // The longest run before the value that is only marks and connectors decides, after the longest
    // name of an input before it: "the initial frequency of A ~ 0.3" names p0 by its whole meaning, and
    // its mark is "~", not "A ~".
    std::optional<std::string> refused;
    for (size_t p = std::max(from + 1, c > longest_marks ? c - longest_marks : 0); p <= c; ++p) {
        std::vector<Word> between = slice(words, p, c);
        // "x" standing between a name and a number is the times sign written in letters ("N x 3").
        for (Word& word : between)
            if (word.lower == "x") word.text = "\u00d7";
        std::string text = between.empty() || !between.front().after_blank ? "" : " ";
        text += written_text(between);
        const size_t value_at = text.size() + (between.empty() || value_words.front().after_blank ? 1 : 0);
        text += (between.empty() || value_words.front().after_blank ? " " : "") + written_text(value_words);
        const tal::ValueMark mark = planner_value_mark(text);
        if (mark.kind != tal::ValueMark::Kind::Refused) {
            if (mark.value_at == value_at) return refused;
            continue;
        }
        if (mark.value_at < value_at) continue;
        const std::vector<Word> name = name_words(words, from, p);
        const NamedInput named = name_input(fields, name);
        auto* field = std::get_if<const ViewField*>(&named);
        // Words that name no input yet ("number" of "the number of aa individuals ≈ 8") are part of a
        // longer name: the mark after the whole name is the one to judge, however the name is found.
        if (field == nullptr) continue;
        refused = tal::refused_mark_reason((*field)->symbol, mark.mark,
                                           tal::text::trim(std::string_view(text).substr(mark.value_at)),
                                           tal::Door::Planner);
    }
    return refused;
}

namespace {

// The mark the one rule refuses at the start of the text written after an input's name (a blank
// before it when one was typed), judged as the input's kind of value begins; none when the value
// begins with carriers alone or nothing at all.
std::optional<tal::ValueMark> mark_after_name(const ViewField& field, const tal::ProcedureInput& input,
                                              const std::string& after_name) {
    const bool numbers = is_number_field(field) || field.type == "vector" || field.type == "matrix";
    const tal::ValueMark mark =
        field.type == "choice"
            ? tal::read_choice_mark(after_name, tal::Door::Planner, input)
            : tal::read_value_mark(after_name, tal::Door::Planner,
                                   numbers ? tal::ValueStart::Number : tal::ValueStart::Text);
    if (mark.kind != tal::ValueMark::Kind::Refused) return std::nullopt;
    return mark;
}

}  // namespace

// "set strand ~= template", "set counts ~= [45, 30, 25]", "tree ≈ ((A,B),C);": a mark right after
// the input's name, before any connector, goes with the value to the one rule of marks whatever the
// input's kind, and is refused quoting it as typed, as "set Km ~= 4" is. None where no mark stands
// there, the name names no input, or the input's meaning writes the mark ("A -> a").
std::optional<ClauseOutcome> refuse_marked_value(const std::vector<Word>& words, const PlannerView& view,
                                                 size_t skipped) {
    const std::vector<size_t> depths = bracket_depths(words);
    // The name runs to the first carrier, or past the carriers of an input's meaning written whole
    // ("the name of the individual ≈ S"): the mark after the name is judged however it was found.
    size_t m = skipped + meaning_written_at(words, skipped, view.fields);
    while (m < words.size() && depths[m] == 0 && is_letter_or_digit_word(words[m]) && !is_value_carrier(words[m])) ++m;
    if (m == skipped || m >= words.size() || depths[m] != 0 || is_letter_or_digit_word(words[m])) return std::nullopt;
    NamedInput named = name_input(view.fields, name_words(words, skipped, m));
    const auto* found = std::get_if<const ViewField*>(&named);
    if (found == nullptr) return std::nullopt;
    const ViewField& field = **found;
    const tal::ProcedureInput* input = declared_input(field, view);
    if (input == nullptr || field.type != input->type) return std::nullopt;
    if (tal::text::to_lower(field.meaning).find(words[m].lower) != std::string::npos) return std::nullopt;
    size_t end = words.size();
    while (end > m && depths[end - 1] == 0 && closes_value(words[end - 1])) --end;
    const std::string after_name = typed_text(slice(words, m, end));
    const std::optional<tal::ValueMark> mark = mark_after_name(field, *input, after_name);
    if (!mark || mark->mark_at > after_name.size() - tal::text::trim_start(after_name).size()) return std::nullopt;
    return ClauseOutcome{tal::refused_mark_reason(field.symbol, mark->mark,
                                                  tal::text::trim(std::string_view(after_name).substr(mark->value_at)),
                                                  tal::Door::Planner)};
}

namespace {

// A carrier written together with another mark (":=", "=~") is no carrier: the one table refuses
// the whole mark as typed. A mark after the connector begins the value's text ("about 3", "at around
// 3", "=~ 3"), and is the mark the reader finds at the start of that text, quoted as every door
// quotes it. The connector is words[k], the value words [from, end).
std::optional<ClauseOutcome> refused_connector_mark(const ViewField& field, const tal::ProcedureInput& input,
                                                    const std::vector<Word>& words, size_t k, size_t from,
                                                    size_t end) {
    const std::string after_name = " " + typed_text(slice(words, k, end));
    const size_t connector_at = after_name.size() - tal::text::trim_start(after_name).size();
    if (const auto mark = mark_after_name(field, input, after_name); mark && mark->mark_at <= connector_at)
        return ClauseOutcome{tal::refused_mark_reason(
            field.symbol, mark->mark, tal::text::trim(std::string_view(after_name).substr(mark->value_at)),
            tal::Door::Planner)};
    // A text or a choice may begin with any word: the reader judges its marks itself. A sign standing
    // apart ("- 5") is the reader's to judge with its number.
    const bool numbers = is_number_field(field) || field.type == "vector" || field.type == "matrix";
    const std::string value_text = typed_text(slice(words, from, end));
    if (!numbers) return std::nullopt;
    std::optional<tal::ValueMark> leading = tal::leading_refused_mark(value_text);
    // A mark before a number in words ("~ minus zero point five", "\u2248 plus 3") is a mark as well.
    if (!leading)
        if (std::optional<tal::ValueMark> symbols = tal::leading_text_mark(value_text);
            symbols && std::none_of(symbols->mark.begin(), symbols->mark.end(),
                                    [](char c) { return tal::text::is_ascii_letter(static_cast<unsigned char>(c)); }))
            leading = std::move(symbols);
    if (leading && !is_in(leading->mark, {"-", "+", "\u2212", "\u2013"}))
        return ClauseOutcome{
            tal::refused_mark_reason(field.symbol, leading->mark,
                                     tal::text::trim(std::string_view(value_text).substr(leading->value_at)),
                                     tal::Door::Planner)};
    return std::nullopt;
}

}  // namespace

// "set Km to 5 mM", "set counts to 1, 10, 100", "set form to bias corrected": once the clause has
// named its input and the connector that carries the value, the value's text as typed, up to the
// words that close the clause, goes whole to the one reader of a value's text, and its reason is the
// message. None for a clause of another form, or an input no capability of this model declares.
std::optional<ClauseOutcome> read_connector_form(const std::vector<Word>& words, const PlannerView& view,
                                                 size_t skipped, bool verb) {
    const std::vector<size_t> depths = bracket_depths(words);
    const size_t k = name_connector(words, skipped, words.size(), view.fields);
    if (k >= words.size() || depths[k] != 0) return std::nullopt;
    // "should be", "is equal to": the whole connector phrase carries the value.
    const size_t from = k + std::max<size_t>(1, carrier_length(words, k));
    const std::vector<Word> name = name_words(words, skipped, k);
    // A number after a symbol begins its value ("set s 1 to 20" names s, and "1 to 20" is no value a
    // connector may cut), whatever words of the meaning hold numbers.
    const bool symbol_first = !name.empty() &&
                              std::any_of(view.fields.begin(), view.fields.end(),
                                          [&](const ViewField& f) { return f.symbol == name.front().text; });
    if (symbol_first && std::any_of(name.begin() + 1, name.end(), [](const Word& word) {
            return !word.text.empty() && tal::text::is_digit(static_cast<unsigned char>(word.text.front()));
        }))
        return std::nullopt;
    const ViewField* field = nullptr;
    if (name.empty() || (name.size() == 1 && is_demonstrative(name.front()))) {
        if (name.empty() && !verb) return std::nullopt;
        field = view.last_set_symbol ? field_with_symbol(view.fields, *view.last_set_symbol) : nullptr;
        // "change to classic" names a choice by its words, whatever was set before.
        if (field != nullptr && !(field->type.empty() || field->type == "number" || field->type == "integer"))
            return std::nullopt;
    } else {
        NamedInput named = name_input(view.fields, name);
        if (auto* found = std::get_if<const ViewField*>(&named)) field = *found;
    }
    if (field == nullptr) return std::nullopt;
    // A page whose input is not as this model declares it has no reader to read its value.
    const tal::ProcedureInput* input = declared_input(*field, view);
    if (input == nullptr || field->type != input->type) return std::nullopt;
    // A mark in the name ("N += 5") is judged with the name, unless the input's meaning writes it
    // ("the mutation rate A -> a per generation").
    const std::string meaning = tal::text::to_lower(field->meaning);
    for (size_t i = skipped; i < k; ++i)
        if (!is_letter_or_digit_word(words[i]) && meaning.find(words[i].lower) == std::string::npos)
            return std::nullopt;
    // The value runs to the closing words at the clause's end ("now", "please"). "instead of" or
    // "rather than" names something the set does not do: the clause is not understood.
    // A value of words takes them all to the reader, which says which close the sentence and which
    // are the value's own (a leaf named "Now").
    size_t end = words.size();
    while (end > from && depths[end - 1] == 0 && closes_value(words[end - 1]) &&
           (!reads_words_after(*field) || words[end - 1].lower == "instead"))
        --end;
    for (size_t i = from; i < end; ++i)
        if (depths[i] == 0 && is_in(words[i].lower, {"instead", "rather"})) return ClauseOutcome{NotRead{}};
    if (from >= end) return ClauseOutcome{NotRead{}};
    if (auto refused = refused_connector_mark(*field, *input, words, k, from, end)) return refused;
    // Every word: the verb, the name, its connector, the value and the closing words after it.
    return set_typed_value(SetInput{*field, *input, view}, slice(words, from, end), end == words.size(),
                           all_read(words));
}

// "use 5 V for VCC": a value that ends right at the first "for" and the input named after it.
std::optional<ClauseOutcome> read_for_form(const std::vector<Word>& words, const PlannerView& view, size_t skipped,
                                           bool verb) {
    const std::vector<ViewField>& fields = view.fields;
    size_t f = 0;
    while (f < words.size() && words[f].lower != "for") ++f;
    if (f == words.size()) return std::nullopt;
    std::vector<Word> before = slice(words, 0, f);
    for (size_t c = skipped; c < f; ++c) {
        auto value = read_sentence_value(before, c);
        if (!value) continue;
        // The words between the number and "for" are the value's ("use 50 mM for Na"), for the reader.
        if (c + value->number_words > f) return std::nullopt;
        std::vector<Word> phrase = slice(words, f + 1, words.size());
        NamedInput named = name_input(fields, phrase);
        // The value, "for" and the input it names are read. Words passed over before the value are
        // read only as a name and its connector ("set R1 to 5 ohm for R2" sets R2, as "for" says).
        WordsRead read = all_read(words);
        if (c > skipped && !is_value_carrier(words[c - 1])) mark_unread(read, skipped, c - skipped);
        if (auto* field = std::get_if<const ViewField*>(&named)) {
            // "set Km to 5 for Vmax" names two inputs: neither is set in place of the other.
            std::vector<Word> before_name;
            for (size_t i = skipped; i < c; ++i)
                if (!is_value_carrier(words[i]) && !passed_in_name(words[i])) before_name.push_back(words[i]);
            if (!before_name.empty()) {
                NamedInput first = name_input(fields, before_name);
                if (auto* other = std::get_if<const ViewField*>(&first); other && *other != *field)
                    return ClauseOutcome{
                        fmt::format(msg::two_inputs, words_text(words), (*other)->symbol, (*field)->symbol)};
            }
            const std::vector<Word> rest = slice(words, c + value->number_words, f);
            return set_read_value(**field, slice(words, c, c + value->number_words), *value, rest, view,
                                  std::move(read));
        }
        if (auto* message = std::get_if<std::string>(&named)) return ClauseOutcome{std::move(*message)};
        if (verb && !fields.empty())
            return ClauseOutcome{fmt::format(no_such_input_message, words_text(phrase), symbols_text(fields))};
        return ClauseOutcome{NotRead{}};
    }
    return std::nullopt;
}

// "make X T": the longest run after "make" that names an input, then the value, with no connector in
// the clause, given the connector it is planned with.
std::optional<MadeClause> make_form_clause(const std::vector<Word>& words, const PlannerView& view) {
    if (words.size() < 3 || words.front().lower != "make") return std::nullopt;
    // A symbol right after "make" is the whole name, and everything after it the value: "make taxa A
    // C" gives taxa "A C", never "C" to an input named "taxa A", and "make s 1 to 20" gives s the
    // text "1 to 20" for the reader.
    const bool symbol_first = std::any_of(view.fields.begin(), view.fields.end(),
                                          [&](const ViewField& field) { return field.symbol == words[1].text; });
    const std::vector<size_t> depths = bracket_depths(words);
    for (size_t i = symbol_first ? 2 : 1; i < words.size(); ++i) {
        if (depths[i] != 0 || !(is_value_carrier(words[i]) || words[i].lower == "for")) continue;
        // "make Km to 3", "make Km = 3": a connector right after the symbol is the clause's own.
        if (!symbol_first || i == 2) return std::nullopt;
    }
    for (size_t end = symbol_first ? 2 : words.size() - 1; end >= 2; --end) {
        const std::vector<Word> name = name_words(words, 1, end);
        if (name.empty() || (name.size() == 1 && is_demonstrative(name.front()))) continue;
        // A word without meaning after the name stands before the value, never in the name: "make the
        // taxa A B" gives taxa "A B" and "make the taxa now ta" gives "now ta", for the reader to read
        // as a leaf's or refuse naming both readings. An "a" after "of" is the allele's name.
        const bool allele = end >= 3 && words[end - 2].lower == "of";
        if (end > 2 && is_meaningless(words[end - 1]) && !allele) continue;
        // A mark is no word of a name ("make p0 -> 0.5"): it stands before the value, for the one
        // rule of marks to judge.
        if (!std::all_of(words.begin() + 1, words.begin() + std::ptrdiff_t(end), is_letter_or_digit_word)) continue;
        // Nor is a number: "make k 1 %" gives k the value "1 %".
        if (std::any_of(words.begin() + 1, words.begin() + std::ptrdiff_t(end), [](const Word& word) {
                return !word.text.empty() && tal::text::is_digit(static_cast<unsigned char>(word.text.front()));
            }))
            continue;
        const NamedInput named = name_input(view.fields, name);
        const auto* field = std::get_if<const ViewField*>(&named);
        if (field == nullptr) continue;
        // "make Km bigger or smaller" is a change, never a value; any other words after the name
        // are the value's text, for the reader, whatever the input's kind.
        if (is_number_field(**field) && is_in(words[end].lower, change_comparatives)) return std::nullopt;
        MadeClause made{std::vector<Word>(words.begin(), words.begin() + std::ptrdiff_t(end)), end};
        made.words.push_back(Word{"to", "to", true, " to"});
        made.words.insert(made.words.end(), words.begin() + std::ptrdiff_t(end), words.end());
        return made;
    }
    return std::nullopt;
}

// "use T for X": every word between the verb and the first "for" is the value's text, as typed,
// planned as "set X to T" plans it, so that the reader reads the same span whatever the wording.
// None where a connector stands before "for" ("set R1 to 5 for R2" names two inputs), or the words
// after it name no input.
std::optional<ClauseOutcome> read_value_for_form(const std::vector<Word>& words, const PlannerView& view,
                                                 size_t skipped, bool verb) {
    if (!verb) return std::nullopt;
    const std::vector<size_t> depths = bracket_depths(words);
    size_t f = skipped;
    while (f < words.size() && !(depths[f] == 0 && words[f].lower == "for")) ++f;
    if (f == skipped || f + 1 >= words.size()) return std::nullopt;
    // "set R1 to 5 for R2": a name and its connector before the value name another input, which the
    // "for" reader refuses; a carrier right after the verb is the value's own text ("use at around 3").
    if (const size_t k = first_connector(words, skipped, f); k < f) {
        const std::vector<Word> name = name_words(words, skipped, k);
        if (std::any_of(name.begin(), name.end(), is_letter_or_digit_word)) return std::nullopt;
    }
    const std::vector<Word> phrase = slice(words, f + 1, words.size());
    const NamedInput named = name_input(view.fields, phrase);
    if (!std::holds_alternative<const ViewField*>(named)) return std::nullopt;
    // The verb, the name, a "to" for the "for" and the value; `from` says which word of the clause
    // each word of the new one is.
    std::vector<Word> rewritten = slice(words, 0, skipped);
    std::vector<size_t> from(skipped);
    for (size_t i = 0; i < skipped; ++i) from[i] = i;
    for (size_t i = f + 1; i < words.size(); ++i) {
        rewritten.push_back(words[i]);
        from.push_back(i);
    }
    rewritten.push_back(Word{"to", "to", true, " to"});
    from.push_back(f);
    for (size_t i = skipped; i < f; ++i) {
        rewritten.push_back(words[i]);
        from.push_back(i);
    }
    // Characters that cannot be seen, typed right after the value ("2\u00AD for base"), are the
    // value's, for the reader to judge.
    const std::string& before_for = words[f].typed;
    const size_t blank = before_for.find_first_of(" \t");
    if (blank != std::string::npos && blank > 0 && !rewritten.back().typed.empty())
        rewritten.back().typed += before_for.substr(0, blank);
    std::optional<ClauseOutcome> outcome = read_connector_form(rewritten, view, skipped, verb);
    if (auto* piece = outcome ? std::get_if<PlanPiece>(&*outcome) : nullptr) {
        WordsRead read = none_read(words);
        for (size_t i = 0; i < piece->read.size() && i < from.size(); ++i)
            if (piece->read[i]) mark_read(read, from[i]);
        piece->read = std::move(read);
    }
    return outcome;
}

}  // namespace talvio::intent::setting
