// End-to-end checks of the program: its early modes, the headless restart, the window start with
// its log, crash reports, and pictures of the themed window on a virtual X server.
#include <gtest/gtest.h>

#include "case_names.hpp"

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <regex>

#include "process_helpers.hpp"
#include "virtual_display.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Each test runs the real program against its own temporary folder. Environment changes must be
// made before the run call, which receives env. Whatever the program leaves behind (the log,
// renderer.txt, crash reports) is then read from work/data/talvio.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        work = test::make_temp_dir("program");
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
    }
    // googletest also calls this when XvfbTest::SetUp skips before work is set. The path is empty
    // then and names no file, so nothing is removed.
    void TearDown() override { fs::remove_all(work); }
    // The test never creates this file itself, so its absence after a run shows that the program
    // ended without writing a log.
    fs::path log_file() const { return work / "data" / "talvio" / "talvio.log"; }

    fs::path work;
    std::map<std::string, std::string> env;
};

// Compared with the whole standard output, so each space and line break counts.
const char* const usage =
    "usage: talvio-computational-biology [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] "
    "[--size WxH] [--renderer dx12|vulkan|gl|glow] [--screenshot file.png [--enlarge N]]\n"
    "       talvio-computational-biology --script tour.json [--out <folder>] [--headless] [--record video.mp4 [--fps N] "
    "[--frames]]\n"
    "       talvio-computational-biology --do \"open GC content and set seq to GATTACA\" [--plan] [--open "
    "<model>/<capability>] [--headless]\n"
    "       talvio-computational-biology --control [--out <folder>] [--headless]\n"
    "       talvio-computational-biology --course course.json --out <folder> [--headless] [--only <lesson id>]\n"
    "       talvio-computational-biology --selftest | --version\n"
    "--enlarge N counts the figures from 0 (--enlarge 0 is the first, 1 of N); the script step enlarge 1 counts "
    "from 1\n";

// The log tests spell out the same name and number in their "start ..." lines, so a version change
// has to be made there too.
const char* const version = "TALVIO Computational Biology 1.5.0 (model computational_biology)\n";

struct EarlyCase {
    const char* name;
    Args args;
    const char* out;
};

// ProgramTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class EarlyModes : public ProgramTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyModes, PrintAndExitZero) {
    auto r = test::run_program(GetParam().args, env, work);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(log_file()));
}

// The combined cases fix the precedence: -V wins over an earlier -h, --help wins over --selftest,
// and the argument "x" before -h does not stop the help.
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
    // One start line, one failure for each of the three renderers, and the closing line make five.
    // The assertion also guards the indexing below.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "start TALVIO Computational Biology 1.5.0; renderers to try: vulkan, gl, glow");
    // rfind with position 0 can only match at the start, so this is a prefix test that leaves the
    // reason after the colon open.
    EXPECT_EQ(log[1].rfind("renderer vulkan did not start: ", 0), 0u);
    EXPECT_EQ(log[2].rfind("renderer gl did not start: ", 0), 0u);
    EXPECT_EQ(log[3].rfind("renderer glow did not start: ", 0), 0u);
    // The reason given for the last renderer tried is cut out of the log, because the closing log
    // line and the message on standard error must both repeat it word for word.
    std::string last_error = log[3].substr(std::string("renderer glow did not start: ").size());
    EXPECT_EQ(log[4], "the window could not open: " + last_error);
    // The display libraries may print their own complaints first.
    std::string line = "TALVIO could not open its window: " + last_error + "\n";
    // Without this check a shorter output would make the unsigned subtraction below wrap around,
    // and substr would throw instead of the test failing with a message.
    ASSERT_GE(r.err.size(), line.size());
    EXPECT_EQ(r.err.substr(r.err.size() - line.size()), line) << r.err;
}

