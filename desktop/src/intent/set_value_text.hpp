#pragma once
// set_value_text: the value's text of a set clause, read whole by the engine's one reader of a
// value's text for the input named, and the piece that sets what it gives.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "intent/numbers.hpp"
#include "intent/reader.hpp"
#include "intent/reading.hpp"
#include "intent/set.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"

namespace talvio::intent::setting {

// Words that point at a value said before, and words that change a number: neither is a text.
inline constexpr std::string_view reference_words[] = {"it", "that", "this", "same", "again"};
inline constexpr std::string_view change_words[] = {"twice", "half", "double"};
// Words that write a change of a number ("5 less", "make Km bigger"), never its value.
inline constexpr std::string_view change_comparatives[] = {"less",  "more",   "fewer",   "higher",
                                                    "lower", "larger", "smaller", "bigger"};
bool takes_choice(const ViewField& field);
bool is_number_field(const ViewField& field);
std::string choices_text(const ViewField& field);
ClauseOutcome one_of_message(const ViewField& field);
ClauseOutcome set_piece(const ViewField& field, std::string text, std::optional<std::string> unit, WordsRead read);
// The open capability's input of the symbol, as its pack declares it; none on a page of no capability
// of this program's model.
const tal::ProcedureInput* declared_input(const ViewField& field, const PlannerView& view);
// Whether the message names the symbol as a word of its own ("r must be a positive number" names r;
// "rate" does not).
bool names_word(std::string_view message, std::string_view symbol);
// A refusal of the capability is the value's when it names the input or quotes the value: "cannot read
// '∞': write name:SEQUENCE" refuses the states written.
bool refusal_of_value(std::string_view refusal, const ViewField& field, const std::string& text);
// Whether the message names, as a word of its own, a word of `text` that `besides` does not hold
// ("Z is not a leaf of the tree" names Z of "A Z").
bool names_a_word_of(std::string_view message, std::string_view text, std::string_view besides);
const tal::Model& the_model();
// The text of a number input's value as typed. A number written in words ("five", "one and a
// half", "minus two") is the planner's to write in figures, the words after it kept as typed; a dash
// or a figure is the reader's to read as written.
std::string number_input_text(const std::vector<Word>& value);
// "250" as a factor: 2.5, the percentage's figures moved two places, so the factor proposed is the
// number the user wrote; a number in words or with an exponent is the planner's own number divided.
std::string factor_of_percentage(const SentenceValue& written);
// What "set Km to 250%" meant where Km is no fraction: 250% of its value. The sentence that plans
// that, when one does: the change by the user's own number, planned on the page as shown.
std::optional<std::string> share_proposal(const ViewField& field, const SentenceValue& written,
                                          const PlannerView& view);
// A refusal of the reader, as the set step gives it: the input's name in front, and, where the kind
// of refusal tells what was meant, the sentence that plans it.
std::string reader_refusal(const ViewField& field, const tal::ValueRefusal& refused, const PlannerView& view,
                           const std::optional<SentenceValue>& written);
// A number's text read whole by the one reader for the input: the text to set, or the reader's
// reason; the number as the sentence wrote it where the words after it change nothing.
std::variant<SetValue, std::string> number_set_text(const ViewField& field, const tal::ProcedureInput& input,
                                                      const std::string& text,
                                                      const std::optional<SentenceValue>& written,
                                                      const std::string& otherwise, const PlannerView& view);
// A number input's value written in the words of a set clause, read whole by the reader.
std::variant<SetValue, std::string> read_number_text(const ViewField& field, const tal::ProcedureInput& input,
                                                     const std::vector<Word>& words, const PlannerView& view);
// The choice the reader names for the text, as the pack lists it, or the reader's reason.
std::variant<SetValue, std::string> read_choice_text(const ViewField& field, const tal::ProcedureInput& input,
                                                     const std::string& text);
// The words written after a number, as the sentence wrote them: the reader of a value's text reads
// them ("percent", a unit) or refuses them.
std::string written_after(const std::vector<Word>& rest);
// A number in figures and the words after it exactly as typed, for the reader to read whole; none
// for a number in words.
std::optional<std::string> typed_value(const SentenceValue& value, const std::vector<Word>& rest);
// The value to set: the number as the sentence gives it and the words written after it, read whole
// by the one reader of a value's text, as a question, a solve and the form read them.
std::variant<SetValue, std::string> read_set_value(const ViewField& field, const SentenceValue& value,
                                                   const std::vector<Word>& rest, const PlannerView& view);
ClauseOutcome set_value(const SentenceValue& value, const std::vector<Word>& rest, const ViewField& field,
                        const PlannerView& view, WordsRead read);
// A number that is itself one of a choice input's choices, as written ("2" for a base of e, 2 or
// 10): the choice. A spelt number ("ten"), a number with a unit or one not listed is none.
std::optional<std::string> listed_number(const ViewField& field, const Word& first, const SentenceValue& value,
                                         const std::vector<Word>& rest);
// A value read from the sentence, whose first word is `first`, for the input named: a choice input
// takes only a listed choice, however the sentence words it ("set base to 3", "use 3 for base").
ClauseOutcome set_read_value(const ViewField& field, const std::vector<Word>& written, const SentenceValue& value,
                             const std::vector<Word>& rest, const PlannerView& view, WordsRead read);
// A text value that is only a word of reference or of change ("that", "the same", "twice") is no
// text to set: a reference takes the value set before it in the sentence ("set seq1 to ACGT and
// seq2 to that"), and without one, or as a change of a text, it is refused. None when the words are
// a value of their own.
std::optional<std::variant<SetValue, std::string>> reference_value(const std::vector<Word>& value,
                                                                   const ViewField& field, const PlannerView& view);
// The value's words of a set clause, once its input is named, read whole by the one reader of a
// value's text for the input, and the piece that sets what it gives; or why not.
ClauseOutcome set_typed_value(const ViewField& field, const tal::ProcedureInput& input, std::vector<Word> value,
                              bool ends_sentence, const PlannerView& view, WordsRead read);

}  // namespace talvio::intent::setting
