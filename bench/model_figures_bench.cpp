// The model's own figures against the solves they are made of: the figures of one answer should
// take at most 1.5 × (runs made × the median time of one solve of that capability, measured in the
// same run). The counter "ratio" is that quotient; "runs" the runs the figures made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "figures/model_figures.hpp"
#include "tal/engine.hpp"
#include "tal/figure_services.hpp"

namespace {

struct Case {
    const char* key;
    tal::InputList inputs;
};

tal::InputValue text(std::string s) { return tal::InputValue::text(std::move(s)); }

std::string sequence(size_t n, const char* alphabet, size_t size) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += alphabet[(i * 7 + i / 13) % size];
    return s;
}

const Case& figure_case(int which) {
    static const Case cases[] = {
        {"bio_gc_content", {{"seq", text(sequence(1000, "ACGT", 4))}}},
        {"bio_isoelectric_point", {{"seq", text("MKTAYIAKQRQISFVKSHFSRQ")}}},
        {"bio_protein_local_blosum62",
         {{"seq1", text(sequence(16, "ACDEFGHIKLMNPQRSTVWY", 20))},
          {"seq2", text(sequence(16, "WYACDEFGHIKLMNPQRSTV", 20))},
          {"open", text("-10")},
          {"extend", text("-1")}}},
    };
    return cases[which];
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ModelFiguresAgainstSolves(benchmark::State& state) {
    bio::register_model();
    const tal::Model& model = bio::model_entry();
    const Case& c = figure_case(static_cast<int>(state.range(0)));
    state.SetLabel(c.key);
    tal::SolveOutcome answer = tal::solve(model, c.key, c.inputs, std::nullopt);
    double figures_ms = 0;
    uint32_t runs = 0;
    for (auto _ : state) {
        tal::FigureContext context;
        context.model = &model;
        context.key = c.key;
        context.inputs = c.inputs;
        context.answer = answer;
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bio::model_figures(context));
        figures_ms = ms_since(start);
        runs = context.runs;
    }
    std::vector<double> solves;
    for (int i = 0; i < 31; ++i) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tal::solve(model, c.key, c.inputs, std::nullopt));
        solves.push_back(ms_since(start));
    }
    std::nth_element(solves.begin(), solves.begin() + 15, solves.end());
    state.counters["runs"] = runs;
    state.counters["solve_ms"] = solves[15];
    state.counters["figures_ms"] = figures_ms;
    state.counters["ratio"] = figures_ms / (runs * solves[15]);
}

BENCHMARK(BM_ModelFiguresAgainstSolves)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
