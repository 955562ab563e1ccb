// The step runner on an App without a window, with a clock the test drives and the report lines
// collected: step reports and the end of a run, control lines, the idle rule and its time limit,
// window sizes, pictures, state output and plans.
#include "automation/runner.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/state.hpp"
#include "automation/pictures.hpp"
#include "automation/step_report.hpp"
#include "record/recording.hpp"
#include "case_names.hpp"
#include "process_helpers.hpp"

namespace {

using namespace talvio;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TALVIO_PRINT_CASES_BY_NAME

// A recording that keeps its frames nowhere, `frames` frames long.
record::Recording recording_of(uint32_t fps, uint64_t frames) {
    // Every byte is 200, which is enough for the 64 x 48 x 4 bytes a start needs; what the picture
    // shows plays no part in the tests that use this.
    RgbaPicture picture{64, 48, std::vector<uint8_t>(64 * 48 * 4, 200)};
    record::Recording r = record::start_recording(picture, "", false, fps, true, false).value();
    // Both fields are set after the start, so a test can have a rate and length that no frames
    // were recorded for, a rate of 0 included.
    r.fps = fps;
    r.frames = frames;
    return r;
}

// Only the inner size is set. The other fields keep their defaults, and a test that needs a scale
// or a drawing limit sets it on its own window.
WindowSide window_of(float width, float height) {
    WindowSide w;
    w.inner_width = width;
    w.inner_height = height;
    return w;
}

// With `wait` true the step is reported once the window has gone idle, for the actions that wait;
// with false a busy window does not hold the report back.
Step step(Action action, bool wait = true) { return Step{std::move(action), std::nullopt, wait}; }

// The fixture stands in for all that surrounds a run: it owns the clock, the window side, the app
// and the collected lines. A test builds a run with script_run or control_run, moves it on with
// frame, and plays the window system by changing `window` or `app` between frames. The runs'
// callbacks point back into the fixture, so a run must not outlive it.
class Runner : public ::testing::Test {
protected:
    // The exit status is shared by the whole process. 7 is neither the 0 of a good run nor the 1
    // of a failed one, so a test can tell a status the run wrote from one it left alone.
    void SetUp() override { exit_status.store(7); }
    void TearDown() override { exit_status.store(0); }

    // The steps are all there from the start, so the run ends by itself when the queue is empty,
    // with a final line that gives the step count.
    AutomationRun script_run(std::vector<Step> steps) {
        AutomationRun run = base();
        run.source = std::deque<Step>(steps.begin(), steps.end());
        run.script_mode = true;
        return run;
    }

    // The fixture keeps the sending half. The run lives as long as that half does: dropping it is
    // how a test ends the control input.
    AutomationRun control_run() {
        AutomationRun run = base();
        ControlChannel channel = make_control_channel();
        sender = std::move(channel.sender);
        run.source = std::move(channel.receiver);
        run.script_mode = false;
        return run;
    }

    // One frame: the clock moves on by `dt` first.
    void frame(AutomationRun& run, SteadyClock::duration dt = 20ms) {
        // The clock moves before the step runs, so a frame of 0 ms takes a step at the current
        // time. The repaint request is cleared first, so what a test reads afterwards was asked
        // for by this frame.
        now += dt;
        window.repaint_after.reset();
        run_step(run, app, window);
    }

    // Frames until the run has written `count` lines or finished; at most `limit` frames.
    int frames_until_lines(AutomationRun& run, size_t count, SteadyClock::duration dt = 20ms, int limit = 2000) {
        // `count` is the total since the test began, not the lines added by this call. Finishing
        // also ends the loop, so a caller that goes on to index `lines` has to check its size
        // first. At the defaults the limit is 2000 x 20 ms, or 40 s of the test's clock.
        for (int i = 1; i <= limit; ++i) {
            frame(run, dt);
            if (lines.size() >= count || std::holds_alternative<phase::Finished>(run.phase)) return i;
        }
        // Reached only when the limit runs out with the run still going and too few lines written.
        return -1;
    }

    App app;
    WindowSide window = window_of(1320, 860);
    SteadyClock::time_point now{};
    std::vector<std::string> lines;
    ControlSender sender;
    fs::path work = test::make_temp_dir("runner");

