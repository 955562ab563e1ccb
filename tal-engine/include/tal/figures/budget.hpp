#pragma once
// figures/budget: the evaluation budget of one figure request. Every extra solve that a generic
// figure needs goes through evaluate_point, which bounds the work three ways at once: a count of
// evaluations, a total of runtime work steps derived from the cost of one solve, and (unless it is
// switched off) 250 ms of wall-clock time. evaluations_left lets a drawer size a sweep beforehand.
//
// The count and the steps are what plan the figures: they are the same on every run, so the same
// answer gets the same figure list whatever else the machine is doing. The clock is only the safety
// bound: once it has refused anything, `clock_stopped` says so, and the builder names what it left out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tal/engine/outcome.hpp"
#include "tal/pack.hpp"

namespace tal {

// The monotonic clock in whole microseconds; tests replace it with a fake one.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual uint64_t now_us() const = 0;
};

// The time the calling thread has spent running. The figures' time limit counts their own work on
// it, so a machine busy with other work draws the same list, only later; a budget is made and
// spent on one thread, as the runtime's work limit is.
const MonotonicClock& figure_work_clock_source();

inline constexpr uint64_t max_figure_evaluations = 400;
inline constexpr uint64_t figure_clock_limit_us = 250'000;
inline constexpr uint64_t min_steps_per_solve = 2000;

struct FigureBudget {
    bool ms_given = false;
    double ms = 0.0;
    bool steps_known = false;
    uint64_t steps_per_solve = 0;
    uint64_t start = 0;  // microseconds of the clock below
    const Model* model = nullptr;
    std::string key;
    std::optional<std::string> target;
    uint64_t used = 0;
    uint64_t limit = max_figure_evaluations;
    uint64_t budgeted_steps = 0;
    uint64_t budgeted_count = 0;
    uint64_t spent = 0;
    bool cut_off = false;
    bool clock = true;
    const MonotonicClock* time_source = &figure_work_clock_source();
    // The clock has refused an evaluation or given 0 as the evaluations left: what was drawn from
    // here on is no longer what the count and the steps alone would draw.
    mutable bool clock_stopped = false;
};

// The budget of one request: limit = budget, else 400 with the clock and 120 without, within 1..400.
FigureBudget make_figure_budget(const Model& model, std::string_view key, const std::optional<std::string>& target,
                                std::optional<uint64_t> budget, std::optional<double> ms, bool clock,
                                const MonotonicClock& time_source = figure_work_clock_source());

// A baseline taken from the answer cache: its steps (at least 2000) become the cost of one solve.
void use_cached_baseline(FigureBudget& budget, uint64_t steps);

// The clock starts counting again from now.
void restart_budget_clock(FigureBudget& budget);

uint64_t count_cap(const FigureBudget& budget);
uint64_t step_allowance(const FigureBudget& budget);  // 0 while the steps are unknown
uint64_t elapsed_us(const FigureBudget& budget);
// The step ceiling the next evaluation would run under (steps known).
uint64_t evaluation_ceiling(const FigureBudget& budget);

// Whether evaluate_point would refuse now (count cap, step allowance, clock). A refusal the clock
// alone makes sets clock_stopped.
bool budget_refuses(const FigureBudget& budget);

// Solves the capability with these inputs under the budget; the outcome only when "SOLVED" and not
// cut off by its step ceiling. The runtime's work limit is unlimited again afterwards.
std::optional<SolveOutcome> evaluate_point(FigureBudget& budget, const InputList& inputs);

// How many more evaluations the count cap and the step allowance admit at the present rate of
// spending; 0 once the clock has run out (which sets clock_stopped). Time spent so far does not
// lower it otherwise: a sweep sized from the clock would have as many points as the machine's load
// allowed.
uint64_t evaluations_left(const FigureBudget& budget);

}  // namespace tal
