/*
 * Runs real programs as children and checks what tal::run_process and tal::Process report about
 * them: output, exit status or signal, failed starts, time limits and how much of a long output is
 * kept. run_process does a whole run in one call; a Process is started with chosen streams, then
 * written to, read and waited for step by step. Closing the child's input is part of that order,
 * since a reader such as cat does not end before it. The fixture ProcessFiles adds a temporary
 * folder through which scripts hand back files and process ids. Some checks read /proc, so they
 * need Linux.
 */
#include "tal/process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace {

// The result becomes part of the test's name, so the rows of one table need different names.
std::string row_name(const char* name) { return name; }

// The code is the exit code and has meaning when exited is true; a child ended by a signal reports
// the signal instead.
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

// No shell stands between the arguments and the program, so "$HOME" and the semicolon reach echo
// as plain text. A name without a slash is looked up on the path. In the last row cat gets no
// input and still has to end, which it does because its input is closed and not left open.
INSTANTIATE_TEST_SUITE_P(
    Table, RunProcess,
    ::testing::Values(RunCase{"echo_arguments_verbatim",
                              {"/bin/echo", "a b", "$HOME", "; rm -rf x"},
                              "",
                              "a b $HOME ; rm -rf x\n",
                              true,
                              0},
                      RunCase{"cat_copies_input", {"/bin/cat"}, "line one\nline two", "line one\nline two", true, 0},
                      RunCase{"found_on_path", {"echo", "-n", "x"}, "", "x", true, 0},
                      RunCase{"false_fails", {"false"}, "", "", true, 1},
                      RunCase{"no_input_to_read", {"/bin/cat"}, "", "", true, 0}),
    [](const auto& info) { return row_name(info.param.name); });

TEST(Process, MissingProgramIsAnError) {
    // A program that cannot be run is an error of the call itself, not a result with a failing
    // exit status. The message joins the program's name and the system's text for the error.
    auto result = tal::run_process({"talvio-no-such-program-here", "x"});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, tal::ErrorKind::Other);
    EXPECT_EQ(result.error().message, "cannot start talvio-no-such-program-here: No such file or directory");
}

// The system's error number goes with a failed start, so callers tell a missing program from a
// full process table by the number.
TEST(Process, FailedStartGivesTheSystemsNumber) {
    // Starts at a value that no outcome here gives, so the checks below prove that start wrote to
    // it.
    int failure = -1;
    auto missing = tal::Process::start({"talvio-no-such-program-here"}, {}, &failure);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(failure, ENOENT);
    // The variable still holds ENOENT from the first start. An empty argument vector fails before
    // any system error arises, so start must overwrite the old number with 0 or a caller would
    // read a stale one.
    auto empty = tal::Process::start({}, {}, &failure);
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(failure, 0);
    failure = -1;
    auto started = tal::Process::start({"/bin/true"}, {}, &failure);
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(failure, 0);
    EXPECT_TRUE(started->wait()->success());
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
    // Without keep_all_output the collected text would be cut to its tail, and 4 MiB is far more
    // than the default keeps.
    auto result = tal::run_process({"/bin/cat"}, input, tal::keep_all_output);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->out.size(), input.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(result->out == input);
}

TEST(Process, StandardErrorIsSeparate) {
    auto result = tal::run_process({"/bin/ls", "/talvio-no-such-folder"});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->out.empty());
    // The path is the part of the message that ls takes from the arguments; its other wording can
    // vary, so it is not compared.
    EXPECT_NE(result->err.find("talvio-no-such-folder"), std::string::npos);
    EXPECT_FALSE(result->status.success());
}

TEST(Process, ChildThatStopsReadingEndsCleanly) {
    // true ends without reading, and 1 MiB is more than a pipe holds by default, so the write
    // meets a closed pipe partway. For run_process that is an ordinary run: the status decides,
    // not the unread input.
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
    // head leaves after its 100 bytes, so a write of 1 MiB cannot be taken whole. The loop stops
    // at the first error, and its limit of eight rounds keeps the test from writing on forever
    // should no error come.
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
    // cat copies until its input ends, and read_stdout reads until cat's output ends. Without this
    // close each side would wait for the other.
    process->close_stdin();
    auto out = process->read_stdout();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->text, "abc");
    EXPECT_FALSE(out->cut);
    auto status = process->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->success());
    // The system hands out a child's status once. A second wait must therefore answer from the
    // status already stored.
    auto again = process->wait();
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->success());
    // The error output was started as Null, so there is no pipe to read and the call gives an
    // error, not an empty text.
    EXPECT_FALSE(process->read_stderr().has_value());
}

