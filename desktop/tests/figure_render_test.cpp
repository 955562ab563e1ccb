// The raster slots of a figure's two views: at most one request out per slot, none once the slot
// holds (or failed at) the wanted width and theme, a theme switch asks again only after the pending
// render returned, and a raster asked for an earlier figure list never lands on a newer one.
#include "app/figure_render.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/frame_results.hpp"
#include "app/operations.hpp"
#include "window/texture.hpp"

namespace {

using namespace talvio;

struct Fixture {
    App app;
    std::vector<std::function<void()>> held;  // started jobs, run when the test says
    int rasterized = 0;
    bool fail = false;
    std::vector<std::string> loaded;
    TextureLoader load = [this](const std::string& name, const FigureRaster& raster) {
        loaded.push_back(name);
        auto texture = std::make_shared<Texture>();
        texture->name = name;
        texture->width = raster.width;
        return texture;
    };
    Fixture() {
        auto channel = make_job_channel(std::make_shared<Waker>());
        app.job_sender = channel.sender;
        app.job_receiver = std::move(channel.receiver);
        app.jobs.start_thread = [this](std::function<void()> body) -> tal::Result<void> {
            held.push_back(std::move(body));
            return {};
        };
        app.jobs.rasterize = [this](std::string_view, bool, float scale) -> std::shared_ptr<const FigureRaster> {
            ++rasterized;
            if (fail) return nullptr;
            auto r = std::make_shared<FigureRaster>();
            r->width = uint32_t(std::ceil(520 * scale));
            r->height = uint32_t(std::ceil(340 * scale));
            return r;
        };
        open_capability(app, "computational_biology", "bio_ace", false);
    }
    // A solved answer of the current computation with figures; the first has a first raster.
    void answer(size_t n, bool first_raster = true) {
        Computed c;
        c.answer.outcome = "SOLVED";
        c.answer.solved = true;
        c.computation = app.compute_counter;
        c.dark = app.dark_theme;
        for (size_t i = 0; i < n; ++i) {
            FigureEntry e;
            e.title = fmt::format("figure {}", i + 1);
            e.svg = "<svg/>";
            if (first_raster && i == 0) {
                auto r = std::make_shared<FigureRaster>();
                r->width = 1040;
                r->height = 680;
                r->svg_width = 520;
                r->svg_height = 340;
                e.first_raster = r;
            }
            c.figures.push_back(std::move(e));
        }
        apply_job_result(app, std::move(c), load);
    }
    void run_jobs() {
        auto jobs = std::move(held);
        held.clear();
        for (auto& job : jobs) job();
        drain_job_results(app, load);
    }
    RasterSlot& panel(size_t i = 0) { return app.page()->figures[i].inline_slot; }
    RasterSlot& enlarged(size_t i = 0) { return app.page()->figures[i].enlarged_slot; }
};

TEST(FigureRender, NewViewsStartFromTheFirstRaster) {
    Fixture f;
    f.app.dark_theme = false;
    f.answer(2);
    const uint64_t c = f.app.compute_counter;
    ASSERT_TRUE(f.panel(0).texture);
    EXPECT_EQ(f.panel(0).texture->name, fmt::format("fig-{}-0-first", c));
    EXPECT_EQ(f.panel(0).width, 1040u);
    EXPECT_FALSE(f.panel(0).dark);
    EXPECT_FALSE(f.panel(1).texture);
    EXPECT_EQ(f.panel(1).width, 0u);
    EXPECT_FLOAT_EQ(f.app.page()->figures[1].natural_width, 520);
    EXPECT_FLOAT_EQ(f.app.page()->figures[1].natural_height, 340);
    for (size_t i : {0, 1}) {
        EXPECT_FALSE(f.enlarged(i).texture);
        EXPECT_EQ(f.enlarged(i).width, 0u);
        EXPECT_FALSE(f.enlarged(i).dark);  // light
        EXPECT_FALSE(f.enlarged(i).pending_dark);
    }
}

TEST(FigureRender, OneRequestPerSlotAndNoneOnceTheTextureMatches) {
    Fixture f;
    f.answer(1);
    const uint64_t c = f.app.compute_counter;
    for (int frame = 0; frame < 3; ++frame) request_figure_raster(f.app, 0, false, 384);
    EXPECT_EQ(f.held.size(), 1u);
    EXPECT_EQ(f.panel().pending_width, 384u);
    EXPECT_EQ(f.panel().pending_dark, true);
    // The enlarged slot is served on its own.
    request_figure_raster(f.app, 0, true, 1008);
    EXPECT_EQ(f.held.size(), 2u);
    f.run_jobs();
    EXPECT_EQ(f.panel().texture->name, fmt::format("fig-{}-0-false", c));
    EXPECT_EQ(f.panel().texture->width, 384u);  // scale = width / natural width
    EXPECT_EQ(f.enlarged().texture->name, fmt::format("fig-{}-0-true", c));
    EXPECT_FALSE(f.panel().pending_dark);
    for (int frame = 0; frame < 3; ++frame) {
        request_figure_raster(f.app, 0, false, 384);
        request_figure_raster(f.app, 0, true, 1008);
    }
    EXPECT_TRUE(f.held.empty());
    request_figure_raster(f.app, 0, false, 432);  // a new width asks again
    EXPECT_EQ(f.held.size(), 1u);
}

TEST(FigureRender, ThemeSwitchWhilePendingAsksAfterTheResult) {
    Fixture f;
    f.answer(1);
    request_figure_raster(f.app, 0, false, 384);
    f.app.dark_theme = false;
    request_figure_raster(f.app, 0, false, 384);
    EXPECT_EQ(f.held.size(), 1u);
    f.run_jobs();
    EXPECT_TRUE(f.panel().dark);  // the theme it was asked in
    request_figure_raster(f.app, 0, false, 384);
    ASSERT_EQ(f.held.size(), 1u);
    EXPECT_EQ(f.panel().pending_dark, false);
}

TEST(FigureRender, AFailedRenderIsNotRetriedAtTheSameWidthAndTheme) {
    Fixture f;
    f.answer(1, false);
    f.fail = true;
    request_figure_raster(f.app, 0, false, 384);
    f.run_jobs();
    EXPECT_EQ(f.rasterized, 1);
    EXPECT_FALSE(f.panel().texture);
    EXPECT_EQ(f.panel().width, 384u);
    EXPECT_FALSE(f.panel().pending_dark);
    for (int frame = 0; frame < 5; ++frame) request_figure_raster(f.app, 0, false, 384);
    EXPECT_TRUE(f.held.empty());
    f.app.dark_theme = false;  // another theme asks again
    request_figure_raster(f.app, 0, false, 384);
    EXPECT_EQ(f.held.size(), 1u);

    // A failure after a success keeps the texture.
    Fixture g;
    g.answer(1);
    g.fail = true;
    request_figure_raster(g.app, 0, false, 384);
    g.run_jobs();
    ASSERT_TRUE(g.panel().texture);
    EXPECT_EQ(g.panel().texture->name, fmt::format("fig-{}-0-first", g.app.compute_counter));
}

TEST(FigureRender, AThreadThatCannotStartLeavesTheSlotPendingUntilTheNextAnswer) {
    Fixture f;
    f.answer(1);
    int attempts = 0;
    f.app.jobs.start_thread = [&](std::function<void()>) -> tal::Result<void> {
        ++attempts;
        return tal::PyError{tal::ErrorKind::Other, "cannot start a thread"};
    };
    for (int frame = 0; frame < 4; ++frame) request_figure_raster(f.app, 0, false, 384);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(f.panel().pending_dark, true);
    EXPECT_FALSE(f.app.job_receiver.try_receive().has_value());
    f.answer(1);  // the next answer's views start afresh
    request_figure_raster(f.app, 0, false, 384);
    EXPECT_EQ(attempts, 2);
}

TEST(FigureRender, ARasterOfAnEarlierFigureListNeverLandsOnANewerOne) {
    Fixture f;
    f.answer(1, false);
    start_computation(f.app);  // computation c+1 runs; the page still shows the old figures
    request_figure_raster(f.app, 0, false, 384);
    ASSERT_EQ(f.held.size(), 2u);  // the computation and the figure
    auto figure_job = std::move(f.held.back());
    f.held.pop_back();
    f.answer(1, false);  // answer c+1 replaces the figures; same computation number, same index
    figure_job();
    drain_job_results(f.app, f.load);
    EXPECT_TRUE(f.loaded.empty());
    EXPECT_FALSE(f.panel().texture);
    EXPECT_EQ(f.panel().width, 0u);

    // Without a page, or past the figures, a result is dropped too.
    request_figure_raster(f.app, 0, false, 384);
    request_figure_raster(f.app, 5, false, 384);  // no such figure: nothing is asked
    EXPECT_EQ(f.held.size(), 2u);                 // the stale computation and the new figure
    f.app.view = StartView{};
    f.run_jobs();
    EXPECT_TRUE(f.loaded.empty());
}

}  // namespace
