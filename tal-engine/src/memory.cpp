#include "tal/memory.hpp"

#include <malloc.h>

namespace tal {

void keep_freed_memory() {
    // 32 MB is the largest mapping threshold the allocator accepts on 64-bit systems; setting it
    // also ends its own moving of the threshold, so the behaviour is the same in every session.
    constexpr int mapping_threshold = 32 * 1024 * 1024;
    constexpr int trim_threshold = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, mapping_threshold);
    mallopt(M_TRIM_THRESHOLD, trim_threshold);
    // Every thread allocates from the one arena: the allocator gives the free top of another
    // arena back only when a free there passes the trim threshold, never on a release, so what a
    // worker thread freed would stay with the process for good.
    mallopt(M_ARENA_MAX, 1);
}

void release_freed_memory() { malloc_trim(0); }

}  // namespace tal
