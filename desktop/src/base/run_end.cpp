#include "base/run_end.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace talvio {

namespace {

std::atomic<int> owner{int(EndCause::none)};
std::atomic<long> owner_thread{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long>::is_always_lock_free,
              "read and written by signal handlers");

long this_thread() { return ::syscall(SYS_gettid); }

}  // namespace

bool claim_end(EndCause cause) noexcept {
    int none = int(EndCause::none);
    if (!owner.compare_exchange_strong(none, int(cause))) return false;
    owner_thread.store(this_thread());
    return true;
}

EndCause end_cause() noexcept { return EndCause(owner.load()); }

bool end_is_carried_out_here() noexcept { return end_cause() != EndCause::none && owner_thread.load() == this_thread(); }

void carry_out_end_here() noexcept { owner_thread.store(this_thread()); }

void wait_for_the_end() noexcept {
    for (;;) ::pause();
}

}  // namespace talvio
