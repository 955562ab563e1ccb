// The process limit reached after the run's start check passed: the user's other processes take
// every free task, or all but two, while the run goes on, before its recording starts. A program the
// run then cannot start (the ffmpeg probe, the encoder, a lesson's run) or an encoder that cannot
// start its threads is named as the process limit: the run ends with status 1, no video under its
// name and no frames offered as if ffmpeg were missing. Only a program that is not there is "not
// found". Also the mapping of the system's reasons and the smaller ends that name their causes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/program_start.hpp"
#include "base/shortage.hpp"
#include "case_names.hpp"
#include "limit_users.hpp"
#include "process_helpers.hpp"
#include "record/ffmpeg.hpp"
#include "record/narration_clips.hpp"
#include "run_leftovers.hpp"
#include "slot_holder.hpp"
#include "virtual_display.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* process_line = "the run could not start a process: raise the process limit (ulimit -u)";
constexpr const char* thread_line = "the run could not start a thread: raise the process limit (ulimit -u)";
constexpr const char* not_found = "ffmpeg was not found";

// ---- the system's reasons ----

struct ReasonCase {
    const char* name;
    int code;
    talvio::NotStarted why;
};

class NotStartedBy : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(NotStartedBy, TellsAMissingProgramFromNoRoomForAProcess) {
    EXPECT_EQ(talvio::not_started_by(GetParam().code), GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotStartedBy,
                         ::testing::Values(ReasonCase{"not_on_the_path", ENOENT, talvio::NotStarted::missing},
                                           ReasonCase{"not_executable", EACCES, talvio::NotStarted::missing},
                                           ReasonCase{"not_a_program", ENOEXEC, talvio::NotStarted::missing},
                                           ReasonCase{"a_file_in_the_path", ENOTDIR, talvio::NotStarted::missing},
                                           ReasonCase{"full_process_table", EAGAIN, talvio::NotStarted::shortage},
                                           ReasonCase{"no_memory_for_the_process", ENOMEM,
                                                      talvio::NotStarted::shortage},
                                           ReasonCase{"no_descriptor_left", EMFILE, talvio::NotStarted::other},
                                           ReasonCase{"no_descriptor_on_the_system", ENFILE, talvio::NotStarted::other},
                                           ReasonCase{"arguments_too_long", E2BIG, talvio::NotStarted::other},
                                           ReasonCase{"no_number", 0, talvio::NotStarted::other}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShortageOfError, IsTheOneTableBehindTheSystemsWords) {
    struct Row {
        int code;
        std::optional<talvio::Shortage> shortage;
        const char* words;
    };
    for (const Row& row : {Row{EAGAIN, talvio::Shortage::process, "Resource temporarily unavailable"},
                           Row{ENOMEM, talvio::Shortage::process, "Cannot allocate memory"},
                           Row{EMFILE, talvio::Shortage::descriptors, "Too many open files"},
                           Row{ENFILE, talvio::Shortage::descriptors, "Too many open files in system"},
                           Row{ENOENT, std::nullopt, "No such file or directory"}}) {
        EXPECT_EQ(talvio::shortage_of_error(row.code), row.shortage) << row.words;
        EXPECT_EQ(talvio::shortage_in(std::string("cannot start ffmpeg: ") + row.words), row.shortage) << row.words;
    }
}

class StartProgram : public ::testing::Test {
protected:
    void SetUp() override { folder = make_temp_dir("start-program"); }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(StartProgram, AProgramNotThereIsMissingInTheSystemsWords) {
    const talvio::ProgramStart start = talvio::start_program({(folder / "nothing").string()}, {});
    EXPECT_FALSE(start.process);
    EXPECT_EQ(start.why, talvio::NotStarted::missing);
    EXPECT_EQ(start.reason, "No such file or directory");
    EXPECT_EQ(start.message("could not start it: " + start.reason), "could not start it: No such file or directory");
}

TEST_F(StartProgram, AFileThatMayNotBeRunIsMissing) {
    // Not even the superuser runs a file that no execute bit allows.
    const fs::path file = folder / "plain";
    std::ofstream(file) << "not a program\n";
    ::chmod(file.c_str(), 0644);
    const talvio::ProgramStart start = talvio::start_program({file.string()}, {});
    EXPECT_FALSE(start.process);
    EXPECT_EQ(start.why, talvio::NotStarted::missing);
    EXPECT_EQ(start.reason, "Permission denied");
}

TEST_F(StartProgram, AProgramThatStartsIsGiven) {
    talvio::ProgramStart start = talvio::start_program({"true"}, {});
    ASSERT_TRUE(start.process);
    auto status = start.process->wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success());
}

// What `body` says in a child of this test that runs as `uid` with the process limit at `limit`: the
// limit then binds it, as it binds an ordinary user. None when the child could not be made so.
std::optional<std::string> said_under_the_limit(uid_t uid, rlim_t limit, const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const struct rlimit processes { limit, limit };
        if (::setrlimit(RLIMIT_NPROC, &processes) != 0 || ::syscall(SYS_setgroups, 0, nullptr) != 0 ||
            ::syscall(SYS_setresgid, uid, uid, uid) != 0 || ::syscall(SYS_setresuid, uid, uid, uid) != 0)
            ::_exit(3);
        const std::string text = body();
        if (::write(ends[1], text.data(), text.size()) != ssize_t(text.size())) ::_exit(4);
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

class NoRoomForAProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the process limit needs an ordinary user: run as root to take one";
        user = unused_user(64700);
        if (!user) GTEST_SKIP() << "no unused user id";
    }
    std::optional<uid_t> user;
};

// The probe's process cannot be made: that is the process limit, never "not found".
TEST_F(NoRoomForAProcess, TheFfmpegProbeNamesTheProcessLimit) {
    const std::optional<std::string> said = said_under_the_limit(*user, 1, [] {
        ::unsetenv("TALVIO_FFMPEG");
        auto found = talvio::record::find_ffmpeg();
        if (!found) return "error: " + found.error().message;
        return std::string(*found ? "found" : "none");
    });
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, std::string("error: ") + process_line);
}

