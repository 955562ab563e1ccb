#include "tal/process.hpp"

#include "tal/text.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fmt/format.h>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tal {

namespace {

PyError os_error(std::string_view what, int code) {
    return PyError{ErrorKind::Other, std::string(what) + ": " + std::strerror(code)};
}

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Writes to a pipe whose reader may be gone without taking SIGPIPE: the signal is blocked for this
// thread during the write and one it raised is taken back before unblocking.
ssize_t write_without_sigpipe(int fd, const char* data, size_t size) {
    sigset_t pipe_set, old_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
    ssize_t n = write(fd, data, size);
    int saved = errno;
    // A write that blocked and was cut short when the reader left returns its partial count, yet the
    // signal was raised all the same: look for it after every write, not only after EPIPE.
    sigpending(&pending);
    if (!was_pending && sigismember(&pending, SIGPIPE)) {
        struct timespec zero {};
        while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
    errno = saved;
    return n;
}

// The last `keep` bytes of a stream. The text may grow to twice `keep` before its front is dropped,
// so that a child writing in small pieces does not have the whole kept text moved on every read:
// each byte is moved at most once.
class Tail {
public:
    explicit Tail(size_t keep) : m_keep(keep) {}

    void append(const char* data, size_t size) {
        if (size >= m_keep) {
            m_cut = m_cut || size > m_keep || !m_text.empty();
            m_text.assign(data + (size - m_keep), m_keep);
            return;
        }
        m_text.append(data, size);
        if (m_text.size() > m_keep && m_text.size() - m_keep > m_keep) drop_front();
    }

    KeptOutput take() {
        if (m_text.size() > m_keep) drop_front();
        return {std::move(m_text), m_cut};
    }

private:
    void drop_front() {
        m_text.erase(0, m_text.size() - m_keep);
        m_cut = true;
    }

    size_t m_keep;
    std::string m_text;
    bool m_cut = false;
};

Result<KeptOutput> read_until_end(int fd, size_t keep) {
    Tail out(keep);
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            return out.take();
        } else if (errno != EINTR) {
            return os_error("cannot read from a program", errno);
        }
    }
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The children started here and not reaped yet, each with whether it leads a group. A child is
// taken off the list and reaped under one hold of its lock, so a pid on the list is always this
// program's child, alive or a zombie, and never a stranger that took over a freed number.
struct StartedChildren {
    std::mutex lock;
    std::vector<std::pair<pid_t, bool>> children;
};

// The same children in a fixed table that a signal handler may read: no lock, no allocation. A
// child beyond its room is left out of it (and only of it).
constexpr size_t child_slots = 64;
std::atomic<pid_t> slot_pids[child_slots];
std::atomic<bool> slot_groups[child_slots];

// Both under the list's lock: only a signal handler reads the table beside them.
void note_in_slots(pid_t pid, bool group) {
    for (size_t i = 0; i < child_slots; ++i) {
        if (slot_pids[i].load() != 0) continue;
        slot_groups[i].store(group);
        slot_pids[i].store(pid);
        return;
    }
}

void clear_from_slots(pid_t pid) {
    for (auto& slot : slot_pids) {
        pid_t taken = pid;
        if (slot.compare_exchange_strong(taken, 0)) return;
    }
}

StartedChildren& started_children() {
    // Never destroyed: a thread may still reap a child while the process ends.
    static StartedChildren* list = new StartedChildren;
    return *list;
}

ExitStatus status_of(int status) {
    if (WIFEXITED(status)) return {true, WEXITSTATUS(status), 0};
    return {false, 0, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// Whether the child has ended (it is then a zombie, not yet reaped); waits for it when `block`.
Result<bool> has_ended(pid_t pid, bool block) {
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG)) == 0)
            return info.si_pid == pid;
        if (errno == ECHILD) return true;  // reaped already by kill_started_children
        if (errno != EINTR) return os_error("cannot wait for a program", errno);
    }
}

// The children's temporary folder, read by every start.
struct TempFolder {
    std::mutex lock;
    std::string folder;
};

TempFolder& temp_folder() {
    static TempFolder* held = new TempFolder;
    return *held;
}

bool names_variable(const char* entry, std::string_view name) {
    const std::string_view text(entry);
    return text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=';
}

}  // namespace

