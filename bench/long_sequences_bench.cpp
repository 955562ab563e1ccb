// Long sequences and large alignment tables as a request meets them: each row is solved through
// the engine's JSON entry (reading the value, the checks, the procedure and its self-check re-run),
// at 10,000 and 100,000 letters, or 300x300 and 1000x1000 cells for the tables. The same rows run
// side by side with Biopython in bench/long_sequences.py.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"

namespace {

// A linear congruential generator whose unsigned arithmetic wraps modulo 2^64. The same seed and
// length give the same text on every run, so timings of a row can be compared between runs. The
// alphabet must not be empty, as its size is the divisor.
std::string random_letters(size_t n, uint64_t seed, std::string_view alphabet) {
    std::string s;
    s.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat quickly: with four letters, the lowest two bits
        // would cycle every 4 letters. Shifting by 33 picks from the upper 31 bits instead.
        s += alphabet[(seed >> 33) % alphabet.size()];
    }
    return s;
}

std::string dna(size_t n, uint64_t seed) { return random_letters(n, seed, "ACGT"); }
std::string protein(size_t n, uint64_t seed) { return random_letters(n, seed, "ACDEFGHIKLMNPQRSTVWY"); }

using Inputs = std::initializer_list<std::pair<const char*, tal::json::Value>>;

tal::json::Value text(std::string s) { return tal::json::Value::string(std::move(s)); }
tal::json::Value number(int64_t n) { return tal::json::Value::number(n); }

std::string request(const char* key, Inputs inputs) {
    tal::json::Value object = tal::json::Value::object();
    // Elements of an initializer list are const, so the values can't be moved out of it. This work
    // falls outside the timed loop, because the request line is complete before solve is called.
    for (const auto& [name, value] : inputs) object.add(name, value);
    tal::json::Value r = tal::json::Value::object();
    r.add("key", text(key));
    r.add("inputs", std::move(object));
    return tal::json::write(r);
}

