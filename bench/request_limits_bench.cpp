// Requests refused by their limits cost little, whatever their kind: tal-json is given one 50 MB line of
// each shape (a list of 16.7 million items, a matrix of 10,417 rows of 2,400 numbers, an object of 4
// million members, 50 million open brackets) as each kind of request (solve, ask, search, figures, an
// unknown kind, a bare array, a solve with a second member), and must refuse it in well under 2 s and
// 200 MB. Each run is a tal-json process of its own, so peak_rss_MB is that run's peak resident memory,
// its one held line included; the time is that of the whole process, start-up included. The engine's
// solve and figure entries read the same lines in-process (their peak_rss_MB is this process's, which
// holds the lines itself).
//
// tal-json is looked for beside this benchmark's build folder (../tools/tal-json/tal-json); TAL_JSON
// names another one.
#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"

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

namespace {

constexpr size_t line_bytes = 50'000'000;

// The shapes, each about 50 MB of JSON text.
std::string long_list() {
    std::string list = "[1";
    list.reserve(line_bytes + 16);
    while (list.size() + 3 < line_bytes) list += ", 1";
    return list + "]";
}

std::string wide_matrix() {
    std::string row = "[1";
    for (int i = 1; i < 2'400; ++i) row += ",1";
    row += "]";
    std::string matrix = "[" + row;
    matrix.reserve(line_bytes + row.size() + 16);
    while (matrix.size() + row.size() + 1 < line_bytes) matrix += "," + row;
    return matrix + "]";
}

std::string many_members() {
    std::string object = "{\"k0\":1";
    object.reserve(line_bytes + 32);
    for (size_t i = 1; object.size() + 16 < line_bytes; ++i) object += ",\"k" + std::to_string(i) + "\":1";
    return object + "}";
}

std::string open_brackets() { return std::string(line_bytes, '['); }

using Shape = std::string (*)();

// A request of each kind around a value.
std::string input_request(std::string_view kind, const std::string& value) {
    return "{\"" + std::string(kind) + "\": {\"key\": \"bio_upgma\", \"inputs\": {\"D\": " + value + "}}}";
}

std::string request_of(std::string_view kind, const std::string& value) {
    if (kind == "solve" || kind == "figures") return input_request(kind, value);
    if (kind == "bare_array") return "[" + value + "]";
    if (kind == "solve_and_more") return input_request("solve", value).insert(1, "\"ask\": \"x\", ");
    return "{\"" + std::string(kind) + "\": " + value + "}";
}

std::filesystem::path tal_json_path() {
    if (const char* named = std::getenv("TAL_JSON")) return named;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools/tal-json/tal-json";
}

int memory_file(const char* name, std::string_view contents) {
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
int measure_child(const char* path) {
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
Run run_tal_json(const std::string& line) {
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
bool refused(const std::string& answer) {
    return answer.starts_with("{\"error\":") || answer.starts_with("[]") ||
           (answer.starts_with("{\"outcome\":") && !answer.starts_with("{\"outcome\":\"SOLVED\""));
}

void BM_TalJson(benchmark::State& state, std::string_view kind, Shape shape) {
    const std::string line = request_of(kind, shape());
    Run run;
    for (auto _ : state) {
        run = run_tal_json(line);
        state.SetIterationTime(run.seconds);
        if (!refused(run.answer)) state.SkipWithError(("not refused: " + run.answer).c_str());
    }
    state.counters["line_MB"] = double(line.size()) / 1e6;
    state.counters["peak_rss_MB"] = run.peak_rss_mb;
    state.SetLabel(run.answer.substr(0, 90));
}

#define TAL_JSON_CASES(kind)                                                                                     \
    BENCHMARK_CAPTURE(BM_TalJson, kind##_list, #kind, long_list)->UseManualTime()->Unit(benchmark::kMillisecond) \
        ->Iterations(1);                                                                                         \
    BENCHMARK_CAPTURE(BM_TalJson, kind##_matrix, #kind, wide_matrix)                                             \
        ->UseManualTime()                                                                                        \
        ->Unit(benchmark::kMillisecond)                                                                          \
        ->Iterations(1);                                                                                         \
    BENCHMARK_CAPTURE(BM_TalJson, kind##_object, #kind, many_members)                                            \
        ->UseManualTime()                                                                                        \
        ->Unit(benchmark::kMillisecond)                                                                          \
        ->Iterations(1);                                                                                         \
    BENCHMARK_CAPTURE(BM_TalJson, kind##_nested, #kind, open_brackets)                                           \
        ->UseManualTime()                                                                                        \
        ->Unit(benchmark::kMillisecond)                                                                          \
        ->Iterations(1)

TAL_JSON_CASES(solve);
TAL_JSON_CASES(ask);
TAL_JSON_CASES(search);
TAL_JSON_CASES(figures);
TAL_JSON_CASES(nope);
TAL_JSON_CASES(bare_array);
TAL_JSON_CASES(solve_and_more);

// The engine's own entries, given the request text as the desktop gives it.
double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_Engine(benchmark::State& state, bool figures, Shape shape) {
    const tal::Model& model = bio::model_entry();
    const std::string value = shape();
    const std::string request = "{\"key\": \"bio_upgma\", \"inputs\": {\"D\": " + value + "}}";
    for (auto _ : state) {
        std::string answer = figures ? tal::figures_for_request(model, request) : tal::solve_json(model, request);
        if (!refused(answer)) state.SkipWithError(answer.substr(0, 200).c_str());
        benchmark::DoNotOptimize(answer);
    }
    state.counters["line_MB"] = double(request.size()) / 1e6;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

#define ENGINE_CASES(entry, figures)                                                                               \
    BENCHMARK_CAPTURE(BM_Engine, entry##_list, figures, long_list)->Unit(benchmark::kMillisecond)->Iterations(1);   \
    BENCHMARK_CAPTURE(BM_Engine, entry##_matrix, figures, wide_matrix)->Unit(benchmark::kMillisecond)->Iterations(1); \
    BENCHMARK_CAPTURE(BM_Engine, entry##_object, figures, many_members)->Unit(benchmark::kMillisecond)->Iterations(1); \
    BENCHMARK_CAPTURE(BM_Engine, entry##_nested, figures, open_brackets)->Unit(benchmark::kMillisecond)->Iterations(1)

ENGINE_CASES(solve_json, false);
ENGINE_CASES(figures_for_request, true);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--measure") return measure_child(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
