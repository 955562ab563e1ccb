// The themed window on a virtual X server: it opens with either OpenGL renderer, carries its title,
// paints the theme's colours, and closes normally when asked to quit.
#include <gtest/gtest.h>

#include <cstring>

#include "case_names.hpp"

#include "window_session.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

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
    test::WindowSession w;
    ASSERT_TRUE(w.open_display("window", "1600x1000x24"));
    ASSERT_TRUE(w.launch({"--theme", c.theme}, c.renderer));

    // The frame is drawn after the window opened; the dump is taken once the accent shows.
    Picture picture = w.dump_until([&](const Picture& q) { return q.count(c.accent) > 0 && q.count(c.card) > 0; },
                                   std::string("window-") + c.theme);
    EXPECT_GT(picture.count(c.window), 10000u);
    EXPECT_GT(picture.count(c.card), 10000u);
    EXPECT_GT(picture.count(c.accent), 20u);

    if (test::program_on_path("xwininfo")) {
        int tree = test::wait_status(test::spawn({"xwininfo", "-root", "-tree", "-display", w.x.display}, w.env,
                                                 w.work / "tree.txt", w.work / "tree.err"));
        EXPECT_EQ(tree, 0);
        EXPECT_NE(test::read_file(w.work / "tree.txt").find("\"TALVIO Computational Biology\""), std::string::npos);
    }

    w.close_normally();
    auto messages = test::log_messages(w.log);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], std::string("start TALVIO Computational Biology 1.5.0; renderers to try: ") + c.try_list);
}

INSTANTIATE_TEST_SUITE_P(
    Window, ThemedWindow,
    ::testing::Values(ThemeCase{"dark_glow", "dark", "glow", "glow, vulkan, gl", 0x0b0b10, 0xf0347a, 0x15151d},
                      ThemeCase{"light_gl", "light", "gl", "gl, vulkan, glow", 0xf6f4ef, 0xc8155a, 0xffffff}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