    ~Runner() override { fs::remove_all(work); }

private:
    AutomationRun base() {
        AutomationRun run;
        // The callback reads the member at each call, so a run sees every move of the clock made
        // after it was built.
        run.now = [this] { return now; };
        run.write_line = [this](std::string_view line) { lines.emplace_back(line); };
        run.out_folder = work;
        return run;
    }
};

// ---- step reports and the end of a run ----

TEST_F(Runner, ScriptWithoutStepsWritesOnlyItsFinalLine) {
    // One frame is enough: with nothing to take, the run writes its final line, asks the window to
    // close and sets the status from 7 to 0, all in the same frame.
    AutomationRun run = script_run({});
    frame(run);
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"done":true,"steps":0,"ok":true})"}));
    EXPECT_TRUE(std::holds_alternative<phase::Finished>(run.phase));
    EXPECT_TRUE(window.close_requested);
    EXPECT_EQ(exit_status.load(), 0);
}

TEST_F(Runner, ThreeGoodStepsAndTheFinalLine) {
    AutomationRun run = script_run({step(act::Home{}), step(act::WaitIdle{}), step(act::Home{})});
    // Four lines are three step reports and the final one.
    frames_until_lines(run, 4);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"step":1,"action":"home","ok":true})", R"({"step":2,"action":"wait idle","ok":true})",
                         R"({"step":3,"action":"home","ok":true})", R"({"done":true,"steps":3,"ok":true})"}));
    EXPECT_EQ(exit_status.load(), 0);
}

// A figure list the clock cut is named on the figures card; the report lines keep their own keys.
TEST_F(Runner, ACutFigureListAddsNoKeyToTheReportLines) {
    CapabilityPage page;
    page.key = "bio_competitive_inhibition_fit";
    page.figures_cut_at = "Rate v as S[2] varies";
    app.view = std::move(page);
    // The lines are compared whole, so any key the cut list added to a step report would fail the
    // test.
    AutomationRun run = script_run({step(act::WaitIdle{}), step(act::WaitIdle{})});
    frames_until_lines(run, 3);
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"step":1,"action":"wait idle","ok":true})",
                                               R"({"step":2,"action":"wait idle","ok":true})",
                                               R"({"done":true,"steps":2,"ok":true})"}));
}

TEST_F(Runner, FailedScriptStepEndsTheRunWithStatusOne) {
    // Copying an answer fails because the app has no capability open. The third step is not taken,
    // and the final count of 2 includes the step that failed.
    AutomationRun run = script_run({step(act::Home{}), step(act::CopyAnswer{}), step(act::Home{})});
    frames_until_lines(run, 3);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"step":1,"action":"home","ok":true})",
                         R"({"step":2,"action":"copy answer","ok":false,"error":"no capability is open"})",
                         R"({"done":true,"steps":2,"ok":false})"}));
    EXPECT_EQ(exit_status.load(), 1);
}

TEST_F(Runner, QuitInAScriptIsFollowedByTheFinalLine) {
    // The step after the quit is dropped, and the quit itself counts, so the final line says 2
    // steps and the run is still a good one.
    AutomationRun run = script_run({step(act::Home{}), step(act::Quit{}), step(act::Home{})});
    frames_until_lines(run, 3);
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"step":1,"action":"home","ok":true})",
                                               R"({"step":2,"action":"quit","ok":true})",
                                               R"({"done":true,"steps":2,"ok":true})"}));
    EXPECT_EQ(exit_status.load(), 0);
}

TEST_F(Runner, ExtraKeysComeAfterOkAndBeforeVideoSeconds) {
    // report_step is called directly, without frames, so the step number and the description that
    // a taken step would set are filled in by hand.
    AutomationRun run = script_run({});
    run.recording = recording_of(30, 45);
    run.step_number = 1;
    run.description = "copy answer";
    tal::json::Value extra = tal::json::Value::object();
    extra.add("copied", tal::json::Value::string("3 kg"));
    report_step(run, StepResult::ok(extra), {}, window);
    // The length is worked out at each report from the frames so far: 45 / 30 gives 1.5 and 60 /
    // 30 gives 2.0. Without a recording the key is left out, not written as zero.
    run.recording->frames = 60;
    report_step(run, StepResult::ok(), {}, window);
    run.recording.reset();
    report_step(run, StepResult::ok(), {}, window);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"step":1,"action":"copy answer","ok":true,"copied":"3 kg","video_seconds":1.5})",
                         R"({"step":1,"action":"copy answer","ok":true,"video_seconds":2.0})",
                         R"({"step":1,"action":"copy answer","ok":true})"}));
}

