#include "entry/x_server.hpp"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "automation/stop_signals.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

// The X library calls this when the connection is lost, and ends the process itself should it
// return: it never does.
extern "C" int on_lost_connection(void*) { end_for_lost_server(); }

// The display number of a local DISPLAY (":1", ":1.0", "unix:1"); none for a server elsewhere.
std::optional<std::string> local_display_number(std::string_view display) {
    if (display.starts_with("unix:")) display.remove_prefix(4);
    if (!display.starts_with(':')) return std::nullopt;
    display.remove_prefix(1);
    const size_t dot = display.find('.');
    const std::string_view number = display.substr(0, dot);
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return tal::text::is_digit(c); }))
        return std::nullopt;
    return std::string(number);
}

// Whether a server takes connections on this Unix socket address (abstract when it begins with NUL).
bool accepts(const std::string& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;  // cannot tell: not judged gone
    struct sockaddr_un where {};
    where.sun_family = AF_UNIX;
    const size_t length = std::min(address.size(), sizeof where.sun_path);
    std::memcpy(where.sun_path, address.data(), length);
    const int connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&where), socklen_t(offsetof(sockaddr_un, sun_path) + length));
    ::close(fd);
    return connected == 0;
}

}  // namespace

void catch_lost_x_server() {
    // The window's toolkit loads the same library later and finds the handler in place.
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    auto set_handler = reinterpret_cast<SetIoErrorHandler>(::dlsym(library, "XSetIOErrorHandler"));
    if (set_handler) set_handler(&on_lost_connection);
    // The library stays loaded for the life of the process.
}

bool x_server_gone() {
    const char* display = std::getenv("DISPLAY");
    if (!display) return false;
    const std::optional<std::string> number = local_display_number(display);
    if (!number) return false;
    const std::string path = "/tmp/.X11-unix/X" + *number;
    return !accepts(std::string(1, '\0') + path) && !accepts(path);
}

}  // namespace talvio
