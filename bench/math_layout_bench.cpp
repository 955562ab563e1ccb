// Formula typesetting over the built-in description. Fitting the widest formula to a 300-point
// panel (the whole tree, its pieces, its lines and their shrinking) should cost at most four
// layouts of the same tree, measured in the same run; one layout of every formula and condition
// tree should stay well under one 60 Hz frame. Runs are measured at a fixed advance, so the numbers
// are the typesetter's own cost, without the font atlas.
#include <benchmark/benchmark.h>

#include <chrono>

#include "data/description.hpp"
#include "math/fit.hpp"
#include "tal/text.hpp"

namespace {

using namespace talvio::math;
using Clock = std::chrono::steady_clock;

class AdvanceFonts : public MathFonts {
public:
    RunMetrics measure(std::string_view, float size, std::string_view text) const override {
        RunMetrics m;
        m.width = float(tal::text::char_count(text)) * 0.55f * size;
        if (!text.empty()) m.baseline = 0.8f * size;
        return m;
    }
};

const AdvanceFonts fonts;
const MathContext ctx{fonts, talvio::Rgba{}, talvio::Rgba{}};
constexpr MathStyle formula_style{formula_size, formula_size, true};

const Node& widest_formula() {
    static const Node* widest = [] {
        const Node* best = nullptr;
        float width = -1;
        for (const auto& [key, cap] : talvio::load_model_description(0).caps) {
            if (!cap.math) continue;
            const float w = layout_math(ctx, *cap.math, formula_style).width;
            if (w > width) {
                width = w;
                best = &*cap.math;
            }
        }
        return best;
    }();
    return *widest;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Both in the same loop, so that the ratio is read from one run.
void BM_FitWidestAgainstOneLayout(benchmark::State& state) {
    const Node& tree = widest_formula();
    double layout = 0, fit = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(layout_math(ctx, tree, formula_style));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(fit_formula(ctx, tree, 300));
        auto t2 = Clock::now();
        layout += seconds(t1 - t0);
        fit += seconds(t2 - t1);
    }
    state.counters["layout_us"] = layout / double(state.iterations()) * 1e6;
    state.counters["fit_us"] = fit / double(state.iterations()) * 1e6;
    state.counters["fit_over_layout"] = fit / layout;
}
BENCHMARK(BM_FitWidestAgainstOneLayout);

void BM_LayoutEveryFormulaAndCondition(benchmark::State& state) {
    const auto& caps = talvio::load_model_description(0).caps;
    for (auto _ : state) {
        for (const auto& [key, cap] : caps) {
            if (cap.math) benchmark::DoNotOptimize(layout_math(ctx, *cap.math, formula_style));
            for (const auto& tree : cap.cond_math)
                if (tree && !tree->is_null())
                    benchmark::DoNotOptimize(layout_math(ctx, *tree, MathStyle{condition_size, condition_size, false}));
        }
    }
}
BENCHMARK(BM_LayoutEveryFormulaAndCondition)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
