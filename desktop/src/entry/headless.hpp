#pragma once
// headless: restarts the program inside a virtual X server (xvfb-run) when a run that needs a
// window has no display. The outside program is started from an argument vector, never a shell.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tal/process.hpp"

namespace talvio {

// The argument vector of the restart: "xvfb-run", "-a", "-s", "-screen 0 3840x2160x24 -nolisten tcp -noreset",
// the program path, then the arguments without "--headless".
std::vector<std::string> xvfb_command(const std::string& program_path, const std::vector<std::string>& args);

// The first stage beside libexec/ that starts the program at `program_path` (its folder's parent,
// under the same name), when it is there; else `program_path` itself.
std::string first_stage_of(const std::string& program_path);

// The running executable from /proc/self/exe; none when the system cannot tell. There is no
// fallback to a name on the PATH, which could start another program of that name.
std::optional<std::string> own_executable_path();

// The line that says the temporary folder (TMPDIR, or /tmp) takes no folder or file for xvfb-run
// (read-only, or full), naming it; none when it does. Said before xvfb-run starts, by a run and by a
// course alike.
std::optional<std::string> temporary_folder_unusable();
// Whether these arguments restart the program under xvfb-run: a driven run with "--headless" and
// neither DISPLAY nor WAYLAND_DISPLAY set.
bool restarts_under_xvfb(const std::vector<std::string>& args);

// Holds the stop signals (and the end of children) back, to be taken by the restart without being
// lost: called first thing in a run that restarts, before anything else starts.
void hold_stop_signals();

// After a stop, how long the run under xvfb-run has to end before it is ended by force; after
// xvfb-run has ended, how long what is left of the run (the virtual server shutting down) has to
// end by itself.
inline constexpr std::chrono::milliseconds stop_kill_after{10000};
inline constexpr std::chrono::milliseconds stop_sweep_after{5000};

// How a run under xvfb-run ended, as the restart judges it.
enum class RunEnd {
    Ended,       // the program's own status is passed on
    Stopped,     // a stop signal, reported as a stop
    ServerLost,  // "the X server ended before the run did"
    Crashed,     // a signal ended the program while its server still answered: a crash, reported as one
};

struct RunEndFacts {
    int stop = 0;                  // the first stop signal this process took; 0 for none
    tal::ExitStatus xvfb_run;      // how xvfb-run ended
    bool xvfb_run_killed = false;  // a signal ended xvfb-run itself: the run has lost its server
    // The program's end came when its server no longer answered (or had ended first).
    bool server_gone_when_program_ended = false;
    // The program ran and ended without the note of an orderly end: a signal ended it.
    bool program_ended_unannounced = false;
};

// The signal that ended the command of a shell script, from the script's status (128 + N).
std::optional<int> signal_of_shell_status(const tal::ExitStatus& status);

// Only a program ended by a signal while its server was gone has lost its server; every other death
// by a signal is a crash.
RunEnd judge_run_end(const RunEndFacts& facts);

// None when DISPLAY or WAYLAND_DISPLAY is set (with any value): the window can open here. Otherwise
// runs the program again under xvfb-run and gives the status the process is to end with: the
// child's, 1 after the child was ended by a signal, or 2 with a message on standard error when
// xvfb-run or the program's own path cannot be found.
//
// xvfb-run runs in a session of its own, so that a terminal's Ctrl-C or Ctrl-\ reaches this process
// alone: the virtual server must outlive the program drawing on it. A stop signal (TERM, INT, HUP,
// QUIT) is passed on to the program through a pipe, which it reads as soon as it runs; the whole
// run then ends in order (the program, then xvfb-run, which removes its folder and ends the
// server), and this process says so and ends with status 1 once nothing of the run is left. It
// waits on signals and children's ends, never by polling; only its turn to pick a display (while
// another run's server starts) is tried again every few milliseconds, as a lock on a file gives no
// descriptor to wait on.
std::optional<int> rerun_under_xvfb(const std::vector<std::string>& args);

}  // namespace talvio
