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
#include "tal/pack.hpp"

namespace talvio::intent::setting {

// Words that write a change of a number ("5 less", "make Km bigger"), never its value.
inline constexpr std::string_view change_comparatives[] = {"less",  "more",   "fewer",   "higher",
                                                           "lower", "larger", "smaller", "bigger"};

// The input a set clause names: as the page shows it, as its capability declares it, and the page
// it is set on.
struct SetInput {
    const ViewField& field;
    const tal::ProcedureInput& input;
    const PlannerView& view;
};

bool takes_choice(const ViewField& field);
// An input whose value is words (a text, a choice, pairs of names): the one reader of a value's
// text reads the words written after it in a sentence, and says which are the value's own ("Ty", a
// leaf of the tree) and which the sentence's ("please").
bool reads_words_after(const ViewField& field);
// The texts of the page's other inputs, as shown: a tree whose leaves taxa name, a pedigree whose
// individuals an individual names.
std::vector<std::string> texts_beside(const ViewField& field, const PlannerView& view);
bool is_number_field(const ViewField& field);
// "{symbol} is one of: {choices}".
ClauseOutcome one_of_message(const ViewField& field);
ClauseOutcome set_piece(const ViewField& field, std::string text, std::optional<std::string> unit, WordsRead read);
// The open capability's input of the symbol, as its pack declares it; none on a page of no capability
// of this program's model.
const tal::ProcedureInput* declared_input(const ViewField& field, const PlannerView& view);
// A number and the words written after it, for the input named, read whole by the one reader and
// checked as solving checks it; the piece that sets it, or why not.
ClauseOutcome set_value(const SentenceValue& value, const std::vector<Word>& rest, const ViewField& field,
                        const PlannerView& view, WordsRead read);
// A value read from the sentence (its words `written`, the number read from them and the words
// after it) for the input named: a choice input takes only a listed choice, however the sentence
// words it ("set base to 3", "use 3 for base").
ClauseOutcome set_read_value(const ViewField& field, const std::vector<Word>& written, const SentenceValue& value,
                             const std::vector<Word>& rest, const PlannerView& view, WordsRead read);
// A word that takes the value set before it in the sentence: "it", "that", "this", "same".
bool is_reference(const Word& word);
// Whether the words are one word of reference and words without meaning ("the same", "that").
bool only_a_reference(const std::vector<Word>& value);
// A text value that is only a word of reference or of change ("that", "the same", "twice") is no
// text to set: a reference takes the value set before it in the sentence ("set seq1 to ACGT and
// seq2 to that"), and without one, or as a change of a text, it is refused. None when the words are
// a value of their own.
std::optional<std::variant<SetValue, std::string>> reference_value(const std::vector<Word>& value,
                                                                   const ViewField& field, const PlannerView& view);
// The value's words of a set clause, once its input is named, read whole by the one reader of a
// value's text for the input, and the piece that sets what it gives; or why not.
ClauseOutcome set_typed_value(const SetInput& target, std::vector<Word> value, bool ends_sentence, WordsRead read);

}  // namespace talvio::intent::setting
