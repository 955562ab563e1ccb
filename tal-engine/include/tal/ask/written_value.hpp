#pragma once
// written_value: where a value written after an input's symbol ends, for text, choice and
// parent-child-pair inputs. Documented questions and the reader both ask this one rule, so a
// question reads the same whether or not it matches a documented question word for word.
//
// The value runs up to the separator ("," ";" "and") before the next "word =" (or one of the
// capability's own symbols and ":"), right before a next "word =" written without one, or to the
// end of the question; it is never cut at a comma inside it. Closing marks are never part of it.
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

// Inputs whose value is a text of its own shape, which this rule ends: a sequence or several, a
// tree, taxa, states, a genotype, a name, a choice, a list of parent-child pairs.
bool takes_written_value(const ProcedureInput& input);
// The capability's input symbols in pack order, as `written_value_end` takes them.
std::vector<std::string> input_symbols(const Procedure& procedure);

}  // namespace tal::ask