TEST_F(NoRoomForAProcess, IsAShortageForEveryProgram) {
    const std::optional<std::string> said = said_under_the_limit(*user, 1, [] {
        const talvio::ProgramStart start = talvio::start_program({"true"}, {});
        return std::string(start.why == talvio::NotStarted::shortage ? "shortage: " : "other: ") +
               start.message("could not start true: " + start.reason);
    });
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, std::string("shortage: ") + process_line);
}

// x264 that cannot start its threads leaves ffmpeg to say only that the encoder would not open; with
// the user's processes holding the limit that is the process limit, and only then.
TEST_F(NoRoomForAProcess, AnEncoderThatWouldNotOpenIsTheProcessLimit) {
    constexpr const char* words =
        "Error while opening encoder for output stream #0:0 - maybe incorrect parameters such as bit_rate, rate, "
        "width or height\n";
    const std::optional<std::string> said = said_under_the_limit(
        *user, 4, [&] { return talvio::record::encoder_limit_cause(words, -1).value_or("none"); });
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, thread_line);
    // The superuser, whom the limit does not bind: ffmpeg's words alone name no limit.
    EXPECT_EQ(talvio::record::encoder_limit_cause(words, -1), std::nullopt);
}

// A speech program that could not start its threads ends by its own assertion (espeak-ng's fifo
// aborts) with the user's processes all but filling the limit: the message names the limit, and a
// recording it narrates is kept under no name. Without the limit binding it is the program's own
// failure, as before.
TEST_F(NoRoomForAProcess, ASpeechProgramThatAbortsIsTheProcessLimit) {
    const fs::path folder = make_temp_dir("speech-abort");
    ::chown(folder.c_str(), *user, *user);
    const fs::path program = folder / "speak";
    std::ofstream(program) << "#!/bin/sh\necho \"fifo_init: Assertion \\`0' failed.\" >&2\nkill -ABRT $$\n";
    ::chmod(program.c_str(), 0755);
    const std::optional<std::string> said = said_under_the_limit(*user, 4, [&] {
        auto made = talvio::record::make_clip({program.string(), "{wav}"}, "Hello", folder / "clip.wav");
        return made ? std::string("made") : made.error().message;
    });
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, std::string("the text-to-speech program failed (signal: 6 (SIGABRT)): ") + thread_line);
    // The superuser, whom the limit does not bind: the program's own last words.
    auto made = talvio::record::make_clip({program.string(), "{wav}"}, "Hello", folder / "clip.wav");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message,
              "the text-to-speech program failed (signal: 6 (SIGABRT)): fifo_init: Assertion `0' failed.");
    fs::remove_all(folder);
}

