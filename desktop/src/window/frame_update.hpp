#pragma once
// frame_update: the App's frame operation, the main loop of the window. Each frame takes the
// worker results, moves the layout record, advances a script run, handles the keys the shell
// took, fires the edit debounce, draws every panel and dialog, and then performs the actions the
// widgets and keys queued, in order, through the one executor.
#include "window/frame_input.hpp"
#include "window/panels.hpp"

namespace talvio {

struct App;

void update_frame(App& app, FrameInput& input);

// The keys the shell took for this frame, and Enter that no widget took: focus requests, history
// steps and queued actions go to the App; what the panels must know comes back.
PanelKeys handle_frame_keys(App& app, FrameInput& input);

// Performs the queued actions in order; a failure is logged as "{description}: {message}".
// Actions queued meanwhile wait for the next frame.
void perform_pending_actions(App& app, FrameInput& input);

}  // namespace talvio
