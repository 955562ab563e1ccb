#pragma once
// panel_memory: what the window's panels keep between frames that the toolkit does not: the
// navigation panel's width and the progress of its slide.
namespace talvio {

struct PanelMemory {
    float navigation_width = 280;  // points; the user may drag it between 230 and 440
    float navigation_progress = -1;  // 0 hidden to 1 shown; below 0 before the first frame
};

}  // namespace talvio
