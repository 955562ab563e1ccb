/*
 * Starts a program and, when that fails, sorts the system's error number into missing, shortage or
 * other. A shortage is logged and, where stops are caught, also requests a stop; the other two are
 * only handed back in the result, for the caller to act on.
 */
#include "base/program_start.hpp"

#include <cerrno>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/shortage.hpp"
#include "base/stop.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace msg {
constexpr auto not_started_log = "a program did not start: {}";
}  // namespace msg

NotStarted not_started_by(int code) noexcept {
    switch (code) {
    case ENOENT:
    case EACCES:
    case EPERM:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case ENOEXEC:
    case EISDIR: return NotStarted::missing;
    default: break;
    }
    // Only a shortage of processes counts: any other kind gives other, which neither logs nor
    // stops the run.
    if (shortage_of_error(code) == Shortage::process) return NotStarted::shortage;
    return NotStarted::other;
}

std::string ProgramStart::message(std::string otherwise) const {
    if (why == NotStarted::shortage) return std::string(tal::text::trim_end(shortage_message(Shortage::process)));
    return otherwise;
}

ProgramStart start_program(const std::vector<std::string>& argv, const tal::ProcessOptions& options) {
    ProgramStart start;
    int code = 0;
    auto started = tal::Process::start(argv, options, &code);
    if (started) {
        start.process = std::move(started).value();
        return start;
    }
    start.why = not_started_by(code);
    // The empty check is needed because front() on an empty argv would be undefined.
    start.reason = tal::error_reason(started.error().message,
                                     "cannot start " + (argv.empty() ? std::string() : argv.front()));
    if (start.why == NotStarted::shortage) {
        log_line(fmt::format(msg::not_started_log, started.error().message));
        if (stops_caught()) request_stop(no_process);
    }
    return start;
}

}  // namespace talvio
