#include "intent/plan.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <functional>
#include <optional>

#include "intent/change.hpp"
#include "intent/choose.hpp"
#include "intent/compute_reset.hpp"
#include "intent/figure.hpp"
#include "intent/help.hpp"
#include "intent/interface.hpp"
#include "intent/names.hpp"
#include "intent/negation.hpp"
#include "intent/numbers.hpp"
#include "intent/open.hpp"
#include "intent/page_moves.hpp"
#include "intent/phrases.hpp"
#include "intent/planned_answer.hpp"
#include "intent/question_shape.hpp"
#include "intent/reading.hpp"
#include "intent/set.hpp"
#include "intent/set_naming.hpp"
#include "intent/set_value_text.hpp"
#include "intent/state_question.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr std::string_view empty = "Say what to do. ";
constexpr std::string_view not_understood = "Not understood: \"{}\". ";
constexpr std::string_view too_long = "The sentence is longer than {} characters: say it in shorter sentences.";
constexpr std::string_view too_many_steps = "The sentence asks for more than {} steps: say it in shorter sentences.";
constexpr std::string_view compares =
    "\"{}\" compares with a value, and the planner never sets a value from a comparison: write the value itself";
constexpr std::string_view unformed_number = "\"{}\" is no number as English writes it: write the number in figures";
constexpr std::string_view negated =
    "\"{}\" asks for something not to be done, and the planner only does what it is asked: say what to do.";
}  // namespace msg

using namespace intent;

constexpr std::string_view help_requests[] = {
    "help",           "commands",        "what can i do",     "show commands",      "list commands",
    "what can i say", "what can you do", "how do i use this", "how does this work", "what do you understand"};

// Whether the sentence states two separate quantities with units (percentages aside).
bool states_two_quantities(const std::vector<Word>& words) {
    size_t count = 0;
    bool previous_reads = false;
    for (size_t i = 0; i < words.size(); ++i) {
        auto value = read_sentence_value(words, i);
        if (value && value->unit && *value->unit != "%" && !previous_reads) ++count;
        previous_reads = value.has_value();
    }
    return count >= 2;
}

bool science_shortcut(const std::vector<Word>& words) {
    bool asks = false;
    for (const Word& word : words)
        if (is_in(word.lower, {"?", "how", "what", "find", "which", "compute", "estimate", "calculate", "determine"}))
            asks = true;
    return asks && states_two_quantities(words) && looks_like_question(words);
}

// The clauses of a sentence. A "," or ";" inside brackets belongs to the value written there (a
// list, a matrix, a tree, a pedigree), and the name of a capability that a clause opens is read
// whole, "and" and commas included. Each clause keeps the words without meaning that close it
// ("please", "thanks", "now", "many thanks"): it is read without them (`clause_head`), and a value
// written last is read again with them, since it may hold one ("Ty", "Now" as a leaf of a tree).
// Each word is read once: the clause so far is weighed as an opening only where a capability's name
// starts, and never again once it holds a word that names something.
struct Clauses {
    std::vector<std::vector<Word>> words;
    std::vector<bool> asked;  // a "?" follows the clause
    // The "," and ";" right before the clause, when they alone parted it from the one before: all of
    // them, so that a value's text is given back whole ("14;;9", where the empty item is the reader's).
    std::vector<std::vector<Word>> mark_before;
    // The "and" right before the clause, when it alone parted it from the one before.
    std::vector<std::optional<Word>> and_before;
    // An "and" with nothing after it, or twice in a row: something was left unsaid.
    bool dangling = false;
};

// A clause without the words that close it.
std::vector<Word> clause_head(const std::vector<Word>& clause) {
    return std::vector<Word>(clause.begin(), clause.begin() + std::ptrdiff_t(closing_at(clause)));
}

