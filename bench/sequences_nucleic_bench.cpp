// The nucleic-acid sequence capabilities at the largest input the pack allows (100000 letters),
// each solved through the engine's JSON entry as the desktop calls it: coercion, the procedure,
// and the self-check re-run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"

namespace {

constexpr size_t longest = 100000;

std::string random_dna(size_t n, uint64_t seed) {
    std::string s;
    s.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // The arithmetic wraps modulo 2^64, which unsigned types define, so a seed gives the same
        // letters in every run and timings stay comparable.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The letter comes from the high bits because the low bits of such a generator cycle
        // quickly: the lowest two repeat every four steps, which would make the text periodic.
        s += "ACGT"[(seed >> 33) % 4];
    }
    return s;
}

std::string repeated(std::string_view unit, size_t n) {
    std::string s;
    while (s.size() < n) s += unit;
    // Whole units may overshoot, so the surplus is cut: 16,667 copies of a six-letter unit make
    // 100,002 letters and lose the last two. The unit must not be empty, or the loop above would
    // never end.
    s.resize(n);
    return s;
}

std::string request(const char* key, std::initializer_list<std::pair<const char*, std::string>> inputs) {
    tal::json::Value object = tal::json::Value::object();
    // Each input is written as a JSON string, k included, so the engine has to coerce it from
    // text.
    for (const auto& [name, text] : inputs) object.add(name, tal::json::Value::string(text));
    tal::json::Value r = tal::json::Value::object();
    r.add("key", tal::json::Value::string(key));
    r.add("inputs", std::move(object));
    return tal::json::write(r);
}

void solve_request(benchmark::State& state, const std::string& text) {
    bio::register_model();
    const tal::Model& model = bio::model_entry();
    // A first solve, outside the timing, so that a refused request is reported with the start of
    // its answer. After SkipWithError the loop below runs no iterations.
    std::string answer = tal::solve_json(model, text);
    if (answer.find("\"SOLVED\"") == std::string::npos) state.SkipWithError(answer.substr(0, 200).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(tal::solve_json(model, text));
}

void BM_gc_content(benchmark::State& state) {
    solve_request(state, request("bio_gc_content", {{"seq", random_dna(longest, 1)}}));
}
// Random words of 12 letters are nearly all distinct: the tally grows to 100000 entries.
void BM_kmer_counts_distinct(benchmark::State& state) {
    // 100,000 letters hold 99,989 overlapping words of 12, out of 4^12 = 16,777,216 possible ones,
    // so few repeat.
    solve_request(state, request("bio_kmer_counts", {{"seq", random_dna(longest, 2)}, {"k", "12"}}));
}
// With k at 1 there are at most four different words, so the tally stays tiny over the same length
// of text.
void BM_kmer_counts_one_letter(benchmark::State& state) {
    solve_request(state, request("bio_kmer_counts", {{"seq", random_dna(longest, 3)}, {"k", "1"}}));
}
// A site every four letters: 25000 cuts and fragments.
void BM_restriction_dense(benchmark::State& state) {
    solve_request(state, request("bio_restriction_sites", {{"seq", repeated("GGCC", longest)}, {"enzyme", "HaeIII"}}));
}
// NotI's site is eight letters long, so random text holds one about every 65,536 letters: this
// times the search with hardly a cut to report.
void BM_restriction_random(benchmark::State& state) {
    solve_request(state, request("bio_restriction_sites", {{"seq", random_dna(longest, 4)}, {"enzyme", "NotI"}}));
}
void BM_reverse_complement(benchmark::State& state) {
    solve_request(state, request("bio_reverse_complement", {{"seq", random_dna(longest, 5)}}));
}
void BM_transcription_template(benchmark::State& state) {
    solve_request(state, request("bio_transcription", {{"seq", random_dna(longest, 6)}, {"strand", "template"}}));
}
void BM_translation(benchmark::State& state) {
    // One letter below the limit, because 99,999 is 3 × 33,333 and splits into whole codons.
    solve_request(state, request("bio_translation", {{"seq", random_dna(longest - 1, 7)}, {"stops", "show"}}));
}
void BM_longest_orf_random(benchmark::State& state) {
    solve_request(state, request("bio_longest_orf", {{"seq", random_dna(longest, 8)}}));
}
// ATG followed by a stop in every frame of both strands: the most ORFs a text can hold.
void BM_longest_orf_dense(benchmark::State& state) {
    solve_request(state, request("bio_longest_orf", {{"seq", repeated("ATGTAA", longest)}}));
}

BENCHMARK(BM_gc_content)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kmer_counts_distinct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kmer_counts_one_letter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_restriction_dense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_restriction_random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reverse_complement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_transcription_template)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_translation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_longest_orf_random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_longest_orf_dense)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
