#pragma once
// A control run driven through the real frame update in a toolkit context without a display, with
// the test's own clock, window pictures and jobs (which run in place).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/jobs.hpp"
#include "app/state.hpp"
#include "automation/control.hpp"
#include "automation/run.hpp"
#include "headless_ui.hpp"
#include "tal/json.hpp"
#include "window/app.hpp"
#include "window/frame_input.hpp"
#include "window/frame_update.hpp"

namespace test {

using namespace std::chrono_literals;

// The window of a control run, `width` by `height` pixels at the scale `zoom`.
class DrivenWindow {
public:
    DrivenWindow(int width, int height, float zoom)
        : ui(float(width), float(height), zoom), width(width), height(height) {
        app.toolkit = std::make_shared<ToolkitState>();
        app.toolkit->theme = ui.theme;
        app.driven = true;
        app.focus_ask = false;
        app.options.scale = zoom;
        JobChannel jobs = make_job_channel(std::make_shared<Waker>());
        app.job_sender = std::move(jobs.sender);
        app.job_receiver = std::move(jobs.receiver);
        // Jobs run in place, or wait in `held` while `hold_jobs` is set; their results come with
        // the next frame, as a worker's would.
        app.jobs.start_thread = [this](std::function<void()> body) -> tal::Result<void> {
            if (hold_jobs) held.push_back(std::move(body));
            else body();
            return {};
        };
        ControlChannel control = make_control_channel();
        sender = std::move(control.sender);
        AutomationRun run;
        run.now = [this] { return now; };
        run.write_line = [this](std::string_view line) { lines.emplace_back(line); };
        run.source = std::move(control.receiver);
        run.script_mode = false;
        app.automation = std::make_shared<AutomationRun>(std::move(run));
    }

    // One frame, `dt` after the one before; a picture asked for in the frame before comes with it.
    // The pause after an edit, which the window times by the system clock, is over at once.
    void frame(SteadyClock::duration dt) {
        now += dt;
        if (app.edited_at) app.edited_at = std::chrono::steady_clock::now() - 1s;
        input.window.picture = std::exchange(input.window.picture_requested, false)
                                   ? std::make_shared<WindowPicture>(
                                         WindowPicture{uint32_t(width), uint32_t(height), pixels()})
                                   : nullptr;
        ui.frame([&] { update_frame(app, input); });
    }

    // The window's picture: grey with one darker pixel, or of one colour when `drew_nothing`.
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> rgba(size_t(width) * height * 4, 200);
        if (!drew_nothing) rgba[0] = 20;
        return rgba;
    }

    // Frames until `count` lines are written, at most `limit`.
    void frames_until_lines(size_t count, SteadyClock::duration dt = 20ms, int limit = 3000) {
        for (int i = 0; i < limit && lines.size() < count; ++i) frame(dt);
    }

    void send(const std::string& line) { ASSERT_TRUE(sender.send(ControlLine{line})); }

    // The state of report line `n` (from 0).
    tal::json::Value state_of(size_t n) {
        if (n >= lines.size()) return tal::json::Value::object();
        auto parsed = tal::json::parse(lines[n]);
        const tal::json::Value* state = parsed.ok() ? parsed.value->find("state") : nullptr;
        return state ? *state : tal::json::Value::object();
    }

    test::HeadlessUi ui;
    int width, height;
    App app;
    FrameInput input;
    SteadyClock::time_point now{};
    ControlSender sender;
    std::vector<std::string> lines;
    bool hold_jobs = false;
    bool drew_nothing = false;
    std::vector<std::function<void()>> held;
};

}  // namespace test
