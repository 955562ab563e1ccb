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

// "[100,200,300]", "1,200,300": a list whose commas have no blank after them, one of which may
// part two numbers or group thousands (a digit before it, exactly three after it, then no digit).
// The numbers meant are not known, so such a list is refused naming both readings; a list where no
// comma can group thousands ("[1,2,3]", "[10,20,3000]", "[0.5,0.25]") is none.
std::optional<ValueRefusal> comma_list_readings(std::string_view list);

// A list of numbers, read whole: its brackets, its separators and each of its numbers, as a number
// alone is read.
ValueRead list_text_value(const Model& model, const ProcedureInput& input, std::string_view t);

// A matrix, read whole: what stands around its brackets, its empty items and numbers no double holds.
ValueRead matrix_text_value(const ProcedureInput& input, std::string_view t);

}  // namespace tal
