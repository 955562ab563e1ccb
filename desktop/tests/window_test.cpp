// The themed window on a virtual X server: it opens with either OpenGL renderer, carries its title,
// paints the theme's colours, and closes normally when asked to quit.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "case_names.hpp"

#include "process_helpers.hpp"
#include "virtual_display.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB per pixel
    size_t count(uint32_t colour) const {
        size_t n = 0;
        for (uint32_t p : rgb) n += p == colour;
        return n;
    }
};

uint32_t be32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint32_t(uint8_t(d[at + 3]));
}

// Reads a 24- or 32-bit ZPixmap window dump as written by xwd.
std::optional<Picture> read_xwd(const std::string& d) {
    if (d.size() < 100) return std::nullopt;
    uint32_t header = be32(d, 0), format = be32(d, 8), width = be32(d, 16), height = be32(d, 20),
             byte_order = be32(d, 28), bpp = be32(d, 44), line = be32(d, 48), red_mask = be32(d, 56),
             green_mask = be32(d, 60), blue_mask = be32(d, 64), ncolors = be32(d, 76);
    // Pixels are bits_per_pixel apart; lines are bytes_per_line apart, which may hold padding.
    if (format != 2 || (bpp != 32 && bpp != 24)) return std::nullopt;
    const size_t bytes = bpp / 8;
    size_t at = header + size_t(ncolors) * 12;
    if (d.size() < at + size_t(line) * height) return std::nullopt;
    auto channel = [](uint32_t v, uint32_t mask) {
        int shift = __builtin_ctz(mask);
        return (v & mask) >> shift;
    };
    Picture p;
    p.width = int(width);
    p.height = int(height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            size_t o = at + size_t(y) * line + size_t(x) * bytes;
            uint32_t v = 0;
            for (size_t k = 0; k < bytes; ++k) {
                uint32_t byte = uint8_t(d[o + k]);
                v |= byte_order == 0 ? byte << (8 * k) : byte << (8 * (bytes - 1 - k));
            }
            p.rgb.push_back(channel(v, red_mask) << 16 | channel(v, green_mask) << 8 | channel(v, blue_mask));
        }
    }
    return p;
}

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
