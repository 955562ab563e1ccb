#pragma once
// written_value: where a value written after an input's symbol ends, for text, choice and
// parent-child-pair inputs, and where a number's written value ends. Documented questions and the
// reader both ask this one rule, so a question reads the same whether or not it matches a
// documented question word for word.
//
// The value runs up to the separator ("," ";" "and") before the next "word =" (or one of the
// capability's own symbols and ":"), right before a next "word =" written without one, or to the
// end of its sentence (a ".", "?" or "!" followed by a blank, or closing the question); it is never
// cut at a comma inside it. Closing marks are never part of it.
// Within that stretch the value keeps the shape of what it starts with: a bracketed text ends at its
// closing bracket, with whatever is written against it without a blank ("(A,B)root"); words run to
// the last word of the stretch, with whatever stands between (sequences, taxa, leaf states, pairs, a
// choice). Small words after the last one ("please", "in", "as") and anything after a bracketed text
// stay outside the value and are read as they would be after a number.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "tal/ask/words.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// The end (exclusive) of the value written from tokens[start]; `start` itself when nothing is
// written there (the question ends, or the next value's name or its separator follows at once).
// `own_symbols` are the capability's input symbols, whose ":" also names a value.
size_t written_value_end(std::span<const QuestionToken> tokens, size_t start,
                         const std::vector<std::string>& own_symbols);

// Where a second sentence starts: the token after the first ".", "?" or "!" (outside brackets) that
// has a blank after it; the size of `tokens` when the question is one sentence.
size_t next_sentence(std::span<const QuestionToken> tokens);

// The end (exclusive) of a number's written value, the Number token at `number` included: every
// token written against it without a blank, then the words after it up to a separator (",", ";",
// "and"), a closing bracket, the next value's name, the end of its sentence, or a lower-case stop
// word ("in", "as", "please"). "per" right after the number starts a unit and belongs to it. What
// the value holds besides the number is the reader's to read whole (a unit, "%", a word of the
// input's meaning) or to refuse: the number alone is never taken.
size_t number_value_end(std::span<const QuestionToken> tokens, size_t number,
                        const std::vector<std::string>& own_symbols);

// Inputs whose value is a text of its own shape, which this rule ends: a sequence or several, a
// tree, taxa, states, a genotype, a name, a choice, a list of parent-child pairs.
bool takes_written_value(const ProcedureInput& input);
// The capability's input symbols in pack order, as `written_value_end` takes them.
std::vector<std::string> input_symbols(const Procedure& procedure);

}  // namespace tal::ask
