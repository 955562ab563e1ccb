/*
 * Builds a crash report in fixed buffers on the stack, writes it with plain system calls and then
 * ends the process. describe_place and thread_name supply the facts, open_report makes the file
 * and write_report_head fills its top; write_log_line returns the mark that take_back_log_line
 * later needs to remove the same line. end_by_signal is the common way out, reached directly or
 * through the timer that end_if_not_done_within arms. What lasts between calls is the state of
 * that timer, held in three atomics because a signal handler reads two of them.
 */
#include "base/fault_report.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace talvio::fault_report {

// One byte of the room is kept for the closing zero, so m_size stays below sizeof m_text and
// c_str() is a valid string after each append, cut or not. A null `text` is not caught here.
FixedText& FixedText::operator<<(const char* text) {
    while (*text && m_size + 1 < sizeof m_text) m_text[m_size++] = *text++;
    m_text[m_size] = '\0';
    return *this;
}

FixedText& FixedText::digits(int64_t value, int width) {
    char out[24];
    int n = 0;
    // Digits come out lowest first and are copied backwards below. The loop goes on until the
    // width is met and no digit is left: 7 with width 2 gives "07", 2025 with width 2 keeps all
    // four digits. A negative value is written as 0. An int64_t has at most 19 digits, so `width`
    // alone could overrun the array: it must stay at 24 or less.
    for (uint64_t v = value < 0 ? 0 : uint64_t(value); n < width || v > 0; v /= 10) out[n++] = char('0' + v % 10);
    while (n > 0 && m_size + 1 < sizeof m_text) m_text[m_size++] = out[--n];
    m_text[m_size] = '\0';
    return *this;
}

FixedText& FixedText::hex(uint64_t value) {
    char out[16];
    int n = 0;
    // The body runs at least once, so that 0 gives "0x0"; a full 64-bit value gives 16 digits,
    // which fills `out` exactly.
    do {
        out[n++] = "0123456789abcdef"[value % 16];
        value /= 16;
    } while (value > 0);
    *this << "0x";
    while (n > 0 && m_size + 1 < sizeof m_text) m_text[m_size++] = out[--n];
    m_text[m_size] = '\0';
    return *this;
}

FixedText& FixedText::time(const UtcTime& t) {
    digits(t.year, 4) << "-";
    digits(t.month, 2) << "-";
    digits(t.day, 2) << " ";
    digits(t.hour, 2) << ":";
    digits(t.minute, 2) << ":";
    return digits(t.second, 2) << " UTC";
}

bool write_all(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as a failure too, else the loop could spin without
        // end.
        if (n <= 0) return false;
        text += n;
        size -= size_t(n);
    }
    return true;
}

bool write_text(int fd, const FixedText& text) { return write_all(fd, text.c_str(), text.size()); }

namespace {

// Counted on the monotonic clock, so that setting the system's time neither shortens nor stretches
// a wait.
int64_t monotonic_ms() {
    struct timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

}  // namespace

bool write_within(int fd, const char* text, size_t size, int64_t wait_ms, void (*before_write)()) {
    const int64_t until = monotonic_ms() + wait_ms;
    while (size > 0) {
        // The deadline is fixed once and the rest computed anew each round, so interruptions and
        // partial writes do not add to the wait.
        const int64_t left = until - monotonic_ms();
        struct pollfd ready {
            fd, POLLOUT, 0
        };
        // Never a negative timeout, which would make poll wait without end. With 0, poll still
        // tells whether there is room now, so a ready descriptor is written to even when the time
        // is up.
        const int got = ::poll(&ready, 1, left > 0 ? int(left) : 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
        // A pipe with room takes a piece this small whole, without blocking.
        if (before_write) before_write();
        // 1100 bytes go out as 512, 512 and 76 when each piece is taken whole. An EAGAIN goes back
        // to the poll above, where the deadline still holds.
        const ssize_t n = ::write(fd, text, size < 512 ? size : 512);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        text += n;
        size -= size_t(n);
    }
    return true;
}

const char* signal_text(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGKILL: return "SIGKILL";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    case SIGXFSZ: return "SIGXFSZ";
    case SIGPIPE: return "SIGPIPE";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    case SIGXCPU: return "SIGXCPU";
    case SIGALRM: return "SIGALRM";
    case SIGUSR1: return "SIGUSR1";
    case SIGUSR2: return "SIGUSR2";
    default: return "a signal";
    }
}

void put_signal(FixedText& text, int signal) {
    const char* name = signal_text(signal);
    // Compares with the text signal_text gives by default: the two must stay the same, or a signal
    // without a name would lose its number.
    if (std::strcmp(name, "a signal") != 0) {
        text << name;
        return;
    }
    text << "signal ";
    text.digits(signal, 1);
}

UtcTime now() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return utc_time_at(int64_t(t.tv_sec));
}

