// The kinetics procedures at the largest inputs their pack records allow, each one solve through the
// JSON solve entry as the desktop makes it (coercion, the procedure, its self-check run, the
// outcome text). The fits are the costly ones: 301 profiles and a bisection of 200 points for the
// Michaelis-Menten fit, up to 2000 damped iterations over 200 points for the Hill and inhibition fits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bio/lib.hpp"
#include "solve_at_largest.hpp"

namespace {

using bench::number;
using bench::refuse;
using bench::request;
using bench::solve;
using bench::typed_list;

// 200 concentrations from 0.1 to 20 with rates of Vmax 10, Km 2 and a small ripple.
double substrate(int i) { return 0.1 * (i + 1); }
double rate(int i) { return 10 * substrate(i) / (2 + substrate(i)) * (1 + 0.01 * std::sin(i)); }

std::string rate_data() {
    return R"("S":")" + typed_list(200, [](int i) { return number(substrate(i)); }) + R"(","v":")" +
           typed_list(200, [](int i) { return number(rate(i)); }) + R"(")";
}

void BM_MichaelisMentenFitLargest(benchmark::State& state) {
    solve(state, request("bio_michaelis_menten_fit", rate_data()));
}
BENCHMARK(BM_MichaelisMentenFitLargest)->Unit(benchmark::kMillisecond);

void BM_LineweaverBurkLargest(benchmark::State& state) { solve(state, request("bio_lineweaver_burk", rate_data())); }
BENCHMARK(BM_LineweaverBurkLargest)->Unit(benchmark::kMillisecond);

void BM_HillFitLargest(benchmark::State& state) {
    std::string v = typed_list(200, [](int i) {
        double s = substrate(i);
        return number(10 * s * s / (4 + s * s) * (1 + 0.01 * std::sin(i)));
    });
    solve(state, request("bio_hill_fit", R"("S":")" + typed_list(200, [](int i) { return number(substrate(i)); }) +
                                             R"(","v":")" + v + R"(")"));
}
BENCHMARK(BM_HillFitLargest)->Unit(benchmark::kMillisecond);

// Falling responses: the search runs into the lower edge of n and the fit is refused.
void BM_HillFitNotConverging(benchmark::State& state) {
    std::string S = typed_list(200, [](int i) { return number(substrate(i)); });
    std::string v = typed_list(200, [](int i) { return number(20.0 - 0.05 * i * (1 + 0.01 * std::sin(i))); });
    refuse(state, request("bio_hill_fit", R"("S":")" + S + R"(","v":")" + v + R"(")"));
}
BENCHMARK(BM_HillFitNotConverging)->Unit(benchmark::kMillisecond);

// 100 measurements without inhibitor and 100 with 2 units of it (Km 2, Ki 1).
void BM_CompetitiveInhibitionLargest(benchmark::State& state) {
    auto s = [](int i) { return substrate(i % 100) * 2; };
    auto inhibitor = [](int i) { return i < 100 ? 0.0 : 2.0; };
    std::string S = typed_list(200, [&](int i) { return number(s(i)); });
    std::string I = typed_list(200, [&](int i) { return number(inhibitor(i)); });
    std::string v = typed_list(
        200, [&](int i) { return number(10 * s(i) / (2 * (1 + inhibitor(i)) + s(i)) * (1 + 0.01 * std::sin(i))); });
    solve(state,
          request("bio_competitive_inhibition_fit", R"("S":")" + S + R"(","I":")" + I + R"(","v":")" + v + R"(")"));
}
BENCHMARK(BM_CompetitiveInhibitionLargest)->Unit(benchmark::kMillisecond);

// 15 metabolites and 20 reactions: a chain of conversions, every flux bounded.
void BM_FluxBalanceLargest(benchmark::State& state) {
    std::string S;
    for (int row = 0; row < 15; ++row) {
        if (row) S += "; ";
        for (int col = 0; col < 20; ++col) {
            if (col) S += " ";
            S += col == row ? "1" : col == row + 1 ? "-1" : col == row + 5 ? "-0.5" : "0";
        }
    }
    std::string lb = typed_list(20, [](int) { return std::string("0"); });
    std::string ub = typed_list(20, [](int i) { return std::to_string(10 + i); });
    std::string c = typed_list(20, [](int i) { return std::to_string(i % 3); });
    solve(state, request("bio_flux_balance_analysis",
                         R"("S":")" + S + R"(","lb":")" + lb + R"(","ub":")" + ub + R"(","c":")" + c + R"(")"));
}
BENCHMARK(BM_FluxBalanceLargest)->Unit(benchmark::kMillisecond);

void BM_LeslieProjectionLargest(benchmark::State& state) {
    std::string F = typed_list(20, [](int i) { return i < 2 ? std::string("0") : std::string("0.3"); });
    std::string S = typed_list(19, [](int) { return std::string("0.9"); });
    std::string n0 = typed_list(20, [](int) { return std::string("100"); });
    solve(state,
          request("bio_leslie_projection", R"("F":")" + F + R"(","S":")" + S + R"(","n0":")" + n0 + R"(","t":"500")"));
}
BENCHMARK(BM_LeslieProjectionLargest)->Unit(benchmark::kMillisecond);

// The lower end of the bracket walks down to -28 before the bisection starts.
void BM_LeslieGrowthRateLargest(benchmark::State& state) {
    std::string F = typed_list(20, [](int i) { return i == 0 ? std::string("1e-12") : std::string("0"); });
    std::string S = typed_list(19, [](int) { return std::string("1"); });
    solve(state, request("bio_leslie_growth_rate", R"("F":")" + F + R"(","S":")" + S + R"(")"));
}
BENCHMARK(BM_LeslieGrowthRateLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
