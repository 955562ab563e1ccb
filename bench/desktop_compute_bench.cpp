// The desktop's compute driver against the engine's JSON solve entry it wraps, over the worked
// example of every capability in the index, in the same run: the driver's total should stay
// within 1.2 times the entry's. And the job round trip, from start_computation to the Computed
// taken off the channel, against compute_capability alone: the median extra should stay under 0.5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/operations.hpp"
#include "app/state.hpp"
#include "compute.hpp"
#include "data/index.hpp"
#include "tal/engine/solve_json.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using talvio::ComputeRequest;

const talvio::ModelRegistration& biology() { return talvio::model_registrations().front(); }

std::vector<ComputeRequest> worked_examples() {
    std::vector<ComputeRequest> requests;
    const talvio::IndexModel* row = talvio::find_index_model(talvio::load_model_index(), "computational_biology");
    for (const auto& topic : row->topics)
        for (const auto& cap : topic.caps)
            if (auto data = talvio::load_capability(cap.id))
                requests.push_back(ComputeRequest{data->key, data->inputs, data->target});
    return requests;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Both over every worked example, one after the other per capability, the one going first
// changing every pass so that neither always meets the caches its twin warmed.
void BM_DriverOverSolveJson(benchmark::State& state) {
    const auto requests = worked_examples();
    std::vector<std::string> texts;
    for (const auto& r : requests) texts.push_back(talvio::build_solve_request(r).text);
    const tal::Model& model = biology().entry();
    double driver = 0.0, entry = 0.0;
    bool driver_first = true;
    auto run_driver = [&](size_t i) {
        auto t0 = Clock::now();
        talvio::Answer answer = talvio::compute_capability(biology(), requests[i]);
        driver += seconds(Clock::now() - t0);
        benchmark::DoNotOptimize(answer);
    };
    auto run_entry = [&](size_t i) {
        auto t0 = Clock::now();
        std::string outcome = tal::solve_json(model, texts[i]);
        entry += seconds(Clock::now() - t0);
        benchmark::DoNotOptimize(outcome);
    };
    for (auto _ : state) {
        for (size_t i = 0; i < requests.size(); ++i) {
            if (driver_first) run_driver(i), run_entry(i);
            else run_entry(i), run_driver(i);
        }
        driver_first = !driver_first;
    }
    state.counters["capabilities"] = double(requests.size());
    state.counters["driver_ms"] = driver * 1e3 / double(state.iterations());
    state.counters["solve_json_ms"] = entry * 1e3 / double(state.iterations());
    state.counters["ratio"] = entry > 0 ? driver / entry : 0.0;
}
BENCHMARK(BM_DriverOverSolveJson)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Wakes the benchmark's thread as a repaint request wakes the window.
struct Wakeup {
    std::mutex lock;
    std::condition_variable ready;
    bool woken = false;
    void wake() {
        std::lock_guard guard(lock);
        woken = true;
        ready.notify_one();
    }
    void wait() {
        std::unique_lock guard(lock);
        ready.wait(guard, [&] { return woken; });
        woken = false;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// With `empty_body`, the job computes nothing: what is left is the thread's start and the wake-up.
void job_round_trip(benchmark::State& state, bool empty_body) {
    Wakeup wakeup;
    talvio::App app;
    app.waker = std::make_shared<talvio::Waker>([&] { wakeup.wake(); });
    auto channel = talvio::make_job_channel(app.waker);
    app.job_sender = std::move(channel.sender);
    app.job_receiver = std::move(channel.receiver);
    if (empty_body)
        app.jobs.compute = [](const talvio::ModelRegistration&, const ComputeRequest&) { return talvio::Answer{}; };
    talvio::open_capability(app, "computational_biology", "bio_ace", false);
    const talvio::CapabilityPage& page = *app.page();
    const ComputeRequest alone{page.key, page.data.inputs, page.data.target};

    std::vector<double> round_trips, computes;
    for (auto _ : state) {
        auto t0 = Clock::now();
        talvio::start_computation(app);
        std::optional<talvio::JobResult> result;
        while (!(result = app.job_receiver.try_receive())) wakeup.wait();
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(result);
        talvio::Answer answer = talvio::compute_capability(biology(), alone);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(answer);
        round_trips.push_back(seconds(t1 - t0) * 1e3);
        computes.push_back(seconds(t2 - t1) * 1e3);
    }
    state.counters["round_trip_median_ms"] = median(round_trips);
    state.counters["compute_median_ms"] = median(computes);
    state.counters["extra_median_ms"] = median(round_trips) - median(computes);
}
void BM_JobRoundTrip(benchmark::State& state) { job_round_trip(state, false); }
void BM_JobRoundTripEmptyBody(benchmark::State& state) { job_round_trip(state, true); }
BENCHMARK(BM_JobRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(BM_JobRoundTripEmptyBody)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
