#include "base/fault.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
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

// How long the programs told to stop have to end in order before they are ended by force: as long
// as the restart gives them after a stop.
constexpr std::chrono::milliseconds children_end_limit{10000};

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
    // "0x" and the value's hexadecimal digits, lower case, without leading zeros.
    FixedText& hex(uint64_t value) {
        char out[16];
        int n = 0;
        do {
            out[n++] = "0123456789abcdef"[value % 16];
            value /= 16;
        } while (value > 0);
        *this << "0x";
        while (n > 0 && m_size + 1 < sizeof m_text) m_text[m_size++] = out[--n];
        m_text[m_size] = '\0';
        return *this;
    }
    // "YYYY-MM-DD hh:mm:ss UTC", as the log's time text.
    FixedText& time(const UtcTime& t) {
        digits(t.year, 4) << "-";
        digits(t.month, 2) << "-";
        digits(t.day, 2) << " ";
        digits(t.hour, 2) << ":";
        digits(t.minute, 2) << ":";
        return digits(t.second, 2) << " UTC";
    }
    const char* c_str() const { return m_text; }
    size_t size() const { return m_size; }

private:
    char m_text[PATH_MAX + 512] = {};
    size_t m_size = 0;
};

// Set as the handler begins: from then on the handler alone ends the process.
std::atomic<bool> fault_underway{false};

// Prepared while the run goes on, read by the handler.
char report_folder[PATH_MAX] = {};
char report_first_line[512] = {};
char log_file[PATH_MAX] = {};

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
// `path` is the file's name when one was opened.
int open_report(const UtcTime& t, FixedText& path) {
    if (report_folder[0] == '\0') return -1;
    for (int attempt = 1; attempt < 10; ++attempt) {
        path = FixedText();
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

// Where the fault came, as far as a handler knows it: addresses, never a source place. The
// instruction the thread was at (for a fault of its own, the one that failed) and the memory address
// a SIGSEGV or SIGBUS failed on; for a signal a process sent (another one with kill, or this one, as
// abort does), who sent it, since the fault address then means nothing.
void describe_place(FixedText& place, int signal, const siginfo_t* info, const void* context) {
    uint64_t instruction = 0;
#if defined(__x86_64__)
    if (context) instruction = uint64_t(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context) instruction = uint64_t(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#endif
    const bool sent = info && info->si_code <= 0;
    // The kernel's own faults (a general protection fault) give no address.
    const bool memory = info && !sent && info->si_code != SI_KERNEL && (signal == SIGSEGV || signal == SIGBUS);
    if (instruction == 0 && !sent && !memory) {
        place << "(unknown)";
        return;
    }
    const char* separator = "";
    if (instruction != 0) {
        place << "instruction ";
        place.hex(instruction);
        separator = ", ";
    }
    if (sent) {
        place << separator << "signal sent by ";
        if (info->si_pid == ::getpid()) {
            place << "this process";
        } else {
            place << "process ";
            place.digits(info->si_pid, 1);
        }
    } else if (memory) {
        place << separator << "memory address ";
        place.hex(uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)));
    }
}

void thread_name(char (&thread)[17]) {
    if (::syscall(SYS_gettid) == ::getpid()) std::strcpy(thread, "main");
    else if (::prctl(PR_GET_NAME, thread) != 0 || thread[0] == '\0') std::strcpy(thread, "unnamed");
}

// The report's line in talvio.log, as the log writes its lines: the time text, a blank, the text,
// in one write; a log grown past its limit is begun anew, and a link, or a file with another name
// elsewhere, is never written through. The text follows the line of a defect's report, with
// "signal" for "panic" and the place the report gives.
void write_log_line(const UtcTime& t, int signal, const char* thread, const FixedText& place, const FixedText& report) {
    if (log_file[0] == '\0') return;
    struct stat st {};
    if (::lstat(log_file, &st) == 0 && S_ISREG(st.st_mode) && uintmax_t(st.st_size) > log_size_limit)
        (void)::unlink(log_file);
    const int fd = ::open(log_file, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0600);
    if (fd < 0) return;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        FixedText line;
        line.time(t) << " signal in thread " << thread << ": " << signal_text(signal) << " (" << place.c_str()
                     << "); report " << report.c_str() << "\n";
        write_text(fd, line);
    }
    ::close(fd);
}

// The report, and when it was written, its line in the log.
void write_report(int signal, const char* thread, const FixedText& place) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const UtcTime t = utc_time_at(int64_t(now.tv_sec));
    FixedText path;
    const int fd = open_report(t, path);
    if (fd < 0) return;
    const std::optional<Renderer> renderer = current_renderer();
    FixedText head;
    head << report_first_line << "\nrenderer: " << (renderer ? renderer_name(*renderer).data() : "none yet")
         << "\ntime: ";
    head.time(t) << "\nkind: signal\nthread: " << thread << "\nmessage: " << signal_text(signal) << "\nat: "
                 << place.c_str() << "\n\nbacktrace:\n";
    write_text(fd, head);
    void* frames[64];
    // Loaded at start (catch_faults), so that it neither loads nor allocates here.
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
    write_log_line(t, signal, thread, place, path);
}

extern "C" void on_fault(int signal, siginfo_t* info, void* context) {
    fault_underway.store(true);
    // Read first, while the thread's state is as the fault left it.
    FixedText place;
    describe_place(place, signal, info, context);
    char thread[17] = {};
    thread_name(thread);
    // A program doing part of the run's work is told to stop, and ends in order by itself; any other
    // program the run started is ended now. The run's folders go only after the programs using them
    // (xvfb-run keeps its own folder inside the run's, and removes it as it ends): they are given
    // time to end first, and ended when they take too long.
    if (const int child = stops_passed_to(); child >= 0) {
        pass_stop_on(child, SIGTERM);
        if (!tal::started_children_end_at_once(children_end_limit)) tal::kill_started_children_at_once();
    } else {
        tal::kill_started_children_at_once();
    }
    remove_kept_files_at_once();
    remove_run_folder_at_once();
    write_report(signal, thread, place);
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
    std::string log = folder.empty() ? std::string() : folder + "/talvio.log";
    if (log.size() >= sizeof log_file) log.clear();
    std::memcpy(log_file, log.c_str(), log.size() + 1);
    std::string first = crash_report_first_line();
    if (first.size() >= sizeof report_first_line) first.resize(sizeof report_first_line - 1);
    std::memcpy(report_first_line, first.c_str(), first.size() + 1);
}

}  // namespace

void wait_for_fault_end() {
    if (!fault_underway.load()) return;
    for (;;) ::pause();
}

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
    action.sa_sigaction = on_fault;
    // Stops wait until the process has ended; the fault signals themselves stay open for the raise.
    sigfillset(&action.sa_mask);
    for (int signal : fault_signals) sigdelset(&action.sa_mask, signal);
    // The handler runs once: a fault inside it, or the signal raised again, takes the default action.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int signal : fault_signals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL)
            ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace talvio
