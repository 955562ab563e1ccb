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
#include "ui/panel_memory.hpp"
#include "window/cards.hpp"

struct ImGuiWindow;

namespace talvio {

// Points of the page's view kept free below or above a row that the page scrolls to.
inline constexpr float page_reveal_margin = 8;

struct FormOutput {
    std::vector<Action>* actions = nullptr;
    bool edited = false;
    bool rows_drawn = false;                // the grid was laid out (its card's rows are in view)
    std::vector<std::string> rows_in_full;  // symbols of the rows the frame showed whole
    std::optional<float> cell_width;        // points of one cell, when the grid has cells
    bool unit_field = false;                // a cell has a unit field
};

// The cells' width and unit fields of a grid `available` points wide that the frame did not draw
// (its card is out of sight), as it would lay them out; nothing when the grid was drawn.
void estimate_input_cells(const CapabilityData& data, float available, FormOutput& out);

// The least height in points of an inputs card whose inner width is `inner_width` points: its
// head (taller when the buttons go below the heading), a Find row, and one row of cells.
float inputs_card_least_height(const CapabilityData& data, float inner_width);

// Returns the rectangles (points) of the Compute and Reset buttons through `regions`.
void show_inputs_head(const Palette& p, FormOutput& out, ReportedRegions& regions);
// The Find row of a relation: which symbol the answer solves for. Choosing another one makes it the
// target and marks an edit; reports the box's rectangle as "find".
void show_find_row(const Palette& p, CapabilityData& data, FormOutput& out, ReportedRegions& regions);
// `reveal` names a row to bring fully into view: the card scrolls it into its middle, and
// `page_scroll`, the page's scroll area when the window clips the page (else null), scrolls
// just far enough to show it whole. `held` is the field that held the keyboard in the last frame:
// a value placed in its input since then replaces the text it edits.
void show_input_grid(const Palette& p, CapabilityData& data, FormOutput& out,
                     const std::optional<std::string>& focus_input, const std::optional<std::string>& reveal,
                     ImGuiWindow* page_scroll, HeldField& held, ReportedRegions& regions);

}  // namespace talvio
