// End-to-end checks of the program: its early modes, the headless restart, the window start with
// its log, crash reports, and pictures of the themed window on a virtual X server.
#include <gtest/gtest.h>

#include "case_names.hpp"

#include <csignal>
#include <regex>

#include "process_helpers.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        work = test::make_temp_dir("program");
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
    }
    void TearDown() override { fs::remove_all(work); }
    fs::path log_file() const { return work / "data" / "talvio" / "talvio.log"; }

    fs::path work;
    std::map<std::string, std::string> env;
};

const char* const usage =
    "usage: talvio-computational-biology [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] "
    "[--size WxH] [--renderer dx12|vulkan|gl|glow] [--screenshot file.png [--enlarge N]]\n"
    "       talvio-computational-biology --script tour.json [--out <folder>] [--headless] [--record video.mp4 [--fps N] "
    "[--frames]]\n"
    "       talvio-computational-biology --do \"open the BJT and set R1 to 120 ohm\" [--plan] [--open "
    "<model>/<capability>] [--headless]\n"
    "       talvio-computational-biology --control [--out <folder>] [--headless]\n"
    "       talvio-computational-biology --course course.json --out <folder> [--headless] [--only <lesson id>]\n"
    "       talvio-computational-biology --selftest | --version\n";

const char* const version = "TALVIO Computational Biology 1.5.0 (model computational_biology)\n";

struct EarlyCase {
    const char* name;
    Args args;
    const char* out;
};

class EarlyModes : public ProgramTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyModes, PrintAndExitZero) {
    auto r = test::run_program(GetParam().args, env, work);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(log_file()));
}

INSTANTIATE_TEST_SUITE_P(Program, EarlyModes,
                         ::testing::Values(EarlyCase{"version", {"--version"}, version},
                                           EarlyCase{"short_version", {"-V"}, version},
                                           EarlyCase{"help_and_version", {"-h", "-V"}, version},
                                           EarlyCase{"help", {"--help", "--selftest"}, usage},
                                           EarlyCase{"short_help", {"x", "-h"}, usage}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, WithoutDisplayTheWindowCannotOpen) {
    auto r = test::run_program({}, env, work);
    EXPECT_EQ(r.status, 1);
    auto log = test::log_messages(log_file());
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "start TALVIO Computational Biology 1.5.0; renderers to try: vulkan, gl, glow");
    EXPECT_EQ(log[1].rfind("renderer vulkan did not start: ", 0), 0u);
    EXPECT_EQ(log[2].rfind("renderer gl did not start: ", 0), 0u);
    EXPECT_EQ(log[3].rfind("renderer glow did not start: ", 0), 0u);
    std::string last_error = log[3].substr(std::string("renderer glow did not start: ").size());
    EXPECT_EQ(log[4], "the window could not open: " + last_error);
    // The display libraries may print their own complaints first.
    std::string line = "TALVIO could not open its window: " + last_error + "\n";
    ASSERT_GE(r.err.size(), line.size());
    EXPECT_EQ(r.err.substr(r.err.size() - line.size()), line) << r.err;
}

TEST_F(ProgramTest, RenderersAvoidedEverywhereResetTheFile) {
    fs::create_directories(work / "data" / "talvio");
    std::ofstream(work / "data" / "talvio" / "renderer.txt") << "avoid=vulkan\navoid=gl,glow\n";
    auto r = test::run_program({"--renderer", "dx12"}, env, work);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test::read_file(work / "data" / "talvio" / "renderer.txt"), "avoid=\n");
    auto log = test::log_messages(log_file());
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "start TALVIO Computational Biology 1.5.0; renderers to try: dx12, vulkan, gl, glow");
    EXPECT_EQ(log[1], "renderer dx12 did not start: Direct3D 12 is not available on Linux");
}

TEST_F(ProgramTest, HeadlessWithoutXvfbRunEndsWithStatusTwo) {
    env["PATH"] = (work / "empty-path").string();
    fs::create_directories(work / "empty-path");
    auto r = test::run_program({"--headless", "--script", "s.json"}, env, work);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "--headless needs xvfb-run (package xvfb) when there is no display: No such file or directory\n");
    EXPECT_FALSE(fs::exists(log_file()));
}

TEST_F(ProgramTest, EmptyDisplayCountsAsADisplay) {
    env["DISPLAY"] = "";
    env["PATH"] = (work / "empty-path").string();
    auto r = test::run_program({"--headless", "--screenshot", "s.png"}, env, work);
    // No restart: without xvfb-run on the PATH a restart would have ended with status 2.
    EXPECT_NE(r.status, 2);
    EXPECT_EQ(r.err.find("--headless needs xvfb-run"), std::string::npos) << r.err;
    EXPECT_NE(test::read_file(log_file()).find("start TALVIO Computational Biology 1.5.0"), std::string::npos);
}

TEST_F(ProgramTest, UnreadableScriptEndsWithStatusTwo) {
    auto r = test::run_program({"--script", "x.json"}, env, work);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "could not read the script x.json: No such file or directory\n");
}

class XvfbTest : public ProgramTest {
protected:
    void SetUp() override {
        if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        ProgramTest::SetUp();
    }
};

TEST_F(XvfbTest, HeadlessRunRestartsAndPassesTheStatusOn) {
    auto r = test::run_program({"--headless", "--screenshot", "s.png", "--renderer", "glow"}, env, work);
    // The run's steps are not built yet, so the run ends as failed: status 1 from the second run.
    EXPECT_EQ(r.status, 1) << r.err;
    auto log = test::log_messages(log_file());
    ASSERT_EQ(log.size(), 3u) << test::read_file(log_file());
    EXPECT_EQ(log[0], "start TALVIO Computational Biology 1.5.0; renderers to try: glow, vulkan, gl");
    EXPECT_EQ(log[1], "window open (renderer glow)");
    EXPECT_EQ(log[2], "closed normally (renderer glow)");

    auto script = test::run_program({"--headless", "--script", "missing.json"}, env, work);
    EXPECT_EQ(script.status, 2);
    EXPECT_EQ(script.err, "could not read the script missing.json: No such file or directory\n");
}

TEST_F(XvfbTest, CrashTestLeavesAReport) {
    env["TALVIO_CRASH_TEST"] = "panic";
    std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 1600x1000x24 -nolisten tcp", TALVIO_PROGRAM,
                                  "--renderer", "glow"};
    fs::path out = work / "stdout.txt", err = work / "stderr.txt";
    int status = test::wait_status(test::spawn(argv, env, out, err, true));
    EXPECT_NE(status, 0);
    EXPECT_NE(test::read_file(err).find("crash test (TALVIO_CRASH_TEST=panic)"), std::string::npos)
        << test::read_file(err);
    std::vector<fs::path> reports;
    for (const auto& e : fs::directory_iterator(work / "data" / "talvio"))
        if (e.path().filename().string().rfind("crash-", 0) == 0) reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u);
    auto lines = test::lines_of(test::read_file(reports[0]));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[1], "renderer: glow");
    EXPECT_EQ(lines[4], "thread: main");
    EXPECT_EQ(lines[5], "message: crash test (TALVIO_CRASH_TEST=panic)");
    auto log = test::log_messages(log_file());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "window open (renderer glow)");
    EXPECT_EQ(log[2].rfind("panic in thread main: crash test (TALVIO_CRASH_TEST=panic) (", 0), 0u) << log[2];
}

}  // namespace
