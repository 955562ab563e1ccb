// The program's first stage. The program itself maps nearly a hundred libraries before any of its
// own code can run, a moment in which a stop signal would end it by the signal's default action,
// with no message and no cleanup. This small stage, linked statically so that it runs from its
// first instruction, holds the stop signals back, catches the fault signals (base/early_fault) and
// starts the program (found in libexec/ beside it, under the same name) as its child: the held
// signals stay held across the exec until the program catches them, or lets them take their
// default action in a mode that is no run. A fault signal is held across the exec too, until the
// program's own first instruction catches it.
//
// The stage then outlives the program. It passes every stop it receives on to the program (by kill:
// a stop queued with its sender was seen lost now and then), again
// each second until the program has ended, so that no stop is lost whatever the program was doing
// when the first came, and any fault signal another process sends it. A program still there well
// after the time its own end takes (stuck where no thread of its own can act) is killed, what it
// started is ended and what it was making removed, and the stop's message says so. When the program
// ends by a signal it could not report (SIGKILL, a fault in a thread that holds the fault signals
// back, a handler that ran out of time), the stage says the crash message, writes the short report
// it can and removes what the run was making, from the ledger it shares with the program
// (base/end_at_once); then it ends as the program did. A program killed while its fault handler was
// at work crashed by that fault, which the handler noted in the ledger first: the stage names it and
// ends by it. A signal that comes before this stage's
// first instruction cannot be caught by anything: it ends the stage by its default action.
//
// Under --headless the restart runs this stage again under xvfb-run, only to hold the program as
// its child: there it shares the restart's ledger, notes the CPU time the program used as it ends
// (before it is reaped) and ends as the program did, leaving every report to the restart.
//
// The stage is a good parent whatever its caller left it: SIGCHLD is its own (taken by sigtimedwait,
// so it must not be ignored), SIGPIPE and SIGXFSZ are ignored so that a closed standard error or a
// file-size limit gives an error where it can be said, not a death; the program gets its caller's
// SIGPIPE and SIGXFSZ back and SIGCHLD at its default, for its own waits. A stop the caller ignores
// (nohup, a background job of a shell script) stays ignored here and in the program. Every message
// is written within a bound after the report and the removals, and dropped when it cannot be.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "base/cpu_limit.hpp"
#include "base/early_fault.hpp"
#include "base/end_at_once.hpp"
#include "base/fault_report.hpp"
#include "base/process_slots.hpp"

namespace {

constexpr int stop_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// How long a message waits for room on standard error before it is dropped.
constexpr int64_t message_wait_ms = 2000;
// How long what a killed restart started (xvfb-run, its server, the program under it) has to end in
// order before it is killed: as long as the restart gives them after a stop.
constexpr int64_t restart_end_limit_ms = 10000;

void say(const char* text) { (void)talvio::fault_report::write_within(STDERR_FILENO, text, strlen(text), message_wait_ms); }

// The caller's dispositions of the signals this stage sets for itself, given back to the program.
struct sigaction caller_pipe {}, caller_file_size {};

bool is_stop(int signal) {
    for (int stop : stop_signals)
        if (signal == stop) return true;
    return false;
}

// Never runs: the stops stay held back and are taken by sigtimedwait. Caught rather than left at
// their default, which a held signal keeps pending just as well, so that the exec gives the program
// their default actions; a stop the caller ignores is left ignored (the exec keeps it so).
extern "C" void on_held_stop(int) {}

// Whether the caller set the stop to be ignored. Such a stop is neither caught nor held back: a
// signal held back is kept for the process even when it is ignored, and would be taken.
bool ignored_by_caller(int signal) {
    struct sigaction old {};
    return sigaction(signal, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

// The stops held back from the first instruction, before the C library's own start-up is done.
extern "C" void hold_stops_from_the_start(int, char**, char**) {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : stop_signals)
        if (!ignored_by_caller(signal)) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    struct sigaction action {};
    action.sa_handler = on_held_stop;
    sigfillset(&action.sa_mask);
    for (int signal : stop_signals)
        if (sigismember(&stops, signal)) sigaction(signal, &action, nullptr);
}

// The signals the stage relies on, set before it starts anything.
void set_own_signals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    (void)sigaction(SIGPIPE, &action, &caller_pipe);
    (void)sigaction(SIGXFSZ, &action, &caller_file_size);
    action.sa_handler = SIG_DFL;
    (void)sigaction(SIGCHLD, &action, nullptr);
}

// In the child, before the exec: the caller's dispositions back (a handler of this stage's own
// cannot cross an exec, so only "ignored" or the default is given), SIGCHLD at its default.
void give_caller_signals() {
    (void)sigaction(SIGPIPE, &caller_pipe, nullptr);
    (void)sigaction(SIGXFSZ, &caller_file_size, nullptr);
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const hold_stops_early)(int, char**, char**) =
    &hold_stops_from_the_start;

// The program's environment: this one's, with the ledger's entry in place of any given before.
char** program_environment(char** environment, const char* ledger_entry) {
    size_t count = 0;
    while (environment[count]) ++count;
    char** out = static_cast<char**>(malloc((count + 2) * sizeof(char*)));
    if (out == nullptr) return environment;
    const size_t name = strlen(talvio::ledger_variable);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i)
        if (!(strncmp(environment[i], talvio::ledger_variable, name) == 0 && environment[i][name] == '='))
            out[at++] = environment[i];
    if (ledger_entry) out[at++] = const_cast<char*>(ledger_entry);
    out[at] = nullptr;
    return out;
}

