#pragma once
// value_literals: the reader's own numbers as written: a literal alone, a list of numbers, a matrix
// in rows and the unit after a number. Only value_literals.cpp takes a number out of such text;
// its entries have no name outside it, and what it offers gives no number back: the questions a
// door may ask of written numbers (is_number_literal, number_list_shape, write_same_numbers, ...),
// read_quantity and value_handed_on, in tal/engine/value_text.hpp, and the one below.
#include <optional>
#include <string>
#include <string_view>

namespace tal {

// A literal times a factor that is no power of ten ("3 dozen"), written as the whole number it
// makes, for an advice. Nothing for a text that is no literal, or a product that is not whole or
// past the whole numbers a double holds exactly.
std::optional<std::string> whole_product_text(std::string_view literal, unsigned factor);

// Two units of one quantity and one size, however written: "mmol/L" and "mM", "µmol/L" and "µM".
// A unit with an offset (°C) is no such unit.
bool same_quantity_unit(std::string_view written, std::string_view own);

}  // namespace tal
