#include "entry/headless.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <sstream>

#include "automation/stop_pipe.hpp"
#include "automation/stop_signals.hpp"
#include "base/exit_codes.hpp"
#include "base/identity.hpp"
#include "entry/options.hpp"
#include "tal/diag.hpp"
#include "tal/process.hpp"

namespace talvio {

namespace msg {
constexpr std::string_view no_own_path = "--headless cannot find the program's own executable\n";
constexpr std::string_view no_xvfb = "--headless needs xvfb-run (package xvfb) when there is no display: {}\n";
}  // namespace msg

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view server_command = "Xvfb";

sigset_t held_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : stop_signal_numbers) sigaddset(&set, signal);
    sigaddset(&set, SIGCHLD);
    return set;
}

// What a file holds, or as much as could be read: a process of /proc may end while its files are
// read, and the read then fails ("No such process"); that is no fault of the run.
std::string file_text(const fs::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || text.size() > (size_t{1} << 20)) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return text;
}

struct Member {
    pid_t pid = 0;
    std::string command;
};

// The processes of a session, read from /proc: the run under xvfb-run is xvfb-run's session.
std::vector<Member> session_members(pid_t session) {
    std::vector<Member> members;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = file_text(entry.path() / "stat");
        // "pid (command) state ppid pgrp session ...": the command may hold blanks and brackets.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long parent = 0, group = 0, sid = 0;
        if (!(rest >> state >> parent >> group >> sid) || sid != session || state == "Z") continue;
        std::string command = file_text(entry.path() / "comm");
        while (!command.empty() && command.back() == '\n') command.pop_back();
        members.push_back(Member{pid_t(std::stol(name)), std::move(command)});
    }
    return members;
}

// What a virtual server ended by force leaves behind, read from its command line
// ("Xvfb :N ... -auth FOLDER/Xauthority"): xvfb-run's folder, and the server's lock file and socket.
struct ServerLeftovers {
    std::optional<fs::path> folder;
    std::optional<std::string> display;
    pid_t pid = 0;
};

ServerLeftovers leftovers_of(const Member& server) {
    ServerLeftovers found;
    found.pid = server.pid;
    const std::string text = file_text(fs::path("/proc") / std::to_string(server.pid) / "cmdline");
    std::vector<std::string> words;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i].size() > 1 && words[i][0] == ':' &&
            words[i].find_first_not_of("0123456789", 1) == std::string::npos)
            found.display = words[i].substr(1);
        if (words[i] == "-auth" && i + 1 < words.size()) {
            const fs::path folder = fs::path(words[i + 1]).parent_path();
            // Only a folder that xvfb-run made: "xvfb-run.XXXXXX".
            if (folder.filename().string().starts_with("xvfb-run.")) found.folder = folder;
        }
    }
    return found;
}