// The words: the sentence's after its wording's politeness, with the words that close it.
Clauses cut_clauses(const std::vector<Word>& words) {
    std::vector<std::vector<Word>> clauses(1);
    std::vector<bool> asked(1, false);
    std::vector<std::vector<Word>> mark_before(1);
    std::vector<std::optional<Word>> and_before(1);
    bool names_something = false;
    bool dangling = false;
    // The joiner word that ended the last clause, while no word has come since.
    std::string_view open_joiner;
    auto end_clause = [&] {
        if (!clauses.back().empty()) {
            clauses.emplace_back();
            asked.push_back(false);
            mark_before.emplace_back();
            and_before.emplace_back();
        }
        names_something = false;
    };
    const std::vector<size_t> depths = bracket_depths(words);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i].lower;
        size_t name = names_something ? 0 : capability_name_at(words, i);
        if (name > 0 && !opens_without_name(clauses.back())) name = 0;
        if (name > 0) {
            open_joiner = {};
            clauses.back().insert(clauses.back().end(), words.begin() + std::ptrdiff_t(i),
                                  words.begin() + std::ptrdiff_t(i + name));
            for (size_t k = i; k < i + name; ++k)
                names_something = names_something || !may_precede_opened_name(words[k]);
            i += name - 1;
        } else if (((w == "," || w == ";") && depths[i] == 0) || (w == "and" && !mixed_number_and(words, i)) ||
                   w == "then") {
            if (w == "and" && open_joiner == "and") dangling = true;
            end_clause();
            if (w == "," || w == ";") {
                if (clauses.back().empty() && clauses.size() > 1) mark_before.back().push_back(words[i]);
                and_before.back().reset();
            } else {
                mark_before.back().clear();
                if (w == "and" && open_joiner.empty() && clauses.size() > 1 && !is_in(words[i - 1].lower, {",", ";"}))
                    and_before.back() = words[i];
                else and_before.back().reset();
            }
            open_joiner = w == "," || w == ";" ? std::string_view() : std::string_view(w == "and" ? "and" : "then");
            continue;
        } else if (w == "after" && i + 1 < words.size() && words[i + 1].lower == "that") {
            end_clause();
            mark_before.back().clear();
            and_before.back().reset();
            ++i;
        } else if (w == "?") {
            if (!clauses.back().empty()) asked.back() = true;
            else if (clauses.size() > 1) asked[asked.size() - 2] = true;
        } else {
            if (!is_known_filler(words[i])) open_joiner = {};
            clauses.back().push_back(words[i]);
            names_something = names_something || !may_precede_opened_name(words[i]);
        }
    }
    Clauses kept;
    kept.dangling = dangling || !open_joiner.empty();
    bool dropped = false;
    for (size_t c = 0; c < clauses.size(); ++c) {
        const KeptWords bounds = politeness_bounds(clauses[c]);
        std::vector<Word> stripped(clauses[c].begin() + std::ptrdiff_t(bounds.from),
                                   clauses[c].begin() + std::ptrdiff_t(bounds.closing));
        if (bounds.from == bounds.to) {
            dropped = true;
            continue;
        }
        // ", cheers mate!", ", right away": a clause of the program's own words alone closes the
        // clause before it, whose words they are as any closing words are: never a request. Its
        // phrases stay whole ("many thanks").
        if (const std::vector<Word> own(clauses[c].begin() + std::ptrdiff_t(bounds.from), clauses[c].end());
            !kept.words.empty() && !mark_before[c].empty() && !asked[c] && only_closing_words(own)) {
            std::vector<Word>& before = kept.words.back();
            before.insert(before.end(), mark_before[c].begin(), mark_before[c].end());
            before.insert(before.end(), own.begin(), own.end());
            continue;
        }
        kept.words.push_back(std::move(stripped));
        kept.asked.push_back(asked[c]);
        kept.mark_before.push_back(kept.words.size() > 1 ? mark_before[c] : std::vector<Word>{});
        kept.and_before.push_back(kept.words.size() > 1 && !dropped ? and_before[c] : std::nullopt);
        dropped = false;
    }
    return kept;
}

Plan asked(std::string_view sentence) { return Plan{{act::Ask{std::string(sentence)}}, std::nullopt}; }

// Figures parted by a blank alone ("5 6", "10 000"): one number or two, which no reader of a value
// can know. A clause that holds them is refused the way every reader of a value's text refuses
// them, unless it names an input that takes several numbers, where blanks part a list's items.
std::optional<std::string> blank_between_figures(const std::vector<Word>& words, const PlannerView& view) {
    for (const Word& word : words)
        for (const ViewField& field : view.fields)
            if (word.text == field.symbol && !(field.type.empty() || field.type == "number" || field.type == "integer"))
                return std::nullopt;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (!looks_like_number(words[i].text) || !looks_like_number(words[i + 1].text)) continue;
        if (auto blank = tal::blank_in_number_text(words[i].text + " " + words[i + 1].text)) return blank;
    }
    return std::nullopt;
}

