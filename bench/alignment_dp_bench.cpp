// The alignment engine's dynamic programme on runtime values, against CPython running
// bench/alignment_dp_bench.py: the global alignment with affine gaps (three tables, Gotoh's
// recursions) of two 1,000-letter DNA texts. The tables are runtime lists of row lists, letters are
// str subscripts, the score function is a runtime function value, and every addition and every
// comparison inside max goes through the runtime's operators, as procedure code makes them.
#include "tal/py/builtins.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/containers.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace tal::py;

// The same letters as the Python twin: a 64-bit linear congruential generator's top bits.
std::string dna(size_t n, uint64_t seed) {
    std::string out;
    uint64_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        out += "ACGT"[x >> 62];
    }
    return out;
}

PyValue make_match_scorer(PyValue match, PyValue mismatch) {
    return PyValue::adopt(Kind::Function,
                          new PyFunction([match, mismatch](std::span<const PyValue> args) -> ValueResult {
                              PyValue a = args.size() > 0 ? args[0] : PyValue();
                              PyValue b = args.size() > 1 ? args[1] : PyValue();
                              return values_equal(a, b) ? match : mismatch;
                          }));
}

// max(x, y, ...): the first of the greatest, each step one runtime comparison.
ValueResult max_of(std::initializer_list<const PyValue*> items) {
    const PyValue* best = *items.begin();
    for (const PyValue* item : items)
        if (item != best && TRY(less_than(*best, *item))) best = item;
    return *best;
}

ValueResult table(size_t rows, size_t columns, const PyValue& fill) {
    ValueVector out;
    out.reserve(rows);
    for (size_t i = 0; i < rows; ++i) {
        PyValue row = TRY(mul_values(make_list({fill}), make_int(static_cast<int64_t>(columns))));
        out.push_back(std::move(row));
    }
    return make_list(std::move(out));
}

ValueResult align_global(const PyValue& seq1, const PyValue& seq2, const PyValue& score, const PyValue& open,
                         const PyValue& extend) {
    PyValue n_value = TRY(builtin_len(seq1));
    PyValue m_value = TRY(builtin_len(seq2));
    int64_t n = n_value.as_int(), m = m_value.as_int();
    PyValue neg_inf = make_float(-INFINITY);
    PyValue H = TRY(table(n + 1, m + 1, make_float(0.0)));
    PyValue E = TRY(table(n + 1, m + 1, neg_inf));
    PyValue F = TRY(table(n + 1, m + 1, neg_inf));
    auto I = [](int64_t i) { return make_int(i); };
    for (int64_t i = 1; i <= n; ++i) {
        PyValue steps = TRY(mul_values(I(i - 1), extend));
        PyValue edge = TRY(add_values(open, steps));
        PyValue h_row = TRY(get_item(H, I(i)));
        PyValue f_row = TRY(get_item(F, I(i)));
        TRY(set_item(h_row, I(0), edge));
        TRY(set_item(f_row, I(0), edge));
    }
    for (int64_t j = 1; j <= m; ++j) {
        PyValue steps = TRY(mul_values(I(j - 1), extend));
        PyValue edge = TRY(add_values(open, steps));
        PyValue h0 = TRY(get_item(H, I(0)));
        TRY(set_item(h0, I(j), edge));
        PyValue e0 = TRY(get_item(E, I(0)));
        TRY(set_item(e0, I(j), edge));
    }
    for (int64_t i = 1; i <= n; ++i) {
        PyValue Hi = TRY(get_item(H, I(i)));
        PyValue Hp = TRY(get_item(H, I(i - 1)));
        PyValue Ei = TRY(get_item(E, I(i)));
        PyValue Fi = TRY(get_item(F, I(i)));
        PyValue Fp = TRY(get_item(F, I(i - 1)));
        PyValue a = TRY(get_item(seq1, I(i - 1)));
        for (int64_t j = 1; j <= m; ++j) {
            PyValue j0 = I(j), j1 = I(j - 1);
            PyValue e_left = TRY(get_item(Ei, j1));
            PyValue h_left = TRY(get_item(Hi, j1));
            PyValue e_extend = TRY(add_values(e_left, extend));
            PyValue e_open = TRY(add_values(h_left, open));
            PyValue e = TRY(max_of({&e_extend, &e_open}));
            PyValue f_up = TRY(get_item(Fp, j0));
            PyValue h_up = TRY(get_item(Hp, j0));
            PyValue f_extend = TRY(add_values(f_up, extend));
            PyValue f_open = TRY(add_values(h_up, open));
            PyValue f = TRY(max_of({&f_extend, &f_open}));
            PyValue b = TRY(get_item(seq2, j1));
            PyValue args[2] = {a, b};
            PyValue s = TRY(call_value(score, args));
            PyValue h_diagonal = TRY(get_item(Hp, j1));
            PyValue d = TRY(add_values(h_diagonal, s));
            PyValue h = TRY(max_of({&d, &e, &f}));
            TRY(set_item(Ei, j0, std::move(e)));
            TRY(set_item(Fi, j0, std::move(f)));
            TRY(set_item(Hi, j0, std::move(h)));
        }
    }
    PyValue last = TRY(get_item(H, I(n)));
    return get_item(last, I(m));
}

void BM_AlignmentGlobalAffine1000x1000(benchmark::State& state) {
    PyValue s1 = make_str(dna(1000, 1)), s2 = make_str(dna(1000, 2));
    PyValue scorer = make_match_scorer(make_float(2.0), make_float(-1.0));
    double score = 0;
    for (auto _ : state) {
        PyValue r = MUST(align_global(s1, s2, scorer, make_float(-5.0), make_float(-1.0)));
        score = r.as_float();
        benchmark::DoNotOptimize(score);
    }
    state.counters["score"] = score;  // the Python twin prints the same score
}
BENCHMARK(BM_AlignmentGlobalAffine1000x1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
