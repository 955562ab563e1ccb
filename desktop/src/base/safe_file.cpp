#include "base/safe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>

namespace talvio {

namespace {
namespace msg {
constexpr std::string_view could_not_write = "could not write {}: {}";
}  // namespace msg
}  // namespace

namespace fs = std::filesystem;

namespace {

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
        out.error = "not a regular file";
        return out;
    }
    std::string too_large = fmt::format("larger than {} bytes", limit);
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
    Descriptor d{::open(file.c_str(), flags | O_CREAT, 0666)};
    if (d.fd < 0) return false;
    struct stat st {};
    if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_nlink != 1) {
        // Another name of the same file, planted as a hard link, would get the text too: this name
        // is let go (the file under the other name is left as it is) and a new file begun.
        ::close(d.fd);
        d.fd = -1;
        if (::unlink(file.c_str()) != 0) return false;
        d.fd = ::open(file.c_str(), flags | O_CREAT | O_EXCL, 0666);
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
        Descriptor d{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666)};
        if (d.fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        if (!write_all(d.fd, text)) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

std::string replace_file_or_reason(const fs::path& file, std::string_view text) {
    std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    bool written = write_all(fd, text);
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), file.c_str()) == 0) return {};
    if (written) error = errno;
    ::unlink(temporary.c_str());
    return std::strerror(error ? error : EIO);
}

bool replace_file(const fs::path& file, std::string_view text) { return replace_file_or_reason(file, text).empty(); }

tal::Result<void> write_json_file(const tal::json::Value& value, const fs::path& path) {
    std::string reason = replace_file_or_reason(path, tal::json::write_indented(value) + "\n");
    if (!reason.empty()) return tal::other_error(fmt::format(msg::could_not_write, path.string(), reason));
    return {};
}

}  // namespace talvio
