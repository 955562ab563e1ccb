// The limits a run's encoder meets and the CPU time limit, judged process by process: the encoder's
// threads are bounded and its memory is counted by the video's size; a recording the memory limits
// leave no room for is refused before the encoder starts, naming what it needs; an encoder that ran
// into a limit is named by that limit, never by the broken pipe that followed; and a SIGKILL is the
// CPU time limit only when the process that ended had used that time itself, never by what its
// children used.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/cpu_limit.hpp"
#include "base/shortage.hpp"
#include "case_names.hpp"
#include "record/ffmpeg.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;
using namespace talvio::record;

// Sets a limit for the test's length, and gives the old one back after.
class HeldLimit {
public:
    HeldLimit(int resource, rlim_t soft) : m_resource(resource) {
        m_set = ::getrlimit(resource, &m_before) == 0 && (m_before.rlim_max == RLIM_INFINITY || soft <= m_before.rlim_max);
        if (!m_set) return;
        struct rlimit now = m_before;
        now.rlim_cur = soft;
        m_set = ::setrlimit(resource, &now) == 0;
    }
    ~HeldLimit() {
        if (m_set) (void)::setrlimit(m_resource, &m_before);
    }
    bool set() const { return m_set; }

private:
    int m_resource;
    struct rlimit m_before {};
    bool m_set = false;
};

void burn_cpu(double seconds) {
    const std::clock_t until = std::clock() + std::clock_t(seconds * CLOCKS_PER_SEC);
    volatile unsigned long spin = 0;
    while (std::clock() < until) spin = spin + 1;
}

// The encoder is started on that many processors, and counts its threads by them; the run keeps
// all of its own.
TEST(EncoderThreads, AreBoundedWhateverTheProcessors) {
    EXPECT_GE(encoder_threads(), 1);
    EXPECT_LE(encoder_threads(), largest_encoder_threads);
    char folder_name[] = "/tmp/talvio-encoder-threads-XXXXXX";
    ASSERT_NE(::mkdtemp(folder_name), nullptr);
    const std::filesystem::path folder(folder_name);
    const std::filesystem::path stand_in = folder / "ffmpeg";
    std::ofstream(stand_in) << "#!/bin/sh\nnproc > '" << (folder / "processors").string() << "'\ncat > /dev/null\n";
    std::filesystem::permissions(stand_in, std::filesystem::perms::owner_all);
    const long before = usable_processors();
    {
        auto encoder = start_encoder(stand_in.string(), 64, 48, 10, (folder / "v.mp4").string());
        ASSERT_TRUE(encoder) << encoder.error().message;
        EXPECT_EQ(usable_processors(), before);
        (void)finish_encoder(*encoder, std::chrono::seconds(10));
    }
    std::ifstream said(folder / "processors");
    long processors = 0;
    said >> processors;
    EXPECT_EQ(processors, std::min(before, largest_encoder_threads));
    std::filesystem::remove_all(folder);
}

// The floor's least memory holds a recording of 1920x1080; the largest window the scripts allow
// does not fit it, nor the floor on fifteen processors.
TEST(EncoderMemory, GrowsWithTheVideosSize) {
    EXPECT_LE(encoder_memory_mib(1320, 860), encoder_memory_mib(1920, 1080));
    EXPECT_LE(encoder_memory_mib(1920, 1080), 1280);
    EXPECT_GT(encoder_memory_mib(7680, 4320), 1968);
}

struct RefusalCase {
    const char* name;
    int resource;
    rlim_t mib;
    uint32_t width, height;
    const char* words;  // none: not refused
};

class EncoderMemoryRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EncoderMemoryRefusal, NamesWhatTheRecordingNeeds) {
    const RefusalCase& c = GetParam();
    // Judged in a child of its own: the tests' own address space may be above the limit.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        HeldLimit held(c.resource, c.mib * 1024 * 1024);
        if (!held.set()) ::_exit(3);
        const std::optional<std::string> said = encoder_memory_refusal(c.width, c.height);
        const std::string text = said ? "1" + *said : "0";
        if (::write(pipe_ends[1], text.data(), text.size()) != ssize_t(text.size())) ::_exit(4);
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "the limit cannot be set here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_FALSE(text.empty());
    const std::optional<std::string> refusal =
        text[0] == '1' ? std::optional<std::string>(text.substr(1)) : std::nullopt;
    if (c.words == nullptr) {
        EXPECT_FALSE(refusal) << *refusal;
        return;
    }
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(c.words), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find(std::to_string(encoder_memory_mib(c.width, c.height)) + " MiB"), std::string::npos)
        << *refusal;
    EXPECT_NE(refusal->find(std::to_string(c.mib) + " MiB"), std::string::npos) << *refusal;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderMemoryRefusal,
    ::testing::Values(RefusalCase{"full_hd_at_the_least_floor", RLIMIT_AS, 1280, 1920, 1080, nullptr},
                      RefusalCase{"eight_k_at_the_floor_of_fifteen", RLIMIT_AS, 1968, 7680, 4320,
                                  "a recording of 7680x4320 needs"},
                      RefusalCase{"four_k_under_a_data_limit", RLIMIT_DATA, 2048, 3840, 2160,
                                  "the data segment limit (ulimit -d) is 2048 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CauseCase {
    const char* name;
    const char* err;       // the encoder's kept words
    bool at_cpu_limit;     // its own CPU time reached the soft limit
    const char* expected;  // none: no limit is named
};

class EncoderLimitCause : public ::testing::TestWithParam<CauseCase> {};

TEST_P(EncoderLimitCause, NamesTheLimitNotTheBrokenPipe) {
    const CauseCase& c = GetParam();
    std::optional<HeldLimit> cpu;
    if (c.at_cpu_limit) {
        cpu.emplace(RLIMIT_CPU, 100000);
        if (!cpu->set()) GTEST_SKIP() << "the CPU time limit cannot be set here";
    }
    const std::optional<std::string> cause = encoder_limit_cause(c.err, c.at_cpu_limit ? 100000.0 : -1.0);
    if (c.expected == nullptr) {
        EXPECT_FALSE(cause) << *cause;
        return;
    }
    ASSERT_TRUE(cause);
    EXPECT_NE(cause->find(c.expected), std::string::npos) << *cause;
    EXPECT_EQ(cause->find('\n'), std::string::npos) << *cause;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderLimitCause,
    ::testing::Values(
        CauseCase{"cpu_time", "", true, "the run ran out of CPU time: raise the CPU time limit (ulimit -t)"},
        CauseCase{"x264_malloc", "x264 [error]: malloc of size 4612516 failed\n", false, "the encoder ran out of memory"},
        CauseCase{"system_words_for_memory", "Error while opening encoder: Cannot allocate memory\n", false,
                  "the encoder ran out of memory"},
        CauseCase{"threads_that_cannot_start", "x264 [error]: pthread_create failed: Resource temporarily unavailable\n",
                  false, "could not start a thread"},
        CauseCase{"full_disk_is_no_limit", "Error writing trailer: No space left on device\n", false, nullptr},
        CauseCase{"nothing_said", "", false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A child that ran another program and reaped it: its own time leaves that program's out.
TEST(OwnCpuSeconds, LeaveOutWhatTheChildrenUsed) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            burn_cpu(0.6);
            ::_exit(0);
        }
        int status = 0;
        (void)::waitpid(grandchild, &status, 0);
        ::_exit(0);
    }
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
    const double own = own_cpu_seconds(child);
    struct rusage usage {};
    int status = 0;
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    const double counted = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    ASSERT_GE(own, 0.0);
    EXPECT_LT(own, 0.3);
    EXPECT_GE(counted, 0.5) << "the system's count of the child takes in what it waited for";
    EXPECT_LT(own_cpu_seconds(child), 0.0) << "a reaped process has nothing left to read";
}

struct KillCase {
    const char* name;
    rlim_t soft, hard;
    int signal;
    double own_seconds;  // negative: could not be read
    bool limit;
};

class CpuLimitEnd : public ::testing::TestWithParam<KillCase> {};

TEST_P(CpuLimitEnd, IsJudgedByTheEndedProcessAlone) {
    const KillCase& c = GetParam();
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_CPU, &before), 0);
    if (before.rlim_max != RLIM_INFINITY) GTEST_SKIP() << "a CPU time limit is set on the tests";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The judgement reads the process's own limits: set here, away from the tests.
        struct rlimit limit {
            c.soft, c.hard
        };
        if (::setrlimit(RLIMIT_CPU, &limit) != 0) ::_exit(3);
        ::_exit(ended_by_cpu_limit(c.signal, c.own_seconds) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3);
    EXPECT_EQ(WEXITSTATUS(status) == 1, c.limit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CpuLimitEnd,
    ::testing::Values(
        KillCase{"sigxcpu_at_the_soft_limit", 6, 7, SIGXCPU, 6.0, true},
        KillCase{"sigkill_at_the_hard_limit", 6, 7, SIGKILL, 7.0, true},
        // The encoder used 5.7 s and the program 1.1 s when another process killed it.
        KillCase{"sigkill_with_the_childrens_time_above_the_limit", 6, 7, SIGKILL, 1.1, false},
        KillCase{"sigkill_of_unknown_use_under_a_larger_limit", 6, 7, SIGKILL, -1.0, false},
        KillCase{"sigkill_of_unknown_use_at_one_second", 1, 1, SIGKILL, -1.0, true},
        KillCase{"segv_is_never_the_limit", 6, 7, SIGSEGV, 7.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