void describe_place(FixedText& place, int signal, const siginfo_t* info, const void* context) {
    uint64_t instruction = 0;
#if defined(__x86_64__)
    if (context) instruction = uint64_t(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context) instruction = uint64_t(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#endif
    // Codes of 0 and below mark a signal that a process sent (kill gives 0, tgkill a negative
    // code); the kernel's own faults have positive ones. An abort() therefore reads "signal sent
    // by this process".
    const bool sent = info && info->si_code <= 0;
    // The kernel's own faults (a general protection fault) give no address.
    const bool memory = info && !sent && info->si_code != SI_KERNEL && (signal == SIGSEGV || signal == SIGBUS);
    if (instruction == 0 && !sent && !memory) {
        place << "(unknown)";
        return;
    }
    // Empty until an instruction was written, so a lone second part gets no comma in front:
    // "instruction 0x4011a0, memory address 0x10", or just "memory address 0x10".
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
    // On the first thread the thread's id equals the process's. PR_GET_NAME writes at most 16
    // bytes, its closing zero included, so the array has room.
    if (::syscall(SYS_gettid) == ::getpid()) std::strcpy(thread, "main");
    else if (::prctl(PR_GET_NAME, thread) != 0 || thread[0] == '\0') std::strcpy(thread, "unnamed");
}

int open_report(const char* folder, const UtcTime& t, FixedText& path, void (*before_open)(const char*)) {
    if (folder == nullptr || folder[0] == '\0') return -1;
    for (int attempt = 1; attempt < 10; ++attempt) {
        // Begun anew for each attempt, since FixedText can only append.
        path = FixedText();
        path << folder << "/crash-";
        path.digits(t.year, 4).digits(t.month, 2).digits(t.day, 2).digits(t.hour, 2).digits(t.minute, 2).digits(
            t.second, 2);
        if (attempt > 1) path << "-";
        if (attempt > 1) path.digits(attempt, 1);
        path << ".log";
        if (before_open) before_open(path.c_str());
        // O_EXCL makes a taken name fail with EEXIST, a dangling link included, so an earlier
        // report is never overwritten.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        // Another number helps against a taken name alone; a missing folder or a full disk would
        // fail the same way each time.
        if (errno != EEXIST) break;
    }
    // Kept across the callback, whose own calls may change errno, so that the caller sees why the
    // open failed.
    const int error = errno;
    if (before_open) before_open(nullptr);
    errno = error;
    return -1;
}

bool write_report_head(int fd, const char* first_line, const char* renderer, const UtcTime& t, const char* thread,
                       int signal, const FixedText& place) {
    FixedText head;
    head << first_line << "\nrenderer: " << renderer << "\ntime: ";
    head.time(t) << "\nkind: signal\nthread: " << thread << "\nmessage: " << signal_text(signal) << "\nat: "
                 << place.c_str() << "\n\nbacktrace:\n";
    return write_text(fd, head);
}

LogMark write_log_line(const char* log_file, uintmax_t size_limit, const UtcTime& t, int signal, const char* thread,
                       const FixedText& place, const FixedText& report) {
    LogMark mark;
    if (log_file == nullptr || log_file[0] == '\0') return mark;
    struct stat st {};
    // lstat looks at the name itself, so a link is not unlinked for the size of its target. A log
    // of exactly the limit is kept.
    if (::lstat(log_file, &st) == 0 && S_ISREG(st.st_mode) && uintmax_t(st.st_size) > size_limit)
        (void)::unlink(log_file);
    // O_NONBLOCK keeps the open from hanging on a FIFO without a reader: it fails instead.
    const int fd = ::open(log_file, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0600);
    if (fd < 0) return mark;
    // Checked on the open descriptor, not the name, so that what was checked is what gets written.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        FixedText line;
        line.time(t) << " signal in thread " << thread << ": " << signal_text(signal) << " (" << place.c_str()
                     << "); report " << report.c_str() << "\n";
        const uint64_t before = uint64_t(st.st_size);
        // With 1000 bytes before and a line of 120, the log must now hold at least 1120 for the
        // mark to be set. Else the mark stays 0 and 0, which take_back_log_line takes for nothing
        // to undo.
        if (write_text(fd, line) && ::fstat(fd, &st) == 0 && uint64_t(st.st_size) >= before + line.size())
            mark = LogMark{before, uint64_t(st.st_size)};
        else if (::fstat(fd, &st) == 0 && uint64_t(st.st_size) > before)
            (void)::ftruncate(fd, off_t(before));  // a line cut short says nothing true
    }
    ::close(fd);
    return mark;
}

