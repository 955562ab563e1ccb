// How many of the process limit's tasks a process holds, read from its /proc status file: the
// whole file, however long the group list before its "Threads:" line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/process_slots.hpp"

namespace {

// A status file as the kernel writes one, with `groups` supplementary groups.
std::string status_text(long uid, int groups, const char* threads_line) {
    std::string text =
        "Name:\tworker\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t4242\nNgid:\t0\nPid:\t4242\n"
        "PPid:\t1\nTracerPid:\t0\n";
    text += "Uid:\t" + std::to_string(uid) + "\t" + std::to_string(uid) + "\t0\t" + std::to_string(uid) + "\n";
    text += "Gid:\t100\t100\t100\t100\nFDSize:\t64\nGroups:\t";
    for (int g = 0; g < groups; ++g) text += std::to_string(100000 + g) + " ";
    text += "\nNStgid:\t4242\nNSpid:\t4242\nVmPeak:\t  10000 kB\nVmRSS:\t   5000 kB\n";
    text += threads_line;
    text += "SigQ:\t0/127000\nCpus_allowed_list:\t0-15\nvoluntary_ctxt_switches:\t10\n";
    return text;
}

long tasks_read_from(const std::string& text, long uid) {
    char path[] = "/tmp/talvio-status-XXXXXX";
    const int fd = ::mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
    ::lseek(fd, 0, SEEK_SET);
    const long tasks = talvio::tasks_in_status(fd, uid);
    ::close(fd);
    ::unlink(path);
    return tasks;
}

struct StatusCase {
    const char* name;
    int groups;
    const char* threads_line;
    long uid_asked;
    long tasks;
};

class ProcessStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ProcessStatus, CountsTheThreadsOfTheUsersProcess) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(tasks_read_from(status_text(1000, c.groups, c.threads_line), c.uid_asked), c.tasks);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessStatus,
                         ::testing::Values(StatusCase{"few_groups", 3, "Threads:\t100\n", 1000, 100},
                                           // 2000 groups put "Threads:" past 12 KB of the file, and one line is longer
                                           // than any buffer that reads it.
                                           StatusCase{"two_thousand_groups", 2000, "Threads:\t100\n", 1000, 100},
                                           StatusCase{"another_users_process", 2000, "Threads:\t100\n", 1001, 0},
                                           StatusCase{"no_threads_line_is_one_task", 2000, "", 1000, 1},
                                           StatusCase{"no_groups", 0, "Threads:\t7\n", 1000, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessStatus, ALastLineWithoutItsLineBreakIsRead) {
    EXPECT_EQ(tasks_read_from("Uid:\t5\t5\t5\t5\nThreads:\t9", 5), 9);
    EXPECT_EQ(tasks_read_from("", 5), 0);
}

}  // namespace
