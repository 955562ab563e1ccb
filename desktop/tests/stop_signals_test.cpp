// Stop signals: SIGTERM, SIGINT and SIGHUP to a driven program, started directly on a display or
// restarted under xvfb-run by --headless, end the whole run with a failing status and leave no
// process of it behind; and the runner's side of a stop.
#include "automation/stop_signals.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <thread>

#include "app/app_options.hpp"
#include "case_names.hpp"
#include "process_helpers.hpp"
#include "record/recording.hpp"
#include "virtual_display.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ---- the runner's side ----

class StopRun : public ::testing::Test {
protected:
    void SetUp() override { exit_status.store(0); }
    void TearDown() override { exit_status.store(0); }

    AutomationRun run_with_lines() {
        AutomationRun run;
        run.write_line = [this](std::string_view line) { lines.emplace_back(line); };
        return run;
    }

    WindowSide window;
    std::vector<std::string> lines;
};

TEST_F(StopRun, UnfinishedScriptEndsWithStatusOneAndNoFurtherLines) {
    AutomationRun run = run_with_lines();
    run.source = std::deque<Step>{Step{act::Home{}, std::nullopt, true}, Step{act::Home{}, std::nullopt, true}};
    stop_run(run, window, SIGTERM);
    EXPECT_TRUE(std::holds_alternative<phase::Finished>(run.phase));
    EXPECT_TRUE(window.close_requested);
    EXPECT_EQ(exit_status.load(), 1);
    EXPECT_TRUE(lines.empty());
}

TEST_F(StopRun, ControlRunWhoseStatusWasLeftAloneNowFails) {
    AutomationRun run = run_with_lines();
    ControlChannel channel = make_control_channel();
    ASSERT_TRUE(channel.sender.send(ControlLine{"home"}));
    run.source = std::move(channel.receiver);
    run.script_mode = false;
    stop_run(run, window, SIGINT);
    EXPECT_EQ(exit_status.load(), 1);
    EXPECT_TRUE(window.close_requested);
}

TEST_F(StopRun, RunningRecordingIsDroppedWithoutMakingTheVideo) {
    AutomationRun run = run_with_lines();
    RgbaPicture picture{64, 48, std::vector<uint8_t>(64 * 48 * 4, 200)};
    run.recording = record::start_recording(picture, "", false, 30, true, false).value();
    stop_run(run, window, SIGHUP);
    EXPECT_FALSE(run.recording.has_value());
    EXPECT_TRUE(lines.empty());  // no "record stop" line
    EXPECT_EQ(exit_status.load(), 1);
}

TEST_F(StopRun, FinishedRunKeepsItsStatus) {
    AutomationRun run = run_with_lines();
    run.phase = phase::Finished{};
    stop_run(run, window, SIGTERM);
    EXPECT_EQ(exit_status.load(), 0);
    EXPECT_FALSE(window.close_requested);
}

TEST(SignalName, NamesTheStopSignals) {
    EXPECT_EQ(signal_name(SIGTERM), "SIGTERM");
    EXPECT_EQ(signal_name(SIGINT), "SIGINT");
    EXPECT_EQ(signal_name(SIGHUP), "SIGHUP");
    EXPECT_EQ(signal_name(SIGUSR1), fmt::format("signal {}", SIGUSR1));
}

// ---- the program ----

// Every process of one run carries a mark in its environment, so that what is left of the run can
// be found after the program the test started has ended (xvfb-run, its server and the program
// under it are not the test's children).
constexpr const char* mark_name = "TALVIO_STOP_TEST_RUN";

std::vector<pid_t> marked_processes(const std::string& mark) {
    const std::string entry = std::string(mark_name) + "=" + mark;
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator("/proc", ec)) {
        const std::string name = dir.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environ = test::read_file(dir.path() / "environ");
        size_t start = 0;
        while (start < environ.size()) {
            size_t end = environ.find('\0', start);
            if (end == std::string::npos) end = environ.size();
            if (environ.compare(start, end - start, entry) == 0) {
                found.push_back(pid_t(std::stol(name)));
                break;
            }
            start = end + 1;
        }
    }
    return found;
}

// Processes of the run still there after a generous wait (not a speed check).
std::vector<pid_t> left_of_run(const std::string& mark) {
    const auto until = std::chrono::steady_clock::now() + 15s;
    std::vector<pid_t> left = marked_processes(mark);
    while (!left.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(100ms);
        left = marked_processes(mark);
    }
    return left;
}

