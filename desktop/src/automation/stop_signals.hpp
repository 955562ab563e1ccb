#pragma once
// stop_signals: SIGTERM, SIGINT and SIGHUP during a driven run. The window thread ends the run at
// its next frame with a failing exit status, so that a run cut short never looks like one that
// answered everything; a thread of its own ends the process when the window thread cannot get
// there in time (it is busy in one long call).
#include <chrono>

#include "automation/run.hpp"

namespace talvio {

// How long the window thread has to end the run before the process is ended without it.
inline constexpr std::chrono::milliseconds stop_grace{1000};

// Installs the handlers and starts the watching thread. Called once, before the window opens, so
// that the window's library keeps these handlers instead of installing its own.
void catch_stop_signals();

// The first stop signal that arrived; 0 while none has.
int stop_signal();

// "SIGTERM", "SIGINT", "SIGHUP"; "signal N" for any other.
std::string signal_name(int signal);

// Ends an unfinished run because of `signal`: a running recording is dropped (its encoder is
// stopped, no video is made), standard error says so, the exit status becomes a failure and the
// window closes. A finished run is left alone.
void stop_run(AutomationRun& run, WindowSide& window, int signal);

}  // namespace talvio
