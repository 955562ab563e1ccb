// The weighing, charge, scale and distance procedures at the largest inputs their limits allow:
// whole solves through the JSON entry (engine checks, both runs of the self-check, the outcome).
#include <benchmark/benchmark.h>

#include <string>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"

namespace {

// A protein of n residues cycling through the 20 codes.
std::string protein(size_t n) {
    const std::string codes = "ACDEFGHIKLMNPQRSTVWY";
    std::string s;
    s.reserve(n);
    // Since 7 and 20 share no factor, 20 steps visit each code once before the cycle repeats: the
    // indices run 0, 7, 14, 1, 8, giving A, I, R, C, K. At 100,000 residues each code occurs 5,000
    // times.
    for (size_t i = 0; i < n; ++i) s.push_back(codes[(i * 7) % codes.size()]);
    return s;
}
std::string dna(size_t n, size_t stride) {
    std::string s;
    s.reserve(n);
    for (size_t i = 0; i < n; ++i) s.push_back("ACGT"[(i * stride + i / 5) % 4]);
    return s;
}

void solve(benchmark::State& state, const std::string& request) {
    const tal::Model& model = bio::model_entry();
    // The request is built before the loop, so making it is not timed; DoNotOptimize keeps the
    // unused answer from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(tal::solve_json(model, request));
}

// The sequence is pasted between the quotes unescaped, which works only while it has no quote,
// backslash or control character; protein and dna produce capital letters only.
std::string seq_request(const char* key, const std::string& seq) {
    return std::string(R"({"key":")") + key + R"(","inputs":{"seq":")" + seq + R"("}})";
}
std::string pair_request(const char* key, const std::string& a, const std::string& b) {
    return std::string(R"({"key":")") + key + R"(","inputs":{"seq1":")" + a + R"(","seq2":")" + b + R"("}})";
}

void BM_EditDistance2000x2000(benchmark::State& state) {
    solve(state, pair_request("bio_edit_distance", dna(2000, 3), dna(2000, 7)));
}
// The lengths multiply to 4,000,000, as in the 2000 by 2000 case, so the two differ in shape and
// not in the number of letter pairs.
void BM_EditDistance100000x40(benchmark::State& state) {
    solve(state, pair_request("bio_edit_distance", dna(100000, 3), dna(40, 7)));
}
// Hamming distance is defined only for texts of equal length, so both get 100,000 letters.
void BM_Hamming100000(benchmark::State& state) {
    solve(state, pair_request("bio_hamming_distance", dna(100000, 3), dna(100000, 7)));
}
void BM_IsoelectricPoint100000(benchmark::State& state) {
    solve(state, seq_request("bio_isoelectric_point", protein(100000)));
}
void BM_Composition100000(benchmark::State& state) {
    solve(state, seq_request("bio_amino_acid_composition", protein(100000)));
}
// The instability index sums over neighbouring residues: 99,999 pairs here, though the repeating
// cycle yields just 20 different ones.
void BM_Instability100000(benchmark::State& state) {
    solve(state, seq_request("bio_instability_index", protein(100000)));
}
void BM_Gravy100000(benchmark::State& state) { solve(state, seq_request("bio_gravy", protein(100000))); }
void BM_Extinction100000(benchmark::State& state) {
    solve(state, seq_request("bio_protein_extinction", protein(100000)));
}
void BM_NucleicAcidMassDouble100000(benchmark::State& state) {
    // seq_request closes the inputs right after the sequence, so a request with further inputs is
    // spelled out whole.
    solve(state, std::string(R"({"key":"bio_nucleic_acid_mass","inputs":{"seq":")") + dna(100000, 3) +
                     R"(","molecule":"DNA","strands":"double"}})");
}
void BM_NearestNeighbour100000(benchmark::State& state) {
    solve(state, std::string(R"({"key":"bio_tm_nearest_neighbor","inputs":{"seq":")") + dna(100000, 3) +
                     R"(","Na":"50","dnac1":"25","dnac2":"25"}})");
}

BENCHMARK(BM_EditDistance2000x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditDistance100000x40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hamming100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsoelectricPoint100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composition100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Instability100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gravy100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extinction100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NucleicAcidMassDouble100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestNeighbour100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
