// Runs that record, without a window: the step runner gets a synthetic picture whenever it asks for
// one, so the video time each step spends, the typed prefixes, the pointer's glide and the steps
// that only show in a video can be counted exactly.
#include "automation/recorded.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/operations.hpp"
#include "app/state.hpp"
#include "automation/runner.hpp"
#include "automation/step_report.hpp"
#include "case_names.hpp"
#include "process_helpers.hpp"
#include "record/compose.hpp"
#include "tal/json.hpp"

namespace {

using namespace talvio;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TALVIO_PRINT_CASES_BY_NAME

Step step(Action action, std::optional<float> hold = std::nullopt) { return Step{std::move(action), hold, true}; }

// The value 180 fills all four bytes of a pixel, alpha included. `size_t(width)` comes first so
// that the product is worked out in that type and not in 32 bits.
RgbaPicture grey_picture(uint32_t width, uint32_t height) {
    return RgbaPicture{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 180)};
}

// A window's picture: grey, with the corner pixel drawn darker (a picture of one colour is a
// window with nothing drawn).
std::vector<uint8_t> window_pixels(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels = grey_picture(width, height).pixels;
    pixels[0] = 20;
    return pixels;
}

// ---- the pure helpers ----

struct PrefixCase {
    const char* name;
    std::string text;
    std::vector<std::string> prefixes;
};

class TypingPrefixes : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(TypingPrefixes, SpreadOverTheWordsEndingWithTheWholeText) {
    EXPECT_EQ(typing_prefixes(GetParam().text), GetParam().prefixes);
}

// Gives `w1 w2 w3` and so on up to n, and an empty text for 0. Each number is followed by a blank
// or the end, so words(3) is a true prefix of words(30), which the expected lists below rely on.
std::string words(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += (i > 1 ? " w" : "w") + std::to_string(i);
    return text;
}

