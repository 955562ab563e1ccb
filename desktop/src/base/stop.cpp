#include "base/stop.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <mutex>
#include <optional>
#include <thread>

#include "base/end_at_once.hpp"
#include "base/fault_report.hpp"
#include "base/run_end.hpp"
#include "tal/thread.hpp"

#include "base/exit_codes.hpp"
#include "base/run_folder.hpp"
#include "base/shortage.hpp"
#include "base/stop_pipe.hpp"
#include "tal/diag.hpp"
#include "tal/process.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr auto stopped = "stopped by {} before the run ended\n";
constexpr auto output_closed = "stopped because standard output was closed before the run ended\n";
constexpr auto server_ended = "the X server ended before the run did\n";
}  // namespace msg

// The first stop, packed in one word so that a signal handler can set it: the cause in the low
// bits, and whether the restart passed it on (and reports it) above them.
constexpr int passed_on_bit = 1 << 16;
constexpr int cause_mask = passed_on_bit - 1;
constexpr int closed_output_code = cause_mask;
constexpr int server_lost_code = cause_mask - 1;
// The shortages follow below: no_thread, no_process, no_descriptor, no_cpu_time.
constexpr int shortage_code = cause_mask - 2;

// How long a lost X server's stop lets a fault that came while the process was held claim first.
constexpr int lost_server_grace_ms = 20;

std::atomic<int> first_stop{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written by a signal handler");
std::atomic<bool> message_written{false};
// The handler's only way to reach the watching thread: one byte through a pipe.
int wake_pipe[2] = {-1, -1};
// The reading end of the stop pipe of the run that started this one; -1 without one.
int restart_pipe = -1;
// The writing end of the stop pipe of the program this one runs a part of its work in; -1 for none.
std::atomic<int> child_pipe{-1};
std::chrono::milliseconds watcher_grace = stop_grace;
// Set when stops are caught; and when no watching thread could start, so that an alarm keeps the
// stop's grace instead.
std::atomic<bool> stops_are_caught{false};
std::atomic<bool> grace_by_alarm{false};

std::mutex wake_lock;
std::function<void()> window_wake;

// The cleanups of the layers above, for an end at once: a fixed table, filled at start.
constexpr size_t most_end_cleanups = 8;
std::atomic<void (*)()> end_cleanups[most_end_cleanups];

int pack(int cause, bool passed_on) {
    const int code = cause == closed_output                       ? closed_output_code
                     : cause == server_lost                       ? server_lost_code
                     : cause <= no_thread && cause >= no_cpu_time ? shortage_code - (no_thread - cause)
                                                                  : (cause & cause_mask);
    return code | (passed_on ? passed_on_bit : 0);
}

}  // namespace

std::recursive_mutex& stdout_lock() {
    static std::recursive_mutex lock;
    return lock;
}

namespace {

int cause_of(int packed) {
    const int cause = packed & cause_mask;
    if (cause <= shortage_code && cause >= shortage_code - (no_thread - no_cpu_time))
        return no_thread - (shortage_code - cause);
    return cause == closed_output_code ? closed_output : cause == server_lost_code ? server_lost : cause;
}

// What a shortage cause says ran out; none for any other cause.
std::optional<Shortage> shortage_of_cause(int cause) {
    switch (cause) {
    case no_thread: return Shortage::thread;
    case no_process: return Shortage::process;
    case no_descriptor: return Shortage::descriptors;
    case no_cpu_time: return Shortage::cpu_time;
    default: return std::nullopt;
    }
}

// The cause as one byte on a stop pipe; a closed output stops the child as SIGTERM would.
unsigned char cause_byte(int cause) {
    if (cause == server_lost) return server_lost_byte;
    return cause > 0 && cause < 255 ? (unsigned char)cause : (unsigned char)SIGTERM;
}

// Async-signal-safe: atomic exchanges and a write.
void note_stop(int cause, bool passed_on) {
    // A fault, or the process's own end, came first and ends the process by its own rule.
    let_a_pending_fault_claim_first(cause == server_lost ? lost_server_grace_ms : 0);
    if (!claim_end(EndCause::stop) && end_cause() != EndCause::stop) return;
    const int saved_errno = errno;
    hold_kept_files();
    int none = 0;
    first_stop.compare_exchange_strong(none, pack(cause, passed_on));
    // A program running part of this one's work ends with it, in order, and leaves the word to it.
    const int child = child_pipe.load();
    if (child >= 0) pass_stop_on(child, cause_byte(cause_of(first_stop.load())));
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(wake_pipe[1], &byte, 1);
    }
    if (grace_by_alarm.load()) {
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(watcher_grace).count();
        (void)::alarm(unsigned(seconds > 0 ? seconds : 1));
    }
    errno = saved_errno;
}

