#include "base/run_folder.hpp"

#include <stdlib.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "tal/process.hpp"

namespace talvio {

namespace {

namespace fs = std::filesystem;

constexpr const char* carried[] = {"TMPDIR", "XDG_RUNTIME_DIR"};
constexpr const char* carrier_prefix = "TALVIO_OUTER_";

std::mutex folder_lock;
std::optional<fs::path> run_folder;

}  // namespace

std::optional<fs::path> make_run_folder() {
    std::lock_guard hold(folder_lock);
    if (run_folder) return run_folder;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/talvio-run.XXXXXX";
    // mkdtemp makes it 0700: a runtime folder of this user alone, as the sound server asks of one.
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    run_folder = fs::path(pattern);
    tal::set_children_temp_folder(pattern);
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
    for (const char* name : carried) {
        const std::string carrier = std::string(carrier_prefix) + name;
        const char* value = std::getenv(carrier.c_str());
        if (!value) continue;
        if (*value) ::setenv(name, value, 1);
        else ::unsetenv(name);
        ::unsetenv(carrier.c_str());
    }
}

void remove_run_folder() {
    std::lock_guard hold(folder_lock);
    if (!run_folder) return;
    tal::set_children_temp_folder({});
    std::error_code ec;
    fs::remove_all(*run_folder, ec);
    run_folder.reset();
}

}  // namespace talvio
