#pragma once
// log: the data folder, the log file talvio.log and the UTC time text that stamps its lines.
// Logging never fails its caller: every error is swallowed and the line is lost.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace talvio {

// $XDG_DATA_HOME/talvio, else $HOME/.local/share/talvio, else <temporary folder>/talvio.
// Computed and created (with its parents, errors ignored) once per process.
const std::filesystem::path& data_folder();

// The folder rule on its own, for given variable values (nullptr: unset).
std::filesystem::path data_folder_for(const char* xdg_data_home, const char* home,
                                      const std::filesystem::path& temp_dir);

// "YYYY-MM-DD hh:mm:ss UTC" of the current moment; a clock before 1970 counts as 1970.
std::string utc_time_text();
std::string utc_time_text_at(int64_t seconds_since_epoch);

// Appends "<time> <message>\n" to talvio.log in the data folder.
void log_line(std::string_view message);

// The same, into a given file: deleted first when it holds more than 256 KiB.
void append_log_line(const std::filesystem::path& file, std::string_view message);

inline constexpr uintmax_t log_size_limit = 262144;

}  // namespace talvio
