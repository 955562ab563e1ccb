// The ecology procedures at the largest inputs their pack records allow, each one solve through the
// JSON solve entry as the desktop makes it (coercion, the procedure, its self-check run, the
// outcome text). The exact ones are the costly ones: rarefaction at 100000 individuals handles
// binomial coefficients of about 100000 bits, Brillouin at 200000 individuals a factorial of more
// than three million bits.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "solve_at_largest.hpp"

namespace {

using bench::request;
using bench::solve;
using bench::typed_list;

// 500 species of 100 different sizes, 99750 individuals, half of them drawn.
void BM_RarefactionLargest(benchmark::State& state) {
    std::string counts = typed_list(500, [](int i) { return std::to_string(150 + i % 100); });
    solve(state, request("bio_rarefaction", R"("counts":")" + counts + R"(","n":"49875")"));
}
BENCHMARK(BM_RarefactionLargest)->Unit(benchmark::kMillisecond);

// 200 species, 200000 individuals: the factorial's bound.
void BM_BrillouinLargest(benchmark::State& state) {
    std::string counts = typed_list(200, [](int) { return std::string("1000"); });
    solve(state, request("bio_brillouin_diversity", R"("counts":")" + counts + R"(")"));
}
BENCHMARK(BM_BrillouinLargest)->Unit(benchmark::kMillisecond);

// 500 rare species of varied counts, exact fractions throughout.
void BM_AceLargest(benchmark::State& state) {
    std::string counts = typed_list(500, [](int i) { return std::to_string(1 + i % 10); });
    solve(state, request("bio_ace", R"("counts":")" + counts + R"(","rare_threshold":"10")"));
}
BENCHMARK(BM_AceLargest)->Unit(benchmark::kMillisecond);

// 500 counts near 10^15, so the exact sums of squares outgrow 64 bits.
void BM_SimpsonFiniteLargest(benchmark::State& state) {
    std::string counts = typed_list(500, [](int i) { return std::to_string(1000000000000000LL + i); });
    solve(state, request("bio_simpson_diversity", R"("counts":")" + counts + R"(","estimator":"finite")"));
}
BENCHMARK(BM_SimpsonFiniteLargest)->Unit(benchmark::kMillisecond);

void BM_ShannonLargest(benchmark::State& state) {
    std::string counts = typed_list(500, [](int i) { return std::to_string(1 + i); });
    solve(state, request("bio_shannon_diversity", R"("counts":")" + counts + R"(","base":"2")"));
}
BENCHMARK(BM_ShannonLargest)->Unit(benchmark::kMillisecond);

void BM_Chao1Largest(benchmark::State& state) {
    std::string counts = typed_list(500, [](int i) { return std::to_string(1 + i % 3); });
    solve(state, request("bio_chao1", R"("counts":")" + counts + R"(","form":"classic")"));
}
BENCHMARK(BM_Chao1Largest)->Unit(benchmark::kMillisecond);

void BM_DominanceLargest(benchmark::State& state) {
    std::string counts = typed_list(500, [](int i) { return std::to_string(1 + i); });
    solve(state, request("bio_dominance_indices", R"("counts":")" + counts + R"(")"));
}
BENCHMARK(BM_DominanceLargest)->Unit(benchmark::kMillisecond);

void BM_RichnessLargest(benchmark::State& state) {
    std::string counts = typed_list(500, [](int i) { return std::to_string(1 + i); });
    solve(state, request("bio_richness_indices", R"("counts":")" + counts + R"(")"));
}
BENCHMARK(BM_RichnessLargest)->Unit(benchmark::kMillisecond);

void BM_GoodsCoverageLargest(benchmark::State& state) {
    std::string counts = typed_list(500, [](int i) { return std::to_string(1 + i % 4); });
    solve(state, request("bio_goods_coverage", R"("counts":")" + counts + R"(")"));
}
BENCHMARK(BM_GoodsCoverageLargest)->Unit(benchmark::kMillisecond);

void BM_SpeciesAreaLargest(benchmark::State& state) {
    std::string areas = typed_list(200, [](int i) { return std::to_string(1 + i); });
    std::string species = typed_list(200, [](int i) { return std::to_string(10 + 3 * i % 17); });
    solve(state, request("bio_species_area", R"("A":")" + areas + R"(","S":")" + species + R"(")"));
}
BENCHMARK(BM_SpeciesAreaLargest)->Unit(benchmark::kMillisecond);

void BM_BetaDiversityLargest(benchmark::State& state) {
    std::string x = typed_list(500, [](int i) { return std::to_string(i % 7); });
    std::string y = typed_list(500, [](int i) { return std::to_string(i % 5); });
    solve(state, request("bio_beta_diversity", R"("x":")" + x + R"(","y":")" + y + R"(")"));
}
BENCHMARK(BM_BetaDiversityLargest)->Unit(benchmark::kMillisecond);

void BM_PetersenLargest(benchmark::State& state) {
    solve(state, request("bio_petersen_estimate", R"("M":"9000000000000000000","C":"9000000000000000000","R":"7")"));
}
BENCHMARK(BM_PetersenLargest)->Unit(benchmark::kMillisecond);

// 200 occasions with catches near 10^12.
void BM_SchumacherEschmeyerLargest(benchmark::State& state) {
    std::string c = typed_list(200, [](int) { return std::string("1000000000000"); });
    std::string r = typed_list(200, [](int i) { return std::to_string(i); });
    std::string m = typed_list(200, [](int i) { return std::to_string(1000000000LL * i); });
    solve(state, request("bio_schumacher_eschmeyer", R"("C":")" + c + R"(","R":")" + r + R"(","M":")" + m + R"(")"));
}
BENCHMARK(BM_SchumacherEschmeyerLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
