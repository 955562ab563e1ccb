// What a fault removes on its way out: the unplaced files of the run, and the frames of a frame list
// with its folder when the run made it; never a file it did not begin, nor a folder of the user's.
#include "base/end_at_once.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "base/early_fault.hpp"
#include "base/fault.hpp"
#include "base/run_end.hpp"
#include "base/safe_file.hpp"
#include "case_names.hpp"
#include "process_helpers.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;
using namespace talvio;

struct NumberedCase {
    const char* name;
    bool folder_made;
    bool others_file;  // a file that is no frame lies in the folder
    bool folder_left;
};

class NumberedFilesAtOnce : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(NumberedFilesAtOnce, RemovesTheFilesBegunAndTheRunsOwnEmptyFolder) {
    const NumberedCase& c = GetParam();
    const fs::path work = test::make_temp_dir("end-at-once");
    const fs::path folder = work / "v_frames";
    fs::create_directories(folder);
    for (const char* name : {"f000001.png", "f000002.png", "f000003.png"}) std::ofstream(folder / name) << "frame";
    if (c.others_file) {
        std::ofstream(folder / "mine.txt") << "mine";
        // A frame of an earlier list beyond the ones begun now.
        std::ofstream(folder / "f000009.png") << "old";
    }
    {
        NumberedFilesKept kept(folder.c_str(), "f", 6, ".png", c.folder_made);
        kept.count(3);
        remove_kept_files_at_once();
    }
    EXPECT_EQ(fs::exists(folder), c.folder_left);
    for (const char* name : {"f000001.png", "f000002.png", "f000003.png"}) EXPECT_FALSE(fs::exists(folder / name));
    if (c.others_file) {
        EXPECT_EQ(test::read_file(folder / "mine.txt"), "mine");
        EXPECT_EQ(test::read_file(folder / "f000009.png"), "old");
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberedFilesAtOnce,
                         ::testing::Values(NumberedCase{"folder_of_the_run", true, false, false},
                                           NumberedCase{"folder_of_the_run_holding_more", true, true, true},
                                           NumberedCase{"folder_of_the_user", false, false, true},
                                           NumberedCase{"folder_of_the_user_holding_more", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberedFilesAtOnce, ForgottenOrFinishedFilesStay) {
    const fs::path work = test::make_temp_dir("end-at-once");
    std::ofstream(work / "f1.png") << "frame";
    {
        NumberedFilesKept kept(work.c_str(), "f", 1, ".png", true);
        kept.count(1);
        NumberedFilesKept moved = std::move(kept);
        moved.forget();
        remove_kept_files_at_once();
    }
    EXPECT_TRUE(fs::exists(work / "f1.png"));
    fs::remove_all(work);
}

// A pending file is unfinished until it is placed: a fault removes it then, and never the file it
// was placed as.
TEST(PendingFileAtOnce, UnplacedGoesPlacedStays) {
    const fs::path work = test::make_temp_dir("end-at-once");
    PendingFile placed(work / "placed.txt", FileAccess::Private);
    PendingFile unplaced(work / "unplaced.txt", FileAccess::Private);
    ASSERT_TRUE(placed.error().empty());
    ASSERT_TRUE(unplaced.error().empty());
    const fs::path unplaced_path = unplaced.path();
    PendingFile moved = std::move(unplaced);
    ASSERT_EQ(placed.place(), "");
    remove_kept_files_at_once();
    EXPECT_TRUE(fs::exists(work / "placed.txt"));
    EXPECT_FALSE(fs::exists(unplaced_path));
    std::vector<fs::path> entries(fs::directory_iterator(work), fs::directory_iterator{});
    EXPECT_EQ(entries, std::vector<fs::path>{work / "placed.txt"});
    fs::remove_all(work);
}

// ---- the fault noted first ----

struct FirstFaultCase {
    const char* name;
    int ended_by;     // the signal the program ended by
    int noted[2];     // the faults its handler took, in order (0: none)
    int named;        // the signal that names the end
};

class FirstFault : public ::testing::TestWithParam<FirstFaultCase> {};

// Runs `body` in a process of its own, with a new shared ledger (the test's own stays as it was);
// its exit status.
template <typename Body>
int in_own_process_with_a_shared_ledger(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        char entry[128];
        if (!make_shared_ledger(entry, sizeof entry)) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// The program notes its faults in the ledger and ends: the process that outlives it names the end
// by the first fault, whatever ended the program after it, and by the program's own fault signal
// when its handler ended it. Once that program's end is reported, the next run begins without it.
TEST_P(FirstFault, NamesTheEnd) {
    const FirstFaultCase& c = GetParam();
    const int result = in_own_process_with_a_shared_ledger([&c] {
        const pid_t program = ::fork();
        if (program == 0) {
            for (int signal : c.noted)
                if (signal != 0) note_fault_first(signal);
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(program, &status, 0) != program) return 1;
        // Only the noting process takes its note back.
        forget_fault_noted();
        if (signal_naming_the_end(c.ended_by) != c.named) return 2;
        forget_end_reported_by(program);
        return signal_naming_the_end(c.ended_by) == c.ended_by ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFault,
    ::testing::Values(FirstFaultCase{"kill_after_a_segv", SIGKILL, {SIGSEGV, 0}, SIGSEGV},
                      FirstFaultCase{"file_size_limit_after_a_bus_error", SIGXFSZ, {SIGBUS, 0}, SIGBUS},
                      FirstFaultCase{"kill_after_two_faults", SIGKILL, {SIGSEGV, SIGABRT}, SIGSEGV},
                      FirstFaultCase{"the_handlers_own_end", SIGABRT, {SIGSEGV, 0}, SIGABRT},
                      FirstFaultCase{"kill_without_a_fault", SIGKILL, {0, 0}, SIGKILL},
                      FirstFaultCase{"stop_without_a_fault", SIGTERM, {0, 0}, SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// A fault that came where a stop owned the end is taken back by its handler: a kill after it is
// said as the kill.
TEST(FirstFault, TakenBackByItsOwnProcess) {
    const int result = in_own_process_with_a_shared_ledger([] {
        note_fault_first(SIGSEGV);
        if (signal_naming_the_end(SIGKILL) != SIGSEGV) return 1;
        forget_fault_noted();
        return signal_naming_the_end(SIGKILL) == SIGKILL ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

struct CutShortCase {
    const char* name;
    const char* text;  // what the program wrote in its report before it was killed
    bool written;      // it noted the report as written
    bool stands;       // the report is the run's one report
    bool kept;         // its file is there after
};

class ReportCutShort : public ::testing::TestWithParam<CutShortCase> {};

// A program killed as it writes its crash report: the process that outlives it removes one a kill
// cut short before its head was whole and writes its own in its place; one whose head is whole is
// the run's report. A report noted as written is never touched here.
TEST_P(ReportCutShort, GoesOrStands) {
    const CutShortCase& c = GetParam();
    const fs::path work = test::make_temp_dir("cut-short");
    const std::string report = (work / "crash-20260101000000.log").string();
    const int result = in_own_process_with_a_shared_ledger([&] {
        const pid_t program = ::fork();
        if (program == 0) {
            note_report_begun(report.c_str());
            std::ofstream(report) << c.text;
            if (c.written) note_report_written();
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(program, &status, 0) != program) return 1;
        return report_begun_stands() == c.stands ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fs::exists(report), c.kept);
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCutShort,
    ::testing::Values(CutShortCase{"empty", "", false, false, false},
                      CutShortCase{"half_its_head", "TALVIO 1.5.0\nrenderer: glow\nkind: sig", false, false, false},
                      CutShortCase{"its_head_whole", "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n  00: 0x", false, true,
                                   true},
                      CutShortCase{"noted_as_written", "TALVIO 1.5.0\n", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct StandingLogCase {
    const char* name;
    const char* log;  // the log as the program left it (nullptr: no log yet)
};

class StandingReportLog : public ::testing::TestWithParam<StandingLogCase> {};

// A kill between a report's whole head and its line in the log: the report stands as the run's
// one, and the process that outlives the program writes the missing line, once, never a second.
TEST_P(StandingReportLog, NamesTheReportOnce) {
    const StandingLogCase& c = GetParam();
    const fs::path work = test::make_temp_dir("standing-log");
    const std::string report = (work / "crash-20260101000000.log").string();
    const std::string named = "; report " + report + "\n";
    std::string log_text = c.log ? c.log : "";
    const size_t at = log_text.find("{report}");
    if (at != std::string::npos) log_text.replace(at, 8, report);
    if (c.log) std::ofstream(work / "talvio.log") << log_text;
    const int result = in_own_process_with_a_shared_ledger([&] {
        const pid_t program = ::fork();
        if (program == 0) {
            note_report_begun(report.c_str());
            std::ofstream(report) << "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n  00: 0x";
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(program, &status, 0) != program) return 1;
        report_end_seen_from_outside(SIGSEGV, false, true);
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(fs::exists(report));
    const std::string logged = test::read_file(work / "talvio.log");
    size_t lines = 0;
    for (size_t from = 0; (from = logged.find(named, from)) != std::string::npos; from += named.size()) ++lines;
    EXPECT_EQ(lines, 1u) << logged;
    EXPECT_NE(logged.find(" signal in thread "), std::string::npos) << logged;
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandingReportLog,
    ::testing::Values(StandingLogCase{"no_log_yet", nullptr},
                      StandingLogCase{"log_without_its_line", "2026-01-01 00:00:00 UTC start TALVIO\n"},
                      StandingLogCase{"line_written_before_the_kill",
                                      "2026-01-01 00:00:00 UTC signal in thread main: SIGSEGV (here); report "
                                      "{report}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a report cut short, the renderer it names, and the crash message ----

struct MarkCase {
    const char* name;
    const char* text;      // what the program wrote in its report before it was killed
    bool written;          // it noted the report as written (its head and log line were)
    const char* expected;  // the report after the process that outlives the program saw the end
};

class CutReportMark : public ::testing::TestWithParam<MarkCase> {};

// A report a kill cut short is marked as cut where it stands, on a line of its own, once; a whole
// one (its closing line last) is left as it is.
TEST_P(CutReportMark, EveryReportLeftIsWholeOrMarked) {
    const MarkCase& c = GetParam();
    const fs::path work = test::make_temp_dir("cut-mark");
    const std::string report = (work / "crash-20260101000000.log").string();
    const int result = in_own_process_with_a_shared_ledger([&] {
        const pid_t program = ::fork();
        if (program == 0) {
            note_report_begun(report.c_str());
            std::ofstream(report) << c.text;
            if (c.written) note_report_written();
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(program, &status, 0) != program) return 1;
        report_end_seen_from_outside(SIGSEGV, false, !c.written);
        // Seen a second time (a course's next look): marked once.
        report_end_seen_from_outside(SIGSEGV, false, false);
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(test::read_file(report), c.expected);
    fs::remove_all(work);
}

constexpr const char* cut_head = "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CutReportMark,
    ::testing::Values(
        MarkCase{"cut_inside_a_frame", "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n  00: 0x4012", true,
                 "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n  00: 0x4012\n(cut short here: the program was ended before "
                 "this report was written whole)\n"},
        MarkCase{"cut_after_a_whole_frame", "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n  00: 0x4012\n", true,
                 "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n  00: 0x4012\n(cut short here: the program was ended before "
                 "this report was written whole)\n"},
        MarkCase{"cut_before_its_log_line", cut_head, false,
                 "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n(cut short here: the program was ended before this report was "
                 "written whole)\n"},
        MarkCase{"whole", "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n  00: 0x4012\nend of report\n", true,
                 "TALVIO 1.5.0\nat: 0x1\n\nbacktrace:\n  00: 0x4012\nend of report\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RendererCase {
    const char* name;
    const char* noted;  // the renderer the program's window was drawn with (nullptr: none)
    const char* line;
};

class ShortReportRenderer : public ::testing::TestWithParam<RendererCase> {};

// The short report of the process that outlives the program names the renderer the program's
// window had, as the program's own report would, and ends with the closing line.
TEST_P(ShortReportRenderer, NamesTheWindowsRenderer) {
    const RendererCase& c = GetParam();
    const fs::path work = test::make_temp_dir("short-renderer");
    const std::string data = "XDG_DATA_HOME=" + work.string();
    const int result = in_own_process_with_a_shared_ledger([&] {
        char* environment[] = {const_cast<char*>(data.c_str()), nullptr};
        catch_faults_early(environment);
        const pid_t program = ::fork();
        if (program == 0) {
            if (c.noted) note_renderer(c.noted);
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(program, &status, 0) != program) return 1;
        report_end_seen_from_outside(SIGKILL, false, true);
        return 0;
    });
    EXPECT_EQ(result, 0);
    std::vector<fs::path> reports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(work / "talvio", ec))
        if (entry.path().filename().string().starts_with("crash-")) reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::vector<std::string> lines = test::lines_of(test::read_file(reports[0]));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], c.line);
    EXPECT_EQ(lines.back(), "end of report");
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortReportRenderer,
                         ::testing::Values(RendererCase{"window_open", "glow", "renderer: glow"},
                                           RendererCase{"before_any_window", nullptr, "renderer: none yet"}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Output { pipe, file };

struct MessageCase {
    const char* name;
    Output output;
    bool killed;      // killed right after the message's note, before its write
    bool file_grew;   // something else was written to the file first (it grew past the note)
    bool said;        // the message counts as said by the program
};

class CrashMessageNote : public ::testing::TestWithParam<MessageCase> {};

void kill_this_process() { ::raise(SIGKILL); }

void grow_and_kill_this_process() {
    (void)!::write(STDERR_FILENO, "x", 1);
    ::raise(SIGKILL);
}

// A program killed as it was about to write the crash message has not said it: the process that
// outlives it says it once. A file that grew since the note took the message; a pipe tells nothing
// afterwards, and only a write that returned counts there.
TEST_P(CrashMessageNote, CountsOnlyWhatWasWritten) {
    const MessageCase& c = GetParam();
    const fs::path work = test::make_temp_dir("message-note");
    const fs::path file = work / "err.txt";
    int pipe_ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const int result = in_own_process_with_a_shared_ledger([&] {
        // Standard error is shared with the program, as the first stage shares it.
        const int err = c.output == Output::pipe ? pipe_ends[1]
                                                 : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) return 5;
        const pid_t program = ::fork();
        if (program == 0) {
            if (c.killed) call_before_crash_message_write(c.file_grew ? grow_and_kill_this_process : kill_this_process);
            ::_exit(say_crash_message(SIGSEGV, 1000) ? 0 : 2);
        }
        int status = 0;
        if (::waitpid(program, &status, 0) != program) return 1;
        if (c.killed != (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) return 3;
        return crash_message_said_by() == (c.said ? program : 0) ? 0 : 4;
    });
    ::close(pipe_ends[1]);
    std::string piped;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) piped.append(buffer, size_t(n));
    ::close(pipe_ends[0]);
    EXPECT_EQ(result, 0);
    const std::string taken = c.output == Output::pipe ? piped : test::read_file(file);
    EXPECT_EQ(taken.find("the run crashed") != std::string::npos, c.said && !c.killed) << taken;
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrashMessageNote,
    ::testing::Values(MessageCase{"pipe_written", Output::pipe, false, false, true},
                      MessageCase{"pipe_killed_after_the_note", Output::pipe, true, false, false},
                      MessageCase{"file_written", Output::file, false, false, true},
                      MessageCase{"file_killed_after_the_note", Output::file, true, false, false},
                      MessageCase{"file_that_grew_after_the_note", Output::file, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Handler { program, early };

struct StopOwnsCase {
    const char* name;
    Handler handler;
};

class FaultWhileAStopEnds : public ::testing::TestWithParam<StopOwnsCase> {};

// Whether the thread waits in the kernel, as a fault's handler does once it has given the end to
// its owner (a sleep, or a pause for ever).
bool waits_in_the_kernel(pid_t pid, pid_t thread) {
    const std::string call =
        test::read_file(fs::path("/proc") / std::to_string(pid) / "task" / std::to_string(thread) / "syscall");
    for (const char* waiting : {"34 ", "35 ", "230 "})
        if (call.starts_with(waiting)) return true;
    return false;
}

// A fault of the program's own (not one sent to it) on a thread while a stop owns the run's end
// changes nothing of that end: its handler takes its note back, and a kill that then ends the
// program is named as the kill, never as the fault.
TEST_P(FaultWhileAStopEnds, LeavesTheEndToTheStop) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps the fault signals for itself";
#endif
    const StopOwnsCase& c = GetParam();
    const int result = in_own_process_with_a_shared_ledger([&c] {
        int told[2];
        if (::pipe(told) != 0) return 1;
        const pid_t program = ::fork();
        if (program == 0) {
            if (c.handler == Handler::program) {
                catch_faults();
            } else {
                char* environment[] = {nullptr};
                catch_faults_early(environment);
            }
            if (!claim_end(EndCause::stop)) ::_exit(2);
            std::thread([&told] {
                const pid_t thread = pid_t(::syscall(SYS_gettid));
                (void)!::write(told[1], &thread, sizeof thread);
                __builtin_trap();
            }).detach();
            for (;;) ::pause();
        }
        pid_t thread = 0;
        if (::read(told[0], &thread, sizeof thread) != ssize_t(sizeof thread)) return 3;
        bool waiting = false;
        for (int tries = 0; tries < 30000 && !waiting; ++tries) {
            waiting = waits_in_the_kernel(program, thread);
            if (!waiting) ::usleep(1000);
        }
        ::kill(program, SIGKILL);
        int status = 0;
        if (::waitpid(program, &status, 0) != program) return 4;
        if (!waiting) return 5;
        return signal_naming_the_end(SIGKILL) == SIGKILL ? 0 : 6;
    });
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultWhileAStopEnds,
                         ::testing::Values(StopOwnsCase{"programs_handler", Handler::program},
                                           StopOwnsCase{"early_handler", Handler::early}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
