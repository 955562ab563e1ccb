// The phylogenetics procedures at the largest inputs their pack records allow, each one solve
// through the JSON solve entry as the desktop makes it (coercion, the procedure, its self-check
// run, the outcome text): Robinson-Foulds distance of two 4000-leaf trees, trees nested as deep as
// a 20000-character text allows, Fitch parsimony over 100000 characters of states, 30-taxon
// UPGMA and neighbour joining, 100000-letter sequence pairs and the 185-digit tree count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"

namespace {

void solve(benchmark::State& state, const std::string& request) {
    const tal::Model& model = bio::model_entry();
    std::string first = tal::solve_json(model, request);
    if (!first.starts_with(R"({"outcome":"SOLVED")")) {
        state.SkipWithError(first.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(tal::solve_json(model, request));
}

std::string request(const char* key, const std::string& inputs) {
    return std::string(R"({"key":")") + key + R"(","inputs":{)" + inputs + "}}";
}

// Leaf names of at most 3 characters, so 4000 leaves fit the 20000 characters of a tree text.
std::string leaf_name(size_t i) {
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return std::string(1, letters[i % 52]) + std::to_string(i / 52);
}

// A random tree over the first `leaves` names, 2 to `most_children` parts joined at a time, every
// branch followed by `length` (empty for none). A 20000-character text holds 4000 leaves only
// when internal nodes have more than two children on average.
std::string random_tree(size_t leaves, uint32_t seed, size_t most_children, const std::string& length = "") {
    std::mt19937 random(seed);
    std::vector<std::string> parts;
    for (size_t i = 0; i < leaves; ++i) parts.push_back(leaf_name(i) + length);
    while (parts.size() > 1) {
        size_t children = 2 + random() % (most_children - 1);
        std::string joined;
        for (size_t c = 0; c < children && !parts.empty(); ++c) {
            size_t pick = random() % parts.size();
            joined += (c > 0 ? "," : "") + parts[pick];
            parts[pick] = std::move(parts.back());
            parts.pop_back();
        }
        parts.push_back("(" + joined + ")" + length);
    }
    return parts.front();
}

void BM_RobinsonFoulds4000Leaves(benchmark::State& state) {
    std::string tree1 = random_tree(4000, 1, 4), tree2 = random_tree(4000, 2, 4);
    if (tree1.size() > 20000 || tree2.size() > 20000) {
        state.SkipWithError("tree text beyond 20000 characters");
        return;
    }
    solve(state, request("bio_robinson_foulds", R"("tree1":")" + tree1 + R"(","tree2":")" + tree2 + "\""));
}
BENCHMARK(BM_RobinsonFoulds4000Leaves)->Unit(benchmark::kMillisecond);

// 9996 levels of single children around four leaves against a resolved tree.
void BM_RobinsonFouldsDeepest(benchmark::State& state) {
    std::string deep = std::string(9996, '(') + "A,B,C,D" + std::string(9996, ')');
    solve(state, request("bio_robinson_foulds", R"("tree1":")" + deep + R"j(","tree2":"((A,B),(C,D))")j"));
}
BENCHMARK(BM_RobinsonFouldsDeepest)->Unit(benchmark::kMillisecond);

// A 2000-leaf tree with a length on every branch, every leaf observed.
void BM_FaithPd2000Leaves(benchmark::State& state) {
    std::string taxa;
    for (size_t i = 0; i < 2000; ++i) taxa += (i > 0 ? " " : "") + leaf_name(i);
    solve(state,
          request("bio_faith_pd", R"("tree":")" + random_tree(2000, 3, 4, ":.1") + R"(","taxa":")" + taxa + "\""));
}
BENCHMARK(BM_FaithPd2000Leaves)->Unit(benchmark::kMillisecond);

// 4 leaves with 24996 sites each, every site of four different letters.
void BM_FitchLongSequences(benchmark::State& state) {
    std::string states;
    for (const char* name : {"A", "B", "C", "D"}) {
        std::string letters;
        for (size_t i = 0; i < 24996; ++i) letters.push_back(static_cast<char>('A' + (i + name[0]) % 26));
        states += (states.empty() ? "" : " ") + std::string(name) + ":" + letters;
    }
    solve(state, request("bio_fitch_parsimony", R"j("tree":"((A,B),(C,D))","states":")j" + states + "\""));
}
BENCHMARK(BM_FitchLongSequences)->Unit(benchmark::kMillisecond);

// 2000 leaves of 40 sites each on a random bifurcating tree.
void BM_FitchManyLeaves(benchmark::State& state) {
    std::string states;
    std::mt19937 random(4);
    for (size_t i = 0; i < 2000; ++i) {
        std::string letters;
        for (size_t s = 0; s < 40; ++s) letters.push_back("ACGT"[random() % 4]);
        states += (i > 0 ? " " : "") + leaf_name(i) + ":" + letters;
    }
    solve(state,
          request("bio_fitch_parsimony", R"("tree":")" + random_tree(2000, 5, 2) + R"(","states":")" + states + "\""));
}
BENCHMARK(BM_FitchManyLeaves)->Unit(benchmark::kMillisecond);

// 30 taxa at distinct, additive-looking distances: no ties anywhere.
std::string matrix_30() {
    std::string rows;
    for (int i = 0; i < 30; ++i) {
        if (i > 0) rows += "; ";
        for (int j = 0; j < 30; ++j) {
            int lo = i < j ? i : j, hi = i < j ? j : i;
            double d = i == j ? 0 : 1 + hi * 31 + lo + 0.001 * (hi * hi + lo);
            rows += (j > 0 ? " " : "") + std::to_string(d);
        }
    }
    return rows;
}

void BM_Upgma30Taxa(benchmark::State& state) { solve(state, request("bio_upgma", R"("D":")" + matrix_30() + "\"")); }
BENCHMARK(BM_Upgma30Taxa)->Unit(benchmark::kMillisecond);

void BM_NeighborJoining30Taxa(benchmark::State& state) {
    solve(state, request("bio_neighbor_joining", R"("D":")" + matrix_30() + "\""));
}
BENCHMARK(BM_NeighborJoining30Taxa)->Unit(benchmark::kMillisecond);

std::string dna(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::string letters;
    for (size_t i = 0; i < n; ++i) letters.push_back("ACGT"[random() % 4]);
    return letters;
}

void BM_KimuraLongest(benchmark::State& state) {
    std::string a = dna(100000, 6), b = a;
    for (size_t i = 0; i < b.size(); i += 7) b[i] = b[i] == 'A' ? 'G' : 'A';
    solve(state, request("bio_kimura_distance", R"("seq1":")" + a + R"(","seq2":")" + b + "\""));
}
BENCHMARK(BM_KimuraLongest)->Unit(benchmark::kMillisecond);

void BM_TreeCount100(benchmark::State& state) {
    solve(state, request("bio_tree_count", R"("n":"100","rooted":"rooted")"));
}
BENCHMARK(BM_TreeCount100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