bool process_gone(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    // A process that has ended but is not reaped yet is gone as well.
    const std::string stat = file_text(fs::path("/proc") / std::to_string(pid) / "stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

// Removes what a server ended by force could not: its lock file (only while it names that server)
// and socket, and xvfb-run's folder. A server still running is left alone.
void remove_leftovers(const ServerLeftovers& left) {
    if (!process_gone(left.pid)) return;
    std::error_code ec;
    if (left.folder) fs::remove_all(*left.folder, ec);
    if (!left.display) return;
    const fs::path temp = "/tmp";
    const fs::path lock = temp / (".X" + *left.display + "-lock");
    std::string owner = file_text(lock);
    owner.erase(0, owner.find_first_not_of(' '));
    if (!owner.empty() && std::atol(owner.c_str()) == left.pid) {
        fs::remove(lock, ec);
        fs::remove(temp / ".X11-unix" / ("X" + *left.display), ec);
    }
}

// The restart's side of one run under xvfb-run.
class Restart {
public:
    // `stop_pipe`: the writing end of the program's stop pipe, and `taken` a watch that tells when
    // the program has taken it (or -1); `parent_pipe`: the reading end of the stop pipe of the run
    // that started this one (a course), or -1.
    Restart(tal::Process& child, int signals, const StopPipe* stop_pipe, int taken, int parent_pipe)
        : m_child(child),
          m_session(child.pid()),
          m_signals(signals),
          m_pipe(stop_pipe),
          m_stop_pipe(stop_pipe ? stop_pipe->write_end() : -1),
          m_taken(taken),
          m_parent_pipe(parent_pipe) {}
    Restart(const Restart&) = delete;
    Restart& operator=(const Restart&) = delete;
    ~Restart() {
        if (m_taken >= 0) ::close(m_taken);
    }

    // Waits until nothing of the run is left; then gives the status to end with.
    int run() {
        for (;;) {
            reap();
            if (!m_children_left) break;
            if (m_child_ended) after_child();
            if (!wait_for_news()) escalate();
            if (m_given_up) break;
        }
        for (const ServerLeftovers& left : m_leftovers) remove_leftovers(left);
        if (m_stop) {
            // A stop passed on by the run that started this one is that run's to report.
            if (!m_stop_from_parent) tal::write_error_lines(stop_message(m_stop));
            return exit_failure;
        }
        if (m_server_lost) {
            // The program reports the end of its server; one that never ran cannot.
            if (!m_program_ran && !(m_pipe && m_pipe->taken())) tal::write_error_lines(stop_message(server_lost));
            return exit_failure;
        }
        if (!m_child_ended || !m_status.exited) return exit_failure;
        return m_status.code;
    }

private:
    // Reaps every child that has ended: xvfb-run through its Process, any other (a process of the
    // run left without its parent, which comes to this one) directly.
    void reap() {
        for (;;) {
            siginfo_t info{};
            if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
                if (errno == EINTR) continue;
                m_children_left = false;  // no child at all
                return;
            }
            if (info.si_pid == 0) return;  // children left, none ended
            if (info.si_pid == m_child.pid() && !m_child_ended) {
                auto status = m_child.wait();
                m_child_ended = true;
                if (status) m_status = *status;
                if (m_escalation == 0) m_deadline = Clock::now() + stop_sweep_after;
            } else {
                int status = 0;
                while (::waitpid(info.si_pid, &status, 0) < 0 && errno == EINTR) {
                }
            }
        }
    }

    // xvfb-run has ended and something of the run is left. When xvfb-run could not wait for the
    // program, the program is stopped; a server with nothing left to draw for is asked to end, as
    // xvfb-run asks it.
    void after_child() {
        const std::vector<Member> members = session_members(m_session);
        if (!m_status.exited && !m_passed_on) {
            // xvfb-run was killed: its folder is this process's to remove once its server has ended,
            // and the run has lost its server, which the program says.
            note_servers(members);
            m_server_lost = true;
            pass_on(server_lost_byte);
        }
        bool only_servers = !members.empty();
        for (const Member& m : members) only_servers = only_servers && m.command == server_command;
        if (only_servers && !m_servers_asked) {
            for (const Member& m : members) ::kill(m.pid, SIGTERM);
            m_servers_asked = true;
        }
    }

    // Passes a stop on to the program through the pipe, once.
    void pass_on(int cause) {
        if (m_passed_on || m_stop_pipe < 0) return;
        m_passed_on = true;
        pass_stop_on(m_stop_pipe, static_cast<unsigned char>(cause));
    }

    // Keeps what the run's servers would leave if they were ended by force: read while they run.
    void note_servers(const std::vector<Member>& members) {
        for (const Member& m : members) {
            if (m.command != server_command) continue;
            if (std::none_of(m_leftovers.begin(), m_leftovers.end(),
                             [&](const ServerLeftovers& left) { return left.pid == m.pid; }))
                m_leftovers.push_back(leftovers_of(m));
        }
    }

    // The first stop counts; the run is asked to end in order, and given time to.
    void stop(int cause, bool from_parent) {
        if (m_stop) return;
        m_stop = cause;
        m_stop_from_parent = from_parent;
        pass_on(cause);
        if (!m_child_ended) m_deadline = Clock::now() + stop_kill_after;
    }

    // Blocks until a signal or a child's end, or the deadline; false when the deadline passed.
    bool wait_for_news() {
        int timeout = -1;
        if (m_deadline) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - Clock::now()).count();
            if (left <= 0) return false;
            timeout = int(std::min<long long>(left, 1000000));
        }
        enum { signals = 0, taken = 1, parent = 2 };
        struct pollfd fds[3] = {{m_signals, POLLIN, 0}, {m_taken, POLLIN, 0}, {m_parent_pipe, POLLIN, 0}};
        const int ready = ::poll(fds, 3, timeout);
        if (ready < 0 && errno != EINTR) return true;
        if (ready == 0) return false;
        if (ready < 0) return true;
        signalfd_siginfo info{};
        while (::read(m_signals, &info, sizeof info) == ssize_t(sizeof info)) {
            const int signal = int(info.ssi_signo);
            if (signal != SIGCHLD) stop(signal, false);
        }
        if (fds[taken].revents) {
            // The program runs, so its server is up: what it would leave is known from now on.
            alignas(inotify_event) char events[4096];
            while (::read(m_taken, events, sizeof events) > 0) {
            }
            ::close(m_taken);
            m_taken = -1;
            m_program_ran = true;
            note_servers(session_members(m_session));
        }
        if (fds[parent].revents) {
            unsigned char byte = 0;
            const ssize_t n = ::read(m_parent_pipe, &byte, 1);
            if (n >= 0) {
                stop(n == 1 && byte != 0 && byte != server_lost_byte ? int(byte) : SIGTERM, true);
                ::close(m_parent_pipe);
                m_parent_pipe = -1;
            }
        }
        return true;
    }

    // The run did not end in time: first the program and xvfb-run are killed and the server is
    // asked to end (it removes its lock file and socket), then everything left is killed; what a
    // killed server or xvfb-run leaves is removed.
    void escalate() {
        std::vector<Member> members = session_members(m_session);
        note_servers(members);
        if (m_escalation == 0) {
            for (const Member& m : members) ::kill(m.pid, m.command == server_command ? SIGTERM : SIGKILL);
        } else if (m_escalation == 1) {
            for (const Member& m : members) ::kill(m.pid, SIGKILL);
        } else {
            m_given_up = true;
        }
        m_escalation += 1;
        m_deadline = Clock::now() + std::chrono::seconds(2);
    }

    tal::Process& m_child;
    pid_t m_session;
    int m_signals;
    const StopPipe* m_pipe;
    int m_stop_pipe;
    int m_taken;
    int m_parent_pipe;
    int m_stop = 0;
    bool m_stop_from_parent = false;
    bool m_server_lost = false;
    bool m_program_ran = false;
    bool m_passed_on = false;
    bool m_child_ended = false;
    bool m_children_left = true;
    bool m_servers_asked = false;
    bool m_given_up = false;
    int m_escalation = 0;
    tal::ExitStatus m_status;
    std::optional<Clock::time_point> m_deadline;
    std::vector<ServerLeftovers> m_leftovers;
};

}  // namespace

