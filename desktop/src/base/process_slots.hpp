#pragma once
// process_slots: how much of the process limit (ulimit -u) the user's processes and threads leave.
// The limit counts every task of the user's real id, on the whole machine: a run whose user's other
// programs hold nearly all of it cannot start its threads, whatever its own limits say. Counted
// from /proc with the system's own calls into buffers on the stack, so that the first stage, which
// needs the C library alone, and a process that is ending count it too.
namespace talvio {

// What a count found: whether the limit binds this process at all (it is set, and the process is
// not the superuser's), and then how many of its tasks are not taken; none when /proc cannot be
// read.
struct ProcessSlots {
    bool bound = false;
    long limit = 0;  // the soft limit
    long taken = 0;  // tasks of this process's real user, on the whole machine
    long free() const { return limit - taken; }
};
ProcessSlots count_process_slots() noexcept;

// The tasks a process's `status` file, open at `fd`, gives it when its real user is `uid` (its
// "Threads:", at least one), else 0: the file is read to its end, however long its group list.
long tasks_in_status(int fd, long uid) noexcept;

// Whether the process limit is all but used up by this user's processes and threads: a program of
// the run that failed, ended at its start or hung (xvfb-run that "cannot fork", an X server that
// could not start its threads, a program stuck in the renderer after a stop) then failed for want
// of a process, whatever else it says. Never for the superuser, whom the limit does not bind.
bool process_limit_nearly_reached() noexcept;

// The line that says so, ended by a line break.
inline constexpr const char* process_limit_message =
    "the run could not start a thread: raise the process limit (ulimit -u)\n";

// The tasks a window starts beyond the first stage and the program itself before it can answer
// anything: the software renderer's, one per processor up to its most (it waits for ever on one it
// could not start), or as many as LP_NUM_THREADS asks it for, read as the renderer reads it
// (base/renderer_threads), and the twelve of the program's own that a run holds at most at once (the
// control input's reader, the stop's watch, the warm-up, the jobs of a question and a page, the
// figures' rasters and text layout).
// A run that finds fewer free at its start ends at once, naming the process limit, where it would
// otherwise hang or end at a random place.
long least_free_processes(long processors, const char* renderer_threads) noexcept;

}  // namespace talvio