TEST_F(Runner, VideoSecondsToTheNearestThousandth) {
    EXPECT_EQ(video_seconds(recording_of(30, 45)), 1.5);
    // A rate of 0 counts as 1 frame a second instead of dividing by zero, so 3 frames are 3.0 s.
    // The last two cases show rounding, not cutting: 2 / 3 becomes 0.667.
    EXPECT_EQ(video_seconds(recording_of(0, 3)), 3.0);
    EXPECT_EQ(video_seconds(recording_of(3, 1)), 0.333);
    EXPECT_EQ(video_seconds(recording_of(3, 2)), 0.667);
}

TEST_F(Runner, ControlLinesCarryTheState) {
    AutomationRun run = control_run();
    run.step_number = 1;
    run.description = "home";
    // The state is handed over as a function that builds it. The script tests above pass an empty
    // one, and their lines have no state key.
    report_step(
        run, StepResult::ok(),
        [] {
            tal::json::Value s = tal::json::Value::object();
            s.add("view", tal::json::Value::string("home"));
            return s;
        },
        window);
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"step":1,"action":"home","ok":true,"state":{"view":"home"}})"}));
}

TEST_F(Runner, FailedStepWhileRecordingStopsTheRecordingBeforeTheFinalLine) {
    AutomationRun run = script_run({});
    run.recording = recording_of(30, 30);
    // The final line takes its count from this number, not from the lines written, so it says 4
    // steps though only one was reported here.
    run.step_number = 4;
    run.description = "copy answer";
    // In a script a failed report ends the run within the same call, so all three lines are there
    // without another frame. The order matters: the recording is closed before the line that says
    // the run is done.
    report_step(run, StepResult::failure("no capability is open"), {}, window);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              R"({"step":4,"action":"copy answer","ok":false,"error":"no capability is open","video_seconds":1.0})");
    // Only the start is compared; the keys after the height are left open.
    EXPECT_TRUE(lines[1].starts_with(
        R"({"action":"record stop","ok":true,"recording":{"frames":30,"fps":30,"seconds":1.0,"width":64,"height":48,)"))
        << lines[1];
    EXPECT_EQ(lines[2], R"({"done":true,"steps":4,"ok":false})");
    EXPECT_FALSE(run.recording.has_value());
    EXPECT_EQ(exit_status.load(), 1);
}

TEST_F(Runner, RecordStopThatFailsFailsTheRun) {
    AutomationRun run = script_run({});
    // A frame list whose folder is gone by the time the list is written.
    RgbaPicture picture{64, 48, std::vector<uint8_t>(64 * 48 * 4, 200)};
    // The frames of v.mp4 go to the folder v_frames beside it, which is why removing that folder
    // makes the stop fail.
    run.recording = record::start_recording(picture, (work / "v.mp4").string(), false, 30, true, true).value();
    fs::remove_all(work / "v_frames");
    // No step failed and none was taken, yet the final line says false and the status is 1: a
    // recording that could not be finished is enough to fail the run.
    finish_run(run, window);
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            R"({"action":"record stop","ok":false,"error":"could not write frames.txt: No such file or directory"})",
            R"({"done":true,"steps":0,"ok":false})"}));
    EXPECT_FALSE(run.recording.has_value());
    EXPECT_EQ(exit_status.load(), 1);
}

// ---- control lines ----

TEST_F(Runner, ControlQuitClosesWithoutAFinalLine) {
    AutomationRun run = control_run();
    ASSERT_TRUE(sender.send(ControlLine{"quit"}));
    // The same frame takes the line, reports it and finishes the run.
    frame(run);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"quit","ok":true,"state":{)")) << lines[0];
    // The two closing braces show that the state is the last key of the line.
    EXPECT_TRUE(lines[0].ends_with("}}")) << lines[0];
    EXPECT_TRUE(std::holds_alternative<phase::Finished>(run.phase));
    EXPECT_TRUE(window.close_requested);
    EXPECT_EQ(exit_status.load(), 7);  // left as the program entry set it
}

