// Under --headless the run ends with the program's own status, whatever xvfb-run says: an xvfb-run
// that could not clean up after the program (its own status 5) turns only a program's 0 into the
// run's failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "process_helpers.hpp"
#include "run_leftovers.hpp"

namespace {

using namespace test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct CleanupCase {
    const char* name;
    const char* script;   // the script the run is given
    int xvfb_run_status;  // what the stand-in ends with after the real xvfb-run
    int status;           // the run's
};

class HeadlessStatus : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(HeadlessStatus, IsTheProgramsOwn) {
    const CleanupCase& c = GetParam();
    if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    // The real xvfb-run runs the program; the stand-in then ends as one whose clean-up failed.
    fs::create_directories(work / "bin");
    {
        std::ofstream stand_in(work / "bin" / "xvfb-run");
        stand_in << "#!/bin/sh\n/usr/bin/xvfb-run \"$@\"\nexit " << c.xvfb_run_status << "\n";
    }
    ::chmod((work / "bin" / "xvfb-run").c_str(), 0755);
    folder.env["PATH"] = (work / "bin").string() + ":" + folder.env["PATH"];
    folder.env.erase("DISPLAY");
    std::ofstream(work / "s.json") << c.script;
    std::ofstream(work / "in.txt") << "";
    tal::Process program = spawn({TALVIO_PROGRAM, "--renderer", "glow", "--script", (work / "s.json").string(),
                                  "--out", work.string(), "--headless"},
                                 folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    auto ended = program.wait_for(120s);
    ASSERT_TRUE(ended.has_value() && ended->has_value()) << "the run did not end";
    ASSERT_TRUE((*ended)->exited) << "ended by signal " << (*ended)->signal;
    EXPECT_EQ((*ended)->code, c.status) << read_file(work / "err.txt");
    EXPECT_TRUE(left_of_run(work.string()).empty());
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessStatus,
    ::testing::Values(CleanupCase{"ended_0_clean_up_failed", R"({"steps": ["home"]})", 5, 1},
                      CleanupCase{"ended_1_clean_up_failed", R"({"steps": ["open nowhere/none"]})", 5, 1},
                      CleanupCase{"ended_2_clean_up_failed", R"({"steps": [)", 5, 2},
                      CleanupCase{"ended_2_xvfb_run_said_1", R"({"steps": [)", 1, 2},
                      CleanupCase{"ended_0_clean_up_done", R"({"steps": ["home"]})", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
