#include "base/crash.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "case_names.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "entry/entry.hpp"
#include "base/fault.hpp"
#include "base/fault_report.hpp"
#include "base/stop.hpp"
#include "base/renderer.hpp"
#include "tal/thread.hpp"
#include "process_helpers.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;

// The folder shared by a death test and its re-run child: the parent makes it, the child finds it.
fs::path shared_dir(const char* variable) {
    if (const char* dir = std::getenv(variable)) return dir;
    fs::path dir = test::make_temp_dir("crash");
    ::setenv(variable, dir.c_str(), 1);
    return dir;
}

using test::crash_reports_in;

void panic_with_hook(const fs::path& data_home, bool on_worker) {
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    talvio::install_panic_hook();
    talvio::set_report_title("TALVIO Computational Biology");
    auto raise = [] {
        try {
            talvio::panic_here("deliberate test panic");
        } catch (const tal::Defect&) {
        }
    };
    if (on_worker) {
        std::thread worker(raise);
        worker.join();
    } else {
        raise();
    }
    std::exit(0);
}

struct CrashCase {
    const char* name;
    const char* variable;
    bool on_worker;
    const char* thread;
};

class CrashReport : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReport, WritesReportLogLineAndDefaultMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto& c = GetParam();
    fs::path home = shared_dir(c.variable);
    // A mask that lets others read the user's files: the report and the log still stay private.
    const mode_t mask = ::umask(022);
    EXPECT_EXIT(panic_with_hook(home, c.on_worker), ::testing::ExitedWithCode(0),
                std::string("thread '") + c.thread +
                    "' panicked at .*crash_test.cpp:[0-9]+:[0-9]+:\ndeliberate test panic");
    ::umask(mask);

    fs::path folder = home / "talvio";
    const std::vector<fs::path> reports = crash_reports_in(folder);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(std::regex_match(reports[0].filename().string(), std::regex("crash-[0-9]{14}\\.log")));
    for (const fs::path& file : {reports[0], folder / "talvio.log"})
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;

    auto lines = test::lines_of(test::read_file(reports[0]));
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "TALVIO Computational Biology 1.5.0 (linux x86_64)");
    EXPECT_EQ(lines[1], "renderer: none yet");
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("time: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} UTC")));
    EXPECT_EQ(lines[3], "kind: panic");
    EXPECT_EQ(lines[4], std::string("thread: ") + c.thread);
    EXPECT_EQ(lines[5], "message: deliberate test panic");
    EXPECT_TRUE(std::regex_match(lines[6], std::regex("at: .*crash_test\\.cpp:[0-9]+:[0-9]+"))) << lines[6];
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "backtrace:");

    auto log = test::log_messages(folder / "talvio.log");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(std::string("panic in thread ") + c.thread + ": deliberate test panic (", 0), 0u) << log[0];
    EXPECT_NE(log[0].find("); report " + reports[0].string()), std::string::npos) << log[0];
    fs::remove_all(home);
    ::unsetenv(c.variable);
}

