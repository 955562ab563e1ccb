#pragma once
// set_naming: the words of a set clause that name its input ("set the Michaelis constant to 3"):
// where the name ends at a carrier, and which words of it are passed over.
#include <string>
#include <string_view>
#include <vector>

#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent::setting {

inline constexpr std::string_view no_such_input_message =
    "the open capability has no input \"{}\": its inputs are {}";

// How many words the carrier written from words[at] takes in a set sentence: the longest of the
// engine's one table of them ("should be", "is equal to", "to"), so that what the planner passes
// over is what every door passes over; 0 where none begins there.
size_t carrier_length(const std::vector<Word>& words, size_t at);
// Whether the words, in lower case and parted by single blanks, are one carrier of a set sentence
// ("to", "should be").
bool is_carrier_text(std::string_view lower);
// A word a name passes over: one without meaning, or "its" and "value" around the name ("its value").
bool passed_in_name(const Word& word);
// Where the input's name ends: at the first connector in [from, to), or at `to`.
// An "of" before another connector is the name's own ("set the number of AA individuals to 300").
size_t first_connector(const std::vector<Word>& words, size_t from, size_t to);
// first_connector past the carriers of an input's meaning written whole from `from`: in "the
// initial frequency of A to 0.5" the name ends at "to", and "the initial frequency of A" holds no value.
size_t name_connector(const std::vector<Word>& words, size_t from, size_t to, const std::vector<ViewField>& fields);
// The words of the name in [from, to), without its articles and the "value of" around it.
std::vector<Word> name_words(const std::vector<Word>& words, size_t from, size_t to);
std::vector<Word> slice(const std::vector<Word>& words, size_t from, size_t to);
const ViewField* field_with_symbol(const std::vector<ViewField>& fields, const std::string& symbol);
// A word with a letter or a digit in it: no mark alone.
bool is_letter_or_digit_word(const Word& word);

}  // namespace talvio::intent::setting
