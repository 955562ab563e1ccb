#pragma once
// shortage: a thread, a process or a descriptor the run could not get. Such a run cannot go on as
// asked, and ends at once as a stop does (base/stop), with a message that says what ran out and
// which limit to raise. The messages are fixed texts, chosen by the process's own limits, so that
// an end from a signal handler says them too.
#include <optional>
#include <string>
#include <string_view>

#include "base/process_slots.hpp"

namespace talvio {

enum class Shortage {
    thread,       // a thread could not start (the process limit, or the room for its stack)
    process,      // a program could not start (the process limit, or memory)
    descriptors,  // no file descriptor was left
    cpu_time,     // the CPU time limit (ulimit -t) was reached
};

// The line that says what ran out, ended by a line break: "the run could not start a thread: raise
// the process limit (ulimit -u)", naming the limits that are set on this process. Safe in a signal
// handler (it reads the limits and returns a fixed text).
const char* shortage_message(Shortage shortage) noexcept;

// What ran out, by the system's error number of a program or thread that could not start: a full
// process table or memory (EAGAIN, ENOMEM), or no descriptor left (EMFILE, ENFILE); none for any
// other reason (a program that is not there).
std::optional<Shortage> shortage_of_error(int code) noexcept;

// The same read from the message of one that could not start ("cannot start ffmpeg: Resource
// temporarily unavailable"), where only the system's words are left: a library's own message.
std::optional<Shortage> shortage_in(std::string_view start_error);

// Whether the user's processes leave fewer of the process limit free than a run starts before it
// can answer anything (base/process_slots): the run then ends at its start with that line, status 1,
// where it would otherwise hang in the renderer or end at a random place.
bool too_few_processes_free();
// The same on numbers: `free` as the run counts it at its start (its first stage and the program
// among the tasks taken), LP_NUM_THREADS `renderer_threads` (nullptr: unset).
bool too_few_processes_free(long free, long processors, const char* renderer_threads) noexcept;

// Whether the software renderer (`renderer_name`, GL_RENDERER) started fewer threads than it asked
// for while the user's processes all but fill the process limit: it would wait for ever on one.
bool software_renderer_short_of_threads(const char* renderer_name);

// The smallest limits a run works within: below them it cannot open its window, start its threads
// or programs, or hand its programs their pipes.
inline constexpr long least_descriptors = 64;
// Processes and threads of the user, counted by the process limit: the GL driver and the encoder
// start a few threads per processor, and a run under xvfb-run several programs.
inline constexpr long least_processes = 64;

// The memory each process of a run may take, for the address space (ulimit -v) and the data
// segment (ulimit -d) alike: every program the run starts gets the same limits, and the largest
// is the video encoder, which starts threads by the processors it may use, each with its frames.
// Measured with a recording of the window and an enlarged figure: the program reserves about
// 1 GiB of address space, the encoder 593 MiB on one processor and about 70 MiB more for each
// further one (1,577 MiB on fifteen). The floor is some 25% above the larger of the two.
long least_memory_mib(long processors);
// The processors this process may run on, as the encoder counts them.
long usable_processors();

// Whether the process's own limits leave a run the room it needs: none when they do, else the line
// that says which limit is too low, and to what to raise it. Checked before a run makes anything.
std::optional<std::string> limits_too_low_for_a_run();

}  // namespace talvio
