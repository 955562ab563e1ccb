// What a fault removes on its way out: the unplaced files of the run, and the frames of a frame list
// with its folder when the run made it; never a file it did not begin, nor a folder of the user's.
#include "base/end_at_once.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "base/early_fault.hpp"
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

}  // namespace
