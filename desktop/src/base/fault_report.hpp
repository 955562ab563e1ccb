#pragma once
// fault_report: the parts of a fault's report that a signal handler can put together: text in fixed
// room, where the fault came (as addresses), the report file and its line in the log. Nothing here
// locks, allocates or loads anything, and it needs the C library alone: the program's first stage,
// which links nothing else of the program, writes its reports with it too.
#include <signal.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "base/utc_time.hpp"

namespace talvio::fault_report {

// Text put together in fixed room: what does not fit is cut off.
class FixedText {
public:
    FixedText& operator<<(const char* text);
    // The value in decimal digits, at least `width` of them.
    FixedText& digits(int64_t value, int width);
    // "0x" and the value's hexadecimal digits, lower case, without leading zeros.
    FixedText& hex(uint64_t value);
    // "YYYY-MM-DD hh:mm:ss UTC", as the log's time text.
    FixedText& time(const UtcTime& t);
    const char* c_str() const { return m_text; }
    size_t size() const { return m_size; }

private:
    char m_text[PATH_MAX + 512] = {};
    size_t m_size = 0;
};

// Writes all of it, or as much as the descriptor takes: whether all of it went.
bool write_all(int fd, const char* text, size_t size);
// Writes all of it within about `wait_ms` (0: only what the descriptor takes at once), never blocking
// on a full pipe or terminal; false when not all of it was written (the reader gone, or still full).
// `before_write`, when given, is called right before each write.
bool write_within(int fd, const char* text, size_t size, int64_t wait_ms, void (*before_write)() = nullptr);
bool write_text(int fd, const FixedText& text);

// "SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE", "SIGABRT", "SIGKILL", the stop signals' and a few other
// signals' names; "a signal" else.
const char* signal_text(int signal);
// The same, or "signal <number>" for a signal without a name here.
void put_signal(FixedText& text, int signal);

// The current time, from the system clock.
UtcTime now();

// Where the fault came, as far as a handler knows it: the instruction the thread was at and, for a
// fault of its own, the memory address it failed on; for a signal a process sent, who sent it.
void describe_place(FixedText& place, int signal, const siginfo_t* info, const void* context);

// "main" on the process's first thread, else the name the system keeps for the thread, or "unnamed".
void thread_name(char (&thread)[17]);

// A new report file in `folder`: crash-<14 digits>.log, with "-2" ... "-9" when the name is taken,
// never through a link; its descriptor, or -1. `path` is the file's name when one was opened.
// `before_open`, when given, is told each name before the file is made, and nullptr when none was.
int open_report(const char* folder, const UtcTime& t, FixedText& path, void (*before_open)(const char*) = nullptr);

// The last line of every report a fault's handler, or the process that outlives the program, writes
// whole: a report without it was cut short.
inline constexpr const char report_closing_line[] = "end of report\n";
// The line the process that outlives the program adds to a report that a kill (or the handler's
// time bound) cut short, so that every report left says whether it is whole.
inline constexpr const char report_cut_line[] =
    "(cut short here: the program was ended before this report was written whole)\n";

// The report's lines up to and with "backtrace:", as a defect's report gives them, with "signal"
// for "panic" and the place as addresses; whether they were written whole.
bool write_report_head(int fd, const char* first_line, const char* renderer, const UtcTime& t, const char* thread,
                       int signal, const FixedText& place);

// Where a report's log line went in its log: the log's size before and after it; both 0 when it
// was not written whole.
struct LogMark {
    uint64_t before = 0;
    uint64_t after = 0;
};

// The report's line in the log file, as the log writes its lines: the time text, a blank, the text,
// in one write; a log grown past its limit is begun anew, and a link, or a file with another name
// elsewhere, is never written through.
LogMark write_log_line(const char* log_file, uintmax_t size_limit, const UtcTime& t, int signal, const char* thread,
                       const FixedText& place, const FixedText& report);
// Takes the line back out of the log (for a report that was removed after it), when it is still
// the log's last: the log never names a report that is not there.
void take_back_log_line(const char* log_file, const LogMark& mark);

// "the run crashed: the program was ended by SIGSEGV" and a line break, on standard error, within
// about `wait_ms` (see write_within); false when it could not all be written. For SIGXFSZ, the end a
// file-size limit gives, the message says so instead.
// `before_write` as for write_within.
bool write_crash_message(int signal, int64_t wait_ms, void (*before_write)() = nullptr);

// Ends the process by the signal's default action (a crash), or, under the restart, which reports
// the crash itself, with the shell's status for it (128 + its number) and nothing said.
[[noreturn]] void end_by_signal(int signal, bool under_restart);

// Sleeps for about `milliseconds` (a signal handler's bounded wait).
void pause_for(int64_t milliseconds);

// The bound of a fault's handler: unless the calling thread has ended the process within
// `milliseconds`, a timer of its own ends it by `signal` (as end_by_signal does), whatever the
// handler was doing then; what the report lacks, the process that outlives this one completes.
// Called again, it sets a new bound from now.
void end_if_not_done_within(int signal, bool under_restart, int64_t milliseconds);

}  // namespace talvio::fault_report