PlanResult fallback(const std::vector<Word>& words, std::string_view sentence, const PlannerView& view) {
    if (looks_like_question(words)) return asked(sentence);
    if (auto blank = blank_between_figures(words, view)) return std::move(*blank);
    return fill(msg::not_understood, {sentence}) + std::string(help_text());
}

// A piece is the clause's plan only when its reader read every word that is not a filler: a word
// left over ("instead of haldane", "not", "but show the navigation") says something the piece
// does not do, so the clause is not understood.
// A dash that signs no number is no word of any form; only a search's own text holds it.
bool holds_stray_dash(const std::vector<Word>& clause) {
    for (size_t i = 0; i < clause.size(); ++i)
        if (is_dash_word(clause[i]) && !read_sentence_value(clause, i)) return true;
    return false;
}

bool only_searches(const PlanPiece& piece) {
    return !piece.actions.empty() && std::all_of(piece.actions.begin(), piece.actions.end(), [](const Action& a) {
        return std::holds_alternative<act::Search>(a);
    });
}

ClauseOutcome only_when_all_read(ClauseOutcome outcome, const std::vector<Word>& clause) {
    if (const auto* piece = std::get_if<PlanPiece>(&outcome);
        piece && (!every_word_read(clause, piece->read) || (!only_searches(*piece) && holds_stray_dash(clause))))
        return NotRead{};
    return outcome;
}

// The outcome of a reader that compares the whole clause text with its phrases: it read every word.
ClauseOutcome whole(ClauseOutcome outcome, const std::vector<Word>& clause) {
    if (auto* piece = std::get_if<PlanPiece>(&outcome)) piece->read = all_read(clause);
    return outcome;
}

// Whether a clause is planned only when every word of it is read, or whenever a reader knows the
// request it makes: a negated clause is refused as soon as its request is known.
enum class Words { all_read, request_known };

// The readers of one clause in their fixed order; the first outcome other than not read decides.
ClauseOutcome read_request(const std::vector<Word>& clause, const std::vector<std::string>& later_symbols,
                           PlannerView& view, const AnswerSource& answers, Words words = Words::all_read) {
    auto checked = [&](ClauseOutcome outcome) {
        return words == Words::all_read ? only_when_all_read(std::move(outcome), clause) : outcome;
    };
    // A capability named exactly as its page shows it is opened before any reader sees the words of
    // its name ("Hill coefficient from a Hill plot" is no figure request).
    if (auto named = plan_open_by_name(clause)) return checked(std::move(*named));
    const std::string text = phrase_text(clause);
    if (is_in(text, help_requests)) return PlanPiece{{}, std::string(help_text()), all_read(clause)};
    const std::function<ClauseOutcome()> readers[] = {
        [&] { return whole(plan_quit(text), clause); },
        [&] { return plan_home(clause); },
        [&] { return plan_navigation(clause); },
        [&] { return plan_theme(clause); },
        [&] { return whole(plan_about(text), clause); },
        [&] { return plan_version(clause, text, view); },
        [&] { return plan_screenshot(clause, view, answers); },
        [&] { return plan_copy(clause, view); },
        [&] { return whole(plan_close(text, view), clause); },
        [&] { return plan_compute_or_reset(clause, view.view); },
        [&] { return plan_tab_request(clause, view); },
        [&] { return answer_state_question(clause, view, answers); },
        [&] { return plan_choose(clause, view); },
        // "next one" is the next figure, never an input whose meaning holds "next".
        [&] { return is_figure_phrase(clause, view) ? plan_figure_phrase(clause, view, answers) : NotRead{}; },
        [&] { return plan_relative_change(clause, view); },
        [&] { return plan_set(clause, view); },
        [&] { return plan_figure_request(clause, view, answers); },
        [&] { return plan_scroll(clause, view.view); },
        [&] { return plan_resize(clause); },
        [&] { return plan_wait(clause); },
        [&] { return plan_solve_for(clause, view); },
        [&] { return plan_search(clause); },
        [&] { return plan_open(clause, later_symbols); },
    };
    for (const auto& reader : readers) {
        ClauseOutcome outcome = reader();
        if (!std::holds_alternative<NotRead>(outcome)) return checked(std::move(outcome));
    }
    return NotRead{};
}

// Whether a clause's outcome carries out nothing but a search or a reply: a negation among the
// words of a search ("search for genes but not introns") is the search's own text.
bool only_searches_or_replies(const ClauseOutcome& outcome);