// The two avoid lines add up: together they rule out vulkan, gl and glow. With nothing left the
// list is emptied in the file and all three are tried again, after the dx12 asked for on the
// command line.
TEST_F(ProgramTest, RenderersAvoidedEverywhereResetTheFile) {
    fs::create_directories(work / "data" / "talvio");
    std::ofstream(work / "data" / "talvio" / "renderer.txt") << "avoid=vulkan\navoid=gl,glow\n";
    auto r = test::run_program({"--renderer", "dx12"}, env, work);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test::read_file(work / "data" / "talvio" / "renderer.txt"), "avoid=\n");
    auto log = test::log_messages(log_file());
    // The start line, four failed renderers and the closing line.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "start TALVIO Computational Biology 1.5.0; renderers to try: dx12, vulkan, gl, glow");
    EXPECT_EQ(log[1], "renderer dx12 did not start: Direct3D 12 is not available on Linux");
}

TEST_F(ProgramTest, HeadlessWithoutXvfbRunEndsWithStatusTwo) {
    // An existing but empty folder as the whole PATH, so the lookup of xvfb-run fails with the "No
    // such file or directory" that ends the expected message.
    env["PATH"] = (work / "empty-path").string();
    fs::create_directories(work / "empty-path");
    auto r = test::run_program({"--headless", "--script", "s.json"}, env, work);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "--headless needs xvfb-run (package xvfb) when there is no display: No such file or directory\n");
    EXPECT_FALSE(fs::exists(log_file()));
}

// A DISPLAY that is set but empty still counts as set. The run goes on in the same process to the
// start-up, which the start line in the log proves.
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
    // Status 2 and not the 1 of a window that cannot open: there is no display here either, so the
    // script must have been read first.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "could not read the script x.json: No such file or directory\n");
}

// The data folder as a careless user or another process may leave it. Without a display every
// renderer fails at once, so each run goes through the start-up, the log and renderer.txt and ends
// with status 1; nothing planted is followed, waited on or read without end.
struct PlantedCase {
    const char* name;
    // Called once the folder exists and target holds "precious". It may rewrite target, so the
    // test takes its snapshot only afterwards.
    void (*plant)(const fs::path& folder, const fs::path& target);
    const char* log_line;  // a line the log must hold, "" for none
};

void renderer_folder(const fs::path& f, const fs::path&) { fs::create_directory(f / "renderer.txt"); }
// Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
// program that simply opened the file would hang. A failed ASSERT_EQ returns from this helper
// only, not from the test.
void renderer_fifo(const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo((f / "renderer.txt").c_str(), 0600), 0); }
// Reading /dev/zero never reaches an end, so the file's kind has to be checked before its content
// is read.
void renderer_dev_zero(const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f / "renderer.txt"); }
// One byte over the limit of 65536 that the log line names.
void renderer_too_large(const fs::path& f, const fs::path&) {
    std::ofstream(f / "renderer.txt") << std::string(65537, '\n');
}
void log_link(const fs::path& f, const fs::path& target) { fs::create_symlink(target, f / "talvio.log"); }
// Opening the stream truncates target, so the avoid line replaces "precious". As the line rules
// out all three renderers, the program has a reason to write renderer.txt, which is where a link
// could be written through.
void renderer_link_all_avoided(const fs::path& f, const fs::path& target) {
    std::ofstream(target) << "avoid=vulkan,gl,glow\n";
    fs::create_symlink(target, f / "renderer.txt");
}

