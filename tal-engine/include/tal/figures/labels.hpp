#pragma once
// figures/labels: the input list of one more evaluation with a single input changed (written as
// the user would type it), and the words of axis titles, titles and captions.
#include <string>
#include <string_view>
#include <vector>

#include "tal/engine/outcome.hpp"
#include "tal/figures/candidates.hpp"
#include "tal/figures/readings.hpp"

namespace tal {

// Every input named like the candidate's input carries x as the text the user would have typed.
InputList inputs_with_number(const InputList& inputs, const SweepCandidate& candidate, double x);
// Every input of that name carries the text.
InputList inputs_with_text(const InputList& inputs, std::string_view name, std::string_view text);

// "Reaction rate, entry 2 (mM/s)".
std::string quantity_label(const std::vector<AnswerOutput>& outputs, const QuantityRef& ref);
// The quantity_label written whole, for an axis: the axis fits it to its room (draw_axes).
std::string quantity_axis_label(const std::vector<AnswerOutput>& outputs, const QuantityRef& ref);
// The candidate's label with its display unit in parentheses.
std::string input_axis_label(const SweepCandidate& candidate);
// The first output's meaning, else its name; the name itself when no output has it.
std::string meaning_or_name(const std::vector<AnswerOutput>& outputs, std::string_view name);

// The first character in its full upper-case mapping ("ßx" gives "SSx").
std::string capitalize_first(std::string_view text);
// "Growth rate (per day)" gives "Growth rate"; "f(x)" stays.
std::string drop_parenthesized_tail(std::string_view text);
// A title's words in at most n characters: whole when they fit, else without their bracketed
// asides, else cut after a whole word with "..." and never inside a bracket it opened, so that the
// words before the cut still read as a phrase.
std::string shorten_title(std::string_view text, size_t n);
// Whether every round and square bracket the text opens is closed, in order.
bool brackets_close(std::string_view text);
// "Km value" gives "km value"; "DNA length" and "pH" stay.
std::string lowercase_first_word(std::string_view text);

}  // namespace tal
