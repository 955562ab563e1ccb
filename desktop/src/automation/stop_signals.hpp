#pragma once
// stop_signals: the runner's side of a stop. The process-wide stop (signals, the stop pipe, the end
// of the process) is base/stop; here an unfinished run is ended when one came.
#include "automation/run.hpp"
#include "base/stop.hpp"

namespace talvio {

// Ends an unfinished run because of `cause`: a running recording is dropped (its encoder is
// stopped, no part of a video stays), the stop is reported, the exit status becomes a failure and
// the window closes. A finished run is left alone.
void stop_run(AutomationRun& run, WindowSide& window, int cause);

}  // namespace talvio
