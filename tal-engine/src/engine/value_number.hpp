#pragma once
// value_number: the text written for a number input, read whole: a number, then only "%" or a unit
// of the input (value_units), or the text is refused quoting what was not read. Out-of-range
// literals (number_out_of_range) are in tal/engine/value_text.hpp.
#include <optional>
#include <string_view>

#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"

namespace tal {

// The text is one number, and what stands after it is read as a unit of the input or "%", or the
// text is refused quoting what was not read. A number never comes out of part of the text.
ValueRead number_text_value(const Model& model, const ProcedureInput& input, std::string_view text);

// "1e 5", "1 e5", "1e- 5": an exponent parted from its number or its digits by a blank. The length
// of that whole number in `t` from the end of its digits `at`, or nothing.
std::optional<size_t> blank_exponent_end(std::string_view t, size_t at);

// The refusal of such a number, `whole` as written, wherever it stands.
ValueRefusal blank_exponent_refusal(std::string_view whole);

}  // namespace tal
