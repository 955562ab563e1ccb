#pragma once
// alignment_figures: the table of the model's own answer for every pair of prefixes of two sequences,
// each cell a run of the capability, with the traced optimal path or a ringed cell.
#include <string_view>

#include "figures/kit_builder.hpp"

namespace bio {

enum class DpTableMode { EditDistance, GlobalLinear, GlobalPrefixes, Semiglobal, Local };

Figure dp_table_figure(tal::FigureContext& context, DpTableMode mode, std::string_view title,
                       std::string_view caption_head);

}  // namespace bio
