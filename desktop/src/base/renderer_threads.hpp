#pragma once
// renderer_threads: the threads of the software renderer (Mesa's llvmpipe), which it starts as it
// opens its screen and waits on at every frame. Nothing here allocates (the first stage links it).
namespace talvio {

inline constexpr long most_renderer_threads = 32;

// The threads it starts on `processors`, with LP_NUM_THREADS `asked` (nullptr: unset) read as it
// reads it: " 32", "+32", "0x20" and "32abc" are 32, "-1" the most, "abc" and "" the default.
long software_renderer_threads(long processors, const char* asked) noexcept;
// Its threads running in this process (named "llvmpipe-N"); -1 when /proc cannot be read.
long software_renderer_threads_running() noexcept;

}  // namespace talvio
