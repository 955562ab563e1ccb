#include "base/library_threads.hpp"

#include <glib.h>

#include <cstring>
#include <fmt/format.h>
#include <optional>
#include <string_view>

#include "base/log.hpp"
#include "base/run_end.hpp"
#include "base/shortage.hpp"
#include "base/stop.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr auto library_shortage_log = "a library ended the run: {}";
}  // namespace msg

// GLib's own words, followed by the thread's name and the system's reason.
constexpr std::string_view thread_not_created = "creating thread '";
constexpr std::string_view wake_pipe_not_created = "Creating pipes for GWakeup: ";

// Taken for GLib's fatal messages in place of its default handler, on the thread that failed. A
// shortage ends the process here: once this returns, GLib aborts.
void on_library_error(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
    if (const int cause = shortage_in_library_message(message)) {
        log_line(fmt::format(msg::library_shortage_log, std::string_view(message)));
        request_stop(cause);
        if (end_cause() == EndCause::stop) end_stopped_at_once();
        // A fault, or the process's own end, came first and ends the process: this thread waits.
        wait_for_the_end();
    }
    g_log_default_handler(domain, level, message, data);
}

}  // namespace

int shortage_in_library_message(const char* message) {
    if (message == nullptr) return 0;
    const std::string_view text(message);
    // The reason is the system's: only a full process table or no memory is a limit.
    const std::optional<Shortage> reason = shortage_in(tal::text::trim_end(text));
    if (text.starts_with(thread_not_created) && reason == Shortage::process) return no_thread;
    if (text.starts_with(wake_pipe_not_created) && reason == Shortage::descriptors) return no_descriptor;
    return 0;
}

void catch_library_thread_failures() {
    // A handler of GLib's own domain rather than a writer of all logging: it may be set at any time
    // and beside any other library's writer (a writer may be set only once, before the first
    // message), and it runs before GLib's abort, on the thread that failed, so the end never rests
    // on a signal handler telling the breakpoint trap from a defect.
    const auto fatal = GLogLevelFlags(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    (void)g_log_set_handler("GLib", fatal, on_library_error, nullptr);
}

}  // namespace talvio
