#pragma once
// value_marks: what may stand between an input's name and the value written for it. One table
// lists it: "=", ":" and the carrier words each door reads ("is", "of", "to", "equals", ...).
// Anything else that stands there, a symbol of any kind (":=", "->", "≒", "≲", "±", "÷"), a word
// ("about", "at around") or several, says the number is not the value, or that the value is not
// the one meant, so the value is refused, quoting what was typed. Choices are judged the same way.
// The question reader, the planner and the reader of a value's text all ask this one rule.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tal/lexicon.hpp"
#include "tal/pack.hpp"

namespace tal {

struct ValueMark {
    enum class Kind {
        None,     // nothing stands before the value
        Carrier,  // carriers of the table, and nothing else
        Refused,  // anything else: a mark that changes what the value means
    };
    Kind kind = Kind::None;
    // Where the value begins: after the carriers (None, Carrier), or after the refused mark.
    size_t value_at = 0;
    // The refused mark as typed (":=", "≒", "at around", "about"), blanks inside it kept, and
    // where it begins.
    std::string mark;
    size_t mark_at = 0;
};

// What the door takes for the beginning of a value, after the marks.
enum class ValueStart {
    Number,  // a number, a sign against it, or a list's opening bracket
    Text,    // anything but a symbol: a word, a number, a bracket or a quote
};

// Reads the marks at the start of `after_name`, the text written right after an input's name (a
// blank before it when one was written), up to where the value begins. A sign written against the
// number ("-0.5") is the value's own, after a blank, a carrier or a mark; after a carrier it is the
// value's own even standing apart ("= - 0.5"), for the reader to judge. When no value begins in
// the text, nothing is refused and the value is taken to begin after the carriers.
ValueMark read_value_mark(std::string_view after_name, Door door, ValueStart start = ValueStart::Number);

// The same for a choice input: its value begins where one of its choices is written ("map ≠
// haldane" refuses "≠"); a word that is no choice stands in the way like any other.
ValueMark read_choice_mark(std::string_view after_name, Door door, const ProcedureInput& input);

// The mark a value's own text begins with ("~2", "about 2", "<1, 2, 3>", "- 5", "≲ 3"), with where
// the value after it begins: whatever stands before the first number or list bracket. Nothing when
// the text begins with the value, or when no number follows the mark. A sign ("-", U+2212 or an en
// dash) written against the number ("-5") is the number's own.
std::optional<ValueMark> leading_refused_mark(std::string_view value_text);

// The mark or estimate a value of words begins with, whatever kind of value follows (a sequence,
// names, a tree, a pedigree, states, a choice): a word or phrase that bounds or estimates ("about
// ATGC", "something like kosambi", "circa A B"), a word without meaning ("the SITTINGS"), symbols
// standing apart from the value (":= AAAA", "≈ kosambi", "~= S") or written against it where they
// estimate or compare ("~kosambi"). Nothing when the text begins with its value, or when nothing
// follows the mark.
std::optional<ValueMark> leading_text_mark(std::string_view value_text);

// Where the words that close a text begin: a run of words without meaning at its end, articles
// aside ("A B please", "S thank you very much", "AAAA thx", "S please :)"), standing apart from what
// comes before, as the lexicon's lists and case rule read them ("TY" in capitals is a value's
// word). In a sentence they are the sentence's; in a value field they are no part of the value.
// The text's size when it ends with none. `compared` says how the words are matched with the lists:
// after the span of a planner's value they are the sentence's words, matched by lower case alone.
size_t closing_words_at(std::string_view text, lexicon::Compared compared = lexicon::Compared::ByListRule);

// How many of a sentence's words, at its end, close it as above: each word as written, marks as
// words of their own (":" and ")" of a smile may be two).
size_t closing_word_count(std::span<const lexicon::Written> words,
                          lexicon::Compared compared = lexicon::Compared::ByListRule);

// Where the tail that closes a sentence begins, given where its closing words begin (as
// closing_word_count finds them) in the words of a value's span with that tail, each mark a word of
// its own: a "," or ";" right before them parts them from the value and is the sentence's as well
// ("counts = [1, 2], cheers", "seq = MKTA; ty"), while a tree's own ";" after its last bracket, or
// its root's name, stays the tree's ("((A,B),(C,D)); please"). The one rule of it, which every door
// asks.
size_t sentence_tail_at(std::span<const lexicon::Written> words, size_t closing_at);

// The same for a value's text as typed, marks glued to the words before them ("KITTY, mate"): the
// offset where the tail begins, where its closing words begin, and whether a "," or ";" parts them
// from the value. The text's size and false when it ends with no closing words.
struct TextTail {
    size_t at = 0;
    size_t words_at = 0;
    bool parted = false;
};
TextTail text_tail(std::string_view text, lexicon::Compared compared = lexicon::Compared::ByListRule);

// A slip of a word of politeness: one slip away from a long one ("plese", "pleas", "thansk"), a
// short one with a letter held ("plss", "thxx"), or a phrase of thanks without its blanks
// ("thankyou"): a misspelling, never a word of a value, at every door.
bool is_misspelt_politeness(std::string_view word);

// A mark that compares or estimates ("~", "≈", "≲", "<", "≥", "±", "<=") at the start or the end of
// one part of a value ("~P", "P~", "≈R"), or arithmetic at its start ("×C"): the run of marks there as
// typed. Nothing for a part without one: a sign or a dash may begin a part ("-1", "-ACGT"), and "*"
// may end one ("MKT*").
std::optional<std::string> comparing_mark_in(std::string_view part);

// Words that close a sentence ("please", "ta", "thank you"), or a slip of one ("plss", "thankyou"),
// written after a tree's last closing bracket, before any ";" or root length: the tree's reader takes
// them for its root's label (blanks are no part of a tree), so they may be read two ways. Where they
// begin, as typed, and whether they are a slip. Nothing for a text that is no tree, or whose root's
// label is no such word ("((A,B),(C,D)) root").
struct ClosingAfterTree {
    size_t at = 0;
    std::string words;
    bool slip = false;
};
std::optional<ClosingAfterTree> closing_words_after_tree(std::string_view text,
                                                        lexicon::Compared compared = lexicon::Compared::ByListRule);

// The carriers a door reads, as its advice names them: "\"=\", \":\", \"is\", \"of\", \"to\" or
// \"equals\"". A phrase of the table ("should be") is made of words the advice names, so the advice
// names the words alone and stays short.
std::string carriers_named(Door door);

// Why a value after a refused mark is not read, as the end of a message, with the carriers of the
// door the value came through (the question's for solve and the form, which have none of their
// own): "'>' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\",
// \"is\", \"of\", \"to\" or \"equals\" before it".
std::string refused_mark_reason(std::string_view symbol, std::string_view mark, std::string_view value,
                                Door door = Door::Question);

}  // namespace tal