extern "C" void on_stop_signal(int signal) { note_stop(signal, false); }

// The stop's grace has passed without a watcher to end the process: it ends now.
extern "C" void on_grace_over(int) {
    if (end_cause() == EndCause::stop) end_stopped_at_once();
}

// Reads the starting run's pipe once it is readable: its byte is the signal it received (which it
// reports), or the end of the X server under it (which this program reports, being the one that
// drew on it); its end means that run is gone, which stops this one as well. False while nothing
// is there.
bool read_restart_pipe() {
    unsigned char byte = 0;
    const ssize_t n = ::read(restart_pipe, &byte, 1);
    if (n < 0) return false;
    if (n == 1 && byte == server_lost_byte) {
        note_stop(server_lost, false);
    } else {
        note_stop(n == 1 && byte != 0 ? int(byte) : SIGTERM, true);
    }
    return true;
}

// Writes the stop's message on standard error, once, straight to the descriptor and within a
// bound: the stream's lock may be held by a thread that is blocked writing, and an error output
// nobody reads must not keep the process from ending.
void write_message_now() {
    const int packed = first_stop.load();
    if (packed == 0 || (packed & passed_on_bit)) return;
    if (message_written.exchange(true)) return;
    const std::string text = stop_message(cause_of(packed));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (size_t at = 0; at < text.size() && std::chrono::steady_clock::now() < until;) {
        struct pollfd fd {
            STDERR_FILENO, POLLOUT, 0
        };
        if (::poll(&fd, 1, 100) <= 0) continue;
        if (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
        const ssize_t n = ::write(STDERR_FILENO, text.data() + at, text.size() - at);
        if (n > 0) at += size_t(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN) return;
    }
}

// Ends the process now: the programs the run started first, then unfinished files, then the
// message; a report line being written is given a moment to finish, so standard output rarely ends
// inside a line. Nothing here waits on standard output: a line still held in its buffer belongs to
// a writer that is blocked on it, and the process ends without it.
[[noreturn]] void end_now() {
    // A fault's handler on another thread ends the process itself, report and removals first; so
    // does the process's own end, when it came first.
    if (end_cause() != EndCause::stop) wait_for_the_end();
    carry_out_end_here();
    tal::kill_started_children();
    for (const auto& cleanup : end_cleanups)
        if (auto run = cleanup.load()) run();
    remove_kept_files_at_once();
    leave_end_note();
    remove_run_folder();
    for (int tries = 0; tries < 50 && !stdout_lock().try_lock(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    write_message_now();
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
            // Under a run that has just gone (a course killed), its reader went with it: the stop it
            // passes on is the one to take, and that run says how it ended.
            struct pollfd from_restart {
                restart_pipe, POLLIN, 0
            };
            if (restart_pipe >= 0 && ::poll(&from_restart, 1, 200) == 1 && read_restart_pipe()) break;
            note_stop(closed_output, false);
            break;
        }
    }
    {
        std::lock_guard hold(wake_lock);
        if (window_wake) window_wake();
    }
    std::this_thread::sleep_for(watcher_grace);
    end_now();
}

}  // namespace

