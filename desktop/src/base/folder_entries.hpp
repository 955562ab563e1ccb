#pragma once
// folder_entries: the names in a folder, read with the system's own call into a buffer on the
// stack. Nothing locks or allocates, so that a signal handler, the first stage and a process that
// is ending read folders and walk /proc with it too.
namespace talvio {

// Calls `visit(name, context)` for each entry of the open folder from its offset on ("." and ".."
// too) until `visit` returns false; false when it did.
using EntryVisit = bool (*)(const char* name, void* context);
bool for_each_entry(int folder, EntryVisit visit, void* context) noexcept;
template <typename Visit>
bool for_each_entry(int folder, Visit& visit) noexcept {
    return for_each_entry(
        folder, [](const char* name, void* context) { return bool((*static_cast<Visit*>(context))(name)); }, &visit);
}

// Calls `visit(proc, pid, context)` for each process under /proc, `proc` the open /proc folder,
// until `visit` returns false. False when /proc cannot be read.
using ProcessVisit = bool (*)(int proc, const char* pid, void* context);
bool for_each_process(ProcessVisit visit, void* context) noexcept;
template <typename Visit>
bool for_each_process(Visit& visit) noexcept {
    return for_each_process(
        [](int proc, const char* pid, void* context) { return bool((*static_cast<Visit*>(context))(proc, pid)); },
        &visit);
}

}  // namespace talvio
