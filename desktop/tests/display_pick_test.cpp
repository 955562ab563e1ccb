// Headless runs restarted under xvfb-run take turns while their virtual X servers pick a display: a
// run waits while the turn is another's, and runs started at once never ask for the same display. A
// stand-in for the server on the PATH notes the display each start asks for, then is the real one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "entry/display_pick.hpp"
#include "process_helpers.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DisplayPick : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string server = test::path_of_program("Xvfb");
        if (server.empty() || !test::program_on_path("xvfb-run")) GTEST_SKIP() << "needs xvfb-run and Xvfb";
        work = test::make_temp_dir("pick");
        ASSERT_FALSE(work.empty());
        fs::create_directories(work / "bin");
        std::ofstream(work / "bin" / "Xvfb") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (work / "servers.txt").string()
                                             << "'\nexec '" << server << "' \"$@\"\n";
        fs::permissions(work / "bin" / "Xvfb", fs::perms::owner_all);
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
        env["PATH"] = (work / "bin").string() + ":" + env["PATH"];
    }
    void TearDown() override {
        if (!HasFailure() && !work.empty()) fs::remove_all(work);
    }

    // The displays the servers were asked for, one line per start.
    std::vector<std::string> displays_asked() const { return test::lines_of(test::read_file(work / "servers.txt")); }

    tal::Process start_control_run(const std::string& name, const fs::path& input) {
        return test::spawn({TALVIO_PROGRAM, "--renderer", "glow", "--headless", "--control"}, env,
                           work / (name + ".out"), work / (name + ".err"), work, input);
    }

    fs::path work;
    std::map<std::string, std::string> env;
};

TEST_F(DisplayPick, ARunStartsNoServerWhileTheTurnIsAnothers) {
    std::ofstream(work / "in.txt") << "home\nquit\n";
    talvio::DisplayPickTurn turn = talvio::DisplayPickTurn::wait(talvio::display_pick_patience);
    ASSERT_TRUE(turn.held()) << talvio::display_pick_lock_path();
    tal::Process run = start_control_run("run", work / "in.txt");
    ASSERT_GT(run.pid(), 0);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(displays_asked(), std::vector<std::string>());
    turn.end();
    EXPECT_EQ(test::wait_status(run), 0) << test::read_file(work / "run.err");
    EXPECT_EQ(displays_asked().size(), 1u);
    const std::vector<std::string> lines = test::lines_of(test::read_file(work / "run.out"));
    ASSERT_EQ(lines.size(), 2u) << test::read_file(work / "run.out");
    EXPECT_EQ(lines[0].rfind(R"({"step":1,"action":"home","ok":true,)", 0), 0u) << lines[0];
}

// Every run stays on its display until all have opened their windows, so a display asked for twice
// was asked for by two runs at once: two servers collided, and one of them failed.
TEST_F(DisplayPick, RunsStartedAtOnceAskForDisplaysOfTheirOwn) {
    constexpr int runs = 6;
    std::vector<int> inputs;
    std::vector<tal::Process> started;
    for (int i = 0; i < runs; ++i) {
        const fs::path input = work / ("in" + std::to_string(i));
        ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
        // Held open for writing, so that the run's open does not wait and its input stays open.
        inputs.push_back(::open(input.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_GE(inputs.back(), 0);
        ASSERT_EQ(::write(inputs.back(), "home\n", 5), 5);
    }
    for (int i = 0; i < runs; ++i) {
        started.push_back(start_control_run("run" + std::to_string(i), work / ("in" + std::to_string(i))));
        ASSERT_GT(started.back().pid(), 0);
    }
    for (int i = 0; i < runs; ++i) {
        const std::string name = "run" + std::to_string(i);
        EXPECT_TRUE(test::wait_for_text(work / (name + ".out"), R"({"step":1,"action":"home","ok":true,)"))
            << test::read_file(work / (name + ".err"));
    }
    const std::vector<std::string> asked = displays_asked();
    EXPECT_GE(asked.size(), size_t(runs));
    EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), asked.size())
        << ::testing::PrintToString(asked);
    for (int fd : inputs) {
        EXPECT_EQ(::write(fd, "quit\n", 5), 5);
        ::close(fd);
    }
    for (int i = 0; i < runs; ++i)
        EXPECT_EQ(test::wait_status(started[size_t(i)]), 0) << test::read_file(work / ("run" + std::to_string(i) + ".err"));
}

}  // namespace
