#include "base/early_fault.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "base/data_folder_rule.hpp"
#include "base/end_at_once.hpp"
#include "base/fault_report.hpp"
#include "base/identity.hpp"
#include "base/log.hpp"
#include "base/run_end.hpp"

namespace talvio {

namespace {

using fault_report::FixedText;


// Read from the environment as the handler is installed.
char data_folder_path[PATH_MAX] = {};
char fallback_path[PATH_MAX] = {};  // the temporary folder's talvio/
char first_line[128] = {};
bool under_restart = false;

alignas(16) char early_stack[64 * 1024];

const char* variable(char** environment, const char* name) {
    const size_t length = std::strlen(name);
    for (char** entry = environment; entry && *entry; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return *entry + length + 1;
    return nullptr;
}

// The data folder's rule (base/data_folder_rule), from the variables as they were at the start.
void read_environment(char** environment) {
    const char* tmp = variable(environment, "TMPDIR");
    if (!data_folder_rule::folder_for(variable(environment, "XDG_DATA_HOME"), variable(environment, "HOME"), tmp,
                                      data_folder_path, sizeof data_folder_path))
        data_folder_path[0] = '\0';
    if (!data_folder_rule::fallback_for(tmp, fallback_path, sizeof fallback_path)) fallback_path[0] = '\0';
    const char* note = variable(environment, "TALVIO_END_NOTE");
    under_restart = note && note[0] == '/';
    FixedText line;
    line << "TALVIO ";
    for (char c : program_version) {
        const char one[2] = {c, '\0'};
        line << one;
    }
    line << " (linux x86_64)";
    std::memcpy(first_line, line.c_str(), line.size() < sizeof first_line ? line.size() + 1 : sizeof first_line - 1);
}

// Whether the folder can take a report: usable (made when it is missing) and short enough for a
// report's name.
bool takes_reports(const char* folder) {
    return folder[0] != '\0' && std::strlen(folder) + data_folder_rule::report_name_room < PATH_MAX &&
           data_folder_rule::prepare(folder).problem == data_folder_rule::Problem::none;
}

// The program the first stage started: a fault signal another process sends to the first stage is
// that program's; 0 while there is none.
std::atomic<int> forward_to{0};

// How long the handler has for its message, log line and short report.
constexpr int64_t report_limit_ms = 3000;
// How long a message waits for room on standard error before it is dropped.
constexpr int64_t message_wait_ms = 1000;

// A report without a backtrace in `folder`, and its line in the log there; one the folder could not
// take whole (a full disk) is removed with its line. Whether it was kept.
bool write_short_report_in(const char* folder, int signal, const char* thread, const FixedText& place,
                           const char* backtrace, const UtcTime& t) {
    FixedText path;
    const int fd = fault_report::open_report(folder, t, path, note_report_begun);
    if (fd < 0) return false;
    FixedText log;
    log << folder << "/talvio.log";
    // The renderer the program's window had, when it had one: the program notes it in the ledger.
    char renderer[9] = {};
    noted_renderer(renderer);
    bool whole = fault_report::write_report_head(fd, first_line, renderer[0] ? renderer : "none yet", t, thread,
                                                 signal, place);
    fault_report::LogMark line;
    if (whole) {
        line = fault_report::write_log_line(log.c_str(), log_size_limit, t, signal, thread, place, path);
        note_report_written();
        whole = fault_report::write_all(fd, backtrace, std::strlen(backtrace)) &&
                fault_report::write_all(fd, fault_report::report_closing_line,
                                        sizeof fault_report::report_closing_line - 1);
    }
    whole = ::close(fd) == 0 && whole;
    if (!whole) {
        ::unlink(path.c_str());
        fault_report::take_back_log_line(log.c_str(), line);
    }
    return whole;
}

// Whether the log's last lines name the report: the line a kill may have cut off goes last.
bool log_names_report(const char* log_file, const char* report) {
    const int fd = ::open(log_file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char tail[8192];
    const off_t end = ::lseek(fd, 0, SEEK_END);
    const off_t from = end > off_t(sizeof tail - 1) ? end - off_t(sizeof tail - 1) : 0;
    size_t have = 0;
    if (end > 0 && ::lseek(fd, from, SEEK_SET) == from)
        for (ssize_t n; have < sizeof tail - 1 && (n = ::read(fd, tail + have, sizeof tail - 1 - have)) > 0;)
            have += size_t(n);
    (void)::close(fd);
    tail[have] = '\0';
    FixedText named;
    named << "; report " << report << "\n";
    return std::strstr(tail, named.c_str()) != nullptr;
}

// A report whose head a kill left whole stands as the run's one report; when the kill came before
// its line in the log, the line is written here, so that the log still names every report.
void log_report_that_stands(int signal, const FixedText& place) {
    FixedText report;
    report << report_begun_path();
    const char* slash = std::strrchr(report.c_str(), '/');
    if (slash == nullptr) return;
    FixedText log;
    char folder[PATH_MAX] = {};
    std::memcpy(folder, report.c_str(), std::min(size_t(slash - report.c_str()), sizeof folder - 1));
    log << folder << "/talvio.log";
    if (log_names_report(log.c_str(), report.c_str())) return;
    (void)fault_report::write_log_line(log.c_str(), log_size_limit, fault_report::now(), signal, "unknown", place,
                                       report);
}

// Whether `text` (`size` bytes) ends with the line `line`.
bool ends_with_line(const char* text, size_t size, const char* line) {
    const size_t length = std::strlen(line);
    return size >= length && std::memcmp(text + size - length, line, length) == 0;
}

// A report that a kill cut short where it stood (no closing line) says so in a last line of its
// own: every report left is whole, or marked as cut. One marked before is left as it is.
void mark_report_if_cut(const char* report) {
    if (report == nullptr || report[0] == '\0') return;
    const int saved_errno = errno;
    const int fd = ::open(report, O_RDWR | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        errno = saved_errno;
        return;
    }
    struct stat st {};
    char tail[256];
    ssize_t have = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size > 0) {
        const off_t from = st.st_size > off_t(sizeof tail) ? st.st_size - off_t(sizeof tail) : 0;
        have = ::pread(fd, tail, sizeof tail, from);
    }
    if (have > 0 && !ends_with_line(tail, size_t(have), fault_report::report_closing_line) &&
        !ends_with_line(tail, size_t(have), fault_report::report_cut_line)) {
        // The line the kill cut off is ended first, so that the mark stands on a line of its own.
        if (tail[have - 1] != '\n') (void)fault_report::write_all(fd, "\n", 1);
        (void)fault_report::write_all(fd, fault_report::report_cut_line, sizeof fault_report::report_cut_line - 1);
    }
    (void)::close(fd);
    errno = saved_errno;
}

// The report in the data folder, else in the temporary folder's talvio/.
void write_short_report(int signal, const char* thread, const FixedText& place, const char* backtrace) {
    const UtcTime t = fault_report::now();
    if (takes_reports(data_folder_path) && write_short_report_in(data_folder_path, signal, thread, place, backtrace, t))
        return;
    if (takes_reports(fallback_path) && write_short_report_in(fallback_path, signal, thread, place, backtrace, t))
        return;
    forget_report_written();
}

extern "C" void on_early_fault(int signal, siginfo_t* info, void* context) {
    const int child = forward_to.load();
    if (child > 0 && info && info->si_code <= 0 && info->si_pid != ::getpid()) {
        forward_signal(child, signal, info);
        return;
    }
    // First of all for a fault of this process's own: see base/fault.
    note_fault_first(signal);
    note_fault_arriving();
    if (!claim_end(EndCause::fault)) {
        // A fault inside this handler ends the process at once; any other waits for the first end.
        if (end_is_carried_out_here()) fault_report::end_by_signal(signal, under_restart);
        if (end_cause() != EndCause::fault) forget_fault_noted();
        wait_for_the_end();
    }
    fault_report::end_if_not_done_within(signal, under_restart, report_limit_ms);
    FixedText place;
    fault_report::describe_place(place, signal, info, context);
    char thread[17] = {};
    fault_report::thread_name(thread);
    // The message first when standard error takes it now; else after the report, within a bound.
    // It counts as said only once written, so that when it never is, the first stage says it.
    const bool said = !under_restart && say_crash_message(signal, 0);
    write_short_report(signal, thread, place, "(none: the fault came while the program was starting)\n");
    if (!under_restart && !said) (void)say_crash_message(signal, message_wait_ms);
    fault_report::end_by_signal(signal, under_restart);
}

}  // namespace

void forward_signal(int pid, int signal, const siginfo_t* info) noexcept {
    // Passed on as it came, with its sender: the kernel takes a sender's own notice from a process
    // only when it says it was queued.
    siginfo_t passed = *info;
    if (passed.si_code >= 0 || passed.si_code == SI_TKILL) passed.si_code = SI_QUEUE;
    if (::syscall(SYS_rt_sigqueueinfo, pid, signal, &passed) != 0) (void)::kill(pid, signal);
}

void forward_sent_faults_to(int pid) noexcept { forward_to.store(pid); }

void report_end_seen_from_outside(int signal, bool say, bool write_report) noexcept {
    // A file-size limit is no defect: its message says so, and no report is written.
    // One report per run: the program's own, cut short by a kill once its head was written, is
    // that report; one cut short before gives way to this one.
    // A report the program wrote and noted, which the kill then cut short in its backtrace, stays
    // the run's report, marked as cut.
    if (!write_report || signal == SIGXFSZ) mark_report_if_cut(report_left_by_an_ended_process());
    if (write_report && signal != SIGXFSZ) {
        FixedText place;
        place << "(unknown)";
        if (report_begun_stands()) {
            log_report_that_stands(signal, place);
            mark_report_if_cut(report_begun_path());
        } else {
            write_short_report(signal, "unknown", place,
                               "(none: the program ended where it could not report itself; the process that "
                               "started it wrote this report)\n");
        }
    }
    if (say) (void)fault_report::write_crash_message(signal, message_wait_ms);
}

void catch_faults_early(char** environment) noexcept {
    read_environment(environment);
    stack_t stack{};
    stack.ss_sp = early_stack;
    stack.ss_size = sizeof early_stack;
    (void)::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = on_early_fault;
    // Stops wait until the process has ended; the fault signals stay open, so that a second one
    // reaches the handler, which tells it from the first.
    sigfillset(&action.sa_mask);
    for (int signal : fault_signals) sigdelset(&action.sa_mask, signal);
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (int signal : fault_signals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL)
            ::sigaction(signal, &action, nullptr);
    }
    sigset_t faults;
    sigemptyset(&faults);
    for (int signal : fault_signals) sigaddset(&faults, signal);
    (void)::sigprocmask(SIG_UNBLOCK, &faults, nullptr);
}

void hold_fault_signals() noexcept {
    sigset_t faults;
    sigemptyset(&faults);
    for (int signal : fault_signals) sigaddset(&faults, signal);
    (void)::sigprocmask(SIG_BLOCK, &faults, nullptr);
}

bool is_early_fault_handler(const struct sigaction& action) noexcept {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == on_early_fault;
}

}  // namespace talvio