// Ends this process by the signal (without a core of this stage's own).
[[noreturn]] void end_by(int signal) {
    struct rlimit none {0, 0};
    (void)::setrlimit(RLIMIT_CORE, &none);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    (void)::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    (void)::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// Ends this process as the program ended: with its status, or by its signal.
[[noreturn]] void end_as(int status) {
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    end_by(WTERMSIG(status));
}

// How long the program has, after the first stop passed on, to end by itself before this stage
// ends it: past the time its own end takes by the program's rules (a second's grace and the
// removals; a restart's ten seconds before it ends xvfb-run's session by force, and four more; a
// course's thirty), with room to spare. A program that outlives it is stuck where no thread of its
// own can act (inside the GL driver, short of threads).
int64_t stop_bound_ms(char** argv) {
    bool headless = false;
    for (char** arg = argv; arg && *arg; ++arg) {
        if (strcmp(*arg, "--course") == 0) return 40000;
        headless = headless || strcmp(*arg, "--headless") == 0;
    }
    return headless ? 20000 : 8000;
}

int64_t monotonic_ms() {
    struct timespec now {};
    (void)::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The stop this stage ended the program for, when it did (0: none); and whether any stop was passed
// on to it.
int stop_ended_by_force = 0;
// Whether the user's processes all but filled the process limit as the program was ended so: it was
// stuck for want of a thread (inside the renderer, which waits for ever on one it could not start).
bool ended_short_of_processes = false;
bool stop_passed_on = false;
// The CPU time the program used itself, read as it ended and before it is reaped (the CPU time
// limit's count, which leaves out its encoder); -1 when it could not be read.
double program_own_seconds = -1;

// Waits for the program's end, passing the stops on; its wait status, or -1 with errno set when it
// cannot be waited for. Every wait is bounded: the program's end is looked for each second even
// should its SIGCHLD never come, and a program that does not end within `bound_ms` of the first stop
// is killed.
int keep(pid_t program, int64_t bound_ms) {
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal : stop_signals)
        if (!ignored_by_caller(signal)) sigaddset(&taken, signal);
    sigaddset(&taken, SIGCHLD);
    siginfo_t first_stop{};
    bool stopping = false;
    int64_t stopped_at = 0;
    for (;;) {
        int status = 0;
        siginfo_t end{};
        // Seen ended but not yet reaped: its own CPU time is still there to read.
        const int waited = ::waitid(P_PID, id_t(program), &end, WEXITED | WNOHANG | WNOWAIT);
        if (waited == 0 && end.si_pid == program) {
            program_own_seconds = talvio::own_cpu_seconds(program);
            pid_t ended = -1;
            while ((ended = ::waitpid(program, &status, 0)) < 0 && errno == EINTR) {
            }
            if (ended == program) return status;
            return -1;
        }
        if (waited != 0 && errno != EINTR) return -1;
        if (stopping && stop_ended_by_force == 0 && monotonic_ms() - stopped_at >= bound_ms) {
            stop_ended_by_force = first_stop.si_signo;
            // Counted while the program's own threads still count.
            ended_short_of_processes = talvio::process_limit_nearly_reached();
            (void)::kill(program, SIGKILL);
        }
        siginfo_t info{};
        const struct timespec second {1, 0};
        const int signal = ::sigtimedwait(&taken, &info, &second);
        if (signal < 0) {
            // A program that has not ended a second after a stop is told again: it may have been
            // where it could not take the first (its own start).
            if (errno == EAGAIN && stopping) (void)::kill(program, first_stop.si_signo);
            continue;
        }
        if (signal == SIGCHLD) continue;
        (void)::kill(program, signal);
        if (!stopping) {
            first_stop = info;
            stopped_at = monotonic_ms();
        }
        stopping = true;
        stop_passed_on = true;
    }
}

// What the program started is ended (given time to end in order first: a lesson sees its course
// gone, a restart's server is asked to end by xvfb-run), then what it was making is removed: no
// program of the run writes anything after this, and the message comes last.
void end_and_remove_what_the_program_left() {
    talvio::end_processes_sharing_the_ledger(restart_end_limit_ms);
    talvio::end_groups_of_ended_processes(restart_end_limit_ms);
    talvio::remove_what_ended_processes_kept();
}

// The program ended by `signal`: what it could not report is reported, what it started is ended,
// what it was making is removed, and then the message is said.
void after_signal_end(pid_t program, int signal) {
    const bool fault = !is_stop(signal);
    // Asked before anything the program started can write more on standard error.
    const bool said = talvio::crash_message_said_by() == program;
    if (fault) talvio::report_end_seen_from_outside(signal, false, talvio::report_written_by() != program);
    end_and_remove_what_the_program_left();
    if (fault && !said)
        (void)talvio::fault_report::write_crash_message(signal, message_wait_ms);
}

// The program used up its CPU time: no defect, and no report. What it started is ended and what it
// was making removed, as after any end it could not report; the message names the limit.
[[noreturn]] void after_cpu_limit() {
    end_and_remove_what_the_program_left();
    say(talvio::cpu_limit_message);
    ::_exit(1);
}

// The program did not end within its bound after a stop and was killed: what it left is ended and
// removed as after any end it could not report, and the stop's message says what happened: that the
// process limit was reached, when that is why it could not end. The run ends as stopped.
[[noreturn]] void after_stop_by_force(int stop, int64_t bound_ms) {
    end_and_remove_what_the_program_left();
    if (ended_short_of_processes) {
        say(talvio::process_limit_message);
        ::_exit(1);
    }
    talvio::fault_report::FixedText text;
    text << "stopped by " << talvio::fault_report::signal_text(stop)
         << " before the run ended: the program did not end within ";
    text.digits(bound_ms / 1000, 1) << " s of the stop, and was killed (SIGKILL)\n";
    say(text.c_str());
    ::_exit(1);
}

// The program has ended with `status`: what it could not report is reported, and this stage ends
// as it did. Under the restart, which reports the program's end, only how it ended and what it used
// go on, in the ledger.
[[noreturn]] void end_after(pid_t program, int status, bool holder, int64_t bound_ms) {
    if (holder) {
        int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        if (WIFEXITED(status) && WEXITSTATUS(status) > 128 && WEXITSTATUS(status) < 128 + 65)
            signal = WEXITSTATUS(status) - 128;
        talvio::note_program_end(program, signal, WIFEXITED(status) ? WEXITSTATUS(status) : -1, program_own_seconds);
        end_as(status);
    }
    // A fault the program took before it was killed owns the end: the run crashed by it, whatever
    // killed the program while its handler was still at work.
    const int fault_first = WIFSIGNALED(status) ? talvio::signal_naming_the_end(WTERMSIG(status)) : 0;
    if (WIFSIGNALED(status) && fault_first != WTERMSIG(status)) {
        after_signal_end(program, fault_first);
        end_by(fault_first);
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && stop_ended_by_force != 0)
        after_stop_by_force(stop_ended_by_force, bound_ms);
    if (WIFSIGNALED(status) && talvio::ended_by_cpu_limit(WTERMSIG(status), program_own_seconds)) after_cpu_limit();
    if (WIFSIGNALED(status)) after_signal_end(program, WTERMSIG(status));
    // A stopped program that ended by its own rules may have had to kill what it ran (a course, a
    // lesson that did not end within its grace): what that was making goes too.
    else if (stop_passed_on) end_and_remove_what_the_program_left();
    end_as(status);
}

// The ledger could not be made: a file-size limit below its size is the caller's to raise.
void say_why_no_ledger(int error) {
    if (error != EFBIG) return;
    talvio::fault_report::FixedText text;
    text << "talvio-computational-biology: the file size limit (ulimit -f) is too small: the run needs ";
    text.digits(int64_t((talvio::ledger_size() + 1023) / 1024), 1) << " KiB for its ledger, and more for its "
                                                                     "files; raise it (ulimit -f unlimited)\n";
    say(text.c_str());
}

// A standard stream the caller closed is opened on /dev/null, as the program does it: the ledger's
// descriptor must never take its number, where a message would be written into the ledger.
void open_missing_streams() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                (void)::dup2(null, fd);
                (void)::close(null);
            }
        }
}

