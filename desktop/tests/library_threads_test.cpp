// A system library that cannot start a thread: GLib stops the program with a breakpoint trap when
// the system refuses one (the figures' text layout starts its own). The run ends by the shortage's
// rule instead: the line that names the limit, status 1, and no crash.
#include <gtest/gtest.h>

#include <glib.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/library_threads.hpp"
#include "entry/entry.hpp"
#include "base/stop.hpp"

namespace {

struct MessageCase {
    const char* message;
    int cause;
};

class LibraryMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(LibraryMessage, NamesAShortageOnlyForTheSystemsWordsOfOne) {
    const MessageCase& c = GetParam();
    EXPECT_EQ(talvio::shortage_in_library_message(c.message), c.cause) << (c.message ? c.message : "(none)");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryMessage,
    ::testing::Values(
        MessageCase{"creating thread '[pango] FcFontSetMatch': Error creating thread: Resource temporarily unavailable",
                    talvio::no_thread},
        MessageCase{"creating thread 'gmain': Error creating thread: Cannot allocate memory", talvio::no_thread},
        // Any other reason is no limit: the library's own abort, a defect.
        MessageCase{"creating thread 'gmain': Error creating thread: Invalid argument", 0},
        MessageCase{"Creating pipes for GWakeup: Too many open files\n", talvio::no_descriptor},
        MessageCase{"Creating pipes for GWakeup: Too many open files in system", talvio::no_descriptor},
        MessageCase{"Creating pipes for GWakeup: Bad file descriptor", 0},
        // The words must open the message: a quoted one is another message.
        MessageCase{"could not load: creating thread 'x': Error creating thread: Resource temporarily unavailable", 0},
        MessageCase{"Resource temporarily unavailable", 0}, MessageCase{"", 0}, MessageCase{nullptr, 0}));

gpointer nothing(gpointer) { return nullptr; }

// In the child of a death test: the process limit binds it, with no room for one more thread. The
// superuser is not held to the limit, so it first becomes a user of no process.
void leave_no_room_for_a_thread() {
    if (::geteuid() == 0) {
        uid_t uid = 64250;
        while (::getpwuid(uid) != nullptr) ++uid;
        if (::syscall(SYS_setresgid, uid, uid, uid) != 0 || ::syscall(SYS_setresuid, uid, uid, uid) != 0) ::_exit(7);
    }
    struct rlimit limit {};
    (void)::getrlimit(RLIMIT_NPROC, &limit);
    limit.rlim_cur = 1;
    if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(8);
}

// The real failure, not a stand-in: GLib's own thread start, refused by the system.
TEST(LibraryThreads, AThreadGLibCannotStartEndsTheRunNamingTheProcessLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            leave_no_room_for_a_thread();
            talvio::catch_library_thread_failures();
            GThread* thread = g_thread_new("probe", nothing, nullptr);
            // Started after all: the limit did not bind, and the test says so by its status.
            if (thread != nullptr) g_thread_join(thread);
            ::_exit(9);
        },
        // The line ends what is said (a note that the data folder is another user's may come first).
        ::testing::ExitedWithCode(1),
        "(^|\n)the run could not start a thread: raise the process limit \\(ulimit -u\\)\n$");
}

// GLib's message when the system refuses a thread, as GLib itself logs it.
void glib_cannot_start_a_thread() {
    g_log("GLib", G_LOG_LEVEL_ERROR, "%s",
          "creating thread '[pango] FcFontSetMatch': Error creating thread: Resource temporarily unavailable");
}

tal::Result<void> window_that_meets_it(talvio::StartOptions) {
    glib_cannot_start_a_thread();
    return {};
}

int self_test_that_meets_it() {
    glib_cannot_start_a_thread();
    return 0;
}

// The guard is taken before the program chooses its mode, so a mode that composes text (the self-
// test, the window) ends by it whenever the library fails, at no particular moment.
TEST(LibraryThreads, EveryModeEndsByTheGuard) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"talvio", "--selftest"}, std::vector<std::string>{"talvio", "--size", "800x600"}}) {
        EXPECT_EXIT(
            {
                (void)talvio::run_program(args, window_that_meets_it, self_test_that_meets_it);
                ::_exit(9);
            },
            ::testing::ExitedWithCode(1),
            "(^|\n)the run could not start a thread: raise the process limit \\(ulimit -u\\)\n$")
            << args[1];
    }
}

// Any other fatal message of GLib is its own abort, as before.
TEST(LibraryThreads, AnyOtherFatalMessageStaysTheLibrarysAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            talvio::catch_library_thread_failures();
            g_error("a defect: %s", "creating thread 'x': Error creating thread: Resource temporarily unavailable");
        },
        "a defect");
}

}  // namespace
