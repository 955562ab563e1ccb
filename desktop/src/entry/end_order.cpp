#include "entry/end_order.hpp"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

namespace talvio {

// An epoll set keeps its ready entries in the order they became ready, whenever they are read:
// that order is what a poll of the descriptors themselves loses. One-shot entries are never queued
// again behind later ones.
EndOrder::EndOrder() : m_fd(::epoll_create1(EPOLL_CLOEXEC)) {}

EndOrder::~EndOrder() {
    if (m_fd >= 0) ::close(m_fd);
}

bool EndOrder::watch(int fd, uint32_t tag) {
    if (m_fd < 0 || fd < 0) return false;
    struct epoll_event event {};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u32 = tag;
    return ::epoll_ctl(m_fd, EPOLL_CTL_ADD, fd, &event) == 0;
}

void EndOrder::forget(int fd) {
    if (m_fd >= 0 && fd >= 0) (void)::epoll_ctl(m_fd, EPOLL_CTL_DEL, fd, nullptr);
}

std::vector<uint32_t> EndOrder::take() {
    std::vector<uint32_t> tags;
    if (m_fd < 0) return tags;
    struct epoll_event events[8];
    for (;;) {
        const int n = ::epoll_wait(m_fd, events, 8, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return tags;
        for (int i = 0; i < n; ++i) tags.push_back(events[i].data.u32);
        if (n < 8) return tags;
    }
}

}  // namespace talvio
