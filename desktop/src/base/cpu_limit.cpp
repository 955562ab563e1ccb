#include "base/cpu_limit.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace talvio {

namespace {

std::atomic<void (*)() noexcept> ordered_end{nullptr};


extern "C" void on_cpu_limit(int signal) {
    if (void (*end)() noexcept = ordered_end.load()) end();
    struct rlimit none {
        0, 0
    };
    (void)::setrlimit(RLIMIT_CORE, &none);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    (void)::sigaction(signal, &action, nullptr);
    (void)::raise(signal);
}

}  // namespace

bool ended_by_cpu_limit(int signal, double own_seconds) noexcept {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_CPU, &limit) != 0) return false;
    if (signal == SIGXCPU) return limit.rlim_cur != RLIM_INFINITY;
    if (signal != SIGKILL || limit.rlim_max == RLIM_INFINITY) return false;
    if (own_seconds < 0) return limit.rlim_max <= 1;
    // The system kills at the hard limit's time; the times it counts are rounded to its ticks.
    return own_seconds + 0.05 >= double(limit.rlim_max);
}

bool reached_cpu_limit(double own_seconds) noexcept {
    struct rlimit limit {};
    if (own_seconds < 0 || ::getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    return own_seconds + 0.05 >= double(limit.rlim_cur);
}

namespace {

// The process's CPU time as the CPU time limit counts it: the sum of its threads' user and system
// time as the system samples them at each tick (the "prof" clock of the process), which a tick
// shared by many threads can put above the run time the system shows in /proc (there scaled down to
// it): the limit kills by the former. -1 when the system gives no such clock for it.
double limit_clock_seconds(int pid) noexcept {
    // The kernel's own encoding of a process's CPU clock: the pid's complement, shifted, with the
    // clock's kind (0: prof) in the low bits.
    const clockid_t prof = clockid_t((~unsigned(pid)) << 3);
    struct timespec t {};
    if (::clock_gettime(prof, &t) != 0) return -1;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

double own_cpu_seconds(int pid) noexcept {
    if (const double counted = limit_clock_seconds(pid); counted >= 0) return counted;
    char path[64];
    (void)::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[1024];
    ssize_t n = 0;
    while ((n = ::read(fd, text, sizeof text - 1)) < 0 && errno == EINTR) {
    }
    (void)::close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    // "pid (command) state ppid ...": the command may hold blanks and brackets, so the fields are
    // counted from its last bracket; utime and stime are the 14th and 15th, in clock ticks.
    const char* at = nullptr;
    for (const char* c = text; *c; ++c)
        if (*c == ')') at = c;
    if (at == nullptr) return -1;
    int field = 2;
    unsigned long long ticks[2] = {0, 0};
    for (const char* c = at + 1; *c; ++c) {
        if (*c == ' ') {
            ++field;
            continue;
        }
        if (field != 14 && field != 15) continue;
        if (*c < '0' || *c > '9') return -1;
        unsigned long long& value = ticks[field - 14];
        value = value * 10 + unsigned(*c - '0');
    }
    if (field < 15) return -1;
    const long per_second = ::sysconf(_SC_CLK_TCK);
    if (per_second <= 0) return -1;
    return double(ticks[0] + ticks[1]) / double(per_second);
}

void take_the_cpu_limit(void (*end_in_order)() noexcept) noexcept {
    ordered_end.store(end_in_order);
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_CPU, &limit) == 0 && limit.rlim_max != RLIM_INFINITY && limit.rlim_cur == limit.rlim_max &&
        limit.rlim_max >= 2) {
        limit.rlim_cur = limit.rlim_max - 1;
        (void)::setrlimit(RLIMIT_CPU, &limit);
    }
    struct sigaction action {};
    action.sa_handler = on_cpu_limit;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    (void)::sigaction(SIGXCPU, &action, nullptr);
}

}  // namespace talvio
