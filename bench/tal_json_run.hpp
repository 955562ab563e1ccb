#pragma once
// tal_json_run: one tal-json process answering one line, timed, with its peak resident memory. Shared by
// the benchmarks of refused requests, whose main is run_benchmarks.
//
// tal-json is looked for beside the benchmark's build folder (../tools/tal-json/tal-json); TAL_JSON
// names another one.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

extern char** environ;

namespace bench {

inline std::filesystem::path tal_json_path() {
    if (const char* named = std::getenv("TAL_JSON")) return named;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools/tal-json/tal-json";
}

inline int memory_file(const char* name, std::string_view contents) {
    int fd = memfd_create(name, 0);
    if (fd < 0) return -1;
    for (size_t done = 0; done < contents.size();) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0) return -1;
        done += static_cast<size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

struct Run {
    std::string answer;  // its first 200 bytes
    double seconds = 0;
    double peak_rss_mb = 0;
};

// The peak memory the kernel reports for a child counts what its parent held when it was started,
// and this benchmark holds the 50 MB line: so tal-json is started by a fresh, small copy of this
// program (run with --measure), which reports the peak of its own child on standard error.
inline int measure_child(const char* path) {
    pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    std::fprintf(stderr, "%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// One tal-json process answering one line.
inline Run run_tal_json(const std::string& line) {
    Run run;
    const std::string path = tal_json_path().string();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    int in = memory_file("request", line + "\n");
    int out = memory_file("answer", "");
    int peak = memory_file("peak", "");
    if (in < 0 || out < 0 || peak < 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, peak, STDERR_FILENO);
    char measure[] = "--measure";
    char* argv[] = {const_cast<char*>(self.c_str()), measure, const_cast<char*>(path.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char text[200];
        ssize_t n = ::pread(peak, text, sizeof text - 1, 0);
        text[n > 0 ? n : 0] = '\0';
        run.peak_rss_mb = std::atof(text) / 1024.0;
        n = ::pread(out, text, sizeof text, 0);
        run.answer.assign(text, n > 0 ? static_cast<size_t>(n) : 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in);
    ::close(out);
    ::close(peak);
    return run;
}

// A refusal is an error line or an outcome other than SOLVED; figures refuse with an empty list.
inline bool refused(const std::string& answer) {
    return answer.starts_with("{\"error\":") || answer.starts_with("[]") ||
           (answer.starts_with("{\"outcome\":") && !answer.starts_with("{\"outcome\":\"SOLVED\""));
}

// One line given to tal-json as the benchmark's one iteration, which must refuse it.
inline void measure_refusal(benchmark::State& state, const std::string& line, size_t label_length) {
    Run run;
    for (auto _ : state) {
        run = run_tal_json(line);
        state.SetIterationTime(run.seconds);
        if (!refused(run.answer)) state.SkipWithError(("not refused: " + run.answer).c_str());
    }
    state.counters["line_MB"] = double(line.size()) / 1e6;
    state.counters["peak_rss_MB"] = run.peak_rss_mb;
    state.SetLabel(run.answer.substr(0, label_length));
}

// The peak resident memory of this process.
inline double own_peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The benchmarks, or with "--measure PATH" the small copy of this program that runs one tal-json.
inline int run_benchmarks(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--measure") return measure_child(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