INSTANTIATE_TEST_SUITE_P(Hook, CrashReport,
                         ::testing::Values(CrashCase{"first_thread", "TALVIO_TEST_CRASH_MAIN", false, "main"},
                                           CrashCase{"unnamed_worker", "TALVIO_TEST_CRASH_WORKER", true, "unnamed"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Defects that are not panics: a failed result's value taken in the program's entry, and an exception
// that leaves a worker's body. Both must end in the same crash report as a panic.
void failed_value_at_entry(const fs::path& data_home) {
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    auto runner = [](talvio::StartOptions) -> tal::Result<void> {
        tal::Result<int> failed = tal::PyError{tal::ErrorKind::Value, "deliberate failure"};
        return failed.value() > 0 ? tal::Result<void>() : tal::Result<void>();
    };
    std::exit(talvio::run_main({}, runner, [] { return 1; }));
}

void exception_on_worker(const fs::path& data_home) {
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    talvio::install_panic_hook();
    auto worker = tal::Thread::start([] { throw std::runtime_error("deliberate worker exception"); },
                                     {.name = "test-worker"});
    if (worker) worker->join();
    std::exit(0);
}

struct EscapeCase {
    const char* name;
    const char* variable;
    void (*run)(const fs::path&);
    const char* thread;
    const char* message;
    const char* place;  // the file the report's place names
};

class DefectEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(DefectEscape, EndsTheProcessWithACrashReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto& c = GetParam();
    fs::path home = shared_dir(c.variable);
    EXPECT_EXIT(c.run(home), ::testing::ExitedWithCode(tal::defect_exit_status),
                std::string("thread '") + c.thread + "' panicked at .*" + c.place + ":[0-9]+:[0-9]+:\n" + c.message);

    fs::path folder = home / "talvio";
    const std::vector<fs::path> reports = crash_reports_in(folder);
    ASSERT_EQ(reports.size(), 1u);
    auto lines = test::lines_of(test::read_file(reports[0]));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[3], "kind: panic");
    EXPECT_EQ(lines[4], std::string("thread: ") + c.thread);
    EXPECT_EQ(lines[5], std::string("message: ") + c.message);
    EXPECT_TRUE(std::regex_match(lines[6], std::regex(std::string("at: .*") + c.place + ":[0-9]+:[0-9]+"))) << lines[6];
    fs::remove_all(home);
    ::unsetenv(c.variable);
}

INSTANTIATE_TEST_SUITE_P(
    Hook, DefectEscape,
    ::testing::Values(EscapeCase{"failed_value_at_entry", "TALVIO_TEST_ESCAPE_VALUE", &failed_value_at_entry, "main",
                                 "the value of a failed result was taken: deliberate failure", "crash_test\\.cpp"},
                      EscapeCase{"exception_on_worker", "TALVIO_TEST_ESCAPE_WORKER", &exception_on_worker,
                                 "test-worker", "unexpected exception: deliberate worker exception", "thread\\.cpp"}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults of the program's own, through its fault handler: the system's fault on a bad address, an
// integer division by zero, abort, a stack that overflowed (on the first thread, and on a thread the
// program started: each runs the handler on its alternate stack), a fault while another thread
// holds the loader's lock (the handler names nothing, so it never waits for it), and two faults at
// once on two threads (the first ends the run; the second waits for it). No source place is known
// there: the report gives the addresses the handler has, and its log line the same.
int* volatile nowhere = nullptr;
volatile int zero = 0;
volatile int seven = 7;  // a dividend the compiler cannot see: 1 / x is compiled without a division
volatile int never = -1;  // a depth no call reaches: the compiler cannot see the recursion is endless

void write_nowhere() { *nowhere = 1; }
void divide_by_zero() {
    volatile int quotient = seven / zero;
    (void)quotient;
}
void abort_here() { std::abort(); }

[[gnu::noinline]] int go_deeper(int depth) {
    volatile char room[1024];
    room[0] = char(depth);
    if (depth == never) return 0;
    return go_deeper(depth + 1) + room[0];
}
void overflow_the_stack() { (void)go_deeper(0); }

void overflow_a_workers_stack() {
    auto worker = tal::Thread::start(overflow_the_stack, {.name = "test-worker"});
    if (worker) worker->join();
}

// Another thread loads a library whose constructor waits (and so holds the loader's lock) for far
// longer than the test gives the handler; the fault comes once the loading thread is inside it.
void fault_while_loading() {
    int ready[2];
    if (::pipe(ready) != 0) std::exit(3);
    ::setenv("TALVIO_TEST_LOADING_FD", std::to_string(ready[1]).c_str(), 1);
    auto loader = tal::Thread::start([&] {
        if (!::dlopen(TALVIO_SLOW_LIBRARY, RTLD_NOW)) {
            const char failed = 'f';
            (void)::write(ready[1], &failed, 1);
        }
    });
    char inside = 0;
    if (!loader || ::read(ready[0], &inside, 1) != 1 || inside != 'x') std::exit(3);
    write_nowhere();
}

void two_faults_at_once() {
    static std::atomic<int> ready{0};
    auto worker = tal::Thread::start(
        [] {
            ready += 1;
            while (ready.load() < 2) {
            }
            write_nowhere();
        },
        {.name = "test-worker"});
    ready += 1;
    while (ready.load() < 2) {
    }
    write_nowhere();
}

// The smallest table of unwind information: one entry that describes no function, and the end. A
// table registered at run time (as the software renderer registers its generated code's) makes the
// unwinder take its own lock, and allocate, on its next walk.
alignas(4) const unsigned char unwind_table[] = {
    16, 0, 0, 0,           // the entry's length
    0, 0, 0, 0,            // a common entry
    1, 0,                  // version 1, no augmentation
    1, 0x78, 16,           // code alignment 1, data alignment -8, return address in register 16
    0x0c, 7, 8, 0x90, 1,   // the frame at the stack pointer plus 8, the return address below it
    0, 0,                  // padding
    0, 0, 0, 0,            // the end of the table
};

}  // namespace
extern "C" void __register_frame(void*);
namespace {

// glibc aborts on a double free while it holds the heap's lock: a handler that unwound the stack,
// or allocated, would wait for that lock for ever.
void double_free_with_an_unwind_table() {
    __register_frame(const_cast<unsigned char*>(unwind_table));
    // Too large for the per-thread cache, and kept from the heap's top by the next block: its
    // second free is found out under the heap's lock.
    void* volatile block = std::malloc(4096);
    void* volatile next = std::malloc(64);
    std::free(block);
    std::free(block);
    std::free(next);
}

void fault_with_handler(const fs::path& data_home, void (*fault)()) {
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    talvio::set_report_title("TALVIO Computational Biology");
    talvio::catch_faults();
    fault();
    std::exit(0);
}

struct NativeFaultCase {
    const char* name;
    const char* variable;
    void (*fault)();
    int signal;
    const char* message;
    const char* thread;  // the report's thread, as a pattern
    const char* place;   // the report's "at:" text, as a pattern
    // How many frames the backtrace gives at least: a stack that overflowed has its callers' words
    // above the guard page the thread stands in.
    size_t frames = 1;
};

class NativeFault : public ::testing::TestWithParam<NativeFaultCase> {};

// How often `text` occurs in `in`.
size_t occurrences(const std::string& in, const std::string& text) {
    size_t count = 0;
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + text.size())) ++count;
    return count;
}

TEST_P(NativeFault, ReportsTheAddressesAndLogsTheReport) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto& c = GetParam();
    fs::path home = shared_dir(c.variable);
    const std::string message = std::string("the run crashed: the program was ended by ") + c.message + "\n";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EXIT(fault_with_handler(home, c.fault), ::testing::KilledBySignal(c.signal),
                ::testing::Truly([&](const std::string& err) { return occurrences(err, message) == 1; }));
    // Not a speed check: a handler that waited on the loading thread would take its whole wait (30 s).
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

    fs::path folder = home / "talvio";
    const std::vector<fs::path> reports = crash_reports_in(folder);
    ASSERT_EQ(reports.size(), 1u);
    auto lines = test::lines_of(test::read_file(reports[0]));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "TALVIO Computational Biology 1.5.0 (linux x86_64)");
    EXPECT_EQ(lines[3], "kind: signal");
    EXPECT_TRUE(std::regex_match(lines[4], std::regex(std::string("thread: (") + c.thread + ")"))) << lines[4];
    EXPECT_EQ(lines[5], std::string("message: ") + c.message);
    EXPECT_TRUE(std::regex_match(lines[6], std::regex(std::string("at: ") + c.place))) << lines[6];
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "backtrace:");
    // Raw addresses, most placed in a loaded object with their offset there, and the objects' bases.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_TRUE(std::regex_match(lines[9], std::regex("  00: 0x[0-9a-f]+( /.+\\+0x[0-9a-f]+)?"))) << lines[9];
    const std::string report = test::read_file(reports[0]);
    size_t frames = 0;
    for (size_t i = 9; i < lines.size() && std::regex_match(lines[i], std::regex("  [0-9]{2,}: 0x[0-9a-f]+.*")); ++i)
        ++frames;
    EXPECT_GE(frames, c.frames) << report;
    EXPECT_NE(report.find("\nloaded objects (base, path):\n"), std::string::npos) << report;
    EXPECT_NE(report.find("libc.so"), std::string::npos) << report;
    EXPECT_NE(report.find("addr2line"), std::string::npos) << report;

    auto log = test::lines_of(test::read_file(folder / "talvio.log"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], lines[2].substr(6) + " signal in thread " + lines[4].substr(8) + ": " + c.message + " (" +
                          lines[6].substr(4) + "); report " + reports[0].string());
    EXPECT_EQ(fs::status(folder / "talvio.log").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(home);
    ::unsetenv(c.variable);
}