bool only_searches_or_replies(const ClauseOutcome& outcome) {
    const auto* piece = std::get_if<PlanPiece>(&outcome);
    if (piece == nullptr) return false;
    for (const Action& action : piece->actions)
        if (!std::holds_alternative<act::Search>(action)) return false;
    return true;
}

// A clause that negates a request is refused, never read without its negation, wherever the
// negation stands. At the clause's start or after a joiner, past fillers ("I'd rather not switch to
// dark mode", "switch to dark mode but please never show the navigation"), it is refused when the
// readers know the negated request; a negated request that nothing reads leaves an opening
// negation unread, as before. Anywhere else ("set rooted to not rooted", "no longer show the
// navigation"), the clause is refused when the readers would carry it out.
ClauseOutcome read_clause(const std::vector<Word>& clause, const std::vector<std::string>& later_symbols,
                          PlannerView& view, const AnswerSource& answers) {
    if (!holds_negation(clause)) return read_request(clause, later_symbols, view, answers);
    const std::string refusal = fill(msg::negated, {written_text(clause)});
    // Each request weighed reads the rest of the clause: past a few joined in one clause, the
    // negation is refused unweighed, and planning stays in proportion to the sentence.
    constexpr size_t most_weighed = 4;
    size_t weighed = 0;
    for (size_t at = 0; at < clause.size(); ++at) {
        if (at > 0 && !is_joiner(clause[at - 1])) continue;
        if (++weighed > most_weighed) return refusal;
        const std::optional<size_t> request = negated_request_at(clause, at);
        if (!request) continue;
        const std::vector<Word> negated(clause.begin() + std::ptrdiff_t(*request), clause.end());
        PlannerView probe = view;
        if (!negated.empty() && !std::holds_alternative<NotRead>(
                                    read_request(negated, later_symbols, probe, answers, Words::request_known)))
            return refusal;
        if (at == 0) return NotRead{};
    }
    ClauseOutcome outcome = read_request(clause, later_symbols, view, answers, Words::request_known);
    if (std::holds_alternative<NotRead>(outcome)) return outcome;
    if (only_searches_or_replies(outcome)) return only_when_all_read(std::move(outcome), clause);
    return refusal;
}

// Words that ask for something to be done: a clause that opens with "is", "are", "do" or "does" and
// holds one of them ("do use double stranded") is a request, not a question.
constexpr std::string_view request_verbs[] = {
    "set",  "put",    "use",    "let",   "make",   "give",     "enter",    "change",  "switch", "turn",   "toggle",
    "show", "hide",   "open",   "close", "take",   "save",     "copy",     "compute", "reset",  "scroll", "resize",
    "wait", "go",     "double", "halve", "triple", "increase", "decrease", "raise",   "lower",  "reduce", "enlarge",
    "zoom", "search", "choose", "pick",  "select", "explain",  "solve",    "find"};

// Whether a clause is asked rather than requested: it opens with "is", "are", "does" or "do" and
// holds no request verb, or a "?" follows it and the sentence is no polite request ("could you ...?").
bool in_question_form(const std::vector<Word>& clause, bool question_mark, bool polite) {
    if (clause.empty()) return false;
    // "do the math" computes.
    if (is_in(clause.front().lower, {"is", "are", "does", "do"}) && !has_any(clause, request_verbs) &&
        !is_compute_or_reset_phrase(clause_text(clause)))
        return true;
    return question_mark && !polite;
}

// A clause in question form is answered, never carried out: a piece that only says something (or
// searches, "is there a capability for ...") stands; any other is not read.
ClauseOutcome only_answers(ClauseOutcome outcome) {
    if (auto* piece = std::get_if<PlanPiece>(&outcome); piece && !only_searches_or_replies(outcome)) return NotRead{};
    return outcome;
}

