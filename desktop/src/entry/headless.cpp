#include "entry/headless.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>

#include "base/exit_codes.hpp"
#include "base/identity.hpp"
#include "tal/diag.hpp"
#include "tal/process.hpp"

namespace talvio {

namespace msg {
constexpr std::string_view no_own_path = "--headless cannot find the program's own executable\n";
constexpr std::string_view no_xvfb = "--headless needs xvfb-run (package xvfb) when there is no display: {}\n";
}  // namespace msg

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

std::optional<int> rerun_under_xvfb(const std::vector<std::string>& args) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return std::nullopt;
    auto self = own_executable_path();
    if (!self) {
        tal::write_error_lines(msg::no_own_path);
        return exit_unusable;
    }
    // Whatever this process wrote so far comes before the child's lines.
    std::fflush(stdout);
    // xvfb-run is looked up on the PATH; the program itself goes by its full path.
    const std::vector<std::string> command = xvfb_command(*self, args);
    auto child = tal::Process::start(command);
    if (!child) {
        tal::write_error_lines(
            fmt::format(msg::no_xvfb, tal::error_reason(child.error().message, "cannot start " + command.front())));
        return exit_unusable;
    }
    auto status = child->wait();
    if (!status || !status->exited) return exit_failure;
    return status->code;
}

}  // namespace talvio
