#pragma once
// What a run of the program leaves, as the end-to-end tests of its ends look at it: the processes
// of one run (each carries a mark in its environment), its folder with its own temporary and data
// folders, its crash reports, its X servers' displays, and which process runs the program itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process_helpers.hpp"

namespace test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every process of one run carries a mark in its environment, so that what is left of the run can
// be found after the program the test started has ended (xvfb-run, its server and the program
// under it are not the test's children).
inline constexpr const char* mark_name = "TALVIO_STOP_TEST_RUN";

inline std::vector<pid_t> marked_processes(const std::string& mark) {
    const std::string entry = std::string(mark_name) + "=" + mark;
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator("/proc", ec)) {
        const std::string name = dir.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environ = test::read_file(dir.path() / "environ");
        size_t start = 0;
        while (start < environ.size()) {
            size_t end = environ.find('\0', start);
            if (end == std::string::npos) end = environ.size();
            if (environ.compare(start, end - start, entry) == 0) {
                found.push_back(pid_t(std::stol(name)));
                break;
            }
            start = end + 1;
        }
    }
    return found;
}

// Processes of the run still there after a generous wait (not a speed check).
inline std::vector<pid_t> left_of_run(const std::string& mark) {
    const auto until = std::chrono::steady_clock::now() + 15s;
    std::vector<pid_t> left = marked_processes(mark);
    while (!left.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(100ms);
        left = marked_processes(mark);
    }
    return left;
}

inline std::string command_of(pid_t pid) {
    std::string comm = test::read_file(fs::path("/proc") / std::to_string(pid) / "comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return comm;
}

inline std::string names_of(const std::vector<pid_t>& pids) {
    std::string text;
    for (pid_t pid : pids) text += std::to_string(pid) + " " + command_of(pid) + "; ";
    return text;
}

// A run's folder: the program's output folder, with its own temporary folder (where xvfb-run makes
// its own) and data folder, and a mark in the environment of every process of the run.
struct RunFolder {
    fs::path work;
    std::map<std::string, std::string> env;

    bool make() {
        work = test::make_temp_dir("stop");
        fs::create_directories(work / "tmp");
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
        env["TMPDIR"] = (work / "tmp").string();
        env[mark_name] = work.string();
        return !work.empty();
    }

    // What a stopped run must not leave: a hidden (unfinished) file, a video, a narration track or a
    // frames folder (and what is in it) anywhere in the output folder, anything in its temporary
    // folder; but for the entries `kept` names (relative to the output folder).
    std::vector<std::string> files_left(const std::set<std::string>& kept = {}) const {
        std::vector<std::string> left;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(work, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const std::string relative = fs::relative(it->path(), work).string();
            if (kept.contains(relative)) continue;
            if (it->path().parent_path() == work / "tmp") left.push_back("tmp/" + name);
            else if (name.starts_with(".") || name.ends_with(".mp4") || name.ends_with(".narration.wav") ||
                     name.ends_with("_frames") || relative.find("_frames/") != std::string::npos)
                left.push_back(relative);
        }
        return left;
    }
};

// The display numbers of the run's X servers, from their command lines (":N").
inline std::vector<std::string> displays_of_run(const std::string& mark) {
    std::vector<std::string> numbers;
    for (pid_t pid : marked_processes(mark)) {
        if (command_of(pid) != "Xvfb") continue;
        const std::string cmdline = test::read_file(fs::path("/proc") / std::to_string(pid) / "cmdline");
        for (size_t start = 0; start < cmdline.size();) {
            size_t end = cmdline.find('\0', start);
            if (end == std::string::npos) end = cmdline.size();
            const std::string word = cmdline.substr(start, end - start);
            if (word.size() > 1 && word[0] == ':' && word.find_first_not_of("0123456789", 1) == std::string::npos)
                numbers.push_back(word.substr(1));
            start = end + 1;
        }
    }
    return numbers;
}

// The display number's lock file and socket are gone with the run's server, or belong to a server
// that has taken the number since (other runs start servers meanwhile): its lock file names a live
// process other than the run's server.
inline void expect_display_freed(const std::string& display, pid_t server) {
    const fs::path socket = "/tmp/.X11-unix/X" + display;
    auto holder = [&] {
        std::string owner = test::read_file("/tmp/.X" + display + "-lock");
        owner.erase(0, owner.find_first_not_of(' '));
        return owner.empty() ? pid_t(0) : pid_t(std::atol(owner.c_str()));
    };
    auto taken_since = [&](pid_t pid) { return pid > 0 && pid != server && (::kill(pid, 0) == 0 || errno == EPERM); };
    const pid_t first = holder();
    EXPECT_TRUE(first == 0 || taken_since(first)) << "the lock file of :" << display << " is left, naming " << first;
    // Looked at again last: a server that took the number and has ended meanwhile took its socket along.
    const bool socket_left =
        fs::exists(socket) && !taken_since(first) && !taken_since(holder()) && fs::exists(socket);
    EXPECT_FALSE(socket_left) << "the socket of :" << display << " is left";
}

// Whether the process runs the program itself (not its first stage, nor another program).
inline bool runs_this_program(pid_t pid) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", ec);
    return !ec && exe.parent_path().filename() == "libexec";
}

// The parent of a process, from /proc; 0 when it is gone.
inline pid_t parent_of(pid_t pid) {
    const std::string stat = test::read_file(fs::path("/proc") / std::to_string(pid) / "stat");
    const size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) return 0;
    std::istringstream fields(stat.substr(after_name + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

// The process of a run that runs the program itself and does its work: the first stage's child or,
// under --headless, the one under xvfb-run; with `restart`, the first stage's child alone (under
// --headless, the restart). 0 when there is none.
inline pid_t program_of_run(const std::string& mark, pid_t first_stage, bool restart = false) {
    pid_t beside_the_stage = 0, below = 0;
    for (pid_t pid : marked_processes(mark))
        if (runs_this_program(pid)) (parent_of(pid) == first_stage ? beside_the_stage : below) = pid;
    return below && !restart ? below : beside_the_stage;
}

inline std::vector<std::vector<std::string>> crash_reports_of(const RunFolder& folder) {
    std::vector<std::vector<std::string>> reports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder.work / "data" / "talvio", ec))
        if (entry.path().filename().string().starts_with("crash-"))
            reports.push_back(test::lines_of(test::read_file(entry.path())));
    return reports;
}

// The processes of a run that run this program with `parent` as their parent.
inline std::vector<pid_t> programs_under(const std::string& mark, pid_t parent) {
    std::vector<pid_t> found;
    for (pid_t pid : marked_processes(mark))
        if (runs_this_program(pid) && parent_of(pid) == parent) found.push_back(pid);
    return found;
}


}  // namespace test
