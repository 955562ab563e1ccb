// The loop the procedure benchmarks share: one request solved through the JSON solve entry per
// iteration, as the desktop makes it (coercion, the procedure, its self-check run, the outcome
// text), after a first solve that proves the request gives the outcome the benchmark means to time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"

namespace bench {

// A typed list: n entries made by f(i), separated by ", ".
template <typename F>
std::string typed_list(int n, F f) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i) text += ", ";
        text += f(i);
    }
    return text;
}

// A number as a user types it, to 12 significant digits.
inline std::string number(double x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.12g", x);
    return buffer;
}

// A solve request of `key` whose inputs object holds `inputs` (its members without the braces).
inline std::string request(std::string_view key, const std::string& inputs) {
    return std::string(R"({"key":")") + std::string(key) + R"(","inputs":{)" + inputs + "}}";
}

// Times the solve of `request`; skipped with the answer when it does not give `outcome`.
inline void solve_expecting(benchmark::State& state, const std::string& request, std::string_view outcome) {
    const tal::Model& model = bio::model_entry();
    std::string first = tal::solve_json(model, request);
    if (!first.starts_with(std::string(R"({"outcome":")") + std::string(outcome) + '"')) {
        state.SkipWithError(first.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(tal::solve_json(model, request));
}

inline void solve(benchmark::State& state, const std::string& request) { solve_expecting(state, request, "SOLVED"); }

// A request the procedure refuses, timed all the same: the refusal must come as fast as an answer.
inline void refuse(benchmark::State& state, const std::string& request) {
    solve_expecting(state, request, "INVALID_INPUT");
}

}  // namespace bench
