#pragma once
// content: the window's central panel: the not-read notice above everything, then the overview
// page of a model or the capability page, whose panels get the rectangles of the page layout.
#include "ui/palette.hpp"

namespace talvio {

struct App;

// Draws into the current toolkit window (the content panel).
void show_content(App& app, const Palette& p);

}  // namespace talvio
