#pragma once
// fault: SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT end the run as a crash, whatever sent them (a
// defect, or another program with kill): the run never goes on after one. The handler runs on an
// alternate stack (every thread the program starts has one, tal::Thread), so that a stack that
// overflowed still ends in order. It never waits on anything another thread holds: it takes no
// lock, allocates nothing, and names nothing (naming a frame takes the loader's lock); its only
// waits are bounded ones for the programs the run started.
//
// The first fault owns the run's end (base/run_end): a second fault signal, on another thread,
// waits for it; a fault that comes while a stop ends the run waits for that end, and the process
// ends by the stop's rule. The owner ends the programs the run started (or passes a stop on to the
// program that does part of the run's work, and waits a bounded time for it to end in order),
// removes the unfinished files and the run's temporary folder, writes a crash report into the data
// folder (its place the addresses the handler knows; its backtrace the frames' raw addresses, each
// with the loaded object it lies in and its offset there, and the loaded objects' bases, which
// addr2line turns into names) and its line in the log, and one message, then ends the process by
// the signal's default action. Under the restart the program says nothing and ends with the
// shell's status for the signal (128 + its number): the restart, which sees whether the X server
// was still there, gives the one message.
namespace talvio {

// The handlers of the five fault signals, for the whole process (in place of the early handler,
// base/early_fault), and an alternate stack for the calling thread. A handler of another kind
// already installed (a sanitizer's) keeps its place. Called again later (once the report's title
// is known), it only prepares the report again. Reads the loaded objects, as note_loaded_objects.
void catch_faults();

// Reads the objects loaded now (the program and its libraries, with where each lies) for the
// reports of later faults. Called at start and again once libraries were loaded on demand (the
// renderer's driver); an object loaded since is reported by its frames' addresses alone.
void note_loaded_objects();

}  // namespace talvio
