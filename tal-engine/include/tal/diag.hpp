#pragma once
// diag: the one writer of diagnostic lines on standard error. Every part of the system that tells
// the user something there goes through it, so lines of different threads never interleave.
#include <string_view>

namespace tal {

// Writes `lines` (whole lines, each ending in a line feed) in one piece and flushes. Errors of
// the stream are ignored: a diagnostic never fails its caller.
void write_error_lines(std::string_view lines);

}  // namespace tal
