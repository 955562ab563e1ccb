#include "base/renderer_threads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/folder_entries.hpp"

namespace talvio {

long software_renderer_threads(long processors, const char* asked) noexcept {
    // One a processor on more than one, none on one.
    unsigned threads = processors > 1 ? unsigned(processors) : 0;
    if (asked != nullptr) {
        // As the renderer's own option reader: strtol in base 0 (blanks, a sign, a 0x or 0 prefix,
        // text after the digits left), kept unless it read no digit, and stored in its unsigned
        // count, where -1 is the largest; then held to the most.
        char* end = nullptr;
        const long value = std::strtol(asked, &end, 0);
        if (end != asked) threads = static_cast<unsigned>(value);
    }
    return threads < unsigned(most_renderer_threads) ? long(threads) : most_renderer_threads;
}

long software_renderer_threads_running() noexcept {
    const int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0) return -1;
    long running = 0;
    auto count = [&](const char* tid) {
        if (tid[0] < '0' || tid[0] > '9') return true;
        char path[64];
        const size_t length = std::strlen(tid);
        if (length + sizeof "/comm" > sizeof path) return true;
        std::memcpy(path, tid, length);
        std::memcpy(path + length, "/comm", sizeof "/comm");
        const int fd = ::openat(tasks, path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return true;
        char name[32] = {};
        const ssize_t got = ::read(fd, name, sizeof name - 1);
        ::close(fd);
        constexpr char prefix[] = "llvmpipe-";
        if (got >= ssize_t(sizeof prefix - 1) && std::memcmp(name, prefix, sizeof prefix - 1) == 0) ++running;
        return true;
    };
    (void)for_each_entry(tasks, count);
    ::close(tasks);
    return running;
}

}  // namespace talvio
