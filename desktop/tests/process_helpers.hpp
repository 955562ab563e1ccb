#pragma once
// Runs the program (or another command) from an argument vector with a chosen environment and
// collects its status and output, for the end-to-end tests.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

// Standard input is the null device, or `input` (a descriptor the caller keeps) when given.
inline pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   const fs::path& out_file, const fs::path& err_file, bool search_path = false, int input = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env_text;
    for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = search_path ? posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data())
                         : posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

inline int wait_status(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the program in `folder` with its standard input read from `input`, its output and error
// output in files in `work`; waits for it.
inline Run run_in(const fs::path& folder, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env, const fs::path& work,
                  const fs::path& input = "/dev/null") {
    std::vector<std::string> argv{TALVIO_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path out = work / "stdout.txt", err = work / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env_text;
    for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
    std::vector<char*> cargs, envp;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargs.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Run r;
    r.status = rc == 0 ? wait_status(pid) : -3;
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

// Runs the program with the arguments and the environment; waits for it.
inline Run run_program(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                       const fs::path& work) {
    std::vector<std::string> argv{TALVIO_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    fs::path out = work / "stdout.txt", err = work / "stderr.txt";
    Run r;
    r.status = wait_status(spawn(argv, env, out, err));
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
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
