#include "entry/end_order.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using talvio::EndOrder;

// A child that waits to be killed.
pid_t waiting_child() {
    const pid_t pid = ::fork();
    if (pid == 0)
        for (;;) ::pause();
    return pid;
}

int end_descriptor(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

struct OrderCase {
    const char* name;
    std::vector<int> watched;  // the children, in the order they are watched
    std::vector<int> ended;    // in the order they are killed
};

class EndOrderOf : public ::testing::TestWithParam<OrderCase> {};

// Every end has come before the order is read, as when the reader wakes late on a loaded machine:
// the order is that of the ends, not of the watches, nor of the descriptors.
TEST_P(EndOrderOf, EndsReadLateKeepTheOrderTheyCameIn) {
    const OrderCase& c = GetParam();
    EndOrder order;
    ASSERT_GE(order.fd(), 0);
    std::vector<pid_t> children;
    std::vector<int> fds;
    for (size_t i = 0; i < c.watched.size(); ++i) {
        children.push_back(waiting_child());
        ASSERT_GT(children.back(), 0);
        fds.push_back(end_descriptor(children.back()));
        ASSERT_GE(fds.back(), 0);
    }
    for (int child : c.watched) ASSERT_TRUE(order.watch(fds[size_t(child)], uint32_t(child)));
    for (int child : c.ended) {
        ASSERT_EQ(::kill(children[size_t(child)], SIGKILL), 0);
        // Its end has come before the next is killed.
        struct pollfd ended {
            fds[size_t(child)], POLLIN, 0
        };
        ASSERT_EQ(::poll(&ended, 1, 10000), 1);
    }
    struct pollfd ready {
        order.fd(), POLLIN, 0
    };
    ASSERT_EQ(::poll(&ready, 1, 10000), 1);
    std::vector<uint32_t> expected(c.ended.begin(), c.ended.end());
    EXPECT_EQ(order.take(), expected);
    // Each end is told once.
    EXPECT_TRUE(order.take().empty());
    for (size_t i = 0; i < children.size(); ++i) {
        order.forget(fds[i]);
        ::close(fds[i]);
        ::waitpid(children[i], nullptr, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EndOrderOf,
                         ::testing::Values(OrderCase{"watched_first_ends_first", {0, 1}, {0, 1}},
                                           OrderCase{"watched_first_ends_last", {0, 1}, {1, 0}},
                                           OrderCase{"three_in_reverse", {0, 1, 2}, {2, 1, 0}},
                                           OrderCase{"three_shuffled", {2, 0, 1}, {1, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// An end that came before its watch is told at once, and in the order of the watches among ends
// that had all come already.
TEST(EndOrderOfEnded, EndsBeforeTheWatchComeInTheOrderWatched) {
    EndOrder order;
    ASSERT_GE(order.fd(), 0);
    const pid_t first = waiting_child(), second = waiting_child();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const int first_fd = end_descriptor(first), second_fd = end_descriptor(second);
    ASSERT_GE(first_fd, 0);
    ASSERT_GE(second_fd, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_EQ(::kill(second, SIGKILL), 0);
    for (int fd : {first_fd, second_fd}) {
        struct pollfd ended {
            fd, POLLIN, 0
        };
        ASSERT_EQ(::poll(&ended, 1, 10000), 1);
    }
    ASSERT_TRUE(order.watch(second_fd, 2));
    ASSERT_TRUE(order.watch(first_fd, 1));
    EXPECT_EQ(order.take(), (std::vector<uint32_t>{2, 1}));
    EXPECT_FALSE(order.watch(-1, 3));
    for (int fd : {first_fd, second_fd}) ::close(fd);
    ::waitpid(first, nullptr, 0);
    ::waitpid(second, nullptr, 0);
}

}  // namespace