void kill_started_children_at_once() {
    const int saved_errno = errno;
    for (size_t i = 0; i < child_slots; ++i) {
        const pid_t pid = slot_pids[i].load();
        if (pid <= 0) continue;
        if (slot_groups[i].load()) kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
    errno = saved_errno;
}

bool started_children_end_at_once(std::chrono::milliseconds limit) {
    const int saved_errno = errno;
    struct timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const int64_t limit_ns = int64_t(limit.count()) * 1'000'000;
    bool all_ended = false;
    for (;;) {
        all_ended = true;
        for (size_t i = 0; i < child_slots && all_ended; ++i) {
            const pid_t pid = slot_pids[i].load();
            if (pid <= 0) continue;
            siginfo_t info{};
            // A zombie has ended; a child reaped already (ECHILD) as well.
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == 0)
                all_ended = false;
        }
        if (all_ended) break;
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - start.tv_sec) * 1'000'000'000 + (now.tv_nsec - start.tv_nsec) >= limit_ns) break;
        const struct timespec pause {0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    errno = saved_errno;
    return all_ended;
}

void set_children_temp_folder(std::string folder) {
    TempFolder& held = temp_folder();
    std::lock_guard hold(held.lock);
    held.folder = std::move(folder);
}

std::string children_temp_folder() {
    TempFolder& held = temp_folder();
    std::lock_guard hold(held.lock);
    return held.folder;
}

void kill_started_children() {
    StartedChildren& list = started_children();
    std::lock_guard hold(list.lock);
    for (auto [pid, group] : list.children) {
        if (group) kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
    for (auto [pid, group] : list.children) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        clear_from_slots(pid);
    }
    list.children.clear();
}

Process::Process(Process&& other) noexcept
    : m_pid(other.m_pid),
      m_in(other.m_in),
      m_out(other.m_out),
      m_err(other.m_err),
      m_waited(other.m_waited),
      m_own_group(other.m_own_group),
      m_keep(other.m_keep),
      m_status(other.m_status) {
    other.m_pid = -1;
    other.m_in = other.m_out = other.m_err = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        this->~Process();
        new (this) Process(std::move(other));
    }
    return *this;
}

Process::~Process() {
    close_all();
    if (m_pid > 0 && !m_waited) {
        kill_child();
        (void)wait();
    }
    m_pid = -1;
}

void Process::kill_child() {
    if (m_pid <= 0 || m_waited) return;
    StartedChildren& list = started_children();
    std::lock_guard hold(list.lock);
    // A child that kill_started_children reaped may have handed its number on.
    if (std::none_of(list.children.begin(), list.children.end(),
                     [this](const auto& child) { return child.first == m_pid; }))
        return;
    // The group is named by the leader's pid, which stays reserved until the leader is reaped.
    if (m_own_group) kill(-m_pid, SIGKILL);
    kill(m_pid, SIGKILL);
}

void Process::close_all() {
    close_fd(m_in);
    close_fd(m_out);
    close_fd(m_err);
}

namespace {

// Each standard stream of the child: the child's end of its pipe, /dev/null, or a file.
void add_stdio_actions(posix_spawn_file_actions_t& actions, const ProcessOptions& options, const Stdio (&modes)[3],
                       const int (&pipes)[3][2]) {
    const std::string* files[3] = {&options.in_file, &options.out_file, &options.err_file};
    for (int i = 0; i < 3; ++i) {
        if (modes[i] == Stdio::Pipe) {
            int child_end = i == 0 ? pipes[i][0] : pipes[i][1];
            posix_spawn_file_actions_adddup2(&actions, child_end, i);
        } else if (modes[i] == Stdio::Null) {
            posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
        } else if (modes[i] == Stdio::File) {
            posix_spawn_file_actions_addopen(&actions, i, files[i]->c_str(),
                                             i == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0666);
        }
    }
    // After the files, so that their names keep meaning what they meant to the caller.
    if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
}

// The program ignores SIGPIPE and may block signals in threads; a child starts with neither, in its
// own session or process group when asked.
void set_child_signals_and_group(posix_spawnattr_t& attr, const ProcessOptions& options) {
    sigset_t no_signals, default_signals;
    sigemptyset(&no_signals);
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &no_signals);
    posix_spawnattr_setsigdefault(&attr, &default_signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.new_session) {
        flags |= POSIX_SPAWN_SETSID;
    } else if (options.own_group) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);
}

