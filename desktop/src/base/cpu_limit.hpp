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

// Whether a program of the run that ended by `signal`, having used the CPU time in `usage` (its
// own and that of the programs it waited for), was ended by the CPU time limit: SIGXCPU with a soft
// limit set, or SIGKILL once the hard limit's time was used.
bool ended_by_cpu_limit(int signal, const struct rusage& usage) noexcept;

// The program's own side. SIGXCPU calls `end_in_order` (from the signal handler), which may end
// the process by a stop's rule; when it returns, the process ends by SIGXCPU without the core its
// default action would leave in the working folder. A soft limit as high as the hard one is
// lowered by a second, so that the run has that second to end before the hard limit kills it.
void take_the_cpu_limit(void (*end_in_order)() noexcept) noexcept;

}  // namespace talvio
