#pragma once
// figures_panel: the figures of the open capability page in their card: a heading row, then all
// figures in a grid or, when cells would be narrower than 250 points, one at a time under chips;
// a notice while there are none. Every drawn figure asks for a raster of the width it is shown at
// (the jobs do the drawing); clicks become `figure` and `enlarge` actions.
#include <vector>

#include "action/action.hpp"
#include "app/state.hpp"
#include "ui/frame_notes.hpp"
#include "ui/palette.hpp"

namespace talvio {

// The rows the chips of the page's figures take in a figures card `panel_width` points wide, when
// the figures are shown one at a time.
size_t figure_chip_rows(const CapabilityPage& page, float panel_width);

// Draws into the current toolkit window at `rect` (points); regions go to the App's frame record.
void figures_panel(App& app, const Palette& p, const Rect& rect, std::vector<Action>& actions);

}  // namespace talvio
