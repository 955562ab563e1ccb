// ffmpeg's runner: the time limits and their texts, the file names it is handed, and a pass that
// runs out of time taking its whole process group with it.
#include "record/ffmpeg.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "mp4_stand_in.hpp"
#include "record_fixture.hpp"

namespace {

using namespace talvio::record;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct LimitCase {
    const char* name;
    FfmpegLimits limits;
    double video_seconds;
    std::chrono::milliseconds limit;
    const char* text;
};

TEST(FfmpegLimits, PassLimitGrowsWithTheVideoInWholeSeconds) {
    const LimitCase cases[] = {
        {"empty_video", {}, 0, 120s, "timed out after 120 s"},
        {"six_seconds", {}, 6.2, 182s, "timed out after 182 s"},
        {"part_of_a_second_rounds_up", {}, 6.25, 183s, "timed out after 183 s"},
        {"negative_and_nan_count_as_none", {}, -5, 120s, "timed out after 120 s"},
        {"huge_is_capped", {}, 1e300, std::chrono::milliseconds(int64_t(1e12)), "timed out after 1000000000 s"},
        {"shortened", {300ms, 300ms, 300ms, 0ms}, 60, 300ms, "timed out after 0.3 s"},
    };
    for (const LimitCase& c : cases) {
        EXPECT_EQ(c.limits.for_video(c.video_seconds), c.limit) << c.name;
        EXPECT_EQ(timed_out_text(c.limit), c.text) << c.name;
    }
    EXPECT_EQ(FfmpegLimits{}.for_video(std::nan("")), 120s);
    EXPECT_EQ(FfmpegLimits{}.for_video(6.2), 182s);
}

TEST(FfmpegFileArgument, IsAbsoluteSoThatNoNameIsAnOption) {
    EXPECT_EQ(ffmpeg_file_argument("-i.mp4"), (fs::current_path() / "-i.mp4").string());
    EXPECT_EQ(ffmpeg_file_argument("tcp:host:9"), (fs::current_path() / "tcp:host:9").string());
    EXPECT_EQ(ffmpeg_file_argument("/tmp/v.mp4"), "/tmp/v.mp4");
}

// ffmpeg's words after a write of its output failed, whatever status it ended with.
TEST(FfmpegWriteFailure, NamesTheCauseOfAFailedWrite) {
    struct Case {
        const char* name;
        const char* err;
        std::optional<std::string> cause;
    };
    const Case cases[] = {
        {"trailer_on_a_full_disk",
         "Error writing trailer of /o/.v.x.mp4: No space left on device\nError closing file /o/.v.x.mp4: No space "
         "left on device\n",
         "no space left on device"},
        {"frame_over_a_quota", "av_interleaved_write_frame(): Disk quota exceeded\n", "disk quota exceeded"},
        {"trailer_for_another_reason", "noise\nError writing trailer of v.mp4: Invalid argument\nmore\n",
         "Error writing trailer of v.mp4: Invalid argument"},
        {"shifting_data", "Unable to re-open v.mp4 output file for shifting data\n",
         "Unable to re-open v.mp4 output file for shifting data"},
        {"progress_only", "frame=   10 fps=0.0 q=-1.0 size=  1kB\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ffmpeg_write_failure(c.err), c.cause) << c.name;
}

// A video file is whole when its boxes fill it exactly and a moov box is among them.
TEST(VideoNotWhole, JudgesTheBoxesOfAnIsoMediaFile) {
    const std::string ftyp("\0\0\0\x10" "ftypisom\0\0\x02\0", 16);
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        std::optional<std::string> why;
    };
    const Case cases[] = {
        {"whole", "v.mp4", test::whole_mp4("x"), std::nullopt},
        {"upper_case_extension", "V.MOV", ftyp + "moov", "it ends inside its last box"},
        {"empty", "v.mp4", "", "it is empty"},
        {"empty_of_any_format", "v.mkv", "", "it is empty"},
        {"no_moov", "v.mp4", ftyp + std::string("\0\0\0\x08" "mdat", 8), "it has no moov atom"},
        {"cut_inside_mdat", "v.mp4", ftyp + std::string("\0\0\x10\0" "mdat", 8) + "frames", "it ends inside its mdat box"},
        {"box_to_the_end", "v.m4v", ftyp + std::string("\0\0\0\0" "moov", 8) + "rest", std::nullopt},
        {"large_size", "v.mp4", ftyp + std::string("\0\0\0\x01" "moov" "\0\0\0\0\0\0\0\x10", 16), std::nullopt},
        {"large_size_too_large", "v.mp4", ftyp + std::string("\0\0\0\x01" "moov" "\0\0\0\0\0\0\x01\0", 16),
         "it ends inside its moov box"},
        {"other_format_is_not_read", "v.mkv", "\x1a\x45\xdf\xa3 any bytes", std::nullopt},
    };
    const fs::path dir = test::make_temp_dir("whole-video");
    for (const Case& c : cases) {
        const fs::path file = dir / c.file;
        std::ofstream(file, std::ios::binary) << c.bytes;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << c.name;
        EXPECT_EQ(video_not_whole(fd, file.string()), c.why) << c.name;
        ::close(fd);
        fs::remove(file);
    }
    fs::remove_all(dir);
}

using FfmpegPass = test::RecordEnv;

// ffmpeg may end with status 0 after it failed to write its output: the pass fails, naming why.
TEST_F(FfmpegPass, AWriteFailureFailsThePassThoughItEndsWell) {
    const std::string program = stand_in("echo 'Error writing trailer of /o/m.mp4: No space left on device' >&2");
    auto ran = run_ffmpeg(program, {"-version"}, 10s);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().message,
              "ffmpeg failed (no space left on device): Error writing trailer of /o/m.mp4: No space left on device");
}

// A failed pass names the full disk that an earlier line gave as the reason, not only its last line.
TEST_F(FfmpegPass, AFailureNamesTheCauseAnEarlierLineGave) {
    const std::string program = stand_in(
        "echo '[aost#0:1/aac] Error writing output: No space left on device' >&2\n"
        "echo 'Error initializing output stream 0:1 --' >&2\nexit 1");
    auto ran = run_ffmpeg(program, {"-version"}, 10s);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().message,
              "ffmpeg failed (exit status: 1; no space left on device): Error initializing output stream 0:1 --");
}

// A stand-in whose own child would outlive it: the time limit takes both, and the failure quotes
// what it said last.
TEST_F(FfmpegPass, OutOfTimeTakesItsWholeGroup) {
    const fs::path pid_file = dir_ / "child.pid";
    const std::string program = stand_in("sleep 1000 & echo $! > '" + pid_file.string() + "'\necho working >&2\nwait");
    auto ran = run_ffmpeg(program, {"-version"}, 300ms);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().message, "ffmpeg failed (timed out after 0.3 s): working");
    const pid_t child = std::atoi(test::read_file(pid_file).c_str());
    ASSERT_GT(child, 0);
    // Killed with the group; whoever adopted it reaps it, so it may linger a moment as a zombie.
    const auto until = std::chrono::steady_clock::now() + 30s;
    auto gone = [&] {
        if (::kill(child, 0) != 0) return errno == ESRCH;
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
    };
    while (!gone() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(gone());
}

}  // namespace
