#pragma once
// Runs the program (or another command) from an argument vector with a chosen environment and
// collects its status and output, for the end-to-end tests.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tal/process.hpp"

namespace test {

namespace fs = std::filesystem;

struct Run {
    int status = -1;  // the exit status, or -1 when ended by a signal
    std::string out;
    std::string err;
};

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The crash reports a folder holds, in name order: none when the folder does not exist (a run that
// wrote no report may not have made its data folder).
inline std::vector<fs::path> crash_reports_in(const fs::path& folder) {
    std::vector<fs::path> reports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with("crash-")) reports.push_back(entry.path());
    std::sort(reports.begin(), reports.end());
    return reports;
}

// A fresh folder under the system's temporary folder.
inline fs::path make_temp_dir(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("talvio-" + tag + "-XXXXXX")).string();
    char* made = ::mkdtemp(pattern.data());
    return made ? fs::path(made) : fs::path();
}

// The environment of the tests' child processes: PATH and HOME, no display, plus `extra`.
inline std::map<std::string, std::string> base_env(const fs::path& home) {
    std::map<std::string, std::string> env;
    if (const char* path = std::getenv("PATH")) env["PATH"] = path;
    env["HOME"] = home.string();
    return env;
}

// Starts argv (looked up on the PATH when its name has no "/") with exactly the environment `env`,
// in `folder` (empty: this one), its standard input from `in_file` (empty: /dev/null) and its output
// and error output into files. A program that cannot start gives a Process without a pid.
inline tal::Process spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                          const fs::path& out_file, const fs::path& err_file, const fs::path& folder = {},
                          const fs::path& in_file = {}) {
    tal::ProcessOptions options{in_file.empty() ? tal::Stdio::Null : tal::Stdio::File, tal::Stdio::File,
                                tal::Stdio::File};
    options.in_file = in_file.string();
    options.out_file = out_file.string();
    options.err_file = err_file.string();
    options.folder = folder.string();
    std::vector<std::string> env_text;
    for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
    options.environment = std::move(env_text);
    auto started = tal::Process::start(argv, options);
    return started ? std::move(*started) : tal::Process();
}

// The exit status; -1 when ended by a signal, -2 when nothing was started.
inline int wait_status(tal::Process& process) {
    if (process.pid() <= 0) return -2;
    auto status = process.wait();
    if (!status) return -2;
    return status->exited ? status->code : -1;
}
inline int wait_status(tal::Process&& process) { return wait_status(process); }

// Runs a command as spawn() starts it and waits; its output and error output are read back.
inline Run run_command(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                       const fs::path& folder, const fs::path& out_file, const fs::path& err_file,
                       const fs::path& in_file = {}) {
    Run r;
    tal::Process process = spawn(argv, env, out_file, err_file, folder, in_file);
    r.status = process.pid() > 0 ? wait_status(process) : -3;
    r.out = read_file(out_file);
    r.err = read_file(err_file);
    return r;
}

// Runs the program in `folder` with its standard input read from `input` (empty: /dev/null), its
// output and error output in files in `work`; waits for it.
inline Run run_in(const fs::path& folder, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env, const fs::path& work, const fs::path& input = {}) {
    std::vector<std::string> argv{TALVIO_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, env, folder, work / "stdout.txt", work / "stderr.txt", input);
}

// Runs the program with the arguments and the environment; waits for it.
inline Run run_program(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                       const fs::path& work) {
    std::vector<std::string> argv{TALVIO_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    Run r = run_command(argv, env, {}, work / "stdout.txt", work / "stderr.txt");
    if (r.status == -3) r.status = -2;
    return r;
}

// A size in KiB from /proc/self/status, e.g. "VmRSS" or "VmHWM" (the peak resident size, which
// writing "5" to /proc/self/clear_refs resets); -1 when not found.
inline long memory_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// The program's path as the PATH finds it, or "" when it is not there.
inline std::string path_of_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

inline bool program_on_path(const std::string& name) { return !path_of_program(name).empty(); }

// Polls until the file holds the text; false after a generous limit (not a speed check).
inline bool wait_for_text(const fs::path& file, const std::string& text, int limit_seconds = 120) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (read_file(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A log line without its 24-character time stamp ("YYYY-MM-DD hh:mm:ss UTC ").
inline std::vector<std::string> log_messages(const fs::path& log) {
    std::vector<std::string> messages;
    for (auto& line : lines_of(read_file(log))) messages.push_back(line.size() > 24 ? line.substr(24) : line);
    return messages;
}

}  // namespace test
