#pragma once
// stop_signals: what stops a driven run before its end. SIGTERM, SIGINT, SIGHUP and SIGQUIT, a
// standard output whose reader has gone, and a stop passed on by the restart under a virtual display
// (entry/headless) all stop it the same way: the window thread ends the run at its next frame with a
// failing exit status, dropping a running recording; a thread of its own ends the process when the
// window thread cannot get there in time (it is busy in one long call), first ending the programs
// the run started and removing an unfinished video.
#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include "automation/run.hpp"

namespace talvio {

// The signals that stop a driven run.
inline constexpr std::array<int, 4> stop_signal_numbers{SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// The cause of a stop that is not a signal: a write to standard output found its reader gone.
inline constexpr int closed_output = -1;

// The environment variable through which the restart under a virtual display hands the program it
// starts the reading end of a pipe: a byte on it is a stop signal that the restart received (and
// reports itself); its end, that the restart has gone.
inline constexpr const char* stop_pipe_variable = "TALVIO_STOP_PIPE";

// How long the window thread has to end the run before the process is ended without it.
inline constexpr std::chrono::milliseconds stop_grace{1000};

// Installs the handlers, takes the restart's stop pipe when there is one, and starts the watching
// thread. Called first thing in a driven run, before any other thread or program starts.
void catch_stop_signals();

// The cause of the first stop: a signal's number, or closed_output; 0 while nothing has stopped the
// run.
int stop_signal();

// Stops the run because of `cause` (closed_output, or a signal number).
void request_stop(int cause);

// The window's wake-up, called once when the run is stopped, so that its next frame comes at once.
void wake_window_on_stop(std::function<void()> wake);

// "SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT"; "signal N" for any other.
std::string signal_name(int signal);

// The line that says why the run stopped: "stopped by SIGTERM before the run ended", or that
// standard output was closed.
std::string stop_message(int cause);

// Writes the stop's message on standard error once per process; not when the restart passed the
// stop on, since the restart reports it.
void report_stop();

// Ends an unfinished run because of `cause`: a running recording is dropped (its encoder is
// stopped, no part of a video stays), the stop is reported, the exit status becomes a failure and
// the window closes. A finished run is left alone.
void stop_run(AutomationRun& run, WindowSide& window, int cause);

}  // namespace talvio
