#pragma once
// A private virtual X server for the tests that open the window.
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_helpers.hpp"

namespace test {

// A private X server; its display number comes back on its standard output through -displayfd.
class VirtualDisplay {
public:
    // `server_options` go to the server after the others.
    bool start(const std::filesystem::path& work, const std::string& screen = "1600x1000x24",
               const std::vector<std::string>& server_options = {}) {
        tal::ProcessOptions options{tal::Stdio::Null, tal::Stdio::Pipe, tal::Stdio::File};
        options.err_file = (work / "xvfb.err").string();
        std::vector<std::string> argv{"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"};
        argv.insert(argv.end(), server_options.begin(), server_options.end());
        auto started = tal::Process::start(argv, options);
        if (!started) return false;
        m_server = std::move(*started);
        std::string number;
        char c;
        for (;;) {
            auto n = m_server.read_stdout_some(&c, 1);
            if (!n || *n == 0 || c == '\n') break;
            number += c;
        }
        if (number.empty()) return false;
        display = ":" + number;
        return true;
    }
    // The server is asked to end, so that it removes its socket and lock file.
    ~VirtualDisplay() {
        if (m_server.pid() > 0) {
            ::kill(m_server.pid(), SIGTERM);
            wait_status(m_server);
        }
    }
    std::string display;
    pid_t pid() const { return m_server.pid(); }

private:
    tal::Process m_server;
};

}  // namespace test
