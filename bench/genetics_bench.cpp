// The genetics procedures at the largest inputs their pack records allow, each one solve through
// the JSON solve entry as the desktop makes it (coercion, the procedure, its self-check run, the
// outcome text): sequence sets of 200000 characters shaped for many pairs or long columns, the
// exact test at 1000 individuals, a 200-edge pedigree of 50 generations of sib mating, the longest
// selection recurrence, the smallest mutation-selection balance and the largest coalescent sample.
#include <benchmark/benchmark.h>

#include <string>

#include "bio/lib.hpp"
#include "solve_at_largest.hpp"

namespace {

using bench::request;
using bench::solve;

// 100000 one-letter sequences: some 5e9 pairs.
std::string many_short() {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += (i % 4 == 0 ? "A " : i % 4 == 1 ? "C " : i % 4 == 2 ? "G " : "T ");
    text.pop_back();
    return text;
}

// 400 sequences of 499 letters.
std::string long_columns() {
    std::string text;
    for (int s = 0; s < 400; ++s) {
        for (int j = 0; j < 499; ++j) text += "ACGT"[(s * 7 + j * 3) % 4];
        if (s + 1 < 400) text += ' ';
    }
    return text;
}

void BM_TajimaManySequences(benchmark::State& state) {
    solve(state, request("bio_tajima_d", R"("seqs":")" + many_short() + R"(")"));
}
BENCHMARK(BM_TajimaManySequences)->Unit(benchmark::kMillisecond);

void BM_NucleotideDiversityLongColumns(benchmark::State& state) {
    solve(state, request("bio_nucleotide_diversity", R"("seqs":")" + long_columns() + R"(")"));
}
BENCHMARK(BM_NucleotideDiversityLongColumns)->Unit(benchmark::kMillisecond);

void BM_WattersonManySequences(benchmark::State& state) {
    solve(state, request("bio_watterson_theta", R"("seqs":")" + many_short() + R"(")"));
}
BENCHMARK(BM_WattersonManySequences)->Unit(benchmark::kMillisecond);

void BM_ExactTestLargest(benchmark::State& state) {
    solve(state, request("bio_hardy_weinberg_exact_test", R"("n_AA":"250","n_Aa":"500","n_aa":"250")"));
}
BENCHMARK(BM_ExactTestLargest)->Unit(benchmark::kMillisecond);

void BM_PedigreeFiftyGenerations(benchmark::State& state) {
    std::string edges, mother = "P", father = "Q";
    for (int g = 1; g <= 50; ++g) {
        std::string m = "M" + std::to_string(g), f = "F" + std::to_string(g);
        for (const std::string& child : {m, f}) edges += mother + "-" + child + ", " + father + "-" + child + ", ";
        mother = m;
        father = f;
    }
    edges.resize(edges.size() - 2);
    solve(state, request("bio_pedigree_inbreeding", R"("pedigree":")" + edges + R"(","individual":"M50")"));
}
BENCHMARK(BM_PedigreeFiftyGenerations)->Unit(benchmark::kMillisecond);

void BM_HaploidSelectionLongest(benchmark::State& state) {
    solve(state, request("bio_haploid_selection", R"("p0":"0.1","s":"0.001","t":"100000")"));
}
BENCHMARK(BM_HaploidSelectionLongest)->Unit(benchmark::kMillisecond);

void BM_BalanceSmallest(benchmark::State& state) {
    solve(state, request("bio_mutation_selection_balance", R"("mu":"1e-300","s":"1","h":"1")"));
}
BENCHMARK(BM_BalanceSmallest)->Unit(benchmark::kMillisecond);

void BM_CoalescentLargest(benchmark::State& state) {
    solve(state, request("bio_coalescent_times", R"("n":"100000","Ne":"1")"));
}
BENCHMARK(BM_CoalescentLargest)->Unit(benchmark::kMillisecond);

void BM_CrossSixLoci(benchmark::State& state) {
    solve(state, request("bio_cross_phenotype_ratio", R"("parent1":"AaBbCcDdEeFf","parent2":"AaBbCcDdEeFf")"));
}
BENCHMARK(BM_CrossSixLoci)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bio::register_model();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
