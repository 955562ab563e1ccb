#include "base/cpu_limit.hpp"

#include <signal.h>

#include <atomic>

namespace talvio {

namespace {

std::atomic<void (*)() noexcept> ordered_end{nullptr};

double seconds_of(const struct timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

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

bool ended_by_cpu_limit(int signal, const struct rusage& usage) noexcept {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_CPU, &limit) != 0) return false;
    if (signal == SIGXCPU) return limit.rlim_cur != RLIM_INFINITY;
    if (signal != SIGKILL || limit.rlim_max == RLIM_INFINITY) return false;
    // The system kills at the hard limit's time; the times it counts are rounded to its ticks.
    const double used = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    return used + 0.05 >= double(limit.rlim_max);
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
