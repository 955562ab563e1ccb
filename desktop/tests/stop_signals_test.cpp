// Stop signals: SIGTERM, SIGINT, SIGHUP and SIGQUIT, Ctrl-C at a terminal and a closed standard
// output to a driven program, started directly on a display or restarted under xvfb-run by
// --headless, end the whole run with a failing status and leave no process of it behind; so do a
// stop to a course, the end of the run's X server or of xvfb-run, and a stop while standard output
// is full. The stop pipe between a run and the program it starts; the runner's side of a stop.
#include "automation/stop_signals.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include "app/app_options.hpp"
#include "base/end_at_once.hpp"
#include "base/stop_pipe.hpp"
#include "case_names.hpp"
#include "narration_fixture.hpp"
#include "entry/headless.hpp"
#include "entry/x_server.hpp"
#include "process_helpers.hpp"
#include "run_leftovers.hpp"
#include "record/recording.hpp"
#include "virtual_display.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;
using namespace test;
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

// A stop while frames are kept beside the video removes the frames the recording wrote, and their
// folder when the recording made it. A folder that was there before keeps its place, empty or not.
TEST_F(StopRun, FramesCutShortAreRemoved) {
    for (const bool folder_was_there : {false, true}) {
        const fs::path work = test::make_temp_dir("stop-frames");
        if (folder_was_there) fs::create_directories(work / "v_frames");
        AutomationRun run = run_with_lines();
        RgbaPicture picture{64, 48, std::vector<uint8_t>(64 * 48 * 4, 200)};
        auto started = record::start_recording(picture, (work / "v.mp4").string(), false, 30, true, true);
        ASSERT_TRUE(started.has_value()) << started.error().message;
        run.recording = std::move(started).value();
        ASSERT_TRUE(record::write_frame(*run.recording, picture.pixels, "one").has_value());
        ASSERT_TRUE(record::write_frame(*run.recording, std::vector<uint8_t>(64 * 48 * 4, 90), "two").has_value());
        ASSERT_TRUE(fs::exists(work / "v_frames" / "f000002.png"));
        stop_run(run, window, SIGTERM);
        EXPECT_FALSE(run.recording.has_value());
        EXPECT_EQ(fs::exists(work / "v_frames"), folder_was_there) << folder_was_there;
        if (folder_was_there) {
            EXPECT_TRUE(fs::is_empty(work / "v_frames"));
        } else {
            EXPECT_TRUE(fs::is_empty(work));
        }
        fs::remove_all(work);
    }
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
    EXPECT_EQ(signal_name(SIGQUIT), "SIGQUIT");
    EXPECT_EQ(signal_name(SIGUSR1), fmt::format("signal {}", SIGUSR1));
}

TEST(StopMessage, NamesTheCause) {
    EXPECT_EQ(stop_message(SIGQUIT), "stopped by SIGQUIT before the run ended\n");
    EXPECT_EQ(stop_message(closed_output), "stopped because standard output was closed before the run ended\n");
    EXPECT_EQ(stop_message(server_lost), "the X server ended before the run did\n");
}

// ---- the stop pipe ----

TEST(StopPipe, ChildTakesItByItsPathAndReadsTheCause) {
    std::optional<StopPipe> pipe = StopPipe::make();
    ASSERT_TRUE(pipe.has_value());
    const fs::path folder = fs::path(pipe->path()).parent_path();
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::vector<std::string> env = pipe->child_environment();
    EXPECT_EQ(std::count(env.begin(), env.end(), std::string(stop_pipe_variable) + "=" + pipe->path()), 1);
    EXPECT_FALSE(pipe->taken());

    ASSERT_EQ(::setenv(stop_pipe_variable, pipe->path().c_str(), 1), 0);
    const int fd = take_stop_pipe();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(std::getenv(stop_pipe_variable), nullptr);
    EXPECT_TRUE(pipe->taken());
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    pass_stop_on(pipe->write_end(), SIGQUIT);
    pass_stop_on(pipe->write_end(), server_lost_byte);
    unsigned char got[2] = {0, 0};
    EXPECT_EQ(::read(fd, got, 2), 2);
    EXPECT_EQ(got[0], SIGQUIT);
    EXPECT_EQ(got[1], server_lost_byte);
    // The parent's end: nothing waits, and then the end of the pipe; its folder is gone.
    EXPECT_EQ(::read(fd, got, 1), -1);
    pipe.reset();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(::read(fd, got, 1), 0);
    ::close(fd);
}

TEST(StopPipe, OnlyAPipeOfThisUserNamedByAFullPathIsTaken) {
    const fs::path work = test::make_temp_dir("stop-pipe");
    ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0600), 0);
    std::ofstream(work / "file") << "x";
    fs::create_symlink(work / "fifo", work / "link");
    ::unsetenv(stop_pipe_variable);
    EXPECT_EQ(take_stop_pipe(), -1);
    for (const std::string& value : {std::string("fifo"), (work / "file").string(), (work / "link").string(),
                                     (work / "missing").string(), std::string()}) {
        ASSERT_EQ(::setenv(stop_pipe_variable, value.c_str(), 1), 0);
        EXPECT_EQ(take_stop_pipe(), -1) << value;
        EXPECT_EQ(std::getenv(stop_pipe_variable), nullptr) << value;
    }
    // What was refused is left where it was.
    EXPECT_TRUE(fs::exists(work / "file"));
    EXPECT_TRUE(fs::is_symlink(work / "link"));
    fs::remove_all(work);
}

// ---- the X server ----

