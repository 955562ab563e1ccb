#pragma once
// value_cells: lines and cells of pasted text, what a spreadsheet or a document carries that is no
// part of a value: an invisible character, an empty cell or line, lines numbered as a list. Where
// such lines end in a longer text (numbered_lines_length) is in tal/engine/value_text.hpp.
#include <optional>
#include <string_view>
#include <vector>

#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"

namespace tal {

// The refusals of pasted text, before any reading: an invisible character in any value, lines
// numbered or with empty cells in a list, numbered lines in a sequence, a comment in a tree.
// `names` are the names written for the capability's other inputs (a leaf "1" is no line's number).
std::optional<ValueRefusal> pasted_text_refusal(const ProcedureInput& input, std::string_view text,
                                                const std::vector<std::string_view>& names);

}  // namespace tal
