// One solve through the JSON solve entry, as the desktop makes it: the request text is read, the
// inputs are coerced by type (a vector, an integer and a plain number), a stub procedure runs and
// runs again for its self-check, and the outcome is written as JSON. The goal is a median under
// 20 microseconds per request.
#include "tal/engine.hpp"
#include "tal/engine/solve_json.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

tal::ProcedureInput input(const char* symbol, const char* type, const char* meaning) {
    tal::ProcedureInput in;
    in.symbol = symbol;
    in.type = type;
    in.kind = "number";
    in.meaning = meaning;
    return in;
}

// S = x times the sum of the counts above the threshold.
double stub_result(const tal::TypedInputs& inputs) {
    const auto& counts = std::get<std::vector<double>>(inputs.at("counts").value);
    auto threshold = static_cast<double>(std::get<int64_t>(inputs.at("rare_threshold").value));
    double x = std::get<double>(inputs.at("x").value);
    double total = 0.0;
    for (double c : counts)
        if (c > threshold) total += c;
    return total * x;
}

tal::ProcedureOutcome stub_entry(std::string_view, const tal::TypedInputs& inputs) {
    double first = stub_result(inputs);
    double again = stub_result(inputs);
    double residual = std::fabs(first - again) / std::fmax(1.0, std::fabs(first) + std::fabs(again));
    return tal::ProcedureRows{{{"S", tal::json::Value::number(first)}, {"rare", tal::json::Value::number(int64_t{4})}},
                              residual};
}

tal::Model stub_model() {
    tal::Model model;
    model.kinds["number"] = tal::UnitKind{"number", {}, "1", false};
    tal::Procedure p;
    p.key = "bench_stub";
    p.name = "Bench stub";
    p.method = "S = x sum(counts > threshold)";
    p.primary = "S";
    p.native = true;
    p.inputs = {input("counts", "vector", "abundance counts"), input("rare_threshold", "integer", "rare threshold"),
                input("x", "number", "a factor")};
    p.inputs[1].min = tal::InputBound{1.0, "1"};
    p.outputs = {tal::ProcedureOutput{"S", "number", "weighted abundant count", {}},
                 tal::ProcedureOutput{"rare", "number", "rare species", {}}};
    model.procedures.push_back(std::move(p));
    model.compute_entry = stub_entry;
    return model;
}

void BM_SolveJsonStub(benchmark::State& state) {
    const tal::Model model = stub_model();
    const std::string request =
        R"({"key":"bench_stub","inputs":{"counts":"1 1 2 3 5 8 20 50","rare_threshold":"10","x":"2.5"},"target":null})";
    for (auto _ : state) {
        std::string outcome = tal::solve_json(model, request);
        benchmark::DoNotOptimize(outcome);
    }
    if (tal::answer_cache().entry == std::nullopt) state.SkipWithError("the stub request was not solved");
}
BENCHMARK(BM_SolveJsonStub)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
