#pragma once
// cpu_limit: the CPU time limit (ulimit -t). A run that uses up its CPU time is no defect, and
// writes no crash report. The system sends SIGXCPU at the soft limit, which a driven run takes as
// a stop that ends it at once; SIGKILL at the hard limit, which the process that outlives the
// program (the first stage, the restart under a virtual display) tells from its use of CPU time
// and names. Nothing here locks or allocates, and it needs the C library alone: the first stage
// links it too.
#include <sys/resource.h>

namespace talvio {

// The line that says what ran out, ended by a line break.
inline constexpr const char* cpu_limit_message = "the run ran out of CPU time: raise the CPU time limit (ulimit -t)\n";

// The limit binds each process alone: what a program's encoder or server used never counts toward
// the program's own time. A program of the run that ended by `signal` was ended by the CPU time
// limit when it is SIGXCPU with a soft limit set, or SIGKILL once the program itself had used the
// hard limit's time (`own_seconds`, not counting its children). Any other SIGKILL (another
// process's, the system's when memory ran out) is no limit. `own_seconds` is negative when its use
// could not be read: only a hard limit of a second, which the system reaches with SIGKILL alone
// (the program takes a second below any larger one as its soft limit, and ends by SIGXCPU), is then
// taken as the limit.
bool ended_by_cpu_limit(int signal, double own_seconds) noexcept;

// Whether a process that used `own_seconds` of CPU time itself had reached the soft limit it shares
// with this one (the system then sends it SIGXCPU, which ffmpeg takes as a stop).
bool reached_cpu_limit(double own_seconds) noexcept;

// The CPU time the process `pid` has used itself, as the limit counts it (its threads' time sampled
// at each tick, which may run above what /proc shows when many threads share ticks), else from
// /proc; a process that has ended keeps it until it is reaped. -1 when it cannot be read.
double own_cpu_seconds(int pid) noexcept;

// The program's own side. SIGXCPU calls `end_in_order` (from the signal handler), which may end
// the process by a stop's rule; when it returns, the process ends by SIGXCPU without the core its
// default action would leave in the working folder. A soft limit as high as the hard one is
// lowered by a second, so that the run has that second to end before the hard limit kills it.
void take_the_cpu_limit(void (*end_in_order)() noexcept) noexcept;

}  // namespace talvio
