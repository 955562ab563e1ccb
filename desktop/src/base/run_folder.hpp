#pragma once
// run_folder: the run's own temporary folder. Every program the run starts (the speech program,
// ffmpeg, xvfb-run) takes it as its TMPDIR and XDG_RUNTIME_DIR, and the run removes it as it ends,
// however it ends short of a crash: what those programs leave (a sound server's "pulse-*" folder,
// xvfb-run's folder) never outlives the run.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace talvio {

// Makes the folder ("talvio-run." and eight random letters, in TMPDIR, or /tmp, for this user alone) and hands it to
// every program started from now on. Nothing when it cannot be made: the programs then keep the
// environment's folders.
std::optional<std::filesystem::path> make_run_folder();

// The folder while the run has one.
std::optional<std::filesystem::path> current_run_folder();

// Removes the folder and all in it, once; the programs started later keep the environment's folders.
// Called after the programs the run started have ended.
void remove_run_folder();

// The same from a signal handler (a fault): no lock, no allocation.
void remove_run_folder_at_once();

// A run restarted under a virtual display: xvfb-run takes the restart's folder, and the program under
// it gets the user's TMPDIR and XDG_RUNTIME_DIR back (a clip cache in TMPDIR outlives the run).
// The entries that carry the user's folders through xvfb-run, for the restart's child.
std::vector<std::string> outer_folder_entries();
// Puts the folders those entries carry back in place, and removes the entries. Called first thing.
// The run's own folder is still made in the restart's folder, so that it goes with it.
void take_outer_folders();

// The note a program under the restart leaves as it ends in order (whatever its status): a program
// that ended without it was ended by a signal. The entry that names it, for the restart's child,
// made in the restart's own folder; the path itself, for the restart; none without a run folder.
std::optional<std::filesystem::path> end_note_path();
std::optional<std::string> end_note_entry();
// Leaves the note when this program was given one to leave; safe to call more than once, and in a
// signal handler (one open and close of a path read at start).
void leave_end_note();
// Whether this program runs under the restart, which reports how it ended (it was given a note to
// leave). Read from a signal handler.
bool ends_under_restart();

}  // namespace talvio