TEST(Process, EndedBySignal) {
    auto process = tal::Process::start({"/bin/sleep", "30"}, {tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null});
    ASSERT_TRUE(process.has_value());
    // sleep does not handle SIGTERM, so the signal ends it and the status carries the signal, not
    // an exit code.
    kill(process->pid(), SIGTERM);
    auto status = process->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGTERM);
}

TEST(Process, ExitStatusTexts) {
    // The braces hold exited, code and signal in that order. A signal with a known name gets it in
    // parentheses, while 200 has none and stays a bare number.
    EXPECT_EQ(tal::describe_exit({true, 2, 0}), "exit status: 2");
    EXPECT_EQ(tal::describe_exit({true, 0, 0}), "exit status: 0");
    EXPECT_EQ(tal::describe_exit({false, 0, SIGKILL}), "signal: 9 (SIGKILL)");
    EXPECT_EQ(tal::describe_exit({false, 0, 200}), "signal: 200");
}

TEST(Process, ReadsOutputInPiecesToItsEnd) {
    // The pause splits the output in two, so a moment with nothing to read must not be taken for
    // the end. The text has 13 bytes, which takes at least four reads through the 4-byte buffer.
    auto process = tal::Process::start({"/bin/sh", "-c", "printf 'one\\ntwo'; sleep 0.05; printf '\\nthree'"},
                                       {tal::Stdio::Null, tal::Stdio::Pipe, tal::Stdio::Null});
    ASSERT_TRUE(process.has_value());
    std::string all;
    char buffer[4];
    for (;;) {
        auto n = process->read_stdout_some(buffer, sizeof buffer);
        ASSERT_TRUE(n.has_value());
        // A count of 0 marks the end of the output, not a lack of data for the moment.
        if (*n == 0) break;
        EXPECT_LE(*n, sizeof buffer);
        all.append(buffer, *n);
    }
    EXPECT_EQ(all, "one\ntwo\nthree");
    // The end is reported once; reading again after it is an error, so a loop has to stop at the
    // first 0.
    EXPECT_FALSE(process->read_stdout_some(buffer, sizeof buffer).has_value());
    EXPECT_TRUE(process->wait()->success());
}

TEST(Process, TimeLimitKillsAndKeepsWhatWasSaid) {
    // exec puts sleep in the shell's place, so one process holds the error pipe and the kill ends
    // it. Without exec, a sleep left over from the killed shell could keep that pipe open.
    auto process = tal::Process::start({"/bin/sh", "-c", "echo started >&2; exec sleep 30"},
                                       {tal::Stdio::Pipe, tal::Stdio::Null, tal::Stdio::Pipe});
    ASSERT_TRUE(process.has_value());
    // 300 ms leaves time for the echo and is far below the 30 seconds of sleep. Running out of
    // time is not an error of the call: the result still arrives, with timed_out set and the text
    // written so far.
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
    // Both pipes come to their end at once here, so the limit has to cover the wait for the exit
    // as well as the reading.
    auto result = process->communicate_within({}, std::chrono::milliseconds(300));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->timed_out);
}

TEST(Process, WithinTheLimitIsAnOrdinaryRun) {
    tal::ProcessOptions options{tal::Stdio::Pipe, tal::Stdio::Pipe, tal::Stdio::Null};
    options.keep = tal::keep_all_output;
    auto process = tal::Process::start({"/bin/sh", "-c", "cat; exit 3"}, options);
    ASSERT_TRUE(process.has_value());
    // cat sends the megabyte back while it is still being written, so input and output have to be
    // served together. The exit code 3 belongs to the program and is reported in the status, while
    // the call itself succeeds.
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
    // The result has two layers: the outer one tells whether waiting worked, and the inner one is
    // empty while the child still runs.
    auto running = process->wait_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(running.has_value());
    EXPECT_FALSE(running->has_value());
    // Ends the 30-second sleep and collects its status in one step, so the test leaves no child
    // behind.
    auto killed = process->kill_and_wait();
    ASSERT_TRUE(killed.has_value());
    EXPECT_EQ(killed->signal, SIGKILL);
    auto quick = tal::Process::start({"/bin/true"}, {tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null});
    ASSERT_TRUE(quick.has_value());
    auto ended = quick->wait_for(std::chrono::seconds(30));
    ASSERT_TRUE(ended.has_value() && ended->has_value());
    EXPECT_TRUE((*ended)->success());
}

