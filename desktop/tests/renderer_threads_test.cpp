// The process limit's count at a run's start: the software renderer's threads as the renderer reads
// LP_NUM_THREADS, the smallest count of free tasks a run starts with (and one fewer, which it
// refuses), the renderer's threads found running, and the folder walk they all read /proc with.
#include "base/renderer_threads.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/folder_entries.hpp"
#include "base/process_slots.hpp"
#include "base/shortage.hpp"
#include "case_names.hpp"
#include "process_helpers.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;

struct ThreadsCase {
    const char* name;
    long processors;
    const char* asked;  // LP_NUM_THREADS; nullptr: unset
    long threads;
};

class RendererThreads : public ::testing::TestWithParam<ThreadsCase> {};

// A C integer as strtol reads it in base 0, stored in an unsigned count and held to 32; no digit
// read keeps the default of one thread a processor (none on one processor).
TEST_P(RendererThreads, AreReadAsTheRendererReadsThem) {
    const ThreadsCase& c = GetParam();
    EXPECT_EQ(talvio::software_renderer_threads(c.processors, c.asked), c.threads);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RendererThreads,
    ::testing::Values(ThreadsCase{"unset_on_four", 4, nullptr, 4}, ThreadsCase{"unset_on_one", 1, nullptr, 0},
                      ThreadsCase{"unset_on_two", 2, nullptr, 2}, ThreadsCase{"unset_on_forty", 40, nullptr, 32},
                      ThreadsCase{"plain", 4, "32", 32}, ThreadsCase{"leading_blank", 4, " 32", 32},
                      ThreadsCase{"leading_blanks_of_all_kinds", 4, "\t\n 7", 7}, ThreadsCase{"plus", 4, "+32", 32},
                      ThreadsCase{"hexadecimal", 4, "0x20", 32}, ThreadsCase{"octal", 4, "010", 8},
                      ThreadsCase{"trailing_text", 4, "32abc", 32}, ThreadsCase{"minus_one", 4, "-1", 32},
                      ThreadsCase{"zero", 4, "0", 0}, ThreadsCase{"zero_on_forty", 40, "0", 0},
                      ThreadsCase{"word", 4, "abc", 4}, ThreadsCase{"empty", 4, "", 4},
                      ThreadsCase{"blank_alone", 4, " ", 4}, ThreadsCase{"sign_alone", 4, "+", 4},
                      ThreadsCase{"huge", 4, "99999999999999999999", 32},
                      ThreadsCase{"two_to_the_32_wraps_to_zero", 4, "4294967296", 0},
                      ThreadsCase{"two_to_the_32_and_five", 4, "4294967301", 5},
                      ThreadsCase{"more_than_processors", 1, "8", 8}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoundaryCase {
    const char* name;
    long processors;
    const char* asked;  // LP_NUM_THREADS; nullptr: unset
    long least_free;    // free tasks, as the program counts them at its start, that a run starts with
};

class StartCheckBoundary : public ::testing::TestWithParam<BoundaryCase> {};

// The run starts with exactly the renderer's threads and twelve of its own free, counted once the
// first stage and the program stand among the tasks taken (so the user has two more free before
// the start), and is refused with one task fewer.
TEST_P(StartCheckBoundary, StartsAtTheNeedAndIsRefusedOneBelow) {
    const BoundaryCase& c = GetParam();
    EXPECT_EQ(talvio::least_free_processes(c.processors, c.asked), c.least_free);
    EXPECT_FALSE(talvio::too_few_processes_free(c.least_free, c.processors, c.asked));
    EXPECT_FALSE(talvio::too_few_processes_free(c.least_free + 1, c.processors, c.asked));
    EXPECT_TRUE(talvio::too_few_processes_free(c.least_free - 1, c.processors, c.asked));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StartCheckBoundary,
    ::testing::Values(BoundaryCase{"one_processor", 1, nullptr, 12}, BoundaryCase{"two_processors", 2, nullptr, 14},
                      BoundaryCase{"four_processors", 4, nullptr, 16},
                      BoundaryCase{"fifteen_processors", 15, nullptr, 27},
                      BoundaryCase{"forty_processors", 40, nullptr, 44},
                      BoundaryCase{"one_processor_eight_asked", 1, "8", 20},
                      BoundaryCase{"two_processors_blank_32_asked", 2, " 32", 44},
                      BoundaryCase{"four_processors_hexadecimal_asked", 4, "0x10", 28},
                      BoundaryCase{"four_processors_minus_one_asked", 4, "-1", 44},
                      BoundaryCase{"four_processors_none_asked", 4, "0", 12},
                      BoundaryCase{"four_processors_word_asked", 4, "abc", 16}),
    [](const auto& info) { return std::string(info.param.name); });

// Threads named as the renderer names its own are counted, and no other.
TEST(RendererThreadsRunning, CountsTheThreadsNamedAsTheRenderersOwn) {
    const long before = talvio::software_renderer_threads_running();
    ASSERT_GE(before, 0);
    std::atomic<int> named{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (const char* name : {"llvmpipe-0", "llvmpipe-1", "llvmpipe-12", "llvmpipe", "other-0"}) {
        threads.emplace_back([&, name] {
            (void)::pthread_setname_np(::pthread_self(), name);
            ++named;
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    }
    while (named < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(talvio::software_renderer_threads_running() - before, 3);
    done = true;
    for (std::thread& t : threads) t.join();
}

// A window whose renderer is no software one is never counted short, whatever its threads.
TEST(RendererShortOfThreads, NeverForAnotherRenderer) {
    EXPECT_FALSE(talvio::software_renderer_short_of_threads(nullptr));
    EXPECT_FALSE(talvio::software_renderer_short_of_threads("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"));
}

// The walk reads every name of a folder, larger than one read of the system's call, and stops when
// asked to.
TEST(FolderEntries, ReadsEveryNameAndStopsWhenAsked) {
    const fs::path work = test::make_temp_dir("folder-entries");
    std::set<std::string> written;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "entry-with-a-long-name-" + std::to_string(i);
        std::ofstream(work / name) << "x";
        written.insert(name);
    }
    const int fd = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::set<std::string> read;
    auto take = [&](const char* name) {
        read.insert(name);
        return true;
    };
    EXPECT_TRUE(talvio::for_each_entry(fd, take));
    read.erase(".");
    read.erase("..");
    EXPECT_EQ(read, written);
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    int seen = 0;
    auto stop_at_ten = [&](const char*) { return ++seen < 10; };
    EXPECT_FALSE(talvio::for_each_entry(fd, stop_at_ten));
    EXPECT_EQ(seen, 10);
    ::close(fd);
    fs::remove_all(work);
}

// The processes under /proc are the entries named by digits: this process stands among them.
TEST(FolderEntries, WalkTheProcessesUnderProc) {
    const std::string own = std::to_string(::getpid());
    bool found = false, only_digits = true;
    auto look = [&](int proc, const char* pid) {
        found = found || own == pid;
        only_digits = only_digits && std::all_of(pid, pid + std::strlen(pid), [](char c) { return c >= '0' && c <= '9'; });
        return proc >= 0;
    };
    EXPECT_TRUE(talvio::for_each_process(look));
    EXPECT_TRUE(found);
    EXPECT_TRUE(only_digits);
}

}  // namespace
