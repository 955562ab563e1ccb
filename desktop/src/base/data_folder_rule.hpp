#pragma once
// data_folder_rule: where the data folder is and when it may be used, in one place for the log
// (base/log) and the fault handlers of the program and its first stage (base/early_fault, which
// read it before anything else runs). It needs the C library alone, and neither locks nor allocates.
#include <cstddef>

namespace talvio::data_folder_rule {

// $XDG_DATA_HOME/talvio, else $HOME/.local/share/talvio, else <temporary folder>/talvio, each only
// when the variable is a full path (a relative or empty one is ignored, as the XDG rule asks, so
// that nothing lands in the current folder); the temporary folder is `temp_dir` when it is a full
// path, else /tmp. Written into `out`; false when it does not fit.
bool folder_for(const char* xdg_data_home, const char* home, const char* temp_dir, char* out, size_t room) noexcept;

// The folder a crash report falls back to when the data folder cannot hold it: the temporary
// folder's talvio/ (`temp_dir` when a full path, else /tmp). False when it does not fit.
bool fallback_for(const char* temp_dir, char* out, size_t room) noexcept;

// The longest name a report takes inside its folder: "/crash-" 14 digits "-9.log".
inline constexpr size_t report_name_room = 32;

enum class Problem {
    none,
    link_of_another_user,  // a link another user made
    not_a_folder,
    another_users,       // owned by another user
    writable_by_others,  // this user's, but others may write it (as good as theirs: they could plant its files)
    roots,          // the superuser's (a folder or a file system mounted by root), which this user cannot write
    system,         // the system refused (the error number says why)
};

struct Check {
    Problem problem = Problem::none;
    int error = 0;  // for Problem::system
};

// Creates the folder (its missing parents with default permissions, the folder itself for this
// user alone) and checks that it is a folder of this (effective) user's that only this user can
// write, never one another user planted (say under a shared temporary folder). A link of this
// user's to such a folder is this user's to make.
Check prepare(const char* folder) noexcept;

}  // namespace talvio::data_folder_rule
