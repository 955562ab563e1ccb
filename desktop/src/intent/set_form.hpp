#pragma once
// set_form: the forms a set clause writes its value in ("Km to 3", "use 3 for Km", "make Km 3") and
// the marks between the name and the value; each form finds the span of the value's text and hands
// it to the reading of the value.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intent/numbers.hpp"
#include "intent/reader.hpp"
#include "intent/reading.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/pack.hpp"

namespace talvio::intent::setting {

// A word that may follow a value and asks for nothing: one without meaning ("now", "kindly"), a mark
// that ends the request, or "instead". An article is no such word: it would begin another value.
bool closes_value(const Word& word);
// Where a value typed as words ends: before the closing words at its end ("set seq to GATTACA now")
// and before "instead" or "rather", which name another choice. Only closing words may follow it; any
// other word ("instead of GATTACA") is left unread, so the clause is not understood.
size_t typed_value_end(const std::vector<Word>& words, size_t from, WordsRead& read);
// A mark between the input's name and its value that makes the number no value of it: "N + 5",
// "N * 3", "N += 5", "r ~ 2", "Km is about 3". The one rule of value marks decides, with this
// reader's connectors carrying the value; the name is the words before the mark, at least one.
std::optional<std::string> refused_mark(const std::vector<Word>& words, const std::vector<ViewField>& fields,
                                        size_t from, size_t c, const SentenceValue& value);
// "set strand ~= template", "set counts ~= [45, 30, 25]", "tree ≈ ((A,B),C);": a mark right after
// the input's name, before any connector, goes with the value to the one rule of marks whatever the
// input's kind, and is refused quoting it as typed, as "set Km ~= 4" is. None where no mark stands
// there, the name names no input, or the input's meaning writes the mark ("A -> a").
std::optional<ClauseOutcome> refuse_marked_value(const std::vector<Word>& words, const PlannerView& view,
                                                 size_t skipped);
// "set Km to 5 mM", "set counts to 1, 10, 100", "set form to bias corrected": once the clause has
// named its input and the connector that carries the value, the value's text as typed, up to the
// words that close the clause, goes whole to the one reader of a value's text, and its reason is the
// message. None for a clause of another form, or an input no capability of this model declares.
std::optional<ClauseOutcome> read_connector_form(const std::vector<Word>& words, const PlannerView& view,
                                                 size_t skipped, bool verb);
// "use 5 V for VCC": a value that ends right at the first "for" and the input named after it.
std::optional<ClauseOutcome> read_for_form(const std::vector<Word>& words, const PlannerView& view, size_t skipped,
                                           bool verb);
// "make X T": the longest run after "make" that names an input, then the value, with no connector in
// the clause. It is planned as "make X to T" would be: the clause with the connector put in, and
// where it stands, for the planner of set clauses, since the connector is no word of the sentence.
struct MadeClause {
    std::vector<Word> words;
    size_t connector = 0;
};
std::optional<MadeClause> make_form_clause(const std::vector<Word>& words, const PlannerView& view);
// "use T for X": every word between the verb and the first "for" is the value's text, as typed,
// planned as "set X to T" plans it, so that the reader reads the same span whatever the wording.
// None where a connector stands before "for" ("set R1 to 5 for R2" names two inputs), or the words
// after it name no input.
std::optional<ClauseOutcome> read_value_for_form(const std::vector<Word>& words, const PlannerView& view,
                                                 size_t skipped, bool verb);

}  // namespace talvio::intent::setting
