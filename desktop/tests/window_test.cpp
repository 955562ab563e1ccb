// The themed window on a virtual X server: it opens with either OpenGL renderer, carries its title,
// paints the theme's colours, and closes normally when asked to quit.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "case_names.hpp"

#include "process_helpers.hpp"
#include "virtual_display.hpp"
#include "xwd_picture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;

using test::Picture;
using test::read_xwd;

struct ThemeCase {
    const char* name;
    const char* theme;
    const char* renderer;
    const char* try_list;
    uint32_t window;  // palette colour 0
    uint32_t accent;  // palette colour 9: the list row's bar and the selected text
    uint32_t card;    // palette colour 2
};

class ThemedWindow : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(ThemedWindow, OpensPaintsAndClosesNormally) {
    for (const char* tool : {"Xvfb", "xwd"})
        if (!test::program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    const auto& c = GetParam();
    fs::path work = test::make_temp_dir("window");
    test::VirtualDisplay x;
    ASSERT_TRUE(x.start(work));

    auto env = test::base_env(work / "home");
    env["XDG_DATA_HOME"] = (work / "data").string();
    env["DISPLAY"] = x.display;
    fs::path log = work / "data" / "talvio" / "talvio.log";
    pid_t program = test::spawn({TALVIO_PROGRAM, "--renderer", c.renderer, "--theme", c.theme}, env, work / "out.txt",
                                work / "err.txt");
    ASSERT_GT(program, 0);
    ASSERT_TRUE(test::wait_for_text(log, std::string("window open (renderer ") + c.renderer + ")"))
        << test::read_file(work / "err.txt");

    // The frame is drawn after the window opened; the dump is taken once the accent shows.
    std::optional<Picture> picture;
    fs::path dump = work / "window.xwd";
    for (int attempt = 0; attempt < 100; ++attempt) {
        int status = test::wait_status(
            test::spawn({"xwd", "-root", "-silent", "-display", x.display, "-out", dump.string()}, env,
                        work / "xwd.out", work / "xwd.err", true));
        ASSERT_EQ(status, 0) << test::read_file(work / "xwd.err");
        picture = read_xwd(test::read_file(dump));
        ASSERT_TRUE(picture.has_value());
        if (picture->count(c.accent) > 0 && picture->count(c.card) > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (const char* keep = std::getenv("TALVIO_SCREENSHOT_DIR"))
        fs::copy_file(dump, fs::path(keep) / (std::string("window-") + c.theme + ".xwd"),
                      fs::copy_options::overwrite_existing);
    EXPECT_GT(picture->count(c.window), 10000u);
    EXPECT_GT(picture->count(c.card), 10000u);
    EXPECT_GT(picture->count(c.accent), 20u);

    if (test::program_on_path("xwininfo")) {
        int tree = test::wait_status(test::spawn({"xwininfo", "-root", "-tree", "-display", x.display}, env,
                                                 work / "tree.txt", work / "tree.err", true));
        EXPECT_EQ(tree, 0);
        EXPECT_NE(test::read_file(work / "tree.txt").find("\"TALVIO Computational Biology\""), std::string::npos);
    }

    ::kill(program, SIGTERM);
    EXPECT_EQ(test::wait_status(program), 0);
    auto messages = test::log_messages(log);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], std::string("start TALVIO Computational Biology 1.5.0; renderers to try: ") + c.try_list);
    EXPECT_EQ(messages[2], std::string("closed normally (renderer ") + c.renderer + ")");
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Window, ThemedWindow,
                         ::testing::Values(ThemeCase{"dark_glow", "dark", "glow", "glow, vulkan, gl", 0x0b0b10, 0xf0347a,
                                                     0x15151d},
                                           ThemeCase{"light_gl", "light", "gl", "gl, vulkan, glow", 0xf6f4ef, 0xc8155a,
                                                     0xffffff}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
