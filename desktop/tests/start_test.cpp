// The window's start on a private virtual X server: the command line's capability and question
// are computed at start, and the window closes normally afterwards; the crash-test switch.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "case_names.hpp"
#include "window_session.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class WindowStart : public ::testing::Test, protected test::WindowSession {
protected:
    void SetUp() override {
        if (!test::program_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(open_display("start", "1600x1000x24"));
    }
    fs::path data() const { return work / "data" / "talvio"; }
    std::vector<fs::path> reports() const {
        std::vector<fs::path> found;
        if (fs::exists(data()))
            for (const auto& e : fs::directory_iterator(data()))
                if (e.path().filename().string().rfind("crash-", 0) == 0) found.push_back(e.path());
        return found;
    }
    tal::Process spawn(const Args& args) {
        Args argv{TALVIO_PROGRAM, "--renderer", "glow"};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::spawn(argv, env, work / "out.txt", work / "err.txt");
    }
};

struct StartCase {
    const char* name;
    Args args;
};

class StartsAndCloses : public WindowStart, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartsAndCloses, ComputesAtStartAndClosesNormally) {
    tal::Process program = spawn(GetParam().args);
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::wait_for_text(data() / "talvio.log", "window open (renderer glow)"))
        << test::read_file(work / "err.txt");
    // The start-up computation runs on its job while the window draws.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(program.pid(), SIGTERM);
    EXPECT_EQ(test::wait_status(program), 0);
    auto log = test::log_messages(data() / "talvio.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "closed normally (renderer glow)");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(test::read_file(work / "err.txt").find("panicked"), std::string::npos) << test::read_file(work / "err.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Start, StartsAndCloses,
    ::testing::Values(
        StartCase{"capability_and_question",
                  {"--open", "computational_biology/bio_ace", "--ask",
                   "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10"}},
        StartCase{"alignment", {"--open", "computational_biology/bio_global_alignment_score"}},
        StartCase{"model_page", {"--open", "computational_biology/"}},
        StartCase{"unknown_model", {"--open", "other_model/bio_ace"}},
        StartCase{"unknown_key_blank_question", {"--open", "computational_biology/bio_nothing", "--ask", "   "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowStart, NativeCrashTestEndsBySegmentationFault) {
    env["TALVIO_CRASH_TEST"] = "native";
    tal::Process program = spawn({});
    ASSERT_GT(program.pid(), 0);
    auto status = program.wait();
    ASSERT_TRUE(status.has_value());
    ASSERT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGSEGV);
    EXPECT_TRUE(reports().empty());
}

}  // namespace
