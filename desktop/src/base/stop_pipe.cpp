/*
 * Builds both sides of one named pipe. In the parent, make() creates a fresh folder and the FIFO
 * in it, child_environment() hands the path on, and remove() undoes it all. In the child,
 * take_stop_pipe() opens that path and then unlinks it, and the missing path is what taken() looks
 * for in the parent.
 */
#include "base/stop_pipe.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/end_at_once.hpp"

extern char** environ;

namespace talvio {

namespace {

std::string temporary_folder() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over: take_stop_pipe() refuses a path that does not begin with
    // '/'.
    if (tmp && tmp[0] == '/') return tmp;
    return "/tmp";
}

}  // namespace

std::optional<StopPipe> StopPipe::make() {
    std::string folder = temporary_folder() + "/talvio-stop.XXXXXX";
    if (!::mkdtemp(folder.data())) return std::nullopt;
    StopPipe pipe;
    // Members are filled in step with what exists, so an early return below destroys `pipe` and
    // its remove() clears away what was made so far.
    pipe.m_folder = folder;
    pipe.m_folder_slot = keep_folder_for_removal(folder.c_str());
    pipe.m_path = folder + "/stop";
    if (::mkfifo(pipe.m_path.c_str(), 0600) != 0) return std::nullopt;
    pipe.m_path_slot = keep_for_removal(pipe.m_path.c_str());
    // Open for reading and writing: the opening never waits for the child, and a byte written
    // before the child has opened the pipe waits there for it.
    pipe.m_fd = ::open(pipe.m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (pipe.m_fd < 0) return std::nullopt;
    return pipe;
}

// The source is left with empty names and -1, so its destructor neither closes the descriptor nor
// deletes the files now owned here.
StopPipe::StopPipe(StopPipe&& other) noexcept
    : m_folder(std::exchange(other.m_folder, {})),
      m_path(std::exchange(other.m_path, {})),
      m_fd(std::exchange(other.m_fd, -1)),
      m_folder_slot(std::exchange(other.m_folder_slot, -1)),
      m_path_slot(std::exchange(other.m_path_slot, -1)) {}

StopPipe& StopPipe::operator=(StopPipe&& other) noexcept {
    if (this != &other) {
        remove();
        m_folder = std::exchange(other.m_folder, {});
        m_path = std::exchange(other.m_path, {});
        m_fd = std::exchange(other.m_fd, -1);
        m_folder_slot = std::exchange(other.m_folder_slot, -1);
        m_path_slot = std::exchange(other.m_path_slot, -1);
    }
    return *this;
}

StopPipe::~StopPipe() { remove(); }

void StopPipe::remove() noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    // The pipe goes before its folder, since rmdir takes only an empty one. The slots are given up
    // last, so a fault in between still has both names.
    if (!m_path.empty()) ::unlink(m_path.c_str());
    if (!m_folder.empty()) ::rmdir(m_folder.c_str());
    m_path.clear();
    m_folder.clear();
    forget_for_removal(std::exchange(m_path_slot, -1));
    forget_for_removal(std::exchange(m_folder_slot, -1));
}

std::vector<std::string> StopPipe::child_environment() const {
    const std::string prefix = std::string(stop_pipe_variable) + "=";
    std::vector<std::string> entries;
    // An entry inherited under the same name is dropped, so the child sees exactly one. The "=" in
    // the prefix spares longer names that merely start alike.
    for (char** entry = environ; entry && *entry; ++entry)
        if (!std::string_view(*entry).starts_with(prefix)) entries.emplace_back(*entry);
    entries.push_back(prefix + m_path);
    return entries;
}

bool StopPipe::taken() const {
    struct stat st {};
    // Only ENOENT counts as taken; another lstat failure does not, nor does an object whose path
    // is already cleared.
    return !m_path.empty() && ::lstat(m_path.c_str(), &st) != 0 && errno == ENOENT;
}

void pass_stop_on(int write_end, unsigned char cause) {
    if (write_end < 0) return;
    // A handler may interrupt code that is about to read errno, so the write must leave it
    // unchanged.
    const int saved_errno = errno;
    [[maybe_unused]] ssize_t written = ::write(write_end, &cause, 1);
    errno = saved_errno;
}

int take_stop_pipe() {
    const char* value = std::getenv(stop_pipe_variable);
    if (!value) return -1;
    // Copied first, because unsetenv may invalidate what getenv returned.
    const std::string path = value;
    ::unsetenv(stop_pipe_variable);
    if (path.empty() || path.front() != '/') return -1;
    // Without O_NONBLOCK, opening a FIFO for reading waits until a writer has it open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat st {};
    // The check is made on the open descriptor, so it concerns the very object that will be read,
    // whatever happens to the path.
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    // Nobody else opens it: its name goes, and the parent sees that it was taken.
    ::unlink(path.c_str());
    return fd;
}

}  // namespace talvio
