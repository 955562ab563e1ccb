#pragma once
// x_server: the X server a window draws on, when it ends under the run. The X library's own answer
// to a lost connection is to print its message and exit the process from inside the window's
// thread, which leaves an unfinished video and can crash a process whose other threads still run;
// here the run ends as a stop ends it instead.

namespace talvio {

// Installs the X library's handler of a lost connection, when the library is there: the process
// ends with "the X server ended before the run did", status 1, the programs it started ended and
// no unfinished file left. Called before the window starts.
void catch_lost_x_server();

// Whether DISPLAY names an X server on this machine that no longer takes connections (a server on
// another host, or no DISPLAY, is never judged gone).
bool x_server_gone();

}  // namespace talvio
