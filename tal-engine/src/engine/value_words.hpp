#pragma once
// value_words: the marks and words around a value and inside it, as the value reads them: a mark
// or estimate before a value of words, words without meaning after it, a word the value may hold
// (a name written for another input), a comparing mark glued inside a value of several parts. What
// may stand between an input's name and its value is value_marks' rule (tal/engine/value_marks.hpp).
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"

namespace tal {

// The names written for the capability's other inputs: the runs of a text between blanks and the
// marks that part names in a tree, a pedigree or a list ("((An:1,Ty:2):3)" names An and Ty).
std::vector<std::string_view> names_beside(const std::vector<std::string>& beside);
std::vector<std::string_view> names_beside(std::vector<std::string>&&) = delete;

// Pairs of a pedigree begin with names ("A-C 1, B-C 2"): words before a number there are its own,
// and only a mark before its brackets ("about [P-S]"), or a sign, stands before the value.
bool names_before_a_number(const ProcedureInput& input, std::string_view text, const ValueMark& mark);

// How a value of words ends: where the value's own text ends in `t`, and what was left out after it.
struct WordsRead {
    size_t end = 0;
    std::vector<PartLeftOut> left_out;
};

// A value of words (a sequence, names, a tree, a pedigree, states, a choice) is read whole: a mark
// or estimate before it ("about ATGC", "~kosambi", "the SITTINGS") makes it another text than the
// value, and is refused. Words without meaning after it ("A B please") are the sentence's where the
// text stands in one, and refused in a value field; a slip of one ("A B plese") is refused at every
// door. A word without meaning the value can hold (a leaf "Ty", "the", "Now" of the tree beside
// taxa) is the value's, before or after it; one it may hold read otherwise (the leaf "ty" for "Ty")
// is refused naming both readings.
std::variant<WordsRead, ValueRefusal> words_around(const ProcedureInput& input, std::string_view t,
                                                   const ValueSetting& setting);

// A word that points at a value said before ("seq2 = same", "the same", "that"), in a sentence,
// where the input could hold the word itself (any letters, a protein's, a name written beside):
// refused naming both readings, as the planner refuses it; a question never takes another input's
// value. Nothing in a value field, which holds the value as typed, or where the input cannot hold
// the word.
std::optional<ValueRefusal> reference_in_sentence(const ProcedureInput& input, std::string_view t,
                                                  const ValueSetting& setting);

// A mark that compares or estimates glued inside a value of several parts ("~P-D" and "P~-D" in a
// pedigree, "A ~C" in taxa, "D:~ATCG" in leaf states, "[1, ~2]"): refused naming it, as it is at the
// value's start, never read as part of a name or dropped.
std::optional<ValueRefusal> mark_inside(const ProcedureInput& input, std::string_view t);

}  // namespace tal
