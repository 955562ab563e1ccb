#pragma once
// safe_file: the files and folders the program makes in its own folders (log, crash reports, a
// script, pictures, videos, subtitles, lesson folders, caches) read and written so that nothing
// another process placed in the way can redirect or stall them: writes never follow a link, new
// files never replace old ones, files another program fills get names nobody could have taken,
// folders are used only when they are real folders of this user, and only regular files are read,
// opened without waiting (a FIFO or a device is refused at once, never waited on or read without end).
#include <sys/types.h>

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

// Who may read a file the program makes: its own files (log, crash reports, caches, settings) only
// this user; files made for the user (pictures, state files, subtitles, metadata, videos) whoever
// the user's file mask lets read them, as with any file the user makes.
enum class FileAccess { Private, Shared };

// The whole content of a regular file of at most `limit` bytes.
FileRead read_regular_file(const std::filesystem::path& file, size_t limit);

// Appends the text in one write to a private regular file, created when missing; never through a
// link. A file with more than one name (a hard link elsewhere) is not written: this name is removed
// and a new file begun in its place.
bool append_to_file(const std::filesystem::path& file, std::string_view text);

// Writes the text to a new private file: `wanted`, or when that name is taken (by anything, a link
// included) the same name with "-2", "-3", ... before its extension. Gives the path written; a
// file that could not be written whole is removed.
std::optional<std::filesystem::path> create_new_file(const std::filesystem::path& wanted, std::string_view text);

// Replaces the file by one holding the text: written to a new file in the same folder and renamed
// over it, so a link in its place is replaced, never written through.
bool replace_file(const std::filesystem::path& file, std::string_view text, FileAccess access);
// The same, giving the system's reason when it failed and an empty text when it did not.
std::string replace_file_or_reason(const std::filesystem::path& file, std::string_view text, FileAccess access);

// Opens a new, empty regular file under the name, for writing, in place of whatever held the name
// that is not a folder: a link or a FIFO there is removed, never followed, and what it led to is
// left as it was. The descriptor, or -1 with errno set.
int open_new_in_place(const std::filesystem::path& file, FileAccess access);

// A file begun beside `target` under a fresh name that nothing can have been planted under ("." +
// the stem of `target`, or of `name_like`, + "." + random letters + its extension, so a program
// that picks a format by the extension still knows it), and moved over the target once complete.
// Another program (ffmpeg) may be handed the fresh name to fill: the file is moved only while that
// name still holds the very file begun here, a regular file of this user. One dropped unplaced is
// removed, and so is one still unplaced when a fault ends the process (base/end_at_once).
class PendingFile {
public:
    PendingFile(const std::filesystem::path& target, FileAccess access, const std::filesystem::path& name_like = {});
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // Empty when the file was begun; otherwise the system's reason why not.
    const std::string& error() const { return m_error; }
    const std::filesystem::path& path() const { return m_path; }
    const std::filesystem::path& target() const { return m_target; }
    // Open for writing until the file is placed or dropped.
    int fd() const { return m_fd; }
    // Empty while the fresh name holds the file begun here; otherwise what holds it instead.
    std::string check() const;
    // Closes the file and, after the check, moves it over the target. Empty when it was placed;
    // otherwise why not, and the file is removed.
    std::string place();

private:
    void drop() noexcept;

    std::filesystem::path m_target, m_path;
    std::string m_error;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    int m_slot = -1;  // its place among the files a fault removes, or -1
};

// Why the folder takes no more written bytes now (a full disk, a quota, a read-only file system):
// the system's reason for a trial write of a few KiB into a file with no name there; nothing when it
// takes them. What names the cause when a program's file in that folder was left cut short.
std::optional<std::string> write_refusal(const std::filesystem::path& folder);

// Makes the folder, its missing ancestors too, or takes the one that is there, but only a real
// folder of this user: a link in its place, or a folder of another user, could lead what is
// written there elsewhere. A private folder is made for this user alone and refused when others
// may enter it. Nothing when the folder can be used; otherwise why not.
std::optional<std::string> make_own_folder(const std::filesystem::path& folder, FileAccess access);

// The JSON indented by two blanks a level, with a final line feed, in place of the file as
// replace_file writes it; "could not write {path}: {reason}" when it fails.
tal::Result<void> write_json_file(const tal::json::Value& value, const std::filesystem::path& path);

// Letters nobody can guess (at most 16), so no name made of them can have been planted beforehand.
std::string random_letters(size_t count);

}  // namespace talvio
