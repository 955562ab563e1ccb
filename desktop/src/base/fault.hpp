#pragma once
// fault: SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT end the run as a crash, whatever sent them (a
// defect, or another program with kill): the run never goes on after one. The handler runs on an
// alternate stack (every thread the program starts has one, tal::Thread), so that a stack that
// overflowed still ends in order. It never unwinds and never waits on anything another thread
// holds: it takes no lock, allocates nothing, calls no unwinder and names nothing (an unwinder takes
// its own lock and may allocate; naming a frame takes the loader's lock). Its only waits are bounded
// ones for the programs the run started, and the whole handler runs under a time bound: past it,
// the process ends by the signal without the rest of its report.
//
// The first fault owns the run's end (base/run_end): a second fault signal, on another thread,
// waits for it; a fault that comes while a stop ends the run waits for that end, and the process
// ends by the stop's rule. The owner first says the one message and writes the report's line in the
// log, then the crash report in the data folder: its place the addresses the handler knows, its
// backtrace raw addresses (the instruction, then the words on the thread's stack that point into
// code, each with the loaded object it lies in and its offset there) and the loaded objects' bases,
// which addr2line turns into names. Then it ends the programs the run started (or passes a stop on
// to the program that does part of the run's work, and waits a bounded time for it to end in
// order), removes the unfinished files and the run's temporary folder, and ends the process by the
// signal's default action. Under the restart the program says nothing and ends with the shell's
// status for the signal (128 + its number): the restart, which sees whether the X server was still
// there, gives the one message. An end the handler cannot see (SIGKILL, a fault in a thread that
// holds the fault signals back) or cannot finish is reported by the process that outlives the
// program: the first stage (start/start.cpp), or the restart. The handler's very first act notes
// its signal in the ledger it shares with that process (base/end_at_once), so that a kill that
// comes while it is at work is reported as the fault's crash, never as the kill.
namespace talvio {

// The handlers of the five fault signals, for the whole process (in place of the early handler,
// base/early_fault), and an alternate stack for the calling thread. A handler of another kind
// already installed (a sanitizer's) keeps its place. Called again later (once the report's title
// is known), it only prepares the report's texts again, into a copy the handler does not read.
// Reads the loaded objects, as note_loaded_objects.
void catch_faults();

// Reads the objects loaded now (the program and its libraries, with where each lies) for the
// reports of later faults. Called at start and again once libraries were loaded on demand (the
// renderer's driver); an object loaded since is reported by its frames' addresses alone. Into the
// table the handler does not read; nothing once a fault's end has begun.
void note_loaded_objects();

}  // namespace talvio
