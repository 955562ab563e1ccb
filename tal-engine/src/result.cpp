/*
 * Turns broken internal assumptions into Defect exceptions and reports them through one
 * process-wide hook. panic_at calls the hook and then throws; a catch block further out can call
 * defect_from_current_exception to get a Defect from whatever was thrown, and exit_on_defect ends
 * the process. Without a hook, exit_on_defect prints the report itself.
 */
#include "tal/result.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tal {

namespace {
std::atomic<CrashHook> g_crash_hook{nullptr};
}

std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::Value: return "Value";
    case ErrorKind::ZeroDivision: return "ZeroDivision";
    case ErrorKind::Overflow: return "Overflow";
    case ErrorKind::Type: return "Type";
    case ErrorKind::Key: return "Key";
    case ErrorKind::Index: return "Index";
    case ErrorKind::Unsupported: return "Unsupported";
    case ErrorKind::Other: return "Other";
    }
    // Reached only by a value outside the listed enumerators.
    return "Other";
}

Defect::Defect(std::string message, const char* file, int line, int column)
    : m_message(std::move(message)), m_file(file), m_line(line), m_column(column) {}

// Returns the previous hook, so a caller can put it back later; a null hook turns reporting off.
CrashHook set_crash_hook(CrashHook hook) { return g_crash_hook.exchange(hook); }

void failed_value_taken(const PyError& error, std::source_location where) {
    panic_at("the value of a failed result was taken: " + error.message, where.file_name(), int(where.line()),
             int(where.column()));
}

bool crash_hook_installed() { return g_crash_hook.load() != nullptr; }

// Call this only inside a catch block: the bare throw re-raises the exception being handled, and
// with none active it terminates the process.
Defect defect_from_current_exception(const char* file, int line) {
    std::string message;
    try {
        throw;
    } catch (const Defect& defect) {
        // Returned without calling the hook, since panic_at already did so before throwing.
        return defect;
    } catch (const std::exception& e) {
        message = std::string("unexpected exception: ") + e.what();
    } catch (...) {
        message = "unexpected exception of an unknown type";
    }
    Defect defect(std::move(message), file, line);
    if (CrashHook hook = g_crash_hook.load()) hook(defect);
    return defect;
}

void exit_on_defect(const Defect& defect) {
    if (!crash_hook_installed()) {
        char name[64] = "unnamed";
        // On Linux the main thread's id equals the process id.
        if (::syscall(SYS_gettid) == ::getpid()) std::snprintf(name, sizeof name, "main");
        else pthread_getname_np(pthread_self(), name, sizeof name);
        std::fprintf(stderr, "thread '%s' panicked at %s:%d:%d:\n%s\n", name,
                     defect.file() ? defect.file() : "<unknown>", defect.line(), defect.column(),
                     defect.message().c_str());
        std::fflush(stderr);
    }
    // _Exit skips static destructors and atexit handlers, so no further program code runs on state
    // that may be broken.
    std::_Exit(defect_exit_status);
}

void panic_at(std::string message, const char* file, int line, int column) {
    Defect defect(std::move(message), file, line, column);
    // The hook is loaded once into a local, so another thread clearing it between test and call
    // cannot cause a null call.
    if (CrashHook hook = g_crash_hook.load()) hook(defect);
    throw defect;
}

}  // namespace tal