TEST_F(Runner, ControlLinesNumberedBlankLinesSkippedAndFailuresGoOn) {
    AutomationRun run = control_run();
    // Blank lines get neither a report nor a number, so the five lines give steps 1 to 3. A line
    // that cannot be read is reported with its own text as the action, escaped for JSON, and
    // unlike in a script the failure does not end the run.
    for (const char* line : {"  ", "{", "", "{\"a\":", "home"}) ASSERT_TRUE(sender.send(ControlLine{line}));
    frames_until_lines(run, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"{","ok":false,"error":"not valid JSON: )")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with(R"({"step":2,"action":"{\"a\":","ok":false,"error":"not valid JSON: )"))
        << lines[1];
    EXPECT_TRUE(lines[2].starts_with(R"({"step":3,"action":"home","ok":true,"state":{)")) << lines[2];
    EXPECT_FALSE(std::holds_alternative<phase::Finished>(run.phase));
}

// A control line that gives a key twice would lose one of its values: it is that line's error,
// naming the key, and the run goes on.
TEST_F(Runner, ControlLineWithAKeyGivenTwiceIsRefused) {
    AutomationRun run = control_run();
    for (const char* line : {R"({"action": "wait", "ms": 1, "action": "home"})", "home"})
        ASSERT_TRUE(sender.send(ControlLine{line}));
    frames_until_lines(run, 2);
    ASSERT_EQ(lines.size(), 2u);
    // The action key repeats the refused line, so the test looks for the error inside the report
    // and does not compare it from the start.
    EXPECT_NE(lines[0].find(R"("ok":false,"error":"the key \"action\" is given twice in one object: give each key once")"),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with(R"({"step":2,"action":"home","ok":true,"state":{)")) << lines[1];
}

TEST_F(Runner, ControlLineNestedTooDeepIsNotValidJson) {
    AutomationRun run = control_run();
    // A parser that went one call deeper for each of the 100000 brackets could run out of stack,
    // so depth has to be refused as an ordinary error. The second line is shallow but wrong at
    // once, since a brace must be followed by a key or a closing brace.
    ASSERT_TRUE(sender.send(ControlLine{"{\"a\":" + std::string(100000, '[')}));
    ASSERT_TRUE(sender.send(ControlLine{std::string(10, '{')}));
    frames_until_lines(run, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("error":"not valid JSON: )"), std::string::npos);
    EXPECT_NE(lines[1].find(R"("error":"not valid JSON: )"), std::string::npos);
}

TEST_F(Runner, ControlEndFinishesWithoutALine) {
    AutomationRun run = control_run();
    frame(run);
    EXPECT_FALSE(std::holds_alternative<phase::Finished>(run.phase));
    // While no line waits, the channel is looked at again after 50 ms.
    EXPECT_EQ(window.repaint_after, SteadyClock::duration(50ms));
    { ControlSender gone = std::move(sender); }
    // The sender was destroyed at the end of its block. A closed channel with no line waiting ends
    // the run, and no final line is written because this is not a script.
    frame(run);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(std::holds_alternative<phase::Finished>(run.phase));
    EXPECT_TRUE(window.close_requested);
}

// ---- the idle rule ----

struct IdleCase {
    const char* name;
    int frame_ms;     // time between frames
    int busy_frames;  // frames of the wait during which the window is busy
    int reported_at;  // the frame of the wait that reports it (the step is taken on frame 0)
};

class IdleRule : public Runner, public ::testing::WithParamInterface<IdleCase> {};

// Two conditions have to hold together: at least six frames of waiting, and 120 ms since the
// window was last busy.
TEST_P(IdleRule, SixFramesAnd120MillisecondsQuiet) {
    const IdleCase& c = GetParam();
    AutomationRun run = script_run({step(act::WaitIdle{})});
    // At 0 ms the wait starts at the clock's zero, so frame i of the loop falls at i times the
    // frame time.
    frame(run, 0ms);  // takes the step
    int reported = -1;
    for (int i = 1; i <= 1000 && reported < 0; ++i) {
        // Set before the frame runs, so a case with 10 busy frames is busy on frames 1 to 10 and
        // quiet from frame 11.
        app.reading_in_progress = i <= c.busy_frames;
        frame(run, std::chrono::milliseconds(c.frame_ms));
        if (!lines.empty()) reported = i;
    }
    EXPECT_EQ(reported, c.reported_at);
}

// Slow frames pass 120 ms by the third one and still need six; frames of 1 ms need 120. In the
// last case the quiet time runs from frame 10, and four frames of 30 ms make 120 ms, so the report
// comes on frame 14. Busy frames restart the time but not the count of six, which would otherwise
// give 16.
INSTANTIATE_TEST_SUITE_P(Runner, IdleRule,
                         ::testing::Values(IdleCase{"slow_frames_need_six", 50, 0, 6},
                                           IdleCase{"fast_frames_need_120_ms", 1, 0, 120},
                                           IdleCase{"exactly_120_ms_at_the_sixth_frame", 20, 0, 6},
                                           IdleCase{"busy_frames_restart_the_quiet_time", 30, 10, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runner, StepWithoutWaitIsReportedOnTheNextFrameWhileBusy) {
    // The first frame takes the step and the second reports it, though the window stays busy
    // throughout; a waiting step would not be reported yet.
    AutomationRun run = script_run({step(act::State{}, false)});
    app.reading_in_progress = true;
    frame(run);
    EXPECT_TRUE(lines.empty());
    frame(run);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"state","ok":true,"state":{)")) << lines[0];
}

TEST_F(Runner, BusyWindowFailsTheWaitAfter120Seconds) {
    AutomationRun run = script_run({step(act::WaitIdle{}), step(act::Home{})});
    app.reading_in_progress = true;
    frame(run, 0ms);
    // The limit goes by the clock and not by frames: 60 s and 60 s reach exactly 120 s, and one
    // nanosecond more is over it. The second step is then never taken.
    frame(run, 60s);
    frame(run, 60s);  // exactly 120 s still waits
    EXPECT_TRUE(lines.empty());
    frame(run, 1ns);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  R"({"step":1,"action":"wait idle","ok":false,"error":"the window did not become idle within 120 s"})",
                  R"({"done":true,"steps":1,"ok":false})"}));
    EXPECT_EQ(exit_status.load(), 1);
}

TEST_F(Runner, WaitDelaysThenSettlesWithoutTheSixFrames) {
    // Settling would need six frames, and this run has four in all: one takes the step, one is too
    // early, one reaches 500 ms and the next reports.
    AutomationRun run = script_run({step(act::Wait{500})});
    frame(run, 0ms);
    frame(run, 100ms);
    frame(run, 400ms);  // due: the idle wait without settling follows
    frame(run, 1ms);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], R"({"step":1,"action":"wait 500","ok":true})");
}

TEST_F(Runner, ChapterWithoutARecordingSucceedsWithTheNote) {
    AutomationRun run = script_run({step(act::Chapter{"one"})});
    // One frame both takes and reports the step, with no wait for an idle window in between.
    frame(run);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              R"({"step":1,"action":"chapter one","ok":true,"note":"not recording: this shows only in a video"})");
}

