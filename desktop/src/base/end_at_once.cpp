#include "base/end_at_once.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

namespace talvio {

namespace {

constexpr int kept_slots = 8;

// A slot is taken (its flag set) only once its path is written whole, and read only while taken.
struct KeptPath {
    std::atomic<bool> taken{false};
    std::atomic<bool> claimed{false};
    char path[PATH_MAX] = {};
};
KeptPath kept[kept_slots];

// The entries getdents64 writes: the kernel's own layout.
struct DirEntry {
    ino64_t inode;
    off64_t next;
    unsigned short length;
    unsigned char type;
    char name[];
};

constexpr int deepest_tree = 16;

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes what it can of one pass over the open folder `fd`, `depth` levels below the top (the folders
// inside it emptied and removed); how many entries it removed.
int remove_entries(int fd, int depth);

// Empties the open folder: passes over it until one removes nothing, since a folder read while its
// entries go may skip some of them.
void empty_folder(int fd, int depth) {
    for (int pass = 0; pass < 16; ++pass) {
        (void)::lseek(fd, 0, SEEK_SET);
        if (remove_entries(fd, depth) == 0) return;
    }
}

int remove_entries(int fd, int depth) {
    alignas(DirEntry) char buffer[2048];
    int removed = 0;
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0) return removed;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const DirEntry*>(buffer + at);
            at += entry->length;
            if (is_dot_or_dot_dot(entry->name)) continue;
            if (::unlinkat(fd, entry->name, 0) == 0) {
                ++removed;
                continue;
            }
            if (errno != EISDIR || depth >= deepest_tree) continue;
            const int inner = ::openat(fd, entry->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) continue;
            empty_folder(inner, depth + 1);
            ::close(inner);
            if (::unlinkat(fd, entry->name, AT_REMOVEDIR) == 0) ++removed;
        }
    }
}

}  // namespace

int keep_for_removal(const char* path) {
    const size_t length = std::strlen(path);
    if (length == 0 || length >= PATH_MAX) return -1;
    for (int i = 0; i < kept_slots; ++i) {
        bool free = false;
        if (!kept[i].claimed.compare_exchange_strong(free, true)) continue;
        std::memcpy(kept[i].path, path, length + 1);
        kept[i].taken.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void forget_for_removal(int slot) {
    if (slot < 0 || slot >= kept_slots) return;
    kept[slot].taken.store(false, std::memory_order_release);
    kept[slot].claimed.store(false, std::memory_order_release);
}

void remove_kept_files_at_once() {
    const int saved_errno = errno;
    for (KeptPath& slot : kept)
        if (slot.taken.load(std::memory_order_acquire)) (void)::unlink(slot.path);
    errno = saved_errno;
}

void remove_tree_at_once(const char* path) {
    const int saved_errno = errno;
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        empty_folder(fd, 1);
        ::close(fd);
        (void)::rmdir(path);
    }
    errno = saved_errno;
}

}  // namespace talvio
