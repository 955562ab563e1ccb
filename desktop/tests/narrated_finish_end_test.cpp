// The first stage killed (SIGKILL, as a terminal that goes away) at each moment of a narrated
// finish: while the encoder completes the video, while the narration's loudness is measured, while
// the mux puts the sound in, after it, and as the run writes its last line. The program under it is
// stopped as at a hang-up, and the run ends one way only: either the narrated video is there with
// its sound and side files, the run's last lines stand and no stop is said, or the stop is said and
// nothing of the video is left. Each moment is tried more than once.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "case_names.hpp"
#include "process_helpers.hpp"
#include "run_leftovers.hpp"
#include "virtual_display.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* espeak = "/usr/bin/espeak-ng";

enum class Moment {
    EncoderFinishing,  // the last step is answered and the encoder still runs
    Measuring,         // a pass of ffmpeg that measures the narration's loudness runs
    Muxing,            // the pass that puts the sound into the video runs
    AfterTheMux,       // the mux has ended
    LastLine,          // the run's last line is written
};

struct MomentCase {
    const char* name;
    Moment moment;
};

// The arguments of a process, blanks between them.
std::string arguments_of(pid_t pid) {
    std::string text = read_file(fs::path("/proc") / std::to_string(pid) / "cmdline");
    for (char& c : text)
        if (c == '\0') c = ' ';
    return text;
}

class NarratedFinishEnd : public ::testing::TestWithParam<MomentCase> {
protected:
    void SetUp() override {
        if (!program_on_path("Xvfb") || !program_on_path("ffmpeg") || !program_on_path("ffprobe") ||
            !fs::exists(espeak))
            GTEST_SKIP() << "needs Xvfb, ffmpeg, ffprobe and espeak-ng";
        ASSERT_TRUE(folder.make());
        ASSERT_TRUE(x.start(folder.work)) << read_file(folder.work / "xvfb.err");
        folder.env["DISPLAY"] = x.display;
    }
    void TearDown() override {
        if (!HasFailure() && !folder.work.empty()) fs::remove_all(folder.work);
    }

    // Whether the moment has come, from the run's processes and its output.
    bool moment_came(Moment moment, bool& mux_seen) {
        bool encoder = false, measure = false, mux = false;
        for (pid_t pid : marked_processes(folder.work.string())) {
            if (command_of(pid) != "ffmpeg") continue;
            const std::string args = arguments_of(pid);
            encoder = encoder || args.find(" rawvideo ") != std::string::npos;
            mux = mux || args.find(" copy ") != std::string::npos;
            measure = measure || args.find(" null ") != std::string::npos;
        }
        mux_seen = mux_seen || mux;
        const std::string out = read_file(folder.work / "out.txt");
        switch (moment) {
        case Moment::EncoderFinishing: return encoder && out.find("\"action\":\"wait 300\"") != std::string::npos;
        case Moment::Measuring: return measure;
        case Moment::Muxing: return mux;
        case Moment::AfterTheMux: return mux_seen && !mux;
        case Moment::LastLine: return out.find("\"done\":true") != std::string::npos;
        }
        return false;
    }

    RunFolder folder;
    VirtualDisplay x;
};

TEST_P(NarratedFinishEnd, EndsFinishedOrLeavesNothing) {
    const MomentCase& c = GetParam();
    const fs::path& work = folder.work;
    const fs::path speaker = work / "speaker";
    std::ofstream(speaker) << fmt::format("#!/bin/sh\nprintf '%s' \"$(cat)\" | {} --stdin -w \"$1\"\n", espeak);
    fs::permissions(speaker, fs::perms::owner_all);
    std::ofstream(work / "s.json") << fmt::format(
        R"({{"size": "640x480", "renderer": "glow", "record": {{"file": "tour.mp4", "fps": 10, "hold": 0}},
            "narration": {{"command": ["{}", "{{wav}}"], "voice_name": "speaker", "loudness_target": -16}},
            "steps": [{{"action": "narrate", "text": "The GC content counts G and C letters.", "caption": true,
                        "block": true}}, "chapter Details", "wait 300"]}})",
        speaker.string());
    int finished = 0, stopped = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const fs::path out = work / fmt::format("o{}", attempt);
        fs::remove(work / "out.txt");
        tal::Process run = spawn({TALVIO_PROGRAM, "--script", "s.json", "--out", out.string()}, folder.env,
                                 work / "out.txt", work / "err.txt", work);
        ASSERT_GT(run.pid(), 0);
        bool mux_seen = false, killed = false;
        const auto until = std::chrono::steady_clock::now() + 120s;
        while (std::chrono::steady_clock::now() < until) {
            if (moment_came(c.moment, mux_seen)) {
                ::kill(run.pid(), SIGKILL);
                killed = true;
                break;
            }
            auto ended = run.wait_for(1ms);
            if (ended && *ended) break;
        }
        (void)run.wait();
        // The program outlives its first stage for a moment: its end is waited for.
        const std::vector<pid_t> left = left_of_run(work.string());
        EXPECT_TRUE(left.empty()) << names_of(left);
        for (pid_t pid : left) ::kill(pid, SIGKILL);
        const std::string err = read_file(work / "err.txt");
        const std::string lines = read_file(work / "out.txt");
        const bool said_stopped = err.find("stopped by SIGHUP before the run ended") != std::string::npos;
        std::error_code ec;
        const bool video = fs::exists(out / "tour.mp4", ec);
        if (!killed) {
            // The run ended before the moment was seen: it is finished whole.
            EXPECT_FALSE(said_stopped) << err;
        }
        EXPECT_NE(said_stopped, video) << "stop said: " << said_stopped << ", video left: " << video << "\n" << err;
        if (said_stopped) {
            ++stopped;
            // A pass of ffmpeg the stop ended failed by the stop: its dump of the streams is not said.
            EXPECT_EQ(err.find("Input #"), std::string::npos) << err;
            EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
            EXPECT_FALSE(fs::exists(out / "tour.srt", ec));
            EXPECT_FALSE(fs::exists(out / "tour.narration.txt", ec));
            EXPECT_EQ(lines.find("\"done\":true"), std::string::npos) << lines;
        } else if (video) {
            ++finished;
            EXPECT_TRUE(fs::exists(out / "tour.srt", ec));
            EXPECT_NE(lines.find("\"action\":\"record stop\",\"ok\":true"), std::string::npos) << lines;
            const test::Run probe = run_command({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of",
                                           "csv=p=0", (out / "tour.mp4").string()},
                                          folder.env, work, work / "probe.out", work / "probe.err");
            EXPECT_NE(probe.out.find("audio"), std::string::npos) << probe.out << probe.err;
        }
        EXPECT_TRUE(crash_reports_of(folder).empty());
    }
    RecordProperty("finished", std::to_string(finished));
    RecordProperty("stopped", std::to_string(stopped));
}

INSTANTIATE_TEST_SUITE_P(Cases, NarratedFinishEnd,
                         ::testing::Values(MomentCase{"encoder_finishing", Moment::EncoderFinishing},
                                           MomentCase{"measuring", Moment::Measuring},
                                           MomentCase{"muxing", Moment::Muxing},
                                           MomentCase{"after_the_mux", Moment::AfterTheMux},
                                           MomentCase{"last_line", Moment::LastLine}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
