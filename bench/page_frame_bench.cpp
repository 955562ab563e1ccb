// One frame of the window without a display, drawn with the capability page open: the page showing
// the reverse complement of a 100,000-letter sequence should cost at most twice the page showing
// the ACE answer. Both are measured in the same run, alternately, so that the ratio does not depend
// on the machine's speed of the moment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <imgui.h>

#include "base/identity.hpp"
#include "app/operations.hpp"
#include "compute.hpp"
#include "window/app.hpp"
#include "window/frame_update.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace talvio;

struct Toolkit {
    Toolkit() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(1600, 1000);
        io.DeltaTime = 1.0f / 60.0f;
        install_fonts(fonts, 1.0f);
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        theme = initial_theme_state(1.0f);
        apply_theme(theme, true);
    }
    ~Toolkit() { ImGui::DestroyContext(); }
    FontSet fonts;
    ThemeState theme;
};

// An App showing the page of `key` with the answer to its inputs, computed beforehand; no job runs.
std::unique_ptr<App> page_with_answer(const Toolkit& toolkit, const char* key, const std::string& first_value) {
    auto app = std::make_unique<App>();
    app->toolkit = std::make_shared<ToolkitState>();
    app->toolkit->theme = toolkit.theme;
    app->jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    app->focus_ask = false;
    open_capability(*app, model_id, key, false);
    CapabilityPage& page = *app->page();
    if (!first_value.empty()) page.data.inputs.at(0).value_text = first_value;
    page.answer = compute_capability(model_registrations().front(),
                                     ComputeRequest{page.data.key, page.data.inputs, page.data.target});
    page.computing = false;
    return app;
}

std::string long_sequence(size_t letters) {
    const char bases[] = {'A', 'C', 'G', 'T'};
    std::string s;
    uint32_t x = 12345;
    for (size_t i = 0; i < letters; ++i) {
        x = x * 1103515245u + 12345u;
        s += bases[(x >> 16) & 3];
    }
    return s;
}

double frame_seconds(App& app, FrameInput& input) {
    auto t0 = Clock::now();
    ImGui::NewFrame();
    update_frame(app, input);
    ImGui::Render();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_PageFrameLongValueOverAce(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "talvio-page-frame-bench";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    Toolkit toolkit;
    auto ace = page_with_answer(toolkit, "bio_ace", "");
    auto long_page = page_with_answer(toolkit, "bio_reverse_complement", long_sequence(100000));
    if (!ace->page()->answer->solved || !long_page->page()->answer->solved) {
        state.SkipWithError("an answer was not solved");
        return;
    }
    FrameInput input;
    // The first frames lay the windows out and bake nothing new later.
    for (int i = 0; i < 3; ++i) frame_seconds(*ace, input), frame_seconds(*long_page, input);
    double ace_total = 0, long_total = 0;
    bool ace_first = true;
    for (auto _ : state) {
        if (ace_first) {
            ace_total += frame_seconds(*ace, input);
            long_total += frame_seconds(*long_page, input);
        } else {
            long_total += frame_seconds(*long_page, input);
            ace_total += frame_seconds(*ace, input);
        }
        ace_first = !ace_first;
    }
    state.counters["ace_ms"] = ace_total * 1e3 / double(state.iterations());
    state.counters["long_ms"] = long_total * 1e3 / double(state.iterations());
    state.counters["ratio"] = ace_total > 0 ? long_total / ace_total : 0.0;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_PageFrameLongValueOverAce)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