// ---- what is kept of a child's output ----

// A flood is cut to its tail on every collecting path, so the last line is still there to quote.
TEST(Process, FloodKeepsOnlyTheTail) {
    // Five million x without a line break, then a line break and the last line. The tail has to
    // keep the end of the text even though most of it is one huge line.
    const std::string flood = "head -c 5000000 /dev/zero | tr '\\0' x; printf '\\nthe last line\\n'";
    // The script floods the error output first and then the standard output, so a collector that
    // drained standard output to its end first would leave the script blocked.
    auto both = tal::run_process({"/bin/sh", "-c", "{ " + flood + "; } >&2; " + flood});
    ASSERT_TRUE(both.has_value()) << both.error().message;
    for (const std::string* kept : {&both->out, &both->err}) {
        EXPECT_EQ(kept->size(), tal::kept_output_bytes);
        EXPECT_TRUE(kept->ends_with("x\nthe last line\n"));
        EXPECT_EQ(tal::last_output_line(*kept), "the last line");
    }
    EXPECT_TRUE(both->out_cut);
    EXPECT_TRUE(both->err_cut);
    // Reading a single stream is another collecting path than the one run_process takes with both,
    // so the same limit is checked there too.
    auto one = tal::Process::start({"/bin/sh", "-c", flood}, {tal::Stdio::Null, tal::Stdio::Pipe, tal::Stdio::Null});
    ASSERT_TRUE(one.has_value());
    auto read = one->read_stdout();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->text.size(), tal::kept_output_bytes);
    EXPECT_TRUE(read->text.ends_with("the last line\n"));
    EXPECT_TRUE(read->cut);
    EXPECT_TRUE(one->wait()->success());
}

// Tests that need exact control over single writes use Python and are skipped where it is not
// installed.
constexpr const char* python = "/usr/bin/python3";

// Writes each argument with a write of its own to the output and to the error output.
constexpr const char* write_pieces =
    "import os, sys\nfor piece in sys.argv[1:]:\n    os.write(1, piece.encode())\n    os.write(2, piece.encode())\n";

struct TailCase {
    const char* name;
    std::vector<std::string> pieces;
    std::string kept;
    bool cut;
};

class KeptTail : public ::testing::TestWithParam<TailCase> {};

// With 8 bytes kept: what is kept is the last 8 bytes written, and it is cut exactly when more came.
TEST_P(KeptTail, IsTheLastBytesAndSaysWhetherItWasCut) {
    if (access(python, X_OK) != 0) GTEST_SKIP() << "no " << python;
    const TailCase& c = GetParam();
    std::vector<std::string> argv{python, "-c", write_pieces};
    // The pieces follow the script text, so the script sees them as sys.argv[1:], one write for
    // each.
    argv.insert(argv.end(), c.pieces.begin(), c.pieces.end());
    tal::ProcessOptions options{tal::Stdio::Null, tal::Stdio::Pipe, tal::Stdio::Pipe};
    options.keep = 8;
    auto both = tal::Process::start(argv, options);
    ASSERT_TRUE(both.has_value()) << both.error().message;
    auto ran = both->communicate();
    ASSERT_TRUE(ran.has_value()) << ran.error().message;
    ASSERT_TRUE(ran->status.success());
    EXPECT_EQ(ran->out, c.kept);
    EXPECT_EQ(ran->out_cut, c.cut);
    EXPECT_EQ(ran->err, c.kept);
    EXPECT_EQ(ran->err_cut, c.cut);

    // The second half repeats the run with the error output discarded, so that read_stdout
    // collects one pipe alone. It has to agree with communicate on both the text and the cut.
    options.err = tal::Stdio::Null;
    auto one = tal::Process::start(argv, options);
    ASSERT_TRUE(one.has_value());
    auto read = one->read_stdout();
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->text, c.kept);
    EXPECT_EQ(read->cut, c.cut);
    EXPECT_TRUE(one->wait()->success());
}

