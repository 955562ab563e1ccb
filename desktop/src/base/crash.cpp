#include "base/crash.hpp"

#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>

#include "base/identity.hpp"
#include "base/log.hpp"
#include "base/renderer.hpp"
#include "base/safe_file.hpp"
#include "tal/diag.hpp"

namespace talvio {

namespace {

thread_local std::string t_thread_name;
std::atomic<bool> g_hook_installed{false};
// Set once at start, before any other thread runs; read by reports on any thread.
std::string g_report_title = "TALVIO";

const std::string& report_title() { return g_report_title; }

std::string place_of(const tal::Defect& d) {
    return fmt::format("{}:{}:{}", d.file() ? d.file() : "<unknown>", d.line(), d.column());
}

std::string message_of(const tal::Defect& d) { return d.message().empty() ? "(no message)" : d.message(); }

std::string capture_backtrace() {
    void* frames[128];
    int n = ::backtrace(frames, 128);
    std::string out;
    char** symbols = ::backtrace_symbols(frames, n);
    for (int i = 0; i < n; ++i) {
        out += fmt::format("{:4}: {}\n", i, symbols ? symbols[i] : "?");
    }
    std::free(symbols);
    if (!out.empty()) out.pop_back();
    return out;
}

void crash_hook(const tal::Defect& defect) { write_crash_report(defect); }

}  // namespace

void set_current_thread_name(std::string name) { t_thread_name = std::move(name); }

std::string current_thread_name() {
    if (!t_thread_name.empty()) return t_thread_name;
    if (::syscall(SYS_gettid) == ::getpid()) return "main";
    // A thread started with a name carries it in the system; an unnamed one keeps the
    // process's own name.
    char name[64] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0) return "unnamed";
    std::ifstream comm("/proc/self/comm");
    std::string process_name;
    std::getline(comm, process_name);
    if (name[0] == '\0' || process_name == name) return "unnamed";
    return name;
}

void panic_here(std::string message, std::source_location where) {
    tal::panic_at(std::move(message), where.file_name(), int(where.line()), int(where.column()));
}

CrashReport build_crash_report(const tal::Defect& defect, std::string_view thread_name, std::string_view time_text,
                               const std::filesystem::path& folder) {
    std::string stamp;
    for (char c : time_text)
        if (c >= '0' && c <= '9') stamp += c;
    auto renderer = current_renderer();
    std::string header = fmt::format("{} {} ({} {})\nrenderer: {}\ntime: {}\n", report_title(), program_version,
                                     "linux", "x86_64", renderer ? renderer_name(*renderer) : "none yet", time_text);
    CrashReport report;
    report.path = folder / fmt::format("crash-{}.log", stamp);
    report.text = fmt::format("{}kind: panic\nthread: {}\nmessage: {}\nat: {}\n\nbacktrace:\n{}\n", header, thread_name,
                              message_of(defect), place_of(defect), capture_backtrace());
    return report;
}

void print_default_report(const tal::Defect& defect) {
    std::string text = fmt::format("thread '{}' panicked at {}:\n{}\n", current_thread_name(), place_of(defect),
                                   message_of(defect));
    tal::write_error_lines(text);
}

void write_crash_report(const tal::Defect& defect) {
    try {
        std::string thread = current_thread_name();
        const std::optional<std::filesystem::path> folder = report_folder();
        CrashReport report = build_crash_report(defect, thread, utc_time_text(), folder.value_or(data_folder()));
        // A second report in the same second, or anything planted under the name, gets a new name.
        auto written = folder ? create_new_file(report.path, report.text) : std::nullopt;
        // A data folder that cannot take the report whole (a full disk) leaves none behind, and the
        // report goes to the temporary folder's talvio/ instead, its line in the log there.
        std::optional<std::filesystem::path> elsewhere;
        if (!written)
            if ((elsewhere = report_fallback_folder()))
                written = create_new_file(*elsewhere / report.path.filename(), report.text);
        if (written) {
            const std::string line = fmt::format("panic in thread {}: {} ({}); report {}", thread, message_of(defect),
                                                 place_of(defect), written->string());
            if (elsewhere) append_log_line(*elsewhere / "talvio.log", line);
            else log_line(line);
        }
    } catch (...) {
        // The hook never fails by itself: the default report below still runs.
    }
    print_default_report(defect);
}

void set_report_title(std::string title) { g_report_title = std::move(title); }

std::string crash_report_first_line() {
    return fmt::format("{} {} ({} {})", report_title(), program_version, "linux", "x86_64");
}

void install_panic_hook() {
    tal::set_crash_hook(&crash_hook);
    g_hook_installed.store(true);
}

bool panic_hook_installed() { return g_hook_installed.load(); }

}  // namespace talvio
