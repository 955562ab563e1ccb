#include "tal/result.hpp"

#include <atomic>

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
    return "Other";
}

Defect::Defect(std::string message, const char* file, int line, int column)
    : m_message(std::move(message)), m_file(file), m_line(line), m_column(column) {}

void set_crash_hook(CrashHook hook) { g_crash_hook.store(hook); }

void panic_at(std::string message, const char* file, int line, int column) {
    Defect defect(std::move(message), file, line, column);
    if (CrashHook hook = g_crash_hook.load()) hook(defect);
    throw defect;
}

}  // namespace tal
