// The allocator keeps freed memory for the next request, up to its bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tal/memory.hpp"

namespace {

// A block the size of a large answer's table is taken from the heap, and once freed it stays
// there for the next one instead of going back to the system.
TEST(KeepFreedMemory, ALargeBlockStaysWithTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes the place of the one set up here";
#endif
    tal::keep_freed_memory();
    constexpr size_t size = 24 * 1024 * 1024;
    const size_t mapped_before = mallinfo2().hblkhd;
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    EXPECT_EQ(mallinfo2().hblkhd, mapped_before) << "the block got a mapping of its own";
    std::free(block);
    EXPECT_GE(mallinfo2().fordblks, size) << "the freed block went back to the system";
}

// The resident set in bytes, as the system counts it.
size_t resident_bytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Memory a worker thread freed stays in that thread's arena of the allocator, past the thread's end;
// the release gives it back to the system from every arena.
TEST(ReleaseFreedMemory, GivesBackWhatAWorkerThreadFreed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes the place of the one set up here";
#endif
    tal::keep_freed_memory();
    constexpr size_t size = 24 * 1024 * 1024;
    const size_t before = resident_bytes();
    ASSERT_GT(before, 0u);
    std::thread([] {
        // Many blocks, as the tables of an answer are, rather than one at the top of the heap.
        std::vector<void*> blocks;
        for (size_t made = 0; made < size; made += 64 * 1024) {
            blocks.push_back(std::malloc(64 * 1024));
            std::memset(blocks.back(), 1, 64 * 1024);
        }
        for (void* block : blocks) std::free(block);
    }).join();
    const size_t kept = resident_bytes();
    EXPECT_GT(kept, before + size / 2) << "the freed blocks did not stay with the process";
    tal::release_freed_memory();
    EXPECT_LT(resident_bytes(), kept - size / 2) << "the freed blocks stayed with the process";
}

}  // namespace
