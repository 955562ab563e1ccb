#pragma once
// The program's real window on a private virtual X server, looked at through window dumps and driven
// with xdotool: the fixture of every test that needs the window on screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "process_helpers.hpp"
#include "virtual_display.hpp"
#include "xwd_picture.hpp"

namespace test {

// The first of the tools that is not installed, or nothing when all are.
inline std::string missing_tool(std::initializer_list<const char*> tools) {
    for (const char* tool : tools)
        if (!program_on_path(tool)) return tool;
    return {};
}

inline uint32_t pixel_at(const Picture& p, int px, int py) { return p.rgb[size_t(py) * size_t(p.width) + size_t(px)]; }

class WindowSession {
public:
    WindowSession() = default;
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;
    // A program still running is killed; the work folder stays for a look when the test failed.
    ~WindowSession() {
        if (program.pid() > 0) (void)program.kill_and_wait();
        if (!::testing::Test::HasFailure() && !work.empty()) std::filesystem::remove_all(work);
    }

    // A fresh work folder and a private X server with the given screen, e.g. "1600x1000x24", and
    // the server's options, if any.
    ::testing::AssertionResult open_display(const std::string& tag, const std::string& screen,
                                            const std::vector<std::string>& server_options = {}) {
        work = make_temp_dir(tag);
        if (!x.start(work, screen, server_options))
            return ::testing::AssertionFailure() << "Xvfb did not start: " << read_file(work / "xvfb.err");
        env = base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
        env["DISPLAY"] = x.display;
        log = work / "data" / "talvio" / "talvio.log";
        return ::testing::AssertionSuccess();
    }

    // Starts the program with the renderer and these arguments and waits until its log says that
    // the window is open.
    ::testing::AssertionResult launch(const std::vector<std::string>& args, const std::string& renderer_name = "glow") {
        renderer = renderer_name;
        std::vector<std::string> argv{TALVIO_PROGRAM, "--renderer", renderer};
        argv.insert(argv.end(), args.begin(), args.end());
        program = spawn(argv, env, work / "out.txt", work / "err.txt");
        if (program.pid() <= 0) return ::testing::AssertionFailure() << "the program did not start";
        if (!wait_for_text(log, "window open (renderer " + renderer + ")"))
            return ::testing::AssertionFailure() << "no window: " << read_file(work / "err.txt");
        return ::testing::AssertionSuccess();
    }

    // SIGTERM ends the program as a desktop session does: status 0, the closing line last in the log,
    // and no crash report.
    void close_normally() {
        ::kill(program.pid(), SIGTERM);
        EXPECT_EQ(wait_status(program), 0);
        program = tal::Process();
        std::vector<std::string> messages = log_messages(log);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), "closed normally (renderer " + renderer + ")");
        for (const std::filesystem::path& report : crash_reports_in(work / "data" / "talvio"))
            ADD_FAILURE() << "a crash report: " << report;
    }

    // A picture of the whole screen. With TALVIO_SCREENSHOT_DIR set it is also kept there, named
    // after the test and the given name.
    Picture dump(const std::string& name = "window") {
        std::filesystem::path file = work / "window.xwd";
        int status = wait_status(spawn({"xwd", "-root", "-silent", "-display", x.display, "-out", file.string()}, env,
                                       work / "xwd.out", work / "xwd.err"));
        EXPECT_EQ(status, 0) << read_file(work / "xwd.err");
        if (const char* keep = std::getenv("TALVIO_SCREENSHOT_DIR")) {
            std::string test_name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(test_name.begin(), test_name.end(), '/', '-');
            std::filesystem::copy_file(file, std::filesystem::path(keep) / (test_name + "-" + name + ".xwd"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return read_xwd(read_file(file)).value_or(Picture{});
    }

    // Dumps until the picture meets the condition, for at most 30 seconds, as a loaded machine may
    // take that long to handle keys and draw; the last picture.
    Picture dump_until(const std::function<bool(const Picture&)>& ready, const std::string& name = "window") {
        Picture p;
        for (int attempt = 0; attempt < 300; ++attempt) {
            p = dump(name);
            if (ready(p)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return p;
    }

    // As dump_until, but the picture is also the same as the dump before it: the window has settled
    // (a dialog's backdrop has faded in, a scroll has ended, a raster has landed). A picture that a
    // later one is compared with is taken so: one taken mid-change never matches again.
    Picture settled_dump_until(const std::function<bool(const Picture&)>& ready, const std::string& name = "window") {
        Picture last, p;
        for (int attempt = 0; attempt < 300; ++attempt) {
            p = dump(name);
            if (ready(p) && !p.rgb.empty() && p.width == last.width && p.rgb == last.rgb) break;
            last = std::move(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return p;
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        int status = wait_status(spawn(args, env, work / "xdotool.out", work / "xdotool.err"));
        ASSERT_EQ(status, 0) << read_file(work / "xdotool.err");
    }
    void click(int px, int py) { xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"}); }

    std::filesystem::path work, log;
    VirtualDisplay x;
    std::map<std::string, std::string> env;
    tal::Process program;
    std::string renderer = "glow";
};

}  // namespace test
