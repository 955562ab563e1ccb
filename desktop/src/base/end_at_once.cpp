#include "base/end_at_once.hpp"

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <signal.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/fault_report.hpp"
#include "base/folder_entries.hpp"
#include "base/run_end.hpp"

namespace talvio {

namespace {

// Every pending file of the run (base/safe_file) takes one, an encoder's video and a stop pipe two,
// the run's temporary folder one; a restart and the program under it share the table.
constexpr int kept_slots = 32;

enum class Kind : int { file = 0, folder = 1, tree = 2, group = 3 };

// A slot is taken (its flag set) only once its path is written whole, and read only while taken.
struct KeptPath {
    std::atomic<bool> taken{false};
    std::atomic<bool> claimed{false};
    int owner = 0;  // the process that keeps it
    Kind kind = Kind::file;
    int group = 0;  // for a group: its id
    char path[PATH_MAX] = {};
};

// One recording's frames at a time; a second slot covers a recording begun as another is dropped.
constexpr int numbered_slots = 4;

struct KeptNumbered {
    std::atomic<bool> taken{false};
    std::atomic<bool> claimed{false};
    std::atomic<uint64_t> begun{0};
    int owner = 0;
    char folder[PATH_MAX] = {};
    char prefix[16] = {};
    char suffix[16] = {};
    int digits = 0;
    bool folder_made = false;
};

// Everything the removals at once read, in one piece of memory: the process's own, or one shared
// with the process that outlives it (the first stage), which removes what is left in it when this
// one ends in a way it cannot report itself. Zeroed memory is an empty ledger.
struct Ledger {
    KeptPath kept[kept_slots];
    KeptNumbered numbered[numbered_slots];
    // The processes that said the crash message and wrote a report (0: none).
    std::atomic<int> crash_said_by{0};
    std::atomic<int> report_written_by{0};
    // The process writing the crash message, from just before its write until it is counted as
    // said; taken back when standard error did not take it whole.
    std::atomic<int> crash_saying_by{0};
    // Where standard error ended then, when it is a file (-1 else): a file that grew past it took
    // the message.
    std::atomic<int64_t> crash_saying_at{-1};
    // The first fault a process of the run took: its pid in the high half, its signal in the low
    // (0: none), in one word so that nobody reads one without the other.
    std::atomic<uint64_t> first_fault{0};
    // The report a process began (its pid, once the path is written whole; 0: none).
    std::atomic<int> report_begun_by{0};
    char report_begun[PATH_MAX] = {};
    // The renderer the program's window was drawn with last, its name's letters packed in one word
    // (0: none yet), for the short report of the process that outlives it.
    std::atomic<uint64_t> renderer{0};
    // The CPU time the program under a restart used itself, read by its parent as it ended and
    // before it was reaped: its pid in the high half, milliseconds in the low (0: none).
    std::atomic<uint64_t> program_cpu{0};
    // The signal that ended that program, by the same parent: its pid in the high half (0: none).
    std::atomic<uint64_t> program_end{0};
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "shared between processes and read by signal handlers");

Ledger own_ledger;
Ledger* ledger = &own_ledger;
// The environment entry that hands the shared ledger on, for the process that made it; empty else.
char shared_entry[128] = {};

// Set once this process's run is ending: nothing it kept is forgotten from then on.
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
    int removed = 0;
    auto remove = [&](const char* name) {
        if (is_dot_or_dot_dot(name)) return true;
        if (::unlinkat(fd, name, 0) == 0) {
            ++removed;
            return true;
        }
        if (errno != EISDIR || depth >= deepest_tree) return true;
        const int inner = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) return true;
        empty_folder(inner, depth + 1);
        ::close(inner);
        if (::unlinkat(fd, name, AT_REMOVEDIR) == 0) ++removed;
        return true;
    };
    (void)for_each_entry(fd, remove);
    return removed;
}

}  // namespace

