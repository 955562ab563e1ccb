// ffmpeg's runner: the time limits and their texts, the file names it is handed, and a pass that
// runs out of time taking its whole process group with it.
#include "record/ffmpeg.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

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

using FfmpegPass = test::RecordEnv;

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
