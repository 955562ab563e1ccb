// Ends under limits: a run whose limits leave no room for it (address space, data segment, file
// descriptors, processes; a driven run and the window alike), a run that uses up its CPU time, a run
// whose threads are used up by the user's other processes, a temporary folder that takes nothing, a
// program stuck after a stop, and a course whose own program is killed while a lesson records. Each ends at once with a
// message that names what ran out (or what happened), a status other than 0, and leaves nothing behind: no hidden
// video, nothing in the temporary folder (talvio-run.*, talvio-stop.*), no lock or socket of an X server, no process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/cpu_limit.hpp"
#include "base/shortage.hpp"
#include "case_names.hpp"
#include "limit_users.hpp"
#include "process_helpers.hpp"
#include "run_leftovers.hpp"
#include "slot_holder.hpp"
#include "virtual_display.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

enum class Limit {
    Memory,        // ulimit -v or ulimit -d below the floor
    Descriptors,   // ulimit -n 5
    Processes,     // ulimit -u below the floor, as an ordinary user
    ThreadsTaken,  // ulimit -u 64, as an ordinary user whose other processes hold all but a few
    CpuTime,       // ulimit -t, reached while the run goes on
};

struct LimitCase {
    const char* name;
    Limit limit;
    const char* option;  // prlimit's option that sets it
    bool headless;
    bool window;                     // the window, not a driven run
    int status;                      // the run's exit status
    std::vector<const char*> words;  // in the message on standard error
    bool one_line = true;            // the message is all that is said
};

constexpr int threads_limit = 64;
// Processes of the user that hold the rest: the run has its first stage, the program and a few
// threads more, and then none.
constexpr int held_by_others = threads_limit - 6;

class EndUnderLimit : public ::testing::TestWithParam<LimitCase> {
protected:
    void SetUp() override {
        const LimitCase& c = GetParam();
        if (!program_on_path(c.headless ? "xvfb-run" : "Xvfb")) GTEST_SKIP() << "no virtual X server";
        if (!program_on_path("prlimit")) GTEST_SKIP() << "prlimit is not installed";
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's runtime reserves terabytes of shadow and opens files of its own before the
        // program's first line runs, so these limits end it before the program can say anything.
        if (c.limit == Limit::Memory || c.limit == Limit::Descriptors)
            GTEST_SKIP() << "the sanitizer's runtime needs more than this limit leaves";
#endif
        if (c.limit == Limit::Processes || c.limit == Limit::ThreadsTaken) {
            if (::geteuid() != 0 || !program_on_path("setpriv"))
                GTEST_SKIP() << "the process limit needs an ordinary user: run as root, with setpriv, to take one";
            user = unused_user(64100);
            if (!user) GTEST_SKIP() << "no unused user id";
        }
        ASSERT_TRUE(folder.make());
        if (!c.headless) {
            ASSERT_TRUE(x.start(folder.work)) << read_file(folder.work / "xvfb.err");
            folder.env["DISPLAY"] = x.display;
        }
    }
    void TearDown() override {
        for (tal::Process& other : others) (void)other.kill_and_wait();
        if (!HasFailure() && !folder.work.empty()) fs::remove_all(folder.work);
    }

    RunFolder folder;
    VirtualDisplay x;
    std::optional<uid_t> user;
    std::vector<tal::Process> others;
};

