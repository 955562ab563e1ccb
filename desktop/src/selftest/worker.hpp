#pragma once
// worker: the self-test's work on one model. A worker takes model numbers from a shared counter,
// runs every capability that the index lists for the model with its worked example, draws the
// figures of each solved answer, and hands back one report per model.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compute.hpp"
#include "data/capability.hpp"
#include "data/description.hpp"
#include "data/index.hpp"
#include "figures.hpp"

namespace talvio {

// What one model's run found. Labels in the lists are "{model}/{capability}".
struct SelfTestReport {
    size_t model_index = 0;
    std::vector<std::string> not_answered;
    std::vector<std::string> crashed;
    std::vector<std::string> figures_not_drawn;
    double slowest_ms = 0.0;
    std::string slowest;
    uint64_t capabilities = 0;
    uint64_t solved = 0;
    uint64_t figures = 0;
    uint64_t capabilities_with_figures = 0;
    uint64_t explained = 0;
    double total_ms = 0.0;
};

// The three steps of one capability's run; the self-test uses the program's own, tests hand in
// fixtures. Any of them may abort.
struct CapabilitySteps {
    // The capability's form at its worked example; nothing when the model does not have it.
    std::function<std::optional<CapabilityData>(const ModelRegistration&, std::string_view key)> load;
    std::function<Answer(const ModelRegistration&, const CapabilityData&)> compute;
    // The figures of a solved answer, each with its first raster when it could be drawn.
    std::function<std::vector<FigureEntry>(const ModelRegistration&, std::string_view request_text)> figures;
};

// Loading, computing and drawing as the window does, in the light theme at scale 1.
CapabilitySteps program_capability_steps();

// What the workers of one run share: the next model number, the verbose flag (read only) and the
// reports, appended under the lock in the order the workers finish.
struct SelfTestShared {
    std::atomic<size_t> next_model{0};
    bool verbose = false;
    std::mutex lock;
    std::vector<SelfTestReport> reports;
};

// What the workers read: the registered models, the index of models and the steps.
struct SelfTestModels {
    std::span<const ModelRegistration> models;
    const std::vector<IndexModel>* index = nullptr;
    CapabilitySteps steps;
};

// The worker body: runs models until the counter passes the last one. With the verbose flag it
// prints "start {model}" on standard error for each model it takes.
void self_test_model(const SelfTestModels& work, SelfTestShared& shared);

// Milliseconds between two readings of the steady clock; a negative difference counts as 0.
double elapsed_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end);

}  // namespace talvio
