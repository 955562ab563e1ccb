#include "tal/process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

std::string row_name(const char* name) { return name; }

struct RunCase {
    const char* name;
    std::vector<std::string> argv;
    std::string input;
    std::string out;
    bool exited;
    int code;
};

class RunProcess : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunProcess, CollectsOutputAndStatus) {
    const auto& c = GetParam();
    auto result = tal::run_process(c.argv, c.input);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->out, c.out);
    EXPECT_EQ(result->status.exited, c.exited);
    EXPECT_EQ(result->status.code, c.code);
    EXPECT_EQ(result->status.success(), c.exited && c.code == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunProcess,
    ::testing::Values(
        RunCase{"echo_arguments_verbatim", {"/bin/echo", "a b", "$HOME", "; rm -rf x"}, "", "a b $HOME ; rm -rf x\n", true, 0},
        RunCase{"cat_copies_input", {"/bin/cat"}, "line one\nline two", "line one\nline two", true, 0},
        RunCase{"found_on_path", {"echo", "-n", "x"}, "", "x", true, 0},
        RunCase{"false_fails", {"false"}, "", "", true, 1},
        RunCase{"no_input_to_read", {"/bin/cat"}, "", "", true, 0}),
    [](const auto& info) { return row_name(info.param.name); });

TEST(Process, MissingProgramIsAnError) {
    auto result = tal::run_process({"talvio-no-such-program-here", "x"});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, tal::ErrorKind::Other);
    EXPECT_EQ(result.error().message, "cannot start talvio-no-such-program-here: No such file or directory");
}

TEST(Process, EmptyArgumentVectorIsAnError) {
    auto result = tal::Process::start({});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "cannot start a program: empty argument vector");
}

// More than a pipe holds goes both ways at once without stalling.
TEST(Process, LargeInputAndOutputDoNotStall) {
    std::string input(4 << 20, 'x');
    for (size_t i = 0; i < input.size(); i += 100) input[i] = '\n';
    auto result = tal::run_process({"/bin/cat"}, input);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->out.size(), input.size());
    EXPECT_TRUE(result->out == input);
}

TEST(Process, StandardErrorIsSeparate) {
    auto result = tal::run_process({"/bin/ls", "/talvio-no-such-folder"});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->out.empty());
    EXPECT_NE(result->err.find("talvio-no-such-folder"), std::string::npos);
    EXPECT_FALSE(result->status.success());
}

TEST(Process, ChildThatStopsReadingEndsCleanly) {
    std::string input(1 << 20, 'y');
    auto result = tal::run_process({"/bin/true"}, input);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_TRUE(result->status.success());
}

// The reader leaves while a large write is blocked: the write ends with an error, and the signal the
// broken pipe raised does not end this process.
TEST(Process, ReaderLeavingDuringABlockedWriteIsAnError) {
    auto child = tal::Process::start({"head", "-c", "100"}, {tal::Stdio::Pipe, tal::Stdio::Null, tal::Stdio::Null});
    ASSERT_TRUE(child.has_value()) << child.error().message;
    const std::string block(1 << 20, 'y');
    bool failed = false;
    for (int i = 0; i < 8 && !failed; ++i) failed = !child->write_stdin(block).has_value();
    EXPECT_TRUE(failed);
    child->close_stdin();
    auto status = child->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->success());
}

TEST(Process, StreamsOneByOne) {
    auto process = tal::Process::start({"/bin/cat"}, {tal::Stdio::Pipe, tal::Stdio::Pipe, tal::Stdio::Null});
    ASSERT_TRUE(process.has_value());
    ASSERT_TRUE(process->write_stdin("abc").has_value());
    process->close_stdin();
    auto out = process->read_stdout();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "abc");
    auto status = process->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->success());
    auto again = process->wait();
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->success());
    EXPECT_FALSE(process->read_stderr().has_value());
}

TEST(Process, EndedBySignal) {
    auto process = tal::Process::start({"/bin/sleep", "30"}, {tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null});
    ASSERT_TRUE(process.has_value());
    kill(process->pid(), SIGTERM);
    auto status = process->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGTERM);
}

