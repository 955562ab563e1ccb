#include "entry/x_server.hpp"

#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "base/stop.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

// The server's two local addresses: abstract, then in the file system.
struct ServerAddress {
    sockaddr_un where{};
    socklen_t length = 0;
};
ServerAddress addresses[2];
int address_count = 0;
bool server_was_there = false;

// The display number of a local DISPLAY (":1", ":1.0", "unix:1"); none for a server elsewhere.
std::optional<std::string> local_display_number(std::string_view display) {
    if (display.starts_with("unix:")) display.remove_prefix(4);
    if (!display.starts_with(':')) return std::nullopt;
    display.remove_prefix(1);
    const std::string_view number = display.substr(0, display.find('.'));
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return tal::text::is_digit(c); }))
        return std::nullopt;
    return std::string(number);
}

ServerAddress address_of(const std::string& name) {
    ServerAddress address;
    address.where.sun_family = AF_UNIX;
    const size_t length = std::min(name.size(), sizeof address.where.sun_path);
    std::memcpy(address.where.sun_path, name.data(), length);
    address.length = socklen_t(offsetof(sockaddr_un, sun_path) + length);
    return address;
}

int local_addresses(const char* display, ServerAddress (&out)[2]) {
    if (!display) return 0;
    const std::optional<std::string> number = local_display_number(display);
    if (!number) return 0;
    const std::string path = "/tmp/.X11-unix/X" + *number;
    out[0] = address_of(std::string(1, '\0') + path);
    out[1] = address_of(path);
    return 2;
}

bool answers(const ServerAddress* list, int count) {
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&list[i].where), list[i].length);
        ::close(fd);
        if (connected == 0) return true;
    }
    return false;
}

bool display_answers(const char* display) {
    ServerAddress list[2];
    return answers(list, local_addresses(display, list));
}

bool parent_is_xvfb_run() {
    std::ifstream comm("/proc/" + std::to_string(::getppid()) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name == "xvfb-run";
}

// The X library calls this when the connection is lost, and ends the process itself should it
// return: it never does.
extern "C" int on_lost_connection(void*) { end_for_lost_server(); }

}  // namespace

void catch_lost_x_server() {
    address_count = local_addresses(std::getenv("DISPLAY"), addresses);
    server_was_there = address_count > 0 && (answers(addresses, address_count) || parent_is_xvfb_run());
    // The window's toolkit loads the same library later and finds the handler in place.
    if (void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
        auto set_handler = reinterpret_cast<SetIoErrorHandler>(::dlsym(library, "XSetIOErrorHandler"));
        if (set_handler) set_handler(&on_lost_connection);
        // The library stays loaded for the life of the process.
    }
}

bool display_answers(const std::string& display) { return display_answers(display.c_str()); }

bool x_server_lost() { return server_was_there && !answers(addresses, address_count); }

}  // namespace talvio