// The child's environment, ended by a null entry: the one given or the program's own, with the
// children's temporary folder in place of TMPDIR and XDG_RUNTIME_DIR when asked. The entries point
// into `temp_entries`, which must outlive the start.
std::vector<char*> child_environment(const ProcessOptions& options, std::string (&temp_entries)[2]) {
    std::vector<char*> env;
    if (options.environment) {
        env.reserve(options.environment->size() + 1);
        for (const std::string& e : *options.environment) env.push_back(const_cast<char*>(e.c_str()));
    } else {
        for (char** e = environ; e && *e; ++e) env.push_back(*e);
    }
    const std::string temp = options.temp_folder ? children_temp_folder() : std::string();
    if (!temp.empty()) {
        std::erase_if(
            env, [](const char* e) { return names_variable(e, "TMPDIR") || names_variable(e, "XDG_RUNTIME_DIR"); });
        temp_entries[0] = "TMPDIR=" + temp;
        temp_entries[1] = "XDG_RUNTIME_DIR=" + temp;
        for (std::string& e : temp_entries) env.push_back(e.data());
    }
    env.push_back(nullptr);
    return env;
}

}  // namespace

Result<Process> Process::start(const std::vector<std::string>& argv, const ProcessOptions& options, int* failure) {
    if (failure) *failure = 0;
    if (argv.empty()) return PyError{ErrorKind::Other, "cannot start a program: empty argument vector"};
    const std::string what = "cannot start " + argv[0];

    // Parent ends of pipes are close-on-exec, so no other child inherits them.
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    const Stdio modes[3] = {options.in, options.out, options.err};
    auto close_pipes = [&] {
        for (auto& p : pipes)
            for (int& fd : p) close_fd(fd);
    };
    for (int i = 0; i < 3; ++i) {
        if (modes[i] == Stdio::Pipe && pipe2(pipes[i], O_CLOEXEC) != 0) {
            int code = errno;
            close_pipes();
            if (failure) *failure = code;
            return os_error(what, code);
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    add_stdio_actions(actions, options, modes, pipes);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    set_child_signals_and_group(attr, options);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::string temp_entries[2];
    std::vector<char*> env = child_environment(options, temp_entries);

    pid_t pid = -1;
    const bool group = options.own_group || options.new_session;
    int rc = 0;
    {
        // Listed as it starts, so that a program ending at once never misses it.
        StartedChildren& list = started_children();
        std::lock_guard hold(list.lock);
        rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), env.data());
        if (rc == 0) {
            list.children.emplace_back(pid, group);
            note_in_slots(pid, group);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        close_pipes();
        if (failure) *failure = rc;
        return os_error(what, rc);
    }

    Process process;
    process.m_pid = pid;
    process.m_own_group = group;
    process.m_keep = options.keep == 0 ? 1 : options.keep;
    if (modes[0] == Stdio::Pipe) {
        process.m_in = pipes[0][1];
        close_fd(pipes[0][0]);
    }
    if (modes[1] == Stdio::Pipe) {
        process.m_out = pipes[1][0];
        close_fd(pipes[1][1]);
    }
    if (modes[2] == Stdio::Pipe) {
        process.m_err = pipes[2][0];
        close_fd(pipes[2][1]);
    }
    return process;
}

Result<void> Process::write_stdin(std::string_view data) {
    TRY(write_stdin_within(data, std::chrono::milliseconds::max()));
    return {};
}

Result<bool> Process::write_stdin_within(std::string_view data, std::chrono::milliseconds stall) {
    using Clock = std::chrono::steady_clock;
    if (m_in < 0) return PyError{ErrorKind::Other, "cannot write to a program: its input is not a pipe"};
    const bool bounded = stall != std::chrono::milliseconds::max();
    // Non-blocking, so that a child that stops reading is noticed and no write hangs for good.
    set_nonblocking(m_in);
    Clock::time_point deadline = bounded ? Clock::now() + stall : Clock::time_point::max();
    while (!data.empty()) {
        ssize_t n = write_without_sigpipe(m_in, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<size_t>(n));
            if (bounded) deadline = Clock::now() + stall;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return os_error("cannot write to a program", errno);
        int wait_ms = -1;
        if (bounded) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            wait_ms = left > 1000000 ? 1000000 : static_cast<int>(left);
        }
        struct pollfd fd {
            m_in, POLLOUT, 0
        };
        if (poll(&fd, 1, wait_ms) < 0 && errno != EINTR) return os_error("cannot write to a program", errno);
    }
    return true;
}

