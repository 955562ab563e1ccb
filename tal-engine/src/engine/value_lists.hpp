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

// What a comma between two numbers, written with no blank after it, may be. A thousands separator
// can stand only after a group of one to three digits that begins its item (no digit, point or
// letter further left, and no leading 0 unless the group is that 0 alone) or that follows another
// such comma as three digits, and before exactly three digits that no digit follows: "1,200" and
// the commas of "1,000,000" may group thousands; "2400,1100" and "1100,650" only part numbers.
// After a lone 0 ("0,250") the comma groups no thousands, but it may be a decimal comma.
enum class ListComma { Parts, MayGroupThousands, MayBeDecimal };
ListComma list_comma(std::string_view text, size_t comma);

// "[100,200,300]", "1,200,300", "[0,250,0,500]": a list whose commas have no blank after them, one
// of which may do more than part two numbers (list_comma). The numbers meant are not known, so such
// a list is refused naming each reading in the numbers the user wrote: the commas parting numbers,
// the commas that may group thousands grouping them, and, where one may be a decimal comma, the
// decimal commas as points. A list where every comma only parts numbers ("[1,2,3]",
// "[10,20,3000]", "[0.5,0.25]", "[2400,1100,650,3000]") is none.
std::optional<ValueRefusal> comma_list_readings(std::string_view list);

// A list of numbers, read whole: its brackets, its separators and each of its numbers, as a number
// alone is read.
ValueRead list_text_value(const Model& model, const ProcedureInput& input, std::string_view t);

// A matrix, read whole: what stands around its brackets, its empty items and numbers no double holds.
ValueRead matrix_text_value(const ProcedureInput& input, std::string_view t);

}  // namespace tal
