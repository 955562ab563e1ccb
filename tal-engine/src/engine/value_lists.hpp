#pragma once
// value_lists: a list of numbers and a matrix, read whole: the brackets and what stands around
// them, the separators, the empty items, and each number as a number alone is read (value_number).
#include <optional>
#include <string_view>

#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"

namespace tal {

// A list nested deeper than a JSON document may be is refused at the cost of one pass over the
// text, before any item is made.
std::optional<ValueRefusal> list_limits(std::string_view text);

// Text after the closing bracket of the list the text holds ("[1, 2] thousand").
bool text_after_list(std::string_view text);

// A list of numbers, read whole: its brackets, its separators and each of its numbers, as a number
// alone is read.
ValueRead list_text_value(const Model& model, const ProcedureInput& input, std::string_view t);

// A matrix, read whole: what stands around its brackets, its empty items and numbers no double holds.
ValueRead matrix_text_value(const ProcedureInput& input, std::string_view t);

}  // namespace tal
