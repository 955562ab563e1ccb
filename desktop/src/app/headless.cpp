/*
 * Runs the program again under xvfb-run when the environment names no display, and passes on the
 * child's exit status. rerun_under_xvfb returns only when a display variable is set; otherwise the
 * process ends inside it.
 */
#include "app/headless.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>

#include "base/identity.hpp"

extern char** environ;

namespace talvio {

std::vector<std::string> xvfb_command(const std::string& program_path, const std::vector<std::string>& args) {
    std::vector<std::string> cmd{"xvfb-run", "-a", "-s", "-screen 0 3840x2160x24 -nolisten tcp", program_path};
    for (auto& a : args_without_headless(args)) cmd.push_back(a);
    return cmd;
}

std::optional<std::string> own_executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) return std::nullopt;
    return path.string();
}

void rerun_under_xvfb(const std::vector<std::string>& args) {
    // A variable that is set but empty counts as a display too.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return;
    auto self = own_executable_path();
    if (!self) {
        std::fputs("--headless cannot find the program's own executable\n", stderr);
        std::exit(2);
    }
    std::vector<std::string> cmd = xvfb_command(*self, args);
    std::vector<char*> argv;
    // These pointers lead into the strings of cmd, which must stay unchanged until the spawn call
    // returns.
    for (auto& a : cmd) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Flushed so that text already buffered comes out ahead of the child's output.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = 0;
    // xvfb-run is looked up on the PATH; the program itself goes by its full path.
    int rc = ::posix_spawnp(&pid, "xvfb-run", nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns its error number directly, so errno is not consulted.
    if (rc != 0) {
        std::string message =
            fmt::format("--headless needs xvfb-run (package xvfb) when there is no display: {}\n", std::strerror(rc));
        std::fputs(message.c_str(), stderr);
        std::exit(2);
    }
    int status = 0;
    // A signal can interrupt the wait; only then is it repeated.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) std::exit(1);
    }
    // A child ended by a signal has no exit status, and the run reports 1.
    if (WIFEXITED(status)) std::exit(WEXITSTATUS(status));
    std::exit(1);
}

}  // namespace talvio
