// Requests refused by their limits cost little: a 50 MB solve request whose list holds 16.7 million
// items is refused by the list's item limit, and one opening 25 million lists by the nesting limit,
// each in well under 2 s and 200 MB. The line is built once; the counter peak_rss_MB is the process's
// peak resident memory after the run, the line's own 50 MB included.
#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

namespace {

constexpr size_t list_items = 16'777'216;
constexpr size_t open_brackets = 25'000'000;

std::string solve_line(const std::string& counts) {
    return R"({"key": "bio_shannon_diversity", "inputs": {"counts": )" + counts + R"(, "base": "e"}})";
}

std::string long_list() {
    std::string list = "[";
    list.reserve(3 * list_items);
    for (size_t i = 0; i < list_items; ++i) list += i == 0 ? "1" : ", 1";
    return list + "]";
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void run(benchmark::State& state, const std::string& line, std::string_view expected) {
    const tal::Model& model = bio::model_entry();
    for (auto _ : state) {
        std::string answer = tal::solve_json(model, line);
        if (answer.find(expected) == std::string::npos) state.SkipWithError(answer.substr(0, 200).c_str());
        benchmark::DoNotOptimize(answer);
    }
    state.counters["line_MB"] = double(line.size()) / 1e6;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_RefusedLongList(benchmark::State& state) {
    run(state, solve_line(long_list()), "counts: allows at most 500 entries, got 16777216.");
}
BENCHMARK(BM_RefusedLongList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefusedDeepNesting(benchmark::State& state) {
    run(state, solve_line(std::string(open_brackets, '[') + "]"), "nesting too deep at line 1 column");
}
BENCHMARK(BM_RefusedDeepNesting)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
