/*
 * Runs short bodies on tal::Thread and checks what they leave behind. In the first two tests
 * look_at_self runs inside the new thread and fills a plain Seen, which may be read only after
 * join. The last test calls no join and relies on move assignment and scope exit to wait.
 */
#include "tal/thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>

namespace {

struct Seen {
    size_t stack_size = 0;
    std::string name;
};

Seen look_at_self() {
    Seen seen;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &seen.stack_size);
        pthread_attr_destroy(&attr);
    }
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen.name = name;
    return seen;
}

TEST(Thread, ComputeThreadsGetTheLargeStackByDefault) {
    Seen seen;
    auto thread = tal::Thread::start([&] { seen = look_at_self(); }, {.name = "compute"});
    ASSERT_TRUE(thread.has_value()) << thread.error().message;
    thread->join();
    EXPECT_FALSE(thread->joinable());
    EXPECT_GE(seen.stack_size, tal::compute_stack_size);
    EXPECT_EQ(seen.name, "compute");
}

TEST(Thread, SmallStackRaisedToMinimumAndLongNameCut) {
    Seen seen;
    // Linux keeps at most 15 characters of a thread name plus the terminator, so the 26 given here
    // come back as the first 15.
    auto thread = tal::Thread::start([&] { seen = look_at_self(); },
                                     {.stack_size = 1, .name = "a-name-longer-than-fifteen"});
    ASSERT_TRUE(thread.has_value());
    thread->join();
    EXPECT_GE(seen.stack_size, static_cast<size_t>(PTHREAD_STACK_MIN));
    EXPECT_EQ(seen.name, "a-name-longer-t");
}

TEST(Thread, DestroyingAndAssigningWaitForTheBody) {
    std::atomic<int> runs{0};
    {
        auto first = tal::Thread::start([&] { ++runs; });
        ASSERT_TRUE(first.has_value());
        tal::Thread moved = std::move(*first);
        EXPECT_FALSE(first->joinable());
        EXPECT_TRUE(moved.joinable());
        auto second = tal::Thread::start([&] { ++runs; });
        ASSERT_TRUE(second.has_value());
        moved = std::move(*second);
        // Only a lower bound holds, because the second body may or may not have run yet.
        EXPECT_GE(runs.load(), 1);  // assigning joined the first body
    }
    // Leaving the block destroyed moved, which waited for the second body.
    EXPECT_EQ(runs.load(), 2);
}

}  // namespace
