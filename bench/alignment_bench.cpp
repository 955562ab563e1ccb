// The alignment scores at the largest inputs the limits allow (a product of 1,000,000 cells).
// The engine alone on two 1,000-letter DNA texts with affine gaps is the measure set against
// bench/alignment_bench.py (the same engine in plain CPython, and Biopython's PairwiseAligner);
// the goal is at least three times faster than CPython. The full solves (validation, two runs for
// the self-check, the outcome JSON) show the worst time a user waits for.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bio/lib.hpp"
#include "procedures/alignment.hpp"
#include "tables/tables.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"

namespace {

// The generator of bench/alignment_bench.py, so both sides align the same texts.
std::string letters(uint64_t seed, int count, std::string_view alphabet = "ACGT") {
    std::string out;
    uint64_t x = seed;
    for (int i = 0; i < count; ++i) {
        // With the small seeds used here, the state stays below 2^31 and the product below 2^62,
        // so nothing wraps in 64 bits and Python's unbounded integers give the same sequence.
        x = (x * 1103515245 + 12345) % (uint64_t{1} << 31);
        // The low bits of a generator with a power-of-two modulus repeat after short cycles, so
        // the letter is taken from bit 16 upwards. Seed 1 first gives x = 1103527590; x >> 16 is
        // 16838, and 16838 % 4 = 2 picks G.
        out += alphabet[(x >> 16) % alphabet.size()];
    }
    return out;
}

void BM_AlignScoreGlobalAffine1000(benchmark::State& state) {
    tal::py::PyValue seq1 = tal::py::make_str(letters(1, 1000));
    tal::py::PyValue seq2 = tal::py::make_str(letters(2, 1000));
    tal::py::PyValue scorer = bio::make_match_scorer(tal::py::make_float(2.0), tal::py::make_float(-1.0));
    tal::py::PyValue mode = tal::py::make_str("global");
    for (auto _ : state) {
        auto score = bio::align_score(seq1, seq2, scorer, tal::py::make_float(-5.0), tal::py::make_float(-1.0), mode);
        // The has_value test comes first, so an empty result is never dereferenced. Comparing
        // floats exactly is sound because 2, -1 and -5 are whole numbers, whose sums a double
        // holds without rounding.
        if (!score.has_value() || score->as_float() != 180.0) state.SkipWithError("not the score CPython gives");
    }
}
BENCHMARK(BM_AlignScoreGlobalAffine1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Builds the JSON text that solve_json takes. Every input travels as a JSON string, numbers
// included, so a match score of 2 is passed as "2".
std::string request(std::string_view key, std::vector<std::pair<std::string, std::string>> inputs) {
    std::vector<tal::json::Member> members;
    // The vector was passed by value, so its long texts can be moved out instead of copied again.
    for (auto& [name, text] : inputs) members.emplace_back(name, tal::json::Value::string(std::move(text)));
    return tal::json::write(tal::json::Value::object({{"key", tal::json::Value::string(std::string(key))},
                                                      {"inputs", tal::json::Value::object(std::move(members))},
                                                      {"target", tal::json::Value::null()}}));
}

// Registration comes before the model is fetched, and the caller has already built the request, so
// neither is timed; parsing the request inside solve_json is.
void solve_loop(benchmark::State& state, const std::string& text) {
    bio::register_model();
    const tal::Model& model = bio::model_entry();
    for (auto _ : state) {
        std::string outcome = tal::solve_json(model, text);
        // The search includes the quotation marks, so a longer word that merely ends in SOLVED
        // does not pass. Otherwise the first 200 characters of the outcome become the error shown.
        if (outcome.find("\"SOLVED\"") == std::string::npos) state.SkipWithError(outcome.substr(0, 200).c_str());
        benchmark::DoNotOptimize(outcome);
    }
}

void BM_SolveGlobalAffine1000(benchmark::State& state) {
    solve_loop(state, request("bio_global_alignment_affine", {{"seq1", letters(1, 1000)},
                                                              {"seq2", letters(2, 1000)},
                                                              {"match", "2"},
                                                              {"mismatch", "-1"},
                                                              {"open", "-5"},
                                                              {"extend", "-1"}}));
}
BENCHMARK(BM_SolveGlobalAffine1000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The most uneven shape measured here: 100,000 letters against 10 make the same 1,000,000 cells as
// 1,000 against 1,000.
void BM_SolveSemiglobal100000x10(benchmark::State& state) {
    solve_loop(state, request("bio_semiglobal_alignment_score", {{"seq1", letters(3, 100000)},
                                                                 {"seq2", letters(4, 10)},
                                                                 {"match", "1"},
                                                                 {"mismatch", "-1"},
                                                                 {"gap", "-1"}}));
}
BENCHMARK(BM_SolveSemiglobal100000x10)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SolveLocalBlosum62_1000(benchmark::State& state) {
    // The twenty standard amino acid letters; letters() takes its remainder by the alphabet's
    // size, so it draws from all of them.
    constexpr std::string_view amino_acids = "ACDEFGHIKLMNPQRSTVWY";
    solve_loop(state, request("bio_protein_local_blosum62", {{"seq1", letters(5, 1000, amino_acids)},
                                                             {"seq2", letters(6, 1000, amino_acids)},
                                                             {"open", "-11"},
                                                             {"extend", "-1"}}));
}
BENCHMARK(BM_SolveLocalBlosum62_1000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
