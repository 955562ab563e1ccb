// The allocator keeps freed memory for the next request, up to its bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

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

}  // namespace
