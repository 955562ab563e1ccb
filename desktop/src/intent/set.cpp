#include "intent/set.hpp"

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
#include "intent/set_form.hpp"
#include "intent/set_naming.hpp"
#include "intent/set_value_text.hpp"
#include "intent/planned_answer.hpp"
#include "tal/ask/placement_words.hpp"
#include "tal/ask/words.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "tal/lexicon.hpp"

namespace talvio::intent {

using namespace setting;

namespace msg {
constexpr std::string_view nothing_open = "no capability is open, so there is no input \"{}\" (open one first)";
constexpr std::string_view which_input = "which input? The inputs are {}";
}  // namespace msg

namespace {

constexpr std::string_view non_setting_first[] = {"a",    "an",    "how",     "why",       "what",
                                                  "find", "which", "compute", "calculate", "determine"};
constexpr std::string_view leading_words[] = {"a",     "an",     "the",    "set",    "put",   "use",
                                              "let",   "try",    "make",   "type",   "give",  "fill",
                                              "enter", "change", "assign", "update", "switch"};
constexpr std::string_view setting_verbs[] = {"set",  "put",  "use",   "let",    "try",    "make",   "type",
                                              "give", "fill", "enter", "change", "assign", "update", "switch"};
constexpr std::string_view true_words[] = {"on", "true", "yes"};
constexpr std::string_view false_words[] = {"false", "off", "no"};

// No value in figures or numbers: "set seq to ACGT", "set log to on", "set ground".
ClauseOutcome read_words_as_value(const std::vector<Word>& words, const PlannerView& view, size_t skipped, bool verb) {
    const std::vector<ViewField>& fields = view.fields;
    const size_t k = name_connector(words, skipped, words.size(), fields);
    if (k < words.size()) {
        NamedInput named = name_input(fields, name_words(words, skipped, k));
        if (auto* message = std::get_if<std::string>(&named)) return std::move(*message);
        if (auto* found = std::get_if<const ViewField*>(&named)) {
            const ViewField& field = **found;
            std::vector<Word> after = slice(words, k + 1, words.size());
            // The verb, the input's name and the connector.
            WordsRead read = none_read(words);
            mark_read(read, 0, k + 1);
            if (takes_choice(field)) {
                // A choice typed in quotes or brackets ("'AluI'") is no choice as listed: the engine's
                // reader says why.
                const std::string typed = typed_text(after);
                if (field.type == "choice" && typed.find_first_of("'\"[]") != std::string::npos)
                    if (auto refused = refused_value(field, typed, view)) return std::move(*refused);
                if (auto choice = choice_in_words(field, after)) {
                    mark_read(read, k + 1 + choice->first, choice->count);
                    return set_piece(field, std::move(choice->text), std::nullopt, std::move(read));
                }
                return one_of_message(field);
            }
            if (after.empty()) return NotRead{};
            if (field.type == "number" || field.type == "integer") {
                // "set Vmax to the same": the number set before it, with its unit, as if written again.
                const size_t end = typed_value_end(words, k + 1, read);
                if (auto reference = reference_value(slice(words, k + 1, end), field, view)) {
                    if (auto* message = std::get_if<std::string>(&*reference)) return std::move(*message);
                    SetValue& earlier = std::get<SetValue>(*reference);
                    // The earlier text passed the reader when it was set; a text it holds no number
                    // in is refused below, when the reader reads it for this input.
                    const auto number = number_in_text(field, earlier.text, view);
                    if (const auto* reason = std::get_if<std::string>(&number); reason && !reason->empty())
                        return fmt::format("{}: {}", field.symbol, *reason);
                    const auto* read_number = std::get_if<double>(&number);
                    SentenceValue value{earlier.text, std::move(earlier.unit), read_number ? *read_number : 0, 0};
                    return set_value(value, {}, field, view, std::move(read));
                }
                // Words the number reader does not read ("0,500") are no value of it; the engine says
                // why, where it would not take them either.
                // Words the number reader does not read ("0,500") are handed to the engine's reader
                // whole, as typed: it says why it would not take them either.
                const std::string typed = typed_text(slice(words, k + 1, end));
                if (typed.find_first_of("0123456789") == std::string::npos) return NotRead{};
                if (auto refused = refused_value(field, typed, view)) return std::move(*refused);
                return NotRead{};
            }
            const size_t end = typed_value_end(words, k + 1, read);
            if (end == k + 1 || only_politeness(slice(words, k + 1, end))) return NotRead{};
            std::string text = typed_text(slice(words, k + 1, end));
            if (auto reference = reference_value(slice(words, k + 1, end), field, view)) {
                if (auto* message = std::get_if<std::string>(&*reference)) return std::move(*message);
                text = std::get<SetValue>(*reference).text;
            }
            if (auto refused = refused_value(field, text, view)) return std::move(*refused);
            return set_piece(field, std::move(text), std::nullopt, std::move(read));
        }
    }
    if (!verb) return NotRead{};
    std::vector<Word> rest = slice(words, skipped, words.size());
    const ViewField* chosen = nullptr;
    std::optional<ChoiceWords> choice;
    size_t choosing = 0;
    for (const ViewField& field : fields) {
        if (field.type != "choice") continue;
        if (auto found = choice_in_words(field, rest)) {
            ++choosing;
            chosen = &field;
            choice = std::move(found);
        }
    }
    if (choosing == 0) {
        // "use bits" where "bits" is a word of a choice input's meaning, not one of its choices: the
        // choices it takes, which the user may set.
        if (const ViewField* found = input_described(fields, rest); found && takes_choice(*found))
            return one_of_message(*found);
    }
    if (choosing != 1) return NotRead{};
    // The verb and the words of the choice: "use RNA instead of DNA" leaves "DNA" unread.
    WordsRead read = none_read(words);
    mark_read(read, 0, skipped);
    mark_read(read, skipped + choice->first, choice->count);
    // "make it RNA": the thing the capability works on; "double stranded": the input the choice is of.
    if (skipped < words.size() && words[skipped].lower == "it" && choice->first > 0) mark_read(read, skipped);
    const std::vector<std::string> own = text_stems(chosen->symbol + " " + chosen->meaning);
    for (size_t i = skipped + choice->first + choice->count; i < words.size(); ++i) {
        const std::vector<std::string> stems = phrase_stems({words[i]});
        if (!stems.empty() && std::all_of(stems.begin(), stems.end(), [&](const std::string& stem) {
                return std::find(own.begin(), own.end(), stem) != own.end();
            }))
            mark_read(read, i);
        else break;
    }
    return set_piece(*chosen, std::move(choice->text), std::nullopt, std::move(read));
}

// The set clause from its leading words on: each form in turn, then a number and the words around it.
ClauseOutcome plan_set_with_connectors(const std::vector<Word>& words, const PlannerView& view) {
    const std::vector<ViewField>& fields = view.fields;
    size_t skipped = 0;
    // An article right before a connector is no article but a name: "set A to [2, 20]" names the input A.
    while (skipped < words.size() && is_in(words[skipped].lower, leading_words) &&
           !(is_in(words[skipped].lower, {"a", "an"}) && skipped + 1 < words.size() &&
             is_value_carrier(words[skipped + 1])))
        ++skipped;
    // "fill in r with 2": "in" is the verb's own.
    if (skipped > 0 && skipped < words.size() && words[skipped - 1].lower == "fill" && words[skipped].lower == "in")
        ++skipped;
    bool verb = skipped > 0 && is_in(words.front().lower, setting_verbs);
    // "use A B for taxa", "use the A B for taxa": what stands between the verb and "for" is the value's
    // text, an article too, for the reader to read whole ("A" may be a leaf) or refuse ("the").
    size_t verbs = 0;
    while (verbs < skipped && !is_in(words[verbs].lower, {"a", "an", "the"})) ++verbs;
    if (verbs > 0 && verbs < words.size() && words[verbs - 1].lower == "fill" && words[verbs].lower == "in") ++verbs;

    if (auto refused = refuse_marked_value(words, view, skipped)) return std::move(*refused);
    if (auto outcome = read_value_for_form(words, view, verbs, verb)) return std::move(*outcome);
    if (auto outcome = read_for_form(words, view, skipped, verb)) return std::move(*outcome);
    if (auto outcome = read_connector_form(words, view, skipped, verb)) return std::move(*outcome);

    // A number inside brackets belongs to the list, matrix or tree written there.
    const std::vector<size_t> depths = bracket_depths(words);
    size_t c = skipped;
    std::optional<SentenceValue> value;
    for (; c < words.size() && !value; ++c)
        if (depths[c] == 0) value = read_sentence_value(words, c);
    if (!value) return read_words_as_value(words, view, skipped, verb);
    --c;
    // "plus" and "minus" are a sign only where a value begins: right after the input's name they
    // change it, which this reader does not ("set Km plus 1").
    if (is_in(words[c].lower, {"plus", "minus"}) && c > skipped && !is_value_carrier(words[c - 1]) &&
        words[c - 1].lower != "by")
        return NotRead{};

    if (auto refused = refused_mark(words, fields, skipped, c, *value)) return std::move(*refused);

    // The name, then one connector phrase right before the value ("to", "=", "should be"); a connector
    // anywhere else has no place ("set to base to 2", "set base to of 2").
    const size_t name_end = name_connector(words, skipped, c, fields);
    std::string run;
    for (size_t i = name_end; i < c; ++i)
        if (!passed_in_name(words[i])) run += (run.empty() ? "" : " ") + words[i].lower;
    // A quote between them opens a value the number reader does not read ("\"2\""): the engine's
    // reader reads it whole.
    if (name_end < c && !is_carrier_text(run)) {
        for (size_t i = name_end; i < c; ++i)
            if (words[i].lower == "\"") return read_words_as_value(words, view, skipped, verb);
        return NotRead{};
    }
    const std::vector<Word> name = name_words(words, skipped, name_end);
    // The value is the number and every word written after it, up to the words without meaning that
    // close the clause ("now", "please"): the reader of a value's text reads them whole.
    size_t end = words.size();
    while (end > c + value->number_words && depths[end - 1] == 0 && closes_value(words[end - 1])) --end;
    const std::vector<Word> rest = slice(words, c + value->number_words, end);

    // The verb, the name with its connectors, the value and the closing words after it: every word.
    const WordsRead read = all_read(words);
    bool one_pronoun = name.size() == 1 && is_demonstrative(name.front());
    if (!name.empty() && !one_pronoun) {
        NamedInput named = name_input(fields, name);
        if (auto* found = std::get_if<const ViewField*>(&named))
            return set_read_value(**found, slice(words, c, c + value->number_words), *value, rest, view, read);
        if (auto* message = std::get_if<std::string>(&named)) return std::move(*message);
        bool after_equals = c > 0 && words[c - 1].lower == "=";
        if ((verb || after_equals) && is_symbol_word(name)) {
            if (fields.empty()) return fmt::format(msg::nothing_open, words_text(name));
            return fmt::format(no_such_input_message, words_text(name), symbols_text(fields));
        }
        return NotRead{};
    }

    const ViewField* last = view.last_set_symbol ? field_with_symbol(fields, *view.last_set_symbol) : nullptr;
    if (last != nullptr) {
        if (name.empty() && !verb) return NotRead{};
        return set_value(*value, rest, *last, view, read);
    }
    if (one_pronoun) return fmt::format(msg::which_input, symbols_text(fields));
    return NotRead{};
}

// "make Km 3 and Vmax the same": after a clause that set a value, an input's name and a word of
// reference alone are read as "make Vmax the same", as "Vmax 5" after it is read as a value of
// Vmax. Neither "make" nor the "to" the make form puts in is a word of the sentence.
std::optional<ClauseOutcome> read_name_and_reference(const std::vector<Word>& words, const PlannerView& view) {
    if (!view.last_set_symbol || words.size() < 2 || is_in(words.front().lower, leading_words)) return std::nullopt;
    std::vector<Word> with_verb{Word{"make", "make"}};
    with_verb.insert(with_verb.end(), words.begin(), words.end());
    std::optional<MadeClause> made = make_form_clause(with_verb, view);
    if (!made || !only_a_reference(slice(made->words, made->connector + 1, made->words.size()))) return std::nullopt;
    ClauseOutcome outcome = plan_set_with_connectors(made->words, view);
    if (auto* piece = std::get_if<PlanPiece>(&outcome); piece && piece->read.size() == made->words.size()) {
        piece->read.erase(piece->read.begin() + std::ptrdiff_t(made->connector));
        piece->read.erase(piece->read.begin());
    }
    return outcome;
}

}  // namespace

ClauseOutcome plan_set(const std::vector<Word>& words, const PlannerView& view) {
    if (words.empty()) return NotRead{};
    // "A = [1, 10]" names the input A: an article right before a carrier is a name.
    const bool named_a = words.size() > 1 && is_in(words.front().lower, {"a", "an"}) && is_value_carrier(words[1]);
    if (is_in(words.front().lower, non_setting_first) && !named_a) return NotRead{};
    // "do use double stranded": "do" before the verb only stresses it.
    if (words.size() > 1 && words.front().lower == "do" && is_in(words[1].lower, setting_verbs)) {
        std::vector<Word> rest(words.begin() + 1, words.end());
        ClauseOutcome outcome = plan_set(rest, view);
        if (auto* piece = std::get_if<PlanPiece>(&outcome)) piece->read.insert(piece->read.begin(), true);
        return outcome;
    }
    // "make seq ATGC", "make map kosambi": "make", the input's name and its value with nothing
    // between them are read as "make seq to ATGC", for every kind of value; the "to" put in is no
    // word of the sentence.
    if (std::optional<MadeClause> made = make_form_clause(words, view)) {
        ClauseOutcome outcome = plan_set_with_connectors(made->words, view);
        if (auto* piece = std::get_if<PlanPiece>(&outcome); piece && piece->read.size() == made->words.size())
            piece->read.erase(piece->read.begin() + std::ptrdiff_t(made->connector));
        return outcome;
    }
    if (auto outcome = read_name_and_reference(words, view)) return std::move(*outcome);
    return plan_set_with_connectors(words, view);
}

std::optional<ChoiceWords> choice_in_words(const ViewField& field, const std::vector<Word>& words) {
    // "not rooted" names no choice: the planner sets only what it is asked.
    if (holds_negation(words)) return std::nullopt;
    if (field.type == "boolean") {
        // A true word wins wherever it stands.
        for (size_t i = 0; i < words.size(); ++i)
            if (is_in(words[i].lower, true_words)) return ChoiceWords{"true", i, 1};
        for (size_t i = 0; i < words.size(); ++i)
            if (is_in(words[i].lower, false_words)) return ChoiceWords{"false", i, 1};
        return std::nullopt;
    }
    // Whole words, with blanks, "-" and "_" left out, longest choice first: the one matcher that
    // question reading uses too.
    const std::vector<std::string_view> choices(field.choices.begin(), field.choices.end());
    std::vector<std::string_view> lowers;
    for (const Word& word : words) lowers.push_back(word.lower);
    if (auto found = tal::text::find_choice_span(choices, lowers))
        return ChoiceWords{field.choices[found->choice], found->first_word, found->word_count};
    return std::nullopt;
}

Action set_action(const ViewField& field, std::string text, std::optional<std::string> unit) {
    return act::Set{field.symbol, std::move(text), std::move(unit)};
}

}  // namespace talvio::intent