void Process::close_stdin() { close_fd(m_in); }

void Process::grow_stdin_pipe(size_t bytes) {
#ifdef F_SETPIPE_SZ
    if (m_in >= 0 && bytes <= size_t(std::numeric_limits<int>::max())) (void)fcntl(m_in, F_SETPIPE_SZ, int(bytes));
#else
    (void)bytes;
#endif
}

Result<KeptOutput> Process::read_stdout() {
    if (m_out < 0) return PyError{ErrorKind::Other, "cannot read from a program: its output is not a pipe"};
    auto text = read_until_end(m_out, m_keep);
    close_fd(m_out);
    return text;
}

Result<KeptOutput> Process::read_stderr() {
    if (m_err < 0) return PyError{ErrorKind::Other, "cannot read from a program: its error output is not a pipe"};
    auto text = read_until_end(m_err, m_keep);
    close_fd(m_err);
    return text;
}

Result<size_t> Process::read_stdout_some(char* buffer, size_t size) {
    if (m_out < 0) return PyError{ErrorKind::Other, "cannot read from a program: its output is not a pipe"};
    for (;;) {
        ssize_t n = read(m_out, buffer, size);
        if (n >= 0) {
            if (n == 0) close_fd(m_out);
            return static_cast<size_t>(n);
        }
        if (errno != EINTR) return os_error("cannot read from a program", errno);
    }
}

std::string describe_exit(const ExitStatus& status) {
    if (status.exited) return "exit status: " + std::to_string(status.code);
    std::string text = "signal: " + std::to_string(status.signal);
    if (const char* name = sigabbrev_np(status.signal)) text += std::string(" (SIG") + name + ")";
    return text;
}

Result<ProcessOutput> Process::communicate(std::string_view input) {
    return communicate_within(input, std::chrono::milliseconds::max());
}

Result<ProcessOutput> Process::communicate_within(std::string_view input, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const bool bounded = limit != std::chrono::milliseconds::max();
    const Clock::time_point deadline = bounded ? Clock::now() + limit : Clock::time_point::max();
    // The milliseconds left for poll: -1 without a limit, 0 once it has run out.
    auto remaining_ms = [&]() -> int {
        if (!bounded) return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return 0;
        return left > 1000000 ? 1000000 : static_cast<int>(left);
    };
    ProcessOutput output;
    Tail out(m_keep), err(m_keep);
    auto keep_collected = [&] {
        KeptOutput kept_out = out.take(), kept_err = err.take();
        output.out = std::move(kept_out.text);
        output.out_cut = kept_out.cut;
        output.err = std::move(kept_err.text);
        output.err_cut = kept_err.cut;
    };
    if (m_in >= 0) set_nonblocking(m_in);
    if (m_in >= 0 && input.empty()) close_fd(m_in);
    char buffer[65536];
    while (m_in >= 0 || m_out >= 0 || m_err >= 0) {
        struct pollfd fds[3];
        nfds_t count = 0;
        if (m_in >= 0) fds[count++] = {m_in, POLLOUT, 0};
        if (m_out >= 0) fds[count++] = {m_out, POLLIN, 0};
        if (m_err >= 0) fds[count++] = {m_err, POLLIN, 0};
        const int wait_ms = remaining_ms();
        if (bounded && wait_ms == 0) {
            close_all();
            output.status = TRY(kill_and_wait());
            output.timed_out = true;
            keep_collected();
            return output;
        }
        int ready = poll(fds, count, wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return os_error("cannot wait for a program", errno);
        }
        if (ready == 0) continue;
        for (nfds_t k = 0; k < count; ++k) {
            if (fds[k].revents == 0) continue;
            int fd = fds[k].fd;
            if (fd == m_in) {
                ssize_t n = write_without_sigpipe(m_in, input.data(), input.size());
                if (n > 0) input.remove_prefix(static_cast<size_t>(n));
                // A child that stops reading early simply gets no more input; the caller may ask why.
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    output.input_error = std::strerror(errno);
                    close_fd(m_in);
                } else if (input.empty()) {
                    close_fd(m_in);
                }
            } else {
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    (fd == m_out ? out : err).append(buffer, static_cast<size_t>(n));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    close_fd(fd == m_out ? m_out : m_err);
                }
            }
        }
    }
    keep_collected();
    if (!bounded) {
        output.status = TRY(wait());
        return output;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    auto status = TRY(wait_for(left.count() > 0 ? left : std::chrono::milliseconds(0)));
    if (status) {
        output.status = *status;
    } else {
        output.status = TRY(kill_and_wait());
        output.timed_out = true;
    }
    return output;
}