// Thirty words are typed in 14 prefixes, and prefix k ends after 30 * k / 14 words, rounded up:
// 2.14 gives 3, 4.29 gives 5, and the seventh is exactly 15. The text is cut at each single blank,
// so two blanks in a row give a prefix that ends in one. An empty text still gives one prefix, the
// empty one.
INSTANTIATE_TEST_SUITE_P(Cases, TypingPrefixes,
                         ::testing::Values(PrefixCase{"four_words", "a b c d", {"a", "a b", "a b c", "a b c d"}},
                                           PrefixCase{"one_word", "ace", {"ace"}}, PrefixCase{"empty", "", {""}},
                                           PrefixCase{"thirty_words_in_fourteen_groups",
                                                      words(30),
                                                      {words(3), words(5), words(7), words(9), words(11), words(13),
                                                       words(15), words(18), words(20), words(22), words(24), words(26),
                                                       words(28), words(30)}},
                                           PrefixCase{"double_space_is_a_cut_too", "a  b", {"a", "a ", "a  b"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CaptionCase {
    const char* name;
    std::string text;
    float seconds;
};

class CaptionSeconds : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionSeconds, ReadingPaceWithAFloor) { EXPECT_FLOAT_EQ(caption_seconds(GetParam().text), GetParam().seconds); }

// Thirteen words take 6 s. Two words would take less than the floor and get 2.5 s, as does a text
// without words. U+00A0 and U+3000 separate words like a plain blank, so the last text counts 13
// of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionSeconds,
    ::testing::Values(CaptionCase{"thirteen_words", words(13), 6.0f}, CaptionCase{"two_words", "two words", 2.5f},
                      CaptionCase{"none", " \t ", 2.5f},
                      CaptionCase{"unicode_blanks_separate", "a\u00a0b\u3000c d e f g h i j k l m", 6.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct WaitCase {
    const char* name;
    uint64_t ms;
    uint32_t fps;
    uint64_t frames;
};

class WaitFrames : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitFrames, HalvesAwayFromZero) { EXPECT_EQ(wait_frames(GetParam().ms, GetParam().fps), GetParam().frames); }

// The frames are ms * fps / 1000: 250 ms at 10 is 2.5 and goes up to 3, while 49 ms is 0.49 and
// goes to 0. For the longest wait the product does not fit in 64 bits, and a double cannot hold
// the result exactly, so neither a plain product nor floating point would pass.
INSTANTIATE_TEST_SUITE_P(Cases, WaitFrames,
                         ::testing::Values(WaitCase{"second_at_30", 1000, 30, 30},
                                           WaitCase{"quarter_at_10", 250, 10, 3}, WaitCase{"zero", 0, 30, 0},
                                           WaitCase{"just_under_half", 49, 10, 0},
                                           WaitCase{"longest", UINT64_MAX, 120, 2213609288845146194ULL}),
                         [](const auto& info) { return std::string(info.param.name); });

// The input scrolled into view is the one the set changes: written exactly, or the one symbol
// that fits ignoring case; none when several fit only ignoring case, or for the input solved for.
TEST(FindInputByName, TheInputTheSetChanges) {
    std::vector<FormInput> inputs(5);
    for (size_t i = 0; const char* symbol : {"n_AA", "n_Aa", "n_aa", "S_obs", "N"}) inputs[i++].symbol = symbol;
    EXPECT_EQ(find_input_by_name(inputs, "n_Aa"), &inputs[1]);
    EXPECT_EQ(find_input_by_name(inputs, "n_aa"), &inputs[2]);
    EXPECT_EQ(find_input_by_name(inputs, "s_OBS"), &inputs[3]);
    EXPECT_EQ(find_input_by_name(inputs, "n"), &inputs[4]);
    // `N_aA` fits three symbols when case is ignored and none exactly, so there is no single
    // answer. Leaving out `n_Aa` as the input solved for, further down, still leaves two.
    EXPECT_EQ(find_input_by_name(inputs, "N_aA"), nullptr);
    EXPECT_EQ(find_input_by_name(inputs, "M"), nullptr);
    EXPECT_EQ(find_input_by_name(inputs, "N_aA", std::string("n_Aa")), nullptr);
    // An exact match on the input solved for gives nothing; the search does not move on to `n_AA`
    // or `n_Aa`.
    EXPECT_EQ(find_input_by_name(inputs, "n_aa", std::string("n_aa")), nullptr);
    EXPECT_EQ(find_input_by_name(inputs, "S_OBS", std::string("n_aa")), &inputs[3]);
}

// ---- the pointer's glide ----

struct GlideCase {
    const char* name;
    uint32_t fps;
    // Counted in frames from the call: the click comes after `glide_frames`, the ring lasts from
    // `ring_first` to `ring_end`, and `held` frames follow the glide. At 30 a second the glide of
    // 21 frames takes 0.7 s, and the call adds 21 + 11 = 32 frames in all.
    uint64_t glide_frames, ring_first, ring_end, held;
};

class PointAtTarget : public ::testing::TestWithParam<GlideCase> {};

TEST_P(PointAtTarget, GlidesRingsClicksAndHolds) {
    const GlideCase& c = GetParam();
    App app;
    // The four numbers are two corners, so the centre is at 150, 120 and the width is 100. The
    // checks below expect these as fractions of the 640 by 480 window.
    app.last_frame_notes.regions["home_button"] = Rect{100, 100, 200, 140};
    ActionContext ctx{640, 480, 1.0f, nullptr};
    record::Recording rec = record::start_recording(grey_picture(640, 480), "", false, c.fps, true, false).value();
    // A second of video comes first so that `f0` is not zero. Ring and click must be given as
    // frames of the whole video, and counting them from the call would go unnoticed at zero.
    ASSERT_TRUE(record::hold_frames(rec, 1.0f));
    const uint64_t f0 = rec.frames;
    ASSERT_TRUE(point_at_target(rec, app, ctx, act::Home{}));
    EXPECT_EQ(rec.frames, f0 + c.glide_frames + c.held);
    ASSERT_TRUE(rec.ring);
    EXPECT_EQ(rec.ring->start, f0 + c.ring_first);
    EXPECT_EQ(rec.ring->end, f0 + c.ring_end);
    ASSERT_TRUE(rec.click);
    EXPECT_EQ(rec.click->start, f0 + c.glide_frames);
    ASSERT_TRUE(rec.pointer);
    EXPECT_FLOAT_EQ(rec.pointer->x, 150.0f / 640.0f);
    EXPECT_FLOAT_EQ(rec.pointer->y, 120.0f / 480.0f);
    ASSERT_TRUE(rec.focus);
    EXPECT_FLOAT_EQ(rec.focus->width, 100.0f / 640.0f);
}

// At one frame a second the glide still takes a frame, while the hold after it shrinks to none.
INSTANTIATE_TEST_SUITE_P(Cases, PointAtTarget,
                         ::testing::Values(GlideCase{"thirty_fps", 30, 21, 10, 63, 11},
                                           GlideCase{"one_fps", 1, 1, 0, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointAtTarget, NothingWithoutPointerOrTarget) {
    App app;
    ActionContext ctx{640, 480, 1.0f, nullptr};
    record::Recording rec = record::start_recording(grey_picture(640, 480), "", false, 30, true, false).value();
    // A target that is not on screen is no error, and neither is a pointer that is switched off:
    // both calls succeed, add no frame and leave the pointer unset.
    ASSERT_TRUE(point_at_target(rec, app, ctx, act::Home{}));  // nothing on screen
    app.last_frame_notes.regions["home_button"] = Rect{0, 0, 10, 10};
    rec.pointer_enabled = false;
    ASSERT_TRUE(point_at_target(rec, app, ctx, act::Home{}));
    EXPECT_EQ(rec.frames, 0u);
    EXPECT_FALSE(rec.pointer);
}

TEST(PointAtTarget, SearchAimsRightOfCentreAndTheNextGlideStartsThere) {
    App app;
    app.last_frame_notes.regions["search_box"] = Rect{0, 0, 100, 20};
    app.last_frame_notes.regions["home_button"] = Rect{0, 0, 100, 20};
    ActionContext ctx{640, 480, 1.0f, nullptr};
    record::Recording rec = record::start_recording(grey_picture(640, 480), "", false, 10, true, false).value();
    ASSERT_TRUE(point_at_target(rec, app, ctx, act::Search{"ace"}));
    // The centre of the box is 50, 10, but the pointer goes to 86, 12. The second call then
    // replaces that position with the home button's, whose x is the plain centre, 50.
    EXPECT_NEAR(rec.pointer->x, 86.0f / 640.0f, 1e-6);
    EXPECT_NEAR(rec.pointer->y, 12.0f / 480.0f, 1e-6);
    ASSERT_TRUE(point_at_target(rec, app, ctx, act::Home{}));
    EXPECT_NEAR(rec.pointer->x, 50.0f / 640.0f, 1e-6);
}

// ---- whole runs without a window ----

class RecordedRun : public ::testing::Test {
protected:
    // `exit_status` outlives each test. Starting from 7 lets a test see that a run has set it to
    // 0, and TearDown puts it back to 0 for whatever follows.
    void SetUp() override { exit_status.store(7); }
    void TearDown() override { exit_status.store(0); }

    AutomationRun script_run(std::vector<Step> steps) {
        AutomationRun run = base();
        run.source = std::deque<Step>(steps.begin(), steps.end());
        run.script_mode = true;
        return run;
    }

    AutomationRun control_run() {
        AutomationRun run = base();
        ControlChannel channel = make_control_channel();
        // The fixture keeps the sending end, so a test can put lines in while the run reads from
        // the receiving end.
        sender = std::move(channel.sender);
        run.source = std::move(channel.receiver);
        run.script_mode = false;
        return run;
    }

    // One frame; a picture asked for in the frame before comes with this one. Edits count as
    // recomputed at once, as nothing computes here.
    void frame(AutomationRun& run) {
        // Time is the fixture's own and moves 20 ms a frame, so the 5000 frames allowed below are
        // 100 s for the run without any sleeping.
        now += 20ms;
        // `exchange` reads the request and clears it in one go, so one request brings one picture
        // and not a picture in every later frame.
        window.picture = std::exchange(window.picture_requested, false)
                             ? std::make_shared<WindowPicture>(WindowPicture{640, 480, window_pixels(640, 480)})
                             : nullptr;
        window.repaint_after.reset();
        app.edited_at.reset();
        run_step(run, app, window);
    }

    // Ends at the wanted number of lines, at a finished run or at `limit`, so a run that stops
    // reporting fails the test instead of hanging it. Callers therefore check the number of lines
    // before they index them.
    void frames_until_lines(AutomationRun& run, size_t count, int limit = 5000) {
        for (int i = 0; i < limit && lines.size() < count && !std::holds_alternative<phase::Finished>(run.phase); ++i)
            frame(run);
    }

    // The member of a report line.
    static std::string member(const std::string& line, const char* key) {
        // Gives the member as JSON text: strings keep their quotes, which is why the expected
        // values are raw strings with quotes inside. `?` stands for a line that is not JSON and an
        // empty text for a missing member, so the two can be told apart.
        auto parsed = tal::json::parse(line);
        if (!parsed.ok()) return "?";
        const tal::json::Value* v = parsed.value->find(key);
        return v ? tal::json::write(*v) : "";
    }

    App app;
    WindowSide window;
    SteadyClock::time_point now{};
    std::vector<std::string> lines;
    ControlSender sender;
    fs::path work = test::make_temp_dir("recorded");

    // This also happens after an ASSERT has left the test early. The run is local to the test
    // body, so it is gone before its folder is removed.
    ~RecordedRun() override { fs::remove_all(work); }

private:
    AutomationRun base() {
        window.inner_width = 640;
        window.inner_height = 480;
        AutomationRun run;
        // Both functions hold the fixture and not the run, so the run can be moved out to the
        // test. The fixture lives longer than the test body, so what they refer to is still there.
        run.now = [this] { return now; };
        run.write_line = [this](std::string_view line) { lines.emplace_back(line); };
        run.out_folder = work;
        return run;
    }
};

TEST_F(RecordedRun, RecordStartReportsTheVideoAndItsRateBecomesTheRuns) {
    AutomationRun run = script_run({step(act::RecordStart{"", 10})});
    frames_until_lines(run, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], R"({"step":1,"action":"record start  10","ok":true,"recording":"","width":640,)"
                        R"("height":480,"fps":10,"video_seconds":0.0})");
    EXPECT_EQ(run.fps, 10u);
}

TEST_F(RecordedRun, RecordStartPlacesTheFileInTheOutFolder) {
    AutomationRun run = script_run({step(act::RecordStart{"sub/tour.mp4", std::nullopt})});
    run.keep_frames = true;
    frames_until_lines(run, 1);
    ASSERT_FALSE(lines.empty());
    // The path is taken from the out folder, and `sub` is created on the way. No rate was given,
    // so the report shows 30. The kept frames go into a folder beside the video, named after its
    // stem with `_frames` added.
    EXPECT_EQ(member(lines[0], "recording"), "\"" + (work / "sub/tour.mp4").string() + "\"");
    EXPECT_EQ(member(lines[0], "fps"), "30");
    EXPECT_TRUE(fs::is_directory(work / "sub/tour_frames"));
}

struct NoteCase {
    const char* name;
    Action action;
};

class WithoutARecording : public RecordedRun, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(WithoutARecording, PresentationStepSucceedsWithTheNote) {
    AutomationRun run = script_run({step(GetParam().action)});
    frame(run);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(member(lines[0], "ok"), "true");
    EXPECT_EQ(member(lines[0], "note"), R"("not recording: this shows only in a video")");
}

INSTANTIATE_TEST_SUITE_P(Kinds, WithoutARecording,
                         ::testing::Values(NoteCase{"caption", act::Caption{"hello", std::nullopt}},
                                           NoteCase{"title", act::Title{"Welcome", "", std::nullopt, std::nullopt,
                                                                        std::nullopt}},
                                           NoteCase{"narrate", act::Narrate{"hello", std::nullopt, false}},
                                           NoteCase{"chapter", act::Chapter{"Intro"}},
                                           NoteCase{"zoom", act::Zoom{std::string("0,0,10,10"), std::nullopt}},
                                           NoteCase{"highlight", act::Highlight{"0,0,10,10", std::nullopt}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Video seconds each step adds at 10 frames a second, reported in the frame the step is taken.
struct VideoTimeCase {
    const char* name;
    Action action;
    double seconds;
};

class VideoTime : public RecordedRun, public ::testing::WithParamInterface<VideoTimeCase> {};

TEST_P(VideoTime, PresentationStepsSpendExactlyTheirTimeWithoutHold) {
    AutomationRun run = script_run({step(act::RecordStart{"", 10}), step(GetParam().action)});
    // Stops right at the report of `record start`, so that the next frame is the one that takes
    // the step under test.
    frames_until_lines(run, 1);
    ASSERT_EQ(lines.size(), 1u);
    frame(run);  // the step is taken and reported at once: no idle wait, no hold
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(member(lines[1], "ok"), "true") << lines[1];
    // `video_seconds` is the length of the whole video so far. Starting a recording adds nothing
    // to it, so here it equals the time of the one step.
    EXPECT_EQ(member(lines[1], "video_seconds"), tal::json::write(tal::json::Value::number(GetParam().seconds)))
        << lines[1];
}

// The wait of 250 ms takes 0.3 s, because 2.5 frames at 10 a second round up to 3. A caption takes
// no time even with a length given, as it lies over what follows. Without a length of their own a
// title takes 3 s, a zoom 0.9 s and a highlight 1.5 s.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VideoTime,
    ::testing::Values(
        VideoTimeCase{"wait", act::Wait{1000}, 1.0}, VideoTimeCase{"short_wait", act::Wait{250}, 0.3},
        VideoTimeCase{"chapter", act::Chapter{"Start"}, 0.0},
        VideoTimeCase{"caption", act::Caption{"What the tour shows", 2.0f}, 0.0},
        VideoTimeCase{"title", act::Title{"Welcome", "to the tour", std::nullopt, std::nullopt, 1.0f}, 1.0},
        VideoTimeCase{"title_default", act::Title{"Welcome", "", std::nullopt, std::nullopt, std::nullopt}, 3.0},
        VideoTimeCase{"zoom", act::Zoom{std::string("0,0,320,240"), 0.5f}, 0.5},
        VideoTimeCase{"zoom_default", act::Zoom{std::string("0,0,320,240"), std::nullopt}, 0.9},
        VideoTimeCase{"zoom_out", act::Zoom{std::nullopt, 0.5f}, 0.5},
        VideoTimeCase{"highlight", act::Highlight{"0,0,100,100", 0.3f}, 0.3},
        VideoTimeCase{"highlight_default", act::Highlight{"0,0,100,100", std::nullopt}, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordedRun, StopShowsTheCaptionToItsEnd) {
    // The two words in front and words(11) make 13, which take 6 s to read. The caption step adds
    // no video, so it is `record stop` that goes on until the caption has ended, which gives 60
    // frames at 10 a second.
    AutomationRun run = script_run({step(act::RecordStart{"", 10}),
                                    step(act::Caption{"thirteen words " + words(11), std::nullopt}),
                                    step(act::RecordStop{})});
    frames_until_lines(run, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(member(lines[1], "video_seconds"), "0.0");
    EXPECT_TRUE(member(lines[2], "recording").starts_with(R"({"frames":60,"fps":10,"seconds":6.0,)")) << lines[2];
}

TEST_F(RecordedRun, RegionOutsideTheWindowFailsTheZoom) {
    AutomationRun run = script_run({step(act::RecordStart{"", 10}), step(act::Zoom{std::string("700,0,10,10"), 1.0f})});
    frames_until_lines(run, 2);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(member(lines[1], "error"), R"("the region \"700,0,10,10\" is outside the window")");
}

TEST_F(RecordedRun, NarrationWithoutASpeechProgramIsSilentButTimed) {
    AutomationRun run = script_run({step(act::Narrate{"hello", std::nullopt, false}), step(act::RecordStart{"", 10}),
                                    step(act::Narrate{"hello", std::nullopt, true})});
    frames_until_lines(run, 3);
    // The closing line of a script may follow the third report, so more than three lines are
    // accepted.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(member(lines[0], "note"), R"("not recording: this shows only in a video")") << lines[0];
    EXPECT_EQ(member(lines[2], "ok"), "true") << lines[2];
    EXPECT_EQ(member(lines[2], "spoken"), "false") << lines[2];
    EXPECT_EQ(member(lines[2], "seconds"), "1.25") << lines[2];
    EXPECT_TRUE(run.silent_notice_printed);
}

TEST_F(RecordedRun, PerformedStepIsHeldForItsHold) {
    // The first `home` gets the usual hold of 1.2 s and the second its own 0.5 s, which brings the
    // video to 1.7 s. No button position is noted in `app`, so no glide adds frames.
    AutomationRun run = script_run({step(act::RecordStart{"", 10}), step(act::Home{}), step(act::Home{}, 0.5f)});
    frames_until_lines(run, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(member(lines[1], "video_seconds"), "1.2");
    EXPECT_EQ(member(lines[2], "video_seconds"), "1.7");
}

TEST_F(RecordedRun, SearchIsTypedInFourPrefixesOfAFourWordText) {
    AutomationRun run = script_run({step(act::RecordStart{"", 10}), step(act::Search{"a b c d"}, 0.0f)});
    frames_until_lines(run, 1);
    std::vector<std::string> shown;
    // Looks at the search box after each frame, because the prefixes exist only between two
    // reports. A text is noted when it differs from the last one, and the empty box before the
    // typing is left out.
    while (lines.size() < 2 && !std::holds_alternative<phase::Finished>(run.phase)) {
        frame(run);
        if (!app.search_text.empty() && (shown.empty() || shown.back() != app.search_text))
            shown.push_back(app.search_text);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "a b", "a b c", "a b c d"}));
    EXPECT_EQ(member(lines[1], "video_seconds"), "1.6");  // 0.4 s a prefix, no hold after
}

TEST_F(RecordedRun, BlankAskIsNotTypedAndFailsAsWithoutRecording) {
    AutomationRun run = script_run({step(act::RecordStart{"", 10}), step(act::Ask{"   "})});
    frames_until_lines(run, 2);
    ASSERT_GE(lines.size(), 2u);
    // The step fails without costing a frame: a text of blanks is never typed, so the video still
    // has 0.0 s.
    EXPECT_EQ(member(lines[1], "ok"), "false");
    EXPECT_EQ(member(lines[1], "video_seconds"), "0.0");
}

TEST_F(RecordedRun, OffScreenInputIsScrolledToInOneReportWithMoreVideo) {
    // Reports each job as started but never runs it, so opening the capability computes nothing
    // and leaves no thread behind.
    app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    open_capability(app, "computational_biology", "bio_gc_content", false);
    AutomationRun run = script_run({step(act::RecordStart{"", 10}), step(act::Set{"SEQ", "GGCC", std::nullopt})});
    frames_until_lines(run, 2);
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(member(lines[1], "step"), "2");
    EXPECT_EQ(member(lines[1], "ok"), "true") << lines[1];
    EXPECT_EQ(member(lines[1], "video_seconds"), "1.6");  // 0.4 s scrolling, then the 1.2 s hold
    // This holds the number of the step that was scrolled for, not its command, so an equal
    // command that follows can be scrolled for again.
    EXPECT_EQ(run.scrolled_for, std::optional<uint64_t>(2));

    // The same command again is a step of its own: it is scrolled for like the first. Here no frame
    // draws the row, so it never shows whole; each step is still scrolled for once only, and ends.
    run.queued.push_back(step(act::Set{"SEQ", "GGCC", std::nullopt}));
    run.queued.push_back(step(act::Set{"SEQ", "GGCC", std::nullopt}));
    frames_until_lines(run, 4);
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(member(lines[2], "step"), "3");
    EXPECT_EQ(member(lines[2], "ok"), "true") << lines[2];
    // Each step adds the same 0.4 + 1.2 = 1.6 s, so the total goes from 1.6 to 3.2 and then to
    // 4.8.
    EXPECT_EQ(member(lines[2], "video_seconds"), "3.2");
    EXPECT_EQ(member(lines[3], "step"), "4");
    EXPECT_EQ(member(lines[3], "video_seconds"), "4.8");
    EXPECT_EQ(run.scrolled_for, std::optional<uint64_t>(4));
}

TEST_F(RecordedRun, ControlModeRecordingStepsAndTheirMessages) {
    AutomationRun run = control_run();
    // With frames kept, a recording gets a folder of its own. The last check uses this to show
    // that the refused second start created nothing.
    run.keep_frames = true;
    // All six lines are in the channel before the first frame and are taken in this order. The two
    // that fail do not end the run, so the later ones still get their reports.
    for (const char* line : {"chapter Intro", "record stop", "record start v.mp4 10", "record start other.mp4",
                             "wait 1000", "record stop"})
        ASSERT_TRUE(sender.send(ControlLine{line}));
    frames_until_lines(run, 6);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(member(lines[0], "note"), R"("not recording: this shows only in a video")");
    EXPECT_EQ(member(lines[1], "error"), R"("nothing is being recorded")");
    EXPECT_EQ(member(lines[2], "ok"), "true");
    // The delimiter `x` is needed because the message has a closing bracket followed by a quote,
    // which would end a plain raw string.
    EXPECT_EQ(member(lines[3], "error"), R"x("a recording is running already (record stop first)")x");
    EXPECT_EQ(member(lines[4], "video_seconds"), "1.0");
    EXPECT_TRUE(member(lines[5], "recording").starts_with(R"({"frames":10,"fps":10,"seconds":1.0,"width":640,)"))
        << lines[5];
    // After the stop there is no recording to measure, so the report has no such member and
    // member() gives an empty text.
    EXPECT_EQ(member(lines[5], "video_seconds"), "");
    EXPECT_FALSE(fs::exists(work / "other_frames"));
}

TEST_F(RecordedRun, WholeScriptRecordingStopsAtTheEnd) {
    StartOptions options;
    Script script;
    script.steps = {step(act::Home{}, 0.2f)};
    script.record = RecordSettings{"", 10, 0.5f, true, false};
    options.automation = ScriptSource{std::move(script), work.string(), {}};
    std::optional<AutomationRun> made = make_run(options);
    ASSERT_TRUE(made);
    AutomationRun run = std::move(*made);
    // make_run knows only the options, so the fixture's clock and its list of lines have to be put
    // in before the first frame.
    run.now = [this] { return now; };
    run.write_line = [this](std::string_view line) { lines.emplace_back(line); };
    frames_until_lines(run, 4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(member(lines[1], "video_seconds"), "0.2");
    // 0.2 s at 10 frames a second are 2 frames. The script has one step of its own, but its
    // recording is started and stopped as steps too, which gives the 3 in the last line.
    EXPECT_TRUE(member(lines[2], "recording").starts_with(R"({"frames":2,"fps":10,)")) << lines[2];
    EXPECT_EQ(lines[3], R"({"done":true,"steps":3,"ok":true})");
    EXPECT_EQ(exit_status.load(), 0);
}

// ---- an ffmpeg that hangs ----

// A stand-in ffmpeg that notes its pid, then hangs at one of the three waits. Each run goes on
// past it within the (shortened) limit with a message naming ffmpeg, and the stand-in is gone.
struct HangCase {
    const char* name;
    bool on_path;  // found by "ffmpeg -version" on the PATH rather than named by TALVIO_FFMPEG
    const char* body;
    std::vector<std::string> lines;  // sent one by one, then "home"
    size_t failed;                   // the report that fails
    std::string error;               // its message; "{video}" is the video's path
};

class HangingFfmpeg : public RecordedRun, public ::testing::WithParamInterface<HangCase> {
protected:
    void SetUp() override {
        RecordedRun::SetUp();
        // The value is copied, as the pointer from `getenv` may not outlast a later `setenv`. A
        // variable that is not set gets no entry, and TearDown then removes it instead of leaving
        // it empty.
        for (const char* name : {"PATH", "TALVIO_FFMPEG"})
            if (const char* v = std::getenv(name)) saved[name] = v;
    }
    void TearDown() override {
        for (const char* name : {"PATH", "TALVIO_FFMPEG"}) {
            if (saved.count(name)) ::setenv(name, saved[name].c_str(), 1);
            else ::unsetenv(name);
        }
        RecordedRun::TearDown();
    }
    std::map<std::string, std::string> saved;
};

TEST_P(HangingFfmpeg, RecordingFailsWithinItsLimitAndTheRunGoesOn) {
    const HangCase& c = GetParam();
    const fs::path bin = work / "bin", pid_file = work / "ffmpeg.pid";
    fs::create_directories(bin);
    // The script notes its process number before the body runs, and `exec` in the body keeps that
    // number for `sleep`, so the file names the very process that hangs. The stream is a temporary
    // that closes at the end of the statement, so the script is complete before anything starts
    // it.
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\necho $$ > '" << pid_file.string() << "'\n" << c.body << "\n";
    ::chmod((bin / "ffmpeg").c_str(), 0755);
    // To be found on the PATH, the folder goes in front of the real one, and TALVIO_FFMPEG has to
    // be unset so that it names no other program.
    if (c.on_path) {
        ::setenv("PATH", (bin.string() + ":" + saved["PATH"]).c_str(), 1);
        ::unsetenv("TALVIO_FFMPEG");
    } else {
        ::setenv("TALVIO_FFMPEG", (bin / "ffmpeg").c_str(), 1);
    }
    AutomationRun run = control_run();
    // The 300 ms given here are the 0.3 s that the expected messages speak of.
    run.ffmpeg_limits = record::FfmpegLimits{300ms, 300ms, 300ms, 0ms};
    for (const std::string& line : c.lines) ASSERT_TRUE(sender.send(ControlLine{line}));
    ASSERT_TRUE(sender.send(ControlLine{"home"}));
    frames_until_lines(run, c.lines.size() + 1);
    ASSERT_EQ(lines.size(), c.lines.size() + 1) << ::testing::PrintToString(lines);
    std::string error = c.error;
    // The folder is made anew for each test, so the video's path is known only now. 7 is the
    // length of `{video}`.
    if (size_t at = error.find("{video}"); at != std::string::npos) error.replace(at, 7, (work / "v.mp4").string());
    for (size_t i = 0; i < lines.size(); ++i) {
        // The step named by `failed` fails, and so does each later one except the final `home`.
        // When the encoder never reads, `failed` is 1: reports 1 and 2, the wait and the stop,
        // fail with the same message, while report 0 and `home`, report 3, succeed.
        const bool fails = i == c.failed || (i > c.failed && i + 1 < lines.size());
        EXPECT_EQ(member(lines[i], "ok"), fails ? "false" : "true") << lines[i];
        if (fails) {
            EXPECT_EQ(member(lines[i], "error"), tal::json::write(tal::json::Value::string(error)));
        }
    }
    // The stand-in was killed and reaped: its pid names no process, not even a zombie.
    const pid_t pid = std::atoi(test::read_file(pid_file).c_str());
    // `atoi` gives 0 for an empty file, and `kill(0, 0)` would ask about the test's own process
    // group, so a number above zero is needed first. Signal 0 sends nothing and only asks whether
    // the process exists.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// The bodies decide which wait is hit. A bare `sleep` answers neither the version question nor the
// first frame. `cat` takes in all frames until the pipe is closed, and the `sleep` after it then
// keeps the program from ending, so only the stop fails.
INSTANTIATE_TEST_SUITE_P(Waits, HangingFfmpeg,
                         ::testing::Values(HangCase{"version_never_ends",
                                                    true,
                                                    "exec sleep 1000",
                                                    {"record start v.mp4 10"},
                                                    0,
                                                    "ffmpeg did not answer -version within 0.3 s"},
                                           // A frame of 640 x 480 is more than the encoder's pipe holds.
                                           HangCase{"encoder_never_reads",
                                                    false,
                                                    "exec sleep 1000",
                                                    {"record start v.mp4 10", "wait 1000", "record stop"},
                                                    1,
                                                    "ffmpeg took no frames for 0.3 s; the recording is stopped"},
                                           HangCase{"encoder_never_exits",
                                                    false,
                                                    "cat >/dev/null\nexec sleep 1000",
                                                    {"record start v.mp4 10", "wait 1000", "record stop"},
                                                    2,
                                                    "ffmpeg could not write {video} (timed out after 0.3 s)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a control line without an end ----

TEST_F(RecordedRun, OverlongControlLineIsReportedOnceAndTheNextLineRuns) {
    AutomationRun run = control_run();
    // The message carries just the beginning of the line, and the report adds the dots. The
    // skipped line still counts as a step, so `home` is reported as step 2.
    ASSERT_TRUE(sender.send(ControlTooLong{"aaaa"}));
    ASSERT_TRUE(sender.send(ControlLine{"home"}));
    frames_until_lines(run, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(member(lines[0], "action"), R"("aaaa...")");
    EXPECT_EQ(member(lines[0], "ok"), "false");
    EXPECT_EQ(member(lines[0], "error"),
              R"("the control line is longer than 1048576 bytes: it is skipped up to its line break")");
    EXPECT_EQ(member(lines[1], "ok"), "true");
    EXPECT_EQ(member(lines[1], "step"), "2");
}

// A line that is not UTF-8 is that line's failed step, named by its number; the run goes on.
TEST_F(RecordedRun, ControlLineNotUtf8IsItsOwnErrorAndTheNextLineRuns) {
    AutomationRun run = control_run();
    ASSERT_TRUE(sender.send(ControlLine{"home"}));
    // The 2 is the line's number and appears in the error, while the text serves only as the
    // action shown, without the blanks at its ends. U+FFFD stands where the bytes could not be
    // read. The line uses up a step number, so the last `home` is step 3.
    ASSERT_TRUE(sender.send(ControlNotUtf8{2, "  set x \ufffd  "}));
    ASSERT_TRUE(sender.send(ControlLine{"home"}));
    frames_until_lines(run, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(member(lines[0], "ok"), "true");
    EXPECT_EQ(member(lines[1], "step"), "2");
    EXPECT_EQ(member(lines[1], "action"), "\"set x \ufffd\"");
    EXPECT_EQ(member(lines[1], "ok"), "false");
    EXPECT_EQ(member(lines[1], "error"), R"("line 2 is not UTF-8")");
    EXPECT_EQ(member(lines[2], "ok"), "true");
    EXPECT_EQ(member(lines[2], "step"), "3");
}

}  // namespace
