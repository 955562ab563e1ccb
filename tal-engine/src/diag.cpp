#include "tal/diag.hpp"

#include <cstdio>
#include <mutex>

namespace tal {

void write_error_lines(std::string_view lines) {
    // The stream's own lock guards one call, not a write and its flush together.
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tal
