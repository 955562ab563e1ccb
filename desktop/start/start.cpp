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
// when the first came, and any fault signal another process sends it. When the program ends by a
// signal it could not report (SIGKILL, a fault in a thread that holds the fault signals back, a
// handler that ran out of time), the stage says the crash message, writes the short report it can
// and removes what the run was making, from the ledger it shares with the program
// (base/end_at_once); then it ends as the program did. A signal that comes before this stage's
// first instruction cannot be caught by anything: it ends the stage by its default action.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "base/early_fault.hpp"
#include "base/end_at_once.hpp"

namespace {

constexpr int stop_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void say(const char* text) {
    for (size_t left = strlen(text); left > 0;) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

bool is_stop(int signal) {
    for (int stop : stop_signals)
        if (signal == stop) return true;
    return false;
}

// Never runs: the stops stay held back and are taken by sigtimedwait. Caught rather than left as
// they came, so that a stop ignored by whoever started this stage (a shell starts a job in the
// background with SIGINT and SIGQUIT ignored) is still taken and passed on; the exec gives the
// program their default actions back.
extern "C" void on_held_stop(int) {}

// The stops held back from the first instruction, before the C library's own start-up is done.
extern "C" void hold_stops_from_the_start(int, char**, char**) {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : stop_signals) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    struct sigaction action {};
    action.sa_handler = on_held_stop;
    sigfillset(&action.sa_mask);
    for (int signal : stop_signals) sigaction(signal, &action, nullptr);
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

// Ends this process as the program ended: with its status, or by its signal (without a core of
// this stage's own).
[[noreturn]] void end_as(int status) {
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    const int signal = WTERMSIG(status);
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

// Waits for the program's end, passing the stops on; its wait status.
int keep(pid_t program) {
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal : stop_signals) sigaddset(&taken, signal);
    sigaddset(&taken, SIGCHLD);
    siginfo_t first_stop{};
    bool stopping = false;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(program, &status, WNOHANG);
        if (ended == program) return status;
        if (ended < 0 && errno != EINTR) return 0;
        siginfo_t info{};
        const struct timespec second {1, 0};
        const int signal = ::sigtimedwait(&taken, &info, stopping ? &second : nullptr);
        if (signal < 0) {
            // A program that has not ended a second after a stop is told again: it may have been
            // where it could not take the first (its own start).
            if (errno == EAGAIN && stopping) (void)::kill(program, first_stop.si_signo);
            continue;
        }
        if (signal == SIGCHLD) continue;
        (void)::kill(program, signal);
        if (!stopping) first_stop = info;
        stopping = true;
    }
}

}  // namespace

int main(int, char** argv, char** environment) {
    talvio::catch_faults_early(environment);
    hold_stops_from_the_start(0, nullptr, nullptr);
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
                const bool shared = talvio::make_shared_ledger(ledger_entry, sizeof ledger_entry);
                char** program_env = program_environment(environment, shared ? ledger_entry : nullptr);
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
                    const int status = keep(program);
                    if (WIFSIGNALED(status)) {
                        const int signal = WTERMSIG(status);
                        if (!is_stop(signal))
                            talvio::report_end_seen_from_outside(signal,
                                                                 talvio::crash_message_said_by() != program,
                                                                 talvio::report_written_by() != program);
                        talvio::remove_what_ended_processes_kept();
                    }
                    end_as(status);
                }
                // No child could be made: this stage becomes the program, as it did before it kept one.
                sigprocmask(SIG_UNBLOCK, &child_end, nullptr);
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