class PlantedInDataFolder : public ProgramTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedInDataFolder, IsNeverFollowedOrWaitedOn) {
    fs::path folder = work / "data" / "talvio";
    fs::create_directories(folder);
    fs::path target = work / "target.txt";
    std::ofstream(target) << "precious";
    GetParam().plant(folder, target);
    // Taken after planting, since renderer_link_all_avoided changes target itself. From here on
    // only the program could alter it.
    std::string before = test::read_file(target);
    auto r = test::run_program({}, env, work);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(test::read_file(target), before);
    std::string log = test::read_file(log_file());
    // The first character of "" is the terminating zero, so a case without an expected line skips
    // the search.
    if (*GetParam().log_line) {
        EXPECT_NE(log.find(GetParam().log_line), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Program, PlantedInDataFolder,
    ::testing::Values(
        PlantedCase{"renderer_file_is_a_folder", renderer_folder, "renderer.txt ignored: Is a directory"},
        PlantedCase{"renderer_file_is_a_fifo", renderer_fifo, "renderer.txt ignored: not a regular file"},
        PlantedCase{"renderer_file_is_dev_zero", renderer_dev_zero, "renderer.txt ignored: not a regular file"},
        PlantedCase{"renderer_file_too_large", renderer_too_large, "renderer.txt ignored: larger than 65536 bytes"},
        PlantedCase{"log_is_a_link", log_link, ""},
        PlantedCase{"renderer_file_link_is_replaced", renderer_link_all_avoided, "renderers to try: vulkan, gl, glow"}),
    [](const auto& info) { return std::string(info.param.name); });

// The planted case above shows that the link's target is unchanged. This one also checks what
// stands in the link's place: a file of its own with the emptied list.
TEST_F(ProgramTest, ResetReplacesALinkInsteadOfWritingThroughIt) {
    fs::path folder = work / "data" / "talvio";
    fs::create_directories(folder);
    renderer_link_all_avoided(folder, work / "target.txt");
    auto r = test::run_program({}, env, work);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::is_symlink(folder / "renderer.txt"));
    EXPECT_EQ(test::read_file(folder / "renderer.txt"), "avoid=\n");
    EXPECT_EQ(test::read_file(work / "target.txt"), "avoid=vulkan,gl,glow\n");
}

TEST_F(ProgramTest, DataFolderIsCreatedForThisUserOnly) {
    auto r = test::run_program({}, env, work);
    EXPECT_EQ(r.status, 1);
    struct stat st {};
    ASSERT_EQ(::stat((work / "data" / "talvio").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions:
    // 0700, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ProgramTest, UnusableDataFolderIsReportedOnce) {
    fs::create_directories(work / "data");
    std::ofstream(work / "data" / "talvio") << "a file, not a folder";
    // The log and any crash report go to talvio/ in the temporary folder instead.
    fs::create_directories(work / "tmp");
    env["TMPDIR"] = (work / "tmp").string();
    auto r = test::run_program({}, env, work);
    EXPECT_EQ(r.status, 1);
    std::string line = "TALVIO cannot use its data folder " + (work / "data" / "talvio").string() +
                       " (not a folder): its log and crash reports go to " + (work / "tmp" / "talvio").string() +
                       "\n";
    size_t at = r.err.find(line);
    ASSERT_NE(at, std::string::npos) << r.err;
    // Searching again from one past the first match finds a second copy anywhere later, which
    // would mean the message was printed twice.
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << r.err;
    EXPECT_EQ(test::read_file(work / "data" / "talvio"), "a file, not a folder");
    EXPECT_TRUE(fs::exists(work / "tmp" / "talvio" / "talvio.log"));
}

// A folder can be opened for reading on Linux and fails only when read, so the error differs from
// that of a missing script while the status stays 2.
TEST_F(ProgramTest, ScriptThatIsAFolderEndsWithStatusTwo) {
    fs::create_directory(work / "tour");
    auto r = test::run_program({"--script", (work / "tour").string()}, env, work);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "could not read the script " + (work / "tour").string() + ": Is a directory\n");
}

class XvfbTest : public ProgramTest {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so no folder is made and the test body does not run.
        if (!test::program_on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        ProgramTest::SetUp();
    }
};

TEST_F(XvfbTest, HeadlessRunRestartsAndPassesTheStatusOn) {
    auto r = test::run_program({"--headless", "--screenshot", "s.png", "--renderer", "glow"}, env, work);
    // The second run takes the screenshot and ends with its status: 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(R"({"done":true,"steps":1,"ok":true})"), std::string::npos) << r.out;
    auto log = test::log_messages(log_file());
    // Exactly three lines: the run that restarts under xvfb-run adds no start line of its own to
    // the log both share.
    ASSERT_EQ(log.size(), 3u) << test::read_file(log_file());
    // The renderer asked for moves to the front and is not listed twice; the others keep their
    // order.
    EXPECT_EQ(log[0], "start TALVIO Computational Biology 1.5.0; renderers to try: glow, vulkan, gl");
    EXPECT_EQ(log[1], "window open (renderer glow)");
    EXPECT_EQ(log[2], "closed normally (renderer glow)");

    auto script = test::run_program({"--headless", "--script", "missing.json"}, env, work);
    EXPECT_EQ(script.status, 2);
    EXPECT_EQ(script.err, "could not read the script missing.json: No such file or directory\n");
}

// On a private server: the crash is the program's, not the restart's.
TEST_F(XvfbTest, CrashTestLeavesAReport) {
    if (!test::program_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    test::VirtualDisplay x;
    ASSERT_TRUE(x.start(work)) << test::read_file(work / "xvfb.err");
    env["DISPLAY"] = x.display;
    env["TALVIO_CRASH_TEST"] = "panic";
    std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", "glow"};
    fs::path out = work / "stdout.txt", err = work / "stderr.txt";
    int status = test::wait_status(test::spawn(argv, env, out, err));
    EXPECT_NE(status, 0);
    EXPECT_NE(test::read_file(err).find("crash test (TALVIO_CRASH_TEST=panic)"), std::string::npos)
        << test::read_file(err);
    const std::vector<fs::path> reports = test::crash_reports_in(work / "data" / "talvio");
    ASSERT_EQ(reports.size(), 1u);
    auto lines = test::lines_of(test::read_file(reports[0]));
    // Guards the fixed positions read below, where an index past the end would be undefined
    // behaviour.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[1], "renderer: glow");
    EXPECT_EQ(lines[4], "thread: main");
    EXPECT_EQ(lines[5], "message: crash test (TALVIO_CRASH_TEST=panic)");
    auto log = test::log_messages(log_file());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "window open (renderer glow)");
    // The prefix stops at the opening bracket, so what the program writes inside it is left open.
    // This line stands where a normal end writes "closed normally".
    EXPECT_EQ(log[2].rfind("panic in thread main: crash test (TALVIO_CRASH_TEST=panic) (", 0), 0u) << log[2];
}

// A control line with a byte that is not UTF-8, between two good lines: its own failed step, and
// the run goes on to "quit" with status 0.
TEST_F(XvfbTest, ControlLineNotUtf8IsThatLinesErrorAndTheRunGoesOn) {
    const fs::path input = work / "lines.txt";
    {
        // The inner block closes the stream, which flushes the lines to disk before the program is
        // given the file as its input.
        std::ofstream lines(input, std::ios::binary);
        // The bytes FF and FE occur nowhere in valid UTF-8. The space after \xfe also ends the
        // escape, which would otherwise take in any hex digits that follow.
        lines << "home\nopen \xff\xfe gc\nquit\n";
    }
    auto r = test::run_command({TALVIO_PROGRAM, "--headless", "--control", "--renderer", "glow"}, env, work,
                               work / "stdout.txt", work / "stderr.txt", input);
    EXPECT_EQ(r.status, 0) << r.err;
    auto lines = test::lines_of(r.out);
    // One result for each input line: the bad line is answered, neither dropped nor split, so
    // "quit" still counts as step 3.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind(R"({"step":1,"action":"home","ok":true,)", 0), 0u) << lines[0];
    // The line is named with each ill-formed byte replaced by U+FFFD.
    EXPECT_EQ(lines[1].rfind("{\"step\":2,\"action\":\"open \ufffd\ufffd gc\",\"ok\":false,\"error\":\"line 2 is not UTF-8\",", 0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2].rfind(R"({"step":3,"action":"quit","ok":true,)", 0), 0u) << lines[2];
    EXPECT_EQ(r.err, "");
}

}  // namespace
