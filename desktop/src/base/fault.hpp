#pragma once
// fault: SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT end the run as a crash, whatever sent them (a
// defect, or another program with kill): the run never goes on after one. The handler runs on an
// alternate stack, so that a stack that overflowed still ends in order; it neither locks nor
// allocates. It ends the programs the run started (or passes a stop on to the program that does
// part of the run's work, and waits a bounded time for it to end in order), removes the unfinished
// files and the run's temporary folder, writes a crash report into the data folder (its place the
// addresses the handler knows: no source place is known there) and its line in the log, and one
// message, then ends the process with the signal's default action. Under the restart the program
// says nothing and ends with the shell's status for the signal (128 + its number): the restart,
// which sees whether the X server was still there, gives the one message.
namespace talvio {

// The handlers of the five fault signals, for the whole process, and an alternate stack for the
// calling thread. A handler already installed (a sanitizer's) keeps its place. Called again later
// (once the report's title is known), it only prepares the report again.
void catch_faults();

// For a thread about to end the process in its own way (a stop's or a lost server's end at once, the
// end of main): while a fault's handler runs on another thread, it waits for that handler to end
// the process, so that the report, its log line and the removals are never cut short.
void wait_for_fault_end();

}  // namespace talvio