TEST_P(EndUnderLimit, EndsAtOnceNamingTheLimitAndLeavesNothing) {
    const LimitCase& c = GetParam();
    const fs::path& work = folder.work;
    // A CPU time limit is reached while the run goes on: it draws its window all the while.
    std::string input = "home\nwait 100\nhome\n";
    if (c.limit == Limit::CpuTime)
        for (int i = 0; i < 60; ++i) input += "wait 500\n";
    std::ofstream(work / "in.txt") << input;
    std::vector<std::string> program{TALVIO_PROGRAM, "--renderer", "glow"};
    if (!c.window) program.insert(program.end(), {"--out", work.string(), "--control"});
    if (c.headless) program.push_back("--headless");
    std::vector<std::string> argv{"prlimit", c.option, "--"};
    argv.insert(argv.end(), program.begin(), program.end());
    if (user) {
        give_to(work, *user);
        argv = as_user(*user, argv);
    }
    if (c.limit == Limit::ThreadsTaken) {
        for (int i = 0; i < held_by_others; ++i) {
            others.push_back(spawn(as_user(*user, {"sleep", "120"}), base_env(work), "/dev/null", "/dev/null"));
            ASSERT_GT(others.back().pid(), 0);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    tal::Process run = spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(run.pid(), 0);
    auto ended = run.wait_for(60s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)run.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run did not end";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE((*ended)->exited) << "ended by signal " << (*ended)->signal;
    EXPECT_EQ((*ended)->code, c.status);
    const std::string out = read_file(work / "out.txt");
    const std::string err = read_file(work / "err.txt");
    // No line stands answered as if the run had gone on; past a CPU time limit, none after it.
    if (c.limit != Limit::CpuTime) {
        EXPECT_EQ(out.find("\"ok\":true"), std::string::npos) << out;
    } else {
        EXPECT_EQ(out.find("\"step\":63,"), std::string::npos) << out;
    }
    for (const char* word : c.words) EXPECT_NE(err.find(word), std::string::npos) << word << " in: " << err;
    if (c.one_line) {
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(err.ends_with("\n")) << err;
    }
    EXPECT_EQ(err.find("the run crashed"), std::string::npos) << err;
    EXPECT_EQ(err.find("could not open its window"), std::string::npos) << err;
    EXPECT_EQ(err.find("needs xvfb-run"), std::string::npos) << err;
    EXPECT_EQ(err.find("the X server ended"), std::string::npos) << err;
    EXPECT_TRUE(crash_reports_of(folder).empty());
    for (tal::Process& other : others) (void)other.kill_and_wait();
    others.clear();
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
    RecordProperty("seconds", std::to_string(seconds));
}

// The memory floor depends on the processors the run may use; the rows name the limit given.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndUnderLimit,
    ::testing::Values(
        LimitCase{"display_memory",
                  Limit::Memory,
                  "--as=536870912",
                  false,
                  false,
                  2,
                  {"ulimit -v", "MiB of memory", "is 512 MiB"}},
        LimitCase{"headless_memory", Limit::Memory, "--as=536870912", true, false, 2, {"ulimit -v", "MiB of memory"}},
        LimitCase{"display_data_256_mib",
                  Limit::Memory,
                  "--data=268435456",
                  false,
                  false,
                  2,
                  {"data segment limit (ulimit -d)", "MiB of memory", "is 256 MiB"}},
        LimitCase{"headless_data_256_mib",
                  Limit::Memory,
                  "--data=268435456",
                  true,
                  false,
                  2,
                  {"data segment limit (ulimit -d)", "is 256 MiB"}},
        LimitCase{"display_data_512_mib",
                  Limit::Memory,
                  "--data=536870912",
                  false,
                  false,
                  2,
                  {"data segment limit (ulimit -d)", "is 512 MiB"}},
        LimitCase{"headless_data_512_mib",
                  Limit::Memory,
                  "--data=536870912",
                  true,
                  false,
                  2,
                  {"data segment limit (ulimit -d)", "is 512 MiB"}},
        LimitCase{"display_five_descriptors",
                  Limit::Descriptors,
                  "--nofile=5",
                  false,
                  false,
                  2,
                  {"file descriptors", "ulimit -n", "is 5"}},
        LimitCase{"headless_five_descriptors",
                  Limit::Descriptors,
                  "--nofile=5",
                  true,
                  false,
                  2,
                  {"file descriptors", "ulimit -n"}},
        LimitCase{"display_four_processes",
                  Limit::Processes,
                  "--nproc=4",
                  false,
                  false,
                  2,
                  {"processes and threads", "ulimit -u", "is 4"}},
        LimitCase{"headless_four_processes",
                  Limit::Processes,
                  "--nproc=4",
                  true,
                  false,
                  2,
                  {"processes and threads", "ulimit -u"}},
        // The window starts its threads and programs as a driven run does, and is held to the same floor.
        LimitCase{"window_eight_processes",
                  Limit::Processes,
                  "--nproc=8",
                  false,
                  true,
                  2,
                  {"processes and threads", "ulimit -u", "is 8"}},
        LimitCase{"window_data_256_mib",
                  Limit::Memory,
                  "--data=268435456",
                  false,
                  true,
                  2,
                  {"data segment limit (ulimit -d)", "is 256 MiB"}},
        // The hard limit alone kills by SIGKILL; the soft one sends SIGXCPU. Neither is a crash.
        LimitCase{"display_cpu_time_hard",
                  Limit::CpuTime,
                  "--cpu=2",
                  false,
                  false,
                  1,
                  {"the run ran out of CPU time: raise the CPU time limit (ulimit -t)"}},
        LimitCase{"headless_cpu_time_hard",
                  Limit::CpuTime,
                  "--cpu=2",
                  true,
                  false,
                  1,
                  {"the run ran out of CPU time: raise the CPU time limit (ulimit -t)"}},
        LimitCase{"display_cpu_time_soft",
                  Limit::CpuTime,
                  "--cpu=2:unlimited",
                  false,
                  false,
                  1,
                  {"the run ran out of CPU time: raise the CPU time limit (ulimit -t)"}},
        LimitCase{"headless_cpu_time_soft",
                  Limit::CpuTime,
                  "--cpu=2:unlimited",
                  true,
                  false,
                  1,
                  {"the run ran out of CPU time: raise the CPU time limit (ulimit -t)"}},
        // A hard limit of one second leaves the run no second of its own to end in: SIGKILL ends it,
        // and the process that outlives it tells the limit from the CPU time used. Under xvfb-run
        // its shell says "Killed" first.
        LimitCase{"display_cpu_time_one_second",
                  Limit::CpuTime,
                  "--cpu=1",
                  false,
                  false,
                  1,
                  {"the run ran out of CPU time: raise the CPU time limit (ulimit -t)"}},
        LimitCase{"headless_cpu_time_one_second",
                  Limit::CpuTime,
                  "--cpu=1",
                  true,
                  false,
                  1,
                  {"the run ran out of CPU time: raise the CPU time limit (ulimit -t)"},
                  false},
        LimitCase{"display_threads_taken_by_other_processes",
                  Limit::ThreadsTaken,
                  "--nproc=64",
                  false,
                  false,
                  1,
                  {"the run could not start a thread", "ulimit -u"},
                  false},
        // Under xvfb-run which of the run's programs or threads finds no room first depends on the
        // moment; each end names the process limit.
        LimitCase{"headless_threads_taken_by_other_processes",
                  Limit::ThreadsTaken,
                  "--nproc=64",
                  true,
                  false,
                  1,
                  {"the run could not start a", "raise the process limit (ulimit -u)"},
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// Tasks of another user that hold part of its process limit: a holder and its children, each
// waiting, until the holder's group is killed. Forked here and given the user's ids, so that the
// count is exact and no program of another user's stands among them.
struct OwnCpuTimeCase {
    const char* name;
    bool headless;
};

class CpuTimeKill : public ::testing::TestWithParam<OwnCpuTimeCase> {
protected:
    void SetUp() override {
        if (!program_on_path(GetParam().headless ? "xvfb-run" : "Xvfb")) GTEST_SKIP() << "no virtual X server";
        if (!program_on_path("prlimit")) GTEST_SKIP() << "prlimit is not installed";
        ASSERT_TRUE(folder.make());
        if (!GetParam().headless) {
            ASSERT_TRUE(x.start(folder.work)) << read_file(folder.work / "xvfb.err");
            folder.env["DISPLAY"] = x.display;
        }
    }
    void TearDown() override {
        if (!HasFailure() && !folder.work.empty()) fs::remove_all(folder.work);
    }

    RunFolder folder;
    VirtualDisplay x;
};

// The program itself: the first stage's child, or under --headless the one below xvfb-run.
pid_t program_itself(const std::string& mark, pid_t first_stage, bool headless) {
    for (pid_t pid : marked_processes(mark))
        if (runs_this_program(pid) && (parent_of(pid) == first_stage) != headless) return pid;
    return 0;
}

// Whether the process catches SIGXCPU, from the mask of caught signals in its status.
bool catches_cpu_limit(pid_t pid) {
    const std::string status = proc_status(fs::path("/proc") / std::to_string(pid));
    const size_t at = status.find("SigCgt:\t");
    if (at == std::string::npos) return false;
    const unsigned long long caught = std::strtoull(status.c_str() + at + 8, nullptr, 16);
    return (caught >> (SIGXCPU - 1)) & 1;
}

// A hard CPU time limit above a second, with the soft one raised to it while the program runs, so
// that the system kills the program (SIGKILL) with no second of its own to end in. Only the CPU time
// the program used itself tells that kill from any other, and a limit above a second leaves no
// guess: the process that outlives the program must have read that time, before anything reaped
// the program (under --headless, xvfb-run's shell is the parent that would).
TEST_P(CpuTimeKill, IsNamedByTheProgramsOwnCpuTime) {
    const OwnCpuTimeCase& c = GetParam();
    const fs::path& work = folder.work;
    constexpr rlim_t hard = 5;
    std::string input = "home\n";
    for (int i = 0; i < 60; ++i) input += "wait 500\n";
    std::ofstream(work / "in.txt") << input;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        std::vector<std::string> argv{"prlimit", "--cpu=" + std::to_string(hard), "--", TALVIO_PROGRAM, "--renderer",
                                      "glow", "--out", work.string(), "--control"};
        if (c.headless) argv.push_back("--headless");
        tal::Process run = spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
        ASSERT_GT(run.pid(), 0);
        // Once the program has taken a second below the hard limit as its soft one (and then its
        // handler of SIGXCPU), that is undone.
        bool raised = false;
        for (int tries = 0; tries < 30000; ++tries) {
            const pid_t target = program_itself(work.string(), run.pid(), c.headless);
            struct rlimit now {};
            if (target > 0 && catches_cpu_limit(target) && ::prlimit(target, RLIMIT_CPU, nullptr, &now) == 0 &&
                now.rlim_cur == hard - 1) {
                const struct rlimit both {hard, hard};
                raised = ::prlimit(target, RLIMIT_CPU, &both, nullptr) == 0 &&
                         talvio::own_cpu_seconds(target) < double(hard) - 1.3;
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        auto ended = run.wait_for(60s);
        ASSERT_TRUE(ended.has_value());
        if (!ended->has_value()) (void)run.kill_and_wait();
        ASSERT_TRUE(ended->has_value()) << "the run did not end";
        // The soft limit came first: that end is another case's.
        if (!raised) continue;
        EXPECT_TRUE((*ended)->exited) << "ended by signal " << (*ended)->signal;
        EXPECT_EQ((*ended)->code, 1);
        const std::string err = read_file(work / "err.txt");
        EXPECT_NE(err.find("the run ran out of CPU time: raise the CPU time limit (ulimit -t)\n"), std::string::npos)
            << err;
        EXPECT_EQ(err.find("the run crashed"), std::string::npos) << err;
        EXPECT_TRUE(crash_reports_of(folder).empty());
        const std::vector<pid_t> left = left_of_run(work.string());
        EXPECT_TRUE(left.empty()) << names_of(left);
        for (pid_t pid : left) ::kill(pid, SIGKILL);
        EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
        return;
    }
    GTEST_SKIP() << "the program reached its soft limit each time before it could be raised";
}

INSTANTIATE_TEST_SUITE_P(Cases, CpuTimeKill,
                         ::testing::Values(OwnCpuTimeCase{"display", false}, OwnCpuTimeCase{"headless", true}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Work {
    WindowAsk,       // the window, with a question given by --ask
    ControlFigures,  // a control run that opens a page and enlarges one of its figures
    Recording,       // a control run that records it
};

struct TakenCase {
    const char* name;
    Work work;
    int free;  // tasks of the process limit the user's other processes leave
};

constexpr TakenCase taken_cases[] = {
    {"window_ask_one_free", Work::WindowAsk, 1},
    {"window_ask_two_free", Work::WindowAsk, 2},
    {"window_ask_three_free", Work::WindowAsk, 3},
    {"window_ask_four_free", Work::WindowAsk, 4},
    {"window_ask_eight_free", Work::WindowAsk, 8},
    {"control_figures_one_free", Work::ControlFigures, 1},
    {"control_figures_two_free", Work::ControlFigures, 2},
    {"control_figures_three_free", Work::ControlFigures, 3},
    {"control_figures_four_free", Work::ControlFigures, 4},
    {"control_figures_eight_free", Work::ControlFigures, 8},
    {"recording_one_free", Work::Recording, 1},
    {"recording_two_free", Work::Recording, 2},
    {"recording_three_free", Work::Recording, 3},
    {"recording_four_free", Work::Recording, 4},
    {"recording_eight_free", Work::Recording, 8},
};

constexpr int taken_limit = 64;

// A process's status from /proc; empty once it has ended, is ending or is gone.
std::string status_of(pid_t pid) {
    const std::string text = proc_status(fs::path("/proc") / std::to_string(pid));
    return text.find("\nState:\tZ") == std::string::npos ? text : std::string();
}

// Whether the process runs this program's first stage (or the program) and holds SIGTERM back; or
// else has ended.
bool holds_stops_back_or_ended(pid_t pid) {
    const std::string status = status_of(pid);
    if (status.empty()) return true;
    if (!status.starts_with("Name:\ttalvio-computat\n")) return false;
    const size_t at = status.find("\nSigBlk:\t");
    return at != std::string::npos && (std::stoull(status.substr(at + 9), nullptr, 16) >> (SIGTERM - 1)) & 1;
}
// How long a window or a control run has, after a stop, before the first stage ends it by force.
constexpr auto stop_bound = 8s;

class ProcessesTakenByOthers : public ::testing::TestWithParam<TakenCase> {};

// The user's other processes hold all but a few of the process limit when the run starts. The run
// never hangs and never crashes for it: it ends with the one line that names the process limit,
// status 1, no crash report and nothing left, and a SIGTERM sent as it starts ends it within the
// stop's bound. Where so few are free that the run could not even start its renderer's threads it
// says so at its start; with more processors than that takes (a machine of few), the run may find
// room to go on, and the stop then ends it in its own way.
TEST_P(ProcessesTakenByOthers, EndNamingTheLimitWithinTheStopsBound) {
    const TakenCase& c = GetParam();
    if (::geteuid() != 0 || !program_on_path("setpriv") || !program_on_path("prlimit"))
        GTEST_SKIP() << "the process limit needs an ordinary user: run as root, with setpriv, to take one";
    if (!program_on_path("Xvfb")) GTEST_SKIP() << "no virtual X server";
    if (c.work == Work::Recording && !program_on_path("ffmpeg")) GTEST_SKIP() << "needs ffmpeg";
    // A user of its own for each case, so that cases running side by side never count one another.
    const auto row = std::find_if(std::begin(taken_cases), std::end(taken_cases),
                                  [&](const TakenCase& t) { return std::string_view(t.name) == c.name; });
    const std::optional<uid_t> user = unused_user(uid_t(64300 + 20 * (row - std::begin(taken_cases))));
    if (!user) GTEST_SKIP() << "no unused user id";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    VirtualDisplay x;
    ASSERT_TRUE(x.start(work)) << read_file(work / "xvfb.err");
    folder.env["DISPLAY"] = x.display;
    std::string input;
    std::vector<std::string> program{TALVIO_PROGRAM, "--renderer", "glow"};
    if (c.work == Work::WindowAsk) {
        program.insert(program.end(), {"--ask", "what is the GC content of ATGCGCGA"});
    } else {
        program.insert(program.end(), {"--out", work.string(), "--control"});
        if (c.work == Work::Recording) input += "record start v.mp4\n";
        input += "open computational_biology/bio_hardy_weinberg_test\nwait idle\nenlarge 1\nwait idle\n";
        for (int i = 0; i < 40; ++i) input += "wait 500\n";
    }
    std::ofstream(work / "in.txt") << input;
    std::vector<std::string> argv{"prlimit", "--nproc=" + std::to_string(taken_limit), "--"};
    argv.insert(argv.end(), program.begin(), program.end());
    give_to(work, *user);
    SlotHolder others;
    ASSERT_TRUE(others.hold(*user, {.count = taken_limit - c.free}));
    tal::Process run = spawn(as_user(*user, argv), folder.env, work / "out.txt", work / "err.txt", work,
                             work / "in.txt");
    ASSERT_GT(run.pid(), 0);
    // The stop goes to the command once its first stage holds the stops back (not to setpriv or
    // prlimit before it, nor in the instant before the stage's first instruction), as soon as it can;
    // a run that has ended by then has ended before any stop could reach it.
    bool ready = false;
    for (int i = 0; i < 5000 && !(ready = holds_stops_back_or_ended(run.pid())); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(ready);
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
    auto ended = run.wait_for(stop_bound + 4s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)run.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run outlived its stop's bound";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    others.release();
    const std::string out = read_file(work / "out.txt");
    const std::string err = read_file(work / "err.txt");
    EXPECT_TRUE((*ended)->exited) << "ended by signal " << (*ended)->signal;
    // The first stage and the program take two of those free; the run starts its renderer's threads.
    const long processors = std::max(::sysconf(_SC_NPROCESSORS_ONLN), talvio::usable_processors());
    const bool short_at_start = c.free - 2 < talvio::least_free_processes(processors, nullptr);
    if (short_at_start) {
        EXPECT_EQ(err, talvio::process_limit_message);
        EXPECT_EQ((*ended)->code, 1);
        EXPECT_EQ(out, "");
    } else {
        // One line at most: the limit's, or the stop's when the run had the room to go on.
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
        if (!err.empty()) {
            EXPECT_TRUE(err == talvio::process_limit_message || err == "stopped by SIGTERM before the run ended\n")
                << err;
        }
        // The window closes in order on a stop; a driven run or a line said ends with status 1.
        if (c.work != Work::WindowAsk || !err.empty()) {
            EXPECT_EQ((*ended)->code, 1) << err;
        }
    }
    EXPECT_EQ(err.find("the run crashed"), std::string::npos) << err;
    EXPECT_TRUE(crash_reports_of(folder).empty());
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
    RecordProperty("seconds", std::to_string(seconds));
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessesTakenByOthers, ::testing::ValuesIn(taken_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The start check at its boundary, as the user sees it: the user's other processes leave the row's
// free tasks before the run starts, and the first stage and the program take two of them, so that
// a run whose renderer starts N threads starts with N + 14 free and is refused with N + 13. The
// renderer's count is set by LP_NUM_THREADS, which the check reads as the renderer reads it, so
// that the rows hold on any machine. A refused run says the one line and opens no window; a run
// that starts writes its start to the log (it may end short of a thread later, as the limit says).
struct BoundaryRunCase {
    const char* name;
    const char* renderer_threads;  // LP_NUM_THREADS
    int free;                      // tasks of the process limit the user's other processes leave
    bool window;                   // the window, not a control run
    bool starts;
};

constexpr BoundaryRunCase boundary_run_cases[] = {
    {"control_four_asked_eighteen_free_starts", "4", 18, false, true},
    {"control_four_asked_seventeen_free_refused", "4", 17, false, false},
    {"control_none_asked_fourteen_free_starts", "0", 14, false, true},
    {"control_none_asked_thirteen_free_refused", "0", 13, false, false},
    {"window_blank_32_asked_thirty_free_refused", " 32", 30, true, false},
    {"window_hexadecimal_32_asked_thirty_six_free_refused", "0x20", 36, true, false},
    {"window_32_with_text_asked_thirty_free_refused", "32abc", 30, true, false},
    {"window_minus_one_asked_thirty_free_refused", "-1", 30, true, false},
};

class StartCheckAtItsBoundary : public ::testing::TestWithParam<BoundaryRunCase> {};

TEST_P(StartCheckAtItsBoundary, StartsWithTheNeedFreeAndIsRefusedOneBelow) {
    const BoundaryRunCase& c = GetParam();
    if (::geteuid() != 0 || !program_on_path("setpriv") || !program_on_path("prlimit"))
        GTEST_SKIP() << "the process limit needs an ordinary user: run as root, with setpriv, to take one";
    if (!program_on_path("Xvfb")) GTEST_SKIP() << "no virtual X server";
    const auto row = std::find_if(std::begin(boundary_run_cases), std::end(boundary_run_cases),
                                  [&](const BoundaryRunCase& b) { return std::string_view(b.name) == c.name; });
    const std::optional<uid_t> user = unused_user(uid_t(64700 + 20 * (row - std::begin(boundary_run_cases))));
    if (!user) GTEST_SKIP() << "no unused user id";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    VirtualDisplay x;
    ASSERT_TRUE(x.start(work)) << read_file(work / "xvfb.err");
    folder.env["DISPLAY"] = x.display;
    folder.env["LP_NUM_THREADS"] = c.renderer_threads;
    std::ofstream(work / "in.txt") << "home\nwait 100\nhome\n";
    std::vector<std::string> argv{"prlimit", "--nproc=" + std::to_string(taken_limit), "--", TALVIO_PROGRAM,
                                  "--renderer", "glow"};
    if (!c.window) argv.insert(argv.end(), {"--out", work.string(), "--control"});
    give_to(work, *user);
    SlotHolder others;
    ASSERT_TRUE(others.hold(*user, {.count = taken_limit - c.free}));
    tal::Process run = spawn(as_user(*user, argv), folder.env, work / "out.txt", work / "err.txt", work,
                             work / "in.txt");
    ASSERT_GT(run.pid(), 0);
    const fs::path log = work / "data" / "talvio" / "talvio.log";
    if (c.starts) {
        EXPECT_TRUE(wait_for_text(log, "start TALVIO", 60)) << read_file(work / "err.txt");
    }
    auto ended = run.wait_for(60s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)run.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run did not end";
    others.release();
    const std::string err = read_file(work / "err.txt");
    if (!c.starts) {
        EXPECT_EQ(err, talvio::process_limit_message);
        EXPECT_TRUE((*ended)->exited) << "ended by signal " << (*ended)->signal;
        EXPECT_EQ((*ended)->code, 1);
        EXPECT_EQ(read_file(work / "out.txt"), "");
        EXPECT_EQ(read_file(log).find("start TALVIO"), std::string::npos) << read_file(log);
    }
    EXPECT_EQ(err.find("the run crashed"), std::string::npos) << err;
    EXPECT_TRUE(crash_reports_of(folder).empty());
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartCheckAtItsBoundary, ::testing::ValuesIn(boundary_run_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The renderer's threads named "llvmpipe-N" in the process `pid`.
int renderer_threads_of(pid_t pid) {
    int count = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec))
        if (read_file(task.path() / "comm").starts_with("llvmpipe-")) ++count;
    return count;
}

// The window passed the start check, and the user's other processes then take every free task
// before its renderer has started its threads (as the run writes its start to the log): the
// renderer could not start them, and would wait for ever at the first frame with the window black.
// The window ends by itself, with no stop, naming the process limit, with status 1, and leaves
// nothing. Where the renderer was quicker and has all its threads, the window works and the case
// says so.
TEST(WindowShortOfRendererThreads, EndsByItselfNamingTheLimit) {
    if (::geteuid() != 0 || !program_on_path("setpriv") || !program_on_path("prlimit"))
        GTEST_SKIP() << "the process limit needs an ordinary user: run as root, with setpriv, to take one";
    if (!program_on_path("Xvfb")) GTEST_SKIP() << "no virtual X server";
    const std::optional<uid_t> user = unused_user(64900);
    if (!user) GTEST_SKIP() << "no unused user id";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    VirtualDisplay x;
    ASSERT_TRUE(x.start(work)) << read_file(work / "xvfb.err");
    folder.env["DISPLAY"] = x.display;
    folder.env["LP_NUM_THREADS"] = "8";
    give_to(work, *user);
    // All but what the start check asks for are taken before the start (8 + 12, and the first stage
    // and the program), so that few are left to take at once after it.
    SlotHolder before;
    ASSERT_TRUE(before.hold(*user, {.count = taken_limit - 22}));
    tal::Process run = spawn(as_user(*user, {"prlimit", "--nproc=" + std::to_string(taken_limit), "--", TALVIO_PROGRAM,
                                             "--renderer", "glow"}),
                             folder.env, work / "out.txt", work / "err.txt", work);
    ASSERT_GT(run.pid(), 0);
    const fs::path log = work / "data" / "talvio" / "talvio.log";
    for (int i = 0; i < 60000 && read_file(log).find("start TALVIO") == std::string::npos; ++i)
        std::this_thread::sleep_for(1ms);
    // Then every one the user has free, until the system refuses one.
    SlotHolder others;
    ASSERT_TRUE(others.hold(*user, {.limit = taken_limit}));
    auto ended = run.wait_for(20s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) {
        const int threads = renderer_threads_of(program_of_run(work.string(), run.pid()));
        (void)run.kill_and_wait();
        others.release();
        before.release();
        if (threads == 8) GTEST_SKIP() << "the renderer started its threads before they were taken";
    }
    ASSERT_TRUE(ended->has_value()) << "the window stayed open short of its renderer's threads";
    others.release();
    before.release();
    EXPECT_TRUE((*ended)->exited) << "ended by signal " << (*ended)->signal;
    EXPECT_EQ((*ended)->code, 1);
    EXPECT_EQ(read_file(work / "err.txt"), talvio::process_limit_message);
    EXPECT_NE(read_file(log).find("the renderer could not start its threads"), std::string::npos) << read_file(log);
    EXPECT_TRUE(crash_reports_of(folder).empty());
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    if (!HasFailure()) fs::remove_all(work);
}

// A temporary folder that takes nothing (read-only here; a full one alike), under --headless with no
// display: the program says so in its own words, naming the folder, before xvfb-run starts and fails
// on it; nothing is left, and no program of the run is.
// A control run and a course alike: the course says it once, before any lesson, with the same
// status.
class ReadOnlyTemporaryFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(ReadOnlyTemporaryFolder, IsNamedBeforeTheVirtualServerStarts) {
    if (!program_on_path("xvfb-run") || !program_on_path("unshare")) GTEST_SKIP() << "needs xvfb-run and unshare";
    if (::geteuid() != 0) GTEST_SKIP() << "a read-only mount of its own needs root";
    const bool course = std::string(GetParam()) == "course";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    const std::string tmp = (work / "tmp").string();
    std::ofstream(work / "in.txt") << "home\n";
    std::ofstream(work / "c.json") << R"({"lessons": [{"id": "one", "steps": ["home"]}]})";
    std::vector<std::string> program{TALVIO_PROGRAM, "--renderer", "glow", "--out", work.string(), "--control",
                                     "--headless"};
    if (course) program = {TALVIO_PROGRAM, "--course", (work / "c.json").string(), "--out", (work / "o").string(),
                           "--headless"};
    // The folder is mounted read-only in a mount namespace of the run's own.
    std::vector<std::string> argv{"unshare", "-m", "sh", "-c", "mount -t tmpfs -o ro none \"$0\" && exec \"$@\"",
                                  tmp};
    argv.insert(argv.end(), program.begin(), program.end());
    tal::Process run = spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(run.pid(), 0);
    auto ended = run.wait_for(60s);
    ASSERT_TRUE(ended.has_value() && ended->has_value()) << "the run did not end";
    EXPECT_TRUE((*ended)->exited);
    EXPECT_EQ((*ended)->code, 2);
    EXPECT_EQ(read_file(work / "err.txt"),
              "--headless cannot write in the temporary folder " + tmp + " (TMPDIR): Read-only file system\n");
    EXPECT_EQ(read_file(work / "out.txt"), "");
    if (course) {
        EXPECT_FALSE(fs::exists(work / "o" / "one"));
    }
    EXPECT_TRUE(crash_reports_of(folder).empty());
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Runs, ReadOnlyTemporaryFolder, ::testing::Values("control_run", "course"),
                         [](const auto& info) { return std::string(info.param); });

// A recording at the largest size the floor was measured for, or a limit its encoder reaches while
// the run goes on. The floor holds a 1920x1080 recording on one processor, on four and on fifteen
// (the encoder takes at most four, whatever the run may use); an encoder that reaches the CPU time
// limit names that limit, never the broken pipe that follows it.
enum class RecordingLimit {
    Floor,    // ulimit -v at the floor for the processors given
    CpuTime,  // ulimit -t, reached by the encoder first
};

struct RecordingCase {
    const char* name;
    RecordingLimit limit;
    long processors;
    int status;
    const char* step_error;  // in a step's error; none: every step works and the video is made
};

class RecordingUnderLimit : public ::testing::TestWithParam<RecordingCase> {
protected:
    void SetUp() override {
        const RecordingCase& c = GetParam();
        if (!program_on_path("Xvfb") || !program_on_path("ffmpeg") || !program_on_path("prlimit") ||
            !program_on_path("taskset"))
            GTEST_SKIP() << "needs Xvfb, ffmpeg, prlimit and taskset";
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer's runtime needs more than these limits leave";
#endif
        if (talvio::usable_processors() < c.processors)
            GTEST_SKIP() << "needs " << c.processors << " processors";
        ASSERT_TRUE(folder.make());
        ASSERT_TRUE(x.start(folder.work, "2000x1200x24")) << read_file(folder.work / "xvfb.err");
        folder.env["DISPLAY"] = x.display;
    }
    void TearDown() override {
        if (!HasFailure() && !folder.work.empty()) fs::remove_all(folder.work);
    }

    RunFolder folder;
    VirtualDisplay x;
};

TEST_P(RecordingUnderLimit, EndsAsItsLimitSays) {
    const RecordingCase& c = GetParam();
    const fs::path& work = folder.work;
    std::string input = "resize 1920x1080\nrecord start v.mp4\n";
    for (int i = 0; i < 12; ++i) input += "home\nwait 700\n";
    input += "record stop\n";
    std::ofstream(work / "in.txt") << input;
    const std::string limit =
        c.limit == RecordingLimit::Floor
            ? "--as=" + std::to_string(talvio::least_memory_mib(c.processors) * 1024 * 1024)
            : std::string("--cpu=8");
    const std::vector<std::string> argv{"taskset", "-c",
                                        "0-" + std::to_string(c.processors - 1),
                                        "prlimit",
                                        limit,
                                        "--",
                                        TALVIO_PROGRAM,
                                        "--renderer",
                                        "glow",
                                        "--out",
                                        (work / "o").string(),
                                        "--control"};
    tal::Process run = spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(run.pid(), 0);
    auto ended = run.wait_for(240s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)run.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run did not end";
    EXPECT_TRUE((*ended)->exited) << "ended by signal " << (*ended)->signal;
    EXPECT_EQ((*ended)->code, c.status);
    const std::string out = read_file(work / "out.txt");
    const std::string err = read_file(work / "err.txt");
    EXPECT_EQ(out.find("Broken pipe"), std::string::npos) << out;
    EXPECT_EQ(err.find("Broken pipe"), std::string::npos) << err;
    EXPECT_EQ(err.find("Cannot allocate memory"), std::string::npos) << err;
    if (c.step_error == nullptr) {
        EXPECT_EQ(out.find("\"ok\":false"), std::string::npos) << out;
        EXPECT_NE(out.find("\"action\":\"record stop\",\"ok\":true"), std::string::npos) << out;
        EXPECT_NE(out.find("\"width\":1920,\"height\":1080"), std::string::npos) << out;
        EXPECT_TRUE(fs::exists(work / "o" / "v.mp4"));
    } else {
        EXPECT_NE(out.find(c.step_error), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(work / "o" / "v.mp4"));
        EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
    }
    EXPECT_TRUE(crash_reports_of(folder).empty());
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingUnderLimit,
    ::testing::Values(RecordingCase{"full_hd_at_the_floor_of_one_processor", RecordingLimit::Floor, 1, 0, nullptr},
                      RecordingCase{"full_hd_at_the_floor_of_four_processors", RecordingLimit::Floor, 4, 0, nullptr},
                      RecordingCase{"full_hd_at_the_floor_of_fifteen_processors", RecordingLimit::Floor, 15, 0,
                                    nullptr},
                      RecordingCase{"cpu_time_reached_by_the_encoder", RecordingLimit::CpuTime, 4, 1,
                                    "ffmpeg stopped taking frames: the run ran out of CPU time: raise the CPU time "
                                    "limit (ulimit -t)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Descriptors lowered while the run goes on, to those it holds: the recording it is then asked for
// cannot start its encoder, says so, and the control run fails, since a file it was asked for was
// not written.
TEST(DescriptorsLoweredDuringARun, FailTheRecordingAndTheRun) {
    if (!program_on_path("Xvfb") || !program_on_path("ffmpeg") || !program_on_path("prlimit"))
        GTEST_SKIP() << "needs Xvfb, ffmpeg and prlimit";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    VirtualDisplay x;
    ASSERT_TRUE(x.start(folder.work)) << read_file(folder.work / "xvfb.err");
    folder.env["DISPLAY"] = x.display;
    const fs::path& work = folder.work;
    const fs::path input = work / "in.fifo";
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    // Held open for writing from the start: the program's side opens it without waiting.
    const int held = ::open(input.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    tal::Process run = spawn({TALVIO_PROGRAM, "--renderer", "glow", "--out", (work / "o").string(), "--control"},
                             folder.env, work / "out.txt", work / "err.txt", work, input);
    ASSERT_GT(run.pid(), 0);
    std::ofstream lines(input);
    lines << "home" << std::endl;
    ASSERT_TRUE(wait_for_text(work / "out.txt", "\"action\":\"home\"", 60));
    const pid_t program = program_of_run(work.string(), run.pid());
    ASSERT_GT(program, 0);
    size_t open = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(fs::path("/proc") / std::to_string(program) / "fd", ec);
         it != fs::directory_iterator(); it.increment(ec))
        ++open;
    const test::Run lowered = run_command(
        {"prlimit", "--pid", std::to_string(program), "--nofile=" + std::to_string(open)}, folder.env, work,
        work / "prlimit.out", work / "prlimit.err");
    ASSERT_EQ(lowered.status, 0) << lowered.err;
    lines << "record start v.mp4" << std::endl << "wait 200" << std::endl;
    lines.close();
    ::close(held);
    auto ended = run.wait_for(60s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)run.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run did not end";
    EXPECT_TRUE((*ended)->exited);
    EXPECT_EQ((*ended)->code, 1);
    const std::string out = read_file(work / "out.txt");
    EXPECT_NE(out.find("\"action\":\"record start v.mp4\",\"ok\":false"), std::string::npos) << out;
    EXPECT_NE(out.find("Too many open files"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(work / "o" / "v.mp4"));
    EXPECT_TRUE(crash_reports_of(folder).empty());
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

// The memory floor grows with the processors the encoder starts its threads by.
TEST(MemoryFloor, GrowsWithTheProcessors) {
    struct Row {
        long processors, mib;
    };
    for (const Row& row : {Row{0, 1280}, Row{1, 1280}, Row{6, 1280}, Row{7, 1328}, Row{15, 1968}, Row{64, 5888}})
        EXPECT_EQ(talvio::least_memory_mib(row.processors), row.mib) << row.processors;
}

// A data segment limit is the one a shortage names when it is the memory limit set.
TEST(ShortageMessage, NamesTheDataSegmentLimitWhenItIsSet) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory counts as data: under any data limit its allocator fails.
    GTEST_SKIP() << "the sanitizer's runtime needs more than this limit leaves";
#endif
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_DATA, &before), 0);
    struct rlimit space {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &space), 0);
    if (space.rlim_cur != RLIM_INFINITY) GTEST_SKIP() << "an address space limit is set on the tests";
    struct rlimit data = before;
    data.rlim_cur = std::min<rlim_t>(before.rlim_max, rlim_t(1) << 44);
    if (data.rlim_cur == RLIM_INFINITY) GTEST_SKIP() << "no data segment limit can be set";
    ASSERT_EQ(::setrlimit(RLIMIT_DATA, &data), 0);
    const std::string thread = talvio::shortage_message(talvio::Shortage::thread);
    const std::string process = talvio::shortage_message(talvio::Shortage::process);
    ASSERT_EQ(::setrlimit(RLIMIT_DATA, &before), 0);
    EXPECT_NE(thread.find("the data segment limit (ulimit -d)"), std::string::npos) << thread;
    EXPECT_EQ(thread.find("ulimit -v"), std::string::npos) << thread;
    EXPECT_NE(process.find("the data segment limit (ulimit -d)"), std::string::npos) << process;
}

TEST(ShortageIn, TellsWhatRanOutFromTheSystemsWords) {
    EXPECT_EQ(talvio::shortage_in("cannot start xvfb-run: Resource temporarily unavailable"),
              talvio::Shortage::process);
    EXPECT_EQ(talvio::shortage_in("cannot start ffmpeg: Cannot allocate memory"), talvio::Shortage::process);
    EXPECT_EQ(talvio::shortage_in("cannot start ffmpeg: Too many open files"), talvio::Shortage::descriptors);
    EXPECT_EQ(talvio::shortage_in("cannot start xvfb-run: No such file or directory"), std::nullopt);
}

// The count takes every task of the user's real id, threads and processes alike, against the soft
// limit; the superuser, whom the limit does not bind, is never counted short.
TEST(ProcessSlots, CountTheUsersTasksAgainstTheLimit) {
    EXPECT_EQ(talvio::count_process_slots().bound, ::geteuid() != 0);
    if (::geteuid() != 0) GTEST_SKIP() << "the count as another user needs root to take one";
    const std::optional<uid_t> user = unused_user(64270);
    if (!user) GTEST_SKIP() << "no unused user id";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child becomes the user, holds two more processes and a thread, and gives the free count
    // as its status: 40 less the four.
    EXPECT_EXIT(
        {
            if (::syscall(SYS_setresgid, *user, *user, *user) != 0 ||
                ::syscall(SYS_setresuid, *user, *user, *user) != 0)
                ::_exit(100);
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = 40;
            if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(101);
            for (int i = 0; i < 2; ++i)
                if (::fork() == 0) {
                    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
                    for (;;) ::pause();
                }
            std::thread waiting([] { std::this_thread::sleep_for(60s); });
            waiting.detach();
            const talvio::ProcessSlots slots = talvio::count_process_slots();
            ::_exit(slots.bound && slots.limit == 40 ? int(slots.free()) : 102);
        },
        ::testing::ExitedWithCode(36), "");
}

// A control run that records for a minute, on a display of the test's own.
struct RecordingRun {
    RunFolder folder;
    VirtualDisplay x;
    std::optional<tal::Process> run;

    bool start() {
        if (!folder.make() || !x.start(folder.work)) return false;
        folder.env["DISPLAY"] = x.display;
        std::string input = "record start v.mp4\n";
        for (int i = 0; i < 120; ++i) input += "wait 500\n";
        std::ofstream(folder.work / "in.txt") << input;
        const fs::path& work = folder.work;
        run = spawn({TALVIO_PROGRAM, "--renderer", "glow", "--out", work.string(), "--control"}, folder.env,
                    work / "out.txt", work / "err.txt", work, work / "in.txt");
        return run->pid() > 0 && wait_for_text(work / "out.txt", "\"step\":2,");
    }
};

// A program that does not act on a stop (here held by SIGSTOP, as a program stuck inside the GL
// driver with no thread of its own free to end it) is ended by the first stage once the stop's
// bound has passed: the stop's message says so, the status is 1, and the hidden part of the video,
// the temporary folder and the encoder are gone. Stops sent after the first (`later_stop`, from the
// first) are passed on but leave the bound where the first stop set it: a supervisor that repeats
// its stop every few seconds must not keep a stuck run alive. The seconds from the first stop to
// the run's end are returned.
double end_a_stuck_run(std::optional<std::chrono::milliseconds> later_stop = std::nullopt) {
    RecordingRun r;
    double seconds = 0;
    [&] {
        ASSERT_TRUE(r.start()) << read_file(r.folder.work / "err.txt");
        const pid_t program = program_of_run(r.folder.work.string(), r.run->pid());
        ASSERT_GT(program, 0);
        ASSERT_EQ(::kill(program, SIGSTOP), 0);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(r.run->pid(), SIGTERM), 0);
        auto ended = r.run->wait_for(later_stop.value_or(60s));
        if (later_stop) {
            ASSERT_FALSE(ended.has_value() && ended->has_value()) << "the run ended before the second stop";
            ASSERT_EQ(::kill(r.run->pid(), SIGTERM), 0);
            ended = r.run->wait_for(60s);
        }
        ASSERT_TRUE(ended.has_value() && ended->has_value()) << "the run did not end";
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE((*ended)->exited) << "ended by signal " << (*ended)->signal;
        EXPECT_EQ((*ended)->code, 1);
        EXPECT_GE(seconds, 7.5);
        const std::string err = read_file(r.folder.work / "err.txt");
        EXPECT_NE(err.find("stopped by SIGTERM before the run ended: the program did not end within 8 s of the stop, "
                           "and was killed (SIGKILL)\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("the run crashed"), std::string::npos) << err;
        EXPECT_EQ(read_file(r.folder.work / "out.txt").find("\"done\""), std::string::npos);
        const std::vector<pid_t> left = left_of_run(r.folder.work.string());
        EXPECT_TRUE(left.empty()) << names_of(left);
        for (pid_t pid : left) ::kill(pid, SIGKILL);
        EXPECT_TRUE(r.folder.files_left().empty()) << ::testing::PrintToString(r.folder.files_left());
        ::testing::Test::RecordProperty("seconds", std::to_string(seconds));
    }();
    if (!::testing::Test::HasFailure()) fs::remove_all(r.folder.work);
    return seconds;
}

TEST(StuckProgram, IsEndedByTheFirstStageAfterTheBound) {
    if (!program_on_path("Xvfb") || !program_on_path("ffmpeg")) GTEST_SKIP() << "needs Xvfb and ffmpeg";
    end_a_stuck_run();
}

// A second SIGTERM 5 s into the bound: the run still ends 8 s after the first, well before the 13 s a
// bound counted again from the second stop would give.
TEST(StuckProgram, IsEndedAtTheFirstStopsBoundWhateverStopsFollow) {
    if (!program_on_path("Xvfb") || !program_on_path("ffmpeg")) GTEST_SKIP() << "needs Xvfb and ffmpeg";
    const double seconds = end_a_stuck_run(5s);
    EXPECT_LT(seconds, 12.0) << "the bound was counted again from the second stop";
}

// The tasks of `uid` on the machine, as the process limit counts them.
long tasks_of_user(uid_t uid) {
    long tasks = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string status = proc_status(entry.path());
        const size_t user = status.find("\nUid:\t"), threads = status.find("\nThreads:\t");
        if (user != std::string::npos && threads != std::string::npos && std::stoul(status.substr(user + 6)) == uid)
            tasks += std::stol(status.substr(threads + 10));
    }
    return tasks;
}

// A program stuck after a stop while the user's other processes hold all but two of the process
// limit (held here by SIGSTOP, as the renderer holds a window that could not start its threads) is
// ended by the first stage at the bound, and its message names the limit: that is why it could not
// end, and what to raise.
TEST(StuckProgram, IsNamedShortOfProcessesWhenTheUsersProcessesHoldTheLimit) {
    if (::geteuid() != 0 || !program_on_path("setpriv") || !program_on_path("prlimit"))
        GTEST_SKIP() << "the process limit needs an ordinary user: run as root, with setpriv, to take one";
    if (!program_on_path("Xvfb")) GTEST_SKIP() << "no virtual X server";
    const std::optional<uid_t> user = unused_user(64280);
    if (!user) GTEST_SKIP() << "no unused user id";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    VirtualDisplay x;
    ASSERT_TRUE(x.start(work)) << read_file(work / "xvfb.err");
    folder.env["DISPLAY"] = x.display;
    std::string input = "home\n";
    for (int i = 0; i < 120; ++i) input += "wait 500\n";
    std::ofstream(work / "in.txt") << input;
    give_to(work, *user);
    constexpr int limit = 256;
    tal::Process run = spawn(as_user(*user, {"prlimit", "--nproc=" + std::to_string(limit), "--", TALVIO_PROGRAM,
                                             "--renderer", "glow", "--out", work.string(), "--control"}),
                             folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(run.pid(), 0);
    ASSERT_TRUE(wait_for_text(work / "out.txt", "\"step\":2,")) << read_file(work / "err.txt");
    const pid_t program = program_of_run(work.string(), run.pid());
    ASSERT_GT(program, 0);
    ASSERT_EQ(::kill(program, SIGSTOP), 0);
    SlotHolder others;
    ASSERT_TRUE(others.hold(*user, {.count = int(limit - tasks_of_user(*user) - 2)}));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
    auto ended = run.wait_for(stop_bound + 4s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)run.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the run outlived its stop's bound";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    others.release();
    EXPECT_TRUE((*ended)->exited) << "ended by signal " << (*ended)->signal;
    EXPECT_EQ((*ended)->code, 1);
    EXPECT_GE(seconds, 7.5);
    EXPECT_EQ(read_file(work / "err.txt"), talvio::process_limit_message);
    EXPECT_TRUE(crash_reports_of(folder).empty());
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

struct CourseKillCase {
    const char* name;
    bool headless;     // the lesson restarts under xvfb-run
    bool lesson_only;  // the lesson's program is killed; else the course's own program
};

class CourseKilled : public ::testing::TestWithParam<CourseKillCase> {};

// SIGKILL to a course's own program (the first stage's child, as the out-of-memory killer sends it)
// while a lesson records: the first stage reports the crash and leaves nothing of the course, the
// lesson's run included (its hidden video, temporary folder, stop pipe, xvfb-run and X server). A
// killed lesson (under --headless, its restart) is outlived by the course, which reports it the
// same way: the lesson fails, the course ends with status 1, and nothing of the lesson's run stays. Either way every
// program of the run has ended before the files go, and the crash message is the last line on standard error: no
// encoder writes after it.
TEST_P(CourseKilled, IsReportedAndLeavesNothing) {
    const CourseKillCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    if (!program_on_path(c.headless ? "xvfb-run" : "Xvfb") || !program_on_path("ffmpeg"))
        GTEST_SKIP() << "needs a virtual X server and ffmpeg";
    RunFolder folder;
    ASSERT_TRUE(folder.make());
    const fs::path& work = folder.work;
    VirtualDisplay x;
    if (!c.headless) {
        ASSERT_TRUE(x.start(work)) << read_file(work / "xvfb.err");
        folder.env["DISPLAY"] = x.display;
    }
    std::string steps;
    for (int i = 0; i < 120; ++i) steps += std::string(i ? "," : "") + R"({"action": "wait", "hold": 0.5})";
    std::ofstream(work / "c.json") << R"({"defaults": {"size": "640x480", "renderer": "glow", "record": {"fps": 10}},)"
                                   << R"( "lessons": [{"id": "one", "steps": [)" << steps << "]}]}";
    std::ofstream(work / "in.txt");
    std::vector<std::string> argv{TALVIO_PROGRAM, "--course", (work / "c.json").string(), "--out",
                                  (work / "o").string()};
    if (c.headless) argv.push_back("--headless");
    tal::Process program = spawn(argv, folder.env, work / "out.txt", work / "err.txt", work, work / "in.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(wait_for_text(work / "o" / "one" / "one.log.jsonl", "\"step\":2,")) << read_file(work / "err.txt");
    const pid_t course = program_of_run(work.string(), program.pid(), true);
    ASSERT_GT(course, 0);
    const std::vector<pid_t> lessons = programs_under(work.string(), course);
    ASSERT_EQ(lessons.size(), 1u) << names_of(marked_processes(work.string()));
    // What the lesson is making while it records.
    bool hidden_video = false;
    for (const auto& entry : fs::directory_iterator(work / "o" / "one"))
        hidden_video = hidden_video || entry.path().filename().string().starts_with(".one.");
    EXPECT_TRUE(hidden_video);
    EXPECT_FALSE(fs::is_empty(work / "tmp"));
    // The run's X servers, in the order displays_of_run finds them.
    std::vector<pid_t> server_pids;
    for (pid_t pid : marked_processes(work.string()))
        if (command_of(pid) == "Xvfb") server_pids.push_back(pid);
    const std::vector<std::string> displays = displays_of_run(work.string());
    if (c.headless) {
        EXPECT_FALSE(displays.empty());
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(c.lesson_only ? lessons[0] : course, SIGKILL), 0);
    auto ended = program.wait_for(90s);
    ASSERT_TRUE(ended.has_value());
    if (!ended->has_value()) (void)program.kill_and_wait();
    ASSERT_TRUE(ended->has_value()) << "the course did not end";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (c.lesson_only) {
        // The course outlives its lesson: the lesson fails, and so does the course.
        EXPECT_TRUE((*ended)->exited);
        EXPECT_EQ((*ended)->code, 1);
        EXPECT_NE(read_file(work / "out.txt").find(R"({"lesson":"one","ok":false)"), std::string::npos);
    } else {
        // The first stage ends as its program did; no lesson line was written.
        EXPECT_FALSE((*ended)->exited);
        EXPECT_EQ((*ended)->signal, SIGKILL);
        EXPECT_EQ(read_file(work / "out.txt").find("\"ok\""), std::string::npos) << read_file(work / "out.txt");
    }
    const std::string err = read_file(work / "err.txt");
    const std::string message = "the run crashed: the program was ended by SIGKILL\n";
    ASSERT_GE(err.size(), message.size()) << err;
    EXPECT_EQ(err.substr(err.size() - message.size()), message) << "the message is not the last line: " << err;
    EXPECT_EQ(err.find("the run crashed"), err.rfind("the run crashed")) << "said twice: " << err;
    const auto reports = crash_reports_of(folder);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_GE(reports[0].size(), 9u);
    EXPECT_EQ(reports[0][4], "thread: unknown");
    EXPECT_EQ(reports[0][5], "message: SIGKILL");
    const std::vector<pid_t> left = left_of_run(work.string());
    EXPECT_TRUE(left.empty()) << names_of(left);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    EXPECT_TRUE(folder.files_left().empty()) << ::testing::PrintToString(folder.files_left());
    if (displays.size() == server_pids.size())
        for (size_t i = 0; i < displays.size(); ++i) expect_display_freed(displays[i], server_pids[i]);
    RecordProperty("seconds", std::to_string(seconds));
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, CourseKilled,
                         ::testing::Values(CourseKillCase{"course_on_a_display", false, false},
                                           CourseKillCase{"course_headless", true, false},
                                           CourseKillCase{"lesson_on_a_display", false, true},
                                           CourseKillCase{"lesson_headless", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
