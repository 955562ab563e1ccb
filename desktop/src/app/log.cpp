/*
 * Builds timestamped lines and appends them to a log file in a per-user data folder. log_line gets
 * the folder from data_folder, which picks and creates it on first use, and append_log_line stamps
 * the message and writes it. File errors are not reported to the caller: they end in a dropped or
 * shortened line.
 */
#include "app/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fmt/format.h>
#include <mutex>
#include <system_error>

namespace talvio {

namespace fs = std::filesystem;

fs::path data_folder_for(const char* xdg_data_home, const char* home, const fs::path& temp_dir) {
    // An empty XDG_DATA_HOME means unset; HOME counts whenever it is set.
    if (xdg_data_home && *xdg_data_home) return fs::path(xdg_data_home) / "talvio";
    if (home) return fs::path(home) / ".local" / "share" / "talvio";
    return temp_dir / "talvio";
}

const fs::path& data_folder() {
    // The initialisation of a local static runs once even when several threads arrive together, so
    // changes to the environment after the first call do not move the folder.
    static const fs::path folder = [] {
        std::error_code ec;
        fs::path temp = fs::temp_directory_path(ec);
        if (ec) temp = "/tmp";
        fs::path path = data_folder_for(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), temp);
        fs::create_directories(path, ec);
        return path;
    }();
    return folder;
}

std::string utc_time_text_at(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    int64_t days = seconds / 86400;
    int64_t second_of_day = seconds % 86400;
    // Civil date from a day count (day 0 = 1970-01-01), proleptic Gregorian calendar.
    int64_t z = days + 719468;
    // An era is 400 years, or 146097 days, and years start on 1 March here, so a leap day is the
    // last day of its year and needs no special case.
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t year = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next civil one. Day
    // 11016 gives era 4, doe 146096, yoe 399, year 1999, doy 365, mp 11, day 29 and month 2, so
    // the year becomes 2000: 2000-02-29.
    if (month <= 2) ++year;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", year, month, day, second_of_day / 3600,
                       (second_of_day % 3600) / 60, second_of_day % 60);
}

std::string utc_time_text() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return utc_time_text_at(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

void append_log_line(const fs::path& file, std::string_view message) {
    std::error_code ec;
    uintmax_t size = fs::file_size(file, ec);
    // A missing file sets ec, and size then holds no real size, so ec is tested first. Removal
    // drops all earlier lines; a file of exactly the limit is kept and still takes this line.
    if (!ec && size > log_size_limit) fs::remove(file, ec);
    std::string line = fmt::format("{} {}\n", utc_time_text(), message);
    // One write per line, so lines of two threads do not interleave.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        // The folder may have gone while the program runs: it is made again, so no line is lost.
        fs::create_directories(file.parent_path(), ec);
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    }
    if (fd < 0) return;
    size_t done = 0;
    // write may take only part of the line, so the loop continues from the first unwritten byte;
    // an error ends it.
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
}

void log_line(std::string_view message) { append_log_line(data_folder() / "talvio.log", message); }

}  // namespace talvio
