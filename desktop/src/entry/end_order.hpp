#pragma once
// end_order: which of several watched ends came first, as the kernel saw them, however late this
// process looks. A process that wakes late to a program's end (a loaded machine) otherwise finds
// the program's server gone too, ended by xvfb-run after the program, and cannot tell that from a
// server that went first.
#include <cstdint>
#include <vector>

namespace talvio {

class EndOrder {
public:
    EndOrder();
    ~EndOrder();
    EndOrder(const EndOrder&) = delete;
    EndOrder& operator=(const EndOrder&) = delete;

    // A descriptor to poll: readable once a watched end has come. -1 when the system gives none.
    int fd() const { return m_fd; }

    // Watches `fd` (a process descriptor, or an inotify descriptor with a one-off watch) for
    // readability, reported once under `tag`. The descriptor stays the caller's to close, after
    // forget(). False when it cannot be watched.
    bool watch(int fd, uint32_t tag);
    void forget(int fd);

    // The tags of the ends that have come since the last call, in the order they came.
    std::vector<uint32_t> take();

private:
    int m_fd = -1;
};

}  // namespace talvio
