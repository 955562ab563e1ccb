// The model's own figures against the solves they are made of: the figures of one answer should
// take at most 1.5 × (runs made × the median time of one solve of that capability, measured in the
// same run). The counter "ratio" is that quotient; "runs" the runs the figures made. Where the cost
// of a solve depends strongly on the swept input (the progress curves' times, the chemostat's
// dilution rates), the median is taken over solves at the swept values, as the figures make them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "figures/model_figures.hpp"
#include "tal/engine.hpp"
#include "tal/engine/figure_services.hpp"
#include "thread_time.hpp"

namespace {

using bench::cpu_ms;
using bench::median_of;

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
        {"bio_michaelis_menten_progress",
         {{"S0", text("10")}, {"Vmax", text("1")}, {"Km", text("2")}, {"t", text("5")}}},
        {"bio_chemostat_steady_state",
         {{"mu_max", text("1")}, {"Ks", text("1")}, {"Y", text("0.5")}, {"D", text("0.5")}, {"S0", text("10")}}},
    };
    return cases[which];
}

// The inputs of solves that stand for the figure's runs: the request itself, or the request with
// the swept input set along the figure's own sweep.
std::vector<tal::InputList> baseline_inputs(const Case& c) {
    auto with = [&](std::vector<std::pair<const char*, double>> changes) {
        tal::InputList inputs;
        for (const auto& [name, value] : c.inputs)
            inputs.emplace_back(name, tal::InputValue::text(std::get<std::string>(value.value)));
        for (const auto& [name, x] : changes)
            for (auto& input : inputs)
                if (input.first == name) input.second = tal::InputValue::number(x);
        return inputs;
    };
    std::vector<tal::InputList> out;
    std::string_view key = c.key;
    if (key == "bio_michaelis_menten_progress") {
        for (int i = 0; i <= 100; ++i) out.push_back(with({{"t", 29.36 * i / 100}}));
        for (double s0 : {0.4, 4.0, 40.0})
            for (int j = 0; j < 60; ++j) out.push_back(with({{"S0", s0}, {"t", 40.6 * j / 59}}));
    } else if (key == "bio_chemostat_steady_state") {
        for (int i = 0; i < 90; ++i) out.push_back(with({{"D", 0.005 + 0.995 * i / 89}}));
    } else {
        for (int i = 0; i < 31; ++i) out.push_back(c.inputs);
    }
    return out;
}

void BM_ModelFiguresAgainstSolves(benchmark::State& state) {
    bio::register_model();
    const tal::Model& model = bio::model_entry();
    const Case& c = figure_case(static_cast<int>(state.range(0)));
    state.SetLabel(c.key);
    tal::SolveOutcome answer = tal::solve(model, c.key, c.inputs, std::nullopt);
    std::vector<double> figure_times;
    uint32_t runs = 0;
    for (auto _ : state) {
        tal::FigureContext context;
        context.model = &model;
        context.key = c.key;
        context.inputs = c.inputs;
        context.answer = answer;
        double start = cpu_ms();
        benchmark::DoNotOptimize(bio::model_figures(context));
        figure_times.push_back(cpu_ms() - start);
        runs = context.runs;
    }
    std::vector<double> solves;
    for (const tal::InputList& inputs : baseline_inputs(c)) {
        double start = cpu_ms();
        benchmark::DoNotOptimize(tal::solve(model, c.key, inputs, std::nullopt));
        solves.push_back(cpu_ms() - start);
    }
    double solve_ms = median_of(solves);
    double figures_ms = median_of(figure_times);
    state.counters["runs"] = runs;
    state.counters["solve_ms"] = solve_ms;
    state.counters["figures_ms"] = figures_ms;
    state.counters["ratio"] = figures_ms / (runs * solve_ms);
}

BENCHMARK(BM_ModelFiguresAgainstSolves)->DenseRange(0, 4)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
