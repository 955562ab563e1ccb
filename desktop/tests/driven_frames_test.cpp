// Control runs driven through the real frame update in a toolkit context without a display: the
// step runner, the panels and a recording together, in the order the window runs them each frame,
// with the test's own clock, window pictures and jobs. Each report line is compared with the
// screen the frames drew: where a recorded step pointed, and which figures a settled report lists.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/frame_results.hpp"
#include "app/operations.hpp"
#include "automation/control.hpp"
#include "automation/run.hpp"
#include "headless_ui.hpp"
#include "tal/json.hpp"
#include "window/app.hpp"
#include "window/frame_update.hpp"

namespace {

using namespace talvio;
using namespace std::chrono_literals;
using tal::json::Value;

class DrivenFrames : public ::testing::Test {
protected:
    DrivenFrames() : ui(1280, 800) {
        app.toolkit = std::make_shared<ToolkitState>();
        app.toolkit->theme = ui.theme;
        app.driven = true;
        app.focus_ask = false;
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
        input.window.picture =
            std::exchange(input.window.picture_requested, false)
                ? std::make_shared<WindowPicture>(WindowPicture{1280, 800, std::vector<uint8_t>(1280 * 800 * 4, 200)})
                : nullptr;
        ui.frame([&] { update_frame(app, input); });
    }

    // Frames until `count` lines are written, at most `limit`.
    void frames_until_lines(size_t count, SteadyClock::duration dt = 20ms, int limit = 3000) {
        for (int i = 0; i < limit && lines.size() < count; ++i) frame(dt);
    }

    void send(const std::string& line) { ASSERT_TRUE(sender.send(ControlLine{line})); }

    // The state of report line `n` (from 0).
    Value state_of(size_t n) {
        if (n >= lines.size()) return Value::object();
        auto parsed = tal::json::parse(lines[n]);
        const Value* state = parsed.ok() ? parsed.value->find("state") : nullptr;
        return state ? *state : Value::object();
    }

