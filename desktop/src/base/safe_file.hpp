#pragma once
// safe_file: the program's own small files (log, crash reports, renderer.txt, a script) read and
// written so that nothing another process placed in the way can redirect or stall them: writes
// never follow a link, new files never replace old ones, and only regular files are read, opened
// without waiting (a FIFO or a device is refused at once, never waited on or read without end).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

struct FileRead {
    std::optional<std::string> text;  // nothing when the file could not be read
    std::string error;                // why not: the system's error text or a short sentence
    bool missing = false;             // the file does not exist (nothing to report for optional files)
};

// The whole content of a regular file of at most `limit` bytes.
FileRead read_regular_file(const std::filesystem::path& file, size_t limit);

// Appends the text in one write to a regular file, created when missing; never through a link. A
// file with more than one name (a hard link elsewhere) is not written: this name is removed and a
// new file begun in its place.
bool append_to_file(const std::filesystem::path& file, std::string_view text);

// Writes the text to a new file: `wanted`, or when that name is taken (by anything, a link
// included) the same name with "-2", "-3", ... before its extension. Gives the path written.
std::optional<std::filesystem::path> create_new_file(const std::filesystem::path& wanted, std::string_view text);

// Replaces the file by one holding the text: written to a new file in the same folder and renamed
// over it, so a link in its place is replaced, never written through.
bool replace_file(const std::filesystem::path& file, std::string_view text);
// The same, giving the system's reason when it failed and an empty text when it did not.
std::string replace_file_or_reason(const std::filesystem::path& file, std::string_view text);

// The JSON indented by two blanks a level, with a final line feed, in place of the file as
// replace_file writes it; "could not write {path}: {reason}" when it fails.
tal::Result<void> write_json_file(const tal::json::Value& value, const std::filesystem::path& path);

}  // namespace talvio
