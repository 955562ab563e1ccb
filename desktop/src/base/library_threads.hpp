#pragma once
// library_threads: a system library that cannot start a thread (or make the pipe its threads wake
// by) ends the process itself: GLib's thread start, which the figures' text layout uses, stops the
// program with a breakpoint trap when the system refuses the thread. That is a limit the run
// reached (base/shortage), not a defect: the run ends at once as a stop does, naming the limit,
// with status 1 and no crash report.
namespace talvio {

// From now on such a failure ends the run by the shortage's rule, before the library aborts. Other
// messages of the library keep their default handling.
void catch_library_thread_failures();

// The shortage cause (base/stop) a library's fatal message names: no_thread for "creating thread
// 'x': Error creating thread: Resource temporarily unavailable", no_descriptor for a wake-up pipe
// with no descriptor left; 0 for any other message, which stays the library's own (a defect).
int shortage_in_library_message(const char* message);

}  // namespace talvio
