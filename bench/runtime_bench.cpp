// The runtime's hot paths against CPython running bench/runtime_bench.py: a loop of mixed
// Int/Float additions, multiplications and comparisons, and a dict of 100,000 str keys filled
// and read back. Each step goes through the same runtime calls a procedure makes.
#include "tal/memory.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/containers.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace tal::py;

// for i in range(n): s = s + i * 7; t = t * 0.5 + i; if t < s: c = c + 1
void BM_MixedIntFloat10M(benchmark::State& state) {
    const int64_t n = 10'000'000;
    const PyValue seven = make_int(7), half = make_float(0.5), one = make_int(1);
    for (auto _ : state) {
        PyValue s = make_int(0), t = make_float(0.0), c = make_int(0);
        for (int64_t i = 0; i < n; ++i) {
            PyValue iv = make_int(i);
            PyValue p = MUST(mul_values(iv, seven));
            s = MUST(add_values(s, p));
            PyValue q = MUST(mul_values(t, half));
            t = MUST(add_values(q, iv));
            if (MUST(less_than(t, s))) c = MUST(add_values(c, one));
        }
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_MixedIntFloat10M)->Unit(benchmark::kMillisecond);

// d = {}; d[k] = i for each key; total = total + d[k] for each key.
void BM_DictStrKeysFillRead100k(benchmark::State& state) {
    ValueVector keys;
    for (int i = 0; i < 100'000; ++i) keys.push_back(make_str("k" + std::to_string(i)));
    for (auto _ : state) {
        PyValue d = make_dict({});
        int64_t i = 0;
        for (const PyValue& k : keys) MUST(set_item(d, k, make_int(i++)));
        PyValue total = make_int(0);
        auto& dict = d.as<PyDict>();
        for (const PyValue& k : keys) {
            size_t at = dict.find(k);
            total = MUST(add_values(total, dict.entries[at].second));
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_DictStrKeysFillRead100k)->Unit(benchmark::kMillisecond);

}  // namespace

// The allocator set up as the program and tal-json set it up at start-up.
int main(int argc, char** argv) {
    tal::keep_freed_memory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