// Whether the piece after a "," or ";" is more of the value a set clause writes: the piece is only
// value text, which no reader reads as a clause of its own.
bool value_goes_on(const std::vector<Word>& piece, const std::vector<std::string>& later_symbols,
                   const PlannerView& view, const AnswerSource& answers) {
    // A note a program writes after what it prints ("; // best tree") is more of the value's text,
    // for the reader to refuse with the value, never a clause of its own.
    const std::string typed = typed_text(piece);
    if (tal::text::trim(typed).starts_with("//")) return true;
    // Value text: figures, marks and brackets, and words written as a value is ("ATGC", "P-S",
    // "A:AACG"), never a word of a sentence ("show", "the").
    for (const Word& word : piece) {
        if (word.text.empty()) continue;
        const tal::text::Decoded first = tal::text::decode_at(word.text, 0);
        const bool has_digit = word.text.find_first_of("0123456789") != std::string::npos;
        const std::string_view letter = std::string_view(word.text).substr(0, first.length);
        if (!has_digit && tal::text::is_alphabetic(first.code_point) && tal::text::to_lower(letter) == letter)
            return false;
    }
    PlannerView probe = view;
    return std::holds_alternative<NotRead>(read_clause(piece, later_symbols, probe, answers));
}

// Whether the clause's first comparison begins the value a set clause writes: after a carrier of
// the one table ("to", "=", ":"), or right after the verb of "use < 3 for Km". Standing between a
// name and its number ("Km > 5") it compares instead.
bool comparison_begins_value(const std::vector<Word>& clause) {
    for (size_t at = 0; at < clause.size(); ++at) {
        if (!comparison_at(clause, at)) continue;
        if (at == 0) return false;
        if (is_value_carrier(clause[at - 1])) return true;
        return at == 1 && clause[0].lower == "use" && has_any(clause, {"for"});
    }
    return false;
}

// The symbol-like words of each clause, as written.
std::vector<std::vector<std::string>> clause_symbols(const std::vector<std::vector<Word>>& clauses) {
    std::vector<std::vector<std::string>> symbols(clauses.size());
    for (size_t c = 0; c < clauses.size(); ++c)
        for (const Word& word : clause_head(clauses[c]))
            if (first_symbol_word(std::vector<Word>{word})) symbols[c].push_back(word.text);
    return symbols;
}

// "set the number marked and released to 100": an "and" written inside a meaning of an input on
// screen is the meaning's own, so the clauses it parted are one clause again. Only the whole meaning
// joins them: "set N and M to 5" stays two requests.
void join_meaning_across_and(Clauses& cut, std::vector<std::vector<std::string>>& symbols,
                             std::vector<std::string>& later_symbols, size_t c, const PlannerView& view) {
    std::vector<std::vector<Word>>& clauses = cut.words;
    while (c + 1 < clauses.size() && cut.and_before[c + 1] &&
           meaning_holds_and(clause_head(clauses[c]), clause_head(clauses[c + 1]), view.fields)) {
        later_symbols.resize(later_symbols.size() - symbols[c + 1].size());
        clauses[c].push_back(*cut.and_before[c + 1]);
        clauses[c].insert(clauses[c].end(), clauses[c + 1].begin(), clauses[c + 1].end());
        cut.asked[c] = cut.asked[c + 1];
        const auto next = std::ptrdiff_t(c + 1);
        clauses.erase(clauses.begin() + next);
        cut.asked.erase(cut.asked.begin() + next);
        cut.mark_before.erase(cut.mark_before.begin() + next);
        cut.and_before.erase(cut.and_before.begin() + next);
        symbols.erase(symbols.begin() + next);
    }
}

