#include "entry/headless.hpp"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>

#include "base/exit_codes.hpp"
#include "base/identity.hpp"
#include "tal/diag.hpp"
#include "tal/process.hpp"

namespace talvio {

namespace msg {
constexpr std::string_view no_own_path = "--headless cannot find the program's own executable\n";
constexpr std::string_view no_xvfb = "--headless needs xvfb-run (package xvfb) when there is no display: {}\n";
}  // namespace msg

namespace {

constexpr int stop_signal_numbers[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t received_signal = 0;
extern "C" void remember_signal(int signal) { received_signal = signal; }

sigset_t stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : stop_signal_numbers) sigaddset(&set, signal);
    return set;
}

// The members of a process group other than the virtual X server. The server is left to
// xvfb-run, which ends it once the program under it has ended; a server ended first would cut the
// program off its window in the middle of a frame.
std::vector<pid_t> group_members_but_server(pid_t group) {
    std::vector<pid_t> members;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // "pid (command) state ppid pgrp ...": the command may hold blanks and brackets.
        const size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        long parent = 0, process_group = 0;
        if (!(rest >> state >> parent >> process_group) || process_group != group) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        std::getline(comm, command);
        if (command == "Xvfb") continue;
        members.push_back(pid_t(std::stol(name)));
    }
    return members;
}

bool group_alive(pid_t group) { return ::kill(-group, 0) == 0 || errno == EPERM; }

}  // namespace

StopSignals::StopSignals() {
    // Blocked until the child has started, so that no signal is lost in between; ignored by the
    // child (xvfb-run is a shell script and keeps an ignored signal ignored), so that it lives to
    // clean up its server and its files and to pass the program's status on.
    sigset_t set = stop_signal_set();
    ::sigprocmask(SIG_BLOCK, &set, &m_old_mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (size_t i = 0; i < std::size(stop_signal_numbers); ++i)
        ::sigaction(stop_signal_numbers[i], &ignore, &m_old_actions[i]);
}

StopSignals::~StopSignals() {
    for (size_t i = 0; i < std::size(stop_signal_numbers); ++i)
        ::sigaction(stop_signal_numbers[i], &m_old_actions[i], nullptr);
    ::sigprocmask(SIG_SETMASK, &m_old_mask, nullptr);
}

tal::Result<tal::Process> StopSignals::start(const std::vector<std::string>& command) {
    tal::ProcessOptions options;
    options.own_group = true;
    auto child = tal::Process::start(command, options);
    struct sigaction remember {};
    remember.sa_handler = remember_signal;
    sigemptyset(&remember.sa_mask);
    for (int signal : stop_signal_numbers) ::sigaction(signal, &remember, nullptr);
    sigset_t set = stop_signal_set();
    if (child) {
        // A terminal that this process reads from in the foreground goes to the child's group, or
        // the program under xvfb-run could not read its control lines from it. The group is woken in
        // case it tried before the terminal was its own.
        if (::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp() &&
            ::tcsetpgrp(STDIN_FILENO, child->pid()) == 0) {
            m_terminal_handed = true;
            ::kill(-child->pid(), SIGCONT);
        }
    }
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    return child;
}

tal::Result<tal::ExitStatus> StopSignals::wait(tal::Process& child) {
    using Clock = std::chrono::steady_clock;
    const pid_t group = child.pid();
    std::optional<Clock::time_point> killed_at;
    tal::Result<tal::ExitStatus> status = tal::ExitStatus{};
    for (;;) {
        auto ended = child.wait_for(std::chrono::milliseconds(50));
        if (!ended) {
            status = ended.error();
            break;
        }
        if (*ended) {
            status = **ended;
            break;
        }
        if (const int signal = received_signal) {
            if (!killed_at) killed_at = Clock::now() + stop_kill_after;
            // Sent again on every round: a program that was still starting when the signal came
            // gets it once it runs.
            for (pid_t member : group_members_but_server(group)) ::kill(member, signal);
            if (Clock::now() >= *killed_at) ::kill(-group, SIGKILL);
        }
    }
    if (m_terminal_handed) {
        sigset_t quiet;
        sigemptyset(&quiet);
        sigaddset(&quiet, SIGTTOU);
        sigset_t before;
        ::pthread_sigmask(SIG_BLOCK, &quiet, &before);
        ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    // After a stop, or when xvfb-run was itself ended by a signal, nothing of the run may stay
    // behind: a server that xvfb-run did not end, or the program when xvfb-run could not wait for it.
    if (received_signal || (status && !status->exited)) {
        // Asked first, so that a server can remove its lock file and socket.
        if (group_alive(group)) ::kill(-group, SIGTERM);
        const Clock::time_point until = Clock::now() + stop_sweep_after;
        while (group_alive(group) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (group_alive(group)) ::kill(-group, SIGKILL);
    }
    return status;
}

std::vector<std::string> xvfb_command(const std::string& program_path, const std::vector<std::string>& args) {
    std::vector<std::string> cmd{"xvfb-run", "-a", "-s", "-screen 0 3840x2160x24 -nolisten tcp", program_path};
    for (auto& a : args_without_headless(args)) cmd.push_back(a);
    return cmd;
}

std::optional<std::string> own_executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) return std::nullopt;
    return path.string();
}

std::optional<int> rerun_under_xvfb(const std::vector<std::string>& args) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return std::nullopt;
    auto self = own_executable_path();
    if (!self) {
        tal::write_error_lines(msg::no_own_path);
        return exit_unusable;
    }
    // Whatever this process wrote so far comes before the child's lines.
    std::fflush(stdout);
    // xvfb-run is looked up on the PATH; the program itself goes by its full path.
    const std::vector<std::string> command = xvfb_command(*self, args);
    StopSignals stop;
    auto child = stop.start(command);
    if (!child) {
        tal::write_error_lines(
            fmt::format(msg::no_xvfb, tal::error_reason(child.error().message, "cannot start " + command.front())));
        return exit_unusable;
    }
    auto status = stop.wait(*child);
    if (!status || !status->exited) return exit_failure;
    return status->code;
}

}  // namespace talvio
