#include "entry/headless.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <sstream>

#include "base/stop_pipe.hpp"
#include "base/stop.hpp"
#include "base/cpu_limit.hpp"
#include "base/early_fault.hpp"
#include "base/end_at_once.hpp"
#include "base/fault_report.hpp"
#include "base/folder_entries.hpp"
#include "base/exit_codes.hpp"
#include "base/identity.hpp"
#include "base/run_folder.hpp"
#include "base/shortage.hpp"
#include "entry/display_pick.hpp"
#include "entry/end_order.hpp"
#include "entry/options.hpp"
#include "entry/x_server.hpp"
#include "tal/diag.hpp"
#include "tal/process.hpp"

extern char** environ;

namespace talvio {

namespace msg {
constexpr std::string_view no_own_path = "--headless cannot find the program's own executable\n";
constexpr std::string_view no_xvfb = "--headless needs xvfb-run (package xvfb) when there is no display: {}\n";
constexpr auto crashed = "the run crashed: the program was ended by {}\n";
constexpr auto temp_unusable = "--headless cannot write in the temporary folder {} (TMPDIR): {}\n";
}  // namespace msg

// xvfb-run's own status when it could not remove its temporary folder; the program never ends so.
constexpr int xvfb_run_cleanup_failed = 5;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view server_command = "Xvfb";

sigset_t held_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    // A stop the caller ignores (nohup) is not held: a held signal is kept even when ignored, and the
    // signal descriptor would take it.
    for (int signal : stop_signal_numbers)
        if (!stop_ignored(signal)) sigaddset(&set, signal);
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
    auto look = [&](int, const char* pid) {
        const std::string name = pid;
        if (name.find_first_not_of("0123456789") != std::string::npos) return true;
        const fs::path entry = fs::path("/proc") / name;
        const std::string stat = file_text(entry / "stat");
        // "pid (command) state ppid pgrp session ...": the command may hold blanks and brackets.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) return true;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long parent = 0, group = 0, sid = 0;
        if (!(rest >> state >> parent >> group >> sid) || sid != session || state == "Z") return true;
        std::string command = file_text(entry / "comm");
        while (!command.empty() && command.back() == '\n') command.pop_back();
        members.push_back(Member{pid_t(std::stol(name)), std::move(command)});
        return true;
    };
    (void)for_each_process(look);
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

// A descriptor that becomes readable when the process ends, whoever its parent is; -1 when the
// system gives none.
int watch_end_of(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

// A descriptor that becomes readable once the server's socket file is unlinked: a server ending in
// order does that before its process ends, and before a program that lost it can end. -1 when the
// system gives none.
int watch_socket_of(const std::string& display) {
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return -1;
    const std::string socket = "/tmp/.X11-unix/X" + display;
    if (::inotify_add_watch(fd, socket.c_str(), IN_ATTRIB | IN_DELETE_SELF | IN_ONESHOT) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The session of a process, from /proc (a process that has ended but is not reaped yet still has
// one); -1 when there is none.
pid_t session_of(pid_t pid) {
    const std::string stat = file_text(fs::path("/proc") / std::to_string(pid) / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long parent = 0, group = 0, session = -1;
    if (!(rest >> state >> parent >> group >> session)) return -1;
    return pid_t(session);
}

// A watch on the folder of the X servers' lock files: each new lock tells of a server that has
// taken a display. -1 when the system gives none.
int watch_server_locks() {
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return -1;
    if (::inotify_add_watch(fd, "/tmp", IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The program's own path as /proc shows it for a process.
std::string executable_of(pid_t pid) {
    std::error_code ec;
    return fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", ec).string();
}

}  // namespace

std::optional<int> signal_of_shell_status(const tal::ExitStatus& status) {
    // xvfb-run is a shell script: a command a signal ended gives 128 and the signal's number.
    if (status.exited && status.code > 128 && status.code < 128 + 65) return status.code - 128;
    return std::nullopt;
}

RunEnd judge_run_end(const RunEndFacts& facts) {
    if (facts.stop) return RunEnd::Stopped;
    const bool signal = signal_of_shell_status(facts.xvfb_run) || facts.program_ended_unannounced;
    if (facts.xvfb_run_killed || (signal && facts.server_gone_when_program_ended)) return RunEnd::ServerLost;
    if (signal) return RunEnd::Crashed;
    return RunEnd::Ended;
}

namespace {

// The restart's side of one run under xvfb-run.
class Restart {
public:
    // `stop_pipe`: the writing end of the program's stop pipe, and `taken` a watch that tells when
    // the program has taken it (or -1); `parent_pipe`: the reading end of the stop pipe of the run
    // that started this one (a course), or -1.
    // `turn`: this run's turn to pick a display, given up once its server has taken one.
    Restart(tal::Process& child, int signals, const StopPipe* stop_pipe, int taken, int parent_pipe,
            std::string program_path, int locks, std::optional<fs::path> end_note, DisplayPickTurn turn)
        : m_child(child),
          m_session(child.pid()),
          m_signals(signals),
          m_pipe(stop_pipe),
          m_stop_pipe(stop_pipe ? stop_pipe->write_end() : -1),
          m_taken(taken),
          m_parent_pipe(parent_pipe),
          m_program_path(std::move(program_path)),
          m_locks(locks),
          m_end_note(std::move(end_note)),
          m_turn(std::move(turn)) {}
    Restart(const Restart&) = delete;
    Restart& operator=(const Restart&) = delete;
    ~Restart() {
        for (int fd : {m_taken, m_program_end, m_server_end, m_server_socket, m_locks})
            if (fd >= 0) ::close(fd);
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
        if (m_locks >= 0) note_locked_servers();
        for (const ServerLeftovers& left : m_leftovers) remove_leftovers(left);
        RunEndFacts facts;
        facts.stop = m_stop;
        facts.xvfb_run = m_status;
        facts.xvfb_run_killed = m_server_lost;
        facts.server_gone_when_program_ended = m_server_gone_at_end;
        // A program that ran and left no note was ended by a signal, whatever xvfb-run says: its shell
        // gives 128 and the signal, or its own cleanup's status when that failed (a server gone).
        std::error_code ec;
        facts.program_ended_unannounced = m_program_ran && m_end_note && !fs::exists(*m_end_note, ec);
        // A CPU time limit is no defect, whatever else ended with the program (its server, under the
        // same limit): it is named, and no report is written. The limit binds the program alone, so
        // its own use decides, never what its server and encoder used beside it.
        if (const std::optional<int> signal = signal_ending_the_program(); !m_stop && signal) {
            // As the program's parent (the first stage under xvfb-run) read it before reaping it;
            // else as read here when its end was seen, which its shell may have reaped first.
            const double noted = program_cpu_time_noted(m_program_pid);
            if (ended_by_cpu_limit(*signal, noted >= 0 ? noted : m_program_own_seconds)) {
                tal::write_error_lines(cpu_limit_message);
                remove_what_ended_processes_kept();
                return exit_failure;
            }
        }
        switch (judge_run_end(facts)) {
        case RunEnd::Stopped:
            // A stop passed on by the run that started this one is that run's to report.
            if (!m_stop_from_parent) tal::write_error_lines(stop_message(m_stop));
            return exit_failure;
        case RunEnd::ServerLost:
            // The program reports the end of its server when it saw it; one that never ran, or that
            // a fault ended as its server went, cannot.
            if (!m_server_lost || (!m_program_ran && !(m_pipe && m_pipe->taken())))
                tal::write_error_lines(stop_message(server_lost));
            return exit_failure;
        case RunEnd::Crashed: {
            const std::optional<int> signal = signal_ending_the_program();
            // A file-size limit is said as such (write_crash_message gives its own message for it).
            if (signal == SIGXFSZ) (void)fault_report::write_crash_message(SIGXFSZ, 2000);
            else tal::write_error_lines(fmt::format(msg::crashed, signal ? signal_name(*signal) : "a signal"));
            // A program ended where it could not report it (SIGKILL, a fault its handler never saw)
            // leaves the report and the removal of what it was making to this process.
            // One it wrote, which the kill then cut short, is marked as cut.
            const int reporter = report_written_by();
            if (signal) report_end_seen_from_outside(*signal, false, reporter == 0 || reporter == ::getpid());
            remove_what_ended_processes_kept();
            return exit_failure;
        }
        case RunEnd::Ended: break;
        }
        if (!m_child_ended || !m_status.exited) return exit_failure;
        // xvfb-run that failed before the program ran, with the process limit all but used up, could
        // not start its own programs ("Cannot fork"): the limit is what to raise.
        if (m_status.code != 0 && !m_program_ran && process_limit_nearly_reached())
            tal::write_error_lines(shortage_message(Shortage::process));
        // The program's own status, as the first stage noted it, whatever xvfb-run says: xvfb-run that
        // could not clean up after the program (its shell "Cannot fork" with the user's processes
        // holding the limit, or its folder could not be removed) ends with a status of its own in
        // place of the program's, which had ended and said why. After a program that ended 0 that
        // is the run's failure.
        // The run's one program: its pid may not have been seen when it ended at once.
        if (const int program_status = program_exit_status_noted(m_program_pid); m_program_ran && program_status >= 0)
            return program_status != 0 ? program_status : (m_status.code != 0 ? exit_failure : exit_success);
        if (m_program_ran && m_status.code != 0 &&
            (m_status.code == xvfb_run_cleanup_failed || process_limit_nearly_reached()))
            return exit_failure;
        return m_status.code;
    }

private:
    // The signal that ended the program under xvfb-run, as its shell's status gives it; a fault the
    // program took before something killed it (its handler still at work) in place of the kill.
    std::optional<int> signal_ending_the_program() const {
        std::optional<int> signal = signal_of_shell_status(m_status);
        // xvfb-run's own status, when its cleanup failed after the program's end, hides the signal:
        // the program's parent noted it.
        if (const int noted = program_end_signal_noted(m_program_pid); !signal && noted > 0) signal = noted;
        if (!signal) return signal;
        return signal_naming_the_end(*signal);
    }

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
                m_turn.end();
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

    // A server of the run that has just taken its display: known from its lock file, the moment the
    // lock is made, so that a server killed as it starts (before the program runs) still has its lock
    // file and socket removed. The lock names the server; only a server of this run's session counts.
    void note_locked_servers() {
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t n = ::read(m_locks, events, sizeof events);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                const std::string name = event->len ? event->name : "";
                if (!name.starts_with(".X") || !name.ends_with("-lock")) continue;
                const std::string display = name.substr(2, name.size() - 7);
                if (display.empty() || display.find_first_not_of("0123456789") != std::string::npos) continue;
                std::string owner = file_text(fs::path("/tmp") / name);
                owner.erase(0, owner.find_first_not_of(' '));
                const pid_t pid = pid_t(std::atol(owner.c_str()));
                if (pid <= 0 || session_of(pid) != m_session) continue;
                // The run's server has its display: the next run may pick one.
                m_turn.end();
                if (std::none_of(m_leftovers.begin(), m_leftovers.end(),
                                 [&](const ServerLeftovers& left) { return left.pid == pid; }))
                    m_leftovers.push_back(ServerLeftovers{std::nullopt, display, pid});
            }
        }
    }

    // Watches for the ends of the program (the member that runs this executable) and of its server,
    // the server first: should both have ended already, the server's end is the one that came first.
    void watch_program_and_server(const std::vector<Member>& members) {
        for (const Member& m : members) {
            if (m.command != server_command || m_server_end >= 0) continue;
            m_display = leftovers_of(m).display;
            m_server_end = watched(watch_end_of(m.pid), server_tag);
            if (m_display) m_server_socket = watched(watch_socket_of(*m_display), server_tag);
        }
        for (const Member& m : members)
            if (m_program_end < 0 && m.command != server_command && executable_of(m.pid) == m_program_path) {
                m_program_end = watched(watch_end_of(m.pid), program_tag);
                if (m_program_end >= 0) m_program_pid = m.pid;
            }
    }

    // `fd` when the end order watches it; otherwise it is closed, and -1.
    int watched(int fd, uint32_t tag) {
        if (fd < 0 || m_ends.watch(fd, tag)) return fd;
        ::close(fd);
        return -1;
    }

    void forget(int& fd) {
        if (fd < 0) return;
        m_ends.forget(fd);
        ::close(fd);
        fd = -1;
    }

    // The ends of the program and its server in the order they came: whether the server had gone
    // when the program ended tells a lost server from a crash. Without a watch on the server, only
    // whether its display still answers can tell.
    void take_ends() {
        for (uint32_t tag : m_ends.take()) {
            if (tag == server_tag) {
                m_server_ended = true;
                forget(m_server_end);
                forget(m_server_socket);
            } else if (tag == program_tag && m_program_end >= 0) {
                m_server_gone_at_end = m_server_ended ||
                                       (m_server_end < 0 && m_display && !display_answers(":" + *m_display));
                // Read before its shell reaps it, when it can be: the CPU time limit counts its own use.
                m_program_own_seconds = own_cpu_seconds(m_program_pid);
                forget(m_program_end);
            }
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
            auto known = std::find_if(m_leftovers.begin(), m_leftovers.end(),
                                      [&](const ServerLeftovers& left) { return left.pid == m.pid; });
            // A server known by its lock alone gets its command line's folder too.
            if (known == m_leftovers.end()) m_leftovers.push_back(leftovers_of(m));
            else if (!known->folder) known->folder = leftovers_of(m).folder;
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
        enum { signals = 0, taken = 1, parent = 2, ends = 3, locks = 4 };
        struct pollfd fds[5] = {{m_signals, POLLIN, 0},
                                {m_taken, POLLIN, 0},
                                {m_parent_pipe, POLLIN, 0},
                                {m_ends.fd(), POLLIN, 0},
                                {m_locks, POLLIN, 0}};
        const int ready = ::poll(fds, 5, timeout);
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
            m_turn.end();
            const std::vector<Member> members = session_members(m_session);
            note_servers(members);
            watch_program_and_server(members);
        }
        if (fds[locks].revents) note_locked_servers();
        if (fds[ends].revents) take_ends();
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
    pid_t m_program_pid = 0;
    double m_program_own_seconds = -1;
    int m_signals;
    const StopPipe* m_pipe;
    int m_stop_pipe;
    int m_taken;
    int m_parent_pipe;
    std::string m_program_path;
    int m_locks;
    std::optional<fs::path> m_end_note;
    DisplayPickTurn m_turn;
    enum : uint32_t { program_tag = 1, server_tag = 2 };
    EndOrder m_ends;
    int m_program_end = -1;
    int m_server_end = -1;
    int m_server_socket = -1;
    std::optional<std::string> m_display;
    bool m_server_ended = false;
    bool m_server_gone_at_end = false;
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

// Why xvfb-run could not keep its folder and files where it is sent (the run's own folder, or the
// temporary folder when that could not be made): a folder with a little written in it is made and
// removed again; empty when that worked.
std::string temp_folder_refusal(const std::string& where) {
    std::string folder = where + "/talvio-probe.XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) return std::strerror(errno);
    std::string reason;
    const std::string file = folder + "/probe";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
    } else {
        // As much as xvfb-run's authority file and the server's first files take.
        const std::string some(4096, ' ');
        const ssize_t n = ::write(fd, some.data(), some.size());
        if (n != ssize_t(some.size())) reason = n < 0 ? std::strerror(errno) : std::strerror(ENOSPC);
        if (::close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
        (void)::unlink(file.c_str());
    }
    (void)::rmdir(folder.c_str());
    return reason;
}

}  // namespace

std::optional<std::string> temporary_folder_unusable() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string user_folder = tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
    const std::optional<fs::path> own = current_run_folder();
    const std::string refusal = temp_folder_refusal(own ? own->string() : user_folder);
    if (refusal.empty()) return std::nullopt;
    return fmt::format(msg::temp_unusable, user_folder, refusal);
}

std::vector<std::string> xvfb_command(const std::string& program_path, const std::vector<std::string>& args) {
    // The server must not reset when the program, its last client, lets go of it: at each reset it
    // signals xvfb-run (SIGUSR1), and a signal that reaches xvfb-run's shell (dash) during its own
    // cleanup turns the status of its "rm" of the authority folder into the program's, so that a
    // program that ended with any status but 0 had xvfb-run fail its cleanup (status 5).
    std::vector<std::string> cmd{"xvfb-run", "-a", "-s", "-screen 0 3840x2160x24 -nolisten tcp -noreset",
                                 program_path};
    for (auto& a : args_without_headless(args)) cmd.push_back(a);
    return cmd;
}

std::optional<std::string> own_executable_path() {
    std::error_code ec;
    auto path = fs::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) return std::nullopt;
    return path.string();
}

std::string first_stage_of(const std::string& program_path) {
    const fs::path program(program_path);
    if (program.parent_path().filename() != "libexec") return program_path;
    const fs::path stage = program.parent_path().parent_path() / program.filename();
    struct stat st {};
    if (::stat(stage.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(stage.c_str(), X_OK) != 0)
        return program_path;
    return stage.string();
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
        // A fault here tells the program to stop, so that it ends in order by itself.
        pass_stops_to(stop_pipe->write_end());
        options.environment = stop_pipe->child_environment();
        // The run draws on the virtual X server alone: should that server go, the window's toolkit
        // is not to try another kind of display (whose library would print its own complaints).
        if (!std::getenv("SDL_VIDEODRIVER")) options.environment->push_back("SDL_VIDEODRIVER=x11");
        taken = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (taken >= 0 &&
            ::inotify_add_watch(taken, fs::path(stop_pipe->path()).parent_path().c_str(), IN_DELETE) < 0) {
            ::close(taken);
            taken = -1;
        }
    }
    // xvfb-run takes this run's own temporary folder; the program under it gets the user's back.
    if (!options.environment) {
        options.environment.emplace();
        for (char** entry = environ; entry && *entry; ++entry) options.environment->emplace_back(*entry);
    }
    for (const std::string& entry : outer_folder_entries()) options.environment->push_back(entry);
    // The program leaves a note as it ends in order: ended without it, a signal ended it.
    const std::optional<fs::path> note = end_note_path();
    if (std::optional<std::string> entry = end_note_entry()) options.environment->push_back(*entry);
    // Watched before xvfb-run starts: its server's lock file is seen however soon it is made.
    const int locks = watch_server_locks();
    // Runs of this program take turns while their servers pick a display. Only a run that sees its
    // server's lock file made, and waits on its signals, can tell when its turn is over.
    DisplayPickTurn turn;
    if (locks >= 0 && signals >= 0) turn = DisplayPickTurn::wait(display_pick_patience, {signals, parent_pipe});
    // A temporary folder that takes nothing is said in the program's own words, before xvfb-run
    // fails on it with its own.
    if (std::optional<std::string> refusal = temporary_folder_unusable()) {
        if (locks >= 0) ::close(locks);
        tal::write_error_lines(*refusal);
        return exit_unusable;
    }
    // xvfb-run is looked up on the PATH; the program itself goes by its full path, held by its first
    // stage (beside libexec/), which reads the program's own CPU time before anything reaps it.
    const std::vector<std::string> command = xvfb_command(first_stage_of(*self), args);
    auto child = tal::Process::start(command, options);
    if (!child) {
        if (locks >= 0) ::close(locks);
        // A process the system would not make is no missing package: the message says what ran out.
        if (std::optional<Shortage> shortage = shortage_in(child.error().message))
            tal::write_error_lines(shortage_message(*shortage));
        else
            tal::write_error_lines(
                fmt::format(msg::no_xvfb, tal::error_reason(child.error().message, "cannot start " + command.front())));
        return exit_unusable;
    }
    if (signals < 0) {
        // Without a way to take signals the run is only waited for.
        if (taken >= 0) ::close(taken);
        if (locks >= 0) ::close(locks);
        auto status = child->wait();
        return status && status->exited ? status->code : exit_failure;
    }
    // Should this process be killed, the one that outlives it ends xvfb-run's session (the server and
    // the program under it) before it removes the folder xvfb-run keeps its own in.
    const int session_slot = keep_group_for_ending(child->pid());
    const int status = Restart(*child, signals, stop_pipe ? &*stop_pipe : nullptr, taken, parent_pipe, *self, locks,
                               note, std::move(turn))
                           .run();
    forget_for_removal(session_slot);
    pass_stops_to(-1);
    ::close(signals);
    if (parent_pipe >= 0) ::close(parent_pipe);
    return status;
}

}  // namespace talvio