TEST(XServer, AnswersOnlyWhileALocalServerTakesConnections) {
    if (!test::program_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const fs::path work = test::make_temp_dir("x-server");
    std::string display;
    {
        // On a number far above those that servers pick for themselves (from 0 with -displayfd, from
        // 99 with xvfb-run), so that no server of a test running beside this one takes it once it is free.
        test::VirtualDisplay x;
        bool started = false;
        for (int number = 5000 + int(::getpid() % 1000), tries = 0; !started && tries < 20; ++number, ++tries)
            started = x.start(work, "640x480x24", {":" + std::to_string(number)});
        ASSERT_TRUE(started) << test::read_file(work / "xvfb.err");
        display = x.display;
        for (const std::string& value : {display, display + ".0", "unix" + display})
            EXPECT_TRUE(display_answers(value)) << value;
    }
    for (const std::string& value : {display, display + ".0", "unix" + display})
        EXPECT_FALSE(display_answers(value)) << value;
    // A server elsewhere, or a name that is no display, is never judged.
    for (const char* value : {"elsewhere:0", ":", ":x", ""}) EXPECT_FALSE(display_answers(value)) << value;
    fs::remove_all(work);
}

// How the restart judges the end of a run under xvfb-run: only a program that a signal ended while
// its server was gone has lost its server; a fault with the server alive is a crash.
struct RunEndCase {
    const char* name;
    int stop;
    tal::ExitStatus xvfb_run;
    bool xvfb_run_killed;
    bool server_gone;
    RunEnd expected;
    bool unannounced = false;  // the program ran and left no note of an orderly end
};

class JudgeRunEnd : public ::testing::TestWithParam<RunEndCase> {};

TEST_P(JudgeRunEnd, TellsALostServerFromACrash) {
    const RunEndCase& c = GetParam();
    RunEndFacts facts;
    facts.stop = c.stop;
    facts.xvfb_run = c.xvfb_run;
    facts.xvfb_run_killed = c.xvfb_run_killed;
    facts.server_gone_when_program_ended = c.server_gone;
    facts.program_ended_unannounced = c.unannounced;
    EXPECT_EQ(judge_run_end(facts), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeRunEnd,
    ::testing::Values(
        RunEndCase{"fault_with_server_alive", 0, {true, 128 + SIGSEGV, 0}, false, false, RunEnd::Crashed},
        RunEndCase{"bus_error_with_server_alive", 0, {true, 128 + SIGBUS, 0}, false, false, RunEnd::Crashed},
        RunEndCase{"abort_with_server_alive", 0, {true, 128 + SIGABRT, 0}, false, false, RunEnd::Crashed},
        RunEndCase{"fault_after_server_ended", 0, {true, 128 + SIGSEGV, 0}, false, true, RunEnd::ServerLost},
        RunEndCase{"xvfb_run_killed", 0, {false, 0, SIGKILL}, true, false, RunEnd::ServerLost},
        RunEndCase{"program_failed_with_server_gone", 0, {true, 1, 0}, false, true, RunEnd::Ended},
        RunEndCase{"program_succeeded", 0, {true, 0, 0}, false, false, RunEnd::Ended},
        RunEndCase{"defect_status_is_the_programs", 0, {true, 101, 0}, false, false, RunEnd::Ended},
        RunEndCase{"stop_wins", SIGTERM, {true, 128 + SIGSEGV, 0}, false, true, RunEnd::Stopped},
        // xvfb-run's own cleanup fails once its server is gone, and its status is then 1, not the
        // signal's: the missing note tells.
        RunEndCase{"fault_as_server_went_status_lost", 0, {true, 1, 0}, false, true, RunEnd::ServerLost, true},
        RunEndCase{"killed_with_server_alive_status_lost", 0, {true, 1, 0}, false, false, RunEnd::Crashed, true},
        RunEndCase{"ended_in_order_as_server_went", 0, {true, 1, 0}, false, true, RunEnd::Ended, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignalOfShellStatus, ReadsOnlyTheStatusOfASignal) {
    EXPECT_EQ(signal_of_shell_status({true, 139, 0}), std::optional<int>(SIGSEGV));
    EXPECT_EQ(signal_of_shell_status({true, 128, 0}), std::nullopt);
    EXPECT_EQ(signal_of_shell_status({true, 2, 0}), std::nullopt);
    EXPECT_EQ(signal_of_shell_status({true, 255, 0}), std::nullopt);
    EXPECT_EQ(signal_of_shell_status({false, 0, SIGSEGV}), std::nullopt);
}

// ---- the program ----

// Control lines that would keep the program busy for a minute: a stop comes long before the end.
std::string long_control_input(bool record) {
    std::string input = record ? "record start v.mp4\n" : "";
    for (int i = 0; i < 120; ++i) input += "wait 500\n";
    return input;
}

std::string long_script(bool record) {
    std::string steps = "[";
    for (int i = 0; i < 120; ++i) steps += std::string(i ? "," : "") + "\"wait 500\"";
    steps += "]";
    if (!record) return steps;
    return R"({"record": {"file": "v.mp4", "fps": 10}, "steps": )" + steps + "}";
}

enum class Moment {
    StartUp,    // as soon as the program has taken its signals, before it has a window
    MidRun,     // once the first step has been answered
    Recording,  // once a step has been answered while recording
};

struct StopCase {
    const char* name;
    bool headless;  // restarted under xvfb-run; else on a display of the test's own
    bool script;    // a script run; else control lines
    Moment moment;
    int signal;
};

// Whether `signal` is in one of the process's signal sets of /proc/<pid>/status ("SigCgt:", ...).
bool signal_in_sets(pid_t pid, int signal, std::initializer_list<std::string_view> sets) {
    const uint64_t bit = uint64_t{1} << (signal - 1);
    std::istringstream status(test::read_file(fs::path("/proc") / std::to_string(pid) / "status"));
    for (std::string line; std::getline(status, line);)
        for (std::string_view set : sets)
            if (line.starts_with(set) && (std::stoull(line.substr(set.size()), nullptr, 16) & bit)) return true;
    return false;
}

// Waits until the process has taken the signal (caught or held back): from then on a stop is the
// program's to handle; before its first instruction, nothing can be.
bool wait_until_taken(pid_t pid, int signal) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        if (signal_in_sets(pid, signal, {"SigBlk:", "SigCgt:"})) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Waits until a signal sent to the whole process has left its pending set: a thread has taken it
// and runs its handler, whose first step claims the run's end. On a loaded machine a signal may wait
// there for longer than the next one takes to be sent, so which came "first" is the program's order
// of taking them, not the order they were sent in.
bool wait_until_delivered(pid_t pid, int signal) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        if (!signal_in_sets(pid, signal, {"ShdPnd:"})) return true;
        std::this_thread::sleep_for(100us);
    }
    return false;
}

// Waits for the stopped program and checks what every stop must give: status 1, the message, no
// final line, and nothing of the run left.
// `kept` names what may stay, relative to the output folder (a video complete before the stop).
void expect_stopped(tal::Process& program, const RunFolder& folder, const std::string& message,
                    const std::set<std::string>& kept = {}) {
    auto ended = program.wait_for(30s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)program.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the program did not end: " << message;
    const tal::ExitStatus status = **ended;
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 1);
    const std::string out = test::read_file(folder.work / "out.txt");
    const std::string err = test::read_file(folder.work / "err.txt");
    EXPECT_EQ(out.find("\"done\":true"), std::string::npos) << out;
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(err.find(message), err.rfind(message)) << "said twice: " << err;
    EXPECT_EQ(err.find("XIO"), std::string::npos) << err;
    const std::vector<pid_t> left = left_of_run(folder.work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left(kept).empty()) << ::testing::PrintToString(folder.files_left(kept));
}

// A table of runs of the program, each in a folder of its own and, unless headless, on an X server
// of its own; the folder goes when the case passed.
template <class Case>
class ProgramRuns : public ::testing::TestWithParam<Case> {
protected:
    // Skips the case when a program it needs is missing.
    void open(bool headless, bool needs_ffmpeg) {
        const char* needed = headless ? "xvfb-run" : "Xvfb";
        if (!test::program_on_path(needed)) GTEST_SKIP() << needed << " is not installed";
        if (needs_ffmpeg && !test::program_on_path("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
        ASSERT_TRUE(folder.make());
        if (!headless) {
            ASSERT_TRUE(x.start(folder.work)) << test::read_file(folder.work / "xvfb.err");
            folder.env["DISPLAY"] = x.display;
        }
    }
    void TearDown() override {
        if (!this->HasFailure() && !folder.work.empty()) fs::remove_all(folder.work);
    }

    RunFolder folder;
    test::VirtualDisplay x;
};

class StopProgram : public ProgramRuns<StopCase> {
protected:
    void SetUp() override { open(GetParam().headless, GetParam().moment == Moment::Recording); }
};

TEST_P(StopProgram, EndsTheWholeRunWithAFailingStatus) {
    const StopCase& c = GetParam();
    const fs::path& work = folder.work;
    const bool record = c.moment == Moment::Recording;
    std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--out", work.string()};
    if (c.headless) argv.push_back("--headless");
    if (c.script) {
        std::ofstream(work / "s.json") << long_script(record);
        argv.insert(argv.end(), {"--script", (work / "s.json").string()});
        std::ofstream(work / "in.txt");
    } else {
        argv.push_back("--control");
        std::ofstream(work / "in.txt") << long_control_input(record);
    }
    tal::Process program = test::spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(wait_until_taken(program.pid(), c.signal));
    if (c.moment == Moment::MidRun) {
        ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":1,")) << test::read_file(work / "err.txt");
    } else if (record) {
        // The recording's start is step 1; frames are being written once step 2 is answered.
        ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":2,")) << test::read_file(work / "err.txt");
    }
    ASSERT_EQ(::kill(program.pid(), c.signal), 0);
    expect_stopped(program, folder, "stopped by " + signal_name(c.signal) + " before the run ended");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopProgram,
    ::testing::Values(StopCase{"headless_control_startup_term", true, false, Moment::StartUp, SIGTERM},
                      StopCase{"headless_script_startup_quit", true, true, Moment::StartUp, SIGQUIT},
                      StopCase{"headless_control_term", true, false, Moment::MidRun, SIGTERM},
                      StopCase{"headless_control_int", true, false, Moment::MidRun, SIGINT},
                      StopCase{"headless_control_hup", true, false, Moment::MidRun, SIGHUP},
                      StopCase{"headless_control_quit", true, false, Moment::MidRun, SIGQUIT},
                      StopCase{"headless_script_term", true, true, Moment::MidRun, SIGTERM},
                      StopCase{"headless_control_recording_int", true, false, Moment::Recording, SIGINT},
                      StopCase{"headless_script_recording_quit", true, true, Moment::Recording, SIGQUIT},
                      StopCase{"display_control_startup_hup", false, false, Moment::StartUp, SIGHUP},
                      StopCase{"display_control_term", false, false, Moment::MidRun, SIGTERM},
                      StopCase{"display_control_quit", false, false, Moment::MidRun, SIGQUIT},
                      StopCase{"display_script_hup", false, true, Moment::MidRun, SIGHUP},
                      StopCase{"display_control_recording_term", false, false, Moment::Recording, SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C at a terminal reaches the terminal's whole foreground process group. The program stands in
// it alone: the virtual server under xvfb-run never sees the signal and ends after the program.
TEST(StopAtTerminal, CtrlCEndsTheHeadlessRunInOrder) {
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    {
        // No echo: nothing reads the terminal's output here.
        int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        struct termios modes {};
        ASSERT_EQ(::tcgetattr(slave, &modes), 0);
        modes.c_lflag &= ~tcflag_t(ECHO);
        ASSERT_EQ(::tcsetattr(slave, TCSANOW, &modes), 0);
        ::close(slave);
    }
    // The program leads a session whose controlling terminal is the new one, as a shell's job would.
    tal::ProcessOptions options{tal::Stdio::File, tal::Stdio::File, tal::Stdio::File};
    options.in_file = terminal;
    options.out_file = (folder.work / "out.txt").string();
    options.err_file = (folder.work / "err.txt").string();
    options.folder = folder.work.string();
    options.new_session = true;
    std::vector<std::string> env;
    for (const auto& [k, v] : folder.env) env.push_back(k + "=" + v);
    options.environment = env;
    auto started = tal::Process::start(
        {TALVIO_PROGRAM, "--renderer", "glow", "--headless", "--control", "--out", folder.work.string()}, options);
    ASSERT_TRUE(started.has_value());
    tal::Process program = std::move(*started);
    const std::string lines = "wait 500\nwait 500\nwait 500\nwait 500\nwait 500\nwait 500\n";
    ASSERT_EQ(::write(master, lines.data(), lines.size()), ssize_t(lines.size()));
    ASSERT_TRUE(test::wait_for_text(folder.work / "out.txt", "\"step\":1,"))
        << test::read_file(folder.work / "err.txt");
    const char interrupt = 3;  // what Ctrl-C types
    ASSERT_EQ(::write(master, &interrupt, 1), 1);
    expect_stopped(program, folder, "stopped by SIGINT before the run ended");
    ::close(master);
    if (!::testing::Test::HasFailure()) fs::remove_all(folder.work);
}

// A standard output whose reader has gone stops a control run that has nothing more to report:
// status 1 and a message, as a stop signal gives.
TEST(StopOnClosedOutput, ControlRunEndsWhenItsReaderGoes) {
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path fifo = folder.work / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    tal::ProcessOptions options{tal::Stdio::Pipe, tal::Stdio::File, tal::Stdio::File};
    options.out_file = fifo.string();
    options.err_file = (folder.work / "err.txt").string();
    options.folder = folder.work.string();
    std::vector<std::string> env;
    for (const auto& [k, v] : folder.env) env.push_back(k + "=" + v);
    options.environment = env;
    auto started = tal::Process::start(
        {TALVIO_PROGRAM, "--renderer", "glow", "--headless", "--control", "--out", folder.work.string()}, options);
    ASSERT_TRUE(started.has_value());
    tal::Process program = std::move(*started);
    // Standard input stays open: the run would wait for lines for ever.
    ASSERT_TRUE(program.write_stdin("home\n").has_value());
    std::string first;
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (first.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0) first.append(buffer, size_t(n));
        else std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(first.find("\"step\":1,"), std::string::npos) << test::read_file(folder.work / "err.txt");
    ::close(reader);
    std::ofstream(folder.work / "out.txt");
    expect_stopped(program, folder, "stopped because standard output was closed before the run ended");
    if (!::testing::Test::HasFailure()) fs::remove_all(folder.work);
}

// xvfb-run itself ended by a signal: the restart ends with status 1, and the program and server it
// can no longer clean up are ended too.
TEST(StopRestart, XvfbRunEndedBySignalGivesOneAndLeavesNothing) {
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path work = test::make_temp_dir("stop");
    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = (work / "data").string();
    env[mark_name] = work.string();
    std::ofstream(work / "in.txt") << long_control_input(false);
    tal::Process program = test::spawn({TALVIO_PROGRAM, "--renderer", "glow", "--headless", "--control"}, env,
                                       work / "out.txt", work / "err.txt", work, work / "in.txt");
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
    const std::string err = test::read_file(work / "err.txt");
    const std::string message = "the X server ended before the run did\n";
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(err.find(message), err.rfind(message)) << err;
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

struct ServerEndCase {
    const char* name;
    const char* target;  // the process ended under the run: "Xvfb" or "xvfb-run"
    int signal;
    bool record;
};

class ServerEnd : public ::testing::TestWithParam<ServerEndCase> {};

// The run's X server, or xvfb-run, ended under a headless control run: one message of the
// program's own, status 1, no part of the video, and no lock file or socket of the server left.
TEST_P(ServerEnd, IsAStopWithItsOwnMessage) {
    const ServerEndCase& c = GetParam();
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    if (c.record && !test::program_on_path("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    std::ofstream(work / "in.txt") << long_control_input(c.record);
    tal::Process program = test::spawn(
        {TALVIO_PROGRAM, "--renderer", "glow", "--headless", "--control", "--out", work.string()}, folder.env,
        work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::wait_for_text(work / "out.txt", c.record ? "\"step\":2," : "\"step\":1,"))
        << test::read_file(work / "err.txt");
    const std::vector<std::string> displays = displays_of_run(work.string());
    ASSERT_EQ(displays.size(), 1u) << names_of(marked_processes(work.string()));
    pid_t target = 0, server = 0;
    for (pid_t pid : marked_processes(work.string())) {
        if (command_of(pid) == c.target) target = pid;
        if (command_of(pid) == "Xvfb") server = pid;
    }
    ASSERT_GT(target, 0) << names_of(marked_processes(work.string()));
    ASSERT_EQ(::kill(target, c.signal), 0);
    expect_stopped(program, folder, "the X server ended before the run did");
    expect_display_freed(displays[0], server);
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerEnd,
                         ::testing::Values(ServerEndCase{"server_killed_while_recording", "Xvfb", SIGKILL, true},
                                           ServerEndCase{"server_ended_mid_run", "Xvfb", SIGTERM, false},
                                           ServerEndCase{"xvfb_run_ended_while_recording", "xvfb-run", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fault of the program under xvfb-run while its server answers is a crash, reported as one: never
// as the end of the X server. Status 1, as for any program a signal ended, and nothing of the run left.
TEST(CrashUnderRestart, IsReportedAsACrash) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    folder.env["TALVIO_CRASH_TEST"] = "native";
    std::ofstream(work / "in.txt") << long_control_input(false);
    tal::Process program = test::spawn(
        {TALVIO_PROGRAM, "--renderer", "glow", "--headless", "--control", "--out", work.string()}, folder.env,
        work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    auto ended = program.wait_for(60s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)program.kill_and_wait();
    ASSERT_TRUE(ended->has_value());
    EXPECT_TRUE((*ended)->exited);
    EXPECT_EQ((*ended)->code, 1);
    const std::string err = test::read_file(work / "err.txt");
    EXPECT_NE(err.find("the run crashed: the program was ended by SIGSEGV\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("X server"), std::string::npos) << err;
    EXPECT_EQ(test::read_file(work / "out.txt").find("\"step\""), std::string::npos);
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

// Only the program holds the stop pipe: xvfb-run, xauth and the server never get it.
TEST(StopPipeOfARun, IsHeldByTheProgramsAlone) {
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    std::ofstream(work / "in.txt") << long_control_input(false);
    tal::Process program = test::spawn(
        {TALVIO_PROGRAM, "--renderer", "glow", "--headless", "--control", "--out", work.string()}, folder.env,
        work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":1,")) << test::read_file(work / "err.txt");
    int holders = 0;
    for (pid_t pid : marked_processes(work.string())) {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", ec)) {
            const std::string target = fs::read_symlink(fd.path(), ec).string();
            if (target.find("/talvio-stop.") == std::string::npos) continue;
            holders += 1;
            // The restart holds its writing end, the program its reading end; both are this program.
            EXPECT_EQ(command_of(pid).rfind("talvio", 0), 0u) << command_of(pid) << " holds " << target;
        }
    }
    EXPECT_EQ(holders, 2);
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    expect_stopped(program, folder, "stopped by SIGTERM before the run ended");
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

std::string ffmpeg_held_in_the_mux(const fs::path& work);
std::string narrated_script(const fs::path& work);

struct CourseStopCase {
    const char* name;
    bool recording;  // stopped once its lesson records; else as soon as the course has its signals
    int signal;
    bool mux = false;  // a narrated lesson, stopped while its sound is muxed into its video
};

class CourseStop : public ::testing::TestWithParam<CourseStopCase> {};

// A course stops as a driven run does: one message, status 1, no further line, and nothing of its
// lesson's run left (processes, the lesson's partial video, the temporary folder).
TEST_P(CourseStop, EndsTheCourseAndItsLessonInOrder) {
    const CourseStopCase& c = GetParam();
    if (!test::program_on_path("xvfb-run") || !test::program_on_path("ffmpeg"))
        GTEST_SKIP() << "needs xvfb-run and ffmpeg";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    std::string steps;
    for (int i = 0; i < 120; ++i) steps += std::string(i ? "," : "") + R"({"action": "wait", "hold": 0.5})";
    std::string narration;
    if (c.mux) {
        (void)narrated_script(work);  // the tone and the speech program that copies it
        folder.env["TALVIO_FFMPEG"] = ffmpeg_held_in_the_mux(work);
        narration = fmt::format(R"(, "narration": {{"command": ["{}", "{{wav}}"], "voice_name": "stand-in"}})",
                                (work / "speaker").string());
        steps = R"({"action": "narrate", "text": "Hello there.", "block": true}, "wait 200")";
    }
    std::ofstream(work / "c.json") << R"({"defaults": {"size": "640x480", "renderer": "glow", "record": {"fps": 10})"
                                   << narration << R"(}, "lessons": [{"id": "one", "steps": [)" << steps << "]}]}";
    std::ofstream(work / "in.txt");
    tal::Process program = test::spawn(
        {TALVIO_PROGRAM, "--course", (work / "c.json").string(), "--out", (work / "o").string(), "--headless"},
        folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(wait_until_taken(program.pid(), c.signal));
    if (c.mux) {
        ASSERT_TRUE(test::wait_for_text(work / "muxing", "muxing")) << test::read_file(work / "err.txt");
    } else if (c.recording) {
        ASSERT_TRUE(test::wait_for_text(work / "o" / "one" / "one.log.jsonl", "\"step\":2,"))
            << test::read_file(work / "err.txt");
    }
    ASSERT_EQ(::kill(program.pid(), c.signal), 0);
    const std::string message = "stopped by " + signal_name(c.signal) + " before the run ended\n";
    expect_stopped(program, folder, message);
    EXPECT_EQ(test::read_file(work / "out.txt"), "");
    // The stop's message is the last thing said, after whatever the lesson's run wrote.
    const std::string err = test::read_file(work / "err.txt");
    EXPECT_TRUE(err.ends_with(message)) << err;
    EXPECT_EQ(err.find("ffmpeg"), std::string::npos) << err;
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, CourseStop,
                         ::testing::Values(CourseStopCase{"while_its_lesson_records_term", true, SIGTERM},
                                           CourseStopCase{"while_its_lesson_records_quit", true, SIGQUIT},
                                           CourseStopCase{"as_it_starts_hup", false, SIGHUP},
                                           CourseStopCase{"while_its_lesson_muxes_term", true, SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether a thread of the process sleeps in a write to a pipe: the kernel's wait channel names the
// pipe's write ("pipe_write", or "anon_pipe_write" on newer kernels).
bool blocked_writing_a_pipe(pid_t pid) {
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        const std::string wchan = test::read_file(task.path() / "wchan");
        const std::string stat = test::read_file(task.path() / "stat");
        const size_t close = stat.rfind(')');
        const bool sleeping = close != std::string::npos && stat.compare(close, 3, ") S") == 0;
        if (sleeping && wchan.ends_with("pipe_write")) return true;
    }
    return false;
}

// A stop while standard output is full (its reader alive but not reading) still ends the run: the
// stop never waits on the output. On a display of the test's own, where nothing else would end it.
TEST(StopOnBlockedOutput, EndsTheRunAll) {
    if (!test::program_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    test::VirtualDisplay x;
    ASSERT_TRUE(x.start(work)) << test::read_file(work / "xvfb.err");
    folder.env["DISPLAY"] = x.display;
    const fs::path fifo = work / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        std::ofstream in(work / "in.txt");
        for (int i = 0; i < 3000; ++i) in << "home\n";
    }
    tal::ProcessOptions options{tal::Stdio::File, tal::Stdio::File, tal::Stdio::File};
    options.in_file = (work / "in.txt").string();
    options.out_file = fifo.string();
    options.err_file = (work / "err.txt").string();
    options.folder = work.string();
    std::vector<std::string> env;
    for (const auto& [k, v] : folder.env) env.push_back(k + "=" + v);
    options.environment = env;
    auto started = tal::Process::start({TALVIO_PROGRAM, "--renderer", "glow", "--control", "--out", work.string()},
                                       options);
    ASSERT_TRUE(started.has_value());
    tal::Process program = std::move(*started);
    // Blocked: the reports of 3000 steps are far more than a pipe holds, and the stop comes only once
    // a thread of the program is seen asleep in a write to the pipe, as the system says.
    const auto until = std::chrono::steady_clock::now() + 120s;
    bool blocked = false;
    while (!blocked && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
        for (pid_t pid : marked_processes(work.string())) blocked = blocked || blocked_writing_a_pipe(pid);
    }
    ASSERT_TRUE(blocked) << test::read_file(work / "err.txt");
    int held = 0;
    ASSERT_EQ(::ioctl(reader, FIONREAD, &held), 0);
    EXPECT_GT(held, 0);
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    expect_stopped(program, folder, "stopped by SIGTERM before the run ended");
    ::close(reader);
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

}  // namespace

namespace {

// What the run is doing when the fault comes.
enum class Work {
    Steps,        // control lines, nothing recorded
    Video,        // control lines recording a video through the encoder
    Frames,       // a script recording its frames ("frames": true) into a folder the run makes
    FramesInOwn,  // the same into a frames folder that was there before, holding a file of the user's
    Mux,          // a narrated script, while its recording's narration is muxed into the video
};

struct FaultCase {
    const char* name;
    bool headless;     // restarted under xvfb-run; else on a display of the test's own
    Work work;
    bool server_gone;  // the X server has ended when the fault comes
    bool restart = false;  // the fault comes to the restart, which waits for xvfb-run, not to the program
};

// The stand-in for ffmpeg in a narrated run: ffmpeg itself, but the mux (the one pass that copies the
// video stream) writes a part of its file, says so, and waits to be ended.
std::string ffmpeg_held_in_the_mux(const fs::path& work) {
    const fs::path path = work / "ffmpeg-held";
    std::ofstream(path) << "#!/bin/sh\n"
                        << "for a in \"$@\"; do last=\"$a\"; done\n"
                        << "case \" $* \" in *\" -c:v copy \"*)\n"
                        << "  printf 'part of a mux' > \"$last\"\n"
                        << "  echo muxing > '" << (work / "muxing").string() << "'\n"
                        << "  exec sleep 120;;\n"
                        << "esac\n"
                        << "exec ffmpeg \"$@\"\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

// The narrated script: one spoken sentence (a stand-in speech program copies a second of tone), so
// that the recording's end mixes a track into the video.
std::string narrated_script(const fs::path& work) {
    std::vector<int16_t> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(8000.0 * std::sin(double(i) * 0.0627));
    std::ofstream(work / "tone.wav", std::ios::binary) << test::wav_file(1, 1, 22050, 16, test::pcm16(samples));
    const fs::path speaker = work / "speaker";
    std::ofstream(speaker) << "#!/bin/sh\ncat > /dev/null\ncp '" << (work / "tone.wav").string() << "' \"$1\"\n";
    fs::permissions(speaker, fs::perms::owner_all);
    return fmt::format(R"({{"record": {{"file": "v.mp4", "fps": 10}}, "narration": {{"command": ["{}", "{{wav}}"],
        "voice_name": "stand-in", "cache": "{}"}}, "steps": [{{"action": "narrate", "text": "Hello there.",
        "block": true}}, "wait 200"]}})",
                       speaker.string(), (work / "cache").string());
}

// The run's crash report and its line in the log: one of each, the report's place given as the
// addresses a handler knows (here the signal came from the test), and the log line naming the same
// thread, signal, place and report.
void expect_report_and_log_line(const fs::path& data) {
    std::vector<fs::path> reports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data, ec))
        if (entry.path().filename().string().starts_with("crash-")) reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u) << data << ":\n" << test::read_file(data / "talvio.log");
    const std::vector<std::string> lines = test::lines_of(test::read_file(reports[0]));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[3], "kind: signal");
    EXPECT_EQ(lines[5], "message: SIGSEGV");
    const std::string at = lines[6].substr(std::min<size_t>(lines[6].size(), 4));
    EXPECT_TRUE(std::regex_match(
        lines[6], std::regex("at: instruction 0x[0-9a-f]+, signal sent by process " + std::to_string(::getpid()))))
        << lines[6];
    std::vector<std::string> logged;
    for (const std::string& line : test::lines_of(test::read_file(data / "talvio.log")))
        if (line.find(" signal in thread ") != std::string::npos) logged.push_back(line);
    ASSERT_EQ(logged.size(), 1u) << test::read_file(data / "talvio.log");
    EXPECT_EQ(logged[0], fmt::format("{} signal in thread {}: SIGSEGV ({}); report {}", lines[2].substr(6),
                                     lines[4].substr(8), at, reports[0].string()));
}

class FaultInRun : public ProgramRuns<FaultCase> {
protected:
    void SetUp() override {
        const FaultCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
        open(c.headless, c.work == Work::Video || c.work == Work::Mux);
    }
};

// A SIGSEGV sent to the running program, or to the restart that runs it under xvfb-run, never lets
// the run go on: whatever the moment, with its X server there or gone, the run ends at once with a
// failing status and one message (never xvfb-run's complaint about a folder taken from under it),
// and leaves no process, temporary folder or unfinished file: no part of a video or of a mux, no
// narration track kept for the mux, no frames of a frame list (nor its folder, when the run made
// it). A folder of the user's keeps what it held. The crash report gives the place as addresses,
// and the log has its line. Only the restart, which outlives the program, tells a fault as the
// server went from a crash.
TEST_P(FaultInRun, EndsTheRunAsACrash) {
    const FaultCase& c = GetParam();
    const fs::path& work = folder.work;
    std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--out", work.string()};
    if (c.headless) argv.push_back("--headless");
    const bool frames = c.work == Work::Frames || c.work == Work::FramesInOwn;
    if (c.work == Work::Steps || c.work == Work::Video) {
        argv.push_back("--control");
        std::ofstream(work / "in.txt") << long_control_input(c.work == Work::Video);
    } else {
        std::string script = narrated_script(work);
        if (frames) {
            script = long_script(true);
            script.replace(script.find("\"fps\": 10"), 9, "\"fps\": 10, \"frames\": true");
        } else {
            folder.env["TALVIO_FFMPEG"] = ffmpeg_held_in_the_mux(work);
        }
        std::ofstream(work / "s.json") << script;
        argv.insert(argv.end(), {"--script", (work / "s.json").string()});
        std::ofstream(work / "in.txt");
    }
    if (c.work == Work::FramesInOwn) {
        fs::create_directories(work / "v_frames");
        std::ofstream(work / "v_frames" / "mine.txt") << "mine";
    }
    tal::Process program = test::spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    if (c.work == Work::Mux) {
        ASSERT_TRUE(test::wait_for_text(work / "muxing", "muxing")) << test::read_file(work / "err.txt");
    } else {
        ASSERT_TRUE(test::wait_for_text(work / "out.txt", c.work == Work::Steps ? "\"step\":1," : "\"step\":2,"))
            << test::read_file(work / "err.txt");
    }
    if (frames) {
        ASSERT_TRUE(fs::exists(work / "v_frames" / "f000001.png"));
    }
    const pid_t target = program_of_run(work.string(), program.pid(), c.restart);
    ASSERT_GT(target, 0) << names_of(marked_processes(work.string()));
    if (c.server_gone) {
        // The program is held while its server ends, so that the fault comes before it sees the end.
        ASSERT_EQ(::kill(target, SIGSTOP), 0);
        pid_t server = c.headless ? 0 : x.pid();
        for (pid_t pid : marked_processes(work.string()))
            if (command_of(pid) == "Xvfb") server = pid;
        ASSERT_GT(server, 0);
        const std::vector<std::string> displays = c.headless ? displays_of_run(work.string()) : std::vector{x.display.substr(1)};
        ASSERT_EQ(::kill(server, SIGTERM), 0);
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (display_answers(":" + displays.at(0)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        ASSERT_FALSE(display_answers(":" + displays.at(0)));
    }
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(target, SIGSEGV), 0);
    if (c.server_gone) {
        ASSERT_EQ(::kill(target, SIGCONT), 0);
    }
    auto ended = program.wait_for(30s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)program.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run went on after the fault";
    // Not a speed check: a run that waited on the faulting thread, or went on, takes far longer.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 20s);
    const tal::ExitStatus status = **ended;
    EXPECT_FALSE(status.exited && status.code == 0) << "ended with status 0";
    if (c.headless && !c.restart) {
        EXPECT_EQ(status.code, 1);
    } else {
        EXPECT_EQ(status.signal, SIGSEGV);
    }
    const std::string err = test::read_file(work / "err.txt");
    const std::string message = c.headless && c.server_gone ? "the X server ended before the run did\n"
                                                             : "the run crashed: the program was ended by SIGSEGV\n";
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(err.find(message), err.rfind(message)) << "said twice: " << err;
    const std::string other = message.starts_with("the X") ? "the run crashed" : "the X server";
    EXPECT_EQ(err.find(other), std::string::npos) << err;
    EXPECT_EQ(err.find("Segmentation fault"), std::string::npos) << err;
    EXPECT_EQ(err.find("xvfb-run"), std::string::npos) << err;
    EXPECT_EQ(test::read_file(work / "out.txt").find("\"done\":true"), std::string::npos);
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    // The silent video the mux was to replace goes with its side files: no silent video is left
    // looking like the narrated one. A folder of the user's keeps what it held.
    std::set<std::string> kept;
    if (c.work == Work::FramesInOwn) kept = {"v_frames", "v_frames/mine.txt"};
    EXPECT_EQ(folder.files_left(kept), std::vector<std::string>());
    if (c.work == Work::Mux) {
        for (const char* side : {"v.srt", "v.vtt", "v.narration.txt"}) EXPECT_FALSE(fs::exists(work / side)) << side;
    }
    if (c.work == Work::FramesInOwn) {
        EXPECT_EQ(test::read_file(work / "v_frames" / "mine.txt"), "mine");
    }
    expect_report_and_log_line(work / "data" / "talvio");
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultInRun,
                         ::testing::Values(FaultCase{"headless_mid_run", true, Work::Steps, false},
                                           FaultCase{"headless_recording", true, Work::Video, false},
                                           FaultCase{"headless_mid_run_server_gone", true, Work::Steps, true},
                                           FaultCase{"headless_recording_server_gone", true, Work::Video, true},
                                           FaultCase{"headless_frames", true, Work::Frames, false},
                                           FaultCase{"headless_mux", true, Work::Mux, false},
                                           FaultCase{"headless_restart_mid_run", true, Work::Steps, false, true},
                                           FaultCase{"headless_restart_recording", true, Work::Video, false, true},
                                           FaultCase{"display_mid_run", false, Work::Steps, false},
                                           FaultCase{"display_recording", false, Work::Video, false},
                                           FaultCase{"display_recording_server_gone", false, Work::Video, true},
                                           FaultCase{"display_frames", false, Work::Frames, false},
                                           FaultCase{"display_frames_in_the_users_folder", false, Work::FramesInOwn,
                                                     false},
                                           FaultCase{"display_mux", false, Work::Mux, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FinishStopCase {
    const char* name;
    bool headless;
    bool record_stop_step;  // the script stops its recording itself; else the run's end does
    int signal;
};

class StopWhileFinishing : public ProgramRuns<FinishStopCase> {
protected:
    void SetUp() override { open(GetParam().headless, true); }
};

// A stop while a narrated video is being finished (its mux under way) ends the run as stopped: the
// programs it ended are no fault of ffmpeg's and get no line, the stop's message is the last thing
// the run says, and nothing of the video is left.
TEST_P(StopWhileFinishing, IsAStopAndItsMessageComesLast) {
    const FinishStopCase& c = GetParam();
    const fs::path& work = folder.work;
    std::string script = narrated_script(work);
    if (c.record_stop_step) script.replace(script.rfind("\"wait 200\""), 10, "\"wait 200\", \"record stop\"");
    std::ofstream(work / "s.json") << script;
    std::ofstream(work / "in.txt");
    folder.env["TALVIO_FFMPEG"] = ffmpeg_held_in_the_mux(work);
    std::vector<std::string> argv{
        TALVIO_PROGRAM, "--renderer", "glow", "--out", work.string(), "--script", (work / "s.json").string()};
    if (c.headless) argv.push_back("--headless");
    tal::Process program = test::spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::wait_for_text(work / "muxing", "muxing")) << test::read_file(work / "err.txt");
    ASSERT_EQ(::kill(program.pid(), c.signal), 0);
    const std::string message = "stopped by " + signal_name(c.signal) + " before the run ended\n";
    expect_stopped(program, folder, message);
    const std::string out = test::read_file(work / "out.txt");
    const std::string err = test::read_file(work / "err.txt");
    EXPECT_EQ(out.find("\"record stop\""), std::string::npos) << out;
    EXPECT_EQ(err.find("ffmpeg"), std::string::npos) << err;
    EXPECT_TRUE(err.ends_with(message)) << err;
}

INSTANTIATE_TEST_SUITE_P(Cases, StopWhileFinishing,
                         ::testing::Values(FinishStopCase{"headless_record_stop_step", true, true, SIGTERM},
                                           FinishStopCase{"headless_run_end", true, false, SIGINT},
                                           FinishStopCase{"display_record_stop_step", false, true, SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EarlyStopCase {
    const char* name;
    bool headless;
    int after_ms;  // after it was started, and once the program can take the signal
};

class StopFromTheStart : public ::testing::TestWithParam<EarlyStopCase> {};

// A stop at any moment from the program's start is a stop: status 1 and its message, never the end
// by the signal itself, and nothing of the run left.
TEST_P(StopFromTheStart, GivesStatusOneAndTheMessage) {
    const EarlyStopCase& c = GetParam();
    if (!test::program_on_path(c.headless ? "xvfb-run" : "Xvfb")) GTEST_SKIP() << "no virtual X server";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    test::VirtualDisplay x;
    if (!c.headless) {
        ASSERT_TRUE(x.start(folder.work)) << test::read_file(folder.work / "xvfb.err");
        folder.env["DISPLAY"] = x.display;
    }
    const fs::path& work = folder.work;
    std::ofstream(work / "in.txt") << long_control_input(false);
    std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--control", "--out", work.string()};
    if (c.headless) argv.push_back("--headless");
    tal::Process program = test::spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    // Never before the program's first instruction, which a loaded machine may not have reached
    // when the time is up: a signal then ends the process before any code of its own could take it.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
    ASSERT_TRUE(wait_until_taken(program.pid(), SIGTERM));
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    expect_stopped(program, folder, "stopped by SIGTERM before the run ended");
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopFromTheStart,
                         ::testing::Values(EarlyStopCase{"headless_at_once", true, 0},
                                           EarlyStopCase{"headless_after_10_ms", true, 10},
                                           EarlyStopCase{"headless_after_100_ms", true, 100},
                                           EarlyStopCase{"display_at_once", false, 0},
                                           EarlyStopCase{"display_after_10_ms", false, 10},
                                           EarlyStopCase{"display_after_100_ms", false, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stand-in for ffmpeg in a narrated run: ffmpeg itself, but the narration track's loudness pass
// (the measuring pass that reads the track) says so and waits to be ended.
std::string ffmpeg_held_in_the_loudness_pass(const fs::path& work) {
    const fs::path path = work / "ffmpeg-held";
    std::ofstream(path) << "#!/bin/sh\n"
                        << "case \" $* \" in *\" -f null \"*narration.wav*|*narration.wav*\" -f null \"*)\n"
                        << "  echo measuring > '" << (work / "measuring").string() << "'\n"
                        << "  exec sleep 120;;\n"
                        << "esac\n"
                        << "exec ffmpeg \"$@\"\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

struct LoudnessStopCase {
    const char* name;
    bool headless;
    int signal;
};

class StopInLoudnessPass : public ProgramRuns<LoudnessStopCase> {
protected:
    void SetUp() override { open(GetParam().headless, true); }
};

// A stop while the narration track is measured for its loudness ends the run as every stop does,
// and removes the track and every part of the mux: only the video, complete before the pass began,
// stays.
TEST_P(StopInLoudnessPass, LeavesNoNarrationTrackNorTheSilentVideo) {
    const LoudnessStopCase& c = GetParam();
    const fs::path& work = folder.work;
    folder.env["TALVIO_FFMPEG"] = ffmpeg_held_in_the_loudness_pass(work);
    std::ofstream(work / "s.json") << narrated_script(work);
    std::ofstream(work / "in.txt");
    std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--out", work.string(),
                                  "--script",     (work / "s.json").string()};
    if (c.headless) argv.push_back("--headless");
    tal::Process program = test::spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::wait_for_text(work / "measuring", "measuring")) << test::read_file(work / "err.txt");
    ASSERT_TRUE(fs::exists(work / "v.narration.wav"));
    ASSERT_EQ(::kill(program.pid(), c.signal), 0);
    expect_stopped(program, folder, "stopped by " + signal_name(c.signal) + " before the run ended");
    // The silent video the mix was to replace goes too, with its side files: no half-made lesson is
    // left looking finished.
    for (const char* file : {"v.narration.wav", "v.mp4", "v.srt", "v.vtt", "v.narration.txt"})
        EXPECT_FALSE(fs::exists(work / file)) << file;
}

INSTANTIATE_TEST_SUITE_P(Cases, StopInLoudnessPass,
                         ::testing::Values(LoudnessStopCase{"headless_term", true, SIGTERM},
                                           LoudnessStopCase{"headless_int", true, SIGINT},
                                           LoudnessStopCase{"display_hup", false, SIGHUP},
                                           LoudnessStopCase{"display_quit", false, SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

// The crash reports of a data folder.
std::vector<fs::path> crash_reports(const fs::path& data) {
    std::vector<fs::path> reports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data, ec))
        if (entry.path().filename().string().starts_with("crash-")) reports.push_back(entry.path());
    return reports;
}

// What a fault must give, whenever it comes: the end by the signal (or, under the restart, the
// restart's status 1), the crash message once and no stop's, one report with its line in the log,
// and nothing of the run left.
void expect_crashed(tal::Process& program, const RunFolder& folder, bool restart_status) {
    auto ended = program.wait_for(60s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)program.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run went on after the fault";
    const tal::ExitStatus status = **ended;
    if (restart_status) {
        EXPECT_TRUE(status.exited && status.code == 1) << status.code << " " << status.signal;
    } else {
        EXPECT_FALSE(status.exited) << "exited with " << status.code;
        EXPECT_EQ(status.signal, SIGSEGV);
    }
    const std::string err = test::read_file(folder.work / "err.txt");
    const std::string message = "the run crashed: the program was ended by SIGSEGV\n";
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(err.find(message), err.rfind(message)) << "said twice: " << err;
    EXPECT_EQ(err.find("stopped by"), std::string::npos) << err;
    const fs::path data = folder.work / "data" / "talvio";
    const std::vector<fs::path> reports = crash_reports(data);
    ASSERT_EQ(reports.size(), 1u) << err;
    const std::vector<std::string> lines = test::lines_of(test::read_file(reports[0]));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[3], "kind: signal");
    EXPECT_EQ(lines[5], "message: SIGSEGV");
    std::vector<std::string> logged;
    for (const std::string& line : test::lines_of(test::read_file(data / "talvio.log")))
        if (line.find(" signal in thread ") != std::string::npos) logged.push_back(line);
    ASSERT_EQ(logged.size(), 1u) << test::read_file(data / "talvio.log");
    EXPECT_NE(logged[0].find("; report " + reports[0].string()), std::string::npos) << logged[0];
    const std::vector<pid_t> left = left_of_run(folder.work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
}

// ---- a kill while the fault's handler is at work ----

struct FaultThenKillCase {
    const char* name;
    bool headless;  // the program under xvfb-run, which the restart outlives; else the first stage does
    int after_us;   // how long after the handler noted the fault the kill comes
    bool after_report = false;  // counted from when the handler has said its message and begun its report
};

// The ledger the program shares with the process that outlives it, as its environment names it.
std::string ledger_of(pid_t pid) {
    const std::string environment = test::read_file(fs::path("/proc") / std::to_string(pid) / "environ");
    const std::string name = std::string(ledger_variable) + "=";
    for (size_t start = 0; start < environment.size();) {
        size_t end = environment.find('\0', start);
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(start, name.size(), name) == 0)
            return environment.substr(start + name.size(), end - start - name.size());
        start = end + 1;
    }
    return {};
}

// Sends the program SIGSEGV, and SIGKILL once its handler has noted the fault in the ledger (or
// has begun its report, after its message) and `after_us` more have passed: from a process of its
// own, which reads the ledger as the process that outlives the program does. Whether the kill came.
bool fault_then_kill(pid_t target, const std::string& ledger, int after_us, bool after_report) {
    const pid_t killer = ::fork();
    if (killer < 0) return false;
    if (killer == 0) {
        if (!share_ledger(ledger.c_str())) ::_exit(2);
        if (::kill(target, SIGSEGV) != 0) ::_exit(3);
        struct timespec tick {0, 20000};
        for (int64_t waited = 0; waited < 30'000'000'000; waited += tick.tv_nsec) {
            const bool ready = after_report ? report_written_by() != 0 : signal_naming_the_end(SIGKILL) == SIGSEGV;
            if (ready) {
                struct timespec after {after_us / 1'000'000, long(after_us % 1'000'000) * 1000};
                if (after_us > 0) ::nanosleep(&after, nullptr);
                // Gone already, when the handler had finished: nothing is left to kill.
                ::_exit(::kill(target, SIGKILL) == 0 || errno == ESRCH ? 0 : 4);
            }
            ::nanosleep(&tick, nullptr);
        }
        ::_exit(5);
    }
    int status = 0;
    while (::waitpid(killer, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FaultThenKill : public ProgramRuns<FaultThenKillCase> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
        open(GetParam().headless, false);
    }
};

// A SIGSEGV, then an outside SIGKILL while the handler is still at work (before it said anything,
// as it writes its report, or once it has): the fault came first and owns the end. The run is a
// crash by SIGSEGV, said once, never as the kill, with one report (the handler's, or the short one
// the process that outlives it writes) and nothing of the run left. Each case runs a few times.
TEST_P(FaultThenKill, IsTheFaultsCrash) {
    const FaultThenKillCase& c = GetParam();
    const fs::path& work = folder.work;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(work / "data");
        std::ofstream(work / "in.txt") << long_control_input(false);
        std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--control", "--out", work.string()};
        if (c.headless) argv.push_back("--headless");
        tal::Process program =
            test::spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
        ASSERT_GT(program.pid(), 0);
        ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":1,")) << test::read_file(work / "err.txt");
        const pid_t target = program_of_run(work.string(), program.pid());
        ASSERT_GT(target, 0);
        const std::string ledger = ledger_of(target);
        ASSERT_FALSE(ledger.empty());
        ASSERT_TRUE(fault_then_kill(target, ledger, c.after_us, c.after_report));
        expect_crashed(program, folder, c.headless);
        const std::string err = test::read_file(work / "err.txt");
        EXPECT_EQ(err.find("SIGKILL"), std::string::npos) << err;
        if (::testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultThenKill,
                         ::testing::Values(FaultThenKillCase{"display_at_once", false, 0},
                                           FaultThenKillCase{"display_after_half_a_ms", false, 500},
                                           FaultThenKillCase{"display_after_1_ms", false, 1000},
                                           FaultThenKillCase{"display_after_3_ms", false, 3000},
                                           FaultThenKillCase{"display_as_it_writes_the_report", false, 0, true},
                                           FaultThenKillCase{"display_after_the_report", false, 3000, true},
                                           FaultThenKillCase{"headless_at_once", true, 0},
                                           FaultThenKillCase{"headless_after_1_ms", true, 1000},
                                           FaultThenKillCase{"headless_after_the_report", true, 3000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KillAfterFaultCase {
    const char* name;
    bool headless;
    int after_us;  // how long after the SIGSEGV was sent the SIGKILL is
};

class KillAfterFault : public ProgramRuns<KillAfterFaultCase> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
        open(GetParam().headless, false);
    }
};

// A SIGSEGV sent to the program and a SIGKILL soon after, wherever the kill falls against the
// fault's handler (before it ran, as it writes the report's backtrace, after it): the run is one
// crash, said once, and leaves one report, which is whole (its closing line last) or marked as cut
// where the kill cut it short, with its line in the log. Which signal names the end depends on
// where the kill lands, and is not looked at.
TEST_P(KillAfterFault, LeavesEveryReportWholeOrMarkedAsCut) {
    const KillAfterFaultCase& c = GetParam();
    const fs::path& work = folder.work;
    const fs::path data = work / "data" / "talvio";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(work / "data");
        std::ofstream(work / "in.txt") << long_control_input(false);
        std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--control", "--out", work.string()};
        if (c.headless) argv.push_back("--headless");
        tal::Process program = test::spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
        ASSERT_GT(program.pid(), 0);
        ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":1,")) << test::read_file(work / "err.txt");
        const pid_t target = program_of_run(work.string(), program.pid());
        ASSERT_GT(target, 0);
        ASSERT_EQ(::kill(target, SIGSEGV), 0);
        struct timespec after {0, long(c.after_us) * 1000};
        if (c.after_us > 0) ::nanosleep(&after, nullptr);
        (void)::kill(target, SIGKILL);
        auto ended = program.wait_for(60s);
        ASSERT_TRUE(ended.has_value());
        if (!ended->has_value()) (void)program.kill_and_wait();
        ASSERT_TRUE(ended->has_value()) << "the run went on after the fault";
        const tal::ExitStatus status = **ended;
        if (c.headless) {
            EXPECT_TRUE(status.exited && status.code == 1) << status.code << " " << status.signal;
        } else {
            EXPECT_FALSE(status.exited) << "exited with " << status.code;
            EXPECT_TRUE(status.signal == SIGSEGV || status.signal == SIGKILL) << status.signal;
        }
        const std::string err = test::read_file(work / "err.txt");
        const std::string said = "the run crashed: the program was ended by ";
        ASSERT_NE(err.find(said), std::string::npos) << err;
        EXPECT_EQ(err.find(said), err.rfind(said)) << "said twice: " << err;
        const std::string named = err.substr(err.find(said) + said.size(), 8);
        EXPECT_TRUE(named == "SIGSEGV\n" || named == "SIGKILL\n") << err;
        const std::vector<fs::path> reports = crash_reports(data);
        ASSERT_EQ(reports.size(), 1u) << err;
        const std::string report = test::read_file(reports[0]);
        EXPECT_TRUE(report.ends_with("\nend of report\n") ||
                    report.ends_with("\n(cut short here: the program was ended before this report was written "
                                     "whole)\n"))
            << report;
        size_t logged = 0;
        for (const std::string& line : test::lines_of(test::read_file(data / "talvio.log")))
            logged += line.find("; report " + reports[0].string()) != std::string::npos;
        EXPECT_EQ(logged, 1u) << test::read_file(data / "talvio.log");
        const std::vector<pid_t> left = left_of_run(work.string());
        EXPECT_TRUE(left.empty()) << names_of(left);
        for (pid_t pid : left) ::kill(pid, SIGKILL);
        EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
        if (::testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KillAfterFault,
                         ::testing::Values(KillAfterFaultCase{"display_at_once", false, 0},
                                           KillAfterFaultCase{"display_after_200_us", false, 200},
                                           KillAfterFaultCase{"display_after_half_a_ms", false, 500},
                                           KillAfterFaultCase{"display_after_1_ms", false, 1000},
                                           KillAfterFaultCase{"display_after_2_ms", false, 2000},
                                           KillAfterFaultCase{"display_after_5_ms", false, 5000},
                                           KillAfterFaultCase{"headless_after_half_a_ms", true, 500},
                                           KillAfterFaultCase{"headless_after_1_ms", true, 1000},
                                           KillAfterFaultCase{"headless_after_3_ms", true, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EarlyFaultCase {
    const char* name;
    bool headless;
    int after_ms;  // after the first stage has caught the fault signals
};

class FaultFromTheStart : public ProgramRuns<EarlyFaultCase> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
        open(GetParam().headless, false);
    }
};

// A fault signal at any moment from the program's first instruction on (the first stage, the
// program while its libraries start, the entry) ends the run as a crash with its one message and a
// report: never by the signal's default action alone.
TEST_P(FaultFromTheStart, GivesTheCrashMessageAndAReport) {
    const EarlyFaultCase& c = GetParam();
    const fs::path& work = folder.work;
    std::ofstream(work / "in.txt") << long_control_input(false);
    std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--control", "--out", work.string()};
    if (c.headless) argv.push_back("--headless");
    tal::Process program = test::spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(wait_until_taken(program.pid(), SIGSEGV));
    if (c.after_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
    ASSERT_EQ(::kill(program.pid(), SIGSEGV), 0);
    expect_crashed(program, folder, false);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultFromTheStart,
                         ::testing::Values(EarlyFaultCase{"display_at_once", false, 0},
                                           EarlyFaultCase{"display_after_5_ms", false, 5},
                                           EarlyFaultCase{"display_after_20_ms", false, 20},
                                           EarlyFaultCase{"display_after_60_ms", false, 60},
                                           EarlyFaultCase{"headless_after_5_ms", true, 5},
                                           EarlyFaultCase{"headless_after_40_ms", true, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TwoEndsCase {
    const char* name;
    bool stop_first;  // a stop, then a fault 1 ms later; else the other way round
};

class StopAndFault : public ProgramRuns<TwoEndsCase> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
        open(false, false);
    }
};

// A stop and a fault 1 ms apart, the second sent once the first is taken: the first owns the run's
// end, and the run ends by its rule alone, with one message (and a report only for a fault).
TEST_P(StopAndFault, TheFirstEndsTheRun) {
    const TwoEndsCase& c = GetParam();
    const fs::path& work = folder.work;
    std::ofstream(work / "in.txt") << long_control_input(false);
    tal::Process program =
        test::spawn({TALVIO_PROGRAM, "--renderer", "glow", "--control", "--out", work.string()}, folder.env,
                    work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":1,")) << test::read_file(work / "err.txt");
    // Both go to the program itself: the first stage passes each on as it takes it, and a stop and
    // a fault pending at once in the program are taken lowest number first, whichever was sent first.
    const pid_t target = program_of_run(work.string(), program.pid());
    ASSERT_GT(target, 0);
    const int first = c.stop_first ? SIGTERM : SIGSEGV;
    ASSERT_EQ(::kill(target, first), 0);
    ASSERT_TRUE(wait_until_delivered(target, first));
    std::this_thread::sleep_for(1ms);
    ASSERT_EQ(::kill(target, c.stop_first ? SIGSEGV : SIGTERM), 0);
    if (c.stop_first) {
        expect_stopped(program, folder, "stopped by SIGTERM before the run ended");
        const std::string err = test::read_file(work / "err.txt");
        EXPECT_EQ(err.find("the run crashed"), std::string::npos) << err;
        EXPECT_TRUE(crash_reports(work / "data" / "talvio").empty());
    } else {
        expect_crashed(program, folder, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StopAndFault,
                         ::testing::Values(TwoEndsCase{"stop_then_fault", true}, TwoEndsCase{"fault_then_stop", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The run's crash reports, each as its lines.
// How the run ended, as the test that started it sees it.
struct EndSeen {
    bool exited;
    int value;  // the exit status, or the signal
};

// Waits for a run whose program ended where it could not report it, and checks what the process
// that outlives it gives: the crash message once (when its standard error is a file the test reads),
// one short report naming the signal (the thread unknown), the run's end, and nothing of the run
// left: no process, no part of a video, nothing in the temporary folder.
void expect_reported_from_outside(tal::Process& program, const RunFolder& folder, EndSeen expected, int signal,
                                  bool message_read = true) {
    auto ended = program.wait_for(90s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)program.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run did not end";
    const tal::ExitStatus status = **ended;
    EXPECT_EQ(status.exited, expected.exited) << status.code << " " << status.signal;
    EXPECT_EQ(status.exited ? status.code : status.signal, expected.value);
    if (message_read) {
        const std::string err = test::read_file(folder.work / "err.txt");
        const std::string message = "the run crashed: the program was ended by " + signal_name(signal) + "\n";
        EXPECT_NE(err.find(message), std::string::npos) << err;
        EXPECT_EQ(err.find("the run crashed"), err.rfind("the run crashed")) << "said twice: " << err;
    }
    const auto reports = crash_reports_of(folder);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_GE(reports[0].size(), 9u);
    EXPECT_EQ(reports[0][4], "thread: unknown");
    EXPECT_EQ(reports[0][5], "message: " + signal_name(signal));
    EXPECT_EQ(reports[0][8], "backtrace:");
    const std::vector<pid_t> left = left_of_run(folder.work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
}

// What a caller hands on to the program it starts through the exec: signals it set to be ignored
// (nohup, a service that ignores SIGCHLD) and a file-size limit (ulimit -f). Set in this process only
// while the program is started, then put back.
struct Caller {
    std::vector<int> ignored;
    rlim_t file_size = RLIM_INFINITY;  // in bytes
};

tal::Process spawn_as(const Caller& caller, const std::vector<std::string>& argv, const RunFolder& folder,
                      const fs::path& err_file) {
    std::vector<struct sigaction> saved(caller.ignored.size());
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (size_t i = 0; i < caller.ignored.size(); ++i) ::sigaction(caller.ignored[i], &ignore, &saved[i]);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const struct rlimit before = limit;
    if (caller.file_size != RLIM_INFINITY) {
        limit.rlim_cur = caller.file_size;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    tal::Process program =
        test::spawn(argv, folder.env, folder.work / "out.txt", err_file, folder.work, folder.work / "in.txt");
    ::setrlimit(RLIMIT_FSIZE, &before);
    for (size_t i = 0; i < caller.ignored.size(); ++i) ::sigaction(caller.ignored[i], &saved[i], nullptr);
    return program;
}

// The standard error the run is given.
enum class ErrorOutput {
    File,    // a file the test reads afterwards
    Full,    // a pipe filled before the run starts, its reader alive but never reading
    Closed,  // a pipe whose reader goes before the end
};

// A pipe standing for the run's standard error, named by a path the program opens.
struct ErrorPipe {
    fs::path path;
    int reader = -1;
    bool open(const fs::path& folder, bool filled) {
        path = folder / "err.fifo";
        if (::mkfifo(path.c_str(), 0600) != 0) return false;
        reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader < 0 || !filled) return reader >= 0;
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) return false;
        // Whole pages, until none is free: not one more byte fits.
        const std::string page(4096, 'x');
        while (::write(writer, page.data(), page.size()) > 0) {
        }
        ::close(writer);
        return true;
    }
    // What the pipe holds beyond the filling.
    std::string read_rest() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] != 'x') text += buffer[i];
        return text;
    }
    void close() {
        if (reader >= 0) ::close(reader);
        reader = -1;
    }
    ~ErrorPipe() { close(); }
};

struct OutsideEndCase {
    const char* name;
    bool headless;
    const char* crash_test;  // the program's fault, or nullptr: it is killed while it records
    int signal;
    bool restart = false;  // under --headless, the restart is killed, not the program under it
    ErrorOutput err = ErrorOutput::File;
    std::vector<int> ignored = {};  // signals the caller ignores
};

class EndSeenFromOutside : public ProgramRuns<OutsideEndCase> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
        open(GetParam().headless, GetParam().crash_test == nullptr);
    }
};

// Ends the program's own handler never sees: a fault in a thread it did not start (no alternate
// stack, every signal held back, as the GL driver's threads have them), and SIGKILL while it records
// (as the out-of-memory killer sends it), to the program or to the restart that runs it under
// xvfb-run. The first stage, or under --headless the restart, reports them and removes what the run
// was making, the restart's virtual server ended first; whatever its caller left it: a standard
// error that is full or whose reader has gone (the message is dropped, never waited on), SIGCHLD
// ignored.
TEST_P(EndSeenFromOutside, IsReportedAndLeavesNothing) {
    const OutsideEndCase& c = GetParam();
    const fs::path& work = folder.work;
    std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--out", work.string(), "--control"};
    if (c.headless) argv.push_back("--headless");
    if (c.crash_test) folder.env["TALVIO_CRASH_TEST"] = c.crash_test;
    std::ofstream(work / "in.txt") << long_control_input(c.crash_test == nullptr);
    ErrorPipe pipe;
    if (c.err != ErrorOutput::File) { ASSERT_TRUE(pipe.open(work, c.err == ErrorOutput::Full)); }
    tal::Process program =
        spawn_as(Caller{c.ignored}, argv, folder, c.err == ErrorOutput::File ? work / "err.txt" : pipe.path);
    ASSERT_GT(program.pid(), 0);
    if (!c.crash_test) {
        // Frames are being written once step 2 is answered.
        ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":2,")) << test::read_file(work / "err.txt");
        const pid_t target = program_of_run(work.string(), program.pid(), c.restart);
        ASSERT_GT(target, 0);
        if (c.err == ErrorOutput::Closed) pipe.close();
        ASSERT_EQ(::kill(target, SIGKILL), 0);
    }
    // The restart gives its own status; a process that ended as the program did, the signal.
    const EndSeen expected = c.headless && !c.restart ? EndSeen{true, 1} : EndSeen{false, c.signal};
    expect_reported_from_outside(program, folder, expected, c.signal, c.err == ErrorOutput::File);
    if (c.err == ErrorOutput::Full) { EXPECT_EQ(pipe.read_rest(), ""); }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndSeenFromOutside,
    ::testing::Values(OutsideEndCase{"display_illegal_instruction_in_a_foreign_thread", false, "foreign-illegal", SIGILL},
                      OutsideEndCase{"display_overflow_in_a_foreign_thread", false, "foreign-overflow", SIGSEGV},
                      OutsideEndCase{"headless_illegal_instruction_in_a_foreign_thread", true, "foreign-illegal",
                                     SIGILL},
                      OutsideEndCase{"headless_overflow_in_a_foreign_thread", true, "foreign-overflow", SIGSEGV},
                      OutsideEndCase{"display_killed_while_recording", false, nullptr, SIGKILL},
                      OutsideEndCase{"headless_killed_while_recording", true, nullptr, SIGKILL},
                      OutsideEndCase{"headless_restart_killed_while_recording", true, nullptr, SIGKILL, true},
                      OutsideEndCase{"display_killed_with_a_full_standard_error", false, nullptr, SIGKILL, false,
                                     ErrorOutput::Full},
                      OutsideEndCase{"display_killed_with_a_closed_standard_error", false, nullptr, SIGKILL, false,
                                     ErrorOutput::Closed},
                      OutsideEndCase{"display_killed_with_sigchld_ignored", false, nullptr, SIGKILL, false,
                                     ErrorOutput::File, {SIGCHLD}}),
    [](const auto& info) { return std::string(info.param.name); });

// The child the first stage runs, or 0 while it has none.
pid_t child_of(pid_t stage) {
    std::istringstream children(
        test::read_file(fs::path("/proc") / std::to_string(stage) / "task" / std::to_string(stage) / "children"));
    pid_t child = 0;
    children >> child;
    return child;
}

// The crash message counts as said only once it was written: a program whose standard error takes
// nothing while it ends by a fault (a full pipe, read again only after the program has gone) leaves
// the message to the first stage, which says it once, instead of nobody saying it.
TEST(CrashMessage, OneTheProgramCouldNotWriteIsSaidByTheFirstStage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    if (!test::program_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    test::VirtualDisplay x;
    ASSERT_TRUE(x.start(work)) << test::read_file(work / "xvfb.err");
    folder.env["DISPLAY"] = x.display;
    folder.env["TALVIO_CRASH_TEST"] = "native";
    std::ofstream(work / "in.txt") << long_control_input(false);
    ErrorPipe pipe;
    ASSERT_TRUE(pipe.open(work, true));
    tal::Process program = test::spawn({TALVIO_PROGRAM, "--renderer", "glow", "--out", work.string(), "--control"},
                                       folder.env, work / "out.txt", pipe.path, work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    // Not a speed check: generous bounds for the program to start and to end.
    pid_t child = 0;
    for (auto until = std::chrono::steady_clock::now() + 60s; !child && std::chrono::steady_clock::now() < until;)
        if (!(child = child_of(program.pid()))) std::this_thread::sleep_for(1ms);
    ASSERT_GT(child, 0);
    for (auto until = std::chrono::steady_clock::now() + 60s;
         child_of(program.pid()) == child && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    std::string said = pipe.read_rest();
    auto ended = program.wait_for(60s);
    said += pipe.read_rest();
    ASSERT_TRUE(ended.has_value() && ended->has_value()) << "the run did not end";
    EXPECT_FALSE((*ended)->exited);
    EXPECT_EQ((*ended)->signal, SIGSEGV);
    const std::string message = "the run crashed: the program was ended by SIGSEGV\n";
    EXPECT_NE(said.find(message), std::string::npos) << said;
    EXPECT_EQ(said.find(message), said.rfind(message)) << "said twice: " << said;
    EXPECT_EQ(crash_reports_of(folder).size(), 1u);
    fs::remove_all(work);
}

struct CallerCase {
    const char* name;
    bool headless;
    Caller caller;
    std::vector<std::string> args;  // after the program's name, "--renderer glow" and "--out <folder>"
    const char* input;              // the control lines
    bool hang_up;                   // SIGHUP to the first stage and the program once step 1 is answered
    EndSeen end;
    const char* message;  // on standard error; "" for none
    const char* absent;   // never on standard error
    const char* made;     // a file the run makes in its folder; "" for none
    const char* out;      // on standard output; "" for nothing asked
};

class CallerSettings : public ProgramRuns<CallerCase> {
protected:
    void SetUp() override {
        const CallerCase& c = GetParam();
        open(c.headless, std::string_view(c.input).find("record") != std::string_view::npos);
    }
};

// What a caller leaves to the program through the exec holds: an ignored SIGCHLD never hangs the
// first stage nor keeps the program from waiting for the encoder; a stop the caller ignores (nohup)
// stays ignored, and the run goes on; a file-size limit too small for the run is said as such,
// whether the first stage meets it or the program does, and leaves nothing. None is a crash.
TEST_P(CallerSettings, HoldAndEndAsDocumented) {
    const CallerCase& c = GetParam();
    const fs::path& work = folder.work;
    std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow", "--out", work.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::ofstream(work / "in.txt") << c.input;
    tal::Process program = spawn_as(c.caller, argv, folder, work / "err.txt");
    ASSERT_GT(program.pid(), 0);
    if (c.hang_up) {
        ASSERT_TRUE(test::wait_for_text(work / "out.txt", "\"step\":1,")) << test::read_file(work / "err.txt");
        // As a terminal's hang-up reaches a job under nohup: the first stage and the program it runs
        // (under --headless, the restart and the program under xvfb-run, in a session of its own).
        std::set<pid_t> targets{program.pid(), program_of_run(work.string(), program.pid(), true),
                                program_of_run(work.string(), program.pid())};
        targets.erase(0);
        EXPECT_EQ(targets.size(), c.headless ? 3u : 2u);
        for (pid_t pid : targets) ASSERT_EQ(::kill(pid, SIGHUP), 0);
    }
    auto ended = program.wait_for(90s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)program.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run did not end";
    const tal::ExitStatus status = **ended;
    EXPECT_EQ(status.exited, c.end.exited) << status.code << " " << status.signal;
    EXPECT_EQ(status.exited ? status.code : status.signal, c.end.value);
    const std::string err = test::read_file(work / "err.txt");
    if (*c.message) {
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(err.find(c.message), err.rfind(c.message)) << "said twice: " << err;
    }
    EXPECT_EQ(err.find(c.absent), std::string::npos) << err;
    EXPECT_EQ(err.find("the run crashed"), std::string::npos) << err;
    if (*c.out) { EXPECT_NE(test::read_file(work / "out.txt").find(c.out), std::string::npos) << err; }
    EXPECT_TRUE(crash_reports_of(folder).empty());
    std::set<std::string> kept;
    if (*c.made) {
        EXPECT_TRUE(fs::exists(work / c.made)) << err;
        kept.insert(c.made);
    }
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left(kept).empty()) << ::testing::PrintToString(folder.files_left(kept));
}

constexpr const char* four_waits = "wait 300\nwait 300\nwait 300\nwait 300\nquit\n";
constexpr const char* size_limit_said = "the file size limit (ulimit -f) is too small: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, CallerSettings,
    ::testing::Values(
        CallerCase{"version_with_sigchld_ignored", false, {{SIGCHLD}}, {"--version"}, "", false, {true, 0}, "", "\n",
                   "", "TALVIO Computational Biology 1.5.0"},
        CallerCase{"control_quits_with_sigchld_ignored", true, {{SIGCHLD}}, {"--control", "--headless"}, "quit\n",
                   false, {true, 0}, "", "stopped", "", "\"step\":1,"},
        CallerCase{"recording_with_sigchld_ignored_makes_its_video", false, {{SIGCHLD}}, {"--control"},
                   "record start v.mp4\nwait 300\nrecord stop\nquit\n", false, {true, 0}, "", "not found", "v.mp4",
                   "\"step\":4,"},
        CallerCase{"headless_control_under_nohup_goes_on", true, {{SIGHUP}}, {"--control", "--headless"}, four_waits,
                   true, {true, 0}, "", "stopped", "", "\"step\":5,"},
        CallerCase{"display_control_under_nohup_goes_on", false, {{SIGHUP}}, {"--control"}, four_waits, true,
                   {true, 0}, "", "stopped", "", "\"step\":5,"},
        CallerCase{"version_under_a_file_size_limit_writes_no_file", false, {{}, 100 * 1024}, {"--version"}, "",
                   false, {true, 0}, "", size_limit_said, "", "TALVIO Computational Biology 1.5.0 (model"},
        CallerCase{"usage_under_a_file_size_limit_writes_no_file", false, {{}, 100 * 1024}, {"--help"}, "", false,
                   {true, 0}, "", size_limit_said, "", "usage: talvio-computational-biology"},
        CallerCase{"file_size_limit_below_what_the_stage_needs", true, {{}, 50 * 1024}, {"--control", "--headless"},
                   "quit\n", false, {true, 2}, size_limit_said, "the run crashed", "", ""},
        CallerCase{"file_size_limit_met_by_a_screenshot", false, {{}, 160 * 1024}, {"--control"},
                   "screenshot big.png\nquit\n", false, {false, SIGXFSZ},
                   "the file size limit (ulimit -f) is too small: the program was ended by SIGXFSZ", "Segmentation",
                   "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop that comes as soon as the command has taken its signals, to a run restarted under
// xvfb-run, is never lost, while other work keeps the machine's processors busy: every run ends as
// stopped. (Many more trials: scripts/stop-trials.py.)
// Processes kept busy beside the test for as long as it lives.
struct BusyNeighbours {
    std::atomic<bool> busy{true};
    std::vector<std::thread> threads;
    explicit BusyNeighbours(int count) {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this] {
                volatile uint64_t spin = 0;
                while (busy.load(std::memory_order_relaxed)) spin = spin + 1;
            });
    }
    ~BusyNeighbours() {
        busy.store(false);
        for (std::thread& thread : threads) thread.join();
    }
};

TEST(EarlyStop, IsNeverLostBesideABusyNeighbour) {
    if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    BusyNeighbours neighbours(2);
    for (int trial = 0; trial < 4 && !::testing::Test::HasFailure(); ++trial) {
        const int signal = trial % 2 == 0 ? SIGINT : SIGQUIT;
        RunFolder folder;
        ASSERT_TRUE(folder.make());
        std::ofstream(folder.work / "in.txt") << long_control_input(false);
        tal::Process program = test::spawn(
            {TALVIO_PROGRAM, "--renderer", "glow", "--headless", "--control", "--out", folder.work.string()},
            folder.env, folder.work / "out.txt", folder.work / "err.txt", folder.work, folder.work / "in.txt");
        ASSERT_GT(program.pid(), 0);
        ASSERT_TRUE(wait_until_taken(program.pid(), signal))
            << "trial " << trial << ": " << test::read_file(fs::path("/proc") / std::to_string(program.pid()) / "status")
            << test::read_file(folder.work / "err.txt");
        ASSERT_EQ(::kill(program.pid(), signal), 0);
        expect_stopped(program, folder, "stopped by " + signal_name(signal) + " before the run ended");
        if (!::testing::Test::HasFailure()) fs::remove_all(folder.work);
    }
}

}  // namespace
