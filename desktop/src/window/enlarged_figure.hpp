#pragma once
// enlarged_figure: the content of the enlarged-figure dialog: a header row (title, "i of n",
// Previous, Next, Close), the figure scaled to the window and asked for at the width it is shown,
// and its caption. The buttons only name an action; the frame performs it after drawing.
#include <optional>

#include "action/action.hpp"
#include "app/state.hpp"
#include "ui/frame_notes.hpp"
#include "ui/palette.hpp"

namespace talvio {

// Draws figure `index` of the open page into the current (dialog) window. A button clicked this
// frame sets `action` ("close", "next figure", "previous figure").
void show_enlarged_figure(App& app, const Palette& p, size_t index, std::optional<Action>& action);

// Where figure `index`'s dialog cannot stand whole in the window at its scale (Close off screen,
// the title cut, none of what it scrolls in view): the note naming the largest scale that holds it.
// None where it stands whole, or there is no such figure. The one test of a whole dialog, for the
// steps and for the window alike.
std::optional<FrameNotes::EnlargedCut> enlarged_dialog_cut(const App& app, size_t index);

// The same for a figure `view`, figure `index` of `n`, in a window `width` by `height` pixels at the
// scale of the current fonts; and whether its dialog stands whole there. They read the fonts and
// the window's size alone, never a frame, so that a test may ask them at every size and scale.
std::optional<FrameNotes::EnlargedCut> enlarged_dialog_cut(const FigureView& view, size_t index, size_t n, float width,
                                                           float height);
bool enlarged_dialog_holds(const FigureView& view, size_t index, size_t n, float width, float height);

// The dialog's inner margin in points, in a window `window_height` points high: narrower in a low
// window, whose height goes to the figure.
float enlarged_dialog_margin(float window_height);

}  // namespace talvio
