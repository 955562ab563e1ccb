/*
 * Reads clauses that compute, that reset, or that name the input to solve for. The first two kinds
 * are matched as whole clauses against fixed lists, the third by its opening words and then by
 * matching the rest to a field of the form. is_compute_or_reset_phrase shares the lists with
 * plan_compute_or_reset but does not look at the view, so a phrase it accepts can still be
 * answered with a message. Each action made here counts the whole clause as read.
 */
#include "intent/compute_reset.hpp"

#include "action/state_keys.hpp"
#include "intent/names.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"

namespace talvio::intent {

namespace {

namespace msg {
constexpr std::string_view no_capability = "no capability is open (open one first)";
}

// Matched against the text of the entire clause: "compute" with an input's name after it is not
// covered by the entry "compute". The two lists share no entry, which plan_compute_or_reset relies
// on to tell them apart.
constexpr std::string_view compute_phrases[] = {"go",
                                                "run",
                                                "solve",
                                                "run it",
                                                "compute",
                                                "refresh",
                                                "solve it",
                                                "evaluate",
                                                "recompute",
                                                "calculate",
                                                "compute it",
                                                "solve this",
                                                "recalculate",
                                                "evaluate it",
                                                "work it out",
                                                "do the math",
                                                "compute now",
                                                "compute this",
                                                "calculate it",
                                                "compute again",
                                                "calculate now",
                                                "calculate this",
                                                "calculate again",
                                                "update the answer",
                                                "compute the answer",
                                                "run the computation",
                                                "calculate the answer"};
constexpr std::string_view reset_phrases[] = {"undo",
                                              "reset",
                                              "revert",
                                              "restore",
                                              "reset it",
                                              "undo that",
                                              "start over",
                                              "default values",
                                              "undo my changes",
                                              "original values",
                                              "reset everything",
                                              "reset the inputs",
                                              "reset the values",
                                              "reset to default",
                                              "the default values",
                                              "restore the example",
                                              "restore the defaults",
                                              "put the example back",
                                              "reset to the defaults",
                                              "use the worked example",
                                              "use the original values",
                                              "restore the worked example",
                                              "back to the worked example",
                                              "reset to the worked example",
                                              "go back to the worked example"};
// "calculate" and "compute" are in compute_phrases too. Alone they leave nothing to name an input
// and plan_solve_for declines them; with a name after them they can be a request to solve for it.
constexpr std::string_view solve_openers[] = {"solve for", "find", "calculate", "compute", "get", "work out"};

}  // namespace

// The text has to be in the form clause_text gives, since plan_compute_or_reset compares that form
// with the same lists.
bool is_compute_or_reset_phrase(std::string_view clause_text) {
    return is_in(clause_text, compute_phrases) || is_in(clause_text, reset_phrases);
}

ClauseOutcome plan_compute_or_reset(const std::vector<Word>& words, std::string_view view) {
    const std::string text = clause_text(words);
    const bool compute = is_in(text, compute_phrases);
    // The phrase is tested before the view, so that a clause about something else is passed over
    // as NotRead and does not get the message about an open capability.
    if (!compute && !is_in(text, reset_phrases)) return NotRead{};
    if (view != state_keys::capability_view) return std::string(msg::no_capability);
    // The whole clause is one of the phrases.
    if (compute) return read_piece({act::Compute{}}, all_read(words));
    // Not a compute phrase and not turned away above, so the text is in reset_phrases.
    return read_piece({act::Reset{}}, all_read(words));
}

// In "solve for N" the opener takes two words and "N" is looked up among the fields; if it names
// one, the action carries that field's symbol.
ClauseOutcome plan_solve_for(const std::vector<Word>& words, const PlannerView& view) {
    const size_t skip = longest_opening(words, solve_openers);
    if (skip == 0) return NotRead{};
    std::vector<Word> rest = words_from(words, skip);
    if (rest.empty()) return NotRead{};
    // An equals sign or a number means the clause gives a value, as in "find N = 20", and does not
    // ask for an unknown.
    for (const Word& word : rest)
        if (word.lower == "=" || looks_like_number(word.lower)) return NotRead{};
    // The form has to offer a choice of the input to find; otherwise the clause is left unread,
    // without a message.
    if (!view.find_offered) return NotRead{};
    // Only the outcome that holds a single field is acted on. Whatever else name_input returns
    // makes get_if give null and ends in NotRead, so no message from here explains why the name
    // did not fit.
    NamedInput named = name_input(view.fields, rest);
    if (const auto* const* field = std::get_if<const ViewField*>(&named))
        // The opener, and the rest names the input: every word of it describes that input.
        return read_piece({act::Find{(*field)->symbol}}, all_read(words));
    return NotRead{};
}

}  // namespace talvio::intent
