#include "intent/state_question.hpp"

#include <algorithm>
#include <optional>

#include "action/state_keys.hpp"
#include "data/capability.hpp"
#include "data/description.hpp"
#include "intent/names.hpp"
#include "intent/negation.hpp"
#include "intent/numbers.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"
#include "tal/text.hpp"

namespace talvio::intent {

namespace {

namespace msg {
constexpr std::string_view on_screen = "On screen: {}.";
constexpr std::string_view home_page = "the home page";
constexpr std::string_view theme = "The {} theme.";
constexpr std::string_view value = "{} is {}{}.";
constexpr std::string_view no_number = "There is no number: {}";
constexpr std::string_view no_value = "There is no {} for these inputs: {}";
constexpr std::string_view input_value = "{} ({}) is set to {}{}.";
constexpr std::string_view which_one = "Which one: {}?";
}  // namespace msg

constexpr std::string_view screen_questions[] = {
    "where am i",        "what's open",          "what is open",
    "what is this",      "what's on screen",     "what is on screen",
    "what page is this", "what am i looking at", "which capability is this"};
constexpr std::string_view openers[] = {"what is",    "what's",       "whats",       "what are",  "how much is",
                                        "how big is", "how large is", "how high is", "tell me",   "show me",
                                        "give me",    "read me",      "say",         "what does", "what value is",
                                        "what was",   "how much",     "what",        "value of"};
// "now" and the other words without meaning are passed over as the lexicon lists them.
constexpr std::string_view tail_words[] = {"?",     "to",     "be",     "on",      "at",
                                           "set",   "here",   "come",   "used",    "equal",     "shown",
                                           "typed", "equals", "screen", "entered", "currently", "again"};

std::string unit_part(const std::string& unit) { return unit.empty() ? std::string() : " " + unit; }

std::string where(const PlannerView& view) {
    if (view.path_names.empty()) return fill(msg::on_screen, {msg::home_page});
    std::string path;
    for (size_t i = 0; i < view.path_names.size(); ++i) {
        if (i > 0) path += " / ";
        path += view.path_names[i];
    }
    return fill(msg::on_screen, {path});
}

std::string label(const ViewValue& value) {
    if (value.meaning.empty()) return value.symbol;
    const size_t first = tal::text::utf8_sequence_length(value.meaning, 0);
    const size_t length = first == 0 ? 1 : first;
    return tal::text::to_upper(std::string_view(value.meaning).substr(0, length)) + value.meaning.substr(length) + " " +
           value.symbol;
}

std::string value_sentence(const ViewValue& value) {
    return fill(msg::value, {label(value), value.value, unit_part(value.unit)});
}

PlanPiece say(std::string text) { return PlanPiece{{}, std::move(text), {}}; }

std::string input_sentence(const ViewField& field) {
    return fill(msg::input_value, {field.symbol, field.meaning, field.value, unit_part(field.unit)});
}

// Whether every word of the rest is the symbol or a word of the quantity's meaning: "what is Km
// zebra" names Km and says something more that no one reads.
bool only_describes(const std::vector<Word>& rest, std::string_view symbol, std::string_view meaning) {
    const std::vector<std::string> described = text_stems(meaning);
    for (const Word& word : rest) {
        if (word.text == symbol || tal::text::to_lower(symbol) == word.lower) continue;
        for (const std::string& stem : phrase_stems({word}))
            if (std::find(described.begin(), described.end(), stem) == described.end()) return false;
    }
    return true;
}

// The stems of the head of a quantity's name: its meaning before any parenthesis ("time" of
// "time (time unit of Vmax)").
std::vector<std::string> head_stems(std::string_view meaning) {
    return text_stems(meaning.substr(0, meaning.find('(')));
}

std::string strip_articles(std::string_view subject) {
    while (subject.starts_with("the ")) subject.remove_prefix(4);
    while (subject.starts_with("a ")) subject.remove_prefix(2);
    return std::string(subject);
}

// The words of a value's meaning before its formula: a value's meaning often names it and then
// writes it out ("expected heterozygosity 2pq", "Pielou's evenness J' = H'/ln S"). A word of the
// formula holds a digit or a mark of one, is a lone letter, or ends with a prime.
std::string_view name_before_formula(std::string_view meaning) {
    size_t at = 0;
    while (at < meaning.size()) {
        const size_t end = std::min(meaning.find(' ', at), meaning.size());
        const std::string_view word = meaning.substr(at, end - at);
        const bool formula = word.find_first_of("0123456789=/^_()[]+*") != std::string_view::npos ||
                             tal::text::char_count(word) == 1 || word.ends_with('\'');
        if (formula) return meaning.substr(0, at);
        at = end + 1;
    }
    return meaning;
}
template <class = void>
std::string_view name_before_formula(std::string&&) = delete;

// Whether the phrase names the value's meaning as an input's is named (names_meaning), its formula
// left aside.
bool names_value(const std::vector<std::string>& stems, std::string_view meaning) {
    if (names_meaning(stems, meaning)) return true;
    const std::string_view name = name_before_formula(meaning);
    return name.size() < meaning.size() && names_meaning(stems, name);
}

// An answer value's sentence, or why there is none when the inputs were refused.
PlanPiece say_value(const ViewValue& value, const PlannerView& view) {
    if (view.answer_state == state_keys::refused) return say(fill(msg::no_value, {value.meaning, view.answer_message}));
    return say(value_sentence(value));
}

// The question without the words without meaning, which stand anywhere ("what the is Km"). "A" as
// written may be a symbol, never the article.
std::vector<Word> meaningful_words(const std::vector<Word>& written) {
    std::vector<Word> words;
    words.reserve(written.size());
    for (const Word& word : written)
        if (!is_meaningless(word) || word.text == "A") words.push_back(word);
    return words;
}

// "where am i": a question about the screen is a few words, so a long clause is none of them.
bool asks_where(const std::vector<Word>& words) {
    constexpr size_t longest_screen_question = 5;
    if (words.size() > 2 * longest_screen_question) return false;
    std::vector<Word> asked;
    for (const Word& word : words)
        if (word.lower != "?") asked.push_back(word);
    return is_in(clause_text(asked), screen_questions);
}

// The subject after the opener, without the words that may follow it ("set to", "on screen", "now");
// none of those stands inside the subject ("what is to Km"). None where the clause asks no subject.
std::optional<std::vector<Word>> asked_subject(const std::vector<Word>& words) {
    const size_t skip = longest_opening(words, openers);
    if (skip == 0) return std::nullopt;
    std::vector<Word> rest;
    size_t tail = skip;
    // "what is the currently shown rho": words of being on screen may also stand before the subject.
    while (tail < words.size() && is_in(words[tail].lower, {"currently", "shown", "typed", "entered"})) ++tail;
    // A subject of more than six content words is none this reader answers: it stops counting there.
    constexpr size_t most_content_words = 6;
    size_t content = 0;
    while (tail < words.size() && (!is_in(words[tail].lower, tail_words) || is_meaningless(words[tail]))) {
        if (words[tail].lower != "?") rest.push_back(words[tail]);
        if (!content_words({words[tail]}).empty() && ++content > most_content_words) return std::nullopt;
        ++tail;
    }
    for (size_t i = tail; i < words.size(); ++i) {
        const std::string& w = words[i].lower;
        if (!is_in(w, tail_words) && !is_meaningless(words[i])) return std::nullopt;
        if (w == "to" && !(i > tail && is_in(words[i - 1].lower, {"set", "equal", "come", "used"}))) return std::nullopt;
        if ((w == "on" || w == "at") && !(i + 1 < words.size() && words[i + 1].lower == "screen")) return std::nullopt;
    }
    if (rest.empty()) return std::nullopt;
    for (const Word& word : rest)
        if (word.lower == "=" || looks_like_number(word.lower)) return std::nullopt;
    if (content_words(rest).size() > most_content_words) return std::nullopt;
    return rest;
}

PlanPiece which_one(const std::vector<const ViewValue*>& matches) {
    std::string list;
    for (size_t i = 0; i < matches.size(); ++i) {
        if (i > 0) list += ", ";
        list += matches[i]->meaning + " (" + matches[i]->symbol + ")";
    }
    return say(fill(msg::which_one, {list}));
}

// Whether the words of `name`, cut where names are cut, are those of `asked`: in their own case, or
// in any case.
bool same_words(std::string_view name, const std::vector<std::string_view>& asked, bool any_case) {
    const std::vector<std::string_view> written = written_words(name);
    return std::equal(written.begin(), written.end(), asked.begin(), asked.end(),
                      [any_case](std::string_view a, std::string_view b) {
                          return any_case ? tal::text::to_lower(a) == tal::text::to_lower(b) : a == b;
                      });
}

// The names a value goes by whole: its symbol, its meaning, and the meaning's head before a
// parenthesis or a formula ("p-value" of "p-value (chi-square, 1 degree of freedom)").
bool named_whole(const ViewValue& value, const std::vector<std::string_view>& asked, bool any_case) {
    const std::string_view meaning = value.meaning;
    return same_words(value.symbol, asked, any_case) || same_words(meaning, asked, any_case) ||
           same_words(meaning.substr(0, meaning.find('(')), asked, any_case) ||
           same_words(name_before_formula(meaning), asked, any_case);
}

// A value named by its whole name in words of more than one piece ("p value", "p-value"), before any
// symbol written inside the phrase (the allele frequency p): the one value so named, in the phrase's
// own case first, or the "which one" answer when several are.
std::optional<ClauseOutcome> answer_by_whole_name(const std::vector<Word>& rest, const PlannerView& view) {
    std::string phrase;
    for (const Word& word : rest) phrase += (phrase.empty() ? "" : " ") + word.text;
    // Only a name written in pieces, apart or joined by hyphens: a symbol written as one word ("n_A")
    // is named by the symbol lookup, in its exact case first.
    const bool in_pieces = rest.size() > 1 || std::any_of(rest.begin(), rest.end(), [](const Word& word) {
                               return word.text.find('-') != std::string::npos;
                           });
    const std::vector<std::string_view> asked = written_words(phrase);
    if (!in_pieces || asked.size() < 2) return std::nullopt;
    for (const bool any_case : {false, true}) {
        std::vector<const ViewValue*> named;
        for (const ViewValue& value : view.answer_values)
            if (named_whole(value, asked, any_case)) named.push_back(&value);
        if (named.size() == 1) return say_value(*named.front(), view);
        if (named.size() > 1) return which_one(named);
    }
    return std::nullopt;
}

// A value named by a symbol among the answer values and the inputs, exactly as written before any
// without case: "n_A" is the input n_A, not an answer value n_a.
std::optional<ClauseOutcome> answer_by_symbol(const std::vector<Word>& rest, const PlannerView& view) {
    std::vector<std::string_view> symbols;
    for (const ViewValue& value : view.answer_values) symbols.push_back(value.symbol);
    for (const ViewField& field : view.fields) symbols.push_back(field.symbol);
    const SymbolNamed named = symbol_named(rest, symbols);
    if (named.message) return *named.message;
    if (!named.index) return std::nullopt;
    const size_t values = view.answer_values.size();
    if (*named.index < values) {
        const ViewValue& value = view.answer_values[*named.index];
        return only_describes(rest, value.symbol, value.meaning) && words_placed_in_name(rest, value.meaning)
                   ? ClauseOutcome(say_value(value, view))
                   : NotRead{};
    }
    const ViewField& field = view.fields[*named.index - values];
    return only_describes(rest, field.symbol, field.meaning) && words_placed_in_name(rest, field.meaning)
               ? ClauseOutcome(say(input_sentence(field)))
               : NotRead{};
}

// A value is named by its meaning as an input is: as a whole phrase, or by the one word that heads
// its name. A word its meaning merely holds names nothing ("the species" is not the effective number
// of species, "the freedom" not the p-value with its degree of freedom).
std::optional<ClauseOutcome> answer_by_meaning(const std::vector<Word>& rest, const std::vector<std::string>& stems,
                                               const PlannerView& view) {
    if (stems.empty()) return std::nullopt;
    std::vector<const ViewValue*> matches;
    std::vector<const ViewValue*> exact;
    std::vector<const ViewValue*> headed;
    for (const ViewValue& value : view.answer_values) {
        if (!names_value(stems, value.meaning) || !words_placed_in_name(rest, value.meaning)) continue;
        matches.push_back(&value);
        if (text_stems(value.meaning) == stems) exact.push_back(&value);
        if (head_stems(value.meaning) == stems) headed.push_back(&value);
    }
    if (matches.size() == 1) return say_value(*matches.front(), view);
    if (matches.size() > 1 && exact.size() == 1) return say_value(*exact.front(), view);
    // "the time": the quantity whose name the word heads, not another whose meaning holds it.
    if (matches.size() > 1 && headed.size() == 1) return say_value(*headed.front(), view);
    if (matches.size() > 1) return which_one(matches);
    return std::nullopt;
}

// No answer value fits: an output of the open capability that has no value for refused inputs, or
// an input named by its meaning.
ClauseOutcome answer_by_output_or_input(const std::vector<Word>& rest, const std::vector<std::string>& stems,
                                        const PlannerView& view) {
    const CapData* cap = nullptr;
    if (!stems.empty() && view.open_capability) {
        std::string_view open = *view.open_capability;
        size_t slash = open.find('/');
        if (slash != std::string_view::npos) cap = find_cap_data(open.substr(0, slash), open.substr(slash + 1));
    }
    if (view.answer_state == state_keys::refused && cap != nullptr) {
        std::vector<std::string_view> outputs;
        for (const Output& output : cap->outputs) outputs.push_back(output.symbol);
        const SymbolNamed named_output = symbol_named(rest, outputs);
        if (named_output.message) return *named_output.message;
        for (size_t i = 0; i < cap->outputs.size(); ++i)
            if ((names_value(stems, cap->outputs[i].meaning) || named_output.index == i) &&
                words_placed_in_name(rest, cap->outputs[i].meaning))
                return say(fill(msg::no_value, {cap->outputs[i].meaning, view.answer_message}));
    }
    // An output named by the head of its name has no value on screen: no input that merely
    // mentions the word answers in its place.
    if (cap != nullptr)
        for (const Output& output : cap->outputs)
            if (head_stems(output.meaning) == stems) return NotRead{};
    NamedInput named = name_input(view.fields, rest);
    if (const auto* const* field = std::get_if<const ViewField*>(&named)) return say(input_sentence(**field));
    return NotRead{};
}

// The reply, before the words it read are marked.
ClauseOutcome answer_in_words(const std::vector<Word>& written, PlannerView& view, const AnswerSource& answers) {
    const std::vector<Word> words = meaningful_words(written);
    if (asks_where(words)) return say(where(view));
    const std::optional<std::vector<Word>> subject_words = asked_subject(words);
    if (!subject_words) return NotRead{};
    const std::vector<Word>& rest = *subject_words;

    const std::string subject = strip_articles(clause_text(rest));
    if (is_in(subject, {"open", "this", "this page", "where am i"})) return say(where(view));
    if (is_in(subject, {"theme", "mode"})) return say(fill(msg::theme, {view.dark ? "dark" : "light"}));
    if (view.view != state_keys::capability_view) return NotRead{};
    load_planned_answer(view, answers);  // a planned change has cleared the answer on screen

    if (is_in(subject, {"it", "answer", "result", "output"})) {
        if (view.answer_state == state_keys::refused) return say(fill(msg::no_number, {view.answer_message}));
        if (!view.answer_values.empty()) return say(value_sentence(view.answer_values.front()));
        return NotRead{};
    }
    // A whole name says which quantity is meant before a symbol inside it, and a symbol before any
    // meaning that merely mentions the word.
    if (auto answer = answer_by_whole_name(rest, view)) return std::move(*answer);
    if (auto answer = answer_by_symbol(rest, view)) return std::move(*answer);
    const std::vector<std::string> stems = phrase_stems(rest);
    if (auto answer = answer_by_meaning(rest, stems, view)) return std::move(*answer);
    return answer_by_output_or_input(rest, stems, view);
}

}  // namespace

ClauseOutcome answer_yes_no_question(const std::vector<Word>& words, const PlannerView& view) {
    size_t from = !words.empty() && is_in(words.front().lower, {"is", "are", "does", "do"}) ? 1 : 0;
    std::vector<Word> rest(words.begin() + std::ptrdiff_t(from), words.end());
    if (rest.empty() || holds_negation(words)) return NotRead{};
    // "is dark mode on", "is the theme dark": every word speaks of the theme.
    constexpr std::string_view theme_words[] = {"dark", "light", "theme", "mode", "on", "off", "in", "using"};
    if (std::all_of(rest.begin(), rest.end(),
                    [&](const Word& w) { return is_meaningless(w) || is_in(w.lower, theme_words); }) &&
        has_any(rest, {"dark", "light", "theme"}))
        return PlanPiece{{}, fill(msg::theme, {view.dark ? "dark" : "light"}), all_read(words)};
    // The input named, then the value guessed ("is the gap -2", "is N 50").
    // A comparison before the value ("is Km > 5") asks the same of the value on screen.
    // The name is taken only where a value ends the clause, so each end costs its own words once.
    for (size_t end = rest.size(); end > 0; --end) {
        const auto guessed = read_sentence_value(rest, end);
        if (end < rest.size() && !(guessed && end + guessed->words == rest.size())) continue;
        std::vector<Word> name(rest.begin(), rest.begin() + std::ptrdiff_t(end));
        for (size_t at = 0; end < rest.size() && at < name.size(); ++at)
            if (auto comparison = comparison_at(name, at); comparison && at + comparison->words == name.size()) {
                name.resize(at);
                break;
            }
        if (name.empty() || comparison_in(name)) continue;
        NamedInput named = name_input(view.fields, name);
        if (const auto* const* field = std::get_if<const ViewField*>(&named))
            return PlanPiece{{}, input_sentence(**field), all_read(words)};
    }
    return NotRead{};
}

// A question about the screen reads its whole clause: its opener and tail_words, and a subject every
// word of which names what it asks (a symbol, a quantity's meaning, the theme, the page).
ClauseOutcome answer_state_question(const std::vector<Word>& words, PlannerView& view, const AnswerSource& answers) {
    ClauseOutcome outcome = answer_in_words(words, view, answers);
    if (auto* piece = std::get_if<PlanPiece>(&outcome)) piece->read = all_read(words);
    return outcome;
}

}  // namespace talvio::intent