// A speech program its CPU time limit ended says nothing: the message names the limit.
TEST(SpeechProgramAtItsCpuLimit, NamesTheLimit) {
    const fs::path folder = make_temp_dir("speech-cpu");
    const fs::path program = folder / "speak";
    std::ofstream(program) << "#!/bin/sh\nkill -XCPU $$\n";
    ::chmod(program.c_str(), 0755);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_CPU, &before), 0);
    struct rlimit soft = before;
    soft.rlim_cur = before.rlim_max == RLIM_INFINITY ? rlim_t(100000) : before.rlim_max;
    if (soft.rlim_cur == RLIM_INFINITY || ::setrlimit(RLIMIT_CPU, &soft) != 0)
        GTEST_SKIP() << "the CPU time limit cannot be set here";
    auto made = talvio::record::make_clip({program.string(), "{wav}"}, "Hello", folder / "clip.wav");
    ASSERT_EQ(::setrlimit(RLIMIT_CPU, &before), 0);
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().message.find("the run ran out of CPU time: raise the CPU time limit (ulimit -t)"),
              std::string::npos)
        << made.error().message;
    EXPECT_FALSE(made.error().message.ends_with(": ")) << made.error().message;
    fs::remove_all(folder);
}

// ---- runs whose slots are taken later ----

enum class Driver {
    Control,          // a control run on a display, its lines sent as it goes
    Script,           // a script whose recording starts after a wait
    HeadlessControl,  // the control run under --headless
    Course,           // a course whose second lesson starts once the slots are taken
};

struct LaterCase {
    const char* name;
    Driver driver;
    int leave;  // tasks the user's other processes leave free; -1: none taken, and no ffmpeg on the PATH
};

constexpr LaterCase later_cases[] = {
    {"control_every_slot", Driver::Control, 0},
    {"control_all_but_two", Driver::Control, 2},
    {"script_every_slot", Driver::Script, 0},
    {"script_all_but_two", Driver::Script, 2},
    {"headless_every_slot", Driver::HeadlessControl, 0},
    {"headless_all_but_two", Driver::HeadlessControl, 2},
    {"course_lesson_every_slot", Driver::Course, 0},
    {"course_lesson_all_but_two", Driver::Course, 2},
    {"control_without_ffmpeg_on_the_path", Driver::Control, -1},
};

constexpr rlim_t later_limit = 300;

constexpr const char* opening_lines[] = {"open computational_biology/bio_leslie_projection", "tab figures",
                                         "screenshot a.png"};
constexpr const char* marker = "\"action\":\"screenshot a.png\"";

std::vector<std::string> recording_lines() {
    std::vector<std::string> lines{"record start v.mp4 10"};
    for (int i = 0; i < 6; ++i) lines.push_back("wait 500");
    lines.push_back("record stop");
    return lines;
}

std::string json_list(const std::vector<std::string>& lines) {
    std::string text = "[";
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? ", \"" : "\"") + lines[i] + "\"";
    return text + "]";
}

