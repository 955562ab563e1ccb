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
#include <utility>

namespace talvio {

namespace {

// Every pending file of the run (base/safe_file) takes one, an encoder's video and a stop pipe two.
constexpr int kept_slots = 16;

// A slot is taken (its flag set) only once its path is written whole, and read only while taken.
struct KeptPath {
    std::atomic<bool> taken{false};
    std::atomic<bool> claimed{false};
    bool folder = false;
    char path[PATH_MAX] = {};
};
KeptPath kept[kept_slots];

// One recording's frames at a time; a second slot covers a recording begun as another is dropped.
constexpr int numbered_slots = 2;

struct KeptNumbered {
    std::atomic<bool> taken{false};
    std::atomic<bool> claimed{false};
    std::atomic<uint64_t> begun{0};
    char folder[PATH_MAX] = {};
    char prefix[16] = {};
    char suffix[16] = {};
    int digits = 0;
    bool folder_made = false;
};
KeptNumbered numbered[numbered_slots];

// Set once the run is ending: nothing kept is forgotten from then on.
std::atomic<bool> held{false};

// The file name of number `n`: prefix, the number zero-padded to `digits` (more when it needs
// more), suffix; false when it does not fit.
bool numbered_name(const KeptNumbered& files, uint64_t n, char* out, size_t room) {
    char digits[24];
    int count = 0;
    for (uint64_t v = n; count < files.digits || v > 0; v /= 10) digits[count++] = char('0' + v % 10);
    const size_t prefix = std::strlen(files.prefix), suffix = std::strlen(files.suffix);
    if (prefix + size_t(count) + suffix + 1 > room) return false;
    size_t at = 0;
    for (size_t i = 0; i < prefix; ++i) out[at++] = files.prefix[i];
    while (count > 0) out[at++] = digits[--count];
    for (size_t i = 0; i < suffix; ++i) out[at++] = files.suffix[i];
    out[at] = '\0';
    return true;
}

void remove_numbered_at_once(const KeptNumbered& files) {
    const int fd = ::open(files.folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    const uint64_t begun = files.begun.load(std::memory_order_acquire);
    char name[64];
    for (uint64_t n = 1; n <= begun; ++n)
        if (numbered_name(files, n, name, sizeof name)) (void)::unlinkat(fd, name, 0);
    ::close(fd);
    // Only an empty folder goes, and only the run's own.
    if (files.folder_made) (void)::rmdir(files.folder);
}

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

namespace {

int keep(const char* path, bool folder) {
    const size_t length = std::strlen(path);
    if (length == 0 || length >= PATH_MAX) return -1;
    for (int i = 0; i < kept_slots; ++i) {
        bool free = false;
        if (!kept[i].claimed.compare_exchange_strong(free, true)) continue;
        std::memcpy(kept[i].path, path, length + 1);
        kept[i].folder = folder;
        kept[i].taken.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

}  // namespace

int keep_for_removal(const char* path) { return keep(path, false); }

int keep_folder_for_removal(const char* path) { return keep(path, true); }

void hold_kept_files() noexcept { held.store(true); }

bool kept_files_held() noexcept { return held.load(); }

void forget_for_removal(int slot) {
    if (slot < 0 || slot >= kept_slots || held.load()) return;
    kept[slot].taken.store(false, std::memory_order_release);
    kept[slot].claimed.store(false, std::memory_order_release);
}

void remove_kept_files_at_once() {
    const int saved_errno = errno;
    for (KeptPath& slot : kept)
        if (slot.taken.load(std::memory_order_acquire) && !slot.folder) (void)::unlink(slot.path);
    for (KeptNumbered& slot : numbered)
        if (slot.taken.load(std::memory_order_acquire)) remove_numbered_at_once(slot);
    for (KeptPath& slot : kept)
        if (slot.taken.load(std::memory_order_acquire) && slot.folder) (void)::rmdir(slot.path);
    errno = saved_errno;
}

NumberedFilesKept::NumberedFilesKept(const char* folder, const char* prefix, int digits, const char* suffix,
                                     bool folder_made) {
    const size_t length = std::strlen(folder);
    if (length == 0 || length >= PATH_MAX || std::strlen(prefix) >= sizeof KeptNumbered::prefix ||
        std::strlen(suffix) >= sizeof KeptNumbered::suffix || digits < 0 || digits > 20)
        return;
    for (int i = 0; i < numbered_slots; ++i) {
        bool free = false;
        if (!numbered[i].claimed.compare_exchange_strong(free, true)) continue;
        KeptNumbered& slot = numbered[i];
        std::memcpy(slot.folder, folder, length + 1);
        std::strcpy(slot.prefix, prefix);
        std::strcpy(slot.suffix, suffix);
        slot.digits = digits;
        slot.folder_made = folder_made;
        slot.begun.store(0, std::memory_order_relaxed);
        slot.taken.store(true, std::memory_order_release);
        m_slot = i;
        return;
    }
}

NumberedFilesKept::NumberedFilesKept(NumberedFilesKept&& other) noexcept : m_slot(std::exchange(other.m_slot, -1)) {}

NumberedFilesKept& NumberedFilesKept::operator=(NumberedFilesKept&& other) noexcept {
    if (this != &other) {
        forget();
        m_slot = std::exchange(other.m_slot, -1);
    }
    return *this;
}

NumberedFilesKept::~NumberedFilesKept() { forget(); }

void NumberedFilesKept::count(uint64_t begun) {
    if (m_slot >= 0) numbered[m_slot].begun.store(begun, std::memory_order_release);
}

void NumberedFilesKept::forget() {
    if (m_slot < 0) return;
    if (held.load()) {
        m_slot = -1;
        return;
    }
    numbered[m_slot].taken.store(false, std::memory_order_release);
    numbered[m_slot].claimed.store(false, std::memory_order_release);
    m_slot = -1;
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
