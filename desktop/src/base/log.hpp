#pragma once
// log: the data folder, the log file talvio.log and the UTC time text that stamps its lines.
// Logging never fails its caller: every error is swallowed and the line is lost.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/utc_time.hpp"

namespace talvio {

// $XDG_DATA_HOME/talvio, else $HOME/.local/share/talvio, else <temporary folder>/talvio.
// Computed and prepared once per process: see prepare_data_folder.
const std::filesystem::path& data_folder();

// Whether the data folder may be written: a folder of this user's. When it may not, one line on
// standard error says so (once), and the log, crash reports and renderer.txt are left alone.
bool data_folder_usable();

// Where crash reports (and, when the data folder cannot be used, the log) go: the data folder when
// it is usable and its path leaves room for a report's name, else the temporary folder's talvio/
// when that is usable; none else.
std::optional<std::filesystem::path> report_folder();
// Where a report goes that report_folder could not take whole (a full disk): the temporary
// folder's talvio/ when that is another folder and usable; none else. Made when first asked for.
std::optional<std::filesystem::path> report_fallback_folder();
// The temporary folder's talvio/, as a path the fault handler can prepare and write into itself.
std::filesystem::path temp_talvio_folder();

// The folder rule on its own (base/data_folder_rule), for given variable values (nullptr: unset). A relative or empty
// path in either variable is ignored, as the XDG rule asks, so nothing lands in the current folder.
std::filesystem::path data_folder_for(const char* xdg_data_home, const char* home,
                                      const std::filesystem::path& temp_dir);

// Creates the folder (its missing parents with default permissions, the folder itself readable
// by this user only) and checks that it is a folder of this user's that can be written, never
// one another user planted (say under a shared temporary folder). Gives why it cannot be used.
std::optional<std::string> prepare_data_folder(const std::filesystem::path& folder);

// "YYYY-MM-DD hh:mm:ss UTC" of the current moment; a clock before 1970 counts as 1970.
std::string utc_time_text();
std::string utc_time_text_at(int64_t seconds_since_epoch);

// Appends "<time> <message>\n" to talvio.log in the data folder.
void log_line(std::string_view message);

// The same, into a given file: deleted first when it holds more than 256 KiB. A link or anything
// but a regular file in its place is never written through.
void append_log_line(const std::filesystem::path& file, std::string_view message);

inline constexpr uintmax_t log_size_limit = 262144;

}  // namespace talvio
