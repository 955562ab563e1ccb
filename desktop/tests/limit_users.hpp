#pragma once
// Users for the process limit, which does not bind the superuser: a test run as root takes a user
// id of no process on this machine, gives it a folder and runs a command as it (setpriv).
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A process's status from /proc, read with the system's calls: a process that is ending refuses the
// read (ESRCH), which a stream would throw for; empty then, or once it is gone.
inline std::string proc_status(const std::filesystem::path& folder) {
    const int fd = ::open((folder / "status").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(fd);
    return text;
}

// A user of no process on this machine, for the process limit (which does not bind the superuser):
// its count of processes and threads starts at nothing.
inline std::optional<uid_t> unused_user(uid_t first) {
    for (uid_t uid = first; uid < first + 200; ++uid) {
        bool used = false;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string status = proc_status(entry.path());
            const size_t at = status.find("\nUid:\t");
            if (at != std::string::npos && std::stoul(status.substr(at + 6)) == uid) used = true;
            if (used) break;
        }
        if (!used && ::getpwuid(uid) == nullptr) return uid;
    }
    return std::nullopt;
}

// The argument vector that runs `argv` as `uid` (with its own group, no others).
inline std::vector<std::string> as_user(uid_t uid, std::vector<std::string> argv) {
    std::vector<std::string> full{"setpriv",        "--reuid", std::to_string(uid), "--regid", std::to_string(uid),
                                  "--clear-groups", "--"};
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

// The whole folder becomes the user's, for a run as that user.
inline void give_to(const std::filesystem::path& folder, uid_t uid) {
    ::chown(folder.c_str(), uid, uid);
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        ::lchown(entry.path().c_str(), uid, uid);
}

}  // namespace test
