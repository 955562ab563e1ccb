#pragma once
// end_at_once: what a process ending from a signal handler (a fault) still removes. Nothing here
// locks or allocates: the paths are copied into fixed room while the run goes on, and the removal
// reads folders with the system's own calls into a buffer on the stack.
namespace talvio {

// Keeps a path (an unfinished file) for removal at once; the slot it took, or -1 when the table is
// full or the path too long (the orderly removals still run).
int keep_for_removal(const char* path);
// The file is finished, or removed by the run itself: no longer removed at once.
void forget_for_removal(int slot);
// Removes every file kept for removal. Safe in a signal handler.
void remove_kept_files_at_once();

// Removes a folder and everything in it, never following a link (a link is removed itself). Safe in
// a signal handler; a folder nested deeper than 16 levels is left as it is.
void remove_tree_at_once(const char* path);

}  // namespace talvio
