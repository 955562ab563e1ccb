#include "base/early_fault.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "base/fault_report.hpp"
#include "base/identity.hpp"
#include "base/log.hpp"
#include "base/run_end.hpp"

namespace talvio {

namespace {

using fault_report::FixedText;

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Read from the environment as the handler is installed.
char data_home[PATH_MAX] = {};  // the folder that holds the data folder
char data_folder_path[PATH_MAX] = {};
char log_path[PATH_MAX] = {};
char first_line[128] = {};
bool under_restart = false;

alignas(16) char early_stack[64 * 1024];

const char* variable(char** environment, const char* name) {
    const size_t length = std::strlen(name);
    for (char** entry = environment; entry && *entry; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return *entry + length + 1;
    return nullptr;
}

bool copy(char* to, size_t room, const char* a, const char* b) {
    const size_t la = std::strlen(a), lb = std::strlen(b);
    if (la + lb + 1 > room) return false;
    std::memcpy(to, a, la);
    std::memcpy(to + la, b, lb + 1);
    return true;
}

// The data folder's rule (base/log): XDG_DATA_HOME, else HOME's .local/share, else the temporary
// folder, each only when it is a full path.
void read_environment(char** environment) {
    const char* xdg = variable(environment, "XDG_DATA_HOME");
    const char* home = variable(environment, "HOME");
    const char* tmp = variable(environment, "TMPDIR");
    bool found = false;
    if (xdg && xdg[0] == '/') found = copy(data_home, sizeof data_home, xdg, "");
    else if (home && home[0] == '/') found = copy(data_home, sizeof data_home, home, "/.local/share");
    else found = copy(data_home, sizeof data_home, tmp && tmp[0] == '/' ? tmp : "/tmp", "");
    if (!found || !copy(data_folder_path, sizeof data_folder_path, data_home, "/talvio") ||
        !copy(log_path, sizeof log_path, data_folder_path, "/talvio.log")) {
        data_folder_path[0] = log_path[0] = '\0';
    }
    const char* note = variable(environment, "TALVIO_END_NOTE");
    under_restart = note && note[0] == '/';
    FixedText line;
    line << "TALVIO ";
    for (char c : program_version) {
        const char one[2] = {c, '\0'};
        line << one;
    }
    line << " (linux x86_64)";
    std::memcpy(first_line, line.c_str(), line.size() < sizeof first_line ? line.size() + 1 : sizeof first_line - 1);
}

// Makes the data folder when it is missing (its parents with default permissions, itself for this
// user alone), and tells whether it is a folder of this user's.
bool data_folder_ready() {
    if (data_folder_path[0] == '\0') return false;
    char path[PATH_MAX];
    std::memcpy(path, data_home, std::strlen(data_home) + 1);
    for (char* at = path + 1; *at; ++at) {
        if (*at != '/') continue;
        *at = '\0';
        (void)::mkdir(path, 0777);
        *at = '/';
    }
    (void)::mkdir(path, 0777);
    (void)::mkdir(data_folder_path, 0700);
    struct stat st {};
    return ::lstat(data_folder_path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

extern "C" void on_early_fault(int signal, siginfo_t* info, void* context) {
    if (!claim_end(EndCause::fault)) {
        // A fault inside this handler ends the process at once; any other waits for the first end.
        if (end_is_carried_out_here()) fault_report::end_by_signal(signal, under_restart);
        wait_for_the_end();
    }
    FixedText place;
    fault_report::describe_place(place, signal, info, context);
    char thread[17] = {};
    fault_report::thread_name(thread);
    if (!under_restart) fault_report::write_crash_message(signal);
    const UtcTime t = fault_report::now();
    FixedText path;
    const int fd = data_folder_ready() ? fault_report::open_report(data_folder_path, t, path) : -1;
    if (fd >= 0) {
        fault_report::write_report_head(fd, first_line, "none yet", t, thread, signal, place);
        constexpr char none[] = "(none: the fault came while the program was starting)\n";
        fault_report::write_all(fd, none, sizeof none - 1);
        ::close(fd);
        fault_report::write_log_line(log_path, log_size_limit, t, signal, thread, place, path);
    }
    fault_report::end_by_signal(signal, under_restart);
}

}  // namespace

void catch_faults_early(char** environment) noexcept {
    read_environment(environment);
    stack_t stack{};
    stack.ss_sp = early_stack;
    stack.ss_size = sizeof early_stack;
    (void)::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = on_early_fault;
    // Stops wait until the process has ended; the fault signals stay open, so that a second one
    // reaches the handler, which tells it from the first.
    sigfillset(&action.sa_mask);
    for (int signal : fault_signals) sigdelset(&action.sa_mask, signal);
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (int signal : fault_signals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL)
            ::sigaction(signal, &action, nullptr);
    }
    sigset_t faults;
    sigemptyset(&faults);
    for (int signal : fault_signals) sigaddset(&faults, signal);
    (void)::sigprocmask(SIG_UNBLOCK, &faults, nullptr);
}

void hold_fault_signals() noexcept {
    sigset_t faults;
    sigemptyset(&faults);
    for (int signal : fault_signals) sigaddset(&faults, signal);
    (void)::sigprocmask(SIG_BLOCK, &faults, nullptr);
}

bool is_early_fault_handler(const struct sigaction& action) noexcept {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == on_early_fault;
}

}  // namespace talvio
