// Built-ins and methods on the paths procedures take most: sorting 100,000 ints (plain and by a
// key), a loop of membership tests against a list, findall over a 1 MB sequence, and matching a
// pattern at every position of a 100,000-character sequence (one Match value per hit), and
// subscripts and slices of a str inside a loop over its positions.
#include "tal/py/builtins.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/methods.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/re_values.hpp"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace tal::py;

PyValue random_ints(size_t n) {
    std::mt19937_64 rng(20261213);
    ValueVector items;
    for (size_t i = 0; i < n; ++i) items.push_back(make_int(static_cast<int64_t>(rng() % 1'000'000)));
    return make_list(std::move(items));
}

std::string random_dna(size_t n) {
    std::mt19937_64 rng(7);
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "ACGT"[rng() % 4];
    return s;
}

void BM_Sorted100k(benchmark::State& state) {
    PyValue list = random_ints(100'000);
    for (auto _ : state) benchmark::DoNotOptimize(MUST(builtin_sorted(list, false)));
}
BENCHMARK(BM_Sorted100k)->Unit(benchmark::kMillisecond);

void BM_SortedKey100k(benchmark::State& state) {
    PyValue list = random_ints(100'000);
    PyValue key = PyValue::adopt(Kind::Function, new PyFunction([](std::span<const PyValue> a) -> ValueResult {
                                     return make_int(-a[0].as_int());
                                 }));
    for (auto _ : state) benchmark::DoNotOptimize(MUST(sorted_key(list, key, true)));
}
BENCHMARK(BM_SortedKey100k)->Unit(benchmark::kMillisecond);

// for x in items: if x in small: n += 1   (10,000 items, a list of 64)
void BM_ForInList10k(benchmark::State& state) {
    PyValue items = random_ints(10'000);
    ValueVector small;
    for (int i = 0; i < 64; ++i) small.push_back(make_int(i * 15'625));
    PyValue lookup = make_list(std::move(small));
    for (auto _ : state) {
        int64_t n = 0;
        PyIter it = MUST(iter_value(items));
        while (auto x = iter_next(it)) n += MUST(contains(lookup, *x)) ? 1 : 0;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ForInList10k)->Unit(benchmark::kMillisecond);

void BM_FindallCodons1MB(benchmark::State& state) {
    PyValue text = make_str(random_dna(1'000'000));
    PyValue pattern = make_str("ATG(?:[ACGT]{3})*?(?:TAA|TAG|TGA)");
    ValueVector args{text};
    for (auto _ : state) benchmark::DoNotOptimize(MUST(re_module_call("findall", pattern, args)));
}
BENCHMARK(BM_FindallCodons1MB)->Unit(benchmark::kMillisecond);

// for i in range(len(s)): if p.match(s, i): n += 1
void BM_MatchEveryPosition100k(benchmark::State& state) {
    PyValue text = make_str(random_dna(100'000));
    PyValue p = MUST(compile_pattern_value("GA[AG]"));
    for (auto _ : state) {
        int64_t n = 0;
        for (int64_t i = 0; i < 100'000; ++i) {
            ValueVector args{text, make_int(i)};
            PyValue m = MUST(call_method(p, "match", args));
            n += m.is(Kind::Match) ? 1 : 0;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_MatchEveryPosition100k)->Unit(benchmark::kMillisecond);

// for i in range(len(s)): c = s[i]   (20,000 characters)
void BM_StrSubscriptLoop20k(benchmark::State& state) {
    PyValue text = make_str(random_dna(20'000));
    for (auto _ : state) {
        for (int64_t i = 0; i < 20'000; ++i) benchmark::DoNotOptimize(MUST(get_item(text, make_int(i))));
    }
}
BENCHMARK(BM_StrSubscriptLoop20k)->Unit(benchmark::kMillisecond);

// s[i:i+3] for every i   (20,000 characters)
void BM_StrSliceLoop20k(benchmark::State& state) {
    PyValue text = make_str(random_dna(20'000));
    for (auto _ : state) {
        for (int64_t i = 0; i < 20'000; ++i) benchmark::DoNotOptimize(MUST(slice_value(text, i, i + 3, std::nullopt)));
    }
}
BENCHMARK(BM_StrSliceLoop20k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
