#pragma once
// value_numbers: the entries of the reader of a value's text that give back the numbers and units
// written. They are the reader's own (engine/value_text*) and its tests': a door that could call
// them would read a value its own way, so they are declared here, outside the public headers, and a
// door asks the questions of tal/engine/value_text.hpp instead, none of which gives a number back.
#include <cstddef>
#include <optional>
#include <string_view>

#include "tal/engine/value_text.hpp"
#include "tal/json.hpp"
#include "tal/units.hpp"

namespace tal {

// A number as written for a number input, with the unit written with it (after it, or beside the
// symbol): the input's own unit leaves the number as it is, "%" divides it by 100 for an input that
// is a fraction (its meaning says fraction, proportion, frequency, probability or percentage, or
// names the range 0 to 1), and a unit of a dimensioned input's kind is kept with the number for the
// solve to convert. Any other unit, and "%" for another input, is refused, saying what the input is.
ValueRead read_number_value(const Model& model, const ProcedureInput& input, std::string_view number,
                            std::optional<std::string_view> unit);

// The number a literal written alone stands for, read as the reader reads a number's digits;
// nothing for any other text.
std::optional<double> literal_number(std::string_view literal);

// Most items in one array of a list of numbers, and most array levels.
inline constexpr size_t max_number_list_items = 2000;
inline constexpr size_t max_number_list_depth = 3;

// A list of numbers, or of such lists (three levels at most), as JSON numbers written as typed: read
// strictly as JSON first and by a lenient bracket grammar ("[1,2,3,]") second, a "(...)" text as
// "[...]". Nothing for any other text, for a list with commas of two kinds ("[1,200, 850]") or an
// empty item.
std::optional<json::Value> number_list_of(std::string_view text);

// A matrix written in rows, as the pack documents one: rows cut at ";", the numbers of a row
// separated by blanks or commas ("1 -1 0; 0 1 -1"). Nothing unless every piece is a finite number.
std::optional<json::Value> number_rows_of(std::string_view text);

// The unit a text names when written after a number ("min", "mmol/L", "°C"), with its scale and
// offset. Nothing for a text that names no unit.
std::optional<ParsedUnit> unit_named_by(std::string_view text);

// Every number of a list of numbers is a finite double ("[1e400]" holds one that is not).
bool all_numbers_finite(const json::Value& list);

}  // namespace tal
