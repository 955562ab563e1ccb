#include "automation/stop_signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <mutex>
#include <thread>

#include "app/app_options.hpp"
#include "automation/step_report.hpp"
#include "base/exit_codes.hpp"
#include "record/ffmpeg.hpp"
#include "record/recording.hpp"
#include "tal/diag.hpp"
#include "tal/process.hpp"
#include "tal/num.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr auto stopped = "stopped by {} before the run ended\n";
constexpr auto output_closed = "stopped because standard output was closed before the run ended\n";
}  // namespace msg

// The first stop, packed in one word so that a signal handler can set it: the cause in the low
// bits, and whether the restart passed it on (and reports it) above them.
constexpr int passed_on_bit = 1 << 16;
constexpr int cause_mask = passed_on_bit - 1;
constexpr int closed_output_code = cause_mask;

std::atomic<int> first_stop{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written by a signal handler");
std::atomic<bool> message_written{false};
// The handler's only way to reach the watching thread: one byte through a pipe.
int wake_pipe[2] = {-1, -1};
// The reading end of the restart's stop pipe; -1 without a restart.
int restart_pipe = -1;

std::mutex wake_lock;
std::function<void()> window_wake;

int pack(int cause, bool passed_on) {
    return (cause == closed_output ? closed_output_code : (cause & cause_mask)) | (passed_on ? passed_on_bit : 0);
}

int cause_of(int packed) {
    const int cause = packed & cause_mask;
    return cause == closed_output_code ? closed_output : cause;
}

// Async-signal-safe: an atomic exchange and a write.
void note_stop(int cause, bool passed_on) {
    const int saved_errno = errno;
    int none = 0;
    first_stop.compare_exchange_strong(none, pack(cause, passed_on));
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(wake_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

extern "C" void on_stop_signal(int signal) { note_stop(signal, false); }

// The restart's stop pipe from the environment: a pipe, never a standard stream, and never handed
// on to the programs this one starts.
int take_restart_pipe() {
    const char* text = std::getenv(stop_pipe_variable);
    if (!text) return -1;
    const std::optional<uint64_t> number = tal::read_unsigned_decimal(text);
    ::unsetenv(stop_pipe_variable);
    if (!number || *number <= 2 || *number > 65535) return -1;
    const int fd = int(*number);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
    (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

// Reads the restart's pipe once it is readable: its byte is the signal it received; its end means
// the restart is gone, which stops the run as well. False while nothing is there.
bool read_restart_pipe() {
    unsigned char byte = 0;
    const ssize_t n = ::read(restart_pipe, &byte, 1);
    if (n < 0) return false;
    note_stop(n == 1 && byte != 0 ? int(byte) : SIGTERM, true);
    return true;
}

// Ends the process now: the programs the run started first, then an unfinished video, then the
// message; a report line being written is let finish first, so standard output never ends inside a
// line.
[[noreturn]] void end_now() {
    tal::kill_started_children();
    record::remove_unfinished_videos();
    for (int tries = 0; tries < 50 && !stdout_lock().try_lock(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    report_stop();
    std::fflush(stdout);
    ::_exit(exit_failure);
}

// Waits, without polling, for a stop: a signal's byte on the wake pipe, the restart's byte or end,
// or standard output's reader gone (a pipe reports an error, a socket or terminal a hang-up). Then
// wakes the window, gives it its grace and ends the process.
void watch() {
    enum { wake = 0, restart = 1, output = 2 };
    struct pollfd fds[3] = {{wake_pipe[0], POLLIN, 0}, {restart_pipe, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
    for (;;) {
        if (::poll(fds, 3, -1) < 0) {
            // Interrupted, or short of memory for a moment: ask again.
            if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (fds[wake].revents) break;
        if (fds[restart].revents) {
            if (read_restart_pipe()) break;
            if (fds[restart].revents & (POLLERR | POLLNVAL)) fds[restart].fd = -1;
        }
        if (fds[output].revents & POLLNVAL) {
            fds[output].fd = -1;
        } else if (fds[output].revents & (POLLERR | POLLHUP)) {
            note_stop(closed_output, false);
            break;
        }
    }
    {
        std::lock_guard hold(wake_lock);
        if (window_wake) window_wake();
    }
    std::this_thread::sleep_for(stop_grace);
    end_now();
}

}  // namespace

void catch_stop_signals() {
    restart_pipe = take_restart_pipe();
    // The handlers first: from here on a stop is never lost, only noted.
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : stop_signal_numbers) ::sigaction(signal, &action, nullptr);
    // A restart that passed a stop on before this program ran has left its byte waiting.
    if (restart_pipe >= 0) {
        struct pollfd fd {
            restart_pipe, POLLIN, 0
        };
        if (::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLIN | POLLHUP))) (void)read_restart_pipe();
    }
    if (wake_pipe[0] >= 0) {
        try {
            std::thread(watch).detach();
        } catch (const std::system_error&) {
            // Without the watcher the window thread still ends the run at its next frame.
        }
    }
}

int stop_signal() {
    const int packed = first_stop.load();
    return packed == 0 ? 0 : cause_of(packed);
}

void request_stop(int cause) { note_stop(cause, false); }

void wake_window_on_stop(std::function<void()> wake) {
    std::lock_guard hold(wake_lock);
    window_wake = std::move(wake);
}

std::string signal_name(int signal) {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return fmt::format("signal {}", signal);
    }
}

std::string stop_message(int cause) {
    if (cause == closed_output) return msg::output_closed;
    return fmt::format(msg::stopped, signal_name(cause));
}

void report_stop() {
    const int packed = first_stop.load();
    if (packed == 0 || (packed & passed_on_bit)) return;
    if (message_written.exchange(true)) return;
    tal::write_error_lines(stop_message(cause_of(packed)));
}

void stop_run(AutomationRun& run, WindowSide& window, int cause) {
    if (std::holds_alternative<phase::Finished>(run.phase)) return;
    // Making the video could take long; the run was asked to stop now, and no part of it stays.
    if (run.recording) {
        record::Recording recording = std::move(*run.recording);
        run.recording.reset();
        record::abandon_recording(std::move(recording));
    }
    if (cause == stop_signal()) {
        report_stop();
    } else if (!message_written.exchange(true)) {
        tal::write_error_lines(stop_message(cause));
    }
    run.failed = true;
    (void)exit_status.exchange(exit_failure);
    run.phase = phase::Finished{};
    window.close_requested = true;
}

}  // namespace talvio
