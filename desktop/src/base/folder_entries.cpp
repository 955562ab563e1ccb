#include "base/folder_entries.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace talvio {

namespace {

// The entries getdents64 writes: the kernel's own layout.
struct DirEntry {
    uint64_t inode;
    int64_t next;
    unsigned short length;
    unsigned char type;
    char name[];
};

}  // namespace

bool for_each_entry(int folder, EntryVisit visit, void* context) noexcept {
    // Small, since a removal nests a walk for each folder level inside the one above it.
    alignas(DirEntry) char buffer[2048];
    for (long got; (got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const DirEntry*>(buffer + at);
            at += entry->length;
            if (!visit(entry->name, context)) return false;
        }
    }
    return true;
}

bool for_each_process(ProcessVisit visit, void* context) noexcept {
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return false;
    struct Walk {
        int proc;
        ProcessVisit visit;
        void* context;
    } walk{proc, visit, context};
    (void)for_each_entry(
        proc,
        [](const char* name, void* walking) {
            const Walk& w = *static_cast<const Walk*>(walking);
            return name[0] < '0' || name[0] > '9' || w.visit(w.proc, name, w.context);
        },
        &walk);
    ::close(proc);
    return true;
}

}  // namespace talvio