std::vector<std::string> xvfb_command(const std::string& program_path, const std::vector<std::string>& args) {
    std::vector<std::string> cmd{"xvfb-run", "-a", "-s", "-screen 0 3840x2160x24 -nolisten tcp", program_path};
    for (auto& a : args_without_headless(args)) cmd.push_back(a);
    return cmd;
}

std::optional<std::string> own_executable_path() {
    std::error_code ec;
    auto path = fs::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) return std::nullopt;
    return path.string();
}

bool restarts_under_xvfb(const std::vector<std::string>& args) {
    return wants_automation(args) && has_flag(args, "--headless") && !std::getenv("DISPLAY") &&
           !std::getenv("WAYLAND_DISPLAY");
}

void hold_stop_signals() {
    sigset_t set = held_signal_set();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

std::optional<int> rerun_under_xvfb(const std::vector<std::string>& args) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return std::nullopt;
    hold_stop_signals();
    auto self = own_executable_path();
    if (!self) {
        tal::write_error_lines(msg::no_own_path);
        return exit_unusable;
    }
    // Whatever this process wrote so far comes before the child's lines.
    std::fflush(stdout);
    sigset_t set = held_signal_set();
    const int signals = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    // What is left of the run when xvfb-run ends (the server shutting down, or everything when
    // xvfb-run was killed) comes to this process, which waits for it and reaps it.
    (void)::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A course that runs this lesson passes its stops on through a pipe of its own.
    const int parent_pipe = take_stop_pipe();
    // The stop pipe: the program opens it by its path, so that xvfb-run, xauth and the server never
    // hold it; its writing end stays here. A watch on its folder tells when the program took it.
    std::optional<StopPipe> stop_pipe = StopPipe::make();
    int taken = -1;
    tal::ProcessOptions options;
    options.new_session = true;
    if (stop_pipe) {
        options.environment = stop_pipe->child_environment();
        // The run draws on the virtual X server alone: should that server go, the window's toolkit
        // is not to try another kind of display (whose library would print its own complaints).
        if (!std::getenv("SDL_VIDEODRIVER")) options.environment->push_back("SDL_VIDEODRIVER=x11");
        taken = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (taken >= 0 && ::inotify_add_watch(taken, fs::path(stop_pipe->path()).parent_path().c_str(), IN_DELETE) < 0) {
            ::close(taken);
            taken = -1;
        }
    }
    // xvfb-run is looked up on the PATH; the program itself goes by its full path.
    const std::vector<std::string> command = xvfb_command(*self, args);
    auto child = tal::Process::start(command, options);
    if (!child) {
        tal::write_error_lines(
            fmt::format(msg::no_xvfb, tal::error_reason(child.error().message, "cannot start " + command.front())));
        return exit_unusable;
    }
    if (signals < 0) {
        // Without a way to take signals the run is only waited for.
        if (taken >= 0) ::close(taken);
        auto status = child->wait();
        return status && status->exited ? status->code : exit_failure;
    }
    const int status = Restart(*child, signals, stop_pipe ? &*stop_pipe : nullptr, taken, parent_pipe).run();
    ::close(signals);
    if (parent_pipe >= 0) ::close(parent_pipe);
    return status;
}

}  // namespace talvio
