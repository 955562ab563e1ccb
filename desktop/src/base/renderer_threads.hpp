#pragma once
// renderer_threads: the threads of the software renderer (Mesa's llvmpipe), which it starts as it
// opens its screen and then waits on for every frame: one it asked for and could not start leaves
// the window black for ever. Nothing here allocates, so that the first stage counts them too.
namespace talvio {

// The most threads the renderer starts.
inline constexpr long most_renderer_threads = 32;

// The threads the renderer starts on `processors`: one a processor on more than one, none on one;
// or as `asked` says (LP_NUM_THREADS, nullptr when unset), read as the renderer reads it: a C
// integer (blanks, a sign, a 0x or 0 prefix, text after the digits left), the default when no digit
// is read, stored in an unsigned count (-1 is the largest) and held to the most.
long software_renderer_threads(long processors, const char* asked) noexcept;

// The renderer's threads running in this process (named "llvmpipe-N"); -1 when /proc cannot be read.
long software_renderer_threads_running() noexcept;

}  // namespace talvio