// ---- plans ----

TEST_F(Runner, RefusedSentenceFailsWithThePlannersMessage) {
    AutomationRun run = script_run({step(act::Do{"xyzzy", false})});
    frames_until_lines(run, 2);
    ASSERT_EQ(lines.size(), 2u);
    // The text of the error is the planner's own, so only its presence is compared.
    EXPECT_TRUE(lines[0].starts_with(R"({"step":1,"action":"plan xyzzy","ok":false,"error":")")) << lines[0];
    EXPECT_EQ(lines[1], R"({"done":true,"steps":1,"ok":false})");
}

// ---- window size ----

struct ResizeCase {
    const char* name;
    // The size the test gives the window after the request, as the window system would.
    float reached_width, reached_height;
    int frame_ms;
    const char* line;
};

class ResizeStep : public Runner, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeStep, ReportsTheSizeReached) {
    const ResizeCase& c = GetParam();
    AutomationRun run = script_run({step(act::Resize{1600, 1000})});
    frame(run, 0ms);
    // The request is made on the frame that takes the step. Nothing in the fixture acts on it, so
    // the window keeps its old size until the test sets the new one.
    ASSERT_TRUE(window.inner_size_request.has_value());
    EXPECT_EQ(*window.inner_size_request, (std::pair{1600.0f, 1000.0f}));
    window.inner_width = c.reached_width;
    window.inner_height = c.reached_height;
    frames_until_lines(run, 1, std::chrono::milliseconds(c.frame_ms), 5000);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.line);
}

