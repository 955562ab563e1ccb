// The population-genetics figures that make the most runs, against the solves they are made of: the
// field of effective size for N_m 10 and N_f 90 (165 runs) and the haploid-selection trajectories
// for s 0.3 (200 runs) should each take at most 1.5 × (runs × the median time of one solve of that
// capability, measured in the same run). The counter "ratio" is that quotient, "runs" the runs made.
// The median solve is taken over the inputs the figure itself passes, as their cost may depend on
// them (the generations of a trajectory).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

const Case& figure_case(int which) {
    static const Case cases[] = {
        {"bio_ne_sex_ratio", {{"N_m", text("10")}, {"N_f", text("90")}}},
        {"bio_haploid_selection", {{"p0", text("0.1")}, {"s", text("0.3")}, {"t", text("10")}}},
    };
    return cases[which];
}

// The inputs of the figure's own runs: every cell of the field, every point of every curve.
std::vector<tal::InputList> baseline_inputs(const Case& c) {
    std::vector<tal::InputList> out;
    if (std::string_view(c.key) == "bio_ne_sex_ratio") {
        const double females[] = {45, 51, 58, 64, 71, 77, 84, 90, 96, 103, 109, 116, 122, 129, 135};
        for (int64_t males = 5; males <= 15; ++males)
            for (double f : females)
                out.push_back({{"N_m", tal::InputValue::integer(males)},
                               {"N_f", tal::InputValue::integer(static_cast<int64_t>(f))}});
        return out;
    }
    for (double s : {0.25, 0.3, 0.5, 1.0, 2.0})
        for (int k = 1; k <= 40; ++k)
            out.push_back({{"p0", text("0.1")},
                           {"s", tal::InputValue::number(s)},
                           {"t", tal::InputValue::integer(k)}});  // t 10: the times 1 … 40
    return out;
}

void BM_PopgenFiguresAgainstSolves(benchmark::State& state) {
    bio::register_model();
    const tal::Model& model = bio::model_entry();
    const Case& c = figure_case(static_cast<int>(state.range(0)));
    state.SetLabel(c.key);
    tal::SolveOutcome answer = tal::solve(model, c.key, c.inputs, std::nullopt);
    std::vector<double> figure_times;
    uint32_t runs = 0;
    size_t figures = 0;
    for (auto _ : state) {
        tal::FigureContext context;
        context.model = &model;
        context.key = c.key;
        context.inputs = c.inputs;
        context.answer = answer;
        double start = cpu_ms();
        std::vector<tal::FigureRecord> records = bio::model_figures(context);
        figure_times.push_back(cpu_ms() - start);
        runs = context.runs;
        figures = records.size();
    }
    if (figures != 1) {
        state.SkipWithError("the figure was not drawn");
        return;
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

BENCHMARK(BM_PopgenFiguresAgainstSolves)->DenseRange(0, 1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
