#include "base/safe_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <system_error>
#include <utility>

#include "base/end_at_once.hpp"

namespace talvio {

namespace {
namespace msg {
constexpr std::string_view could_not_write = "could not write {}: {}";
constexpr std::string_view not_regular = "not a regular file";
constexpr std::string_view too_large = "larger than {} bytes";
constexpr std::string_view is_link = "it is a link";
constexpr std::string_view not_folder = "it is not a folder";
constexpr std::string_view not_ours = "it belongs to another user";
constexpr std::string_view open_to_others = "others may enter it";
constexpr std::string_view replaced = "something else was put in its place";
}  // namespace msg
}  // namespace

namespace fs = std::filesystem;

namespace {

constexpr int create_flags = O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
constexpr int fresh_name_tries = 100;

mode_t file_mode(FileAccess access) { return access == FileAccess::Private ? 0600 : 0666; }


std::string system_error_text(int error_number) { return std::strerror(error_number); }

bool write_all(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Closes the descriptor when the scope ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string random_letters(size_t count) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[16] = {};
    if (count > sizeof bytes) count = sizeof bytes;
    if (::getrandom(bytes, count, GRND_NONBLOCK) != ssize_t(count)) {
        // Without the system's randomness a taken name only costs another try: O_EXCL still refuses it.
        static std::atomic<uint64_t> counter{0};
        uint64_t x = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     (uint64_t(::getpid()) << 32) ^ counter.fetch_add(0x9e3779b97f4a7c15ULL);
        for (size_t i = 0; i < count; ++i, x = x * 6364136223846793005ULL + 1442695040888963407ULL)
            bytes[i] = uint8_t(x >> 56);
    }
    std::string out;
    for (size_t i = 0; i < count; ++i) out += letters[bytes[i] % (sizeof letters - 1)];
    return out;
}

FileRead read_regular_file(const fs::path& file, size_t limit) {
    FileRead out;
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    Descriptor d{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (d.fd < 0) {
        out.missing = errno == ENOENT;
        out.error = system_error_text(errno);
        return out;
    }
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) {
        out.error = system_error_text(errno);
        return out;
    }
    if (S_ISDIR(st.st_mode)) {
        out.error = system_error_text(EISDIR);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.error = std::string(msg::not_regular);
        return out;
    }
    std::string too_large = fmt::format(msg::too_large, limit);
    if (static_cast<uintmax_t>(st.st_size) > limit) {
        out.error = too_large;
        return out;
    }
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(d.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.error = system_error_text(errno);
            return out;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (text.size() + size_t(n) > limit) {
            out.error = too_large;
            return out;
        }
        text.append(buffer, size_t(n));
    }
    out.text = std::move(text);
    return out;
}

bool append_to_file(const fs::path& file, std::string_view text) {
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor d{::open(file.c_str(), flags | O_CREAT, file_mode(FileAccess::Private))};
    if (d.fd < 0) return false;
    struct stat st {};
    if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_nlink != 1) {
        // Another name of the same file, planted as a hard link, would get the text too: this name
        // is let go (the file under the other name is left as it is) and a new file begun.
        ::close(d.fd);
        d.fd = -1;
        if (::unlink(file.c_str()) != 0) return false;
        d.fd = ::open(file.c_str(), flags | O_CREAT | O_EXCL, file_mode(FileAccess::Private));
        if (d.fd < 0 || ::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
    }
    return write_all(d.fd, text);
}

std::optional<fs::path> create_new_file(const fs::path& wanted, std::string_view text) {
    const std::string stem = wanted.stem().string();
    const std::string extension = wanted.extension().string();
    constexpr int tries = 100;
    for (int n = 1; n <= tries; ++n) {
        fs::path path = n == 1 ? wanted : wanted.parent_path() / fmt::format("{}-{}{}", stem, n, extension);
        // O_EXCL fails on any existing name, a link included, whatever the link points to.
        Descriptor d{::open(path.c_str(), O_WRONLY | create_flags, file_mode(FileAccess::Private))};
        if (d.fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        // A file that could not be written whole (a full disk) is no report of anything: it goes.
        const bool whole = write_all(d.fd, text);
        const bool closed = ::close(std::exchange(d.fd, -1)) == 0;
        if (!whole || !closed) {
            ::unlink(path.c_str());
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

std::string replace_file_or_reason(const fs::path& file, std::string_view text, FileAccess access) {
    PendingFile pending(file, access);
    if (!pending.error().empty()) return pending.error();
    errno = 0;
    if (!write_all(pending.fd(), text)) return system_error_text(errno ? errno : EIO);
    return pending.place();
}

bool replace_file(const fs::path& file, std::string_view text, FileAccess access) {
    return replace_file_or_reason(file, text, access).empty();
}

std::optional<std::string> write_refusal(const fs::path& folder) {
    // A file without a name leaves nothing behind, whatever becomes of this program.
    Descriptor d{::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)};
    if (d.fd < 0) {
        // Some file systems make no nameless files; the refusals that matter here are said anyway.
        if (errno == ENOSPC || errno == EDQUOT || errno == EROFS || errno == EIO) return system_error_text(errno);
        return std::nullopt;
    }
    static constexpr char trial[4096] = {};
    errno = 0;
    if (!write_all(d.fd, std::string_view(trial, sizeof trial))) return system_error_text(errno ? errno : EIO);
    return std::nullopt;
}

int open_new_in_place(const fs::path& file, FileAccess access) {
    // The name is let go first (a link goes, not what it leads to); a folder stays and is refused.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) return -1;
    return ::open(file.c_str(), O_WRONLY | create_flags, file_mode(access));
}

PendingFile::PendingFile(const fs::path& target, FileAccess access, const fs::path& name_like) : m_target(target) {
    const fs::path& name = name_like.empty() ? target : name_like;
    const std::string stem = name.stem().string(), extension = name.extension().string();
    for (int n = 0; n < fresh_name_tries; ++n) {
        m_path = target.parent_path() / fmt::format(".{}.{}{}", stem, random_letters(8), extension);
        m_fd = ::open(m_path.c_str(), O_RDWR | create_flags, file_mode(access));
        if (m_fd >= 0 || errno != EEXIST) break;
    }
    if (m_fd < 0) {
        m_error = system_error_text(errno);
        m_path.clear();
        return;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_error = system_error_text(errno);
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_path.c_str());
        m_path.clear();
        return;
    }
    m_device = st.st_dev;
    m_inode = st.st_ino;
    // Unfinished until placed: a fault that ends the process removes it then too.
    m_slot = keep_for_removal(m_path.c_str());
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_device(other.m_device),
      m_inode(other.m_inode),
      m_slot(std::exchange(other.m_slot, -1)) {
    other.m_path.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        drop();
        m_target = std::move(other.m_target);
        m_path = std::exchange(other.m_path, fs::path());
        m_error = std::move(other.m_error);
        m_fd = std::exchange(other.m_fd, -1);
        m_device = other.m_device;
        m_inode = other.m_inode;
        m_slot = std::exchange(other.m_slot, -1);
    }
    return *this;
}

PendingFile::~PendingFile() { drop(); }

void PendingFile::drop() noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    // Only a name that still holds this file is removed: nothing put there by anyone else.
    if (!m_path.empty() && m_error.empty() && check().empty()) ::unlink(m_path.c_str());
    m_path.clear();
    forget_for_removal(std::exchange(m_slot, -1));
}

std::string PendingFile::check() const {
    if (!m_error.empty()) return m_error;
    struct stat st {};
    if (::lstat(m_path.c_str(), &st) != 0) return system_error_text(errno);
    if (S_ISLNK(st.st_mode)) return std::string(msg::is_link);
    if (!S_ISREG(st.st_mode)) return std::string(msg::not_regular);
    if (st.st_uid != ::geteuid()) return std::string(msg::not_ours);
    if (st.st_dev != m_device || st.st_ino != m_inode) return std::string(msg::replaced);
    return {};
}

std::string PendingFile::place() {
    if (!m_error.empty()) return m_error;
    int error = 0;
    if (m_fd >= 0 && ::close(m_fd) != 0) error = errno;
    m_fd = -1;
    if (error) {
        drop();
        return system_error_text(error);
    }
    if (std::string problem = check(); !problem.empty()) {
        drop();
        return problem;
    }
    if (::rename(m_path.c_str(), m_target.c_str()) != 0) {
        error = errno;
        drop();
        return system_error_text(error);
    }
    m_path.clear();
    forget_for_removal(std::exchange(m_slot, -1));
    return {};
}

std::optional<std::string> make_own_folder(const fs::path& folder, FileAccess access) {
    // "a/b/" names the folder "a/b": without its last slash lstat looks at a link, not through it.
    fs::path name = folder;
    while (!name.has_filename() && name.has_relative_path()) name = name.parent_path();
    std::error_code ignored;
    if (name.has_parent_path()) fs::create_directories(name.parent_path(), ignored);  // mkdir says what failed
    const bool private_folder = access == FileAccess::Private;
    if (::mkdir(name.c_str(), private_folder ? 0700 : 0777) != 0 && errno != EEXIST) return system_error_text(errno);
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return system_error_text(errno);
    if (S_ISLNK(st.st_mode)) return std::string(msg::is_link);
    if (!S_ISDIR(st.st_mode)) return std::string(msg::not_folder);
    if (st.st_uid != ::geteuid()) return std::string(msg::not_ours);
    if (private_folder && (st.st_mode & 0077) != 0) return std::string(msg::open_to_others);
    return std::nullopt;
}

tal::Result<void> write_json_file(const tal::json::Value& value, const fs::path& path) {
    std::string reason = replace_file_or_reason(path, tal::json::write_indented(value) + "\n", FileAccess::Shared);
    if (!reason.empty()) return tal::other_error(fmt::format(msg::could_not_write, path.string(), reason));
    return {};
}

}  // namespace talvio
