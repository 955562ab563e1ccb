#pragma once
// written_value: where a value written after an input's symbol ends, for text, choice and
// parent-child-pair inputs, and where a number's written value ends. Documented questions and the
// reader both ask this one rule, so a question reads the same whether or not it matches a
// documented question word for word.
//
// The value runs up to the separator ("," ";" "and") before the next "word =" (or one of the
// capability's own symbols and ":"), right before a next "word =" written without one, or to the
// end of its sentence (a ".", "?" or "!" followed by a blank, or closing the question; the "." of an
// abbreviation such as "approx." or "e.g." ends none); it is never
// cut at a comma inside it. Closing marks are never part of it.
// Within that stretch the value keeps the shape of what it starts with: a bracketed text ends at its
// closing bracket, with whatever is written against it without a blank ("(A,B)root") and a tree's
// own closing ";" when it is the last thing written; words run to the last word of the stretch, with
// whatever stands between (sequences, taxa, leaf states, pairs, a choice). A bracket opened inside a
// part ("'((A,B),(C,D))'") is followed to its closing one, so no comma inside it cuts the value. Small words after the
// last one ("please", "in", "as") and anything after a bracketed text stay outside the value and are read as they would
// be after a number.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tal/ask/words.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// The end (exclusive) of the value written from tokens[start]; `start` itself when nothing is
// written there (the question ends, or the next value's name or its separator follows at once).
// `own_symbols` are the capability's input symbols, whose ":" also names a value.
// With `WrittenSpan::Whole` the span runs on over the words after the value that no value part is
// made of (words without meaning, stop words), to the end of the sentence, or over words without
// meaning alone to the next value's name: the reader says which of them the value holds and
// which it leaves to the sentence. `WrittenSpan::Value` ends before them, where a documented
// question's form is aligned.
enum class WrittenSpan { Value, Whole };

// A word without meaning at k that the question writes inside brackets as well, as typed: a leaf of
// a tree or an individual of a pedigree named so ("taxa is please Mm" beside "((please:1,Mm:2),…)"),
// which may begin a value after a carrier as any name does.
bool named_in_brackets(std::span<const QuestionToken> tokens, size_t k);
size_t written_value_end(std::span<const QuestionToken> tokens, size_t start,
                         const std::vector<std::string>& own_symbols, WrittenSpan span = WrittenSpan::Value);

// Where a bracket that does not pair stands inside the value written after a "word =" or "word :":
// the reason the one reader of a value's text gives for that value's text, which it quotes alone
// (not the question up to the next "symbol ="). Nothing when no value holds one.
std::optional<std::string> unpaired_bracket_in_value(std::span<const QuestionToken> tokens);

// Where lines pasted with their numbering ("1) 40⏎2) 35", "1. 40⏎2. 35") that begin at `v` end: the
// token after them, or `v` when the text at `v` does not begin so. Such lines are one text, which
// its reader refuses quoting the numbering, brackets and all.
size_t numbered_lines_end(std::span<const QuestionToken> tokens, size_t v);

// The question as typed, less every value written as numbered lines after its name and "=", ":"
// or a carrier: a bracket of their numbering is the value's reader's to refuse, not the question's.
std::string without_numbered_lines(std::span<const QuestionToken> tokens);

// Where a second sentence starts: the token after the first ".", "?" or "!" (outside brackets) that
// has a blank after it; the size of `tokens` when the question is one sentence.
size_t next_sentence(std::span<const QuestionToken> tokens);

// How many of the tokens, at their end, close a sentence ("please", "thank you very much", ":)"),
// as the one list of closing words reads them.
size_t closing_token_count(std::span<const QuestionToken> tokens);

// The token at k is a comma written against a number on both sides ("10,000"): one number whose
// meaning is not known, never a separator.
bool is_comma_in_number(std::span<const QuestionToken> tokens, size_t k);

// A number's phrase: from the Number token at `number` to the next separator, which is a "," or
// ";" (not a comma between two digits, "10,000", which belongs to the number), a closing bracket
// opened before the number, the end of its sentence, or the next value's name ("word =", or one
// of the capability's symbols and ":") with the "," ";" or "and" before it. Small words do not end
// it: what stands in it besides the number is the reader's to read whole (a unit of the input,
// "%") or to refuse, so "Ne = 10 in thousands" is never read as 10.
struct NumberPhrase {
    size_t end = 0;                  // one past its last token
    bool before_next_value = false;  // it ends at the next value's name, with no separator before it
};
NumberPhrase number_phrase(std::span<const QuestionToken> tokens, size_t number,
                           const std::vector<std::string>& own_symbols);

// The end (exclusive) of a number's written value, as people write it without symbols: the
// number's phrase, ended also by a lower-case stop word after a blank ("in", "as", "please"), so
// that the words around numbers written in prose stay theirs to name an input. "per" right after
// the number starts a unit and belongs to it.
size_t number_value_end(std::span<const QuestionToken> tokens, size_t number,
                        const std::vector<std::string>& own_symbols);

// A word of the question's carriers ("is", "of", "to", "equals"), in any case, which may stand
// alone between an input's symbol and its value as "=" does ("Km is 3").
bool is_carrier_word(const QuestionToken& token);

// Whether what is written at `k`, after an input's symbol and a carrier word, may begin a value
// by how it is written, for an input of any kind: anything written apart but prose (a stop word or a
// word without meaning written in lower case: "n is the ...", but "taxa is A C"), another carrier,
// a separator or a mark that closes the sentence. Each kind of input takes less than this; a value
// written before it ends there all the same, so that no text runs over the next input's value.
bool may_begin_carried_value(std::span<const QuestionToken> tokens, size_t k);

// Where the value of a choice input written from `start` ends, within the written value that ends
// at `end`: a choice is one word of its list and holds no separator, so it ends at the first one,
// where the clause's prose begins ("rooted = unrooted, where n is the number of taxa"), as a
// number's value does. Where another of its choices stands after it ("map = haldane, kosambi"), the
// whole is one text for the reader to refuse: no choice is taken from two.
size_t choice_value_end(std::span<const QuestionToken> tokens, const ProcedureInput& input, size_t start, size_t end);

// Inputs whose value is a text of its own shape, which this rule ends: a sequence or several, a
// tree, taxa, states, a genotype, a name, a choice, a list of parent-child pairs.
bool takes_written_value(const ProcedureInput& input);
// The capability's input symbols in pack order, as `written_value_end` takes them.
std::vector<std::string> input_symbols(const Procedure& procedure);

}  // namespace tal::ask