// "set taxa to Hs Mm Ty": the words that close a request may be the value's own (a leaf named "Ty"
// or "Now"), so a set clause whose value of words ran to the clause's end is read again with them,
// and the one reader of a value's text says which are the value's and which the sentence's, or
// refuses a word it may hold that reads another way too. None where the clause is no such set.
// `stripped` is the outcome of the clause read without them.
std::optional<ClauseOutcome> read_with_closing_words(const std::vector<Word>& whole_clause,
                                                     const ClauseOutcome& stripped,
                                                     const std::vector<std::string>& later_symbols, PlannerView& view,
                                                     const AnswerSource& answers) {
    const size_t head = closing_at(whole_clause);
    const std::vector<Word> clause(whole_clause.begin(), whole_clause.begin() + std::ptrdiff_t(head));
    const std::vector<Word> closing(whole_clause.begin() + std::ptrdiff_t(head), whole_clause.end());
    const auto* piece = std::get_if<PlanPiece>(&stripped);
    if (piece == nullptr) {
        // A filler or a sign-off may be all the value there is ("set taxa to now" of a leaf named
        // so, "set seq to again"): read with them, the clause sets one input, whose reader says which
        // of them the value holds. Politeness is never a value: the politeness that ends the closing
        // words stays the sentence's, and a value of politeness alone ("set seq to please") is none.
        size_t kept = closing.size();
        while (kept > 0 && !may_be_a_value(closing[kept - 1])) --kept;
        if (kept == 0) return std::nullopt;
        std::vector<Word> whole = clause;
        whole.insert(whole.end(), closing.begin(), closing.begin() + std::ptrdiff_t(kept));
        ClauseOutcome outcome = read_clause(whole, later_symbols, view, answers);
        if (const auto* read = std::get_if<PlanPiece>(&outcome);
            read && read->actions.size() == 1 && std::holds_alternative<act::Set>(read->actions.front()))
            return outcome;
        // A clause not read without them, whose value's reader refuses it with them ("set seq to
        // again"): the refusal says why.
        if (std::holds_alternative<NotRead>(stripped) && std::holds_alternative<std::string>(outcome)) return outcome;
        return std::nullopt;
    }
    if (piece->actions.size() != 1) return std::nullopt;
    const auto* set = std::get_if<act::Set>(&piece->actions.front());
    if (set == nullptr || set->value.empty()) return std::nullopt;
    const ViewField* field = setting::field_with_symbol(view.fields, set->input);
    // A choice is found among the words before them (a choice as listed holds no word of politeness).
    if (field == nullptr || !setting::reads_words_after(*field) || field->type == "choice") return std::nullopt;
    const std::string typed = typed_text(clause);
    if (!tal::text::trim(typed).ends_with(set->value)) return std::nullopt;
    std::vector<Word> whole = clause;
    whole.insert(whole.end(), closing.begin(), closing.end());
    ClauseOutcome outcome = read_clause(whole, later_symbols, view, answers);
    if (std::holds_alternative<std::string>(outcome)) return outcome;
    if (const auto* read = std::get_if<PlanPiece>(&outcome); read && read->actions.size() == 1)
        if (const auto* again = std::get_if<act::Set>(&read->actions.front()); again && again->input == set->input)
            return outcome;
    return std::nullopt;
}

// The clauses [from, to) joined into the one before them go, with what was kept of each.
void take_out_joined(Clauses& cut, std::vector<std::vector<std::string>>& symbols, size_t from_clause,
                     size_t to_clause) {
    const auto from = std::ptrdiff_t(from_clause), to = std::ptrdiff_t(to_clause);
    cut.words.erase(cut.words.begin() + from, cut.words.begin() + to);
    cut.asked.erase(cut.asked.begin() + from, cut.asked.begin() + to);
    cut.mark_before.erase(cut.mark_before.begin() + from, cut.mark_before.begin() + to);
    cut.and_before.erase(cut.and_before.begin() + from, cut.and_before.begin() + to);
    symbols.erase(symbols.begin() + from, symbols.begin() + to);
}

}  // namespace

PlanResult plan_sentence(std::string_view sentence, const tal::json::Value& state) {
    return plan_sentence(sentence, state, model_answers());
}

