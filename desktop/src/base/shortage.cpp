/*
 * Names the limit to raise when a thread, process or descriptor could not be had, and judges
 * beforehand whether the limits leave room for a run. An errno value, or an error text ending in
 * the system's words for one, becomes a Shortage, and shortage_message words it by the limits in
 * force when it is called. The checks on processes, renderer threads and memory scale with the
 * processor count instead.
 */
#include "base/shortage.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>

#include "base/cpu_limit.hpp"
#include "base/renderer_threads.hpp"

namespace talvio {

namespace {

namespace msg {
// By the memory limits that are set: the address space (ulimit -v), the data segment (ulimit -d),
// or both.
constexpr const char* thread_memory[] = {
    "the run could not start a thread: raise the memory limit (ulimit -v)\n",
    "the run could not start a thread: raise the data segment limit (ulimit -d)\n",
    "the run could not start a thread: raise the memory limits (ulimit -v and ulimit -d)\n",
};
// Rows follow the order of thread_memory, because shortage_message uses one index for all three
// tables; a row out of order would name the wrong limit.
constexpr const char* thread_either[] = {
    "the run could not start a thread: raise the process limit (ulimit -u) or the memory limit (ulimit -v)\n",
    "the run could not start a thread: raise the process limit (ulimit -u) or the data segment limit (ulimit -d)\n",
    "the run could not start a thread: raise the process limit (ulimit -u) or the memory limits (ulimit -v and "
    "ulimit -d)\n",
};
constexpr const char* process_either[] = {
    "the run could not start a process: raise the process limit (ulimit -u) or the memory limit (ulimit -v)\n",
    "the run could not start a process: raise the process limit (ulimit -u) or the data segment limit (ulimit "
    "-d)\n",
    "the run could not start a process: raise the process limit (ulimit -u) or the memory limits (ulimit -v and "
    "ulimit -d)\n",
};
constexpr const char* thread_process = process_limit_message;
constexpr const char* process_limit = "the run could not start a process: raise the process limit (ulimit -u)\n";
constexpr const char* descriptors = "the run ran out of file descriptors: raise the limit of open files (ulimit -n)\n";
constexpr auto too_few_descriptors =
    "the run needs at least {} file descriptors, and the limit of open files (ulimit -n) is {}: raise it\n";
constexpr auto too_few_processes =
    "the run needs at least {} processes and threads, and the process limit (ulimit -u) is {}: raise it\n";
constexpr auto too_little_memory =
    "the run needs at least {} MiB of memory, and the memory limit (ulimit -v) is {} MiB: raise it\n";
constexpr auto too_small_data =
    "the run needs at least {} MiB of memory, and the data segment limit (ulimit -d) is {} MiB: raise it\n";
}  // namespace msg

// Looks at the soft limit, the one that is enforced. A limit that cannot be read counts as not
// set, so no message blames it.
bool limited(int resource) {
    struct rlimit limit {};
    return ::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

bool ends_with(std::string_view text, const char* tail) {
    const std::string_view end(tail);
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

const char* shortage_message(Shortage shortage) noexcept {
    const bool processes = limited(RLIMIT_NPROC), space = limited(RLIMIT_AS), data = limited(RLIMIT_DATA);
    const bool memory = space || data;
    // With only the data segment limited this is 1, with both 2. It is 0 for the address space
    // alone and also when neither is set, so the "either" texts then name ulimit -v.
    const int which = space && data ? 2 : data ? 1 : 0;
    switch (shortage) {
    case Shortage::thread:
        if (processes && !memory) return msg::thread_process;
        if (memory && !processes) return msg::thread_memory[which];
        // Reached when both kinds of limit are set or neither is: the cause can't be told apart,
        // so both are named.
        return msg::thread_either[which];
    case Shortage::process: return memory ? msg::process_either[which] : msg::process_limit;
    case Shortage::descriptors: return msg::descriptors;
    case Shortage::cpu_time: return cpu_limit_message;
    }
    return msg::thread_either[which];
}

std::optional<Shortage> shortage_of_error(int code) noexcept {
    switch (code) {
    // Starting a process can fail with either code, for want of a slot or of memory;
    // shortage_message sorts them out by the limits set.
    case EAGAIN:
    case ENOMEM: return Shortage::process;
    case EMFILE:
    case ENFILE: return Shortage::descriptors;
    default: return std::nullopt;
    }
}

// Only the tail is compared, so whatever the message says before the system's text doesn't matter.
// A text ending in strerror(EMFILE) gives descriptors; one that ends in none of the four gives
// nothing.
std::optional<Shortage> shortage_in(std::string_view start_error) {
    for (int code : {EAGAIN, ENOMEM, EMFILE, ENFILE})
        if (ends_with(start_error, std::strerror(code))) return shortage_of_error(code);
    return std::nullopt;
}

bool too_few_processes_free(long free, long processors, const char* renderer_threads) noexcept {
    // Exactly the least number free is still enough.
    return free < least_free_processes(processors, renderer_threads);
}

bool too_few_processes_free() {
    const ProcessSlots slots = count_process_slots();
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf may give -1, but usable_processors is at least 1, so the larger of the two is a
    // valid count. Where the limit does not bind, the free count is not consulted.
    return slots.bound &&
           too_few_processes_free(slots.free(), std::max(online, usable_processors()), std::getenv("LP_NUM_THREADS"));
}

// The user's other programs took the slots after the start check, as the renderer opened its screen.
bool software_renderer_short_of_threads(const char* renderer_name) {
    if (renderer_name == nullptr || std::strstr(renderer_name, "llvmpipe") == nullptr) return false;
    // Only a limit the user's processes all but fill keeps a thread from starting.
    if (!process_limit_nearly_reached()) return false;
    // The renderer counts the processors this process may run on.
    const long asked = software_renderer_threads(usable_processors(), std::getenv("LP_NUM_THREADS"));
    // Each thread names itself as it first runs: one just started may not have yet.
    for (int wait_ms = 0;; wait_ms += 10) {
        // Looks every 10 ms from 0 to 1000. If 8 threads are asked for and the third look finds 8,
        // the answer is false after about 20 ms; if it stays at 6, the answer is true after about
        // a second. A negative count ends the wait with false.
        const long running = software_renderer_threads_running();
        if (running < 0 || running >= asked) return false;
        if (wait_ms >= 1000) break;
        ::usleep(10000);
    }
    return true;
}

long least_memory_mib(long processors) {
    constexpr long least = 1280, base = 768, per_processor = 80;
    // The floor holds up to 6 processors (768 + 480 = 1248, so 1280); from 7 on the sum takes
    // over, and 8 need 768 + 640 = 1408.
    return std::max(least, base + per_processor * std::max(1L, processors));
}

long usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can be narrower than the machine, as under taskset. If it cannot be read,
    // the online count stands in, and a failed sysconf still yields 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
}

// Gives the message for the first limit found too low, so once that one is raised a further call
// may name another. An unreadable or unlimited resource passes.
std::optional<std::string> limits_too_low_for_a_run() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < rlim_t(least_descriptors))
        return fmt::format(msg::too_few_descriptors, least_descriptors, limit.rlim_cur);
    // The process limit does not bind the superuser.
    if (::geteuid() != 0 && ::getrlimit(RLIMIT_NPROC, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < rlim_t(least_processes))
        return fmt::format(msg::too_few_processes, least_processes, limit.rlim_cur);
    const long least_mib = least_memory_mib(usable_processors());
    // Limits are in bytes: 1280 MiB becomes 1342177280. The messages shift back and round down, so
    // a limit one byte short of that reads as 1279 MiB.
    const rlim_t least_memory = rlim_t(least_mib) << 20;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < least_memory)
        return fmt::format(msg::too_little_memory, least_mib, limit.rlim_cur >> 20);
    if (::getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < least_memory)
        return fmt::format(msg::too_small_data, least_mib, limit.rlim_cur >> 20);
    return std::nullopt;
}

}  // namespace talvio
