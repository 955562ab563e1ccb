#pragma once
// end_at_once: what a process ending from a signal handler (a fault) still removes. Nothing here
// locks or allocates: the paths are copied into fixed room while the run goes on, and the removal
// reads folders with the system's own calls into a buffer on the stack.
#include <cstdint>

namespace talvio {

// Keeps a path (an unfinished file) for removal at once; the slot it took, or -1 when the table is
// full or the path too long (the orderly removals still run).
int keep_for_removal(const char* path);
// The same for an empty folder of the run's own (a pipe's folder): removed at once after the files,
// and only when nothing is in it then.
int keep_folder_for_removal(const char* path);
// The file or folder is finished, or removed by the run itself: no longer removed at once. Once the
// run is ending (hold_kept_files), nothing is forgotten any more.
void forget_for_removal(int slot);
// The run is ending by a stop or a fault: from now on every path kept stays kept, so that the end
// removes what the run was making even while the run's own code, cut short, gives it up (a pass of
// ffmpeg ended under it fails, and its caller lets go of the files it was making). A path kept
// after it was finished names nothing by then, or the finished file of a run that is stopped.
void hold_kept_files() noexcept;
bool kept_files_held() noexcept;
// Removes every file kept for removal, the numbered files kept below, and then the empty folders
// kept. Safe in a signal handler.
void remove_kept_files_at_once();

// Files numbered from 1 in one folder, written one after another (a recording's frames: "f", six
// digits at least, ".png"), kept for removal at once while they are unfinished: every file begun so
// far goes, and the folder too when the run made it and nothing else is in it. A folder that was
// there before keeps everything but the files numbered here. Without a free slot, or with a path too
// long, nothing is kept (the orderly removal still runs).
class NumberedFilesKept {
public:
    NumberedFilesKept() = default;
    NumberedFilesKept(const char* folder, const char* prefix, int digits, const char* suffix, bool folder_made);
    NumberedFilesKept(NumberedFilesKept&& other) noexcept;
    NumberedFilesKept& operator=(NumberedFilesKept&& other) noexcept;
    NumberedFilesKept(const NumberedFilesKept&) = delete;
    NumberedFilesKept& operator=(const NumberedFilesKept&) = delete;
    ~NumberedFilesKept();

    // Files 1 to `begun` have been begun: counted before each file is opened.
    void count(uint64_t begun);
    // The files are finished, or removed by the run itself: no longer removed at once.
    void forget();

private:
    int m_slot = -1;
};

// Removes a folder and everything in it, never following a link (a link is removed itself). Safe in
// a signal handler; a folder nested deeper than 16 levels is left as it is.
void remove_tree_at_once(const char* path);

}  // namespace talvio
