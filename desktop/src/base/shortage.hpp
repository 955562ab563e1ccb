#pragma once
// shortage: a thread, a process or a descriptor the run could not get. Such a run cannot go on as
// asked, and ends at once as a stop does (base/stop), with a message that says what ran out and
// which limit to raise. The messages are fixed texts, chosen by the process's own limits, so that
// an end from a signal handler says them too.
#include <optional>
#include <string>
#include <string_view>

namespace talvio {

enum class Shortage {
    thread,       // a thread could not start (the process limit, or the room for its stack)
    process,      // a program could not start (the process limit, or memory)
    descriptors,  // no file descriptor was left
};

// The line that says what ran out, ended by a line break: "the run could not start a thread: raise
// the process limit (ulimit -u)", naming the limits that are set on this process. Safe in a signal
// handler (it reads the limits and returns a fixed text).
const char* shortage_message(Shortage shortage) noexcept;

// What ran out, read from the message of a program or thread that could not start ("cannot start
// ffmpeg: Resource temporarily unavailable"): the system's words for a full process table or
// memory, or for no descriptor left; none for any other reason (a program that is not there).
std::optional<Shortage> shortage_in(std::string_view start_error);

// Whether the process limit (ulimit -u) is all but used up by this user's processes and threads:
// a program of the run that failed or ended at its start (xvfb-run that "cannot fork", an X server
// that could not start its threads) then failed for want of a process, whatever else it says. Never
// for the superuser, whom the limit does not bind. Reads /proc: not for a signal handler.
bool process_limit_nearly_reached();

// The smallest limits a run works within: below them it cannot open its window, start its threads
// (each computing thread keeps a stack of 64 MiB, and a run with figures and a recording reserves
// some 1.4 GiB in all) or hand its programs their pipes.
inline constexpr long least_descriptors = 64;
// Processes and threads of the user, counted by the process limit: the GL driver and the encoder
// start a few threads per processor, and a run under xvfb-run several programs.
inline constexpr long least_processes = 64;
inline constexpr long least_memory_mib = 2048;

// Whether the process's own limits leave a run the room it needs: none when they do, else the line
// that says which limit is too low, and to what to raise it. Checked before a run makes anything.
std::optional<std::string> limits_too_low_for_a_run();

}  // namespace talvio
