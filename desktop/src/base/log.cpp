#include "base/log.hpp"
#include "tal/diag.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <system_error>

#include "base/safe_file.hpp"

namespace talvio {

namespace fs = std::filesystem;

fs::path data_folder_for(const char* xdg_data_home, const char* home, const fs::path& temp_dir) {
    auto absolute = [](const char* value) { return value != nullptr && value[0] == '/'; };
    if (absolute(xdg_data_home)) return fs::path(xdg_data_home) / "talvio";
    if (absolute(home)) return fs::path(home) / ".local" / "share" / "talvio";
    return temp_dir / "talvio";
}

std::optional<std::string> prepare_data_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string(std::strerror(errno));
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return std::string(std::strerror(errno));
    const uid_t me = ::geteuid();
    // A link of this user's to a folder of this user's is theirs to make; one of another user's is not.
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != me) return std::string("a link of another user's");
        if (::stat(folder.c_str(), &st) != 0) return std::string(std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode)) return std::string("not a folder");
    if (st.st_uid != me) return std::string("owned by another user");
    // A folder others may write is as good as theirs: they could plant or swap its files.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return std::string("owned by another user");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

namespace {

struct DataFolder {
    fs::path path;
    bool usable = false;
};

const DataFolder& prepared_data_folder() {
    static const DataFolder folder = [] {
        std::error_code ec;
        fs::path temp = fs::temp_directory_path(ec);
        if (ec || !temp.is_absolute()) temp = "/tmp";
        DataFolder d;
        d.path = data_folder_for(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), temp);
        auto problem = prepare_data_folder(d.path);
        d.usable = !problem;
        if (problem) {
            std::string line = fmt::format(
                "TALVIO cannot use its data folder {} ({}): no log or crash report is written\n", d.path.string(),
                *problem);
            tal::write_error_lines(line);
        }
        return d;
    }();
    return folder;
}

}  // namespace

const fs::path& data_folder() { return prepared_data_folder().path; }

bool data_folder_usable() { return prepared_data_folder().usable; }

std::string utc_time_text_at(int64_t seconds) {
    const UtcTime t = utc_time_at(seconds);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string utc_time_text() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return utc_time_text_at(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

void append_log_line(const fs::path& file, std::string_view message) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uintmax_t(st.st_size) > log_size_limit)
        ::unlink(file.c_str());
    // One write per line, so lines of two threads do not interleave.
    std::string line = fmt::format("{} {}\n", utc_time_text(), message);
    if (append_to_file(file, line)) return;
    // The folder may have gone while the program runs: it is made again, with the same checks, so
    // no line is lost.
    std::error_code ec;
    if (!fs::exists(file.parent_path(), ec) && !prepare_data_folder(file.parent_path())) append_to_file(file, line);
}

void log_line(std::string_view message) {
    if (data_folder_usable()) append_log_line(data_folder() / "talvio.log", message);
}

}  // namespace talvio
