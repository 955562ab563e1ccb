#pragma once
// The stages of placing a question's values into one procedure, in the order place_values runs
// them. Each stage sees the consumed tokens and placed values that the stages before it left.
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tal/ask/assign.hpp"
#include "tal/ask/placement.hpp"

namespace tal::ask {

// A value written after an input's symbol and "=" or ":" (or a mark), as the named values read it:
// the tokens from the symbol to the value's end, and the reader's refusal framed as a doubt when it
// refused the text.
struct NamedValueRead {
    std::string symbol;
    size_t name = 0;
    size_t end = 0;
    std::optional<std::string> refusal;
};

struct Placement {
    const Model& model;
    const SearchIndex& index;
    const Procedure& procedure;
    const std::vector<QuestionToken>& tokens;
    std::vector<bool> consumed;  // tokens already turned into (part of) a value
    // Words of a placed value that are no value token: the words around it that named its input
    // ("x values [1, 2, 3]", "5 taxa") and a choice written by name ("unrooted"). They are the
    // value's, never words the question asks about.
    std::vector<bool> value_words;
    PlacedValues placed;
    // Inputs whose symbol and "=" are followed by text that is no value of theirs ("S0 = alert(1)"):
    // a number inside that text is not theirs, so the later stages leave them without a value.
    std::set<std::string, std::less<>> written_without_value;
    CandidateReading reading;
    // Every value the named values read or refused, in question order, when asked for.
    std::vector<NamedValueRead>* named_reads = nullptr;

    Placement(const Model& m, const SearchIndex& i, const Procedure& p, const std::vector<QuestionToken>& t)
        : model(m), index(i), procedure(p), tokens(t), consumed(t.size(), false), value_words(t.size(), false) {
        reading.key = p.key;
    }
    void doubt(std::string text) { reading.doubts.push_back(std::move(text)); }
    void record(const ProcedureInput& input, size_t name, size_t end, std::optional<std::string> refusal = {}) {
        if (named_reads) named_reads->push_back({input.symbol, name, end, std::move(refusal)});
    }
    // A stated value that found no input, as written.
    void unread(std::string written) {
        ++reading.unread;
        reading.unread_texts.push_back(std::move(written));
    }
};

void check_following_sentence(Placement& placement);
void place_named_values(Placement& placement);
void place_meaning_values(Placement& placement);
// Where a value written from `v` to `end` gives way to words that only lead to another input named
// by its meaning ("seq = ACGT with a k-mer length of 2"): those words are no part of it.
size_t before_next_meaning(const Placement& placement, const ProcedureInput& input, size_t v, size_t end);
// The input's meaning is written over `at`, with a carrier after it ("pH of the solution is",
// "score of each gap position is"): the stage of values after a meaning reads what follows.
bool meaning_named_at(const Placement& placement, const ProcedureInput& input, size_t at);
// What follows an input's name and its carrier, from `v` to `end`, is written as a value for it,
// whether the input is named by its meaning ("Michaelis constant is") or by its symbol with a
// carrier word ("Km is"): a number, a list or a mark begins one ("!= 2" too: its "!" ends no
// sentence); so do words before a number when no carrier stands after the first of them ("of about
// 2", "at around 2"; never "of a map distance of 50", which goes on to name something else); and so
// do a few words alone that are no words of a sentence ("abc", "large"), for the input's reader to
// refuse. A stop word ("the k-mer length of this sequence", "n is the sample") writes none.
bool writes_a_value(std::span<const QuestionToken> tokens, size_t v, size_t end);
std::vector<StatedList> read_stated_lists(Placement& placement);
void place_lists(std::vector<StatedList> lists, Placement& placement);
void place_numbers(Placement& placement);
void place_choices(Placement& placement);
void collect_reading(Placement& placement);
void check_asked_result(Placement& placement);
void check_foreign_words(Placement& placement);
void check_sibling_words(Placement& placement);
void check_asked_phrase(Placement& placement);

// ---- shared by the stages ----

// A word of the generic table, in the singular ("values" is "value"): alone it names no input.
bool is_generic_word(const QuestionToken& token);

// The words right before the value's first token and right after its last that only say what the
// value is (the input's symbol, words of its meaning, generic words) become the value's words.
void mark_value_context(Placement& placement, const ProcedureInput& input, size_t first, size_t last);

// Every word of the question that spells the choice placed for an input.
void mark_choice_words(Placement& placement, const std::string& choice);

// A value that is a text of blanks alone, or empty: no value, and never placed.
bool is_blank_text(const InputValue& value);


// The input's kind is a unit kind of the model with a dimension; such inputs take a number with
// a unit of that dimension, and every other input is a pure number.
const Dimension* input_dimension(const Model& model, const ProcedureInput& input);

// A word of the question is rare enough in the model to count as a mention: ln(N / 15 + 1) in
// single precision, N the number of index entries.
float mention_threshold(const SearchIndex& index);

// The question's words, each through normalize_word.
std::vector<std::string> normalized_question_words(const std::vector<QuestionToken>& tokens);

// The largest whole number an integer input takes: beyond it a double no longer holds every
// whole number, so the number written may not be the number read.
inline constexpr double max_exact_whole = 9007199254740992.0;  // 2^53

}  // namespace tal::ask
