// A fault to a run under --headless while xvfb-run is still starting: the crash message is the last
// line on standard error. xvfb-run goes on writing its own lines for a moment (about a folder the
// run has removed under it), so the message waits until every program of the run has ended.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_helpers.hpp"
#include "run_leftovers.hpp"

namespace {

using namespace test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(FaultWhileTheVirtualServerStarts, SaysTheCrashMessageLast) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    // A stand-in for xvfb-run that writes a line of its own a second after it starts, and never
    // starts the program.
    fs::create_directories(work / "bin");
    const fs::path started = work / "started";
    {
        std::ofstream script(work / "bin" / "xvfb-run");
        script << "#!/bin/sh\necho started > '" << started.string() << "'\nsleep 1\n"
               << "echo 'xvfb-run: a line of its own' >&2\nexec sleep 60\n";
    }
    ::chmod((work / "bin" / "xvfb-run").c_str(), 0755);
    folder.env["PATH"] = (work / "bin").string() + ":" + folder.env["PATH"];
    folder.env.erase("DISPLAY");
    std::ofstream(work / "in.txt") << "home\n";
    tal::Process program = spawn(
        {TALVIO_PROGRAM, "--renderer", "glow", "--control", "--out", work.string(), "--headless"}, folder.env,
        work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(wait_for_text(started, "started", 60)) << read_file(work / "err.txt");
    ASSERT_EQ(::kill(program.pid(), SIGSEGV), 0);
    auto ended = program.wait_for(60s);
    ASSERT_TRUE(ended.has_value() && ended->has_value()) << "the run did not end";
    EXPECT_FALSE((*ended)->exited) << "exited with " << (*ended)->code;
    EXPECT_EQ((*ended)->signal, SIGSEGV);
    const std::string err = read_file(work / "err.txt");
    const std::string message = "the run crashed: the program was ended by SIGSEGV\n";
    EXPECT_NE(err.find("xvfb-run: a line of its own"), std::string::npos) << err;
    ASSERT_GE(err.size(), message.size()) << err;
    EXPECT_EQ(err.substr(err.size() - message.size()), message) << "the message is not the last line: " << err;
    EXPECT_EQ(err.find("the run crashed"), err.rfind("the run crashed")) << "said twice: " << err;
    EXPECT_EQ(crash_reports_of(folder).size(), 1u);
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

}  // namespace
