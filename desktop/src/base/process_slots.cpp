#include "base/process_slots.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/folder_entries.hpp"
#include "base/renderer_threads.hpp"

namespace talvio {

namespace {

// The number after `field` at a line's start in `text` ("\nThreads:\t12"), or -1.
long field_number(const char* text, const char* field) {
    const char* at = std::strstr(text, field);
    if (at == nullptr) return -1;
    at += std::strlen(field);
    while (*at == ' ' || *at == '\t') ++at;
    if (*at < '0' || *at > '9') return -1;
    return std::strtol(at, nullptr, 10);
}

// The tasks of the process `pid` (a name under /proc) when its real user is `uid`, else 0.
long tasks_of(int proc, const char* pid, long uid) {
    char path[64];
    const size_t length = std::strlen(pid);
    if (length + sizeof "/status" > sizeof path) return 0;
    std::memcpy(path, pid, length);
    std::memcpy(path + length, "/status", sizeof "/status");
    const int fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // The fields counted come in the first lines; a long name or group list stays within this.
    char status[4096];
    ssize_t got = 0;
    for (ssize_t n;
         got < ssize_t(sizeof status) - 1 && (n = ::read(fd, status + got, sizeof status - 1 - size_t(got))) > 0;)
        got += n;
    ::close(fd);
    if (got <= 0) return 0;
    status[got] = '\0';
    // The first of the four ids on the line is the real one, which the limit counts by.
    if (field_number(status, "\nUid:") != uid) return 0;
    const long threads = field_number(status, "\nThreads:");
    return threads > 0 ? threads : 1;
}

}  // namespace

ProcessSlots count_process_slots() noexcept {
    ProcessSlots slots;
    struct rlimit limit {};
    // The superuser is not held to the limit.
    if (::geteuid() == 0 || ::getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return slots;
    const long uid = long(::getuid());
    long taken = 0;
    auto count = [&](int proc, const char* pid) {
        taken += tasks_of(proc, pid, uid);
        return true;
    };
    if (!for_each_process(count)) return slots;
    slots.bound = true;
    slots.limit = limit.rlim_cur > rlim_t(1L << 40) ? (1L << 40) : long(limit.rlim_cur);
    slots.taken = taken;
    return slots;
}

bool process_limit_nearly_reached() noexcept {
    // The room a run's next programs take: xvfb-run's shell and helpers, a server and its threads.
    constexpr long room = 8;
    const ProcessSlots slots = count_process_slots();
    return slots.bound && slots.free() <= room;
}

long least_free_processes(long processors, const char* renderer_threads) noexcept {
    // The warm-up, and the job of a question or a page.
    constexpr long own = 3;
    return software_renderer_threads(processors, renderer_threads) + own;
}

}  // namespace talvio
