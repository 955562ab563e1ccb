#pragma once
// run: the state of one automation run (a script, control lines or a --do sentence): where its
// steps come from, the phase the next frame looks at, the step being run and the run's settings.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "automation/control.hpp"
#include "action/script.hpp"
#include "automation/window_side.hpp"
#include "record/narration_settings.hpp"
#include "record/recording.hpp"
#include "tal/json.hpp"

namespace talvio {

// The time the run reads; tests drive it.
using RunClock = std::function<SteadyClock::time_point()>;

// A step's outcome: the message of a failure, or success with a JSON value whose keys, when it is
// an object, go into the report line.
struct StepResult {
    std::optional<std::string> error;
    tal::json::Value value;

    static StepResult ok(tal::json::Value value = {}) { return StepResult{std::nullopt, std::move(value)}; }
    static StepResult failure(std::string message) { return StepResult{std::move(message), {}}; }
};

// What a finished wait carries out.
namespace after {
struct Report {
    StepResult result;
};
// The report of a question asked, or of the navigation panel shown beside a question's banner: it
// succeeds only when the window shows the reading's banner whole. A step that failed so puts back
// what it changed, when `undo` is given.
struct ReadingReport {
    StepResult result;
    std::function<void()> undo = {};
    bool beside_navigation = false;
};
// The report of a figure enlarged, or of Next or Previous in its dialog: it succeeds only where the
// window shows the dialog whole; a step that failed so puts back the figure shown before.
struct DialogReport {
    StepResult result;
    std::function<void()> undo;
};
struct SaveScreenshot {
    std::filesystem::path path;
    std::optional<std::string> region;
};
struct ReportState {
    std::optional<std::filesystem::path> path;
};
struct MakePlan {
    std::string sentence;
    bool run = true;
};
}  // namespace after

// A phase put aside while a picture is held in the video, taken up again afterwards.
struct ResumePhase;

namespace after {
// The window's picture is held in the video for `seconds`; then the step is reported with its
// result, or the phase to resume is taken up (typing goes on, a re-queued step is taken).
struct Hold {
    StepResult result;
    std::shared_ptr<ResumePhase> resume;
    float seconds = 0;
};
// The recording starts with the window's picture.
struct BeginRecording {
    std::string path;  // as the report shows it; empty: frames are counted but kept nowhere
    uint32_t fps = 30;
    bool pointer = true;
    bool keep_frames = false;
};
}  // namespace after
using AfterIdle = std::variant<after::Report, after::ReadingReport, after::DialogReport, after::SaveScreenshot,
                               after::ReportState, after::MakePlan, after::Hold, after::BeginRecording>;

namespace phase {
struct Next {};
struct WaitIdle {
    AfterIdle item;
    SteadyClock::time_point quiet_since, started;
    uint32_t frames = 0;
    bool settle = true;
};
struct Delay {
    AfterIdle item;
    SteadyClock::time_point due;
};
struct Resize {
    SteadyClock::time_point started;
    float width = 0, height = 0;
    uint32_t frames = 0;
    float hold = 0;
};
struct Picture {
    AfterIdle item;
    SteadyClock::time_point started;
    bool requested = false;
};
// A search or a question typed into its box a group of words at a time while recording.
struct Typing {
    std::deque<std::string> prefixes;  // still to show
    Action action;
    float hold = 0;
    bool wait = true;
    float seconds_per_prefix = 0;
    bool ask = false;
};
struct Finished {};
}  // namespace phase
using RunPhase = std::variant<phase::Next, phase::WaitIdle, phase::Delay, phase::Resize, phase::Picture, phase::Typing,
                              phase::Finished>;

struct ResumePhase {
    RunPhase phase;
};

using StepSource = std::variant<std::deque<Step>, ControlReceiver>;

// Where the report lines go: standard output under its lock, or a test's collector.
using LineSink = std::function<void(std::string_view line)>;

struct AutomationRun {
    std::optional<record::Recording> recording;
    std::deque<Step> queued;  // taken before the next step of the source
    std::string description;  // of the step being run
    std::filesystem::path out_folder = ".";
    record::NarrationSettings narration;
    bool silent_notice_printed = false;
    StepSource source = std::deque<Step>{};
    // The number of the step whose input was last scrolled into view: its own retry is not
    // scrolled for again, so a page that cannot show the row does not hold the run in a loop; a
    // later step, even the same command again, has a number of its own.
    std::optional<uint64_t> scrolled_for;
    RunPhase phase = phase::Next{};
    uint64_t step_number = 0;
    uint32_t fps = 30;
    float hold = 1.2f;
    bool pointer = true;
    bool keep_frames = false;
    bool failed = false;
    bool script_mode = true;

    RunClock now = [] { return SteadyClock::now(); };
    LineSink write_line;                 // none: standard output
    record::FfmpegLimits ffmpeg_limits;  // how long a recording waits for ffmpeg; tests shorten them
};

}  // namespace talvio