TEST(Process, ExitStatusTexts) {
    EXPECT_EQ(tal::describe_exit({true, 2, 0}), "exit status: 2");
    EXPECT_EQ(tal::describe_exit({true, 0, 0}), "exit status: 0");
    EXPECT_EQ(tal::describe_exit({false, 0, SIGKILL}), "signal: 9 (SIGKILL)");
    EXPECT_EQ(tal::describe_exit({false, 0, 200}), "signal: 200");
}

TEST(Process, ReadsOutputInPiecesToItsEnd) {
    auto process = tal::Process::start({"/bin/sh", "-c", "printf 'one\\ntwo'; sleep 0.05; printf '\\nthree'"},
                                       {tal::Stdio::Null, tal::Stdio::Pipe, tal::Stdio::Null});
    ASSERT_TRUE(process.has_value());
    std::string all;
    char buffer[4];
    for (;;) {
        auto n = process->read_stdout_some(buffer, sizeof buffer);
        ASSERT_TRUE(n.has_value());
        if (*n == 0) break;
        EXPECT_LE(*n, sizeof buffer);
        all.append(buffer, *n);
    }
    EXPECT_EQ(all, "one\ntwo\nthree");
    EXPECT_FALSE(process->read_stdout_some(buffer, sizeof buffer).has_value());
    EXPECT_TRUE(process->wait()->success());
}

TEST(Process, TimeLimitKillsAndKeepsWhatWasSaid) {
    auto process = tal::Process::start({"/bin/sh", "-c", "echo started >&2; exec sleep 30"},
                                       {tal::Stdio::Pipe, tal::Stdio::Null, tal::Stdio::Pipe});
    ASSERT_TRUE(process.has_value());
    auto result = process->communicate_within("text\n", std::chrono::milliseconds(300));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_TRUE(result->timed_out);
    EXPECT_EQ(result->err, "started\n");
    EXPECT_FALSE(result->status.exited);
    EXPECT_EQ(result->status.signal, SIGKILL);
    EXPECT_EQ(tal::describe_exit(result->status), "signal: 9 (SIGKILL)");
}

// A child that closes its streams but goes on running is still held to the limit.
TEST(Process, TimeLimitCoversAChildWithClosedStreams) {
    auto process = tal::Process::start({"/bin/sh", "-c", "exec 2>&- 1>&-; exec sleep 30"},
                                       {tal::Stdio::Null, tal::Stdio::Pipe, tal::Stdio::Pipe});
    ASSERT_TRUE(process.has_value());
    auto result = process->communicate_within({}, std::chrono::milliseconds(300));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->timed_out);
}

TEST(Process, WithinTheLimitIsAnOrdinaryRun) {
    auto process = tal::Process::start({"/bin/sh", "-c", "cat; exit 3"}, {tal::Stdio::Pipe, tal::Stdio::Pipe, tal::Stdio::Null});
    ASSERT_TRUE(process.has_value());
    auto result = process->communicate_within(std::string(1 << 20, 'z'), std::chrono::seconds(60));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->timed_out);
    EXPECT_EQ(result->out.size(), size_t(1) << 20);
    EXPECT_EQ(tal::describe_exit(result->status), "exit status: 3");
    EXPECT_TRUE(result->input_error.empty());
}

TEST(Process, WaitForGivesNothingWhileTheChildRuns) {
    auto process = tal::Process::start({"/bin/sleep", "30"}, {tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null});
    ASSERT_TRUE(process.has_value());
    auto running = process->wait_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(running.has_value());
    EXPECT_FALSE(running->has_value());
    auto killed = process->kill_and_wait();
    ASSERT_TRUE(killed.has_value());
    EXPECT_EQ(killed->signal, SIGKILL);
    auto quick = tal::Process::start({"/bin/true"}, {tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null});
    ASSERT_TRUE(quick.has_value());
    auto ended = quick->wait_for(std::chrono::seconds(30));
    ASSERT_TRUE(ended.has_value() && ended->has_value());
    EXPECT_TRUE((*ended)->success());
}

}  // namespace