    test::HeadlessUi ui;
    App app;
    FrameInput input;
    SteadyClock::time_point now{};
    ControlSender sender;
    std::vector<std::string> lines;
    bool hold_jobs = false;
    std::vector<std::function<void()>> held;
};

// [x, y, width, height] of a named rectangle of a report, in pixels.
std::vector<double> rect_of(const Value& state, const std::string& name) {
    const Value* rects = state.find("rects");
    const Value* rect = rects ? rects->find(name) : nullptr;
    std::vector<double> numbers;
    if (rect && rect->is_array())
        for (const Value& v : rect->items()) numbers.push_back(v.as_double());
    return numbers;
}

std::string input_value(const Value& state, const std::string& symbol) {
    const Value* inputs = state.find("inputs");
    const Value* fields = inputs ? inputs->find("fields") : nullptr;
    if (fields && fields->is_array())
        for (const Value& field : fields->items())
            if (field.find("symbol") && field.find("symbol")->text() == symbol) return field.find("value")->text();
    return "?";
}

// On the Hardy-Weinberg page the inputs n_AA, n_Aa and n_aa differ only in case, and their rows
// are recorded in that name order: each set rings, and ends the pointer on, its own row.
TEST_F(DrivenFrames, RecordedSetsRingTheRowTheySet) {
    // Figures play no part here.
    app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    // A recording kept in memory, started before the control lines are read.
    app.automation->queued.push_back(Step{act::RecordStart{"", 10}, std::nullopt, true});
    for (const char* line : {"open computational_biology/bio_hardy_weinberg_test", "set n_Aa 400", "set n_aa 100"})
        send(line);
    for (size_t step = 0; step < 2; ++step) {
        const std::string symbol = step == 0 ? "n_Aa" : "n_aa";
        frames_until_lines(3 + step);
        ASSERT_EQ(lines.size(), 3 + step) << ::testing::PrintToString(lines);
        ASSERT_NE(lines.back().find("\"ok\":true"), std::string::npos) << lines.back();
        const Value state = state_of(2 + step);
        EXPECT_EQ(input_value(state, symbol), step == 0 ? "400" : "100");
        const std::vector<double> row = rect_of(state, "input:" + symbol);
        ASSERT_EQ(row.size(), 4u) << lines.back();
        ASSERT_NE(rect_of(state, "input:n_AA"), row) << "the rows must stand apart for the test to tell them";
        // The ring is drawn around the last target, which stays after the ring's frames; the
        // pointer rests where it clicked.
        const auto& recording = app.automation->recording;
        ASSERT_TRUE(recording && recording->focus && recording->pointer && recording->click) << symbol;
        const FractionRect& ring = *recording->focus;
        EXPECT_NEAR(ring.x * 1280, row[0], 0.5) << symbol;
        EXPECT_NEAR(ring.y * 800, row[1], 0.5) << symbol;
        EXPECT_NEAR(ring.width * 1280, row[2], 0.5) << symbol;
        EXPECT_NEAR(ring.height * 800, row[3], 0.5) << symbol;
        const Point pointer = *recording->pointer;
        EXPECT_NEAR(pointer.x * 1280, row[0] + row[2] / 2, 0.5) << symbol;
        EXPECT_NEAR(pointer.y * 800, row[1] + row[3] / 2, 0.5) << symbol;
        EXPECT_EQ(recording->click->at.x, pointer.x);
        EXPECT_EQ(recording->click->at.y, pointer.y);
    }
}

// Plan lines on the Shannon page, planned from the report of the window as drawn: a listed number
// sets the choice input, an unlisted one is refused in every wording, a choice is never found inside
// another word, a list is set whole, and a request said not to be done plans nothing.
TEST_F(DrivenFrames, PlanLinesOnTheShannonPage) {
    app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    const std::vector<std::pair<std::string, std::string>> plans = {
        {"set base to 2", R"("plan":["set base 2"])"},
        {"set base to 10", R"("plan":["set base 10"])"},
        {"set base to 3", R"("error":"base is one of: e, 2, 10")"},
        {"don't show the navigation", R"("error":"\"don't show the navigation\" asks for something not to be done)"},
        {"do not switch to dark mode", R"("error":"\"do not switch to dark mode\" asks for something not to be done)"},
        {"never hide the navigation", R"("error":"\"never hide the navigation\" asks for something not to be done)"},
        {"no dark mode please", R"("error":"\"no dark mode\" asks for something not to be done)"},
        {"switch to dark mode but I don't want the navigation",
         R"("error":"\"switch to dark mode but I don't want the navigation\" asks for something not to be done)"},
        {"make sure you compute", R"("error":"Not understood: \"make sure you compute\".)"},
        {"use 3 for base", R"("error":"base is one of: e, 2, 10")"},
        {"set counts to [5, 10, 20]", R"("plan":["set counts [5, 10, 20]"])"},
    };
    send("open computational_biology/bio_shannon_diversity");
    for (const auto& [sentence, plan] : plans) send("plan " + sentence);
    frames_until_lines(1 + plans.size());
    ASSERT_EQ(lines.size(), 1 + plans.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < plans.size(); ++i)
        EXPECT_NE(lines[1 + i].find(plans[i].second), std::string::npos) << plans[i].first << ": " << lines[1 + i];
}

// Frames slower than the quiet time, and a computation that ends after the sixth frame of the
// wait: the frame that takes the answer has not drawn its figures yet, so its report must wait
// for the next frame, which lays them out, and for their rasters.
TEST_F(DrivenFrames, SettledReportListsOnlyFiguresTheFramesDrew) {
    app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) {
        std::vector<FigureEntry> figures(3);
        for (size_t i = 0; i < figures.size(); ++i) {
            figures[i].title = fmt::format("Figure {}", i + 1);
            figures[i].svg = "<svg/>";
            auto raster = std::make_shared<FigureRaster>();
            raster->width = 1040;
            raster->height = 680;
            raster->svg_width = 520;
            raster->svg_height = 340;
            raster->pixels.assign(size_t(raster->width) * raster->height * 4, 255);
            figures[i].first_raster = std::move(raster);
        }
        return figures;
    };
    app.jobs.rasterize = [](std::string_view, bool, float) -> std::shared_ptr<const FigureRaster> { return nullptr; };
    hold_jobs = true;
    send("open computational_biology/bio_hardy_weinberg_test");
    for (int i = 0; i < 10; ++i) frame(200ms);
    ASSERT_TRUE(lines.empty()) << "the page computes until its job is let go";
    ASSERT_EQ(held.size(), 1u);
    hold_jobs = false;
    held.front()();
    frames_until_lines(1, 200ms, 100);
    ASSERT_EQ(lines.size(), 1u);
    const Value state = state_of(0);
    const Value* figures = state.find("figures");
    ASSERT_TRUE(figures && figures->find("count")) << lines[0];
    ASSERT_EQ(figures->find("count")->as_double(), 3.0) << lines[0];
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(rect_of(state, fmt::format("figure:{}", n)).size() == 4u ||
                    rect_of(state, fmt::format("figure_tab:{}", n)).size() == 4u)
            << "figure " << n << " is listed but no frame drew it: " << lines[0];
}

}  // namespace