// Whether the process has ended: gone, or a zombie.
bool ended(pid_t pid) {
    const std::string status = proc_status(fs::path("/proc") / std::to_string(pid));
    return status.empty() || status.find("\nState:\tZ") != std::string::npos;
}

size_t lines_naming_the_limit(const std::string& text) {
    size_t count = 0;
    for (const std::string& line : lines_of(text))
        if (line.find("raise the process limit (ulimit -u)") != std::string::npos) ++count;
    return count;
}

// How a row's run is driven: its command, the control lines' FIFO (held open for writing from the
// start, so that the program's side opens it without waiting) or none, and the file whose marker
// line says the slots may be taken.
struct Driving {
    std::vector<std::string> program;  // empty when the FIFO could not be made
    fs::path input;
    int held_input = -1;
    fs::path watched;
};

Driving drive(Driver driver, const fs::path& work, const fs::path& out) {
    Driving d{{TALVIO_PROGRAM, "--renderer", "glow", "--out", out.string()}, {}, -1, work / "out.txt"};
    if (driver == Driver::Control || driver == Driver::HeadlessControl) {
        d.input = work / "in.fifo";
        if (::mkfifo(d.input.c_str(), 0600) != 0 || (d.held_input = ::open(d.input.c_str(), O_RDWR | O_CLOEXEC)) < 0)
            return {};
        d.program.push_back("--control");
    } else if (driver == Driver::Script) {
        std::vector<std::string> steps(std::begin(opening_lines), std::end(opening_lines));
        // Time for the slots to be taken once the screenshot is reported.
        steps.push_back("wait 4000");
        for (const std::string& line : recording_lines()) steps.push_back(line);
        std::ofstream(work / "s.json") << R"({"size": "800x600", "steps": )" << json_list(steps) << "}";
        d.program.insert(d.program.end(), {"--script", (work / "s.json").string()});
    } else {
        std::vector<std::string> first(std::begin(opening_lines), std::end(opening_lines));
        first.push_back("wait 4000");
        std::ofstream(work / "c.json")
            << R"({"defaults": {"size": "640x480", "renderer": "glow", "record": {"fps": 10}},)"
            << R"( "lessons": [{"id": "one", "steps": )" << json_list(first) << "},"
            << R"( {"id": "two", "steps": ["wait 500"]}]})";
        d.program = {TALVIO_PROGRAM, "--course", (work / "c.json").string(), "--out", out.string()};
        d.watched = out / "one" / "one.log.jsonl";
    }
    return d;
}

class ProcessLimitLater : public ::testing::TestWithParam<LaterCase> {};

