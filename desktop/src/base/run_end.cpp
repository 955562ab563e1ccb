/*
 * Decides which event ends the process: the first caller to swap its cause into one atomic wins,
 * and later claims fail against it. The winner's thread id is kept beside the cause, so code can
 * ask whether it runs on the thread that finishes the job. An orderly exit first polls for a fault
 * on its way, so that the fault can claim ahead of it.
 */
#include "base/run_end.hpp"

#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace talvio {

namespace {

std::atomic<int> owner{int(EndCause::none)};
std::atomic<long> owner_thread{0};
std::atomic<bool> fault_arriving{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long>::is_always_lock_free,
              "read and written by signal handlers");

long this_thread() { return ::syscall(SYS_gettid); }

bool fault_pending() noexcept {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return false;
    for (int signal : fault_signals)
        if (sigismember(&pending, signal) == 1) return true;
    return false;
}

void sleep_a_millisecond() noexcept {
    struct timespec millisecond {0, 1000000};
    (void)::nanosleep(&millisecond, nullptr);
}

}  // namespace

bool claim_end(EndCause cause) noexcept {
    int none = int(EndCause::none);
    if (!owner.compare_exchange_strong(none, int(cause))) return false;
    owner_thread.store(this_thread());
    return true;
}

bool claim_finished_end() noexcept {
    let_a_pending_fault_claim_first();
    if (claim_end(EndCause::exit)) return true;
    // The claim also fails when an exit already holds the end, which still counts as finished.
    return end_cause() == EndCause::exit;
}

EndCause end_cause() noexcept { return EndCause(owner.load()); }

bool end_is_carried_out_here() noexcept { return end_cause() != EndCause::none && owner_thread.load() == this_thread(); }

void carry_out_end_here() noexcept { owner_thread.store(this_thread()); }

void let_a_pending_fault_claim_first(int grace_ms) noexcept {
    // Only a fault already there is waited for: one sent after this stop must find the stop's
    // claim, whatever the time it takes this thread to make it.
    for (int waited_ms = 0; waited_ms < 1000 && end_cause() == EndCause::none; ++waited_ms) {
        // With a grace of 0 and no fault in sight this returns before any sleep; with 50 it sleeps
        // 50 times before it may.
        if (waited_ms >= grace_ms && !fault_arriving.load() && !fault_pending()) return;
        sleep_a_millisecond();
    }
}

void note_fault_arriving() noexcept { fault_arriving.store(true); }

void wait_for_the_end() noexcept {
    // pause returns after each handled signal, hence the loop.
    for (;;) ::pause();
}

}  // namespace talvio