// `outcome` is what the answer must say, so that a row measures the work it names.
void solve(benchmark::State& state, const std::string& line, const char* outcome) {
    // Each row comes through here, and the library may call a row more than once, so registering
    // has to bear repetition.
    bio::register_model();
    const tal::Model& model = bio::model_entry();
    // One untimed solve checks the outcome first. If the expected word is missing, the start of
    // the answer becomes the error text and the timed loop runs zero times.
    const std::string answer = tal::solve_json(model, line);
    if (answer.find(outcome) == std::string::npos) state.SkipWithError(answer.substr(0, 200).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(tal::solve_json(model, line));
}

// The quotes are part of the search, so only the complete JSON string matches and not a longer
// word that contains it.
constexpr const char* solved = "\"SOLVED\"";
constexpr const char* refused = "\"INVALID_INPUT\"";

// The row's Arg value. In the table rows it is the length of each of the two sequences, so 1000
// stands for a 1000x1000 table.
size_t letters(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

void BM_gc_content(benchmark::State& state) {
    solve(state, request("bio_gc_content", {{"seq", text(dna(letters(state), 1))}}), solved);
}
// The same text with its last letter X: refused, after reading it all.
void BM_gc_content_refused_at_the_last_letter(benchmark::State& state) {
    std::string seq = dna(letters(state), 1);
    seq.back() = 'X';
    solve(state, request("bio_gc_content", {{"seq", text(seq)}}), refused);
}
void BM_protein_mass(benchmark::State& state) {
    solve(state, request("bio_protein_mass", {{"seq", text(protein(letters(state), 2))}}), solved);
}
void BM_reverse_complement(benchmark::State& state) {
    solve(state, request("bio_reverse_complement", {{"seq", text(dna(letters(state), 3))}}), solved);
}
// A whole number of codons, refused for its stops value: the refusal of one word.
void BM_translation_refused_for_its_stops(benchmark::State& state) {
    // Cutting the remainder turns 10,000 letters into 9,999 and 100,000 into 99,999, so the length
    // divides by three and the stops value is what remains to be refused.
    solve(state,
          request("bio_translation",
                  {{"seq", text(dna(letters(state) - letters(state) % 3, 4))}, {"stops", text("hide")}}),
          refused);
}
void BM_kmer_counts_k5000(benchmark::State& state) {
    // A text of n letters has n - k + 1 windows: 5,001 at 10,000 letters and 95,001 at 100,000. k
    // must not exceed the shortest Arg.
    solve(state, request("bio_kmer_counts", {{"seq", text(dna(letters(state), 5))}, {"k", number(5000)}}), solved);
}
void BM_kmer_counts_half_the_text(benchmark::State& state) {
    // Here k grows with the text. At 10,000 letters it is 5,000, as in the row above, but at
    // 100,000 it is 50,000 with 50,001 windows, so copying or comparing each window in full would
    // touch about 2.5 billion letters.
    const auto n = static_cast<int64_t>(letters(state));
    solve(state, request("bio_kmer_counts", {{"seq", text(dna(letters(state), 6))}, {"k", number(n / 2)}}), solved);
}

// Seeds 7 and 8 are shared with affine below, so at equal length both gap models align the same
// pair of texts and their rows can be compared.
std::string linear(const char* key, size_t n) {
    return request(key, {{"seq1", text(dna(n, 7))},
                         {"seq2", text(dna(n, 8))},
                         {"match", number(1)},
                         {"mismatch", number(-1)},
                         {"gap", number(-2)}});
}
std::string affine(const char* key, size_t n) {
    return request(key, {{"seq1", text(dna(n, 7))},
                         {"seq2", text(dna(n, 8))},
                         {"match", number(1)},
                         {"mismatch", number(-1)},
                         {"open", number(-5)},
                         {"extend", number(-1)}});
}

void BM_global_linear(benchmark::State& state) {
    solve(state, linear("bio_global_alignment_score", letters(state)), solved);
}
void BM_local_linear(benchmark::State& state) {
    solve(state, linear("bio_local_alignment_score", letters(state)), solved);
}
void BM_global_affine(benchmark::State& state) {
    solve(state, affine("bio_global_alignment_affine", letters(state)), solved);
}
void BM_local_blosum62(benchmark::State& state) {
    // No match or mismatch is sent, unlike in the DNA rows; only the gap scores go with the two
    // proteins.
    solve(state,
          request("bio_protein_local_blosum62", {{"seq1", text(protein(letters(state), 9))},
                                                 {"seq2", text(protein(letters(state), 10))},
                                                 {"open", number(-11)},
                                                 {"extend", number(-1)}}),
          solved);
}
void BM_edit_distance(benchmark::State& state) {
    solve(state,
          request("bio_edit_distance",
                  {{"seq1", text(dna(letters(state), 11))}, {"seq2", text(dna(letters(state), 12))}}),
          solved);
}

#define LETTERS(bench) BENCHMARK(bench)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
// Cells grow with the square of the length: 300 gives 90,000 and 1000 gives a million, about 11
// times as many. The lengths used by LETTERS would mean up to 10 billion cells.
#define CELLS(bench) BENCHMARK(bench)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)

LETTERS(BM_gc_content);
LETTERS(BM_gc_content_refused_at_the_last_letter);
LETTERS(BM_protein_mass);
LETTERS(BM_reverse_complement);
LETTERS(BM_translation_refused_for_its_stops);
LETTERS(BM_kmer_counts_k5000);
LETTERS(BM_kmer_counts_half_the_text);
CELLS(BM_global_linear);
CELLS(BM_local_linear);
CELLS(BM_global_affine);
CELLS(BM_local_blosum62);
// Written out because it adds a third size: 2000 letters a side is 4 million cells, four times the
// 1000 row.
BENCHMARK(BM_edit_distance)->Arg(300)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
