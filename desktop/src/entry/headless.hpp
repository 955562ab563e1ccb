#pragma once
// headless: restarts the program inside a virtual X server (xvfb-run) when a run that needs a
// window has no display. The outside program is started from an argument vector, never a shell.
#include <optional>
#include <string>
#include <vector>

namespace talvio {

// The argument vector of the restart: "xvfb-run", "-a", "-s", "-screen 0 3840x2160x24 -nolisten tcp",
// the program path, then the arguments without "--headless".
std::vector<std::string> xvfb_command(const std::string& program_path, const std::vector<std::string>& args);

// The running executable from /proc/self/exe; none when the system cannot tell. There is no
// fallback to a name on the PATH, which could start another program of that name.
std::optional<std::string> own_executable_path();

// None when DISPLAY or WAYLAND_DISPLAY is set (with any value): the window can open here. Otherwise
// runs the program again under xvfb-run and gives the status the process is to end with: the
// child's, 1 after a signal, or 2 with a message on standard error when xvfb-run or the program's
// own path cannot be found.
std::optional<int> rerun_under_xvfb(const std::vector<std::string>& args);

}  // namespace talvio
