// The figure budget's evaluation against a plain solve of the same inputs (the budget's bookkeeping
// must add at most 5 %), and how long an evaluation loop on a costly capability runs before the
// budget stops it: within 250 ms plus one solve with the clock on, and within about 1.1 × 450 ms when
// the request gives the solve time and switches the clock off.
//
// And every capability's figures on its worked example against the figure clock's 250 ms
// (BM_EveryCapabilityAgainstTheClock): the part the clock counts should take at most a quarter of it,
// so that a machine four times slower than a quiet core still draws the whole list. Run it on one
// core, quiet and beside busy ones, e.g.
//   taskset -c 2 build/bench/figures_bench --benchmark_filter=EveryCapability
//
// Runs on the 8-core development machine, core 5, the clocked part's median, after the flux-balance
// simplex passed over its zeros (flux balance was 82.6 ms before, 37.0 after, back to back on the
// busy machine):
//   quiet (load average 2.5):     worst 47.5 ms (competitive inhibition fit), the Hill fit 33.2, the
//                                 Michaelis-Menten fit 26.5, flux balance 20.0; 0 of 83 over a
//                                 quarter of the 250 ms, every other one under 4 ms
//   two busy loops on core 5:     worst 216.5 ms (competitive inhibition fit), Hill 170.0,
//                                 Michaelis-Menten 130.0, flux balance 98.1; 4 of 83 over a quarter
//   the machine busy with others (load average 8 to 20), alone on core 5: worst 76.7 ms, 1 over
// so where a core is shared three ways the three fits came near a clock of real time, and
// scripts/figure-lists.py, with a busy loop on every core, saw them cut in the window (11 of 1992
// lists in four runs, flux balance once among them).
//
// The clock now counts the time the figures' thread runs, so a core shared with others no longer
// brings the list near it. The same runs on core 3, the machine busy with a build on two other
// cores (load average 3.7):
//   alone on core 3:              worst 80.0 ms (competitive inhibition fit), Hill 51.3,
//                                 Michaelis-Menten 41.1, flux balance 36.7; 1 of 83 over a quarter
//   two busy loops on core 3:     worst 81.7 ms, Hill 53.8, Michaelis-Menten 43.9, flux balance
//                                 40.2; 1 of 83 over a quarter, none near the 250 ms
// and two runs of scripts/figure-lists.py with six busy loops (load average about 20) cut none of
// their 996 lists and drew the same 220 figures in each.
#include "bio/lib.hpp"
#include "compute.hpp"
#include "data/capability.hpp"
#include "data/index.hpp"
#include "tal/engine.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal/py/value.hpp"
#include "thread_time.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct Example {
    const char* key;
    tal::InputList inputs;
};

tal::InputValue text(std::string s) { return tal::InputValue::text(std::move(s)); }

const Example& example(int which) {
    static const Example examples[] = {
        {"bio_gc_content", {{"seq", text("ATGCGCGA")}}},
        {"bio_ace", {{"counts", text("1, 1, 2, 3, 5, 8, 20, 50")}, {"rare_threshold", text("10")}}},
        {"bio_global_alignment_affine",
         {{"seq1", text("ACGTTTACG")},
          {"seq2", text("ACGACG")},
          {"match", text("2")},
          {"mismatch", text("-1")},
          {"open", text("-5")},
          {"extend", text("-1")}}},
    };
    return examples[which];
}

const tal::Model& model() {
    bio::register_model();
    return bio::model_entry();
}

void BM_PlainSolve(benchmark::State& state) {
    const Example& e = example(static_cast<int>(state.range(0)));
    state.SetLabel(e.key);
    for (auto _ : state) benchmark::DoNotOptimize(tal::solve(model(), e.key, e.inputs, std::nullopt));
}

void BM_EvaluatePoint(benchmark::State& state) {
    const Example& e = example(static_cast<int>(state.range(0)));
    state.SetLabel(e.key);
    tal::FigureBudget budget = tal::make_figure_budget(model(), e.key, std::nullopt, std::nullopt, std::nullopt, false);
    tal::use_cached_baseline(budget, 1'000'000);
    for (auto _ : state) {
        budget.used = 0;  // the same budget serves every iteration
        budget.spent = 0;
        benchmark::DoNotOptimize(tal::evaluate_point(budget, e.inputs));
    }
}

BENCHMARK(BM_PlainSolve)->DenseRange(0, 2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EvaluatePoint)->DenseRange(0, 2)->Repetitions(5)->ReportAggregatesOnly(true);

