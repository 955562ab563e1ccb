#pragma once
// x_server: the X server a window draws on, when it ends under the run. The X library's own answer
// to a lost connection is to print its message and exit the process from inside the window's
// thread, which leaves an unfinished video and can crash a process whose other threads still run.
// Here the run ends as a stop ends it instead. A fault is a crash (base/fault): only the restart
// under a virtual display, which outlives the program, tells a fault as the server went from one.
#include <string>

namespace talvio {

// Notes whether the run's X server is there as the run starts (it answers on its local socket, or
// xvfb-run, which started this program once its server was ready, is the parent), and installs the
// X library's handler of a lost connection, when the library is there: the run ends as lost, "the X
// server ended before the run did", status 1, the programs it started ended and no unfinished file
// left. Called before the window starts.
void catch_lost_x_server();

// Whether a display named as DISPLAY names one (":3") is an X server on this machine that takes
// connections now. A server on another host, or no display, is never judged: false.
bool display_answers(const std::string& display);

// Whether the server that was there as the run started answers no more.
bool x_server_lost();

}  // namespace talvio