void take_back_log_line(const char* log_file, const LogMark& mark) {
    if (log_file == nullptr || log_file[0] == '\0' || mark.after <= mark.before) return;
    // Without O_CREAT: a log that is gone is not made again just to be shortened.
    const int fd = ::open(log_file, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // Only the line as it was written: a log begun anew or written since is left as it is.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && uint64_t(st.st_size) == mark.after)
        (void)::ftruncate(fd, off_t(mark.before));
    ::close(fd);
}

bool write_crash_message(int signal, int64_t wait_ms, void (*before_write)()) {
    FixedText message;
    if (signal == SIGXFSZ) {
        message << "the file size limit (ulimit -f) is too small: the program was ended by SIGXFSZ as a file it "
                   "wrote reached the limit\n";
    } else {
        message << "the run crashed: the program was ended by ";
        put_signal(message, signal);
        message << "\n";
    }
    return write_within(STDERR_FILENO, message.c_str(), message.size(), wait_ms, before_write);
}

void end_by_signal(int signal, bool under_restart) {
    // _exit rather than exit: no exit handlers or destructors run in a process whose state may be
    // broken. SIGSEGV, 11, gives 139.
    if (under_restart) ::_exit(128 + signal);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    (void)::sigaction(signal, &action, nullptr);
    // A signal is normally held back while its own handler runs; left so, the one sent below would
    // stay pending and the process would end with a plain status. The default action is set first,
    // since a pending signal arrives as soon as it is let through.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    (void)::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // Sent to this thread alone, so that it is this thread's end that the signal takes.
    (void)::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), signal);
    ::_exit(128 + signal);
}

void pause_for(int64_t milliseconds) {
    // 1500 gives 1 s and 500,000,000 ns. An interrupted nanosleep leaves the remaining time in
    // `left`, so the next round sleeps just the rest.
    struct timespec left {milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

namespace {

// The signal and the status the timer ends the process with; read by its handler.
std::atomic<int> late_signal{0};
std::atomic<bool> late_under_restart{false};
// The kernel's timer for the bound, made once by the thread that carries out the end; -1 before.
std::atomic<int> bound_timer{-1};

extern "C" void on_late(int) { end_by_signal(late_signal.load(), late_under_restart.load()); }

// The kernel's own layout of a timer's notice (the C library's names its thread field differently
// from version to version): the value, the signal, how it is given, and the thread it goes to.
struct KernelSigevent {
    sigval value;
    int signal;
    int notify;
    int thread;
    // Fills the struct up to 64 bytes: with an 8-byte sigval and three 4-byte ints, 44 bytes
    // remain, which is 11 ints.
    int padding[(64 - sizeof(sigval) - 3 * sizeof(int)) / sizeof(int)];
};

}  // namespace

void end_if_not_done_within(int signal, bool under_restart, int64_t milliseconds) {
    // Stored before the timer is set, so that on_late finds this call's values however soon it
    // runs.
    late_signal.store(signal);
    late_under_restart.store(under_restart);
    // The timer and its handler are made on the first call; later ones move the deadline. They
    // belong on the same thread, since the notice keeps going to the thread that made the timer.
    if (bound_timer.load() < 0) {
        struct sigaction action {};
        action.sa_handler = on_late;
        // Holds back the other signals while on_late runs, so that no other handler cuts into the
        // end.
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        (void)::sigaction(SIGALRM, &action, nullptr);
        // Given to this thread alone, which lets it through: every other thread may hold it back.
        KernelSigevent notice{};
        notice.signal = SIGALRM;
        notice.notify = SIGEV_THREAD_ID;
        notice.thread = int(::syscall(SYS_gettid));
        int timer = -1;
        // When the timer cannot be made, the caller goes on without a bound.
        if (::syscall(SYS_timer_create, CLOCK_MONOTONIC, &notice, &timer) != 0) return;
        bound_timer.store(timer);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        (void)::sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
    }
    struct itimerspec when {};
    // The interval stays zero, so the timer fires once: 2500 gives 2 s and 500,000,000 ns. A bound
    // of 0 would disarm it instead of ending the process at once.
    when.it_value.tv_sec = milliseconds / 1000;
    when.it_value.tv_nsec = (milliseconds % 1000) * 1'000'000;
    (void)::syscall(SYS_timer_settime, bound_timer.load(), 0, &when, nullptr);
}

}  // namespace talvio::fault_report
