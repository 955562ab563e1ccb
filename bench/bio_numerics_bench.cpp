// The biology model's shared numerical methods on runtime values: the exact LP solver at the
// largest size the flux-balance procedure allows, the two-phase fitter, one self-checked
// dispatch, and BLOSUM62 lookups.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/dispatch.hpp"
#include "numerics/fitter.hpp"
#include "numerics/flux_lp.hpp"
#include "numerics/inhibition.hpp"
#include "tables/tables.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/ops.hpp"

namespace {

using tal::py::make_float;
using tal::py::make_int;
using tal::py::make_list;
using tal::py::PyValue;
using tal::py::ValueVector;

// A bounded steady-state programme of m metabolites and n reactions in the procedure's standard
// form; v = 0 is always feasible.
struct Programme {
    // For m metabolites and n reactions, A has m + n rows and 2n columns, b has m + n entries and
    // c has 2n. The first n columns are the reaction rates, the last n their slacks.
    PyValue A, b, c;
};

Programme random_programme(int m, int n, uint64_t seed) {
    // Captures seed by reference, so each call moves the sequence on and returns 0 to 999. The
    // order of the calls below therefore determines the programme.
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((seed >> 33) % 1000);
    };
    ValueVector rows, rhs, costs;
    for (int i = 0; i < m; ++i) {
        ValueVector row;
        // Coefficients run from -2 to 2: a draw of 9 gives 9 % 5 - 2 = 2.
        for (int j = 0; j < n; ++j) row.push_back(bio::exact_fraction(make_int(next() % 5 - 2)).value());
        // The balance rows are equalities with right side 0, so their slack columns stay zero.
        for (int j = 0; j < n; ++j) row.push_back(make_int(0));
        rows.push_back(make_list(std::move(row)));
        rhs.push_back(make_int(0));
    }
    // Each reaction gets a row v_j + s_j = limit, which caps its rate as long as the slack is not
    // negative.
    for (int j = 0; j < n; ++j) {
        ValueVector row(2 * n, make_int(0));
        row[j] = make_int(1);
        row[n + j] = make_int(1);
        rows.push_back(make_list(std::move(row)));
        // The product binds before the sum, so limits run from 1 to 10.5 in steps of 0.5: a draw
        // of 7 gives 1 + 7 * 0.5 = 4.5.
        rhs.push_back(bio::exact_fraction(make_float(1 + next() % 20 * 0.5)).value());
    }
    // Rates cost from -5 to 4.99 (a draw of 250 gives -2.5). Slacks cost 0 and use up no draw.
    for (int j = 0; j < 2 * n; ++j)
        costs.push_back(bio::exact_fraction(make_float(j < n ? (next() - 500) / 100.0 : 0.0)).value());
    return {make_list(std::move(rows)), make_list(std::move(rhs)), make_list(std::move(costs))};
}

// The arguments are m and n, so {15, 20} makes 35 rows by 40 columns. The fixed seed gives every
// run the same programme.
void BM_FluxLp(benchmark::State& state) {
    Programme p = random_programme(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 7);
    for (auto _ : state) {
        tal::py::ValueResult value = bio::solve_flux_lp(p.A, p.b, p.c);
        if (!value) state.SkipWithError("the programme did not solve");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_FluxLp)->Args({5, 8})->Args({15, 20})->Unit(benchmark::kMillisecond);

void BM_CompetitiveFit(benchmark::State& state) {
    PyValue S = make_list({make_float(0.5), make_int(1), make_int(2), make_int(4), make_int(8), make_float(0.5),
                           make_int(1), make_int(2), make_int(4), make_int(8)});
    PyValue I = make_list({make_int(0), make_int(0), make_int(0), make_int(0), make_int(0), make_int(2), make_int(2),
                           make_int(2), make_int(2), make_int(2)});
    PyValue model = bio::make_competitive_model(S, I);
    PyValue truth = make_list({make_int(10), make_int(2), make_float(1.5)});
    PyValue args[] = {truth};
    // The data are the model's own output at the true parameters, without noise, so the fit has an
    // exact answer to reach from a different start.
    PyValue y = tal::py::get_item(tal::py::call_value(model, args).value(), make_int(0)).value();
    PyValue start = make_list({make_int(8), make_int(3), make_int(1)});
    PyValue feasible = bio::params_positive();
    for (auto _ : state) benchmark::DoNotOptimize(bio::fit_least_squares(model, start, y, feasible));
}
BENCHMARK(BM_CompetitiveFit)->Unit(benchmark::kMicrosecond);

void BM_Blosum62Score(benchmark::State& state) {
    PyValue v = tal::py::make_str("V");
    for (auto _ : state) benchmark::DoNotOptimize(bio::tables::blosum62_score(v, v));
}
BENCHMARK(BM_Blosum62Score);

// Does almost nothing, so the time measured is mostly the dispatch itself.
tal::py::ValueResult echo(ValueVector args) {
    return tal::py::make_dict({{tal::py::make_str("n"), make_int(static_cast<int64_t>(args.size()))}});
}

void BM_SelfCheckedDispatch(benchmark::State& state) {
    // Static, so the rows and the table are built once, however often the library calls this
    // function. The names listed here match the keys of the inputs below.
    static const std::vector<bio::DispatchRow> rows = {{"bio_ace", echo, {"counts", "rare_threshold"}}};
    static const bio::DispatchTable table(rows);
    tal::TypedInputs inputs = {{"counts", tal::TypedInput::vector({1, 1, 2, 3, 5, 8, 20, 50})},
                               {"rare_threshold", tal::TypedInput::integer(10)}};
    for (auto _ : state) benchmark::DoNotOptimize(bio::dispatch_in(table, "bio_ace", inputs));
}
BENCHMARK(BM_SelfCheckedDispatch);

}  // namespace

BENCHMARK_MAIN();
