#pragma once
// inputs_form: the inputs card's head row (Compute and Reset) and the grid of input cells, each
// with its symbol, label, editor and unit field. Edits change the page's texts in place.
#include <optional>
#include <string>
#include <vector>

#include "action/action.hpp"
#include "data/capability.hpp"
#include "ui/frame_notes.hpp"
#include "ui/palette.hpp"
#include "window/cards.hpp"

namespace talvio {

struct FormOutput {
    std::vector<Action>* actions = nullptr;
    bool edited = false;
};

// Returns the rectangles (points) of the Compute and Reset buttons through `regions`.
void show_inputs_head(const Palette& p, FormOutput& out, ReportedRegions& regions);
// The Find row of a relation: which symbol the answer solves for. Choosing another one makes it the
// target and marks an edit; reports the box's rectangle as "find".
void show_find_row(const Palette& p, CapabilityData& data, FormOutput& out, ReportedRegions& regions);
void show_input_grid(const Palette& p, CapabilityData& data, FormOutput& out,
                     const std::optional<std::string>& focus_input, const std::optional<std::string>& reveal,
                     ReportedRegions& regions);

}  // namespace talvio