namespace {

int keep(const char* path, Kind kind, int group = 0) {
    const size_t length = std::strlen(path);
    if ((length == 0 && kind != Kind::group) || length >= PATH_MAX) return -1;
    for (int i = 0; i < kept_slots; ++i) {
        KeptPath& slot = ledger->kept[i];
        bool free = false;
        if (!slot.claimed.compare_exchange_strong(free, true)) continue;
        std::memcpy(slot.path, path, length + 1);
        slot.kind = kind;
        slot.group = group;
        slot.owner = ::getpid();
        slot.taken.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

}  // namespace

int keep_for_removal(const char* path) { return keep(path, Kind::file); }

int keep_folder_for_removal(const char* path) { return keep(path, Kind::folder); }

int keep_tree_for_removal(const char* path) { return keep(path, Kind::tree); }

int keep_group_for_ending(int group) { return group > 0 ? keep("", Kind::group, group) : -1; }

void hold_kept_files() noexcept { held.store(true); }

bool kept_files_held() noexcept { return held.load(); }

void forget_for_removal(int slot) {
    if (slot < 0 || slot >= kept_slots || held.load()) return;
    ledger->kept[slot].taken.store(false, std::memory_order_release);
    ledger->kept[slot].claimed.store(false, std::memory_order_release);
}

namespace {

// Whose entries a removal takes: this process's own, or those of processes that have ended.
enum class Whose { own, ended };

bool taken_by(int owner, Whose whose) {
    if (whose == Whose::own) return owner == ::getpid();
    return owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
}

void remove_kept(Whose whose, bool trees) {
    const int saved_errno = errno;
    auto kept_here = [&](const KeptPath& slot, Kind kind) {
        return slot.taken.load(std::memory_order_acquire) && slot.kind == kind && taken_by(slot.owner, whose);
    };
    for (KeptPath& slot : ledger->kept)
        if (kept_here(slot, Kind::file)) (void)::unlink(slot.path);
    for (KeptNumbered& slot : ledger->numbered)
        if (slot.taken.load(std::memory_order_acquire) && taken_by(slot.owner, whose)) {
            remove_numbered_at_once(slot);
            // The slots of a process that has ended are free again.
            if (whose == Whose::ended) {
                slot.taken.store(false, std::memory_order_release);
                slot.claimed.store(false, std::memory_order_release);
            }
        }
    for (KeptPath& slot : ledger->kept)
        if (kept_here(slot, Kind::folder)) (void)::rmdir(slot.path);
    for (KeptPath& slot : ledger->kept) {
        if (!slot.taken.load(std::memory_order_acquire) || !taken_by(slot.owner, whose)) continue;
        if (trees && slot.kind == Kind::tree) remove_tree_at_once(slot.path);
        if (whose == Whose::ended) {
            slot.taken.store(false, std::memory_order_release);
            slot.claimed.store(false, std::memory_order_release);
        }
    }
    errno = saved_errno;
}

}  // namespace

void remove_kept_files_at_once() { remove_kept(Whose::own, false); }

void remove_what_ended_processes_kept() { remove_kept(Whose::ended, true); }

namespace {

// The fields of a process's /proc stat after its command ("S 1234 1234 ..." : state, parent, group,
// ...), read into `stat`; nullptr when it is gone. The command may hold blanks and brackets.
const char* stat_fields(int proc, const char* pid, char (&stat)[512]) {
    char path[64];
    fault_report::FixedText text;
    text << pid << "/stat";
    if (text.size() >= sizeof path) return nullptr;
    std::memcpy(path, text.c_str(), text.size() + 1);
    const int fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0) return nullptr;
    stat[n] = '\0';
    const char* close = std::strrchr(stat, ')');
    if (!close || close[1] != ' ' || close[2] == '\0') return nullptr;
    return close + 2;
}

// Whether a process of the group is left that has not ended: one that has ended but is not reaped
// yet (its parent gone, it waits for whoever takes it in) counts as gone.
bool group_has_living_member(int group) {
    if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
    bool living = false;
    auto look = [&](int proc, const char* pid) {
        char stat[512];
        const char* fields = stat_fields(proc, pid, stat);
        if (!fields) return true;
        const char state = fields[0];
        // The parent, then the group.
        char* after = nullptr;
        (void)std::strtol(fields + 1, &after, 10);
        const long pgrp = std::strtol(after, &after, 10);
        living = pgrp == group && state != 'Z' && state != 'X';
        return !living;
    };
    // A /proc that cannot be read leaves the group counted as living.
    return !for_each_process(look) || living;
}

// The state letter of a process ("R", "S", "Z", ...) from /proc, or 0 when it is gone.
char state_of(int proc, const char* pid) {
    char stat[512];
    const char* fields = stat_fields(proc, pid, stat);
    return fields ? fields[0] : 0;
}

// Whether the process's environment holds `entry` whole.
bool environment_holds(int proc, const char* pid, const char* entry) {
    char path[64];
    fault_report::FixedText text;
    text << pid << "/environ";
    if (text.size() >= sizeof path) return false;
    std::memcpy(path, text.c_str(), text.size() + 1);
    const int fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // One entry at a time: the bytes since the last NUL, as far as an entry of the ledger's length.
    const size_t length = std::strlen(entry);
    char current[sizeof shared_entry + 1];
    size_t have = 0;
    bool whole = true, found = false;
    char buffer[4096];
    for (ssize_t n; !found && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < n && !found; ++i) {
            if (buffer[i] == '\0') {
                found = whole && have == length && std::memcmp(current, entry, length) == 0;
                have = 0;
                whole = true;
            } else if (have < length) {
                current[have++] = buffer[i];
            } else {
                whole = false;
            }
        }
    }
    ::close(fd);
    return found;
}

}  // namespace

