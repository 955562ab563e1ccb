#pragma once
// figures_panel: the figures of the open capability page in their card: a heading row, then all
// figures in a grid or, when cells would be narrower than 250 points, one at a time under chips;
// a notice while there are none. Every drawn figure asks for a raster of the width it is shown at
// (the jobs do the drawing); clicks become `figure` and `enlarge` actions.
#include <vector>

#include "action/action.hpp"
#include "app/state.hpp"
#include "ui/frame_record.hpp"
#include "ui/palette.hpp"

namespace talvio {

// Draws into the current toolkit window at `rect` (points); regions go to the App's frame record.
void figures_panel(App& app, const Palette& p, const Rect& rect, std::vector<Action>& actions);

}  // namespace talvio
