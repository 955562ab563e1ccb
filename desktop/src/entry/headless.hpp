#pragma once
// headless: restarts the program inside a virtual X server (xvfb-run) when a run that needs a
// window has no display. The outside program is started from an argument vector, never a shell.
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "tal/process.hpp"

namespace talvio {

// The argument vector of the restart: "xvfb-run", "-a", "-s", "-screen 0 3840x2160x24 -nolisten tcp",
// the program path, then the arguments without "--headless".
std::vector<std::string> xvfb_command(const std::string& program_path, const std::vector<std::string>& args);

// The running executable from /proc/self/exe; none when the system cannot tell. There is no
// fallback to a name on the PATH, which could start another program of that name.
std::optional<std::string> own_executable_path();

// How long the program under xvfb-run has, after a stop signal, before the whole run is killed;
// and how long what is left of the run afterwards has to end by itself.
inline constexpr std::chrono::milliseconds stop_kill_after{2000};
inline constexpr std::chrono::milliseconds stop_sweep_after{500};

// The restart's handling of SIGTERM, SIGINT and SIGHUP: each is passed on to the run under xvfb-run,
// so that one signal to the program the user started ends the whole run. From construction the
// signals are held back; `start` starts the child in a process group of its own and lets them in;
// `wait` waits for the child, passing a signal on to the group (the virtual server excepted, which
// xvfb-run ends itself), kills the group when it does not end in time, and after a signal leaves
// nothing of the group behind. The destructor restores the signals' handling.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    tal::Result<tal::Process> start(const std::vector<std::string>& command);
    tal::Result<tal::ExitStatus> wait(tal::Process& child);

private:
    sigset_t m_old_mask{};
    struct sigaction m_old_actions[3] {};
    bool m_terminal_handed = false;
};

// None when DISPLAY or WAYLAND_DISPLAY is set (with any value): the window can open here. Otherwise
// runs the program again under xvfb-run and gives the status the process is to end with: the
// child's, 1 after the child was ended by a signal, or 2 with a message on standard error when
// xvfb-run or the program's own path cannot be found.
std::optional<int> rerun_under_xvfb(const std::vector<std::string>& args);

}  // namespace talvio
