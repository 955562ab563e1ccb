#include "base/fault.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "base/crash.hpp"
#include "base/end_at_once.hpp"
#include "base/log.hpp"
#include "base/renderer.hpp"
#include "base/run_folder.hpp"
#include "base/stop.hpp"
#include "base/stop_pipe.hpp"
#include "tal/process.hpp"

namespace talvio {

namespace {

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Text put together in fixed room: what does not fit is cut off.
class FixedText {
public:
    FixedText& operator<<(const char* text) {
        while (*text && m_size + 1 < sizeof m_text) m_text[m_size++] = *text++;
        m_text[m_size] = '\0';
        return *this;
    }
    FixedText& digits(int64_t value, int width) {
        char out[24];
        int n = 0;
        for (uint64_t v = value < 0 ? 0 : uint64_t(value); n < width || v > 0; v /= 10) out[n++] = char('0' + v % 10);
        while (n > 0 && m_size + 1 < sizeof m_text) m_text[m_size++] = out[--n];
        m_text[m_size] = '\0';
        return *this;
    }
    const char* c_str() const { return m_text; }
    size_t size() const { return m_size; }

private:
    char m_text[PATH_MAX + 256] = {};
    size_t m_size = 0;
};

// Prepared while the run goes on, read by the handler.
char report_folder[PATH_MAX] = {};
char report_first_line[512] = {};

const char* signal_text(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "a signal";
    }
}

void write_all(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= size_t(n);
    }
}

void write_text(int fd, const FixedText& text) { write_all(fd, text.c_str(), text.size()); }

// A new report file: crash-<14 digits>.log, or with "-2" ... "-9" when the name is taken; -1 for none.
int open_report(const UtcTime& t) {
    if (report_folder[0] == '\0') return -1;
    for (int attempt = 1; attempt < 10; ++attempt) {
        FixedText path;
        path << report_folder << "/crash-";
        path.digits(t.year, 4).digits(t.month, 2).digits(t.day, 2).digits(t.hour, 2).digits(t.minute, 2).digits(
            t.second, 2);
        if (attempt > 1) path << "-";
        if (attempt > 1) path.digits(attempt, 1);
        path << ".log";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void write_report(int signal) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const UtcTime t = utc_time_at(int64_t(now.tv_sec));
    const int fd = open_report(t);
    if (fd < 0) return;
    const std::optional<Renderer> renderer = current_renderer();
    char thread[17] = {};
    if (::syscall(SYS_gettid) == ::getpid()) std::strcpy(thread, "main");
    else if (::prctl(PR_GET_NAME, thread) != 0 || thread[0] == '\0') std::strcpy(thread, "unnamed");
    FixedText head;
    head << report_first_line << "\nrenderer: " << (renderer ? renderer_name(*renderer).data() : "none yet")
         << "\ntime: ";
    head.digits(t.year, 4) << "-";
    head.digits(t.month, 2) << "-";
    head.digits(t.day, 2) << " ";
    head.digits(t.hour, 2) << ":";
    head.digits(t.minute, 2) << ":";
    head.digits(t.second, 2) << " UTC\nkind: signal\nthread: " << thread << "\nmessage: " << signal_text(signal)
                             << "\nat: (unknown)\n\nbacktrace:\n";
    write_text(fd, head);
    void* frames[64];
    // Loaded at start (catch_faults), so that it neither loads nor allocates here.
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

extern "C" void on_fault(int signal) {
    // A program doing part of the run's work is told to stop, and ends in order by itself; any other
    // program the run started is ended now.
    if (const int child = stops_passed_to(); child >= 0) pass_stop_on(child, SIGTERM);
    else tal::kill_started_children_at_once();
    remove_kept_files_at_once();
    remove_run_folder_at_once();
    write_report(signal);
    if (ends_under_restart()) ::_exit(128 + signal);
    FixedText message;
    message << "the run crashed: the program was ended by " << signal_text(signal) << "\n";
    write_text(STDERR_FILENO, message);
    // The handler was reset as it was entered: the signal now ends the process as a crash.
    ::raise(signal);
    ::_exit(128 + signal);
}

// The main thread's alternate stack: static, so that it costs no allocation.
alignas(16) char main_fault_stack[256 * 1024];

void prepare_report() {
    std::string folder = data_folder_usable() ? data_folder().string() : std::string();
    if (folder.size() >= sizeof report_folder) folder.clear();
    std::memcpy(report_folder, folder.c_str(), folder.size() + 1);
    std::string first = crash_report_first_line();
    if (first.size() >= sizeof report_first_line) first.resize(sizeof report_first_line - 1);
    std::memcpy(report_first_line, first.c_str(), first.size() + 1);
}

}  // namespace

void catch_faults() {
    prepare_report();
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The first backtrace loads what it needs; later ones, in the handler, do not.
    void* frame[1];
    (void)::backtrace(frame, 1);
    stack_t stack{};
    stack.ss_sp = main_fault_stack;
    stack.ss_size = sizeof main_fault_stack;
    (void)::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = on_fault;
    // Stops wait until the process has ended; the fault signals themselves stay open for the raise.
    sigfillset(&action.sa_mask);
    for (int signal : fault_signals) sigdelset(&action.sa_mask, signal);
    // The handler runs once: a fault inside it, or the signal raised again, takes the default action.
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int signal : fault_signals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL)
            ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace talvio