tal::InputList long_alignment() {
    std::string a, b;
    const char letters[] = "ACGT";
    for (int i = 0; i < 1000; ++i) {
        a += letters[(i * 7 + i / 13) % 4];
        b += letters[(i * 5 + i / 11) % 4];
    }
    return {{"seq1", text(a)},        {"seq2", text(b)},    {"match", text("2")},
            {"mismatch", text("-1")}, {"open", text("-5")}, {"extend", text("-1")}};
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Evaluations until the budget refuses, as a figure sweep would run them. Counters: the loop's time,
// one solve's time and the evaluations made; range(0) = 1 runs with the clock, 0 with "ms" and no clock.
void BM_AlignmentLoopUnderBudget(benchmark::State& state) {
    bool clock = state.range(0) == 1;
    tal::InputList inputs = long_alignment();
    const char* key = "bio_global_alignment_affine";
    double solve_ms = 0, loop_ms = 0, evaluations = 0;
    for (auto _ : state) {
        // The baseline, as the desktop solves it before asking for figures: its time and steps.
        uint64_t steps_before = tal::py::work_limit().counter;
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tal::solve(model(), key, inputs, std::nullopt));
        solve_ms = ms_since(start);
        uint64_t steps = tal::py::work_limit().counter - steps_before;
        tal::FigureBudget budget = tal::make_figure_budget(
            model(), key, std::nullopt, std::nullopt, clock ? std::nullopt : std::optional<double>(solve_ms), clock);
        tal::use_cached_baseline(budget, steps);
        start = std::chrono::steady_clock::now();
        evaluations = 0;
        while (tal::evaluate_point(budget, inputs) || !tal::budget_refuses(budget)) ++evaluations;
        loop_ms = ms_since(start);
        state.counters["solve_steps"] = static_cast<double>(steps);
        state.counters["tried"] = static_cast<double>(budget.used);
    }
    state.counters["solve_ms"] = solve_ms;
    state.counters["loop_ms"] = loop_ms;
    state.counters["evaluations"] = evaluations;
    state.counters["limit_ms"] = clock ? 250 + solve_ms : 1.1 * 450;
}

BENCHMARK(BM_AlignmentLoopUnderBudget)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// Figures of one answer as the desktop asks for them: the clock on and the answer cached by the solve
// just made on this thread. Compared with BM_SolveAsCached of the same request: at most 650 × one
// solve, and a median under 100 ms.
const char* const figure_requests[] = {
    R"({"key": "bio_gc_content", "inputs": {"seq": "ATGCGCGA"}})",
    R"({"key": "bio_protein_net_charge", "inputs": {"seq": "INGAR", "pH": "7"}})",
    R"({"key": "bio_shannon_diversity", "inputs": {"counts": "[50, 30, 20]", "base": "2"}})",
    R"({"key": "bio_hamming_distance", "inputs": {"seq1": "GAGCCTACTAACGGGAT", "seq2": "CATCGTAATGACGGCCT"}})",
    R"({"key": "bio_reverse_complement", "inputs": {"seq": "ATGCCGTA"}})",
    R"({"key": "bio_restriction_sites", "inputs": {"seq": "AAGAATTCTTGAATTCGGATCC", "enzyme": "EcoRI"}})",
    R"({"key": "bio_amino_acid_composition", "inputs": {"seq": "MAAAK"}})",
    R"({"key": "bio_ace", "inputs": {"counts": "[1, 1, 2, 3, 5, 8, 20, 50]", "rare_threshold": "10"}})",
    R"({"key": "bio_cross_genotype_probability", "inputs": {"parent1": "Aa", "parent2": "Aa", "offspring": "Aa"}})",
    R"({"key": "bio_pedigree_inbreeding", "inputs": {"pedigree": "P-S, Q-S, P-D, Q-D, S-X, D-X", "individual": "X"}})",
};
constexpr int figure_request_count = sizeof(figure_requests) / sizeof(figure_requests[0]);

void BM_SolveAsCached(benchmark::State& state) {
    const char* request = figure_requests[state.range(0)];
    state.SetLabel(request);
    for (auto _ : state) benchmark::DoNotOptimize(tal::solve_json(model(), request));
}

void BM_FiguresOfAnAnswer(benchmark::State& state) {
    const char* request = figure_requests[state.range(0)];
    state.SetLabel(request);
    tal::solve_json(model(), request);
    for (auto _ : state) benchmark::DoNotOptimize(tal::figures_for_request(model(), request));
}

