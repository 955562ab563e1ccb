#pragma once
// value_cells: lines and cells of pasted text, what a spreadsheet or a document carries that is no
// part of a value: an invisible character, an empty cell or line, lines numbered as a list. Where
// such lines end in a longer text (numbered_lines_length) is in tal/engine/value_text.hpp.
#include <optional>
#include <string_view>

#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"

namespace tal {

// The refusals of pasted text, before any reading: the same for every type.
std::optional<ValueRefusal> pasted_text_refusal(const ProcedureInput& input, std::string_view text);

}  // namespace tal
