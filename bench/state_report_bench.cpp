// The state report of a capability page with a computed answer while the search box lists 60
// hits, as a control run builds it for every step line: goal under 1 ms. The first measure keeps
// the search's one-entry memo (the search text rarely changes between steps); the second forgets
// it before every report, so each one ranks the capabilities again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/operations.hpp"
#include "automation/state_report.hpp"
#include "compute.hpp"
#include "data/search.hpp"
#include "tal/json.hpp"

namespace {

using namespace talvio;

// Words of many topics, so that the search fills its 60 places.
constexpr const char* sixty_hit_query =
    "sequence rate population species tree distance index frequency probability model growth allele enzyme";

struct Page {
    App app;
    ActionContext ctx{1600, 1000, 1.0f, {}};
    Page() {
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
        open_capability(app, "computational_biology", "bio_gc_content", false);
        CapabilityPage& page = *app.page();
        ComputeRequest request{page.key, page.data.inputs, page.data.target};
        page.answer = compute_capability(*page.model, request);
        page.computing = false;
        app.search_text = sixty_hit_query;
        for (int i = 0; i < 40; ++i) {
            ScreenItem item;
            item.kind = "capability";
            item.label = "Capability " + std::to_string(i);
            item.payload = "computational_biology/cap" + std::to_string(i);
            item.rect = Rect{0, float(40 - i) * 24, 280, float(41 - i) * 24};
            item.visible = true;
            app.last_frame_notes.screen_items.push_back(std::move(item));
            app.last_frame_notes.regions["capability:cap" + std::to_string(i)] = item.rect;
        }
    }
};

void BM_StateReport(benchmark::State& state) {
    Page page;
    const size_t hits = state_report(page.app, page.ctx).find("search")->find("results")->items().size();
    if (hits != search_limit) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(state_report(page.app, page.ctx));
}
BENCHMARK(BM_StateReport)->Unit(benchmark::kMicrosecond);

void BM_StateReportSearchedAgain(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        clear_search_memo();
        benchmark::DoNotOptimize(state_report(page.app, page.ctx));
    }
}
BENCHMARK(BM_StateReportSearchedAgain)->Unit(benchmark::kMicrosecond);

void BM_StateReportWritten(benchmark::State& state) {
    Page page;
    for (auto _ : state) benchmark::DoNotOptimize(tal::json::write(state_report(page.app, page.ctx)));
}
BENCHMARK(BM_StateReportWritten)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
