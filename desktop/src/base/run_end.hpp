#pragma once
// run_end: one end per run. The first fault, stop or orderly exit to arrive owns the process's end,
// and the process ends by that one's rule alone: one message, at most one report. A later fault
// waits for the owner to end the process; a later stop changes nothing. Every call here is safe
// in a signal handler (atomics only), and the program's first stage links it too.
#include <signal.h>

namespace talvio {

// The signals that end the run as a crash, whatever sent them.
inline constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

enum class EndCause : int {
    none = 0,
    stop = 1,   // a stop signal, a closed output, the end of the X server, a stop passed on
    fault = 2,  // a fault signal
    exit = 3,   // the program's own end, with its status
};

// Claims the end for `cause` on the calling thread; true when this call took it, false when it
// was taken before (by this cause or another).
bool claim_end(EndCause cause) noexcept;

// The run's own end is taken now, before the last files it was asked for are kept (a finished
// video): true when it was, and a stop that comes later changes nothing, so the run ends as
// finished; false when a stop or fault took the end first, and the files go with it. A fault already
// on its way is let in first.
bool claim_finished_end() noexcept;

// The cause that owns the end; none while the run goes on.
EndCause end_cause() noexcept;

// Whether the calling thread carries out the end: it claimed it, or took it over
// (carry_out_end_here).
bool end_is_carried_out_here() noexcept;
// The calling thread now carries out the end that was claimed (a stop is noted by whichever thread
// takes its signal and ended by the stop's own thread).
void carry_out_end_here() noexcept;

// A stop or exit about to claim the end lets a fault that came first take it: one still pending on
// the process (a process held while its X server ended, then sent a fault, resumes with both), or
// one whose handler another thread has just entered (note_fault_arriving). Returns at once when
// there is none, or after `grace_ms` for an end seen only once the process ran again (a lost X
// server: the fault taken by another thread as they both resumed may not have reached its handler
// yet); waits at most a second for one that never claims.
void let_a_pending_fault_claim_first(int grace_ms = 0) noexcept;
// The first thing a fault handler does, before it claims the end.
void note_fault_arriving() noexcept;

// Waits, for ever, for the end's owner to end the process: for a thread that must not go on.
[[noreturn]] void wait_for_the_end() noexcept;

}  // namespace talvio