namespace {

// The parent of a process, from its /proc stat; 0 when it cannot be read.
int parent_of(int proc, const char* pid) {
    char stat[512];
    const char* fields = stat_fields(proc, pid, stat);
    return fields ? int(std::strtol(fields + 1, nullptr, 10)) : 0;
}

// This process and those above it, which share the ledger too (a course's first stage) and are
// never ended here.
constexpr int most_ancestors = 64;

int own_line(int proc, int (&line)[most_ancestors]) {
    int count = 0;
    for (int pid = ::getpid(); pid > 1 && count < most_ancestors;) {
        line[count++] = pid;
        fault_report::FixedText text;
        text.digits(pid, 1);
        char name[24];
        std::memcpy(name, text.c_str(), text.size() + 1);
        pid = parent_of(proc, name);
    }
    return count;
}

// A walk that sends `signal` to the processes that share the ledger.
struct LedgerSignal {
    int signal;
    int line[most_ancestors];
    int line_length;  // -1 until this process's line is read
    bool any;
};

// One process of that walk: signalled when it has not ended and carries the ledger's entry in its
// environment, unless it is this one or one above it.
bool signal_if_sharing(int proc, const char* name, void* context) {
    LedgerSignal& walk = *static_cast<LedgerSignal*>(context);
    if (walk.line_length < 0) walk.line_length = own_line(proc, walk.line);
    const int pid = int(std::strtol(name, nullptr, 10));
    for (int i = 0; i < walk.line_length; ++i)
        if (walk.line[i] == pid) return true;
    const char state = state_of(proc, name);
    if (state == 0 || state == 'Z' || state == 'X') return true;
    if (!environment_holds(proc, name, shared_entry)) return true;
    walk.any = true;
    if (walk.signal != 0) (void)::kill(pid, walk.signal);
    return true;
}

// Sends `signal` to every process that has not ended and carries the ledger's entry in its
// environment, but this one and those above it; whether there was any.
bool signal_processes_sharing_the_ledger(int signal) {
    LedgerSignal walk{signal, {}, -1, false};
    (void)for_each_process(signal_if_sharing, &walk);
    return walk.any;
}

}  // namespace

void end_processes_sharing_the_ledger(int64_t patience_ms) noexcept {
    if (shared_entry[0] == '\0') return;
    for (int64_t waited = 0; waited < patience_ms; waited += 20) {
        if (!signal_processes_sharing_the_ledger(0)) return;
        fault_report::pause_for(20);
    }
    // Asked first: a virtual X server ended so removes its lock file and socket.
    if (!signal_processes_sharing_the_ledger(SIGTERM)) return;
    for (int waited = 0; waited < 2000; waited += 20) {
        fault_report::pause_for(20);
        if (!signal_processes_sharing_the_ledger(0)) return;
    }
    for (int pass = 0; pass < 100 && signal_processes_sharing_the_ledger(SIGKILL); ++pass)
        fault_report::pause_for(20);
}

namespace {

bool group_ends_within(int group, int64_t limit_ms) {
    for (int64_t waited = 0;; waited += 20) {
        if (!group_has_living_member(group)) return true;
        if (waited >= limit_ms) return false;
        fault_report::pause_for(20);
    }
}

}  // namespace