void catch_stop_signals(std::chrono::milliseconds grace) {
    watcher_grace = grace;
    restart_pipe = take_stop_pipe();
    // The handlers first: from here on a stop is never lost, only noted.
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A stop the caller set to be ignored (nohup, a background job of a shell script) is the
    // caller's choice, and stays ignored.
    for (int signal : stop_signal_numbers)
        if (!stop_ignored(signal)) ::sigaction(signal, &action, nullptr);
    // Held back since the program's start: one that came meanwhile is noted now.
    release_stop_signals();
    // A restart that passed a stop on before this program ran has left its byte waiting.
    if (restart_pipe >= 0) {
        struct pollfd fd {
            restart_pipe, POLLIN, 0
        };
        if (::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLIN | POLLHUP))) (void)read_restart_pipe();
    }
    stops_are_caught.store(true);
    if (wake_pipe[0] >= 0 && tal::start_detached(watch, {.name = "stop-watch"})) return;
    // Without the watcher nothing but the window thread would end the run, and that thread may be
    // where it cannot (inside the GL driver, itself short of threads): the stop's grace is then kept
    // by an alarm, whose handler ends the process at once. A watcher that could not start is itself a
    // thread the run could not get.
    struct sigaction alarm_action {};
    alarm_action.sa_handler = on_grace_over;
    sigfillset(&alarm_action.sa_mask);
    if (::sigaction(SIGALRM, &alarm_action, nullptr) == 0) grace_by_alarm.store(true);
    note_stop(wake_pipe[0] >= 0 ? no_thread : no_descriptor, false);
}

bool stops_caught() { return stops_are_caught.load(); }

bool stop_ignored(int signal) {
    struct sigaction old {};
    return ::sigaction(signal, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

void release_stop_signals() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : stop_signal_numbers) sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

int stop_signal() {
    const int packed = first_stop.load();
    return packed == 0 ? 0 : cause_of(packed);
}

void request_stop(int cause) { note_stop(cause, false); }

void pass_stops_to(int write_end) {
    child_pipe.store(write_end);
    // A stop that came before the program was started is passed on as it starts.
    const int packed = first_stop.load();
    if (write_end >= 0 && packed != 0) pass_stop_on(write_end, cause_byte(cause_of(packed)));
}

int stops_passed_to() { return child_pipe.load(); }

void end_for_lost_server() {
    note_stop(server_lost, false);
    end_now();
}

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
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGKILL: return "SIGKILL";
    default: return fmt::format("signal {}", signal);
    }
}

std::string stop_message(int cause) {
    if (std::optional<Shortage> shortage = shortage_of_cause(cause)) return shortage_message(*shortage);
    if (cause == closed_output) return msg::output_closed;
    // A server that ended while the user's processes all but fill the process limit ended for want
    // of one (it could not start its threads): the limit is what to raise.
    if (cause == server_lost)
        return process_limit_nearly_reached() ? shortage_message(Shortage::process) : msg::server_ended;
    return fmt::format(msg::stopped, signal_name(cause));
}

void report_stop() {
    const int packed = first_stop.load();
    if (packed == 0 || (packed & passed_on_bit)) return;
    if (message_written.exchange(true)) return;
    tal::write_error_lines(stop_message(cause_of(packed)));
}

void report_stop_cause(int cause) {
    if (cause == stop_signal()) {
        report_stop();
    } else if (!message_written.exchange(true)) {
        tal::write_error_lines(stop_message(cause));
    }
}

void end_stopped_at_once() noexcept {
    carry_out_end_here();
    hold_kept_files();
    tal::kill_started_children_at_once();
    remove_kept_files_at_once();
    remove_run_folder_at_once();
    leave_end_note();
    const int packed = first_stop.load();
    if (packed != 0 && !(packed & passed_on_bit) && !message_written.exchange(true)) {
        const int cause = cause_of(packed);
        fault_report::FixedText text;
        if (std::optional<Shortage> shortage = shortage_of_cause(cause)) text << shortage_message(*shortage);
        else if (cause == closed_output) text << msg::output_closed;
        else if (cause == server_lost) text << msg::server_ended;
        else text << "stopped by " << fault_report::signal_text(cause) << " before the run ended\n";
        fault_report::write_text(STDERR_FILENO, text);
    }
    ::_exit(exit_failure);
}

void end_process(int status) {
    let_a_pending_fault_claim_first();
    // The run may have taken its own end already, as it kept its last files (claim_finished_end).
    if (!claim_end(EndCause::exit) && end_cause() != EndCause::exit) {
        if (end_cause() == EndCause::stop) {
            // Stopped as the run ended: the stop's end, with its message once.
            report_stop();
            std::_Exit(exit_failure);
        }
        wait_for_the_end();
    }
    std::_Exit(status);
}

void add_end_cleanup(void (*cleanup)()) {
    for (auto& slot : end_cleanups) {
        void (*none)() = nullptr;
        if (slot.load() == cleanup || slot.compare_exchange_strong(none, cleanup)) return;
    }
}

}  // namespace talvio
