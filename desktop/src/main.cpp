// The program's entry: the command line decides the mode; window modes open the window.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/early_fault.hpp"
#include "base/end_at_once.hpp"
#include "base/stop.hpp"
#include "entry/entry.hpp"
#include "selftest/selftest.hpp"
#include "tal/memory.hpp"
#include "window/run_window.hpp"

namespace {

// A stop signal is held back from the first instruction the program runs (before the libraries'
// own start-up code and every static object): the entry then catches it, or lets it take its
// default action in the modes that are no run, and a stop that came meanwhile is taken then. A
// fault signal is caught from the same instruction on, by the early handler, until the entry
// installs the program's own (base/fault); one the first stage held across the exec comes now. The
// ledger of what the run makes is the first stage's from here on, before anything is kept.
extern "C" void hold_stops_from_the_start(int, char**, char** environment) {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : talvio::stop_signal_numbers)
        if (!talvio::stop_ignored(signal)) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    // What the run makes, and whether a crash was reported, is noted where the first stage, which
    // outlives the program, reads it: before a fault held across the exec comes to the handler.
    const size_t name = std::strlen(talvio::ledger_variable);
    for (char** entry = environment; entry && *entry; ++entry)
        if (std::strncmp(*entry, talvio::ledger_variable, name) == 0 && (*entry)[name] == '=')
            (void)talvio::share_ledger(*entry + name + 1);
    talvio::catch_faults_early(environment);
}

// Run by the loader before any library's initialisers.
[[gnu::section(".preinit_array"), gnu::used]] void (*const hold_stops_early)(int, char**, char**) =
    &hold_stops_from_the_start;

// Writes to a closed pipe become errors instead of ending the process, and a missing
// standard stream is replaced by /dev/null so that later files never take its number.
void prepare_process() {
    std::signal(SIGPIPE, SIG_IGN);
    // The program waits for the programs it starts: a SIGCHLD its caller ignored would have the
    // system reap them unseen.
    std::signal(SIGCHLD, SIG_DFL);
    tal::keep_freed_memory();
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1) {
            int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null_fd >= 0 && null_fd != fd) {
                ::dup2(null_fd, fd);
                ::close(null_fd);
            }
        }
    }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// NOTE: the window's system libraries (the session bus, the GL driver) keep allocations until exit
// that the leak checker cannot attribute: their code has no frame pointers. The program therefore
// runs without leak checking in sanitizer builds; memory errors and undefined behaviour are still
// caught, and the code below the window is leak-checked by the unit tests.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) {
    prepare_process();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = talvio::run_main(args, &talvio::run_window, &talvio::self_test);
    // Worker jobs are detached and may still read the process's run-once data (the model, the
    // description, the engine's tables): the process ends without destroying it under them.
    std::fflush(nullptr);
    talvio::end_process(status);
}