BENCHMARK(BM_SolveAsCached)->DenseRange(0, figure_request_count - 1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_FiguresOfAnAnswer)
    ->DenseRange(0, figure_request_count - 1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The worked example of every capability in the index, as the desktop's form sends it.
const std::vector<std::string>& worked_requests() {
    static const std::vector<std::string> requests = [] {
        std::vector<std::string> texts;
        const talvio::IndexModel* row = talvio::find_index_model(talvio::load_model_index(), "computational_biology");
        for (const auto& topic : row->topics)
            for (const auto& cap : topic.caps)
                if (auto data = talvio::load_capability(cap.id))
                    texts.push_back(talvio::build_solve_request({data->key, data->inputs, data->target}).text);
        return texts;
    }();
    return requests;
}

// To the budget, time stands still, so the clock never cuts and the list drawn is the whole one;
// the real time and the thread's running time of every read are kept. With a cached baseline the
// second read is the restart after the model's figures, from which the clock counts.
struct StandingClock final : tal::MonotonicClock {
    uint64_t now_us() const override {
        reads.push_back(std::chrono::steady_clock::now());
        work_reads.push_back(tal::figure_work_clock_source().now_us());
        return 0;
    }
    mutable std::vector<std::chrono::steady_clock::time_point> reads;
    mutable std::vector<uint64_t> work_reads;
};

constexpr double clock_budget_ms = tal::figure_clock_limit_us / 1000.0;

// Counters, medians over the iterations: "clocked_ms" what the figure clock counts (the time the
// thread runs the engine's figures, from the restart to the end), "all_ms" the whole request, "model_ms" the model's own
// figures before the restart, "cpu_ms" the thread's CPU time of the whole request, "share" clocked_ms
// over the 250 ms, "figures" how many were drawn, "solve_ms" the CPU time of one solve of the example.
// The label says "over a quarter" where the goal is missed.
void BM_EveryCapabilityAgainstTheClock(benchmark::State& state) {
    const std::string& text = worked_requests().at(static_cast<size_t>(state.range(0)));
    auto parsed = tal::json::parse(text);
    tal::FigureRequest read = tal::read_figure_request(*parsed.value);
    tal::FigureBuildRequest build;
    build.key = read.key;
    build.inputs = tal::clone_inputs(read.inputs);
    build.target = read.target;
    // The baseline as the desktop's solve leaves it in the answer cache: the outcome and its steps.
    uint64_t before = tal::py::work_limit().counter;
    build.baseline = tal::solve(model(), build.key, build.inputs, build.target);
    build.baseline_steps = tal::py::work_limit().counter - before;
    std::vector<double> clocked, all, model_part, cpu;
    size_t figures = 0;
    for (auto _ : state) {
        StandingClock clock;
        double cpu_start = bench::cpu_ms();
        auto start = std::chrono::steady_clock::now();
        tal::FigureList list = tal::build_figure_list(model(), build, tal::engine_figure_kinds(), clock);
        auto end = std::chrono::steady_clock::now();
        const uint64_t work_end = tal::figure_work_clock_source().now_us();
        cpu.push_back(bench::cpu_ms() - cpu_start);
        figures = list.records.size();
        auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        all.push_back(ms(start, end));
        if (clock.reads.size() >= 2) {
            clocked.push_back(double(work_end - clock.work_reads[1]) / 1000.0);
            model_part.push_back(ms(start, clock.reads[1]));
        } else {
            clocked.push_back(0);
            model_part.push_back(ms(start, end));
        }
    }
    std::vector<double> solves;
    for (int i = 0; i < 7; ++i) {
        double start = bench::cpu_ms();
        benchmark::DoNotOptimize(tal::solve(model(), build.key, build.inputs, build.target));
        solves.push_back(bench::cpu_ms() - start);
    }
    double clocked_ms = bench::median_of(clocked);
    state.SetLabel(build.key + (clocked_ms > clock_budget_ms / 4 ? "  over a quarter" : ""));
    state.counters["clocked_ms"] = clocked_ms;
    state.counters["share"] = clocked_ms / clock_budget_ms;
    state.counters["all_ms"] = bench::median_of(all);
    state.counters["model_ms"] = bench::median_of(model_part);
    state.counters["cpu_ms"] = bench::median_of(cpu);
    state.counters["figures"] = static_cast<double>(figures);
    state.counters["solve_ms"] = bench::median_of(solves);
}

}  // namespace

int main(int argc, char** argv) {
    // The worked examples are read from the model's data once main runs, not at static start.
    benchmark::RegisterBenchmark("BM_EveryCapabilityAgainstTheClock", BM_EveryCapabilityAgainstTheClock)
        ->DenseRange(0, static_cast<int>(worked_requests().size()) - 1)
        ->Iterations(7)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