// Sizes are reported in whole points, so 1600.4 x 999.2 counts as reached and reads 1600 x 999,
// while 1200.5 reads 1201. A missed size is still a success, with a note. At 1 ms a frame, 600
// frames take only 0.6 s, so the frame count alone ends that wait; at 2000 ms a frame, 10 s pass
// in five frames.
INSTANTIATE_TEST_SUITE_P(
    Runner, ResizeStep,
    ::testing::Values(
        ResizeCase{"taken", 1600.4f, 999.2f, 20,
                   R"({"step":1,"action":"resize 1600x1000","ok":true,"width":1600.0,"height":999.0})"},
        ResizeCase{
            "missed_after_600_frames", 1200, 800, 1,
            R"x({"step":1,"action":"resize 1600x1000","ok":true,"width":1200.0,"height":800.0,"note":"the window could not take that size here (the screen may be smaller)"})x"},
        ResizeCase{
            "missed_after_10_s", 1200.5f, 800, 2000,
            R"x({"step":1,"action":"resize 1600x1000","ok":true,"width":1201.0,"height":800.0,"note":"the window could not take that size here (the screen may be smaller)"})x"}),
    [](const auto& info) { return std::string(info.param.name); });

// At scale 2.5 a window of 7680x4320 points is 19200x10800 pixels, past the 16384 a side that the
// renderer draws: the step fails and the window is not asked to change.
TEST_F(Runner, ResizePastWhatTheRendererDrawsIsRefusedNamingTheLargest) {
    // The largest side is 16384 / 2.5 = 6553.6, cut down to 6553 points. The height of 4320 points
    // is 10800 pixels and fits, so the message keeps it as asked.
    window.pixels_per_point = 2.5f;
    window.drawn_limit = DrawnLimit{16384, 16384};
    AutomationRun run = script_run({step(act::Resize{7680, 4320})});
    frame(run, 0ms);
    EXPECT_FALSE(window.inner_size_request.has_value());
    frames_until_lines(run, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              R"({"step":1,"action":"resize 7680x4320","ok":false,"error":"the window cannot be 7680x4320 (19200x10800 )"
              R"(pixels): the renderer draws at most 16384x16384 pixels, a window of at most 6553x4320 at this scale"})");
    // The second run shares the window with the first. The refused step left no request there, so
    // the one found below can only come from this run.
    AutomationRun largest = script_run({step(act::Resize{6553, 4320})});
    frame(largest, 0ms);
    ASSERT_TRUE(window.inner_size_request.has_value()) << "the largest named is taken";
    EXPECT_EQ(*window.inner_size_request, (std::pair{6553.0f, 4320.0f}));
}

TEST_F(Runner, ResizeGivesUpAfter600FramesNotBefore) {
    AutomationRun run = script_run({step(act::Resize{1600, 1000})});
    frame(run, 0ms);
    // The window stays at 1320 x 860, so the size is never reached. The step is still trying after
    // 601 frames and moves on with the next, not to a failure but to the idle wait that comes
    // before its report.
    for (int i = 0; i < 601; ++i) frame(run, 1ms);
    EXPECT_TRUE(std::holds_alternative<phase::Resize>(run.phase));
    frame(run, 1ms);
    EXPECT_TRUE(std::holds_alternative<phase::WaitIdle>(run.phase));
}

// ---- pictures and files ----

std::shared_ptr<const WindowPicture> picture(uint32_t w, uint32_t h, size_t pixels) {
    // The number of pixels is given apart from the width and height, so that a test can make a
    // buffer too short for its picture.
    auto p = std::make_shared<WindowPicture>();
    p->width = w;
    p->height = h;
    p->rgba.assign(pixels * 4, 200);
    if (!p->rgba.empty()) p->rgba[0] = 20;  // the window drew something
    return p;
}

TEST_F(Runner, ScreenshotSavesThePictureInTheOutFolder) {
    AutomationRun run = script_run({step(act::Screenshot{"sub/dir/shot.PNG", std::nullopt})});
    // The picture is asked for only after the window has gone idle, so the number of frames is
    // left open, with 100 as a bound that keeps a broken run from looping forever.
    for (int i = 0; i < 100 && !window.picture_requested; ++i) frame(run);
    ASSERT_TRUE(window.picture_requested);
    // The test plays the renderer: it puts the picture in place, and the next frame saves it and
    // reports the step.
    window.picture = picture(40, 30, 1200);
    frame(run);
    window.picture.reset();
    fs::path file = work / "sub/dir/shot.PNG";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], R"({"step":1,"action":"screenshot sub/dir/shot.PNG","ok":true,"file":")" + file.string() +
                            R"(","width":40,"height":30,"renderer":"glow"})");
    std::string bytes = test::read_file(file);
    // These are the first four bytes of the PNG signature, so the capital extension still gave a
    // PNG file.
    EXPECT_TRUE(bytes.starts_with("\x89PNG")) << bytes.size();
}

