#include "base/run_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "base/end_at_once.hpp"
#include "base/safe_file.hpp"
#include "tal/process.hpp"

namespace talvio {

namespace {

namespace fs = std::filesystem;

constexpr const char* carried[] = {"TMPDIR", "XDG_RUNTIME_DIR"};
constexpr const char* carrier_prefix = "TALVIO_OUTER_";
constexpr const char* end_note_variable = "TALVIO_END_NOTE";
constexpr const char* end_note_name = "ended";

std::mutex folder_lock;
std::optional<fs::path> run_folder;
// Where the run's own folder is made: the restart's folder for a program under it.
std::string folder_parent;
// The note this program leaves as it ends; empty for none.
std::string end_note;
// The folder's path in fixed room, for a removal from a signal handler; set while the folder is there.
char folder_text[PATH_MAX] = {};
std::atomic<bool> folder_text_set{false};
// Its place in the ledger (base/end_at_once), for the process that outlives this one; -1 for none.
int folder_slot = -1;

}  // namespace

std::optional<fs::path> make_run_folder() {
    std::lock_guard hold(folder_lock);
    if (run_folder) return run_folder;
    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = !folder_parent.empty()      ? folder_parent
                               : tmp && tmp[0] == '/' ? std::string(tmp)
                                                      : std::string("/tmp");
    // In the ledger before it exists: a run ended at any moment after leaves no folder behind. Made
    // 0700, a runtime folder of this user alone, as the sound server asks of one.
    std::string path;
    for (int tries = 0; tries < 100 && path.empty(); ++tries) {
        std::string name = parent + "/talvio-run." + random_letters(8);
        const int slot = keep_tree_for_removal(name.c_str());
        if (::mkdir(name.c_str(), 0700) == 0) {
            path = std::move(name);
            folder_slot = slot;
            break;
        }
        const int error = errno;
        forget_for_removal(slot);
        if (error != EEXIST) return std::nullopt;
    }
    if (path.empty()) return std::nullopt;
    run_folder = fs::path(path);
    if (path.size() < sizeof folder_text) {
        std::memcpy(folder_text, path.c_str(), path.size() + 1);
        folder_text_set.store(true, std::memory_order_release);
    }
    tal::set_children_temp_folder(path);
    return run_folder;
}

std::optional<fs::path> current_run_folder() {
    std::lock_guard hold(folder_lock);
    return run_folder;
}

std::vector<std::string> outer_folder_entries() {
    std::vector<std::string> entries;
    // An unset folder is carried as empty, which every reader of these variables takes as unset.
    for (const char* name : carried) {
        const char* value = std::getenv(name);
        entries.push_back(std::string(carrier_prefix) + name + "=" + (value ? value : ""));
    }
    return entries;
}

void take_outer_folders() {
    if (const char* note = std::getenv(end_note_variable)) {
        if (note[0] == '/') end_note = note;
        ::unsetenv(end_note_variable);
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string restart_folder = tmp ? tmp : "";
    bool carried_any = false;
    for (const char* name : carried) {
        const std::string carrier = std::string(carrier_prefix) + name;
        const char* value = std::getenv(carrier.c_str());
        if (!value) continue;
        if (!carried_any && restart_folder.starts_with('/')) folder_parent = restart_folder;
        carried_any = true;
        if (*value) ::setenv(name, value, 1);
        else ::unsetenv(name);
        ::unsetenv(carrier.c_str());
    }
}

std::optional<fs::path> end_note_path() {
    std::lock_guard hold(folder_lock);
    if (!run_folder) return std::nullopt;
    return *run_folder / end_note_name;
}

std::optional<std::string> end_note_entry() {
    std::optional<fs::path> path = end_note_path();
    if (!path) return std::nullopt;
    return std::string(end_note_variable) + "=" + path->string();
}

bool ends_under_restart() { return !end_note.empty(); }

void leave_end_note() {
    if (end_note.empty()) return;
    // Made new, never through a link: the folder is the restart's, private to this user.
    const int fd = ::open(end_note.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

void remove_run_folder() {
    std::lock_guard hold(folder_lock);
    if (!run_folder) return;
    tal::set_children_temp_folder({});
    folder_text_set.store(false, std::memory_order_release);
    std::error_code ec;
    fs::remove_all(*run_folder, ec);
    run_folder.reset();
    forget_for_removal(std::exchange(folder_slot, -1));
}

void remove_run_folder_at_once() {
    if (folder_text_set.exchange(false)) remove_tree_at_once(folder_text);
}

}  // namespace talvio
