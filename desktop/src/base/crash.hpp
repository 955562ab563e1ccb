#pragma once
// crash: the crash-report hook. Every defect (`tal::panic_at`, `TAL_VERIFY`, `panic_here`) on any
// thread writes crash-<14 digits>.log into the data folder and a log line, then the default report
// on standard error. Thread names for the report are kept here too.
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "tal/result.hpp"

namespace talvio {

// Names the calling thread for crash reports. Without a name set here, a thread reports the name
// it was started with ("control-input"), "main" on the process's first thread, else "unnamed".
void set_current_thread_name(std::string name);
std::string current_thread_name();

// A defect with the caller's file, line and column.
[[noreturn]] void panic_here(std::string message, std::source_location where = std::source_location::current());

struct CrashReport {
    std::filesystem::path path;
    std::string text;
};

// The report's file and text for a defect on the named thread, at the given time text.
CrashReport build_crash_report(const tal::Defect& defect, std::string_view thread_name, std::string_view time_text,
                               const std::filesystem::path& folder);

// Writes the report as a new file (a taken name gets "-2", "-3", ...; a link is never followed)
// and its log line, failures swallowed, then the default report.
void write_crash_report(const tal::Defect& defect);

// The report printed on standard error for every defect, hook or not.
void print_default_report(const tal::Defect& defect);

// The program's title for the first line of every report ("TALVIO" until set). The entry sets it
// right after installing the hook, so that a fault while reading the title is still reported.
void set_report_title(std::string title);
// The first line of every report: title, version, system and processor.
std::string crash_report_first_line();

// Installs write_crash_report as the engine's crash hook; from then on it runs for every defect.
void install_panic_hook();
bool panic_hook_installed();

}  // namespace talvio