INSTANTIATE_TEST_SUITE_P(
    Handler, NativeFault,
    ::testing::Values(NativeFaultCase{"bad_address", "TALVIO_TEST_FAULT_ADDRESS", &write_nowhere, SIGSEGV, "SIGSEGV",
                                      "main", "instruction 0x[0-9a-f]+, memory address 0x0"},
                      NativeFaultCase{"division_by_zero", "TALVIO_TEST_FAULT_DIVISION", &divide_by_zero, SIGFPE,
                                      "SIGFPE", "main", "instruction 0x[0-9a-f]+"},
                      NativeFaultCase{"abort", "TALVIO_TEST_FAULT_ABORT", &abort_here, SIGABRT, "SIGABRT", "main",
                                      "instruction 0x[0-9a-f]+, signal sent by this process"},
                      NativeFaultCase{"stack_overflow_on_the_first_thread", "TALVIO_TEST_FAULT_OVERFLOW",
                                      &overflow_the_stack, SIGSEGV, "SIGSEGV", "main",
                                      "instruction 0x[0-9a-f]+, memory address 0x[0-9a-f]+", 32},
                      NativeFaultCase{"stack_overflow_on_a_worker", "TALVIO_TEST_FAULT_WORKER_OVERFLOW",
                                      &overflow_a_workers_stack, SIGSEGV, "SIGSEGV", "test-worker",
                                      "instruction 0x[0-9a-f]+, memory address 0x[0-9a-f]+", 32},
                      NativeFaultCase{"while_another_thread_loads_a_library", "TALVIO_TEST_FAULT_LOADING",
                                      &fault_while_loading, SIGSEGV, "SIGSEGV", "main",
                                      "instruction 0x[0-9a-f]+, memory address 0x0"},
                      NativeFaultCase{"double_free_beside_a_registered_unwind_table", "TALVIO_TEST_FAULT_HEAP_LOCK",
                                      &double_free_with_an_unwind_table, SIGABRT, "SIGABRT", "main",
                                      "instruction 0x[0-9a-f]+, signal sent by this process"},
                      NativeFaultCase{"two_threads_at_once", "TALVIO_TEST_FAULT_TWO", &two_faults_at_once, SIGSEGV,
                                      "SIGSEGV", "main|test-worker", "instruction 0x[0-9a-f]+, memory address 0x0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The handler's work may meet something that never returns (here the stop it passes on to a
// program doing part of the run's work, into a pipe that is full and that nobody reads): its time
// bound still ends the process by the signal, with the message and the report written before.
// The faulting child is this test run again in a fresh process, as a death test's is: a child
// forked from this one would inherit what earlier tests left here (the data folder, read once per
// process, and the handlers they installed).
TEST(FaultHandlerBound, EndsTheProcessWhenItsWorkCannotFinish) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    if (const char* stops = std::getenv("TALVIO_TEST_BOUND_STOPS")) {
        talvio::pass_stops_to(std::atoi(stops));
        fault_with_handler(std::getenv("XDG_DATA_HOME"), &write_nowhere);
    }
    const fs::path home = test::make_temp_dir("bound");
    int full[2];
    ASSERT_EQ(::pipe(full), 0);
    ASSERT_EQ(::fcntl(full[1], F_SETFL, O_NONBLOCK), 0);
    for (char chunk[4096] = {}; ::write(full[1], chunk, sizeof chunk) > 0;) {
    }
    ASSERT_EQ(::fcntl(full[1], F_SETFL, 0), 0);
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    // Everything the child needs is made before the fork: between fork and exec it only moves files.
    const ::testing::TestInfo& info = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = std::string("--gtest_filter=") + info.test_suite_name() + "." + info.name();
    std::vector<std::string> env_text = {"TALVIO_TEST_BOUND_STOPS=" + std::to_string(full[1]),
                                         "XDG_DATA_HOME=" + home.string()};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("XDG_DATA_HOME=")) env_text.emplace_back(*e);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(err[1]);
    int status = 0;
    pid_t ended = 0;
    // Not a speed check: without its bound the handler would wait in the pipe for ever.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_EQ(ended, child) << "the handler did not end within its bound";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    ::close(err[0]);
    EXPECT_EQ(said, "the run crashed: the program was ended by SIGSEGV\n");
    EXPECT_EQ(crash_reports_in(home / "talvio").size(), 1u);
    ::close(full[0]);
    ::close(full[1]);
    fs::remove_all(home);
}

TEST(ThreadName, NamedUnnamedAndFirstThread) {
    EXPECT_EQ(talvio::current_thread_name(), "main");
    std::string named, unnamed;
    {
        auto a = tal::Thread::start([&] { named = talvio::current_thread_name(); }, {.name = "control-input"});
        auto b = tal::Thread::start([&] { unnamed = talvio::current_thread_name(); });
        ASSERT_TRUE(a.has_value());
        ASSERT_TRUE(b.has_value());
    }
    EXPECT_EQ(named, "control-input");
    EXPECT_EQ(unnamed, "unnamed");
}

TEST(CrashReportText, NamesTheRendererAndTheThread) {
    talvio::set_current_renderer(talvio::Renderer::Gl);
    tal::Defect defect("", "f.cpp", 3, 7);
    auto report = talvio::build_crash_report(defect, "control-input", "2026-12-12 21:53:15 UTC", "/d");
    EXPECT_EQ(report.path, fs::path("/d/crash-20261212215315.log"));
    auto lines = test::lines_of(report.text);
    EXPECT_EQ(lines[1], "renderer: gl");
    EXPECT_EQ(lines[2], "time: 2026-12-12 21:53:15 UTC");
    EXPECT_EQ(lines[4], "thread: control-input");
    EXPECT_EQ(lines[5], "message: (no message)");
    EXPECT_EQ(lines[6], "at: f.cpp:3:7");
}

// A report removed after its log line was written takes the line back, but only while it is the
// log's last: a line written since, or a log begun anew, stays as it is.
TEST(ReportLogLine, IsTakenBackOnlyWhileItIsTheLast) {
    namespace fr = talvio::fault_report;
    struct Case {
        const char* name;
        const char* after;  // written to the log after the report's line
        bool taken_back;
    };
    const fs::path dir = test::make_temp_dir("report-log");
    const std::string log = (dir / "talvio.log").string();
    for (const Case& c : {Case{"last_line", "", true}, Case{"line_written_since", "later line\n", false}}) {
        std::ofstream(log, std::ios::trunc) << "earlier line\n";
        fr::FixedText place, report;
        place << "(unknown)";
        report << "/d/crash-20261225000000.log";
        const fr::LogMark mark = fr::write_log_line(log.c_str(), 1 << 20, talvio::utc_time_at(0), SIGSEGV, "main",
                                                    place, report);
        EXPECT_EQ(mark.before, 13u) << c.name;
        EXPECT_GT(mark.after, mark.before) << c.name;
        std::ofstream(log, std::ios::app) << c.after;
        fr::take_back_log_line(log.c_str(), mark);
        const std::string text = test::read_file(log);
        if (c.taken_back) {
            EXPECT_EQ(text, "earlier line\n") << c.name;
        } else {
            EXPECT_NE(text.find("; report /d/crash-20261225000000.log\n"), std::string::npos) << c.name << text;
        }
    }
    // A line that was never written takes nothing back.
    fr::take_back_log_line(log.c_str(), fr::LogMark{});
    EXPECT_FALSE(test::read_file(log).empty());
    fs::remove_all(dir);
}

}  // namespace
