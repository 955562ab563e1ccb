/*
 * Decides once per run where the log and the crash reports go, and appends lines to the log. The
 * first call that needs a folder prepares the data folder, falls back to the temporary one for
 * reports and says so on standard error; later calls read that stored result. log_line picks the
 * folder from it and leaves the size limit, the write and one retry to append_log_line.
 */
#include "base/log.hpp"
#include "tal/diag.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <system_error>

#include "base/data_folder_rule.hpp"
#include "base/safe_file.hpp"

namespace talvio {

namespace fs = std::filesystem;

fs::path data_folder_for(const char* xdg_data_home, const char* home, const fs::path& temp_dir) {
    // The rule writes into a caller's buffer, so room is made for all the inputs and 32 bytes more
    // for what it adds; a null input counts as empty.
    std::string out(std::strlen(xdg_data_home ? xdg_data_home : "") + std::strlen(home ? home : "") +
                        temp_dir.native().size() + 32,
                    '\0');
    if (!data_folder_rule::folder_for(xdg_data_home, home, temp_dir.c_str(), out.data(), out.size())) return {};
    // Cut at the closing zero, else the path would carry the buffer's unused zero bytes.
    out.resize(std::strlen(out.c_str()));
    return fs::path(out);
}

std::optional<std::string> prepare_data_folder(const fs::path& folder) {
    const data_folder_rule::Check check = data_folder_rule::prepare(folder.c_str());
    switch (check.problem) {
    case data_folder_rule::Problem::none: return std::nullopt;
    case data_folder_rule::Problem::link_of_another_user: return std::string("a link of another user's");
    case data_folder_rule::Problem::not_a_folder: return std::string("not a folder");
    case data_folder_rule::Problem::another_users: return std::string("owned by another user");
    case data_folder_rule::Problem::writable_by_others: return std::string("others may write it");
    case data_folder_rule::Problem::roots: return std::string("not writable: it belongs to root");
    case data_folder_rule::Problem::system: return std::string(std::strerror(check.error));
    }
    // The switch has no default, so a compiler can warn when a new Problem is not handled; this
    // return serves a value outside the enum.
    return std::string("not usable");
}

namespace {

struct DataFolder {
    fs::path path;
    bool usable = false;
    // Where crash reports go: the data folder when it can hold one, else the temporary folder's
    // talvio/ when that is usable; empty for nowhere.
    fs::path reports;
};

fs::path temp_folder() {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    // A relative folder would change its meaning with the working directory, so it is replaced
    // just as a missing one is.
    if (ec || !temp.is_absolute()) temp = "/tmp";
    return temp;
}

const DataFolder& prepared_data_folder() {
    // A static's initializer runs once, even with several threads calling, so the message appears
    // at most once and a later change of the environment has no effect here.
    static const DataFolder folder = [] {
        const fs::path temp = temp_folder();
        DataFolder d;
        d.path = data_folder_for(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), temp);
        auto problem = prepare_data_folder(d.path);
        d.usable = !problem;
        // A usable folder can still have too long a path for a report's name to fit under
        // PATH_MAX. Reports then go to the fallback while the log stays here, and no message is
        // given.
        if (d.usable && d.path.native().size() + data_folder_rule::report_name_room < PATH_MAX) {
            d.reports = d.path;
        } else {
            fs::path fallback = data_folder_for(nullptr, nullptr, temp);
            // A fallback equal to the folder just refused is not tried again.
            if (fallback != d.path && !prepare_data_folder(fallback)) d.reports = fallback;
        }
        if (problem) {
            std::string line =
                d.reports.empty()
                    ? fmt::format("TALVIO cannot use its data folder {} ({}): no log or crash report is written\n",
                                  d.path.string(), *problem)
                    : fmt::format("TALVIO cannot use its data folder {} ({}): its log and crash reports go to {}\n",
                                  d.path.string(), *problem, d.reports.string());
            tal::write_error_lines(line);
        }
        return d;
    }();
    return folder;
}

}  // namespace

const fs::path& data_folder() { return prepared_data_folder().path; }

bool data_folder_usable() { return prepared_data_folder().usable; }

std::optional<fs::path> report_folder() {
    const DataFolder& d = prepared_data_folder();
    if (d.reports.empty()) return std::nullopt;
    return d.reports;
}

fs::path temp_talvio_folder() { return data_folder_for(nullptr, nullptr, temp_folder()); }

std::optional<fs::path> report_fallback_folder() {
    const fs::path fallback = temp_talvio_folder();
    const std::optional<fs::path> reports = report_folder();
    // Nothing is offered when reports already go there, so a caller does not try the same folder
    // twice.
    if (reports && *reports == fallback) return std::nullopt;
    if (prepare_data_folder(fallback)) return std::nullopt;
    return fallback;
}

// 0 gives "1970-01-01 00:00:00 UTC"; the padding keeps the width fixed for years of four digits.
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
    // The size is looked at before the line is added, so a log may pass the limit by its last line
    // and is begun anew at the next.
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uintmax_t(st.st_size) > log_size_limit)
        ::unlink(file.c_str());
    // One write per line, so lines of two threads do not interleave.
    std::string line = fmt::format("{} {}\n", utc_time_text(), message);
    if (append_to_file(file, line)) return;
    // The folder may have gone while the program runs: it is made again, with the same checks, so
    // no line is lost.
    std::error_code ec;
    // Retried once, and just when the folder is missing: after any other failure, such as a full
    // disk, the line is dropped silently.
    if (!fs::exists(file.parent_path(), ec) && !prepare_data_folder(file.parent_path())) append_to_file(file, line);
}

void log_line(std::string_view message) {
    // With neither folder usable the line goes nowhere, and the caller is not told.
    if (data_folder_usable()) append_log_line(data_folder() / "talvio.log", message);
    else if (auto folder = report_folder()) append_log_line(*folder / "talvio.log", message);
}

}  // namespace talvio