// With 8 bytes kept, "abcd" and "efgh" fill the limit exactly and nothing is cut. One more byte
// pushes out the "a" and leaves "bcdefghi". A single write of 11 bytes loses its first three. Six
// writes of 3 bytes make 18, of which the last 8 are "abcdefgh", starting in the middle of the
// fourth write.
INSTANTIATE_TEST_SUITE_P(
    Table, KeptTail,
    ::testing::Values(TailCase{"nothing", {}, "", false}, TailCase{"shorter", {"abc"}, "abc", false},
                      TailCase{"exactly_the_cap", {"abcd", "efgh"}, "abcdefgh", false},
                      TailCase{"one_byte_over", {"abcdefgh", "i"}, "bcdefghi", true},
                      TailCase{"one_write_over", {"abcdefghijk"}, "defghijk", true},
                      TailCase{"many_small_writes", {"012", "345", "678", "9ab", "cde", "fgh"}, "abcdefgh", true}),
    [](const auto& info) { return row_name(info.param.name); });

// 10 MB written in 50-byte pieces, each numbered, 160 times what is kept: the kept text is the
// exact tail of the whole.
TEST(Process, ManySmallWritesKeepTheExactTail) {
    if (access(python, X_OK) != 0) GTEST_SKIP() << "no " << python;
    constexpr size_t pieces = 200'000, piece_size = 50;
    auto ran = tal::run_process(
        {python, "-c", "import os, sys\nfor i in range(int(sys.argv[1])):\n    os.write(1, b'%049d\\n' % i)\n",
         std::to_string(pieces)});
    ASSERT_TRUE(ran.has_value()) << ran.error().message;
    ASSERT_TRUE(ran->status.success()) << ran->err;
    std::string whole_tail;
    // Goes back by the whole pieces that fit in the kept size plus one more, because the kept text
    // may begin in the middle of a piece. The surplus at the front is trimmed off below.
    for (size_t i = pieces - tal::kept_output_bytes / piece_size - 1; i < pieces; ++i) {
        const std::string number = std::to_string(i);
        // Rebuilds what the script's %049d prints: the number padded with zeros to 49 characters,
        // plus the line break, makes 50 bytes.
        whole_tail += std::string(piece_size - 1 - number.size(), '0') + number + '\n';
    }
    whole_tail.erase(0, whole_tail.size() - tal::kept_output_bytes);
    EXPECT_EQ(ran->out.size(), tal::kept_output_bytes);
    EXPECT_TRUE(ran->out == whole_tail) << tal::last_output_line(ran->out);
    EXPECT_TRUE(ran->out_cut);
    EXPECT_FALSE(ran->err_cut);
}

struct LineCase {
    const char* name;
    std::string output;
    std::string line;
};

