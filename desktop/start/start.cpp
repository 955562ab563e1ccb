// The program's first stage. The program itself maps nearly a hundred libraries before any of its
// own code can run, a moment in which a stop signal would end it by the signal's default action,
// with no message and no cleanup. This small stage, linked statically so that it runs from its
// first instruction, holds the stop signals back, catches the fault signals (base/early_fault) and
// then becomes the program (found in libexec/ beside it, under the same name): the held signals
// stay held across the exec until the program catches them, or lets them take their default action
// in a mode that is no run. A fault signal is held across the exec too, until the program's own
// first instruction catches it: a fault at any moment after the exec ends the run as a crash.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "base/early_fault.hpp"

namespace {

void say(const char* text) {
    for (size_t left = strlen(text); left > 0;) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

}  // namespace

int main(int, char** argv, char** environment) {
    talvio::catch_faults_early(environment);
    sigset_t stops;
    sigemptyset(&stops);
    const int stop_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    for (int signal : stop_signals) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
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
                talvio::hold_fault_signals();
                ::execv(path, argv);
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
