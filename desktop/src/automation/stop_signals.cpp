#include "automation/stop_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fmt/format.h>
#include <thread>

#include "app/app_options.hpp"
#include "automation/step_report.hpp"
#include "base/exit_codes.hpp"
#include "tal/diag.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr auto stopped = "stopped by {} before the run ended\n";
}  // namespace msg

std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written by a signal handler");
// The handler's only way to reach the watching thread: one byte through a pipe.
int wake_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int signal) {
    const int saved_errno = errno;
    int none = 0;
    first_signal.compare_exchange_strong(none, signal);
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(wake_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

// Waits for the first signal, gives the window thread its grace, then ends the process: a report
// line being written is let finish first, so standard output never ends inside a line.
void watch() {
    char byte = 0;
    while (::read(wake_pipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(stop_grace);
    for (int tries = 0; tries < 50 && !stdout_lock().try_lock(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    tal::write_error_lines(fmt::format(msg::stopped, signal_name(first_signal.load())));
    std::fflush(stdout);
    ::_exit(exit_failure);
}

}  // namespace

void catch_stop_signals() {
    if (::pipe2(wake_pipe, O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    if (wake_pipe[0] >= 0) {
        try {
            std::thread(watch).detach();
        } catch (const std::system_error&) {
            // Without the watcher the window thread still ends the run at its next frame.
        }
    }
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int stop_signal() { return first_signal.load(); }

std::string signal_name(int signal) {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return fmt::format("signal {}", signal);
    }
}

void stop_run(AutomationRun& run, WindowSide& window, int signal) {
    if (std::holds_alternative<phase::Finished>(run.phase)) return;
    // Making the video could take long; the run was asked to stop now.
    run.recording.reset();
    tal::write_error_lines(fmt::format(msg::stopped, signal_name(signal)));
    run.failed = true;
    (void)exit_status.exchange(exit_failure);
    run.phase = phase::Finished{};
    window.close_requested = true;
}

}  // namespace talvio