Result<std::optional<ExitStatus>> Process::wait_for(std::chrono::milliseconds limit) {
    if (m_waited) return std::optional<ExitStatus>(m_status);
    if (m_pid <= 0) return PyError{ErrorKind::Other, "cannot wait for a program: none was started"};
    using Clock = std::chrono::steady_clock;
    const bool bounded = limit != std::chrono::milliseconds::max();
    const Clock::time_point deadline = bounded ? Clock::now() + limit : Clock::time_point::max();
    // The child's end is waited for on a descriptor that becomes readable when it ends: no naps.
    int handle = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    std::chrono::microseconds nap(200);
    for (;;) {
        if (TRY(has_ended(m_pid, false))) {
            if (handle >= 0) close(handle);
            return std::optional<ExitStatus>(TRY(reap()));
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        if (handle >= 0) {
            struct pollfd fd {
                handle, POLLIN, 0
            };
            if (poll(&fd, 1, !bounded || left > 1000000 ? 1000000 : static_cast<int>(left)) < 0 && errno != EINTR) {
                int code = errno;
                close(handle);
                return os_error("cannot wait for a program", code);
            }
            continue;
        }
        // A system without process descriptors: short naps first, at most 50 ms later on.
        auto step = std::min(nap, std::chrono::duration_cast<std::chrono::microseconds>(deadline - now));
        struct timespec pause {};
        pause.tv_sec = static_cast<time_t>(step.count() / 1000000);
        pause.tv_nsec = static_cast<long>(step.count() % 1000000) * 1000;
        nanosleep(&pause, nullptr);
        nap = std::min(nap * 2, std::chrono::microseconds(50000));
    }
    if (handle >= 0) close(handle);
    return std::optional<ExitStatus>();
}

Result<ExitStatus> Process::kill_and_wait() {
    kill_child();
    return wait();
}

Result<ExitStatus> Process::wait() {
    if (m_waited) return m_status;
    if (m_pid <= 0) return PyError{ErrorKind::Other, "cannot wait for a program: none was started"};
    TRY(has_ended(m_pid, true));
    return reap();
}

// Reaps the ended child and takes it off the list, under one hold of the list's lock.
Result<ExitStatus> Process::reap() {
    StartedChildren& list = started_children();
    std::lock_guard hold(list.lock);
    auto it = std::find_if(list.children.begin(), list.children.end(),
                           [this](const auto& child) { return child.first == m_pid; });
    m_waited = true;
    if (it == list.children.end()) {
        // kill_started_children took it.
        m_status = {false, 0, SIGKILL};
        return m_status;
    }
    list.children.erase(it);
    clear_from_slots(m_pid);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) return os_error("cannot wait for a program", errno);
    }
    m_status = status_of(status);
    return m_status;
}

Result<ProcessOutput> run_process(const std::vector<std::string>& argv, std::string_view input, size_t keep) {
    ProcessOptions options{Stdio::Pipe, Stdio::Pipe, Stdio::Pipe};
    options.keep = keep;
    Process process = TRY(Process::start(argv, options));
    return process.communicate(input);
}

std::string error_reason(const std::string& message, std::string_view what) {
    if (message.size() > what.size() + 1 && message.starts_with(what) && message.compare(what.size(), 2, ": ") == 0)
        return message.substr(what.size() + 2);
    return message;
}

std::string last_output_line(std::string_view output) {
    std::string text;
    text.reserve(output.size());
    for (char32_t c : text::code_points(output)) text::append_utf8(text, c);
    std::string_view trimmed = text::trim(text);
    const size_t cut = trimmed.find_last_of('\n');
    // A line ended by "\r\n" keeps no carriage return.
    return std::string(text::trim(cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1)));
}

}  // namespace tal
