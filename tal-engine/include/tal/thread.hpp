#pragma once
// thread: starts threads with a chosen stack size. Threads that compute get a 64 MiB stack, since
// deep documents and trees are read by nested calls.
#include <cstddef>
#include <functional>
#include <string>

#include "tal/result.hpp"

namespace tal {

inline constexpr size_t compute_stack_size = size_t{64} << 20;

struct ThreadOptions {
    size_t stack_size = compute_stack_size;  // raised to the system minimum, rounded up to whole pages
    std::string name;                        // shown by debuggers and ps; cut to 15 bytes; empty keeps the default
};

// A joinable thread, like std::jthread without stop tokens: destroying or assigning over a thread
// that still runs waits for it. An exception that leaves the body is a defect: it is reported through the
// crash hook on this thread and ends the process with `defect_exit_status`.
class Thread {
public:
    Thread() = default;
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // Fails with ErrorKind::Other "cannot start a thread: {reason}" when the system refuses.
    static Result<Thread> start(std::function<void()> body, ThreadOptions options = {});

    bool joinable() const { return m_running; }
    void join();  // a no-op on a thread that is not joinable

private:
    unsigned long m_handle = 0;  // pthread_t
    bool m_running = false;
};

// Starts a thread that nobody joins: it releases itself when its body returns. The body must own
// everything it uses, or use only what lives until the process ends.
Result<void> start_detached(std::function<void()> body, ThreadOptions options = {});

}  // namespace tal