TEST(Process, LastOutputLineIsTrimmedAndWholeText) {
    // Blank lines at the end are passed over, and spaces, tabs and carriage returns are trimmed
    // from the line that is found. A byte that is not valid UTF-8 becomes U+FFFD, whose UTF-8 form
    // is EF BF BD, so the line can be quoted as text.
    const LineCase cases[] = {
        {"last_of_several", "one\nInvalid argument\n", "Invalid argument"},
        {"none", "", ""},
        {"blank", " \n\t\n", ""},
        {"carriage_returns", "x\r\nbad input\r\n", "bad input"},
        {"indented", "a\n   b  \n", "b"},
        {"not_utf8", "bad \xff\n", "bad \xEF\xBF\xBD"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(tal::last_output_line(c.output), c.line) << c.name;
}

TEST(Process, ErrorReasonIsTheTextAfterWhat) {
    // The prefix and the ": " after it are removed as a whole, so colons inside the prefix do no
    // harm: from "cannot start a: b: c" the prefix "cannot start a: b" leaves "c". When the prefix
    // does not match or nothing follows it, the full message comes back.
    EXPECT_EQ(tal::error_reason("cannot start ffmpeg: No such file or directory", "cannot start ffmpeg"),
              "No such file or directory");
    EXPECT_EQ(tal::error_reason("cannot start a: b: c", "cannot start a: b"), "c");
    EXPECT_EQ(tal::error_reason("cannot start x", "cannot start x"), "cannot start x");
    EXPECT_EQ(tal::error_reason("other: text", "cannot start x"), "other: text");
}

// ---- environment, folder and files ----

class ProcessFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "talvio-process-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and the folder's name is valid only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // A file that does not exist reads as an empty text. The loop that waits for a process id
    // relies on this, since atoi turns an empty text into 0.
    std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path dir;
};

TEST_F(ProcessFiles, EnvironmentFolderAndFilesAreTheChildsOwn) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the child opens it.
    std::ofstream(dir / "in.txt") << "from the file";
    tal::ProcessOptions options{tal::Stdio::File, tal::Stdio::File, tal::Stdio::File};
    options.in_file = (dir / "in.txt").string();
    options.out_file = (dir / "out.txt").string();
    options.err_file = (dir / "err.txt").string();
    // The list replaces the environment and does not add to it: HOME is unset in the child.
    // TALVIO_TWO is set but empty, so "${TALVIO_TWO-unset}" prints nothing between the bars.
    options.environment = std::vector<std::string>{"TALVIO_ONE=1 2", "TALVIO_TWO="};
    options.folder = (dir / "sub").string();
    // The folder has to exist before start, which otherwise fails as the next test shows.
    std::filesystem::create_directories(dir / "sub");
    auto child = tal::Process::start(
        {"/bin/sh", "-c", "pwd; echo \"$TALVIO_ONE|${TALVIO_TWO-unset}|${HOME-unset}\"; cat; echo oops >&2"}, options);
    ASSERT_TRUE(child.has_value()) << child.error().message;
    ASSERT_TRUE(child->wait()->success());
    EXPECT_EQ(read(dir / "out.txt"), (dir / "sub").string() + "\n1 2||unset\nfrom the file");
    EXPECT_EQ(read(dir / "err.txt"), "oops\n");
    // Without them the child has this program's environment and folder.
    auto plain = tal::run_process({"/bin/sh", "-c", "pwd; echo \"${PATH:+has a path}\""});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->out, std::filesystem::current_path().string() + "\nhas a path\n");
}

TEST_F(ProcessFiles, MissingFolderOrInputFileIsAStartError) {
    tal::ProcessOptions in_folder{tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null};
    in_folder.folder = (dir / "none").string();
    auto no_folder = tal::Process::start({"/bin/true"}, in_folder);
    ASSERT_FALSE(no_folder.has_value());
    // The missing thing is the folder, but the message names the program, because entering the
    // folder is part of starting it.
    EXPECT_EQ(no_folder.error().message, "cannot start /bin/true: No such file or directory");
    tal::ProcessOptions from_file{tal::Stdio::File, tal::Stdio::Null, tal::Stdio::Null};
    from_file.in_file = (dir / "none.txt").string();
    EXPECT_FALSE(tal::Process::start({"/bin/true"}, from_file).has_value());
}

// ---- time limits reach the whole group ----

