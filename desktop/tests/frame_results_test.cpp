// What a frame does with the worker jobs' results: only the latest of each kind counts, the
// figures of an answer become views with their textures, a failed render is remembered, and an
// edit computes once 350 ms have passed without another.
#include "app/frame_results.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/operations.hpp"
#include "tal/figures.hpp"
#include "ui/figure_rules.hpp"
#include "window/texture.hpp"

namespace {

using namespace talvio;
using namespace std::chrono_literals;

// Feeds hand-made job results to apply_job_result and checks what reaches the App and its open
// page. Each result carries the number of the computation or question it belongs to, and the tests
// compare it with the App's counters, usually after open_page has started a computation. The
// loader notes texture names instead of uploading, so a test can see which results got that far.
// One test keeps the job bodies, runs them by hand and sends their results through the real
// channel; the last ones give fire_edit_debounce their own clock readings.
struct Fixture {
    App app;
    std::vector<std::string> loaded;
    // The loader captures this, so a Fixture has to stay where it was built and must not be copied
    // or moved.
    TextureLoader load = [this](const std::string& name, const FigureRaster&) {
        loaded.push_back(name);
        auto texture = std::make_shared<Texture>();  // no drawing context: a name and no pixels
        texture->name = name;
        return texture;
    };
    Fixture() {
        // Jobs are started but never run: the counters and flags are what the tests look at.
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    }
    // ASSERT_TRUE needs a function returning void, and when it fails it leaves only this helper,
    // not the test that called it.
    void open_page() {
        open_capability(app, "computational_biology", "bio_global_alignment_score", true);
        ASSERT_TRUE(app.page());
    }
};

// The raster's pixel size of 600 by 400 differs from the drawing's own size, so a test can tell
// which of the two a view has taken. Without a raster the entry stands for a figure that is still
// to be rendered.
FigureEntry entry(bool with_raster, float w = 300, float h = 200) {
    FigureEntry e;
    e.slug = "f";
    if (with_raster) {
        auto raster = std::make_shared<FigureRaster>();
        raster->width = 600;
        raster->height = 400;
        raster->svg_width = w;
        raster->svg_height = h;
        e.first_raster = raster;
    }
    return e;
}

Computed answer_with(uint64_t computation, std::vector<FigureEntry> figures) {
    Computed c;
    c.answer.outcome = "SOLVED";
    c.answer.solved = true;
    c.figures = std::move(figures);
    c.computation = computation;
    return c;
}

TEST(FrameResults, LateResultsAreDropped) {
    Fixture f;
    f.open_page();
    const uint64_t current = f.app.compute_counter;
    apply_job_result(f.app, answer_with(current - 1, {entry(true)}), f.load);
    EXPECT_FALSE(f.app.page()->answer);
    // The page goes on waiting, because the answer it asked for has not come yet.
    EXPECT_TRUE(f.app.page()->computing);

    QuestionRead old;
    old.question = "old";
    // A number ahead of the counter is dropped as well: it has to be equal, not just recent
    // enough.
    old.ask_number = f.app.ask_counter + 1;
    old.reading = NotReadNotice{"nothing", {}};
    apply_job_result(f.app, std::move(old), f.load);
    EXPECT_FALSE(f.app.not_read_notice);
    EXPECT_TRUE(f.loaded.empty());
}

// The number is the current one here, but there is no page left to take the answer, so its figures
// are not loaded either.
TEST(FrameResults, AnswerWhileTheOverviewShowsIsDropped) {
    Fixture f;
    f.open_page();
    const uint64_t current = f.app.compute_counter;
    f.app.view = StartView{};
    apply_job_result(f.app, answer_with(current, {entry(true)}), f.load);
    EXPECT_TRUE(f.loaded.empty());
}

TEST(FrameResults, AnswerBuildsFigureViewsWithTheirTextures) {
    Fixture f;
    f.open_page();
    const uint64_t c = f.app.compute_counter;
    // Starts away from 0 so that the reset by the new answer can be seen; a kept index could point
    // past the new list.
    f.app.page()->selected_figure = 3;
    f.app.pending_enlarge = 4;
    apply_job_result(f.app, answer_with(c, {entry(true, 0.5f, 250), entry(false)}), f.load);
    const CapabilityPage& page = *f.app.page();
    EXPECT_FALSE(page.computing);
    ASSERT_TRUE(page.answer);
    ASSERT_EQ(page.figures.size(), 2u);
    // Only the entry with a raster reaches the loader. The name holds the computation, the
    // figure's index and "first" for the raster that came with the answer.
    EXPECT_EQ(f.loaded, std::vector<std::string>{fmt::format("fig-{}-0-first", c)});
    // The slot's width is in the raster's pixels, 600, while the natural size comes from the
    // drawing's own 0.5 by 250. A figure without a raster gets 520 by 340 and a slot width of 0.
    EXPECT_EQ(page.figures[0].inline_slot.width, 600u);
    EXPECT_FLOAT_EQ(page.figures[0].natural_width, 1);  // raised to at least 1
    EXPECT_FLOAT_EQ(page.figures[0].natural_height, 250);
    EXPECT_FALSE(page.figures[1].inline_slot.texture);
    EXPECT_EQ(page.figures[1].inline_slot.width, 0u);
    EXPECT_FLOAT_EQ(page.figures[1].natural_width, 520);
    EXPECT_FLOAT_EQ(page.figures[1].natural_height, 340);
    EXPECT_EQ(page.selected_figure, 0u);
    // Figure 4 does not exist: no dialog, and the request is gone.
    EXPECT_FALSE(f.app.enlarged_index);
    EXPECT_FALSE(f.app.pending_enlarge);
}

// Indices count from 0, so 1 is the second of the two figures. It opens although neither has a
// raster yet.
TEST(FrameResults, PendingEnlargeOpensAnExistingFigure) {
    Fixture f;
    f.open_page();
    f.app.pending_enlarge = 1;
    apply_job_result(f.app, answer_with(f.app.compute_counter, {entry(false), entry(false)}), f.load);
    EXPECT_EQ(f.app.enlarged_index, 1u);
}

TEST(FrameResults, RendersReplaceTexturesAndFailuresAreRemembered) {
    Fixture f;
    f.open_page();
    const uint64_t c = f.app.compute_counter;
    apply_job_result(f.app, answer_with(c, {entry(false)}), f.load);

    FigureRendered ok;
    ok.raster = std::make_shared<FigureRaster>();
    ok.computation = c;
    ok.figure_index = 0;
    ok.width = 800;
    ok.dark = true;
    ok.generation = f.app.page()->figures[0].generation;
    apply_job_result(f.app, ok, f.load);
    // This reference stays good through the test because the renders below change the figure in
    // place; another answer would replace the list it points into.
    const FigureView& view = f.app.page()->figures[0];
    ASSERT_TRUE(view.inline_slot.texture);
    // The last part of the name tells the inline render from the enlarged one and has nothing to
    // do with the dark flag, which is true here.
    EXPECT_EQ(view.inline_slot.texture->name, fmt::format("fig-{}-0-false", c));
    EXPECT_FLOAT_EQ(view.natural_width, 520);  // a re-render leaves the natural size alone

    FigureRendered failed = ok;
    failed.raster.reset();
    failed.width = 1200;
    failed.dark = false;
    f.app.page()->figures[0].inline_slot.pending_dark = false;
    apply_job_result(f.app, failed, f.load);
    // A failed render keeps the old texture on show but takes over the width and theme that were
    // tried, so the slot does not look as if that render were still to be made.
    EXPECT_EQ(view.inline_slot.texture->name, fmt::format("fig-{}-0-false", c));
    EXPECT_EQ(view.inline_slot.width, 1200u);
    EXPECT_FALSE(view.inline_slot.dark);
    EXPECT_FALSE(view.inline_slot.pending_dark);

    FigureRendered enlarged = ok;
    enlarged.enlarged = true;
    apply_job_result(f.app, enlarged, f.load);
    EXPECT_EQ(view.enlarged_slot.texture->name, fmt::format("fig-{}-0-true", c));

    FigureRendered beyond = ok;
    beyond.figure_index = 1;
    apply_job_result(f.app, beyond, f.load);
    FigureRendered stale = ok;
    stale.computation = c - 1;
    apply_job_result(f.app, stale, f.load);
    // Two loads in all, the inline render and the enlarged one. The failed render has no raster to
    // load, index 1 is beyond the single figure, and the stale one belongs to the computation
    // before.
    EXPECT_EQ(f.loaded.size(), 2u);
}

TEST(FrameResults, NoticeWithoutClosestOpensNothing) {
    Fixture f;
    // Set beforehand so the test can see that a notice clears the reading of the question before
    // it.
    f.app.question_reading = QuestionReading{};
    f.app.ask_counter = 2;
    f.app.reading_in_progress = true;
    QuestionRead read;
    read.question = "what?";
    read.ask_number = 2;
    read.reading = NotReadNotice{"no capability read this", {}};
    apply_job_result(f.app, std::move(read), f.load);
    EXPECT_FALSE(f.app.reading_in_progress);
    EXPECT_EQ(f.app.last_question, "what?");
    EXPECT_FALSE(f.app.question_reading);
    ASSERT_TRUE(f.app.not_read_notice);
    EXPECT_FALSE(f.app.page());
    EXPECT_EQ(f.app.compute_counter, 0u);
}

// The first of the closest hits is opened as if it had been chosen, which raises the compute
// counter from 0 to 1, and the notice stays up beside the page.
TEST(FrameResults, NoticeWithClosestOpensAndComputesTheFirst) {
    Fixture f;
    f.app.ask_counter = 1;
    QuestionRead read;
    read.ask_number = 1;
    read.reading = NotReadNotice{"close",
                                 {make_search_hit("computational_biology", "bio_global_alignment_score",
                                                  "Global alignment score", "Alignment", 1.0f)}};
    apply_job_result(f.app, std::move(read), f.load);
    ASSERT_TRUE(f.app.page());
    EXPECT_EQ(f.app.page()->key, "bio_global_alignment_score");
    EXPECT_EQ(f.app.compute_counter, 1u);
    EXPECT_TRUE(f.app.not_read_notice);
}

TEST(FrameResults, FiguresTheClockCutAreNamedAndDrawnWithoutTheClockNextTime) {
    Fixture f;
    std::vector<std::function<void()>> held;
    f.app.jobs.start_thread = [&](std::function<void()> body) -> tal::Result<void> {
        held.push_back(std::move(body));
        return {};
    };
    auto channel = make_job_channel(std::make_shared<Waker>());
    f.app.job_sender = channel.sender;
    f.app.job_receiver = std::move(channel.receiver);
    const std::string solved_request = R"({"key":"bio_global_alignment_score","inputs":{}})";
    f.app.jobs.compute = [&](const ModelRegistration&, const ComputeRequest&) {
        Answer a;
        a.outcome = "SOLVED";
        a.solved = true;
        a.request_text = solved_request;
        return a;
    };
    std::vector<std::string> asked;
    // The first call returns one figure and the name of the one where time ran out; later calls
    // return two figures and no cut. The texts received are kept to show which request each
    // compute sent.
    f.app.jobs.figures = [&](const ModelRegistration&, std::string_view text, bool) -> AnswerFigures {
        asked.emplace_back(text);
        if (asked.size() == 1) return {{entry(false)}, "Score as match varies"};
        return std::vector<FigureEntry>{entry(false), entry(false)};
    };
    auto run_jobs = [&] {
        // The exchange empties the list before any body runs, so a job started by a body goes into
        // a fresh list instead of changing the one being walked.
        for (auto& body : std::exchange(held, {})) body();
        drain_job_results(f.app, f.load);
    };
    f.open_page();
    run_jobs();
    ASSERT_EQ(asked.size(), 1u);
    // The figures are asked for with the answer's own request text, not with the request the
    // computation was given.
    EXPECT_EQ(asked[0], solved_request);
    CapabilityPage& page = *f.app.page();
    ASSERT_TRUE(page.figures_cut_at);
    EXPECT_EQ(figures_cut_note(*page.figures_cut_at),
              "Time for figures ran out at \"Score as match varies\": it and any figures after it are not shown. "
              "Compute again to draw them.");
    EXPECT_EQ(page.figures.size(), 1u);

    // The same inputs again: the figures are asked for without the clock, and the list is whole.
    start_computation(f.app);
    run_jobs();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], tal::figure_request_without_clock(solved_request));
    EXPECT_FALSE(page.figures_cut_at);
    EXPECT_TRUE(page.figures_cut_request.empty());
    EXPECT_EQ(page.figures.size(), 2u);

    // A list the clock did not cut leaves the next compute with the clock on.
    start_computation(f.app);
    run_jobs();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], solved_request);
}

