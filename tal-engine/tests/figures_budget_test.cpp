/*
 * Checks the budget that limits how many solves the figures may run, by count, by solver steps and
 * by a clock. Each fixture test makes a budget and most then give it a baseline, cached or
 * measured by the first evaluation. The baseline sets the steps per solve, from which the step
 * allowance and the ceiling of one evaluation follow, so it has to come first. After that
 * evaluate_point charges the budget until one of the limits refuses. The demo solver's cost and
 * call count are shared through figfix::t_demo, and the fake clock moves only when a test moves
 * it.
 */
#include "tal/figures/budget.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "figures_fixtures.hpp"

namespace {

using tal::FigureBudget;
using tal::InputValue;

struct FakeClock final : tal::MonotonicClock {
    uint64_t now = 1'000'000;
    uint64_t now_us() const override { return now; }
};

// Budgets made here keep reading this clock after they are made, so it must outlive them.
struct Budget : ::testing::Test {
    tal::Model model = figfix::demo_model();
    FakeClock clock;
    tal::InputList inputs = {{"x", InputValue::text("2 m")}};
    // t_demo lives outside the fixture, so without this reset the steps and calls of an earlier
    // test would carry over.
    void SetUp() override { figfix::t_demo = {}; }
    // Takes the requested count, the known time of one solve in milliseconds, and whether the
    // clock applies.
    FigureBudget make(std::optional<uint64_t> budget, std::optional<double> ms = std::nullopt, bool with_clock = true) {
        return tal::make_figure_budget(model, "bio_demo", std::nullopt, budget, ms, with_clock, clock);
    }
};

TEST_F(Budget, LimitsFromTheRequest) {
    struct Case {
        std::optional<uint64_t> budget;
        bool clock;
        uint64_t limit;
    };
    // Without a request the limit is 400 with the clock and 120 without it. A request is held
    // between 1 and 400, so 0 becomes 1 and 100000 becomes 400.
    for (Case c : {Case{std::nullopt, true, 400}, Case{std::nullopt, false, 120}, Case{12, true, 12}, Case{0, true, 1},
                   Case{100000, false, 400}})
        EXPECT_EQ(make(c.budget, std::nullopt, c.clock).limit, c.limit);
}

TEST_F(Budget, AllowanceAndCeilingOfTheWorkedFigures) {
    FigureBudget b = make(std::nullopt);
    tal::use_cached_baseline(b, 3000);
    // With no known solve time the allowance is 600 solves: 600 × 3000 = 1,800,000 steps. One
    // evaluation may use an eighth of it, 225,000.
    EXPECT_EQ(tal::step_allowance(b), 1'800'000u);
    EXPECT_EQ(tal::evaluation_ceiling(b), 225'000u);
    FigureBudget timed = make(std::nullopt, 9.0);
    tal::use_cached_baseline(timed, 3000);
    // A known time of 9 ms per solve allows 450 / 9 = 50 solves, so 50 × 3000 = 150,000 steps, an
    // eighth of which is 18,750.
    EXPECT_EQ(tal::step_allowance(timed), 150'000u);
    EXPECT_EQ(tal::evaluation_ceiling(timed), 18'750u);
    // The ceiling never exceeds what remains, and is at least one step.
    timed.spent = 149'000;
    EXPECT_EQ(tal::evaluation_ceiling(timed), 1'000u);
    timed.spent = 150'000;
    EXPECT_EQ(tal::evaluation_ceiling(timed), 1u);
}

TEST_F(Budget, CostlySolvesWithAKnownTimeUseTheWholeCountCap) {
    FigureBudget b = make(10, 5.0);
    tal::use_cached_baseline(b, 25'000);
    // With a costly solve of known time the requested 10 gives way to the full cap of 400, which
    // leaves the step allowance to bound the work. A cheap solve keeps the requested count.
    EXPECT_EQ(tal::count_cap(b), 400u);
    FigureBudget cheap = make(10, 5.0);
    tal::use_cached_baseline(cheap, 500);
    EXPECT_EQ(cheap.steps_per_solve, 2000u);
    EXPECT_EQ(tal::count_cap(cheap), 10u);
}

TEST_F(Budget, TheBaselineMeasuresOneSolveWithAFloorOf2000Steps) {
    figfix::t_demo.steps = 500;
    FigureBudget b = make(std::nullopt);
    // No baseline was cached, so this first evaluation becomes the baseline. It ran 500 steps but
    // is charged the floor of 2000.
    auto baseline = tal::evaluate_point(b, inputs);
    ASSERT_TRUE(baseline);
    EXPECT_TRUE(b.steps_known);
    EXPECT_EQ(b.steps_per_solve, 2000u);
    EXPECT_EQ(b.spent, 2000u);
    EXPECT_EQ(b.used, 1u);
    // The baseline counts in used but not among the budgeted evaluations.
    EXPECT_EQ(b.budgeted_count, 0u);
}

TEST_F(Budget, ACountOfFiveAfterACachedBaseline) {
    FigureBudget b = make(5);
    tal::use_cached_baseline(b, 100);
    // A cached baseline takes nothing from the count, so the five requested evaluations are still
    // there.
    EXPECT_EQ(tal::evaluations_left(b), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(tal::evaluate_point(b, inputs)) << i;
    EXPECT_TRUE(tal::budget_refuses(b));
    EXPECT_FALSE(tal::evaluate_point(b, inputs));
    // The sixth evaluation was refused before it reached the solver.
    EXPECT_EQ(figfix::t_demo.calls, 5);
    EXPECT_EQ(b.used, 5u);
    EXPECT_EQ(tal::evaluations_left(b), 0u);
}

// Without a cached answer the baseline itself uses up the single evaluation.
TEST_F(Budget, ABudgetOfOneIsTheBaselineOnly) {
    FigureBudget b = make(1);
    EXPECT_TRUE(tal::evaluate_point(b, inputs));
    EXPECT_EQ(tal::evaluations_left(b), 0u);
    EXPECT_FALSE(tal::evaluate_point(b, inputs));
    EXPECT_EQ(figfix::t_demo.calls, 1);
}

TEST_F(Budget, ASolveCutOffByItsCeilingGivesNothingAndIsCharged) {
    FigureBudget b = make(std::nullopt, std::nullopt, false);
    tal::use_cached_baseline(b, 2000);  // allowance 360,000, ceiling 45,000
    // Far above the ceiling of 45,000, so the solve is stopped partway.
    figfix::t_demo.steps = 1'000'000;
    EXPECT_FALSE(tal::evaluate_point(b, inputs));
    EXPECT_TRUE(b.cut_off);
    EXPECT_GE(b.spent, 45'000u);
    EXPECT_EQ(b.budgeted_count, 1u);
    // The work limit is shared state outside the budget. It must be lifted after a cut, or later
    // solves would be stopped by it as well.
    EXPECT_EQ(tal::py::work_limit().limit, UINT64_MAX);
    EXPECT_FALSE(tal::py::work_limit().hit);
    // The next evaluation clears the flag again.
    figfix::t_demo.steps = 0;
    EXPECT_TRUE(tal::evaluate_point(b, inputs));
    EXPECT_FALSE(b.cut_off);
}

// A failed solve uses up a count like any other. cut_off stays false, which tells it apart from a
// solve stopped by its ceiling.
TEST_F(Budget, AnUnsolvedEvaluationGivesNothingButCounts) {
    FigureBudget b = make(std::nullopt);
    tal::use_cached_baseline(b, 2000);
    EXPECT_FALSE(tal::evaluate_point(b, {{"x", InputValue::text("not a number")}}));
    EXPECT_EQ(b.used, 1u);
    EXPECT_FALSE(b.cut_off);
}

TEST_F(Budget, TheClockRefusesAt250Milliseconds) {
    FigureBudget b = make(std::nullopt);
    tal::use_cached_baseline(b, 2000);
    EXPECT_EQ(tal::evaluations_left(b), 400u);  // the count cap: the steps would allow 600
    EXPECT_TRUE(tal::evaluate_point(b, inputs));
    // One evaluation took 200 ms: the time spent does not shrink what is left, so a busy machine
    // plans the same sweeps as a quiet one.
    clock.now += 200'000;
    EXPECT_EQ(tal::evaluations_left(b), 399u);
    EXPECT_FALSE(tal::budget_refuses(b));
    EXPECT_FALSE(b.clock_stopped);
    // The limit is inclusive: exactly 250 ms after the start already refuses, with 399 evaluations
    // still unused.
    clock.now = b.start + 250'000;
    EXPECT_TRUE(tal::budget_refuses(b));
    EXPECT_TRUE(b.clock_stopped);
    EXPECT_FALSE(tal::evaluate_point(b, inputs));
    EXPECT_EQ(tal::evaluations_left(b), 0u);
    // Restarting the clock is enough to go on, as count and steps still have room.
    tal::restart_budget_clock(b);
    EXPECT_TRUE(tal::evaluate_point(b, inputs));
    FigureBudget without = make(std::nullopt, std::nullopt, false);
    tal::use_cached_baseline(without, 2000);
    clock.now += 10'000'000;
    EXPECT_TRUE(tal::evaluate_point(without, inputs));
}

// The figures' clock counts the time their thread runs: a thread held off the processor (here
// asleep, as it is on a machine busy with other work) for longer than the limit is not cut, while
// one that works that long is.
TEST(FigureWorkClock, CountsTheThreadsOwnWorkNotTheTimeItWaits) {
    const tal::MonotonicClock& clock = tal::figure_work_clock_source();
    const uint64_t before_sleep = clock.now_us();
    // The sleep has to stay longer than the limit, or the check below would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(clock.now_us() - before_sleep, tal::figure_clock_limit_us);
    const uint64_t before_work = clock.now_us();
    // Volatile keeps the compiler from removing the loop.
    volatile uint64_t spin = 0;
    // Bounds the loop by wall time, so a work clock that stands still fails the test instead of
    // hanging it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (clock.now_us() - before_work < tal::figure_clock_limit_us && std::chrono::steady_clock::now() < give_up)
        spin = spin + 1;
    EXPECT_GE(clock.now_us() - before_work, tal::figure_clock_limit_us);
}

TEST_F(Budget, OnlyTheClockMarksTheBudgetStoppedByTheClock) {
    FigureBudget b = make(1);
    tal::use_cached_baseline(b, 2000);
    EXPECT_TRUE(tal::evaluate_point(b, inputs));
    clock.now += 10'000'000;
    // The count refuses first: the clock changed nothing.
    EXPECT_TRUE(tal::budget_refuses(b));
    EXPECT_EQ(tal::evaluations_left(b), 0u);
    EXPECT_FALSE(b.clock_stopped);
}

TEST_F(Budget, KnownSolveTimeBoundsTheSteps) {
    // 450 / 450 allows one solve, or 2000 steps, so the steps bind long before the count of 400
    // does.
    FigureBudget b = make(std::nullopt, 450.0);  // one solve's worth of steps
    tal::use_cached_baseline(b, 2000);
    EXPECT_EQ(tal::step_allowance(b), 2000u);
    EXPECT_EQ(tal::evaluations_left(b), 1u);
    // Refused by steps alone, as no evaluation has been counted.
    b.spent = 2000;
    EXPECT_TRUE(tal::budget_refuses(b));
}

}  // namespace
