#include "entry/display_pick.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace talvio {

namespace {

using Clock = std::chrono::steady_clock;

// The lock file, opened for reading only (a lock needs no more), never through a link, and never a
// file of another kind (a pipe left there would block the open). Made readable by everyone, so that
// every user's runs take turns on it.
int open_lock_file() {
    const std::string path = display_pick_lock_path();
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0444);
        if (fd >= 0) (void)::fchmod(fd, 0444);
        else if (errno == EEXIST) fd = ::open(path.c_str(), flags);
    }
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string display_pick_lock_path() { return "/tmp/.talvio-display-pick.lock"; }

DisplayPickTurn DisplayPickTurn::wait(std::chrono::milliseconds patience, std::initializer_list<int> wake) {
    DisplayPickTurn turn;
    const int fd = open_lock_file();
    if (fd < 0) return turn;
    const auto until = Clock::now() + patience;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            turn.m_fd = fd;
            return turn;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= until) break;
        // A turn lasts as long as one server takes to start: a short sleep between tries, ended
        // early by a signal for the run.
        std::vector<pollfd> watched;
        for (int fd_to_watch : wake)
            if (fd_to_watch >= 0) watched.push_back(pollfd{fd_to_watch, POLLIN, 0});
        if (::poll(watched.data(), nfds_t(watched.size()), 10) > 0) break;
    }
    ::close(fd);
    return turn;
}

DisplayPickTurn::DisplayPickTurn(DisplayPickTurn&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

DisplayPickTurn& DisplayPickTurn::operator=(DisplayPickTurn&& other) noexcept {
    if (this != &other) {
        end();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void DisplayPickTurn::end() {
    if (m_fd < 0) return;
    // Closing the only descriptor of the open file lets the lock go.
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace talvio