// 100 ms after the edit, 350 - 100 = 250 ms are left, and that wait is returned without computing.
// At exactly 350 ms the computation starts, no wait comes back, and the edit time is cleared so it
// fires once.
TEST(EditDebounce, WaitsThenComputes) {
    Fixture f;
    f.open_page();
    const uint64_t before = f.app.compute_counter;
    auto now = std::chrono::steady_clock::now();
    f.app.edited_at = now - 100ms;
    auto wait = fire_edit_debounce(f.app, now);
    ASSERT_TRUE(wait);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*wait).count(), 250);
    EXPECT_EQ(f.app.compute_counter, before);
    EXPECT_FALSE(fire_edit_debounce(f.app, now + 250ms));
    EXPECT_EQ(f.app.compute_counter, before + 1);
    EXPECT_FALSE(f.app.edited_at);
}

// Taken as it stands, an edit 1 s ahead would mean -1 s passed and a wait of 1350 ms. Counting it
// as zero keeps the wait at 350 ms at most.
TEST(EditDebounce, AClockBeforeTheEditCountsAsNoTimePassed) {
    Fixture f;
    f.open_page();
    auto now = std::chrono::steady_clock::now();
    f.app.edited_at = now + 1s;
    auto wait = fire_edit_debounce(f.app, now);
    ASSERT_TRUE(wait);
    EXPECT_EQ(*wait, std::chrono::steady_clock::duration(350ms));
}

}  // namespace
