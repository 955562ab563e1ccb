#pragma once
// card fonts: the four faces every card, caption and lesson picture is set in (Liberation Sans
// Regular and Bold, DejaVu Sans Book and Bold), carried inside the program. fontconfig reads fonts
// only from files, so they are written to a private folder and added to a fontconfig set.

struct _FcConfig;

namespace talvio {

// Adds the card faces and their rules ("Liberation Sans" as sans-serif and as the default, after
// any rules already there) to `config`; false when the faces could not be written or added. Runs
// its file work once per process; the set must not be in use by the SVG renderer yet (each
// thread's renderer copies the font list on first use and never looks again).
bool add_card_fonts(_FcConfig* config);

// Whether the card fonts are in fontconfig's current set (they join the figures' set when it is
// made, see figure_raster_options).
bool card_fonts_in_current_set();

}  // namespace talvio
