// Requests refused by their limits cost little, whatever their kind: tal-json is given one 50 MB line of
// each shape (a list of 16.7 million items, a matrix of 10,417 rows of 2,400 numbers, an object of 4
// million members, 50 million open brackets) as each kind of request (solve, ask, search, figures, an
// unknown kind, a bare array, a solve with a second member), and must refuse it in well under 2 s and
// 200 MB. Each run is a tal-json process of its own, so peak_rss_MB is that run's peak resident memory,
// its one held line included; the time is that of the whole process, start-up included. The engine's
// solve and figure entries read the same lines in-process (their peak_rss_MB is this process's, which
// holds the lines itself).
//
// tal-json is run as tal_json_run.hpp says.
#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal_json_run.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

using bench::refused;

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

void BM_TalJson(benchmark::State& state, std::string_view kind, Shape shape) {
    bench::measure_refusal(state, request_of(kind, shape()), 90);
}

#define TAL_JSON_CASES(kind)                                           \
    BENCHMARK_CAPTURE(BM_TalJson, kind##_list, #kind, long_list)       \
        ->UseManualTime()                                              \
        ->Unit(benchmark::kMillisecond)                                \
        ->Iterations(1);                                               \
    BENCHMARK_CAPTURE(BM_TalJson, kind##_matrix, #kind, wide_matrix)   \
        ->UseManualTime()                                              \
        ->Unit(benchmark::kMillisecond)                                \
        ->Iterations(1);                                               \
    BENCHMARK_CAPTURE(BM_TalJson, kind##_object, #kind, many_members)  \
        ->UseManualTime()                                              \
        ->Unit(benchmark::kMillisecond)                                \
        ->Iterations(1);                                               \
    BENCHMARK_CAPTURE(BM_TalJson, kind##_nested, #kind, open_brackets) \
        ->UseManualTime()                                              \
        ->Unit(benchmark::kMillisecond)                                \
        ->Iterations(1)

TAL_JSON_CASES(solve);
TAL_JSON_CASES(ask);
TAL_JSON_CASES(search);
TAL_JSON_CASES(figures);
TAL_JSON_CASES(nope);
TAL_JSON_CASES(bare_array);
TAL_JSON_CASES(solve_and_more);

// The engine's own entries, given the request text as the desktop gives it.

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
    state.counters["peak_rss_MB"] = bench::own_peak_rss_mb();
}

#define ENGINE_CASES(entry, figures)                                                                                   \
    BENCHMARK_CAPTURE(BM_Engine, entry##_list, figures, long_list)->Unit(benchmark::kMillisecond)->Iterations(1);      \
    BENCHMARK_CAPTURE(BM_Engine, entry##_matrix, figures, wide_matrix)->Unit(benchmark::kMillisecond)->Iterations(1);  \
    BENCHMARK_CAPTURE(BM_Engine, entry##_object, figures, many_members)->Unit(benchmark::kMillisecond)->Iterations(1); \
    BENCHMARK_CAPTURE(BM_Engine, entry##_nested, figures, open_brackets)->Unit(benchmark::kMillisecond)->Iterations(1)

ENGINE_CASES(solve_json, false);
ENGINE_CASES(figures_for_request, true);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv); }
