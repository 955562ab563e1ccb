// The symbolic layer at the sizes its limits allow: reading a 300-character expression, a sum of
// 2,000 terms built at once (like terms found through the ordered map), the expansion of
// (x + y + 1)**20, and the square-free decomposition of a degree-60 polynomial with repeated factors.
#include "tal/sym/calc.hpp"
#include "tal/symparse.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace tal::sym;
using tal::BigInt;
using tal::Rational;

void BM_ReadLongestExpression(benchmark::State& state) {
    std::string text = "sin(x)^2+3(x+1)(y-2)/7+exp(2x)-log(t)";
    while (text.size() + 20 <= max_expression_chars) text += "+x^3y-2(z+t)";
    for (auto _ : state) benchmark::DoNotOptimize(parse_expression(text));
}
BENCHMARK(BM_ReadLongestExpression)->Unit(benchmark::kMicrosecond);

void BM_SumOf2000Terms(benchmark::State& state) {
    std::vector<ExprRef> items;
    for (int i = 0; i < 2000; ++i)
        items.push_back(
            expr_mul2(make_int(i % 7 + 1), expr_pow(make_symbol("x" + std::to_string(i % 500)), make_int(i % 3 + 1))));
    for (auto _ : state) benchmark::DoNotOptimize(expr_add(items));
}
BENCHMARK(BM_SumOf2000Terms)->Unit(benchmark::kMillisecond);

void BM_ExpandPowerOfSum(benchmark::State& state) {
    ExprRef sum = expr_add({make_symbol("x"), make_symbol("y"), make_int(1)});
    ExprRef power = expr_pow(sum, make_int(20));
    for (auto _ : state) benchmark::DoNotOptimize(expr_expand(power));
}
BENCHMARK(BM_ExpandPowerOfSum)->Unit(benchmark::kMillisecond);

void BM_SquareFreeDegree60(benchmark::State& state) {
    // (x - 1)(x + 2)^2 (x - 3)^3 ... to degree 60.
    PolyRef p = poly_from_coeffs({Rational(BigInt(1))}, "x");
    int degree = 0;
    for (int k = 1; degree < 60; ++k) {
        Coeffs factor{Rational(BigInt(k % 2 == 0 ? k : -k)), Rational(BigInt(1))};
        for (int m = 0; m < k && degree < 60; ++m, ++degree) p = poly_mul(*p, factor);
    }
    for (auto _ : state) benchmark::DoNotOptimize(poly_sqf_list(*p));
}
BENCHMARK(BM_SquareFreeDegree60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
