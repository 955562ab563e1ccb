#pragma once
// stop: what stops a driven run or a course before its end, process-wide. SIGTERM, SIGINT, SIGHUP and
// SIGQUIT, a standard output whose reader has gone, the end of the run's X server, and a stop
// passed on by the run that started this one (the restart under a virtual display, a course) all
// stop it the same way: the window thread ends the run at its next frame with a failing exit
// status, dropping a running recording; a thread of its own ends the process when the window
// thread cannot get there in time (it is busy in one long call, or blocked writing to an output
// nobody reads), first ending the programs the run started and removing unfinished files. The
// first stop owns the run's end (base/run_end) unless a fault came first: then the stop changes
// nothing, and the fault's handler ends the process. From a stop on, nothing the run was making
// is forgotten by the removals at once (base/end_at_once), whatever the run's own code does.
#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>

namespace talvio {

// The lock that guards every write to standard output; each line is written and flushed under one
// hold, so lines never interleave. Re-entrant: finish_run takes it again inside report_step. A
// process that ends at once gives a line being written a moment to finish under it.
std::recursive_mutex& stdout_lock();

// The signals that stop a driven run.
inline constexpr std::array<int, 4> stop_signal_numbers{SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Whether the stop is set to be ignored, as a caller leaves it (nohup, a background job of a shell
// script): such a stop stays ignored, and is never held back either (a held signal is kept even
// when ignored, and would be taken).
bool stop_ignored(int signal);

// The causes of a stop that are not signals: a write to standard output found its reader gone; the
// X server the window draws on has ended; a thread, a program or a file descriptor the run needed
// could not be had, or its CPU time ran out (base/shortage).
inline constexpr int closed_output = -1;
inline constexpr int server_lost = -2;
inline constexpr int no_thread = -3;
inline constexpr int no_process = -4;
inline constexpr int no_descriptor = -5;
inline constexpr int no_cpu_time = -6;

// How long the window thread has to end the run before the process is ended without it.
inline constexpr std::chrono::milliseconds stop_grace{1000};

// Installs the handlers, takes the stop pipe of the run that started this one when there is one
// (automation/stop_pipe: its byte is a stop that run reports; its end, that it has gone), and
// starts the watching thread. Called first thing in a driven run or a course, before any other
// thread or program starts. `grace` is how long the process waits, after a stop, for its own
// orderly end before it ends itself.
void catch_stop_signals(std::chrono::milliseconds grace = stop_grace);

// The program holds the stop signals back from its first instruction on (main.cpp); this lets
// them through again, to their handlers or their default action. A signal held meanwhile is
// delivered now.
void release_stop_signals();

// The writing end of the stop pipe of a program this one started to do part of its work (a
// lesson's run), or -1: a stop is passed on to it at once, and it reports nothing of it itself.
void pass_stops_to(int write_end);
// That writing end, or -1; read from a signal handler.
int stops_passed_to();

// The cause of the first stop: a signal's number, or closed_output; 0 while nothing has stopped the
// run.
int stop_signal();

// Stops the run because of `cause` (one of the causes above, or a signal number).
void request_stop(int cause);

// Whether stops are caught in this process (a driven run or a course): only then does a thread or
// program the run cannot get end it.
bool stops_caught();

// The window's wake-up, called once when the run is stopped, so that its next frame comes at once.
void wake_window_on_stop(std::function<void()> wake);

// "SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT", and the names of the signals that end a program that
// crashed ("SIGSEGV", "SIGBUS", "SIGABRT", "SIGFPE", "SIGILL", "SIGKILL"); "signal N" for any other.
std::string signal_name(int signal);

// The line that says why the run stopped: "stopped by SIGTERM before the run ended", that standard
// output was closed, that the X server ended, or what the run ran out of.
std::string stop_message(int cause);

// The run's X server has ended under it: the process ends now (the X library cannot go on), as a
// stop ends it, with the programs it started ended, no unfinished file left and one message.
[[noreturn]] void end_for_lost_server();

// Writes the stop's message on standard error once per process; not when the restart passed the
// stop on, since the restart reports it.
void report_stop();

// Writes the message of `cause` on standard error once per process: the first stop's as
// report_stop does, any other cause's unless a message was written already.
void report_stop_cause(int cause);

// Ends the process at once by a stop's rule: the programs the run started are ended, what the run
// was making and its temporary folder removed, the stop's message written (once per process, as
// report_stop does) and the status is 1. Safe in a signal handler: for a fault that comes while a
// stop ends the run, when that end cannot finish without it.
[[noreturn]] void end_stopped_at_once() noexcept;

// The process's own end with `status`, for the end of main: when a fault owns the run's end, waits
// for its handler to end the process; when a stop owns it, the process ends as stopped.
[[noreturn]] void end_process(int status);

// A cleanup that the process runs when it ends at once (after the programs it started are ended and
// before its message), for unfinished files of the layers above. At most a few, added once each.
void add_end_cleanup(void (*cleanup)());

}  // namespace talvio
