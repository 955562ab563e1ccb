#pragma once
// start_frame: the window's content until the panels are built: a top bar, a list of the model's
// topics and a card with the model's summary, drawn with the shared widgets in the theme.
#include "ui/palette.hpp"

namespace talvio {

struct App;
void draw_start_frame(App& app, const Palette& palette);

}  // namespace talvio