PlanResult plan_sentence(std::string_view sentence, const tal::json::Value& state, const AnswerSource& answers) {
    const std::string_view trimmed = tal::text::trim(sentence);
    if (trimmed.empty()) return std::string(msg::empty) + std::string(help_text());
    if (tal::text::char_count(trimmed) > max_sentence_chars) return fmt::format(msg::too_long, max_sentence_chars);
    // The words as written, and without their politeness: cut once.
    const std::vector<Word> written = sentence_words(trimmed);
    const KeptWords kept = politeness_bounds(written);
    const std::vector<Word> words(written.begin() + std::ptrdiff_t(kept.from),
                                  written.begin() + std::ptrdiff_t(kept.to));
    PlannerView view = read_planner_view(state);
    if (auto refusal = refused_request(words)) return std::move(*refusal);
    if (science_shortcut(words)) return asked(trimmed);

    // "could you hide the sidebar?" asks for something to be done, politely.
    const bool polite = !written.empty() && is_in(written.front().lower, {"could", "can", "would", "will"}) &&
                        written.size() > 1 && written[1].lower == "you";
    Clauses cut = cut_clauses(
        std::vector<Word>(written.begin() + std::ptrdiff_t(kept.from), written.begin() + std::ptrdiff_t(kept.closing)));
    std::vector<std::vector<Word>>& clauses = cut.words;
    if (clauses.empty() || cut.dangling) return fallback(words, trimmed, view);
    // The symbols of the clauses after the one read, last clause first, so that moving on to the
    // next clause takes its symbols off the end: the open reader weighs a capability by whether it
    // has them all, whatever their order.
    std::vector<std::vector<std::string>> symbols = clause_symbols(clauses);
    std::vector<std::string> later_symbols;
    for (size_t c = clauses.size(); c-- > 1;)
        later_symbols.insert(later_symbols.end(), symbols[c].rbegin(), symbols[c].rend());
    Plan plan;
    bool after_screenshot = false;
    for (size_t c = 0; c < clauses.size(); ++c) {
        // "a screenshot of the figures and inputs": a bare part of the window after a picture is more
        // of what the picture shows, which one picture cannot; it is no tab to show.
        if (after_screenshot &&
            is_in(clause_text(clause_head(clauses[c])),
                  {"inputs", "the inputs", "figures", "the figures", "explanation", "answer", "the answer"}))
            return fallback(words, trimmed, view);
        if (c > 0) later_symbols.resize(later_symbols.size() - symbols[c].size());
        join_meaning_across_and(cut, symbols, later_symbols, c, view);
        // "set A to 1, 10, 100": the pieces after a "," or ";" that no reader reads on their own are
        // more of the value the set clause before them writes. The clause is planned once, and the
        // pieces joined are taken out together, so a long list costs in proportion to its length.
        size_t joined = c + 1;
        if (joined < clauses.size() && !cut.mark_before[joined].empty() &&
            !std::holds_alternative<NotRead>(plan_set(clause_head(clauses[c]), view))) {
            while (joined < clauses.size() && !cut.mark_before[joined].empty() &&
                   value_goes_on(clause_head(clauses[joined]), later_symbols, view, answers)) {
                later_symbols.resize(later_symbols.size() - symbols[joined].size());
                clauses[c].insert(clauses[c].end(), cut.mark_before[joined].begin(), cut.mark_before[joined].end());
                clauses[c].insert(clauses[c].end(), clauses[joined].begin(), clauses[joined].end());
                cut.asked[c] = cut.asked[joined];
                ++joined;
            }
        }
        if (joined > c + 1) take_out_joined(cut, symbols, c + 1, joined);
        // Number words that form no number are no value, and a comparison sets none: neither is passed
        // over. A comparison asked about the screen ("is Km > 5?") is answered with what it shows.
        const std::vector<Word> clause = clause_head(clauses[c]);
        if (auto unformed = unformed_number(clause)) return fill(msg::unformed_number, {*unformed});
        const std::optional<std::string> comparison = comparison_in(clause);
        ClauseOutcome outcome;
        if (in_question_form(clause, cut.asked[c], polite)) {
            outcome = answer_yes_no_question(clause, view);
            if (std::holds_alternative<NotRead>(outcome)) {
                if (comparison) return fill(msg::compares, {*comparison});
                outcome = only_answers(read_clause(clause, later_symbols, view, answers));
            }
        } else {
            if (comparison) {
                // "set Km to < 3": a value that begins with a comparison is the reader's to refuse, as
                // every door refuses that value.
                if (comparison_begins_value(clause))
                    if (auto set = plan_set(clause, view); std::holds_alternative<std::string>(set))
                        return std::get<std::string>(std::move(set));
                return fill(msg::compares, {*comparison});
            }
            outcome = read_clause(clause, later_symbols, view, answers);
            if (clause.size() < clauses[c].size())
                if (auto whole = read_with_closing_words(clauses[c], outcome, later_symbols, view, answers))
                    outcome = std::move(*whole);
        }
        if (auto* message = std::get_if<std::string>(&outcome)) return std::move(*message);
        auto* piece = std::get_if<PlanPiece>(&outcome);
        if (piece == nullptr) return fallback(words, trimmed, view);
        after_screenshot = !piece->actions.empty() && std::holds_alternative<act::Screenshot>(piece->actions.back());
        if (plan.actions.size() + piece->actions.size() > max_plan_actions)
            return fmt::format(msg::too_many_steps, max_plan_actions);
        for (Action& action : piece->actions) {
            apply_to_view(view, action);
            plan.actions.push_back(std::move(action));
        }
        if (piece->say) plan.say = plan.say ? *plan.say + " " + *piece->say : *piece->say;
    }
    if (plan.actions.empty() && !plan.say) return fallback(words, trimmed, view);
    return plan;
}

}  // namespace talvio
