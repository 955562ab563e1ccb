#include "base/process_slots.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/folder_entries.hpp"
#include "base/renderer_threads.hpp"

namespace talvio {

namespace {

// The number after `field` at the start of `line` ("Threads:\t12"), or -1.
long field_number(const char* line, size_t length, const char* field) {
    const size_t field_length = std::strlen(field);
    if (length < field_length || std::memcmp(line, field, field_length) != 0) return -1;
    // The fields read are short: a copy ended by a zero for strtol.
    char copy[64];
    const size_t kept = length < sizeof copy - 1 ? length : sizeof copy - 1;
    std::memcpy(copy, line, kept);
    copy[kept] = '\0';
    const char* at = copy + field_length;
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
    const long tasks = tasks_in_status(fd, uid);
    ::close(fd);
    return tasks;
}

}  // namespace

long tasks_in_status(int fd, long uid) noexcept {
    // Read to its end a line at a time: the group list before "Threads:" has no bound (a user of a
    // directory service may be in thousands of groups), so a line longer than the buffer is passed
    // over whole; the two lines counted are short.
    char buffer[4096];
    size_t held = 0;
    bool passing_over = false;
    long real_uid = -1, threads = -1;
    auto take_line = [&](const char* line, size_t line_length) {
        // The first of the four ids on the line is the real one, which the limit counts by.
        if (const long id = field_number(line, line_length, "Uid:"); id >= 0) real_uid = id;
        if (const long count = field_number(line, line_length, "Threads:"); count >= 0) threads = count;
    };
    bool read_any = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer + held, sizeof buffer - held);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        read_any = true;
        held += size_t(n);
        size_t start = 0;
        while (const void* found = std::memchr(buffer + start, '\n', held - start)) {
            const size_t end = size_t(static_cast<const char*>(found) - buffer);
            if (!passing_over) take_line(buffer + start, end - start);
            passing_over = false;
            start = end + 1;
        }
        std::memmove(buffer, buffer + start, held - start);
        held -= start;
        if (held == sizeof buffer) {
            passing_over = true;
            held = 0;
        }
    }
    if (!read_any) return 0;
    if (held > 0 && !passing_over) take_line(buffer, held);
    if (real_uid != uid) return 0;
    return threads > 0 ? threads : 1;
}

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
    // What the program starts of its own beside the renderer's, counted, not estimated: a control
    // run that opens pages, computes, shows figures and reads a question, on one processor and on
    // fifteen, held at most twelve more threads than its own first one and the renderer's at once
    // (the control input's reader, the stop's watch, the renderer's disk cache, the warm-up, the jobs
    // of a question and a page, the figures' rasters and the text layout's).
    constexpr long own = 12;
    return software_renderer_threads(processors, renderer_threads) + own;
}

}  // namespace talvio