TEST_P(ProcessLimitLater, IsNamedAndMakesNoVideoNorFrames) {
    const LaterCase& c = GetParam();
    const bool headless = c.driver == Driver::HeadlessControl;
    if (::geteuid() != 0 || !program_on_path("setpriv") || !program_on_path("prlimit"))
        GTEST_SKIP() << "the process limit needs an ordinary user: run as root, with setpriv and prlimit, to take one";
    if (!program_on_path(headless ? "xvfb-run" : "Xvfb")) GTEST_SKIP() << "no virtual X server";
    if (!program_on_path("ffmpeg")) GTEST_SKIP() << "needs ffmpeg";
    // A user of its own for each case, so that cases running side by side never count one another.
    const auto row = std::find_if(std::begin(later_cases), std::end(later_cases),
                                  [&](const LaterCase& t) { return std::string_view(t.name) == c.name; });
    const std::optional<uid_t> user = unused_user(uid_t(64900 + 20 * (row - std::begin(later_cases))));
    if (!user) GTEST_SKIP() << "no unused user id";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    VirtualDisplay x;
    if (!headless) {
        ASSERT_TRUE(x.start(work)) << read_file(work / "xvfb.err");
        folder.env["DISPLAY"] = x.display;
    }
    if (c.leave < 0) {
        // The PATH holds the programs the run needs but ffmpeg.
        fs::create_directories(work / "bin");
        for (const char* name : {"setpriv", "prlimit"}) fs::create_symlink(path_of_program(name), work / "bin" / name);
        folder.env["PATH"] = (work / "bin").string();
    }
    const fs::path out = work / "o";
    Driving driving = drive(c.driver, work, out);
    ASSERT_FALSE(driving.program.empty());
    std::vector<std::string>& program = driving.program;
    const fs::path& input = driving.input;
    const int held_input = driving.held_input;
    const fs::path& watched = driving.watched;
    if (headless) program.push_back("--headless");
    std::vector<std::string> argv{"prlimit", "--nproc=" + std::to_string(later_limit), "--"};
    argv.insert(argv.end(), program.begin(), program.end());
    give_to(work, *user);
    tal::Process run = spawn(as_user(*user, argv), folder.env, work / "out.txt", work / "err.txt", work, input);
    ASSERT_GT(run.pid(), 0);
    std::ofstream lines;
    if (!input.empty()) {
        lines.open(input);
        for (const char* line : opening_lines) lines << line << std::endl;
    }
    ASSERT_TRUE(wait_for_text(watched, marker, 120)) << read_file(work / "out.txt") << read_file(work / "err.txt");
    const pid_t working = program_of_run(work.string(), run.pid(), c.driver == Driver::Course);
    ASSERT_GT(working, 0);
    // Whatever the limit leaves free, taken again every millisecond, so that what the run lets go
    // is taken back before another program of it can count it free.
    SlotHolder others;
    if (c.leave >= 0) {
        ASSERT_TRUE(others.hold(*user, {.limit = later_limit, .leave = c.leave}));
    }
    if (!input.empty()) {
        for (const std::string& line : recording_lines()) lines << line << std::endl;
        lines << "quit" << std::endl;
        lines.close();
        ::close(held_input);
    }
    // The user's processes hold the slots until the whole run has ended: what outlives the program
    // (xvfb-run's shell, the restart, the first stage) ends without a slot too.
    auto end = run.wait_for(120s);
    ASSERT_TRUE(end.has_value());
    if (!end->has_value()) (void)run.kill_and_wait();
    others.release();
    ASSERT_TRUE(end->has_value()) << "the run did not end";
    EXPECT_TRUE(ended(working));
    const std::string said = read_file(work / "out.txt");
    const std::string err = read_file(work / "err.txt");
    EXPECT_TRUE((*end)->exited) << "ended by signal " << (*end)->signal;
    if (c.leave < 0) {
        // No ffmpeg: the frames and frames.txt are written, as the note says, and the run succeeds.
        EXPECT_EQ((*end)->code, 0) << said << err;
        EXPECT_NE(said.find(not_found), std::string::npos) << said;
        EXPECT_TRUE(fs::exists(out / "v_frames" / "frames.txt"));
        EXPECT_FALSE(fs::exists(out / "v.mp4"));
    } else {
        EXPECT_EQ((*end)->code, 1) << said << err;
        EXPECT_NE((said + err).find("raise the process limit (ulimit -u)"), std::string::npos) << said << err;
        EXPECT_LE(lines_naming_the_limit(err), 1u) << err;
        for (const char* wrong : {not_found, "Broken pipe", "maybe incorrect parameters", "did not finish"})
            EXPECT_EQ(said.find(wrong), std::string::npos) << wrong << " in: " << said;
        EXPECT_EQ(err.find(not_found), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(out / "v.mp4"));
        EXPECT_FALSE(fs::exists(out / "two" / "two.mp4"));
        EXPECT_FALSE(fs::exists(out / "v_frames"));
        EXPECT_FALSE(fs::exists(out / "two" / "two_frames"));
    }
    EXPECT_EQ(err.find("the run crashed"), std::string::npos) << err;
    EXPECT_TRUE(crash_reports_of(folder).empty());
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessLimitLater, ::testing::ValuesIn(later_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
