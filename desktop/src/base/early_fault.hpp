#pragma once
// early_fault: the fault handler of a run's first moments. The first stage installs it at its first
// instruction, and the program again before any library's start-up code, so that a fault signal
// at any time after the exec ends the run as a crash with its message: until the program's own
// handler (base/fault) takes over, this one prints the message, leaves a short report (its time,
// thread and place, without a backtrace) and its log line in the data folder where it can, and
// ends the process by the signal. Under the restart it says nothing and ends with the shell's
// status for the signal, as the program's handler does. Nothing here locks, allocates or needs
// more than the C library.
#include <signal.h>

namespace talvio {

// Installs the handler of the five fault signals (a handler already there, a sanitizer's, keeps
// its place), with an alternate stack for the calling thread, then lets the fault signals through:
// one held back across the exec is taken now. `environment` is the process's environment, from
// which the data folder and the restart are read.
void catch_faults_early(char** environment) noexcept;

// Holds the five fault signals back: a fault signal sent while the first stage becomes the program
// waits for the program's handler instead of ending it unreported.
void hold_fault_signals() noexcept;

// Passes a signal on to another process as it came, with its sender.
void forward_signal(int pid, int signal, const siginfo_t* info) noexcept;

// The first stage's side, once it has started the program: a fault signal another process sends
// to the first stage is passed on to the program, whose end it is.
void forward_sent_faults_to(int pid) noexcept;

// For the process that outlives the program (the first stage, the restart) when the program ended
// by `signal` where it could not report it: the crash message when `say`, and a short report with
// its log line in the data folder when `write_report`. A report the program began and a kill cut
// short (it lacks its closing line) is marked as cut where it stands.
void report_end_seen_from_outside(int signal, bool say, bool write_report) noexcept;

// Whether `action` is this handler's.
bool is_early_fault_handler(const struct sigaction& action) noexcept;

}  // namespace talvio