// Whether the process is gone: reaped, or a zombie left to whoever adopted it.
bool gone(pid_t pid) {
    // Signal 0 delivers nothing and just asks whether the process exists. ESRCH is the answer for
    // none; another error, such as a missing permission, means that it is still there.
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may contain a closing one itself, so the last one
    // is searched for. The state letter is two characters after it, as in "(sleep) Z". If the
    // process vanishes before the file is read, the text is empty and the answer is false; the
    // next call then sees ESRCH.
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// A grandchild cannot be waited for, since it is not this process's own child, so its end is
// polled for. It is checked before the clock, so at least one check is made whatever the limit.
bool gone_within(pid_t pid, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!gone(pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(ProcessFiles, TimeLimitKillsTheWholeGroup) {
    const std::string pid_file = (dir / "pid").string();
    tal::ProcessOptions options{tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Pipe};
    // The script and its background sleep share a process group of their own, which lets the limit
    // end both without touching the group of the tests.
    options.own_group = true;
    // A wrapper script whose own child would outlive it if only the script were killed.
    auto child = tal::Process::start(
        {"/bin/sh", "-c", "sleep 30 & echo $! > '" + pid_file + "'; echo waiting >&2; wait"}, options);
    ASSERT_TRUE(child.has_value());
    const pid_t script = child->pid();
    // The background sleep inherits the error pipe as well, so reading to the end of it depends on
    // the whole group being ended.
    auto ran = child->communicate_within({}, std::chrono::milliseconds(300));
    ASSERT_TRUE(ran.has_value());
    EXPECT_TRUE(ran->timed_out);
    EXPECT_EQ(ran->err, "waiting\n");
    // The script is this process's own child and was already collected, so it is checked once. The
    // grandchild is collected by another process and gets time to go.
    EXPECT_TRUE(gone(script));
    const pid_t grandchild = std::atoi(read(pid_file).c_str());
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(gone_within(grandchild, std::chrono::seconds(30)));
}

TEST(Process, WriteThatMakesNoProgressGivesUp) {
    auto child = tal::Process::start({"/bin/sleep", "30"}, {tal::Stdio::Pipe, tal::Stdio::Null, tal::Stdio::Null});
    ASSERT_TRUE(child.has_value());
    const std::string block(4 << 20, 'f');  // more than any pipe holds
    // Three results are told apart: an error, true when everything was written, and false when the
    // reader took nothing for the given time. A stuck reader is thus not an error.
    auto written = child->write_stdin_within(block, std::chrono::milliseconds(200));
    ASSERT_TRUE(written.has_value()) << written.error().message;
    EXPECT_FALSE(*written);
    // A reader that takes everything is written to whole, however slowly it starts.
    auto reader = tal::Process::start({"/bin/sh", "-c", "sleep 0.1; exec cat >/dev/null"},
                                      {tal::Stdio::Pipe, tal::Stdio::Null, tal::Stdio::Null});
    ASSERT_TRUE(reader.has_value());
    auto whole = reader->write_stdin_within(block, std::chrono::seconds(60));
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(*whole);
    // cat ends when its input closes, so the wait below would not return without this.
    reader->close_stdin();
    EXPECT_TRUE(reader->wait()->success());
}

}  // namespace

// A program that must end at once ends every child it started first, a wrapper's own children too,
// and the children's objects then report them killed.
TEST_F(ProcessFiles, KillStartedChildrenEndsEveryChildAndItsGroup) {
    const std::string pid_file = (dir / "pid").string();
    tal::ProcessOptions group{tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null};
    group.own_group = true;
    auto wrapper =
        tal::Process::start({"/bin/sh", "-c", "sleep 30 & echo $! > '" + pid_file + "'; wait"}, group);
    auto plain = tal::Process::start({"/bin/sleep", "30"}, {tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null});
    ASSERT_TRUE(wrapper.has_value() && plain.has_value());
    pid_t grandchild = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The kill must not come before the shell has written the id of its sleep, or there would be
    // nothing to check afterwards. A missing or empty file reads as 0 and keeps the loop going
    // until the time is up.
    while ((grandchild = std::atoi(read(pid_file).c_str())) <= 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(grandchild, 0);
    tal::kill_started_children();
    // Checked without polling: both children must be dead when kill_started_children returns,
    // though a zombie still counts as gone.
    EXPECT_TRUE(gone(wrapper->pid()));
    EXPECT_TRUE(gone(plain->pid()));
    EXPECT_TRUE(gone_within(grandchild, std::chrono::seconds(30)));
    for (tal::Process* p : {&*wrapper, &*plain}) {
        // Killing behind the objects' backs must not spoil them: wait still returns a status, and
        // it names the signal.
        auto status = p->wait();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->signal, SIGKILL);
    }
}

// A child in a session of its own leads it and its process group.
TEST_F(ProcessFiles, NewSessionLeadsItsOwnSession) {
    tal::ProcessOptions options{tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null};
    options.new_session = true;
    auto child = tal::Process::start({"/bin/sleep", "30"}, options);
    ASSERT_TRUE(child.has_value());
    // "pid (command) state ppid pgrp session ..."
    const std::string stat = read(std::filesystem::path("/proc") / std::to_string(child->pid()) / "stat");
    // Reading starts after the last closing parenthesis, because a command name with spaces would
    // shift the fields.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string state;
    long parent = 0, group = 0, session = 0;
    ASSERT_TRUE(fields >> state >> parent >> group >> session) << stat;
    // A process that opens a new session becomes the leader of it and of a new process group, so
    // both numbers equal its own id.
    EXPECT_EQ(group, child->pid());
    EXPECT_EQ(session, child->pid());
    auto killed = child->kill_and_wait();
    ASSERT_TRUE(killed.has_value());
    EXPECT_EQ(killed->signal, SIGKILL);
}