std::string command_of(pid_t pid) {
    std::string comm = test::read_file(fs::path("/proc") / std::to_string(pid) / "comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return comm;
}

std::string names_of(const std::vector<pid_t>& pids) {
    std::string text;
    for (pid_t pid : pids) text += std::to_string(pid) + " " + command_of(pid) + "; ";
    return text;
}

// Control lines that would keep the program busy for a minute: a stop comes long before the end.
std::string long_control_input() {
    std::string input;
    for (int i = 0; i < 120; ++i) input += "wait 500\n";
    return input;
}

std::string long_script() {
    std::string steps = "[";
    for (int i = 0; i < 120; ++i) steps += std::string(i ? "," : "") + "\"wait 500\"";
    return steps + "]";
}

struct StopCase {
    const char* name;
    bool headless;  // restarted under xvfb-run; else on a display of the test's own
    bool script;    // a script run; else control lines
    int signal;
};

class StopProgram : public ::testing::TestWithParam<StopCase> {
protected:
    void SetUp() override {
        work = test::make_temp_dir("stop");
        const char* needed = GetParam().headless ? "xvfb-run" : "Xvfb";
        if (!test::program_on_path(needed)) GTEST_SKIP() << needed << " is not installed";
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
        env[mark_name] = work.string();
        if (!GetParam().headless) {
            ASSERT_TRUE(x.start(work)) << test::read_file(work / "xvfb.err");
            env["DISPLAY"] = x.display;
        }
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(work);
    }

    fs::path work;
    test::VirtualDisplay x;
    std::map<std::string, std::string> env;
};

TEST_P(StopProgram, EndsTheWholeRunWithAFailingStatus) {
    const StopCase& c = GetParam();
    std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow"};
    if (c.headless) argv.push_back("--headless");
    if (c.script) {
        std::ofstream(work / "s.json") << long_script();
        argv.insert(argv.end(), {"--script", (work / "s.json").string()});
        std::ofstream(work / "in.txt");
    } else {
        argv.push_back("--control");
        std::ofstream(work / "in.txt") << long_control_input();
    }
    tal::Process program = test::spawn(argv, env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    // The run is under way once its first step has been answered.
    ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":1,")) << test::read_file(work / "err.txt");
    ASSERT_EQ(::kill(program.pid(), c.signal), 0);

    auto ended = program.wait_for(20s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)program.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the program did not end after " << signal_name(c.signal);
    const tal::ExitStatus status = **ended;
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 1);
    const std::string out = test::read_file(work / "out.txt");
    EXPECT_EQ(out.find("\"step\":100,"), std::string::npos) << "the run went on";
    EXPECT_EQ(out.find("\"done\":true"), std::string::npos) << out;
    EXPECT_NE(test::read_file(work / "err.txt").find("stopped by " + signal_name(c.signal) + " before the run ended"),
              std::string::npos)
        << test::read_file(work / "err.txt");
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopProgram,
                         ::testing::Values(StopCase{"headless_control_term", true, false, SIGTERM},
                                           StopCase{"headless_control_int", true, false, SIGINT},
                                           StopCase{"headless_control_hup", true, false, SIGHUP},
                                           StopCase{"headless_script_term", true, true, SIGTERM},
                                           StopCase{"display_control_term", false, false, SIGTERM},
                                           StopCase{"display_control_int", false, false, SIGINT},
                                           StopCase{"display_script_hup", false, true, SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// xvfb-run itself ended by a signal: the restart ends with status 1, and the program and server it
// can no longer clean up are ended too.
TEST(StopRestart, XvfbRunEndedBySignalGivesOneAndLeavesNothing) {
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path work = test::make_temp_dir("stop");
    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = (work / "data").string();
    env[mark_name] = work.string();
    std::ofstream(work / "in.txt") << long_control_input();
    tal::Process program =
        test::spawn({TALVIO_PROGRAM, "--renderer", "glow", "--headless", "--control"}, env, work / "out.txt",
                    work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":1,")) << test::read_file(work / "err.txt");
    pid_t xvfb_run = 0;
    for (pid_t pid : marked_processes(work.string()))
        if (command_of(pid) == "xvfb-run") xvfb_run = pid;
    ASSERT_GT(xvfb_run, 0) << names_of(marked_processes(work.string()));
    ASSERT_EQ(::kill(xvfb_run, SIGKILL), 0);

    auto ended = program.wait_for(20s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)program.kill_and_wait();
    ASSERT_TRUE(ended->has_value());
    EXPECT_TRUE((*ended)->exited);
    EXPECT_EQ((*ended)->code, 1);
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

}  // namespace
