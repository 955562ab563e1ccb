/*
 * Runs the self-test's work for each model and condenses every capability's outcome into counters
 * and label lists. self_test_model claims a position, test_model walks that model's index row,
 * run_capability turns loading, computing and drawing into one CapabilityRun, and record files it
 * in the report. A report stays local to its thread until it is finished, so the lock is held only
 * for the append. The models, index and steps are read without a lock and must not change while
 * workers run.
 */
#include "selftest/worker.hpp"

#include <cstdio>
#include <fmt/format.h>

#include "tal/diag.hpp"
#include "tal/result.hpp"

namespace talvio {

namespace msg {
constexpr std::string_view start = "start {}\n";
constexpr std::string_view label = "{}/{}";
constexpr std::string_view missing = "{}: not in the model's data";
constexpr std::string_view unsolved = "{}: {} {}";
constexpr std::string_view not_drawn = "{}#{}";
}  // namespace msg

namespace {

using Clock = std::chrono::steady_clock;

// What one capability's run came to.
struct CapabilityRun {
    // At most one of crashed and missing is set; with either, answer and figures keep their
    // defaults.
    bool crashed = false;
    bool missing = false;
    Answer answer;
    std::vector<FigureEntry> figures;
};

// Loads, computes and draws one capability. Whatever aborts (a defect, any other exception, one of
// unknown type) makes it crashed: the crash hook has seen it, and the next capability still runs.
CapabilityRun run_capability(const CapabilitySteps& steps, const ModelRegistration& model, std::string_view key) {
    CapabilityRun run;
    try {
        std::optional<CapabilityData> data = steps.load(model, key);
        if (!data) {
            run.missing = true;
            return run;
        }
        run.answer = steps.compute(model, *data);
        // Figures are drawn from the answer's own request text, not from the loaded data.
        if (run.answer.solved) run.figures = steps.figures(model, run.answer.request_text);
    } catch (...) {
        (void)tal::defect_from_current_exception(__FILE__, __LINE__);
        // A throw while drawing comes after the answer was stored, so the partial run is dropped
        // and a crashed run never counts as solved.
        run = CapabilityRun{};
        run.crashed = true;
    }
    return run;
}

// Files the run under the first case that applies, in exactly one place, so a report's
// capabilities equal solved plus the lengths of crashed and not_answered.
void record(SelfTestReport& report, const std::string& label, CapabilityRun run) {
    if (run.crashed) {
        report.crashed.push_back(label);
        return;
    }
    if (run.missing) {
        report.not_answered.push_back(fmt::format(msg::missing, label));
        return;
    }
    if (!run.answer.solved) {
        report.not_answered.push_back(fmt::format(msg::unsolved, label, run.answer.outcome, run.answer.message));
        return;
    }
    ++report.solved;
    if (run.answer.explanation) ++report.explained;
    if (run.figures.empty()) return;
    ++report.capabilities_with_figures;
    // Counts undrawn figures too: three figures, one without a raster, add 3 here and one
    // "model/capability#slug" label below.
    report.figures += run.figures.size();
    for (const FigureEntry& figure : run.figures)
        if (!figure.first_raster) report.figures_not_drawn.push_back(fmt::format(msg::not_drawn, label, figure.slug));
}

SelfTestReport test_model(const SelfTestModels& work, size_t position) {
    const ModelRegistration& model = work.models[position];
    const Clock::time_point model_start = Clock::now();
    SelfTestReport report;
    report.model_index = position;
    // Without an index or a row the report is still returned, with zero capabilities, so each
    // claimed model gets one.
    const IndexModel* row = work.index ? find_index_model(*work.index, model.name) : nullptr;
    if (row) {
        for (const IndexTopic& topic : row->topics) {
            for (const CapabilityTriple& cap : topic.caps) {
                ++report.capabilities;
                const std::string label = fmt::format(msg::label, model.name, cap.id);
                const Clock::time_point start = Clock::now();
                CapabilityRun run = run_capability(work.steps, model, cap.id);
                const double ms = elapsed_ms(start, Clock::now());
                // On a tie the earlier capability stays, and crashed or missing runs are timed as
                // well.
                if (ms > report.slowest_ms) {
                    report.slowest_ms = ms;
                    report.slowest = label;
                }
                record(report, label, std::move(run));
            }
        }
    }
    report.total_ms = elapsed_ms(model_start, Clock::now());
    return report;
}

}  // namespace

double elapsed_ms(Clock::time_point start, Clock::time_point end) {
    if (end <= start) return 0.0;
    const auto span = end - start;
    // Whole seconds and the remainder are converted apart: 1.25 s gives 1 and 250000000 ns, so (1
    // + 0.25) * 1000 = 1250 ms.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(span - seconds);
    return (double(seconds.count()) + double(nanoseconds.count()) / 1e9) * 1000.0;
}

CapabilitySteps program_capability_steps() {
    CapabilitySteps steps;
    steps.load = [](const ModelRegistration&, std::string_view key) { return load_capability(key); };
    steps.compute = [](const ModelRegistration& model, const CapabilityData& data) {
        return compute_capability(model, ComputeRequest{data.key, data.inputs, data.target});
    };
    steps.figures = [](const ModelRegistration& model, std::string_view request_text) {
        return answer_figures(model, request_text, false, 1.0f).entries;
    };
    return steps;
}

void self_test_model(const SelfTestModels& work, SelfTestShared& shared) {
    for (;;) {
        // The atomic step hands each position to one worker only. Each worker also takes one
        // number past the end: 3 models and 2 workers leave the counter at 5.
        const size_t position = shared.next_model.fetch_add(1);
        if (position >= work.models.size()) return;
        if (shared.verbose) {
            const std::string line = fmt::format(msg::start, work.models[position].name);
            // Written before the model runs, so the name is out even if the run never finishes.
            tal::write_error_lines(line);
        }
        SelfTestReport report = test_model(work, position);
        // Reports arrive in finishing order; run_self_test sorts them by model_index.
        std::lock_guard guard(shared.lock);
        shared.reports.push_back(std::move(report));
    }
}

}  // namespace talvio
