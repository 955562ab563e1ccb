/*
 * Rations the solver work spent on the figures of one answer by number of evaluations, by work
 * steps and, when asked, by the thread's CPU time. A FigureBudget carries the tallies from call to
 * call. evaluate_point asks budget_refuses, solves and charges the steps used, while
 * evaluations_left forecasts how many points a sweep can still afford. The step rules need the
 * cost of one solve, so either use_cached_baseline supplies it or the first evaluate_point
 * measures it.
 */
#include "tal/figures/budget.hpp"

#include <algorithm>
#include <ctime>

#include "tal/engine.hpp"
#include "tal/num.hpp"
#include "tal/py/value.hpp"

namespace tal {

namespace {

constexpr uint64_t default_limit_without_clock = 120;
// With a known solve time, the steps of about 450 ms of solving are allowed.
constexpr double allowance_ms = 450.0;
// A capability this costly may use the whole count cap when its solve time is known.
constexpr uint64_t costly_solve_steps = 20'000;

// Sticks at the maximum on overflow; a wrapped sum would turn a huge work limit into a tiny one
// and stop the solve at once.
uint64_t saturating_add(uint64_t a, uint64_t b) {
    uint64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

uint64_t saturating_mul(uint64_t a, uint64_t b) {
    uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// Time spent waiting for a core is not counted. Readings of different threads cannot be compared,
// so a budget must be started and checked on one thread.
class ThreadCpuClock final : public MonotonicClock {
public:
    uint64_t now_us() const override {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<uint64_t>(t.tv_sec) * 1'000'000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
    }
};

// Sets the thread's work limit for one solve and always restores it to unlimited.
class WorkCeiling {
public:
    explicit WorkCeiling(uint64_t limit) {
        py::work_limit().limit = limit;
        py::work_limit().hit = false;
    }
    // Leaves hit untouched, because evaluate_point reads it after this object is gone. An outer
    // limit would be lost here, so these must not be nested.
    ~WorkCeiling() { py::work_limit().limit = UINT64_MAX; }
    WorkCeiling(const WorkCeiling&) = delete;
    WorkCeiling& operator=(const WorkCeiling&) = delete;
};

std::optional<SolveOutcome> solved_only(SolveOutcome outcome) {
    if (outcome.outcome != OutcomeCode::Solved) return std::nullopt;
    return outcome;
}

}  // namespace

const MonotonicClock& figure_work_clock_source() {
    static const ThreadCpuClock clock;
    return clock;
}

FigureBudget make_figure_budget(const Model& model, std::string_view key, const std::optional<std::string>& target,
                                std::optional<uint64_t> budget, std::optional<double> ms, bool clock,
                                const MonotonicClock& time_source) {
    FigureBudget b;
    b.model = &model;
    b.key = std::string(key);
    b.target = target;
    b.clock = clock;
    b.limit = std::clamp<uint64_t>(budget.value_or(clock ? max_figure_evaluations : default_limit_without_clock), 1,
                                   max_figure_evaluations);
    b.ms_given = ms.has_value();
    b.ms = ms.value_or(0.0);
    b.time_source = &time_source;
    b.start = time_source.now_us();
    return b;
}

// Raises neither used nor spent: a cached baseline costs this budget nothing.
void use_cached_baseline(FigureBudget& budget, uint64_t steps) {
    budget.steps_known = true;
    budget.steps_per_solve = std::max(steps, min_steps_per_solve);
}

void restart_budget_clock(FigureBudget& budget) { budget.start = budget.time_source->now_us(); }

uint64_t count_cap(const FigureBudget& budget) {
    if (budget.ms_given && budget.steps_known && budget.steps_per_solve >= costly_solve_steps)
        return max_figure_evaluations;
    return budget.limit;
}

uint64_t step_allowance(const FigureBudget& budget) {
    if (!budget.steps_known) return 0;
    if (budget.ms_given) {
        // At 9 ms a solve this gives 50 solves, or 50,000 steps when one solve takes 1,000. An ms
        // of 0 divides to infinity, which min brings down to the maximum.
        double solves = std::min(allowance_ms / budget.ms, static_cast<double>(max_figure_evaluations));
        return saturating_u64(solves * static_cast<double>(budget.steps_per_solve));
    }
    // 1,000 steps a solve and a limit of 120 allow 180,000 steps, half as much again as 120
    // baseline solves.
    return saturating_mul(saturating_mul(budget.steps_per_solve, budget.limit), 3) / 2;
}

uint64_t elapsed_us(const FigureBudget& budget) {
    uint64_t now = budget.time_source->now_us();
    return now > budget.start ? now - budget.start : 0;
}

// Keeps one runaway point from eating the whole allowance. With 180,000 allowed and 1,000 steps a
// solve, a point may use 22,500; once 170,000 are spent, only the remaining 10,000.
uint64_t evaluation_ceiling(const FigureBudget& budget) {
    uint64_t allowance = step_allowance(budget);
    uint64_t remaining = allowance > budget.spent ? allowance - budget.spent : 0;
    uint64_t ceiling = std::max(allowance / 8, saturating_add(budget.steps_per_solve, budget.steps_per_solve / 2));
    return std::max<uint64_t>(std::min(ceiling, remaining), 1);
}

namespace {

bool clock_ran_out(const FigureBudget& budget) {
    if (!budget.clock || elapsed_us(budget) < figure_clock_limit_us) return false;
    budget.clock_stopped = true;
    return true;
}

}  // namespace

bool budget_refuses(const FigureBudget& budget) {
    if (budget.used >= count_cap(budget)) return true;
    // The allowance reads as 0 until the baseline is measured, so without the steps_known test the
    // baseline itself would be refused.
    if (budget.steps_known && budget.spent >= step_allowance(budget)) return true;
    return clock_ran_out(budget);
}

std::optional<SolveOutcome> evaluate_point(FigureBudget& budget, const InputList& inputs) {
    budget.cut_off = false;
    if (budget_refuses(budget) || budget.model == nullptr) return std::nullopt;
    budget.used += 1;
    py::WorkLimit& work = py::work_limit();
    uint64_t c0 = work.counter;
    if (!budget.steps_known) {
        // The first evaluation of a request without a cached answer is the baseline: it measures
        // what one solve costs.
        SolveOutcome outcome = solve(*budget.model, budget.key, inputs, budget.target);
        budget.steps_per_solve = std::max(work.counter - c0, min_steps_per_solve);
        budget.steps_known = true;
        budget.spent = budget.steps_per_solve;
        return solved_only(std::move(outcome));
    }
    uint64_t ceiling = evaluation_ceiling(budget);
    std::optional<SolveOutcome> outcome;
    {
        // The work counter runs on across solves, so the limit is an absolute reading: the count
        // now plus this point's ceiling.
        WorkCeiling limit(saturating_add(c0, ceiling));
        outcome = solve(*budget.model, budget.key, inputs, budget.target);
    }
    uint64_t u = work.counter - c0;
    budget.cut_off = work.hit;
    work.hit = false;
    budget.spent = saturating_add(budget.spent, u);
    budget.budgeted_steps = saturating_add(budget.budgeted_steps, u);
    budget.budgeted_count += 1;
    if (budget.cut_off) return std::nullopt;
    return solved_only(std::move(*outcome));
}

uint64_t evaluations_left(const FigureBudget& budget) {
    uint64_t cap = count_cap(budget);
    uint64_t n = budget.used >= cap ? 0 : cap - budget.used;
    if (budget.steps_known) {
        // Later points may cost more than the baseline, so their own mean is used once there is
        // one. With 139,000 steps remaining and a mean of 2,000, 69 points are left, or fewer if
        // the count cap is nearer.
        uint64_t mean = budget.budgeted_count > 0 ? std::max<uint64_t>(budget.budgeted_steps / budget.budgeted_count, 1)
                                                  : budget.steps_per_solve;
        uint64_t allowance = step_allowance(budget);
        uint64_t remaining = allowance > budget.spent ? allowance - budget.spent : 0;
        n = std::min(n, remaining / std::max<uint64_t>(mean, 1));
    }
    // Asked only when points remain, so a budget already used up by count or steps is not marked
    // as stopped by the clock.
    if (n > 0 && clock_ran_out(budget)) return 0;
    return n;
}

}  // namespace tal