// The version line and the usage text write no file: they need no ledger, whatever the file-size
// limit, and the program prints them before anything of a run begins.
bool asks_only_for_text(char** argv) {
    if (argv == nullptr || argv[0] == nullptr) return false;
    for (char** argument = argv + 1; *argument; ++argument)
        if (strcmp(*argument, "-V") == 0 || strcmp(*argument, "--version") == 0 || strcmp(*argument, "-h") == 0 ||
            strcmp(*argument, "--help") == 0)
            return true;
    return false;
}

// Whether xvfb-run started this stage for the restart (the restart's end note names its folder): the
// restart has made the run's ledger and reports the end, and this stage is there only to be the
// program's parent, which reads the program's own CPU time as it ends, before it is reaped (xvfb-run's
// shell, the parent otherwise, may reap it before the restart could read it).
bool holds_the_program_for_a_restart() {
    const char* note = getenv("TALVIO_END_NOTE");
    return note != nullptr && note[0] == '/';
}

}  // namespace

int main(int, char** argv, char** environment) {
    talvio::catch_faults_early(environment);
    hold_stops_from_the_start(0, nullptr, nullptr);
    set_own_signals();
    open_missing_streams();
    constexpr const char folder[] = "libexec/";
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - sizeof folder - 1);
    if (n > 0 && size_t(n) < sizeof path - sizeof folder - 1) {
        path[n] = '\0';
        char* name = strrchr(path, '/');
        if (name != nullptr) {
            ++name;
            char own_name[NAME_MAX + 1];
            strncpy(own_name, name, sizeof own_name - 1);
            own_name[sizeof own_name - 1] = '\0';
            if (size_t(name - path) + sizeof folder + strlen(own_name) < sizeof path) {
                strcpy(name, folder);
                strcat(name, own_name);
                static char ledger_entry[128];
                const bool holder = holds_the_program_for_a_restart();
                const bool needs_ledger = !asks_only_for_text(argv) && !holder;
                const bool shared = needs_ledger && talvio::make_shared_ledger(ledger_entry, sizeof ledger_entry);
                if (needs_ledger && !shared && errno == EFBIG) {
                    say_why_no_ledger(errno);
                    return 2;
                }
                if (holder) (void)talvio::share_ledger(getenv(talvio::ledger_variable));
                char** program_env = holder ? environment
                                            : program_environment(environment, shared ? ledger_entry : nullptr);
                sigset_t child_end;
                sigemptyset(&child_end);
                sigaddset(&child_end, SIGCHLD);
                sigprocmask(SIG_BLOCK, &child_end, nullptr);
                const pid_t self = ::getpid();
                const pid_t program = ::fork();
                if (program == 0) {
                    // Should this stage be killed, the program stops as at a hang-up, in order.
                    (void)::prctl(PR_SET_PDEATHSIG, SIGHUP);
                    if (::getppid() != self) ::raise(SIGHUP);
                    sigprocmask(SIG_UNBLOCK, &child_end, nullptr);
                    give_caller_signals();
                    talvio::hold_fault_signals();
                    ::execve(path, argv, program_env);
                    const int error = errno;
                    say("talvio-computational-biology: cannot start the program in libexec/: ");
                    say(strerror(error));
                    say("\n");
                    ::_exit(2);
                }
                if (program > 0) {
                    talvio::forward_sent_faults_to(program);
                    const int64_t bound_ms = stop_bound_ms(argv);
                    const int status = keep(program, bound_ms);
                    if (status == -1) {
                        // Nothing tells whether the program still runs: it is stopped, and the run fails.
                        const int error = errno;
                        (void)::kill(program, SIGTERM);
                        say("talvio-computational-biology: cannot wait for the program: ");
                        say(strerror(error));
                        say("\n");
                        ::_exit(1);
                    }
                    end_after(program, status, holder, bound_ms);
                }
                // No child could be made: this stage becomes the program, as it did before it kept one.
                sigprocmask(SIG_UNBLOCK, &child_end, nullptr);
                give_caller_signals();
                talvio::hold_fault_signals();
                ::execve(path, argv, environment);
                const int error = errno;
                // Still this program: a fault signal held meanwhile comes now, to its handler.
                talvio::catch_faults_early(environment);
                errno = error;
            }
        }
    }
    say("talvio-computational-biology: cannot start the program in libexec/: ");
    say(strerror(errno));
    say("\n");
    return 2;
}
