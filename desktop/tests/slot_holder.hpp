#pragma once
// Slots of the process limit taken by another user's processes: a holder forked here becomes the
// user (its own group, no others), in a process group of its own, and starts tasks that sleep until
// it, or they, are killed. Releasing kills the group.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace test {

// What a holder takes.
struct SlotTake {
    rlim_t limit = 0;  // the holder's process limit, set before it becomes the user; 0 keeps the test's
    int count = 0;     // tasks held, the holder among them; 0: every one the limit leaves free
    int leave = -1;    // -1: taken once; else taken again every millisecond, `leave` of them let go each time
};

class SlotHolder {
public:
    SlotHolder() = default;
    SlotHolder(const SlotHolder&) = delete;
    SlotHolder& operator=(const SlotHolder&) = delete;
    ~SlotHolder() { release(); }

    // False when the holder could not take them.
    bool hold(uid_t uid, const SlotTake& take) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return false;
        m_holder = ::fork();
        if (m_holder == 0) {
            ::close(ready[0]);
            run_holder(uid, take, ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        struct pollfd fd {
            ready[0], POLLIN, 0
        };
        const bool held = m_holder > 0 && ::poll(&fd, 1, 60000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        return held;
    }

    void release() {
        if (m_holder <= 0) return;
        (void)::kill(-m_holder, SIGKILL);
        (void)::kill(m_holder, SIGKILL);
        (void)::waitpid(m_holder, nullptr, 0);
        m_holder = -1;
    }

private:
    static int hold_still(void*) {
        (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) ::pause();
    }

    // Only the system's own calls: this child of a test with threads may run nothing else (no
    // allocation, no lock), and the tasks it starts share its memory, each made in microseconds, so
    // that what a run lets go is taken back before another program of it can count it free.
    [[noreturn]] static void run_holder(uid_t uid, const SlotTake& take, int ready) {
        (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const struct rlimit processes { take.limit, take.limit };
        if ((take.limit != 0 && ::setrlimit(RLIMIT_NPROC, &processes) != 0) ||
            ::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, uid, uid, uid) != 0 ||
            ::syscall(SYS_setresuid, uid, uid, uid) != 0 || ::setpgid(0, 0) != 0)
            ::_exit(2);
        constexpr int most = 4096;
        constexpr size_t stack_size = size_t(64) << 10;
        static pid_t children[most];
        const int wanted = take.count > 0 && take.count - 1 < most ? take.count - 1 : most;
        int held = 0;
        for (bool told = false;;) {
            while (held < wanted) {
                void* stack =
                    ::mmap(nullptr, stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
                if (stack == MAP_FAILED) break;
                const pid_t child =
                    ::clone(hold_still, static_cast<char*>(stack) + stack_size, CLONE_VM | SIGCHLD, nullptr);
                if (child < 0) break;
                children[held++] = child;
            }
            if (!told && take.count > 0 && held < wanted) ::_exit(3);
            for (int i = 0; i < take.leave && held > 0; ++i) {
                --held;
                (void)::kill(children[held], SIGKILL);
                (void)::waitpid(children[held], nullptr, 0);
            }
            if (!told) {
                const char byte = 1;
                if (::write(ready, &byte, 1) != 1) ::_exit(4);
                told = true;
            }
            if (take.leave < 0)
                for (;;) ::pause();
            const struct timespec pause { 0, 1'000'000 };
            ::nanosleep(&pause, nullptr);
        }
    }

    pid_t m_holder = -1;
};

}  // namespace test