void end_groups_of_ended_processes(int64_t limit_ms) {
    for (KeptPath& slot : ledger->kept) {
        if (!slot.taken.load(std::memory_order_acquire) || slot.kind != Kind::group ||
            !taken_by(slot.owner, Whose::ended))
            continue;
        // Given time to end by themselves first: the program under xvfb-run stops in order once its
        // restart is gone, xvfb-run then ends its server (which removes its lock and socket) and its
        // folder. Then asked, and what still does not end is killed.
        if (group_ends_within(slot.group, limit_ms)) continue;
        (void)::kill(-slot.group, SIGTERM);
        if (group_ends_within(slot.group, 5000)) continue;
        (void)::kill(-slot.group, SIGKILL);
        (void)group_ends_within(slot.group, 2000);
    }
}

namespace {
// Whether the ledger this one shares was made by its parent (the first stage).
bool ledger_from_parent = false;
}  // namespace

bool share_ledger(const char* path) noexcept {
    if (path == nullptr || path[0] != '/') return false;
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    void* memory = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && size_t(st.st_size) == sizeof(Ledger))
        memory = ::mmap(nullptr, sizeof(Ledger), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) return false;
    ledger = static_cast<Ledger*>(memory);
    // The first stage hands out its ledger as one of its own descriptors: "/proc/<pid>/fd/<n>".
    fault_report::FixedText parents;
    parents << "/proc/";
    parents.digits(::getppid(), 1) << "/fd/";
    ledger_from_parent = std::strncmp(path, parents.c_str(), parents.size()) == 0;
    // The entry as the processes this one starts inherit it: they are found by it.
    fault_report::FixedText text;
    text << ledger_variable << "=" << path;
    if (text.size() < sizeof shared_entry) std::memcpy(shared_entry, text.c_str(), text.size() + 1);
    return true;
}

size_t ledger_size() noexcept { return sizeof(Ledger); }

bool ledger_made_by_parent() noexcept { return ledger_from_parent; }

