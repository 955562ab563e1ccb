#pragma once
// program_start: starting a program of the run (ffmpeg and its passes, the speech program, a
// lesson's run) and telling why one could not start, by the system's error number, one way for
// all. A program that is not there, or may not be run, is missing: only then may a caller fall
// back on something else (a recording on frames when ffmpeg is not installed). No room for a
// process (the user's processes hold the process limit, or memory ran out) is a shortage: the run
// cannot go on as asked, its message is the line that names the limit, and a driven run or a course
// ends at once by it, as a stop does. Any other reason is the caller's message with the system's
// words.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/process.hpp"

namespace talvio {

enum class NotStarted {
    missing,   // not on the PATH, not a program, not ours to run
    shortage,  // no room for a process: the process limit, or memory
    other,     // any other reason (no descriptor left among them)
};

// The reason by the system's error number of the failed start.
NotStarted not_started_by(int code) noexcept;

struct ProgramStart {
    std::optional<tal::Process> process;
    // When there is no process: why, and the system's words for it.
    NotStarted why = NotStarted::other;
    std::string reason;

    // The message of a start that failed: the shortage's line (without its line break), else the
    // caller's own (`otherwise`, which names the program and quotes `reason`).
    std::string message(std::string otherwise) const;
};

// Starts `argv`. A shortage is logged and, in a driven run or a course, stops the run.
ProgramStart start_program(const std::vector<std::string>& argv, const tal::ProcessOptions& options);

}  // namespace talvio
