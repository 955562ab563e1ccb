#pragma once
// reading: which words of a clause a reader read. Every word of a planned clause is read by the
// reader that plans it, or is a filler the planner knows ("the", "please", "now"); a word no one
// read ("instead", "not", a stray noun) means the clause was not understood, so a reader that
// knows one word of a clause can never plan from that word alone.
#include <cstddef>
#include <vector>

#include "intent/phrases.hpp"
#include "intent/reader.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

// Positions of a clause, each read or not.
using WordsRead = std::vector<bool>;

inline WordsRead none_read(const std::vector<Word>& words) { return WordsRead(words.size(), false); }
inline WordsRead all_read(const std::vector<Word>& words) { return WordsRead(words.size(), true); }
// Marks `count` words from `from` (clamped to the clause).
void mark_read(WordsRead& read, size_t from, size_t count = 1);
// Unmarks `count` words from `from`: words a reader passed over without using them.
void mark_unread(WordsRead& read, size_t from, size_t count = 1);
// Marks every word of the clause that is one of the list.
void mark_listed(WordsRead& read, const std::vector<Word>& words, WordList list);
inline void mark_listed(WordsRead& read, const std::vector<Word>& words, WordsGiven list) {
    mark_listed(read, words, WordList(list.begin(), list.size()));
}

// A word that asks for nothing, whichever reader plans its clause: a word without meaning (words.hpp)
// or a mark that ends a request. Every other word has its place in the form that reads the clause.
bool is_known_filler(const Word& word);
// Whether every word of the clause is read or a known filler, and every bracket it opens is closed.
bool every_word_read(const std::vector<Word>& words, const WordsRead& read);

// A piece with the words it read.
PlanPiece read_piece(std::vector<Action> actions, WordsRead read);

}  // namespace talvio::intent