bool make_shared_ledger(char* entry, size_t room) noexcept {
    const int fd = int(::syscall(SYS_memfd_create, "talvio-ledger", MFD_CLOEXEC));
    if (fd < 0) return false;
    fault_report::FixedText text;
    text << ledger_variable << "=/proc/";
    text.digits(::getpid(), 1) << "/fd/";
    text.digits(fd, 1);
    if (text.size() + 1 > room) errno = ENAMETOOLONG;
    if (text.size() + 1 > room || ::ftruncate(fd, sizeof(Ledger)) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    void* memory = ::mmap(nullptr, sizeof(Ledger), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    // The descriptor stays open for the program to find the memory by its path.
    ledger = static_cast<Ledger*>(memory);
    std::memcpy(entry, text.c_str(), text.size() + 1);
    if (text.size() < sizeof shared_entry) std::memcpy(shared_entry, text.c_str(), text.size() + 1);
    return true;
}

bool note_crash_message_said() noexcept {
    int none = 0;
    return ledger->crash_said_by.compare_exchange_strong(none, ::getpid());
}

namespace {

// Where a file on standard error ends (the farther of its size and this process's place in it), or
// -1 when it is no file.
int64_t error_output_end() {
    struct stat st {};
    if (::fstat(STDERR_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const off_t at = ::lseek(STDERR_FILENO, 0, SEEK_CUR);
    return at > st.st_size ? int64_t(at) : int64_t(st.st_size);
}

}  // namespace

int crash_message_said_by() noexcept {
    const int said = ledger->crash_said_by.load();
    if (said != 0) return said;
    // A process killed as it wrote the message to a file, before it could count it: the file's
    // growth tells whether the write went. Anything else on standard error (a pipe, a terminal)
    // tells nothing afterwards, and only a write that returned counts there.
    const int saying = ledger->crash_saying_by.load();
    if (saying <= 0) return 0;
    const int64_t before = ledger->crash_saying_at.load();
    if (before < 0) return 0;
    const int saved_errno = errno;
    const int64_t now = error_output_end();
    errno = saved_errno;
    return now > before ? saying : 0;
}

namespace {

std::atomic<void (*)()> before_message_write{nullptr};

// Right before the message's write: a kill from here on may come as it writes. Only a file on
// standard error is noted, with where it ends: a pipe's note waits for the write to return.
void note_crash_message_writing() {
    const int saved_errno = errno;
    const int64_t end = error_output_end();
    errno = saved_errno;
    int none = 0;
    if (end >= 0 && ledger->crash_saying_by.compare_exchange_strong(none, -1)) {
        ledger->crash_saying_at.store(end);
        ledger->crash_saying_by.store(::getpid());
    }
    if (void (*hook)() = before_message_write.load()) hook();
}

}  // namespace

void call_before_crash_message_write(void (*hook)()) noexcept { before_message_write.store(hook); }

bool say_crash_message(int signal, int64_t wait_ms) noexcept {
    if (crash_message_said_by() != 0) return false;
    if (fault_report::write_crash_message(signal, wait_ms, note_crash_message_writing))
        return note_crash_message_said();
    int own = ::getpid();
    ledger->crash_saying_by.compare_exchange_strong(own, 0);
    return false;
}

namespace {

uint64_t fault_note(int pid, int signal) { return uint64_t(uint32_t(pid)) << 32 | uint32_t(signal); }
int noted_pid(uint64_t note) { return int(uint32_t(note >> 32)); }
int noted_signal(uint64_t note) { return int(uint32_t(note)); }

bool is_fault_signal(int signal) {
    for (int fault : fault_signals)
        if (signal == fault) return true;
    return false;
}

}  // namespace

void note_fault_first(int signal) noexcept {
    uint64_t none = 0;
    ledger->first_fault.compare_exchange_strong(none, fault_note(::getpid(), signal));
}

void forget_fault_noted() noexcept {
    uint64_t note = ledger->first_fault.load();
    if (note != 0 && noted_pid(note) == ::getpid()) ledger->first_fault.compare_exchange_strong(note, 0);
}

int signal_naming_the_end(int signal) noexcept {
    if (is_fault_signal(signal)) return signal;
    const int noted = noted_signal(ledger->first_fault.load());
    return noted != 0 ? noted : signal;
}

void forget_end_reported_by(int pid) noexcept {
    int said = pid, saying = pid, wrote = pid;
    ledger->crash_said_by.compare_exchange_strong(said, 0);
    ledger->crash_saying_by.compare_exchange_strong(saying, 0);
    ledger->report_written_by.compare_exchange_strong(wrote, 0);
    // This process's own short report for that program, too.
    for (int began : {pid, int(::getpid())}) ledger->report_begun_by.compare_exchange_strong(began, 0);
    // A fault noted by the program that ended, or by one under it that has ended too (the program a
    // restart ran), is that run's: the next run that shares the ledger begins without one.
    uint64_t note = ledger->first_fault.load();
    const int noter = noted_pid(note);
    if (note != 0 && noter != ::getpid() && (noter == pid || (::kill(noter, 0) != 0 && errno == ESRCH)))
        ledger->first_fault.compare_exchange_strong(note, 0);
}

void note_report_begun(const char* path) noexcept {
    // Claimed first, so that nobody reads a path half written; a second process's report (a fault
    // in the restart and in the program under it) is never noted over the first's. The same
    // process's next name (one taken, or the temporary folder after the data folder) is.
    int before = ledger->report_begun_by.load();
    if (before != 0 && before != ::getpid()) return;
    if (path == nullptr || std::strlen(path) >= sizeof ledger->report_begun) {
        ledger->report_begun_by.compare_exchange_strong(before, 0);
        return;
    }
    if (!ledger->report_begun_by.compare_exchange_strong(before, -1)) return;
    std::memcpy(ledger->report_begun, path, std::strlen(path) + 1);
    ledger->report_begun_by.store(::getpid());
}

bool report_begun_stands() noexcept {
    const int by = ledger->report_begun_by.load();
    if (by <= 0 || by == ::getpid() || ledger->report_written_by.load() != 0) return false;
    if (::kill(by, 0) == 0 || errno != ESRCH) return false;
    const int saved_errno = errno;
    // A report's head ends with its "backtrace:" line: one that holds it is whole enough, and a
    // report another run made under the same name (never this one's) always does.
    bool whole = false;
    const int fd = ::open(ledger->report_begun, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        char head[4096];
        size_t have = 0;
        for (ssize_t n; have < sizeof head - 1 && (n = ::read(fd, head + have, sizeof head - 1 - have)) > 0;)
            have += size_t(n);
        head[have] = '\0';
        whole = std::strstr(head, "\nbacktrace:\n") != nullptr;
        ::close(fd);
        if (!whole) (void)::unlink(ledger->report_begun);
    }
    ledger->report_begun_by.store(0);
    errno = saved_errno;
    return whole;
}

const char* report_begun_path() noexcept { return ledger->report_begun; }

const char* report_left_by_an_ended_process() noexcept {
    const int by = ledger->report_begun_by.load();
    if (by <= 0 || by == ::getpid()) return nullptr;
    const int saved_errno = errno;
    const bool ended = ::kill(by, 0) != 0 && errno == ESRCH;
    errno = saved_errno;
    return ended ? ledger->report_begun : nullptr;
}

void note_renderer(const char* name) noexcept {
    uint64_t packed = 0;
    for (size_t i = 0; i < 8 && name[i] != '\0'; ++i) packed |= uint64_t(uint8_t(name[i])) << (8 * i);
    ledger->renderer.store(packed);
}

// A note of the program's end: its pid in the high half; below, the signal in the low byte and the
// exit status plus one in the next (zero: it did not exit).
void note_program_end(int pid, int signal, int exit_status, double seconds) noexcept {
    if (pid <= 0) return;
    const uint32_t exited = exit_status >= 0 && exit_status <= 255 ? uint32_t(exit_status + 1) << 8 : 0;
    ledger->program_end.store(uint64_t(uint32_t(pid)) << 32 | exited | uint32_t(signal > 0 ? signal & 0xFF : 0));
    if (seconds >= 0 && seconds <= 4e6)
        ledger->program_cpu.store(uint64_t(uint32_t(pid)) << 32 | uint32_t(seconds * 1000 + 0.5));
}

int program_end_signal_noted(int pid) noexcept {
    const uint64_t note = ledger->program_end.load();
    if (note == 0 || pid <= 0 || int(uint32_t(note >> 32)) != pid) return 0;
    return int(uint32_t(note) & 0xFF);
}

int program_exit_status_noted(int pid) noexcept {
    const uint64_t note = ledger->program_end.load();
    if (note == 0 || pid < 0 || (pid > 0 && int(uint32_t(note >> 32)) != pid)) return -1;
    return int((uint32_t(note) >> 8) & 0x1FF) - 1;
}

double program_cpu_time_noted(int pid) noexcept {
    const uint64_t note = ledger->program_cpu.load();
    if (note == 0 || pid <= 0 || int(uint32_t(note >> 32)) != pid) return -1;
    return double(uint32_t(note)) / 1000;
}

void noted_renderer(char (&name)[9]) noexcept {
    const uint64_t packed = ledger->renderer.load();
    for (size_t i = 0; i < 8; ++i) name[i] = char(uint8_t(packed >> (8 * i)));
    name[8] = '\0';
}

void note_report_written() noexcept { ledger->report_written_by.store(::getpid()); }

void forget_report_written() noexcept {
    int wrote = ::getpid();
    ledger->report_written_by.compare_exchange_strong(wrote, 0);
}

int report_written_by() noexcept { return ledger->report_written_by.load(); }

NumberedFilesKept::NumberedFilesKept(const char* folder, const char* prefix, int digits, const char* suffix,
                                     bool folder_made) {
    const size_t length = std::strlen(folder);
    if (length == 0 || length >= PATH_MAX || std::strlen(prefix) >= sizeof KeptNumbered::prefix ||
        std::strlen(suffix) >= sizeof KeptNumbered::suffix || digits < 0 || digits > 20)
        return;
    for (int i = 0; i < numbered_slots; ++i) {
        bool free = false;
        if (!ledger->numbered[i].claimed.compare_exchange_strong(free, true)) continue;
        KeptNumbered& slot = ledger->numbered[i];
        std::memcpy(slot.folder, folder, length + 1);
        std::strcpy(slot.prefix, prefix);
        std::strcpy(slot.suffix, suffix);
        slot.digits = digits;
        slot.folder_made = folder_made;
        slot.owner = ::getpid();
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
    if (m_slot >= 0) ledger->numbered[m_slot].begun.store(begun, std::memory_order_release);
}

void NumberedFilesKept::forget() {
    if (m_slot < 0) return;
    if (held.load()) {
        m_slot = -1;
        return;
    }
    ledger->numbered[m_slot].taken.store(false, std::memory_order_release);
    ledger->numbered[m_slot].claimed.store(false, std::memory_order_release);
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
