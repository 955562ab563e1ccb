#pragma once
// end_at_once: what a process ending from a signal handler (a fault) still removes. Nothing here
// locks or allocates: the paths are copied into fixed room while the run goes on, and the removal
// reads folders with the system's own calls into a buffer on the stack.
#include <cstddef>
#include <cstdint>

namespace talvio {

// Keeps a path (an unfinished file) for removal at once; the slot it took, or -1 when the table is
// full or the path too long (the orderly removals still run).
int keep_for_removal(const char* path);
// The same for an empty folder of the run's own (a pipe's folder): removed at once after the files,
// and only when nothing is in it then.
int keep_folder_for_removal(const char* path);
// The file or folder is finished, or removed by the run itself: no longer removed at once. Once the
// run is ending (hold_kept_files), nothing is forgotten any more.
void forget_for_removal(int slot);
// The run is ending by a stop or a fault: from now on every path kept stays kept, so that the end
// removes what the run was making even while the run's own code, cut short, gives it up (a pass of
// ffmpeg ended under it fails, and its caller lets go of the files it was making). A path kept
// after it was finished names nothing by then, or the finished file of a run that is stopped.
void hold_kept_files() noexcept;
bool kept_files_held() noexcept;
// The same for a folder of the run's own that goes with all in it (the run's temporary folder),
// which only remove_what_ended_processes_kept removes (the process itself removes it by
// base/run_folder).
int keep_tree_for_removal(const char* path);
// A process group this process started (the session of xvfb-run, with its X server and the program
// under it), ended by the process that outlives this one should this one end first: before the run's
// folders go, since those programs keep their own folders in them. -1 when the table is full.
int keep_group_for_ending(int group);
// Removes every file this process kept for removal, the numbered files it kept below, and then the
// empty folders it kept. Safe in a signal handler.
void remove_kept_files_at_once();
// For the process that outlives a program it started: removes all that processes which have ended
// (and were reaped) kept, their folders kept whole too. What a process still running keeps stays.
void remove_what_ended_processes_kept();
// For the same process, before that removal: waits until every group kept by a process that has
// ended has no member left, up to `limit_ms` for each; then asks what is left to end (SIGTERM) and
// at last kills it. Not for a signal handler (it reads /proc).
void end_groups_of_ended_processes(int64_t limit_ms);

// The ledger: what is kept above, and who said a crash's message and wrote its report. The first
// stage outlives the program it starts and shares the ledger with it (and the program with the
// run it restarts under xvfb-run), so that an end the program cannot report itself (SIGKILL, a
// fault in a thread that holds the fault signals back, a handler out of time) is reported, and
// what the run was making removed, by the process that sees it.
inline constexpr const char* ledger_variable = "TALVIO_LEDGER";
// The first stage's side: a new, empty ledger in memory, which this process uses from now on, and
// the environment entry ("TALVIO_LEDGER=/proc/<pid>/fd/<n>") that hands it to the program it
// starts, written into `entry`. False when it cannot be made (the program keeps its own), with errno
// saying why (EFBIG: the file size limit is below the ledger's size).
bool make_shared_ledger(char* entry, size_t room) noexcept;
// For the process that outlives a program it started (the first stage, a course), once that program
// has ended by a signal: every process still left that carries the ledger's entry in its
// environment (what the program started: a lesson, an encoder, xvfb-run and its server), but this
// process and those above it, is given `patience_ms` to end by itself (a lesson sees its course
// gone and stops in order), then asked to end (SIGTERM: a virtual server removes its lock), and
// what still does not end is killed. Returns once none is left, or after a last bound. Not for a
// signal handler.
void end_processes_sharing_the_ledger(int64_t patience_ms) noexcept;
// The ledger's size in bytes.
size_t ledger_size() noexcept;
// The program's side: uses the ledger at `path` (the variable's value) in place of its own, before
// anything is kept. False when there is none to use.
bool share_ledger(const char* path) noexcept;
// Whether the ledger this one shares was made by its parent when it was shared (the first stage): that
// process outlives this one and says the crash message when this one has not.
bool ledger_made_by_parent() noexcept;
// Notes that this process says the crash message: true when none was said before.
bool note_crash_message_said() noexcept;
// Says the crash message (fault_report::write_crash_message, within about `wait_ms`) unless it was
// said, and counts it as said only once it is written whole, so that a message standard error did
// not take is said by the process that outlives this one. Whether this call said it.
bool say_crash_message(int signal, int64_t wait_ms) noexcept;
// The process that said it, or 0. One killed as it wrote it counts as having said it when standard
// error is a file that grew since; on anything else, only once its write had returned.
int crash_message_said_by() noexcept;
// For tests: `hook` is called right before each write of the crash message, after its note (a kill
// that lands there). nullptr: none.
void call_before_crash_message_write(void (*hook)()) noexcept;
// A process that has ended is no longer the one that said the message or wrote the report: the next
// run that shares the ledger (a course's next lesson) says and writes its own.
void forget_end_reported_by(int pid) noexcept;
// Notes the crash report this process is about to make (nullptr: none was made after all), so that
// one a kill cuts short is seen by the process that outlives this one (report_begun_stands).
// For fault_report::open_report.
void note_report_begun(const char* path) noexcept;
// For the process that outlives a program, before it writes the short report: whether the report a
// process that has ended began, and never noted as written, stands (its head is whole: it is the
// run's one report). One a kill cut short before that (empty, or half its head) is removed.
bool report_begun_stands() noexcept;
// The path of the report a process began, as noted (empty when none was).
const char* report_begun_path() noexcept;
// The path of the report a process began that has ended since (never this one's), as noted;
// nullptr when there is none. Whether it is whole its closing line tells.
const char* report_left_by_an_ended_process() noexcept;
// Notes that this process has written a crash report (its head and log line at least).
void note_report_written() noexcept;
// Takes that note back: the report this process began could not be kept.
void forget_report_written() noexcept;
// The process that wrote one, or 0.
int report_written_by() noexcept;

// The renderer the program's window is drawn with ("glow"; at most 8 letters kept), for the report
// the process that outlives the program writes; and that name, empty when none was noted.
void note_renderer(const char* name) noexcept;
void noted_renderer(char (&name)[9]) noexcept;

// Under the restart, xvfb-run's shell is the program's parent and may reap it before the restart
// reads what the program used: the first stage, started there to hold the program as its child,
// notes the signal that ended it (0: none; its handler's status 128 + the signal counts as that
// signal), its exit status (negative: it did not exit) and its CPU time (seconds, not counting its
// children; negative: unknown) as it ends, before reaping it. xvfb-run's own status may hide the
// program's (its cleanup failed). The signal, the exit status and the time noted for `pid`, or 0,
// -1 and -1 when none was; the exit status of the run's one program, whatever its pid, for `pid` 0
// (one that ended before its pid was seen).
void note_program_end(int pid, int signal, int exit_status, double seconds) noexcept;
int program_end_signal_noted(int pid) noexcept;
int program_exit_status_noted(int pid) noexcept;
double program_cpu_time_noted(int pid) noexcept;

// The first fault owns the end, however soon something else kills the program after it (an outside
// SIGKILL while the handler is still saying the message): a fault handler's very first act notes its
// signal here, so that the process that outlives the program names the end by the fault. Only the
// first note counts. Safe in a signal handler.
void note_fault_first(int signal) noexcept;
// Takes this process's note back: the fault came where another end owned the run (a stop), and
// changes nothing of it.
void forget_fault_noted() noexcept;
// For the process that outlives a program of the run, which ended by `signal`: the signal that names
// that end. A fault signal is the program's own end, as its handler gave it; any other (SIGKILL, a
// file-size limit) is the fault noted first, when a process of the run noted one; else `signal`.
int signal_naming_the_end(int signal) noexcept;

// Files numbered from 1 in one folder, written one after another (a recording's frames: "f", six
// digits at least, ".png"), kept for removal at once while they are unfinished: every file begun so
// far goes, and the folder too when the run made it and nothing else is in it. A folder that was
// there before keeps everything but the files numbered here. Without a free slot, or with a path too
// long, nothing is kept (the orderly removal still runs).
class NumberedFilesKept {
public:
    NumberedFilesKept() = default;
    NumberedFilesKept(const char* folder, const char* prefix, int digits, const char* suffix, bool folder_made);
    NumberedFilesKept(NumberedFilesKept&& other) noexcept;
    NumberedFilesKept& operator=(NumberedFilesKept&& other) noexcept;
    NumberedFilesKept(const NumberedFilesKept&) = delete;
    NumberedFilesKept& operator=(const NumberedFilesKept&) = delete;
    ~NumberedFilesKept();

    // Files 1 to `begun` have been begun: counted before each file is opened.
    void count(uint64_t begun);
    // The files are finished, or removed by the run itself: no longer removed at once.
    void forget();

private:
    int m_slot = -1;
};

// Removes a folder and everything in it, never following a link (a link is removed itself). Safe in
// a signal handler; a folder nested deeper than 16 levels is left as it is.
void remove_tree_at_once(const char* path);

}  // namespace talvio