struct PictureFailCase {
    const char* name;
    const char* file;
    size_t pixels;  // of a 40 x 30 picture
    const char* error_start;
};

class ScreenshotFails : public Runner, public ::testing::WithParamInterface<PictureFailCase> {};

TEST_P(ScreenshotFails, WithItsMessage) {
    // A folder with the name of the file to write makes that save fail; the other cases do not
    // touch it.
    fs::create_directories(work / "taken.png");
    AutomationRun run = script_run({step(act::Screenshot{GetParam().file, std::nullopt})});
    for (int i = 0; i < 100 && !window.picture_requested; ++i) frame(run);
    window.picture = picture(40, 30, GetParam().pixels);
    frame(run);
    ASSERT_FALSE(lines.empty());
    std::string expected = std::string(R"(","ok":false,"error":")") + GetParam().error_start;
    EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0];
}

// A 40 x 30 picture has 1200 pixels, so 1199 is one too few and is refused before saving. The
// other three have a full buffer and fail in the save, whose message goes on with details that are
// not compared.
INSTANTIATE_TEST_SUITE_P(Runner, ScreenshotFails,
                         ::testing::Values(PictureFailCase{"short_buffer", "a.png", 1199, "the picture has no pixels"},
                                           PictureFailCase{"other_extension", "bad.xyz", 1200, "could not save "},
                                           PictureFailCase{"no_extension", "bad", 1200, "could not save "},
                                           PictureFailCase{"folder_in_the_way", "taken.png", 1200, "could not save "}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture of one colour is a window the renderer drew nothing in: the screenshot fails and
// writes no file. One pixel of another colour, the last one too, is a window that drew.
struct DrawnCase {
    const char* name;
    std::optional<size_t> odd_pixel;  // of a 40 x 30 picture
    const char* line_part;
};

class ScreenshotOfWhatWasDrawn : public Runner, public ::testing::WithParamInterface<DrawnCase> {};

TEST_P(ScreenshotOfWhatWasDrawn, FailsWhenNothingWas) {
    const DrawnCase& c = GetParam();
    AutomationRun run = script_run({step(act::Screenshot{"shot.png", std::nullopt})});
    for (int i = 0; i < 100 && !window.picture_requested; ++i) frame(run);
    auto p = std::make_shared<WindowPicture>(WindowPicture{40, 30, std::vector<uint8_t>(1200 * 4, 200)});
    // Only the third byte of the pixel changes, so a comparison that looked at red alone would
    // miss it. For the last pixel that is byte 1199 x 4 + 2 = 4798 of 4800.
    if (c.odd_pixel) p->rgba[*c.odd_pixel * 4 + 2] = 90;
    window.picture = p;
    frame(run);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(c.line_part), std::string::npos) << lines[0];
    // The file must be there exactly when something was drawn, so a refused picture may not leave
    // one behind.
    EXPECT_EQ(fs::exists(work / "shot.png"), c.odd_pixel.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Runner, ScreenshotOfWhatWasDrawn,
    ::testing::Values(
        DrawnCase{"one_colour", std::nullopt,
                  R"("ok":false,"error":"nothing is drawn in the window: every pixel of its picture has the same colour"})"},
        DrawnCase{"last_pixel_differs", 1199, R"("ok":true)"}, DrawnCase{"first_pixel_differs", 0, R"("ok":true)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runner, NoPictureWithin20SecondsFailsTheStep) {
    AutomationRun run = script_run({step(act::Screenshot{"a.png", std::nullopt})});
    for (int i = 0; i < 100 && !window.picture_requested; ++i) frame(run);
    ASSERT_TRUE(window.picture_requested);
    // The limit runs from the end of the idle wait, one frame of 20 ms before the picture was
    // asked for: 20 ms + 10 s + 9.98 s make exactly 20 s.
    frame(run, 10s);
    frame(run, 10s - 20ms);  // exactly 20 s since the wait ended still waits
    EXPECT_TRUE(lines.empty());
    frame(run, 1ns);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(
        lines[0],
        R"({"step":1,"action":"screenshot a.png","ok":false,"error":"the renderer gave no picture of the window"})");
}

TEST_F(Runner, StateFileIsIndentedWithAFinalLineFeed) {
    AutomationRun run = script_run({step(act::State{"out.json"})});
    frames_until_lines(run, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              R"({"step":1,"action":"state out.json","ok":true,"file":")" + (work / "out.json").string() + R"("})");
    std::string text = test::read_file(work / "out.json");
    EXPECT_TRUE(text.starts_with("{") && text.ends_with("}\n")) << text;
    auto doc = tal::json::parse(text);
    ASSERT_TRUE(doc.ok());
    // Reading the text and writing it again must give the same bytes, which fixes the indentation
    // and leaves just one line feed at the end.
    EXPECT_EQ(tal::json::write_indented(*doc.value) + "\n", text);
}

TEST_F(Runner, UnwritableStateFileFails) {
    fs::create_directories(work / "taken.json");
    AutomationRun run = script_run({step(act::State{"taken.json"})});
    frames_until_lines(run, 1);
    ASSERT_FALSE(lines.empty());
    // What follows the colon is the reason for the failed write, and it is not compared.
    std::string start = R"("ok":false,"error":"could not write )" + (work / "taken.json").string() + ": ";
    EXPECT_NE(lines[0].find(start), std::string::npos) << lines[0];
}

struct OutputCase {
    const char* name;
    const char* folder;
    const char* file;
    const char* path;
};

class OutputPath : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputPath, PlacesTheFile) {
    EXPECT_EQ(output_path(GetParam().folder, GetParam().file).string(), GetParam().path);
}

// Joining an empty name with the path operator would give "o/", so that case needs its own
// handling. An absolute name replaces the folder, and "./" is kept because the path is not
// normalised.
INSTANTIATE_TEST_SUITE_P(Runner, OutputPath,
                         ::testing::Values(OutputCase{"empty_name_is_the_folder", "o", "", "o"},
                                           OutputCase{"absolute_unchanged", "o", "/abs/x.png", "/abs/x.png"},
                                           OutputCase{"joined", "o", "shot.png", "o/shot.png"},
                                           OutputCase{"current_folder", ".", "s.png", "./s.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunnerPictures, OutputPathCreatesTheParentFolders) {
    fs::path work = test::make_temp_dir("outpath");
    // Neither the folder o nor the ones below it exist yet, so the call has to create the whole
    // chain.
    fs::path path = output_path(work / "o", "sub/dir/cut.png");
    EXPECT_TRUE(fs::is_directory(work / "o/sub/dir"));
    EXPECT_EQ(path, work / "o/sub/dir/cut.png");
    fs::remove_all(work);
}

TEST(RunnerPictures, CutIsClampedToThePicture) {
    RgbaPicture p;
    p.width = 4;
    p.height = 3;
    // Each pixel's red value is its index in row order, so a value in the cut tells which pixel it
    // came from: row 1, column 2 is 1 x 4 + 2 = 6.
    for (uint8_t i = 0; i < 12; ++i) p.pixels.insert(p.pixels.end(), {i, 0, 0, 255});
    // The cut starts at column 2, row 1 and asks for 10 x 10. Only columns 2 and 3 and rows 1 and
    // 2 exist, so 2 x 2 pixels remain, which is 16 bytes.
    RgbaPicture cut = cut_picture(p, PixelRect{2, 1, 10, 10});
    EXPECT_EQ(cut.width, 2u);
    EXPECT_EQ(cut.height, 2u);
    ASSERT_EQ(cut.pixels.size(), 16u);
    EXPECT_EQ(cut.pixels[0], 6);    // row 1, column 2
    EXPECT_EQ(cut.pixels[12], 11);  // row 2, column 3
}

TEST(RunnerPictures, IndentedJson) {
    auto doc = tal::json::parse(R"({"a":[1,{"b":null}],"c":{},"d":[]})");
    ASSERT_TRUE(doc.ok());
    // Each level is indented by two spaces, and empty objects and arrays stay on one line. There
    // is no line feed at the end; the state file adds its own.
    EXPECT_EQ(tal::json::write_indented(*doc.value),
              "{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ],\n  \"c\": {},\n  \"d\": []\n}");
}

}  // namespace
